// fuzz/trg_calibration_fuzz.cpp — a TRG text read as a microphone or preamplifier
// calibration, then divided out of a measured curve as the SPL calculation does: every text
// gives a finite curve, and every quotient and interpolated value made from it is finite.
#include <algorithm>
#include <vector>

#include "driverdata/trg_text.h"
#include "fuzz_checks.h"
#include "measure/calibration.h"

namespace {

std::vector<float> LinearAxis() {
    std::vector<float> hz(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k) hz[k] = k == 0 ? 0.01f : static_cast<float>(k * 48000.0 / 4096.0);
    return hz;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static const std::vector<float> hz = LinearAxis();
    static std::vector<Cal_Pair> calibration(Bin_Axis_Size);
    Fuzz_Bytes in{data, size};
    const size_t tokenChars = in.Byte() & 1 ? Preamp_Cal_Token_Chars : Mike_Cal_Token_Chars;
    const float measuredDb = in.Float();

    ParseTrgCalibration(reinterpret_cast<const char*>(in.data), in.size, tokenChars, hz.data(), calibration.data());
    for (const Cal_Pair& pair : calibration) {
        RequireFinite(&pair.db, 1, "calibration level");
        RequireFinite(&pair.degrees, 1, "calibration phase");
    }
    // The measured point of a real curve is finite but may be anything a curve holds.
    const float measured = std::isfinite(measuredDb) ? measuredDb : 90.0f;
    for (int k = 0; k < Bin_Axis_Size; k += 97) {
        float db = measured, degrees = 45.0f;
        DivideByCalibration(db, degrees, calibration[k]);
        RequireFinite(&db, 1, "calibrated level");
        RequireFinite(&degrees, 1, "calibrated phase");
        const Cal_Pair between = CalibrationAtFrequency(calibration.data(), hz.data(), Bin_Axis_Size, hz[k] + 3.0f);
        RequireFinite(&between.db, 1, "interpolated calibration");
        RequireFinite(&between.degrees, 1, "interpolated calibration phase");
        // The microphone and the preamplifier curve, one after the other, as the page divides.
        DivideByCalibration(db, degrees, between);
        RequireFinite(&db, 1, "level calibrated twice");
        RequireFinite(&degrees, 1, "phase calibrated twice");
    }
    return 0;
}

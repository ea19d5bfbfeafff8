// fuzz/import_text_fuzz.cpp — the three response-text converters and what follows them: the
// repair and the log-grid Hilbert-Bode run of the HBT editor. The first bytes choose the
// converter, the header lines, the ticked columns (and, in the three high bits of that byte,
// one of the editor's tail and distance settings) and the three corrections; the rest is the
// text. Every text converts unless the IMP efficiency is not above 0, which leaves the curves
// as they were; converted curves are finite before and after the repair, and so are the model
// and the calibration made from them; the preview stays in the text.
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/hbt_plot.h"
#include "driverdata/hilbert_bode.h"
#include "driverdata/import_text.h"
#include "driverdata/response_repair.h"
#include "fuzz_checks.h"

namespace {

// The plot grid from 20 Hz to 20 kHz and the bin axis of 48 kHz and 512 frames.
struct Axes {
    std::vector<float> grid = std::vector<float>(Log_Grid_Points);
    std::vector<float> bins = std::vector<float>(Bin_Axis_Size);
    Axes() {
        const double a = 2000.0 / std::log10(20000.0 / 20.0), c = 700.0 - a * std::log10(20.0);
        for (int i = 0; i < Log_Grid_Points; ++i) grid[i] = static_cast<float>(std::pow(10.0, (i + 1 - c) / a));
        for (int k = 0; k < Bin_Axis_Size; ++k) bins[k] = k == 0 ? 0.01f : static_cast<float>(k * 48000.0 / 4096.0);
    }
};

// What the editor may hold besides the curves: tails, input power, distance and its options.
struct Editor_Settings {
    const char *hpSlope, *lpSlope, *power;
    float distance;
    int phaseFlag, amplitudeFlag;
};
constexpr Editor_Settings Editor_Choices[8] = {
    {"24.0", "48.0", "1.0", 1.0f, 0, 0},          {"-300", "-200", "1.0", 1.0f, 0, 0},
    {"3.4e38", "-3.4e38", "3.4e38", 1.0f, 1, 1},  {"0", "0", "1.0", 1e35f, 1, 0},
    {"12", "-130", "2", 1e-39f, 0, 1},            {"-3.4e38", "3.4e38", "1e-30", 1e-39f, 1, 1},
    {"6", "6", "100", 10.0f, 1, 1},               {"0", "0", "1", FLT_MAX, 1, 1},
};

void SetText(char* field, const char* text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static const Axes axes;
    static Driver_Record* record = [] {
        auto* r = static_cast<Driver_Record*>(std::calloc(1, sizeof(Driver_Record)));
        InitDriverRecord(r);
        return r;
    }();
    float* const curves[4] = {record->Log_Spl, record->Log_Phase, record->Lin_Spl, record->Lin_Phase};
    const int sizes[4] = {Log_Grid_Points, Log_Grid_Points, Bin_Axis_Size, Bin_Axis_Size};
    Fuzz_Bytes in{data, size};
    const Import_Kind kind = static_cast<Import_Kind>(in.Byte() % 3);
    Import_Settings settings{};
    const unsigned ticks = in.Byte();
    for (int i = 0; i < 5; ++i) settings.includeColumns[i] = ticks >> i & 1;
    const Editor_Settings& editor = Editor_Choices[ticks >> 5 & 7];
    settings.eraseLines = static_cast<int8_t>(in.Byte());
    settings.columnCount = static_cast<int8_t>(in.Byte()) % 7;
    // Corrections come from texts through the decimal reader: finite, within ±FLT_MAX.
    Import_Corrections corrections{in.Float(), in.Float(), in.Float()};
    for (float* v : {&corrections.efficiency, &corrections.delay, &corrections.scale})
        if (!std::isfinite(*v)) *v = 0.0f;
    for (int c = 0; c < 4; ++c) std::fill(curves[c], curves[c] + sizes[c], -7.0f);

    const char* text = reinterpret_cast<const char*>(in.data);
    const Import_Preview preview = BuildImportPreview(text, in.size);
    for (const Import_Preview_Char& c : preview.characters)
        Require(c.column >= 0 && c.column < 128 && c.row >= 0 && c.row <= 21, "preview position");
    Require(preview.characters.size() <= in.size, "preview beyond the text");

    const Import_Result result =
        ConvertImportText(text, in.size, settings, corrections, kind, axes.grid.data(), axes.bins.data(), 512,
                          {curves[0], curves[1], curves[2], curves[3]}, nullptr, nullptr);
    if (result != Import_Result::Converted) {
        Require(result == Import_Result::Efficiency_Refused && kind == Import_Kind::Imp &&
                    !(corrections.efficiency > 0.0f),
                "a refusal other than the IMP efficiency");
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < sizes[c]; ++i) Require(curves[c][i] == -7.0f, "a refused conversion changed a curve");
        return 0;
    }
    for (int c = 0; c < 4; ++c) RequireFinite(curves[c], sizes[c], "converted curve");
    FillLevelGaps(record->Log_Spl, Log_Grid_Points);
    FillLevelGaps(record->Lin_Spl, Bin_Axis_Size);
    MarkPhaseWraps(record->Log_Phase, Log_Grid_Points);
    FillPhaseGaps(record->Log_Phase, Log_Grid_Points);
    MarkPhaseWraps(record->Lin_Phase, Bin_Axis_Size);
    FillPhaseGaps(record->Lin_Phase, Bin_Axis_Size);
    for (int c = 0; c < 4; ++c) RequireFinite(curves[c], sizes[c], "repaired curve");

    // The editor opens on the result: its log-grid model, and each model value as the
    // calibration point the linear model would give.
    SetText(record->Hp_Slope_Text, editor.hpSlope);
    SetText(record->Lp_Slope_Text, editor.lpSlope);
    SetText(record->Pin_Text, editor.power);
    record->dr.Hbt_Distance = editor.distance;
    record->dr.Phase_Distance_Flag = editor.phaseFlag;
    record->dr.Amplitude_Distance_Flag = editor.amplitudeFlag;
    Require(RunLogFrequencyHbt(*record, axes.grid.data(), 20.0f, 20000.0f, nullptr) == 0, "log run refused");
    RequireFinite(record->Log_Hbt_Re, Log_Grid_Points, "model, real part");
    RequireFinite(record->Log_Hbt_Im, Log_Grid_Points, "model, imaginary part");
    for (int k = 0; k < Log_Grid_Points; ++k) {
        const Cal_Pair point = HbtCalibrationPoint(record->Log_Hbt_Re[k], record->Log_Hbt_Im[k]);
        RequireFinite(&point.db, 1, "calibration level");
        RequireFinite(&point.degrees, 1, "calibration phase");
    }
    return 0;
}

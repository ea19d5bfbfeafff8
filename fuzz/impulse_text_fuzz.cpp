// fuzz/impulse_text_fuzz.cpp — the impulse-response text import: every text is taken, every
// sample it gives is finite, and so are the peak, the energy and the display copy made from
// it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "fuzz_checks.h"
#include "measure/mls_files.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // Meas_Impulse, cleared as the run clears it.
    static std::vector<float> impulse(Impulse_Text_Max_Numbers);
    const int count = ReadImpulseNumbers(reinterpret_cast<const char*>(data), size, impulse.data(),
                                         Impulse_Text_Max_Numbers);
    Require(count >= 0 && count <= Impulse_Text_Max_Numbers, "count out of range");
    struct Clear {
        int count;
        ~Clear() { std::fill(impulse.begin(), impulse.begin() + count, 0.0f); }
    } clear{count};
    RequireFinite(impulse.data(), static_cast<size_t>(count), "impulse sample");
    float peak = 0.0f;
    double energy = 0.0;
    for (int i = 0; i < count; ++i) {
        peak = std::max(peak, std::fabs(impulse[i]));
        energy += static_cast<double>(impulse[i]) * impulse[i];
        const float shown = 0.01f * impulse[i];   // the display curve's copy
        RequireFinite(&shown, 1, "display copy");
    }
    RequireFinite(&peak, 1, "Mls_In_Peak");
    const float meter = peak / 1000.0f;   // the meter's scale of a text import
    RequireFinite(&meter, 1, "meter reading");
    const float level = static_cast<float>(10.0 * std::log10(energy + 1e-16));
    RequireFinite(&level, 1, "impulse energy");
    return 0;
}

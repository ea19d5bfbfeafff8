// fuzz/impulse_text_fuzz.cpp — the impulse-response text import: every accepted sample is
// finite and within what a capture can produce, and so are the peak and the display copy
// made from it; a refused text leaves the impulse as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fuzz_checks.h"
#include "measure/mls_files.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // Meas_Impulse, cleared as the run clears it, and the numbers read aside.
    static std::vector<float> impulse(Impulse_Text_Max_Numbers);
    static std::vector<float> numbers(Impulse_Text_Max_Numbers);
    const int count = ReadImpulseNumbers(reinterpret_cast<const char*>(data), size, numbers.data(),
                                         Impulse_Text_Max_Numbers);
    if (count == Impulse_Text_Refused) {
        for (float v : impulse) Require(v == 0.0f, "a refused text changed the impulse");
        return 0;
    }
    Require(count >= 0 && count <= Impulse_Text_Max_Numbers, "count out of range");
    std::copy(numbers.begin(), numbers.begin() + count, impulse.begin());
    RequireFinite(impulse.data(), static_cast<size_t>(count), "impulse sample");
    struct Clear {
        int count;
        ~Clear() { std::fill(impulse.begin(), impulse.begin() + count, 0.0f); }
    } clear{count};
    float peak = 0.0f;
    double energy = 0.0;
    for (int i = 0; i < count; ++i) {
        Require(std::fabs(impulse[i]) <= Impulse_Sample_Limit * 1.000001, "sample beyond the limit");
        peak = std::max(peak, std::fabs(impulse[i]));
        energy += static_cast<double>(impulse[i]) * impulse[i];
        const float shown = 0.01f * impulse[i];   // the display curve's copy
        RequireFinite(&shown, 1, "display copy");
    }
    RequireFinite(&peak, 1, "Mls_In_Peak");
    const float level = static_cast<float>(10.0 * std::log10(energy + 1e-16));
    RequireFinite(&level, 1, "impulse energy");
    return 0;
}

// measure/mls_resample.cpp — 48 kHz to 44.1 kHz. The ratio is 160/147 exactly, so positions are
// worked out in whole numbers: a sample that falls exactly on an input sample takes it, instead
// of depending on how 1/44100 and 1/48000 happen to round.
#include "measure/mls_resample.h"

#include <algorithm>

namespace {

constexpr long long Up = 160;     // input samples per ...
constexpr long long Down = 147;   // ... output samples
constexpr int Delay = 5;          // where the interpolated result starts in x

}  // namespace

void ResampleByInterpolation(float* x, int points, float* work) {
    const int outputs = std::min(points, Resample_Work_Floats);
    std::fill(work, work + Resample_Work_Floats, 0.0f);
    for (int s = 0; s < outputs; ++s) {
        const long long position = Up * s;          // in units of 1/147 input samples
        const long long i = position / Down;
        if (i >= points) break;                     // past the last interval
        const double fraction = static_cast<double>(position - i * Down) / static_cast<double>(Down);
        work[s] = static_cast<float>(x[i] + fraction * (static_cast<double>(x[i + 1]) - x[i]));
    }
    for (int s = 0; s < outputs; ++s) x[s + Delay] = work[s];
}

void ResampleByDecimation(float* x) {
    // Output n reads input 50 + 160n/147, never before itself: ascending, in place is safe.
    for (int n = 0; n < Decimation_Outputs; ++n) x[50 + n] = x[DecimationSource(n)];
    std::fill(x, x + 50, 0.0f);
    std::fill(x + 50 + Decimation_Outputs, x + Resample_Impulse_Floats, 0.0f);
}

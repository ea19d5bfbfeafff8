// engine/ir_design.cpp — the impulse-response designer's numbers.
#include "engine/ir_design.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/kernel_builder.h"
#include "engine/kernel_windows.h"
#include "network/network.h"
#include "platform/float_range.h"

namespace {

// Turns one output's solved transfer function into 8B time-domain taps and derives the curves
// drawn over them. Both designs share one path: a copy of the spectrum is treated and
// inverse-transformed in scratch, rotated by a pre-delay into the shift buffer, windowed there and
// written back to scratch as complex frames. The driver convolution takes such frames, and its
// result feeds the level and phase analysis. The buffers belong to the caller, and DesignIrTaps
// needs both windows filled beforehand.
constexpr double Two_Pi = 2.0 * Pi;
// With this factor a half turn reads 57.288 x pi = 179.976 degrees, just short of 180.
constexpr double Degrees_Per_Radian_Rounded = 57.288;   // the plots' own rounding
// Largest sum of spectrum moduli that the driver convolution and its analysis transform
// carry: their values stay below twice this, well inside the float range.
constexpr double Convolution_Limit = 0x1p120;

// lpWideWindow is not carried over, because the window fill takes it as an argument of its own.
KernelBuildSettings AsKernelSettings(const IrDesignSettings& s) {
    return KernelBuildSettings{s.blockFrames, s.sampleRate, s.splOnlyEq, s.irOptMethod};
}

// The treated spectrum of 4B + 1 bins into `spectrum` (8B + 2 floats), inverse-transformed
// there into 8B real samples with time 0 at sample 0.
void InverseOfTreatedSpectrum(const IrDesignSettings& s, const IrDesignInputs& in, bool linearise,
                              float* spectrum, FftArrays fft) {
    const int b = s.blockFrames;
    // Both end bins, 0 Hz and half the sample rate, belong to the half spectrum of 8B real points.
    // B = 1024 gives 4097 bins, that is the 8194 floats of 8B + 2.
    const int bins = 4 * b + 1;
    Complex* t = reinterpret_cast<Complex*>(spectrum);
    // The later steps change the spectrum in place, so they work on a copy and the solver's result
    // stays as it was.
    std::memcpy(t, in.transfer, sizeof(Complex) * bins);
    FitSpectrumToKernelRange(t, bins, in.polarity);
    if (linearise) RemoveAcousticPhase(t, in.phaseReference, bins, 0.0);
    // The delay goes in after any linearisation, so its own phase stays in the result. The bin
    // spacing passed is fs / 8B: 48,000 Hz with B = 1024 gives 5.859375 Hz.
    ApplyPolarityAndDelay(t, bins, in.polarity, s.sampleRate / float(8 * b), in.delayMs);
    RealInverseTransform(spectrum, 4 * b, fft);
}

// Interleaves real taps into complex frames 0..frames-1 of `out` and clears the imaginary
// floats up to frame 4 * frames (32B for 8B taps).
void WriteComplexTaps(const float* taps, int frames, float* out) {
    for (int n = 0; n < frames; ++n) {
        out[2 * n] = taps[n];
        out[2 * n + 1] = 0.0f;
    }
    // The last float written is 8 * frames - 1, so `out` must hold 64B floats when there are 8B
    // taps.
    for (int n = frames; n < 4 * frames; ++n) out[2 * n + 1] = 0.0f;
}

}  // namespace

int IrPreDelayFrames(const IrDesignSettings& settings) {
    // Asking the kernel builder for the value keeps this view's time 0 where playback has it.
    return KernelPreDelayFrames(AsKernelSettings(settings));
}

void FillIrMainWindow(float* window, const IrDesignSettings& settings) {
    FillMainImpulseWindow(window, settings.blockFrames, settings.splOnlyEq, settings.lpWideWindow);
    if (!settings.splOnlyEq && settings.lpWideWindow) window[0] = 0.0f;
}

void FillIrOutputWindow(float* window, const IrDesignSettings& settings, int length, int type) {
    FillOutputKernelWindow(window, settings.blockFrames, settings.splOnlyEq, length, type);
}

void DesignIrTaps(const IrDesignSettings& settings, const IrDesignInputs& in, const float* mainWindow,
                  const float* outputWindow, IrWork work, FftArrays fft) {
    const int frames = 8 * settings.blockFrames;
    InverseOfTreatedSpectrum(settings, in, !settings.splOnlyEq, work.scratch, fft);
    // What precedes time 0 sits wrapped at the end of the inverse. The rotation brings it to the
    // front: with a pre-delay of 128, sample 0 lands at 128 and sample 8B - 1 at 127.
    RotateRight(work.scratch, frames, IrPreDelayFrames(settings), work.shift);
    // The windows are complex frames, hence index 2n. They apply after the rotation because they
    // count from the start of the response, not from its time 0.
    for (int n = 0; n < frames; ++n) work.shift[n] *= mainWindow[2 * n] * outputWindow[2 * n];
    std::memset(work.scratch + 2 * frames, 0, sizeof(float) * 2 * frames);
    // The packed samples have to come from shift: interleaving them within scratch would overwrite
    // samples not yet read.
    WriteComplexTaps(work.shift, frames, work.scratch);
}

void StoreIrTaps(const float* scratch, int blockFrames, float* firTable) {
    const int frames = 8 * blockFrames;
    for (int n = 0; n < frames; ++n) firTable[2 * n] = scratch[2 * n];
    for (int n = 0; n < 4 * frames; ++n) firTable[2 * n + 1] = 0.0f;
}

void DesignMinimumPhaseTaps(const IrDesignSettings& settings, const IrDesignInputs& in, float* mainWindow,
                            IrWork work, FftArrays fft) {
    const int frames = 8 * settings.blockFrames;
    // This overwrites the caller's window with the SPL-only shape, so a later DesignIrTaps needs
    // FillIrMainWindow to run again first.
    FillMainImpulseWindow(mainWindow, settings.blockFrames, 1, settings.lpWideWindow);
    InverseOfTreatedSpectrum(settings, in, false, work.scratch, fft);
    // Sample 0 moves to tap 1, and the last sample, 8191 for B = 1024, wraps round to tap 0.
    RotateRight(work.scratch, frames, 1, work.shift);
    for (int n = 0; n < frames; ++n) work.shift[n] *= mainWindow[2 * n];
    std::memset(work.scratch + 2 * frames, 0, sizeof(float) * 2 * frames);
    WriteComplexTaps(work.shift, frames, work.scratch);
}

bool SlotDrivesOutput(int slot, int output, int elementCount, const int32_t (*layout)[Layout_Columns],
                      const float (*params)[Element_Param_Count]) {
    // Both limits are tested before layout or params is indexed with the slot.
    if (slot < 0 || slot >= Max_Elements || slot >= elementCount) return false;
    if (layout[slot][Layout_Kind] != Kind_Output) return false;
    const float port = params[slot][Param_Output_Port];
    // Converting a NaN or a huge float to int is undefined, so the two range tests must come
    // first. The conversion drops the fraction: a port of 2.9 matches output 1.
    return std::isfinite(port) && std::fabs(port) < 1e6f && int(port) == output + 1;
}

void ConvolveTapsWithDriver(const float* taps, const Driver_Response& driver, int blockFrames,
                            float* convolution, float* work, FftArrays fft) {
    // Returns with `convolution` untouched.
    if (blockFrames <= 0) return;
    const int b = blockFrames;
    const int frames = 8 * b;
    for (int n = 0; n < frames; ++n) work[n] = taps[2 * n];
    RealForwardTransform(work, 4 * b, fft);
    Complex* x = reinterpret_cast<Complex*>(work);
    // The taps' spectrum times a driver response near the largest float leaves the float range,
    // and the inverse then turns it into NaN. The products' moduli bound the inverse and the
    // analysis transform that follows it; past Convolution_Limit the products are formed wide
    // and scaled down by a power of two, so the view keeps the shape of the response.
    double sum = 0.0;
    // |re| + |im| is never below the modulus and needs no square root: 3 + 4i counts 7 against a
    // true 5. Summing in double keeps the bound itself from overflowing.
    for (int k = 0; k <= 4 * b; ++k)
        sum += (double(std::fabs(x[k].re)) + std::fabs(x[k].im)) *
               (double(std::fabs(driver.re[k])) + std::fabs(driver.im[k]));
    // One shift serves all bins, since scaling them separately would bend the response.
    const int shift = ExponentToFit(sum, Convolution_Limit);
    if (shift == 0) {
        // Multiplying bins of an 8B-point transform convolves cyclically: whatever rings on past
        // sample 8B - 1 wraps round to the start.
        for (int k = 0; k <= 4 * b; ++k) x[k] = x[k] * Complex{driver.re[k], driver.im[k]};
    } else {
        for (int k = 0; k <= 4 * b; ++k) {
            // The order matters: scaling happens while the product is still wide, because
            // narrowing first could already overflow the float.
            const Complex_Wide product = Widen(x[k]) * Complex_Wide{driver.re[k], driver.im[k]};
            x[k] = Complex{float(std::ldexp(product.re, -shift)), float(std::ldexp(product.im, -shift))};
        }
    }
    RealInverseTransform(work, 4 * b, fft);
    std::memset(convolution, 0, sizeof(float) * 4 * frames);
    for (int n = 0; n < frames; ++n) convolution[2 * n] = work[n];
}

void AnalyseDriverConvolution(const float* convolution, int blockFrames, float sampleRate,
                              const float* binHz, const float* grid, float* level, float* phase,
                              float* work, FftArrays fft) {
    const int b = blockFrames;
    const int frames = 8 * b;
    std::fill(level, level + Log_Grid_Points, Ir_No_Level);
    for (int n = 0; n < frames; ++n) work[n] = convolution[2 * n];
    RealForwardTransform(work, 4 * b, fft);
    Complex* x = reinterpret_cast<Complex*>(work);
    // The transform yields only bins 0..4B, while the loop below runs over all 8B. The mirrored
    // upper half is why work must be twice as long here as in the convolution.
    MirrorHalfSpectrum(x, 4 * b);
    // Minus 4B frames in seconds: B = 1024 at 48,000 Hz gives -0.08533.
    const double tau = -4.0 * b / sampleRate;
    const float* gridEnd = grid + Log_Grid_Points;
    for (int k = 0; k < frames; ++k) {
        const float f = binHz[k];
        // The grid must ascend. A bin exactly on a grid point goes to the next one, and bins at or
        // above the last point are dropped.
        const float* above = std::upper_bound(grid, gridEnd, f);
        if (above == gridEnd) continue;
        const int j = int(above - grid);
        const double re = x[k].re, im = x[k].im;
        // The added 1e-16 keeps the logarithm finite. A bin of zero magnitude comes out at -160,
        // equal to Ir_No_Level, and so counts as a gap to be filled.
        level[j] = float(10.0 * std::log10(re * re + im * im + 1e-16));
        const double theta = Two_Pi * tau * f;
        // Multiplies the bin by e^(-i theta). Because tau is negative this advances the signal by
        // 4B frames; at f = fs / 8B theta is -pi, so the bin changes sign.
        double re2 = re * std::cos(theta) + im * std::sin(theta);
        const double im2 = -re * std::sin(theta) + im * std::cos(theta);
        // atan2 returns plus or minus pi for a zero over a negative zero. The small positive value
        // makes a silent bin read 0 degrees instead of a half turn.
        if (re2 == 0.0) re2 = 1e-12;
        phase[j] = float(Degrees_Per_Radian_Rounded * std::atan2(im2, re2));
    }
    FillIrLevelGaps(level, Log_Grid_Points);
}

void FillIrLevelGaps(float* values, int count) {
    if (count <= 0) return;
    int p = 0;
    float u = values[0];
    for (int j = 0; j < count; ++j) {
        // Written as a negation so that a NaN is treated as a gap too.
        if (!(values[j] > Ir_No_Level)) continue;
        const float v = values[j];
        // Only points behind j are rewritten, so the scan still reads original values ahead. Known
        // points -20 at 3 and -40 at 5 put -30 at 4. When j equals p the loop does not run, which
        // avoids a division by zero.
        for (int q = p; q < j; ++q) values[q] = u + float(q - p) * (v - u) / float(j - p);
        p = j;
        u = v;
    }
}

int MeasuredSampleCount(int blockFrames, int sxSampling) {
    return sxSampling == 2 ? 8 * blockFrames : 16 * blockFrames;
}

float MeasuredSample(const float* measured, int measuredCount, int marker, int i, int blockFrames,
                     int splOnlyEq, const float* mainWindow) {
    // With B = 1024 and the marker at 5000, the linear-phase view starts at sample 904. With the
    // marker at 1000 it starts at -3096, and zeros are returned until the index reaches 0.
    const long long at = (long long)marker + i - (splOnlyEq ? 0 : 4LL * blockFrames);
    const float m = at >= 0 && at < measuredCount ? measured[at] : 0.0f;
    return m * mainWindow[i];
}

bool TemporalMaskOf(int sxBufferSize, int sxSampling, Temporal_Mask& mask) {
    // On false the caller's mask keeps its old contents.
    if (sxBufferSize < 0 || sxBufferSize > 3 || sxSampling < 0 || sxSampling > 2) return false;
    static const float P[4] = {2.69f, 2.69f, 2.48f, 2.23f};
    static const float A1[4][3] = {{98, 80, 20}, {1450, 1250, 80}, {6800, 4200, 146}, {1250, 800, 80}};
    static const float Tau1[4][3] = {{4.3f, 4, 2}, {8.2f, 8, 4}, {15, 14, 7}, {24, 22, 12}};
    static const float A2[4][3] = {{276, 222, 39.5f}, {2000, 1700, 110}, {9400, 5800, 205}, {1750, 1100, 112}};
    static const float Tau2[4][3] = {{5.3f, 5, 2.5f}, {8.2f, 8, 4}, {15, 14, 7}, {24, 22, 12}};
    static const float Tau3[4][3] = {{1.5f, 1.8f, 3.6f}, {1.3f, 1.5f, 3}, {0.9f, 1, 2}, {0.65f, 0.7f, 1.4f}};
    const int b = sxBufferSize, s = sxSampling;
    mask = Temporal_Mask{P[b], A1[b][s], Tau1[b][s], A2[b][s], Tau2[b][s], Tau3[b][s]};
    return true;
}

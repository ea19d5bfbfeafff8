// engine/kernel_builder.cpp — per-output filter kernels from the solver's spectra.
#include "engine/kernel_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/block_layout.h"
#include "engine/engine.h"
#include "engine/fft.h"
#include "engine/kernel_windows.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "platform/float_range.h"

namespace {

constexpr double Two_Pi = 2.0 * Pi;

}  // namespace

int FitSpectrumToKernelRange(Complex* t, int bins, int polarity) {
    // The bins' moduli, times the polarity, bound whatever the real inverse adds up on the way,
    // and 1/(4B) of their sum bounds every tap; the phase turns that follow keep the moduli.
    // The turns come before the polarity, so the bins must fit a float turn whatever it is: a
    // polarity of 0 (a silent output) still bounds them as 1 does, or a bin near the largest
    // float turns into infinity, and infinity times 0 fills the kernel with NaN.
    if (bins < 2) return 0;
    double sum = 0.0;
    for (int k = 0; k < bins; ++k) sum += double(std::fabs(t[k].re)) + double(std::fabs(t[k].im));
    const double bound = std::max(1.0, std::fabs(double(polarity))) * sum;
    const double limit = double(bins - 1) * Kernel_Tap_Limit;
    const int shift = ExponentToFit(bound, limit);
    if (shift == 0) return 0;
    for (int k = 0; k < bins; ++k) t[k] = Complex{std::ldexp(t[k].re, -shift), std::ldexp(t[k].im, -shift)};
    return shift;
}

void RemoveAcousticPhase(Complex* t, const Complex* r, int bins, double extraAngle) {
    for (int k = 0; k < bins; ++k) {
        const float phi = r[k].re == 0.0f ? 0.0f : float(-std::atan2(r[k].im, r[k].re));
        const double theta = double(phi) + extraAngle;
        const float c = float(std::cos(theta)), s = float(std::sin(theta));
        const float re = t[k].re, im = t[k].im;
        t[k] = Complex{c * re - s * im, c * im + s * re};
    }
}

void ApplyPolarityAndDelay(Complex* t, int bins, int polarity, float binSpacing, float delayMs) {
    const float sign = float(polarity);
    for (int k = 0; k < bins; ++k) {
        const float re = t[k].re * sign, im = t[k].im * sign;
        // Reduced while in double: the phase of a long delay overflows a float, and cos of
        // an infinite angle would fill the whole kernel with NaN.
        const float psi = float(std::fmod(Two_Pi * double(binSpacing) * k * double(delayMs) * 0.001, Two_Pi));
        const float c = float(std::cos(double(psi))), s = float(std::sin(double(psi)));
        t[k] = Complex{c * re + s * im, c * im - s * re};
    }
}

void RotateRight(const float* samples, int count, int shift, float* rotated) {
    std::memcpy(rotated + shift, samples, sizeof(float) * (count - shift));
    std::memcpy(rotated, samples + count - shift, sizeof(float) * shift);
}

int KernelPreDelayFrames(const KernelBuildSettings& settings) {
    if (!settings.splOnlyEq) return 4 * settings.blockFrames;
    return settings.irOptMethod == 0 ? 128 : settings.blockFrames / 4;
}

const float* KernelTaps(KernelWork work) { return work.scratch; }

void BuildOutputKernel(const KernelBuildSettings& settings, const OutputKernelInputs& in,
                       const float* mainWindow, KernelWork work, float* const partitions[8],
                       FftArrays fft) {
    const int b = settings.blockFrames;
    const int frames = 8 * b;          // kernel length
    const int bins = 4 * b + 1;        // bins 0..4B carry the design
    Complex* t = reinterpret_cast<Complex*>(work.scratch);

    std::memcpy(t, in.transfer, sizeof(Complex) * bins);
    FitSpectrumToKernelRange(t, bins, in.polarity);
    if (!settings.splOnlyEq) RemoveAcousticPhase(t, in.phaseReference, bins, Kernel_Phase_Offset);
    const float binSpacing = settings.sampleRate / float(frames);
    ApplyPolarityAndDelay(t, bins, in.polarity, binSpacing, in.delayMs);

    // Only the real part of the inverse reaches the kernel, and that is the inverse of the
    // conjugate-symmetric completion: one real transform of 8B points.
    RealInverseTransform(work.scratch, 4 * b, fft);

    // Rotate right so that time 0 lands at the pre-delay, then window.
    RotateRight(work.scratch, frames, KernelPreDelayFrames(settings), work.shift);
    float* taps = work.scratch;
    for (int n = 0; n < frames; ++n)
        taps[n] = work.shift[n] * mainWindow[2 * n] * in.outputWindow[2 * n];

    // Partition p: taps pB .. pB + B - 1, zero-extended to 2B, forward transformed.
    for (int p = 0; p < 8; ++p) {
        BlockSpectrumSplit(taps + p * b, 1, partitions[p], b, fft);
    }
}

float SampleRateOfIndex(int sxSampling) {
    switch (sxSampling) {
    case 0: return 44100.0f;
    case 2: return 96000.0f;
    default: return 48000.0f;
    }
}

void BuildConvolutionKernels(void* window) {
    const int b = Block_Frames;
    if (!IsEngineBlockSize(b) || !pr_file) return;
    LayOutEngineArrays(b);  // the partitions where the run's workers will read them
    const Project_Settings_Tail& tail = pr_file->tail;
    const KernelBuildSettings settings{b, SampleRateOfIndex(tail.SX_Sampling), tail.SPL_Only_EQ,
                                       Ir_Opt_Method};
    // Grow the shared twiddle table now, on this thread, for the largest transform of the
    // run, so that the workers only ever read it.
    if (16 * b > 4 * Fft_Ip_Work[0]) MakeFftTable(4 * b, Fft_Ip_Work, Fft_W_Table);

    std::memset(Main_Impulse_Window, 0, sizeof(float) * 268000);
    FillMainImpulseWindow(Main_Impulse_Window, b, settings.splOnlyEq, Lp_Wide_Window);
    const FftArrays fft{Fft_Ip_Work, Fft_W_Table};
    for (int o = 0; o < 16; ++o) {
        const Output_Window_Entry& entry = tail.Output_Windows[o];
        FillOutputKernelWindow(Output_Kernel_Window[o], b, settings.splOnlyEq,
                               entry.Output_Window_Length, entry.Output_Window_Type);
        // Only a damaged file holds a delay that is not a number or infinite; it would turn the
        // whole filter into NaN and the output silent, so it plays undelayed instead.
        const float delayMs = std::isfinite(Output_Kernel_Delay_Ms[o]) ? Output_Kernel_Delay_Ms[o] : 0.0f;
        const OutputKernelInputs in{Output_Transfer_Spectra[o], Output_Phase_Reference[o],
                                    Output_Polarity[o], delayMs, Output_Kernel_Window[o]};
        BuildOutputKernel(settings, in, Main_Impulse_Window,
                          KernelWork{Kernel_Scratch, Kernel_Shift_Buffer},
                          Output_Kernel_Partitions[o], fft);
    }
}

// engine/kernel_builder.h — turns each output's designed response into the eight partition
// spectra of its real-time FIR filter of 8B taps. Pure: no <windows.h>.
#pragma once

#include "engine/real_transform.h"
#include "platform/dimensions.h"

// Settings of one build, common to all outputs.
struct KernelBuildSettings {
    int blockFrames;     // B
    float sampleRate;    // fs in Hz
    int splOnlyEq;       // non-zero: SPL-only mode, 0: linear-phase mode
    int irOptMethod;     // SPL-only pre-delay: 0 = 128 frames, otherwise B/4 frames
};

// One output's solver results and window.
struct OutputKernelInputs {
    const Complex* transfer;        // bins 0..4B of the designed transfer function T
    const Complex* phaseReference;  // bins 0..4B of the predicted acoustic response R
    int polarity;                   // +1, -1, or 0 before any solve (a silent output)
    float delayMs;                  // channel delay D in milliseconds
    const float* outputWindow;      // Output_Kernel_Window of the output, 2 floats per frame
};

// Work arrays of a build: scratch needs 8B + 2 floats, shift 8B floats.
struct KernelWork {
    float* scratch;
    float* shift;
};

// The kernel turns every linearised bin by this much more (radians); the impulse-response
// designer shows the response without it.
constexpr double Kernel_Phase_Offset = 0.001;

// The largest input sample the banks are sized for. The producers' samples are 24-bit values
// (2^23), which the bass feeds add up and multiply by the KZR gain; a port sample stops here
// whatever gain a project file holds. An ordinary feed stays far below it.
constexpr double Kernel_Input_Limit = 0x1p31;

// The largest tap a kernel may carry. With input samples up to Kernel_Input_Limit, a block
// convolved with taps up to 2^52 keeps every transform and sum of the banks below 2^123, so a
// kernel beyond any real design makes its output full scale, clipped, where an overflow would
// make it NaN and then silence. Ordinary kernels are far below: a tap of 2^52 is a gain of
// about 313 dB.
constexpr double Kernel_Tap_Limit = 0x1p52;

// Bins 0..bins-1 (4B + 1 bins of an 8B-tap kernel) scaled down by a power of two when the
// kernel built from them, with this polarity (or with ±1 for a smaller one, 0 included),
// could exceed Kernel_Tap_Limit. Returns the shift: 0 for every ordinary spectrum, which is
// left as it is.
int FitSpectrumToKernelRange(Complex* t, int bins, int polarity);

// Phase linearisation of the linear-phase mode on bins 0..bins-1:
// T * e^(i(phi + extraAngle)), phi = -arg R, and phi = 0 where Re R is exactly 0.
void RemoveAcousticPhase(Complex* t, const Complex* r, int bins, double extraAngle);

// Polarity, then a pure delay of delayMs: T * polarity * e^(-i psi), psi = 2 pi df k D/1000.
void ApplyPolarityAndDelay(Complex* t, int bins, int polarity, float binSpacing, float delayMs);

// rotated[(n + shift) mod count] = samples[n], 0 <= shift <= count: time 0 moves to `shift`.
void RotateRight(const float* samples, int count, int shift, float* rotated);

// Frames of pre-delay at which the response's time 0 lands in the kernel.
int KernelPreDelayFrames(const KernelBuildSettings& settings);

// Builds one output's filter: treatment of the spectrum (phase linearisation, polarity,
// delay), real inverse transform of 8B points, circular shift by the pre-delay, the two
// windows (their real floats), and the spectra of the eight partitions of B taps, each
// zero-extended to 2B: bins 0..B in the split layout of engine/real_transform.h in floats
// [0, 2B) of partitions[p] (floats [2B, 4B) hold the transform's work).
// `mainWindow` is Main_Impulse_Window (2 floats per frame). The transfer spectrum is only read.
void BuildOutputKernel(const KernelBuildSettings& settings, const OutputKernelInputs& in,
                       const float* mainWindow, KernelWork work, float* const partitions[8],
                       FftArrays fft);

// The windowed impulse response of 8B real taps that BuildOutputKernel leaves in
// work.scratch before it cuts the partitions (for tests and the benchmark).
const float* KernelTaps(KernelWork work);

// Sampling rate of the project's index (0: 44100, 1: 48000, 2: 96000 Hz; 48000 otherwise).
float SampleRateOfIndex(int sxSampling);

// The system's builder, bound to the working store: refills Main_Impulse_Window and every
// Output_Kernel_Window for the project's mode, then builds all 16 outputs' partitions into
// Output_Kernel_Partitions from the solver's results, and leaves the FFT table built for
// 16B floats. Called on the UI thread before the workers exist; `window` is not used. A
// Block_Frames other than 512, 1024, 2048 or 4096 builds nothing.
void BuildConvolutionKernels(void* window);

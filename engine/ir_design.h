// engine/ir_design.h — one output's impulse response designed for inspection and export, the
// way the kernel builder designs it for playback but without cutting it into partitions, and
// the analyses drawn over it: the minimum-phase view, the response convolved with the driver
// and the measured response. Pure: no <windows.h>.
//
// Complex arrays interleave real and imaginary floats: frame n is floats 2n and 2n + 1.
// B = Block_Frames; the response has 8B taps.
#pragma once

#include <cstdint>

#include "driverdata/pane_record.h"
#include "engine/real_transform.h"
#include "platform/dimensions.h"

struct IrDesignSettings {
    int blockFrames;    // B
    float sampleRate;   // fs in Hz
    int splOnlyEq;      // non-zero: SPL-only mode, 0: linear-phase mode
    int irOptMethod;    // SPL-only pre-delay: 0 = 128 frames, otherwise B/4 frames
    int lpWideWindow;   // global window shape (kernel windows)
};

// One output's solver results.
struct IrDesignInputs {
    const Complex* transfer;        // bins 0..4B of the designed transfer function
    const Complex* phaseReference;  // bins 0..4B of the predicted acoustic response
    int polarity;                   // +1, -1 (0: a silent output)
    float delayMs;                  // channel delay in milliseconds
};

// Work arrays: scratch is Kernel_Scratch (at least 64B floats; it receives the taps),
// shift is Kernel_Shift_Buffer (at least 8B floats).
struct IrWork {
    float* scratch;
    float* shift;
};

// Frames between the start of the response and its time 0 (the kernel builder's pre-delay).
int IrPreDelayFrames(const IrDesignSettings& settings);

// The global window of a design: the kernel builder's shape for the mode, except that the
// wide linear-phase window leaves the real part of frame 0 at 0 (so tap 0 is 0).
void FillIrMainWindow(float* window, const IrDesignSettings& settings);

// The output window of a design: 1.0 in the linear-phase mode; in the SPL-only mode the
// rising edge of `type` over the first length/8 frames (the kernel windows' rules).
void FillIrOutputWindow(float* window, const IrDesignSettings& settings, int length, int type);

// Designs the output: the spectrum's phase made linear (linear-phase mode, no extra angle),
// polarity and delay, the real inverse of 8B points, rotation by the pre-delay, both windows.
// Leaves work.scratch with the taps in the real floats of frames 0..8B-1 and zeros in every
// other float of frames 0..32B-1. The inputs are only read.
void DesignIrTaps(const IrDesignSettings& settings, const IrDesignInputs& in, const float* mainWindow,
                  const float* outputWindow, IrWork work, FftArrays fft);

// Copies a design (scratch as DesignIrTaps leaves it) into an Output_Fir_Table array: the real
// floats of frames 0..8B-1, and 0 in the imaginary floats of frames 0..32B-1; the real floats
// from frame 8B on keep what they held.
void StoreIrTaps(const float* scratch, int blockFrames, float* firTable);

// The minimum-phase view: fills mainWindow with the SPL-only global window (by lpWideWindow,
// whatever the mode), then designs without phase linearisation or output window and with a
// pre-delay of one frame. The taps land in work.scratch as DesignIrTaps leaves them.
void DesignMinimumPhaseTaps(const IrDesignSettings& settings, const IrDesignInputs& in, float* mainWindow,
                            IrWork work, FftArrays fft);

// True when element slot `slot` of a network is an output element on port output + 1: only then
// does its driver response belong to that output.
bool SlotDrivesOutput(int slot, int output, int elementCount, const int32_t (*layout)[Layout_Columns],
                      const float (*params)[Element_Param_Count]);

// The taps (complex frames, as DesignIrTaps leaves them) convolved with a driver response:
// the spectrum of the 8B taps times the driver's bins 0..4B, back in time. The result goes
// into `convolution` as complex frames 0..8B-1 with zero imaginary parts, frames 8B..16B-1
// zero. work holds at least 8B + 2 floats.
void ConvolveTapsWithDriver(const float* taps, const Driver_Response& driver, int blockFrames,
                            float* convolution, float* work, FftArrays fft);

// Level and phase of a convolved response on the logarithmic grid: every bin k < 8B (at
// binHz[k]) goes to the first grid point above it, a later bin overwriting an earlier one:
// level[j] = 10 log10(|X|^2 + 1e-16), phase[j] in degrees after the delay of 4B frames is
// taken out. Level points no bin reaches stay -160 and are then filled (FillIrLevelGaps);
// phase points no bin reaches keep their value. work holds at least 16B + 2 floats.
constexpr float Ir_No_Level = -160.0f;
void AnalyseDriverConvolution(const float* convolution, int blockFrames, float sampleRate,
                              const float* binHz, const float* grid, float* level, float* phase,
                              float* work, FftArrays fft);

// Straight lines through the known points of a level curve (those above -160); points before
// the first known one ramp from the value at 0, points after the last keep -160.
void FillIrLevelGaps(float* values, int count);

// Samples of the measured-response view: 16B at 44,100 and 48,000 Hz, 8B at 96,000 Hz.
int MeasuredSampleCount(int blockFrames, int sxSampling);

// Sample i of the measured view: the measured impulse from the marker (linear-phase mode:
// 4B earlier) times float i of the global window. Samples outside the measured array read 0.
float MeasuredSample(const float* measured, int measuredCount, int marker, int i, int blockFrames,
                     int splOnlyEq, const float* mainWindow);

// The constants of the temporal mask for a block-size index and a sampling index; false when
// either is out of range (no mask is drawn).
struct Temporal_Mask {
    float p, a1, tau1, a2, tau2, tau3;
};
bool TemporalMaskOf(int sxBufferSize, int sxSampling, Temporal_Mask& mask);

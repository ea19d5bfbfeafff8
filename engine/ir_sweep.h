// engine/ir_sweep.h — the Optimize / Export dialog's numbers: candidate window lengths, the list
// and summary texts, and the analysis of one candidate's taps into a level and a phase curve on
// the logarithmic grid. Pure: no <windows.h>.
#pragma once

#include <cstddef>

#include "engine/real_transform.h"
#include "platform/dimensions.h"

// First candidate length and the step between candidates: Method 1 (0) 256 and 16,
// Method 2 (any other value) B/2 and B/32.
int IrOptStartOf(int irOptMethod, int blockFrames);
int IrOptStepOf(int irOptMethod, int blockFrames);

// "Opt = %d" of candidate m.
void IrCandidateText(int optStart, int optStep, int m, char* text, size_t size);
// One summary entry: SPL-only mode "Out%d, Met%d, %d,  %s", linear-phase mode "Out%d, %s".
void IrSummaryText(int output, int splOnlyEq, int irOptMethod, int windowLength, int windowType,
                   int lpWideWindow, char* text, size_t size);

// Points of the analysis transform: 131,072, or 262,144 with "Use Longer FFT".
int IrAnalysisPoints(int longerFft);
// The bulk delay taken out of the phase, in seconds: the design's pre-delay.
double IrBulkDelay(int splOnlyEq, int irOptMethod, int blockFrames, float sampleRate);

struct Ir_Analysis {
    int points;           // N
    float sampleRate;     // fs
    double bulkDelay;     // d, seconds
    const float* grid;    // Plot_Frequency_Grid, ascending
};

// The spectrum of a candidate: the real floats of frames 0..tapFrames-1 of `taps` (complex
// frames) zero-extended to N points in `work` (2N floats) and forward-transformed there.
void TransformIrTaps(const float* taps, int tapFrames, int points, float* work, FftArrays fft);

// Bins onto the grid: each bin c (at c fs/N) belongs to the first grid point above it when that
// point lies below fs/2, and a grid point keeps the last bin that belongs to it. Level and
// phase (after the bulk delay is taken out) are computed for those bins only; points no bin
// reaches keep their values. `spectrum` is as TransformIrTaps leaves it.
void PlaceIrSpectrum(const float* spectrum, const Ir_Analysis& analysis, float* level, float* phase);
// The same result found the long way: every bin searches the grid from its start and has its
// level and phase computed (the reference of the tests and the benchmark).
void PlaceIrSpectrumBinByBin(const float* spectrum, const Ir_Analysis& analysis, float* level, float* phase);

// Phase points of 0 are unknown: the points between two known ones are spread over the steps
// between them (a gap of s unknown points divides by s); before the first known point they
// ramp from 0, after the last they stay 0.
void FillIrPhaseGaps(float* values, int count);

// A curve record's drawing fields: visible, colour, pen width and style.
void SetIrCurveLook(float* record, int red, int green, int blue, int width, int style);

// The Curve_Pens entry of candidate m's colour: 1 + (m mod 18).
int IrCandidatePenEntry(int m);
// Candidates a sweep analyses: all 49 in the SPL-only mode, only the first in the linear-phase
// mode, where the window length plays no part.
int IrSweepCandidateCount(int splOnlyEq);

// "Clear SPL Response": curves 0..135 back to -160 everywhere and hidden; the driver curves
// 136 and 137 stay.
void ClearIrCandidateCurves(float* const* curves);

// "IR1 + IR2 Advanced by": the offset in samples from the edit's text (decimal, truncated);
// false for a negative offset. The edit holds at most nine characters.
constexpr int Ir_Offset_Text_Chars = 9;
bool ReadIrOffset(const char* text, long long& offset);
// sum[n] = first[2n] + second[2(n + offset)] for n < frames, reading 0 for frames of the
// second output at or beyond the end of its table (Fir_Floats / 2 frames).
void SumAdvancedTaps(const float* first, const float* second, int frames, long long offset, float* sum);

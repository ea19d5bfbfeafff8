// driverdata/hilbert_bode.h — the Hilbert-Bode transform (HBT): the minimum phase of a level
// curve by the Bode gain-phase integral, with extrapolated tails below and above a band and
// closed-form end terms beyond the axis. Pure: every input comes in as an argument.
//
// Three transforms share the core and differ in axis, tails and a few constants:
//   Log      the 3,100-point Plot_Frequency_Grid, grid-step tails, result scaled to 90 dB = 1;
//   Linear   the first 32·B bins of Bin_Frequency, per-bin tails, result scaled to 90 dB = 1;
//   Element  the first 16·B bins, flat tails outside F1..F2, magnitude of the level itself.
#pragma once

#include <cstddef>

#include "driverdata/driver_record.h"
#include "platform/dimensions.h"

enum class Hbt_Variant { Log = 0, Linear = 1, Element = 2 };

// What differs between the three transforms besides the axis.
struct Hbt_Constants {
    int fitLow;           // L: second point of the low end fit (the first is point 0)
    int fitHighFromEnd;   // H1 = N - fitHighFromEnd (0 = use fitHighFixed)
    int fitHighFixed;     // H1 of the log grid
    double shiftLeft;     // a_L: node k moved right in segment j = k, by a_L·(f_j+1 - f_j)
    double shiftRight;    // a_R: node k moved right in segment j = k - 1
    double levelShift;    // b: the moved node's share of the level step
};
const Hbt_Constants& HbtConstantsOf(Hbt_Variant variant);

// Level-to-neper factor and its half (the trapezoid factor).
constexpr double Hbt_Neper_Per_Db = 0.1151277918489523;  // 1/8.686
constexpr double Hbt_Trapezoid_Factor = 1.0 / 17.372;

// Index of the last point at or below `edge` (0 when even point 0 lies above it, n - 1 when
// none does) after clamping the edge into [low, high]. A NaN edge counts as `low`.
int HbtEdgeIndex(const float* hz, int n, float edge, float low, float high);

// Step 2, the tails, written into `level` in place (lower tail first, then the upper one).
// Log grid: slopes in dB/oct spread over the grid points of an octave of [start, stop].
void ApplyLogGridTails(float* level, int n, const float* hz, float start, float stop, float lowerEdge,
                       float hpSlope, float upperEdge, float lpSlope);
// Bin axis: the per-bin step 6.355·s/f_mid with s = slope / (2^sxBufferSize · K(sxSampling)).
void ApplyBinAxisTails(float* level, int n, const float* hz, float lowerEdge, float hpSlope, float upperEdge,
                       float lpSlope, int sxBufferSize, int sxSampling);
// Element model: the curve held flat below F1 and above F2.
void ApplyFlatTails(float* level, int n, const float* hz, float f1, float f2);

// Step 3, the closed-form terms beyond both ends of the axis.
struct Hbt_End_Fits {
    float cLow, kLow;    // C_L, K_L
    float cHigh, kHigh;  // C_H, K_H
};
Hbt_End_Fits ComputeHbtEndFits(Hbt_Variant variant, const float* omega, const float* level, int n, float slopeLow,
                               float slopeHigh);

// The axis in rad/s as the transform uses it: omega[i] = 6.284·hz[i] as a float.
void HbtOmegaOf(const float* hz, int n, float* omega);

// Step 4.3/4.4, the in-band trapezoid sum at every point, by a fast method: the two segments
// with the moved node and a few neighbours as the trapezoid rule has them, the rest as
// Cauchy sums Σ q_i / (ω_i² - ω_k²) evaluated by a Chebyshev fast multipole method. Equals
// the plain sum within rounding. sums[k] for k = 0..n-1.
void ComputeHbtInBandSums(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n,
                          double* sums);

// The plain sum at one point k: float terms summed in ascending j into a float (the reference
// the fast method is measured against) ...
float HbtInBandSumPlain(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n, int k);
// ... and the same terms and order in double precision throughout.
double HbtInBandSumDouble(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n,
                          int k);

// Step 4.5: φ_k = low_k + 4·f_k·sum_k + high_k in radians.
float HbtPhaseAt(const Hbt_End_Fits& fits, const float* hz, const float* omega, const float* level, int k,
                 float sum);

// The settings of a log or linear run, read from the driver record's texts and fields.
struct Hbt_Settings {
    float hpStop, hpSlope;   // lower edge (Hz) and slope (dB/oct)
    float lpStart, lpSlope;  // upper edge and slope
    float inputPower;        // W
    float distance;          // m, made usable: non-finite 1.0, 0 or below 0.000001
    bool phaseDistance;      // the distance enters the phase (flag exactly 1)
    bool amplitudeDistance;  // the distance enters the magnitude (flag exactly 1)
};
Hbt_Settings HbtSettingsOf(const Driver_Record& record);
// The distance as the runs take it: non-finite 1 m, 0 or less 0.000001 m.
float HbtUsableDistance(float metres);

// Step 5 for the log and linear runs: magnitude and phase to (re, im), finished by the
// distance options.
Complex HbtRecordValue(const Hbt_Settings& settings, float level, float phase, float hz);

// Progress of the linear run: called after point k was stored (spaced; the last call is for
// k = n - 1).
using Hbt_Progress = void (*)(void* context, int k, int n);

// The log run on the record: Log_Spl on `grid` (3,100 points) with the plot range
// start..stop into Log_Hbt_Re / Log_Hbt_Im, then Hbt_Done = 1. Returns 0; 1 when the input
// power is not positive: "Input Power Error" is shown (owner `messageOwner`) and nothing is
// written; also 1, silently, for a range that is not 0 < start < stop.
int RunLogFrequencyHbt(Driver_Record& record, const float* grid, float start, float stop, void* messageOwner);

// The linear run on the record: Lin_Spl on the first 32·blockFrames bins of `binHz` into
// Lin_Hbt_Re / Lin_Hbt_Im (later bins keep their values). Returns as the log run; a block
// length other than 512..4096 or a sampling index outside 0..2 computes nothing (result 1).
int RunLinearFrequencyHbt(Driver_Record& record, const float* binHz, int blockFrames, int sxBufferSize,
                          int sxSampling, Hbt_Progress progress, void* progressContext, void* messageOwner);

// The element model: the level of the driver response (re, im: 65,536 bins each) on the first
// 16·blockFrames bins of `binHz`, held flat outside f1..f2, into scratch[0 .. 16·blockFrames - 1];
// later entries are left as the caller set them. A block length other than 512..4096 writes
// nothing. Returns 0.
int RunHbtResponse(const float* responseRe, const float* responseIm, float f1, float f2, const float* binHz,
                   int blockFrames, Complex* scratch);

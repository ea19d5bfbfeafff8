// measure/mls_spl.h — "Calculate SPL": the two impulse responses of a measurement become the
// SPL and phase of the device on the logarithmic grid and on the project's bin axis, referred
// to the loop-back, calibrated and smoothed; and the ring of measured curves the frequency-
// domain window shows. Pure: no <windows.h>, every array comes in as an argument.
#pragma once

#include <cstdint>

#include "driverdata/driver_record.h"   // Cal_Pair
#include "engine/real_transform.h"      // FftArrays
#include "platform/dimensions.h"

struct Pen_Entry;   // shell/preferences.h

constexpr float Mls_Db_Floor = -160.0f;      // a level nothing was written to
constexpr float Mls_Radians_To_Degrees = 57.288f;
constexpr int Mls_Spectrum_Span = 268000;    // floats of each spectrum work array a spectrum clears
constexpr int Mls_Fft_Span = 536000;         // floats of the transform buffer it clears
constexpr int Complex_Smoothing_Levels = 9;  // "None", "Level 1" .. "Level 8"
constexpr int Mls_Ring_Slots = 10;           // SPL curves 0..9, phase curves 10..19

// ---------------------------------------------------------------- the pieces

// The half-width of complex-smoothing `level` (0..8) at bin k; 0 for a level outside the list.
int ComplexSmoothingHalfWidth(int level, int k);

// One component of an n-bin spectrum: out[k] = the mean of source[k - h(k) .. k + h(k)] for
// k = 0, 1, ... while k stays below n - h of the bin before. Bins the pass does not reach are
// left alone, or with `fillTop` take the value of the bin before them. Returns the number of
// bins written by the pass. source and out must not overlap.
int SmoothComplexComponent(const float* source, float* out, int n, int level, bool fillTop);

// `passes` moving-average passes of half-widths 0, 1, .. passes-1 over values[0 .. n-1]; pass h
// replaces points h .. n-1-h by the mean of the previous result's points j-h .. j+h. `work`
// holds n floats.
void OctaveSmoothing(float* values, int n, int passes, float* work);

// Bin k of an n-bin spectrum lies at k·binHz. Each bin's value goes to the first grid point
// above its frequency when that point lies below `nyquist`; later bins overwrite earlier ones.
// `out` is written with a stride (2 for the dB or degrees of a {dB, degrees} pair array).
template <typename ValueOfBin>
void BinsToGrid(int n, double binHz, const float* grid, int points, double nyquist, float* out, int stride,
                ValueOfBin valueOf) {
    int i = 0;   // the search continues from the previous bin's point: both ascend
    for (int k = 0; k < n; ++k) {
        const double f = static_cast<double>(k) * binHz;
        while (i < points && static_cast<double>(grid[i]) <= f) ++i;
        if (i == points || static_cast<double>(grid[i]) >= nyquist) return;
        out[static_cast<long>(i) * stride] = valueOf(k);
    }
}

// Replaces each run of invalid points by the straight line (in point index) from the anchor
// before it to the next valid point; point 0 is the first anchor. A level is valid above
// -160 dB, a phase when it is not exactly 0 (an invalid point 0 counts as 0 degrees).
void FillGridGapsDb(float* values, int points, int stride);
void FillGridGapsDegrees(float* values, int points, int stride);

// How MLS bins map onto the project's bin axis: every s-th MLS bin k goes to axis bin k/s.
// s = 0 when no row of the table covers the two spacings.
struct Lin_Bin_Mapping {
    int step;          // s
    double epsilon;    // the level floor of the row
};
Lin_Bin_Mapping LinearBinMapping(double axisBinHz, double mlsBinHz);

// In place, the correction that refers levels to their own maximum: levels[k] becomes M - v_k,
// v_k the level raised to 0.0001 dB where below, M the largest |v_k|.
void LevelCorrection(float* levels, int n);

// ---------------------------------------------------------------- the whole calculation

struct Mls_Spl_Settings {
    int order;              // N = 2^order points
    int rateIndex;          // 0 44.1, 1 48, 2 96 kHz
    int windowType;         // 0..9; 5..9 two-sided
    float windowWidth;      // the width text's number, refused above N - 1
    int twoSidedWidth;      // Wi, capped at N/4 - 1
    int marker;             // where the In window starts (types 0..4)
    float pulseDelayMs;
    int complexLevel;       // 0..8
    int octavePasses;       // 16, 8, 4, 2, 1 or 0
    float addDb;
    bool useMike;
    bool usePreamp;
};

struct Mls_Spl_Inputs {
    Mls_Spl_Settings settings;
    const float* refImpulse;      // time zero at sample 50
    const float* measImpulse;
    int impulseLength;            // floats of each; reads beyond give 0
    const float* refWindow;       // Main_Impulse_Window, N floats
    const float* measWindow;      // Meas_Impulse_Window, N floats
    const Cal_Pair* mike;         // Bin_Axis_Size pairs each
    const Cal_Pair* preamp;
    const float* binHz;           // Bin_Axis_Size: the project's bin axis
    const float* grid;            // Log_Grid_Points: Plot_Frequency_Grid
    FftArrays fft;
};

struct Mls_Spl_Work {
    float* fft;          // Mls_Fft_Span floats: the transform of one channel
    float* re;           // Mls_Spectrum_Span each: the smoothed spectrum of that channel
    float* im;
    float* source;       // a component before smoothing
    float* refPhase;     // the Ref phase per MLS bin, radians
    float* linear;       // Bin_Axis_Size: a linear curve during smoothing
};

struct Mls_Spl_Outputs {
    float* logSpl;               // Log_Grid_Points, dB
    float* logPhase;             // Log_Grid_Points, degrees
    float* linSpl;               // Bin_Axis_Size, dB
    float* linPhase;             // Bin_Axis_Size, degrees
    float* refGrid;              // Log_Grid_Points {dB, degrees} of the Ref
    float* inGrid;               // Log_Grid_Points {dB, degrees} of the In
    float* refGridCorrection;    // Log_Grid_Points, dB
    float* refCorrection;        // Bin_Axis_Size, dB per MLS bin
    float* refPhaseRad;          // Bin_Axis_Size, radians per MLS bin
};

enum class Mls_Spl_Status {
    Done,
    No_Linear_Mapping,     // the grid result is complete; the linear curves stayed at their reset
    Window_Too_Long,       // width above N - 1: only the reset was done
    Window_Off_Marker,     // two-sided window starting before sample 0: the Ref results stand
    Bad_Settings,          // order or rate outside their ranges: only the reset was done
};

Mls_Spl_Status CalculateMlsSpl(const Mls_Spl_Inputs& in, const Mls_Spl_Work& work, const Mls_Spl_Outputs& out);

// ---------------------------------------------------------------- the rings

// The Curve_Pens entries of the ring slots 0..9.
extern const int Mls_Spl_Ring_Pens[Mls_Ring_Slots];
extern const int Mls_Phase_Ring_Pens[Mls_Ring_Slots];

// SPL slot `splSlot` gets linSpl - efficiency and phase slot 10 + phaseSlot gets linPhase, both
// shown with their slots' pens (pens indexed by Curve_Pens entry); both slots move on, 9 to 0.
// A slot outside 0..9 counts as 0.
void WriteMeasuredRings(float* const* curves, const float* linSpl, const float* linPhase, float efficiency,
                        const Pen_Entry* pens, int& splSlot, int& phaseSlot);
// Puts a pen into a curve's header and shows the curve.
void SetCurvePen(float* curve, const Pen_Entry& pen);

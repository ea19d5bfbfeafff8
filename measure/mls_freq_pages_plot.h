// measure/mls_freq_pages_plot.h — the arithmetic of the MLS frequency-domain pages: where a
// level, phase or frequency lands for a page size and dial, the labels, the window-resolution
// shading, the bin markers, the column of each bin, the curve picked by a click, the readout
// and the copies into the overlay store. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/dimensions.h"

// Mls_Curve_Buffers entries the pages draw.
constexpr int Mls_Ring_Phase_First = 10;      // measured SPL 0..9, phases 10..19
constexpr int Mike_Cal_Spl_Curve = 25;        // 26 its phase; 27/28 the preamplifier's
constexpr int Preamp_Cal_Spl_Curve = 27;
constexpr int Template_Spl_Curve = 51;        // 52 its phase
constexpr int Overlay_First_Curve = 30;       // pairs 30/31 .. 48/49
constexpr int Overlay_Capacity = 20;          // entries
constexpr int Mls_Curve_Tag_Field = 131079;
constexpr float Overlay_Level_Tag = 1.0f;
constexpr float Overlay_Phase_Tag = 2.0f;

// Entries of the overlay store in use (0, 2, .. 20), and the curve each of pages 0..2 last
// picked (page 0: ring entry; page 1: 0 or 2; page 2: post pair 0, 2, .. 10).
extern int Mls_Overlay_Count;
extern int Mls_Page_Pick[3];
// The dial: dB at grid line 7 and dB per division. No control writes them.
extern const char Chart_Top_Db_Text[];

constexpr const char* Mls_Spl_Caption = "MLS Frequency Domain";

// One paint's layout: page size SW x SH, sx = SW - 80 columns of curve, dy = (SH - 40)/18
// pixels per division, x = a·log10(f) + c over the plot range, and the dial.
struct Mls_Spl_Geometry {
    int width, height;
    int sx, dy;
    float a, c;
    float start, stop;
    float top, step;
};
Mls_Spl_Geometry MlsSplGeometry(int width, int height, int startFreqIndex, int stopFreqIndex, float top, float step);
// A page 80 px wide or less has no curve area: nothing is drawn and the mouse does nothing.
inline bool MlsSplUsable(const Mls_Spl_Geometry& g) { return g.sx > 0 && g.step != 0.0f; }

// How a stored value becomes a y (unclamped, truncated).
enum class Mls_Value_Rule {
    Level,        // dB - 90, on the dial
    Template,     // the template level, sign reversed
    Phase,        // degrees, 0 on grid line 9
    Difference,   // degrees, 0 on the bottom edge
};
int MlsValueY(const Mls_Spl_Geometry& g, Mls_Value_Rule rule, float v);
// The same held inside the frame, 19 .. SH - 21.
int MlsClampedY(const Mls_Spl_Geometry& g, int y);
// The level and phase of a post-processing pair at one bin.
float PostLevelValue(float re, float im);
float PostPhaseValue(float re, float im);

int MlsFrequencyX(const Mls_Spl_Geometry& g, float hz);
// x of screen column l.
int MlsColumnX(const Mls_Spl_Geometry& g, int column);

// Screen_Frequency_Grid for this width: column i at 60 + (i + 1)·sx/2000.
void BuildMlsScreenGrid(const Mls_Spl_Geometry& g, float* grid);

// A grid frequency's label: "%.0f", "%.0fk", or "" for a frequency that has none.
void MlsFrequencyLabel(float f, char* text, size_t size);
// Label i (0..18) of the dB scale and of the degree scale, cut to four characters.
void MlsDbLabel(const Mls_Spl_Geometry& g, int i, char* text, size_t size);
void MlsDegreeLabel(int i, char* text, size_t size);

// The first grid index 0..1998 whose frequency exceeds the window's resolution fs / width
// samples (1999 when none does, or for a width that is not above 0).
int MlsShadingColumns(const float* grid, int rateHz, double windowSamples);

// The first column whose frequency exceeds hz, or -1 above the last column.
int MlsColumnOfFrequency(const float* grid, float hz);
// Whether bin marker k is drawn: some of the first 400 columns lies above the bin.
bool MlsBinMarkerShown(const float* grid, float binHz);

// The points of one curve: bins 0..lastBin at the column above each (bins above the last
// column skipped); `move` where the column is 0.
struct Mls_Plot_Point {
    int x, y;
    bool move;
};
// The value of a curve at bin k.
struct Mls_Curve_Values {
    Mls_Value_Rule rule;
    const float* values;    // the stored values, or the real parts of a post pair
    const float* imag;      // the imaginary parts of a post pair (null otherwise)
    bool phaseOfPair;       // a post pair's phase instead of its level
};
float MlsCurveValue(const Mls_Curve_Values& curve, int k);
void MlsCurvePoints(const Mls_Spl_Geometry& g, const float* grid, const float* binHz, int lastBin,
                    const Mls_Curve_Values& curve, std::vector<Mls_Plot_Point>& points);

// A post buffer's thumbnail: bins 0..lastBin at x = 0.06 x their column, y = 15 - 5·log10(|z|²
// + 1e-13) held to 0..45 (2 dB per pixel, 90 dB on row 15), both truncated.
void PostThumbnailPoints(const float* grid, const float* binHz, int lastBin, const float* re, const float* im,
                         std::vector<Mls_Plot_Point>& points);

// The column under x, or -1 when it lies outside 0..1999.
int MlsColumnOfX(const Mls_Spl_Geometry& g, int x);
// The first bin 0..lastBin whose frequency reaches the column's (lastBin when none does).
int MlsReadoutBin(const float* grid, const float* binHz, int lastBin, int column);
// The first candidate whose level pixel at bin k lies strictly within 3 px of y; -1 if none.
int MlsPickCandidate(const Mls_Spl_Geometry& g, int y, int k, const Mls_Curve_Values* candidates, int count);
// Whether a click may copy at all: column and row inside the plot and room in the store.
bool MlsPickAllowed(const Mls_Spl_Geometry& g, int column, int y, int overlayCount);

// Copies into overlay entries 30 + count (level, tag 1) and the next (phase, tag 2); the count
// goes up by two. A whole curve with its header, or a post pair converted with the headers of
// its two arrays and shown.
void CopyCurvesToOverlay(float* const* curves, int& count, const float* level, const float* phase);
void CopyPostPairToOverlay(float* const* curves, int& count, const float* re, const float* im);

// The window titles.
void MlsReadoutTitle(float levelDb, float phase, float hz, char* text, size_t size);
void MlsIdleTitle(const char* calibrationFile, char* text, size_t size);
void MlsCopiedTitle(int pick, int overlayCount, char* text, size_t size);

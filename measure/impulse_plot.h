// measure/impulse_plot.h — the arithmetic of the MLS impulse-response plot: where its grid,
// labels, curves and marker go for a client size, how scrolling, clicks and arrow keys move
// the view and the marker, the display copies of the view, the acoustical distance of the
// marker and how many LEDs a level lights. Pure: no <windows.h>.
#pragma once

#include <cstddef>

constexpr int Impulse_View_Samples = 2000;     // samples one view shows
constexpr int Impulse_View_Max_Offset = 50000; // the scroll range
constexpr int Impulse_Zoom_Steps = 7;          // zoom 0..6
constexpr int Impulse_Display_Header = 6;      // floats behind a display curve
constexpr int Mls_Led_Count = 18;

// A pixel coordinate truncated toward zero; not a number gives 0, beyond the int range its end.
int TruncatedPixel(double v);

// sx: pixels per 2000 samples; dy: pixels per vertical division. A client width of 80 px or
// less leaves no room for a curve (sx <= 0): nothing is plotted and clicks do nothing.
struct Impulse_Plot_Geometry {
    int width, height;
    int sx, dy;
};
Impulse_Plot_Geometry ImpulsePlotGeometry(int width, int height);
inline bool ImpulsePlotUsable(const Impulse_Plot_Geometry& g) { return g.sx > 0; }

int ImpulseGridRowY(const Impulse_Plot_Geometry& g, int i);      // i = 1..17
int ImpulseGridColumnX(const Impulse_Plot_Geometry& g, int i);   // i = 1..39
int ImpulseZeroLineY(const Impulse_Plot_Geometry& g);
int ImpulseCurveX(const Impulse_Plot_Geometry& g, int j);        // j = 0..1999
// y of display value v drawn `gain` times about the grid line `baseRow` divisions down,
// held inside the frame (19 .. H - 21).
int ImpulseCurveY(const Impulse_Plot_Geometry& g, int baseRow, float gain, float v);
// x of the marker, or -1 when it lies outside the view.
int ImpulseMarkerX(const Impulse_Plot_Geometry& g, int marker, int offset);

// Label k (0..40) of the time axis: its x, and its text in ms from sample 50 of the arrays.
int ImpulseTimeLabelX(const Impulse_Plot_Geometry& g, int k);
void ImpulseTimeLabelText(int k, int offset, int rateHz, char* text, size_t size);
void ImpulseLevelLabelText(int i, char* text, size_t size);   // i = 0..18: 180 .. -180

// The view offset after a scroll-bar code (SB_LINELEFT 0, SB_LINERIGHT 1, SB_PAGELEFT 2,
// SB_PAGERIGHT 3, SB_THUMBPOSITION 4, SB_THUMBTRACK 5; others keep it), held to 0..50000.
int ImpulseScrollOffset(int offset, int code, int thumb);

// The marker a click at (x, y) sets; false (marker untouched) outside the plot area or on an
// unusable plot. The right edge reaches a little beyond offset + 2000.
bool ImpulseMarkerFromClick(const Impulse_Plot_Geometry& g, int offset, int x, int y, int& marker);
// The marker after an arrow key (step -1 or +1), kept inside the view; false when the
// marker lies outside the view, which the keys then leave alone.
bool ImpulseMarkerFromKey(int offset, int step, int& marker);

// Zoom from a preferences file of unknown health: outside 0..6 counts as 0.
int UsableImpulseZoom(int zoom);

// Display curves 20..22 of the view: 0.01 x each response, and the measurement window
// (145 x) from `windowStart` = marker - offset - shift on. Indices outside `impulseFloats`
// or the window array read 0.
struct Impulse_Display_Inputs {
    const float* ref;
    const float* meas;
    const float* window;
    int impulseFloats;   // entries of each array
    int offset;
    int windowStart;
};
void FillImpulseDisplayCurves(const Impulse_Display_Inputs& in, float* refCurve, float* inCurve,
                              float* windowCurve);

// Acoustical distance of the marker in cm: the time from sample 50 plus the pulse delay,
// at the speed of sound (both texts read strictly).
double AcousticDistanceCm(int marker, int rateHz, const char* speedText, size_t speedChars,
                          const char* pulseDelayText, size_t pulseDelayChars);

// LEDs a level lights: LED k for a level of 2k or more (0..18; below 0 or NaN none).
int LitMlsLeds(float level);

// "%s  Ref=%.2f, In=%.2f, Bin=%d, Scroll [%d - %d]"; `compact` drops the blank before the
// bracket, as the paint, the click and the keys write it.
void ImpulseWindowTitle(float ref, float in, int marker, int offset, bool compact, char* text, size_t size);

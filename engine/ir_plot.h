// engine/ir_plot.h — where the impulse-response window and the impulse-response SPL window put
// their curves, labels and legends, and the cursor read-out: the numbers the painters replay.
// Pure: no <windows.h>.
#pragma once

#include <cstddef>

#include "platform/dimensions.h"

// --- The impulse-response window ---------------------------------------------------------------

// Plot of one paint: client size W x H, sx pixels per frame, rows of r pixels, gain g.
struct Ir_Plot {
    int width, height;
    double pixelsPerFrame;   // (W - 80) / time scale; a time scale below 1 counts as 1
    float rowHeight;         // (H - 40) / 18
    float gain;              // 20 x magnitude gain
};
Ir_Plot MakeIrPlot(int width, int height, int timeScale, int magnitudeGain);

// x of frame n (60 + n sx), and whether a point there is drawn (x < W - 20; never when the
// window is 80 pixels wide or less, where the time axis has no room).
double IrFrameX(const Ir_Plot& plot, double frame);
bool IrXDrawn(const Ir_Plot& plot, double x);
// A drawn x as a pixel (truncated).
int IrPixelX(double x);

// Pixel rows, clamped before truncation (a NaN goes to the lower clamp line):
// curves between 19 and H - 23, windows between 19 and H - 21.
int IrCurveY(const Ir_Plot& plot, double y);
int IrWindowCurveY(const Ir_Plot& plot, double y);

// Rows of a tap h (linear: 20 + 9r - g h; logarithmic: 20 + r - 2r log10(|h| + 1e-17)), of a
// window value w (20 + 9r - 8r w) and of a measured sample v.
int IrTapY(const Ir_Plot& plot, float h, int logScale);
int IrWindowY(const Ir_Plot& plot, float w);
int IrMeasuredY(const Ir_Plot& plot, float v, int logScale);

// The three temporal-mask curves' rows at step `count` (1, 2, ...) of a curve.
struct Temporal_Mask;
int IrMaskY(const Ir_Plot& plot, const Temporal_Mask& mask, int curve, int blockFrames, float count);

constexpr int Ir_Label_Text = 16;
struct Ir_Label {
    int x, y;
    char text[Ir_Label_Text];
};

// Row labels q = 0..18: the logarithmic column (90 - 10q, dB) and the linear one (10 - 10q),
// each cut to four characters. The summary design shows only the first, at x = 20.
void IrRowLabel(const Ir_Plot& plot, int q, bool logColumn, int x, Ir_Label& label);

// Block mark k at frame kB: "P%d" at the top and "%.1fms" at the bottom.
void IrBlockMarkLabels(const Ir_Plot& plot, int k, int blockFrames, float sampleRate, Ir_Label& top,
                       Ir_Label& bottom);

// --- The cursor read-out -------------------------------------------------------------------------

// The cursor index (floats of the window array, two per frame) under mouse x. False, leaving
// index alone, when the window is 80 pixels wide or less; otherwise index is set and the
// result says whether it lies in 0 .. 16B + 29 (the read-out is shown).
bool IrCursorFromMouse(int mouseX, int timeScale, int width, int blockFrames, int& index);
// One step left (-1) or right (+1), clamped to 0 .. 16B + 30.
int IrCursorStep(int index, int step, int blockFrames);

// --- The impulse-response SPL window -------------------------------------------------------------

struct Ir_Spl_Plot {
    int width, height;
    float rowHeight;   // (H - 40) / 18
};
Ir_Spl_Plot MakeIrSplPlot(int width, int height);

// x of grid point i (60 + i (W - 80) / 3100), truncated.
int IrSplGridX(const Ir_Spl_Plot& plot, int i);
// Rows of a level (10 dB a row, 0 dB on row 2) and a phase (20 degrees a row, 0 on row 9),
// clamped to 19 .. H - 21 before truncation.
int IrSplLevelY(const Ir_Spl_Plot& plot, float db);
int IrSplPhaseY(const Ir_Spl_Plot& plot, float degrees);

// The fixed frequency axis: 0.51 Hz at x = 60 to 0.51 x 538,509.8 Hz at x = W - 20.
constexpr int Ir_Spl_Max_Lines = 64;
struct Ir_Spl_Axis {
    int lineX[Ir_Spl_Max_Lines];
    int lineCount;
    Ir_Label labels[Ir_Spl_Max_Lines];
    int labelCount;
};
void BuildIrSplAxis(const Ir_Spl_Plot& plot, Ir_Spl_Axis& axis);

// Row labels q = 0..18: dB (20 - 10q at x = 3) and degrees (180 - 20q at x = 30).
void IrSplRowLabels(const Ir_Spl_Plot& plot, int q, Ir_Label& db, Ir_Label& degrees);

// --- Names, levels and legends ---------------------------------------------------------------------

// The window list: the names of the types 0..9 in order.
constexpr int Ir_Window_Type_Count = 10;
extern const char* const Ir_Window_Type_Names[Ir_Window_Type_Count];
// The window list's name of a type 0..9; "?" for any other.
const char* IrWindowTypeName(int type);
// The linear-phase window's name by Lp_Wide_Window.
const char* IrLinearPhaseWindowName(int lpWideWindow);

constexpr int Ir_Hide_Level_Count = 9;
extern const char* const Ir_Hide_Level_Names[Ir_Hide_Level_Count];   // "NONE", "-70dB", ...
// Whether the SPL window draws phase at all for a "Hide Phase Below" index (not for "NONE").
bool IrShowsPhase(int hideIndex);
// The level a phase segment's next SPL point must exceed. Index 0 is -60 dB for the driver
// curve; an index outside 0..8 hides nothing (-inf).
float IrHideLevel(int hideIndex);

// Window length of candidate c (0..48): 256 + 16c in Method 1, B/2 + c B/32 in Method 2.
int IrCandidateLength(int candidate, int irOptMethod, int blockFrames);

struct Ir_Legend {
    char text[96];
    int textX, textY;
    int lineX1, lineX2, lineY;
};
// The legend of candidate 0..48 for a window width.
void IrCandidateLegend(int candidate, int irOptMethod, int blockFrames, int width, Ir_Legend& legend);
// The legend of the summary curve: the output, its window length and type name in the SPL-only
// mode, the linear-phase window's name otherwise.
void IrSummaryLegend(int output, int splOnlyEq, int windowLength, int windowType, int lpWideWindow, int width,
                     Ir_Legend& legend);

// The impulse-response window's title with the cursor read-out: after a key the value of
// Ir_Dr_Values at the index, after a mouse move the mouse's x from the plot's left edge.
void IrKeyTitle(float window, int index, float driverValue, char* text, size_t size);
void IrMouseTitle(float window, int index, int plotX, char* text, size_t size);
constexpr const char* Ir_Window_Title = "Impulse Response Window";
constexpr const char* Ir_Spl_Window_Title = "Impulse Response SPL Window";

// --- Curve records of Ir_Curve_Store ---------------------------------------------------------------

// Fields after the 3,100 grid values of a record.
constexpr int Ir_Curve_Visible_Field = 3100;   // 1.0 = visible
constexpr int Ir_Curve_Red_Field = 3101;       // red, green, blue in three floats
constexpr int Ir_Curve_Width_Field = 3104;
constexpr int Ir_Curve_Style_Field = 3105;     // 0 or 1 solid, 2 dotted, 3 dashed
constexpr int Ir_Driver_Level_Curve = 136;
constexpr int Ir_Driver_Phase_Curve = 137;

enum class Ir_Pen_Style { Solid, Dotted, Dashed };
struct Ir_Curve_Pen {
    int red, green, blue;   // each the truncated value modulo 256
    int width;              // truncated
    Ir_Pen_Style style;
};
// The pen in a record's fields; a value no integer can hold counts as 0.
Ir_Curve_Pen IrCurvePenOf(const float* record);

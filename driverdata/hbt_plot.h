// driverdata/hbt_plot.h — the geometry of the HBT editor window and the numbers its dialog
// shows: where a level, a phase or a complex model value lands, the frequency lines and their
// labels, the bins of the linear curves on the log grid, the distance bar, and the linear
// model turned into a calibration curve. Pure: the window and the dialog draw and store.
#pragma once

#include <cstddef>

#include "driverdata/driver_record.h"

// 18 divisions of a = (H - 40)/18 pixels from y = 20, the plot from x = 60 to W - 20.
struct Hbt_Plot_Layout {
    int width;      // W, client width
    int height;     // H, client height
    float a;        // one division
};
Hbt_Plot_Layout HbtPlotLayout(int width, int height);

// Whether the client area holds the plot frame at all; a smaller window draws nothing, so no
// clamp line lies above the top line and no scale runs backwards.
bool HbtPlotDrawable(const Hbt_Plot_Layout& layout);

// The clamp lines every curve stays between.
constexpr int Hbt_Plot_Top_Clamp = 19;
inline int HbtPlotBottomClamp(const Hbt_Plot_Layout& layout) { return layout.height - 21; }

// y of a level in dB (125 on the top line, 90 at division 7, 35 on the bottom line), of a
// phase in degrees (+180 top, 0 at division 9, -180 bottom), and of a complex model value
// (its magnitude as 90 + 10·log10(re² + im² + 1e-23) dB). Clamped before truncation; NaN
// lands on the bottom clamp line.
int HbtSplY(const Hbt_Plot_Layout& layout, double db);
int HbtPhaseY(const Hbt_Plot_Layout& layout, double degrees);
int HbtModelSplY(const Hbt_Plot_Layout& layout, float re, float im);
int HbtModelPhaseY(const Hbt_Plot_Layout& layout, float re, float im);

// The model's phase in degrees: atan2(im, re) with re = 0 taken as 1e-12, 57.288 per radian.
double HbtModelDegrees(float re, float im);

// x of log-grid index j: 60 + j·(W - 80)/3100.
int HbtGridX(const Hbt_Plot_Layout& layout, int index);
// x of a frequency on the fixed axis: 0.51 Hz at x = 60, about 274,640 Hz at W - 20.
int HbtFrequencyX(const Hbt_Plot_Layout& layout, double hz);

// The 52 frequency lines 0.5, 0.6 .. 0.9, 1 .. 9, 10 .. 90, .. 90,000, 100,000, 200,000 with
// the label each carries ("" for none): "%.1f" below 7 Hz and at 8, "%.0f" from 10 up to 600
// with gaps, "%.0fk" from 1 kHz.
constexpr int Hbt_Frequency_Lines = 52;
struct Hbt_Frequency_Line {
    double hz;
    char label[8];
};
void HbtFrequencyLines(Hbt_Frequency_Line (&lines)[Hbt_Frequency_Lines]);

// The grid indices of the shaded columns: 0, 4, .. 696 below the plot start and
// 2699, 2703, .. 3099 above the stop.
constexpr int Hbt_Shaded_Columns = 175 + 101;
void HbtShadedColumns(int (&indices)[Hbt_Shaded_Columns]);

// The title for a Curve_Kind and its x offset from W/2; null text for other kinds.
struct Hbt_Title {
    const char* text;
    int offset;
};
Hbt_Title HbtTitleOf(int curveKind);

// The scale labels: "%.0f" of 125 - 5k (dB) and of 180 - 20k (degrees), k = 0..18, cut to 4
// characters.
void HbtDbScaleLabel(int k, char (&text)[5]);
void HbtPhaseScaleLabel(int k, char (&text)[5]);

// For every bin b < bins: the first grid index j < 3100 with grid[j] > binHz[b], or -1 when
// there is none. Walks bins and grid together (a rising bin keeps the index found for the bin
// before it, which can only grow); a bin below its predecessor, or after a NaN, starts from
// index 0 again, so any axis gives what the search from 0 gives.
void HbtBinGridIndices(const float* binHz, int bins, const float* grid, int* indices);

// The grid index limit of the model phase in linear mode: a bin whose index reaches it gets no
// phase point.
constexpr int Hbt_Phase_Index_Limit = 2860;
// The log-mode model phase covers these grid indices.
constexpr int Hbt_Log_Phase_First = 160;
constexpr int Hbt_Log_Phase_Last = 2859;
// Bins of the linear curves that are drawn.
constexpr int Hbt_Drawn_Bins = 65536;

// The linear model (re, im) as a calibration point: 10·log10(re² + im² + 1e-16) dB (the sum
// of squares in double, so that any finite model gives a finite level) and the model's phase
// in degrees.
Cal_Pair HbtCalibrationPoint(float re, float im);

// The distance bar: its position 0..10,000 for a distance in metres (a non-finite one as the
// transforms take it, 1 m), the position a scroll request leads to from `current`, and the
// distance a position stands for (0 as 0.000001 m, so that the delay is never of nothing).
enum class Hbt_Scroll { Line_Left, Line_Right, Page_Left, Page_Right, Thumb, Top, Bottom, End };
constexpr int Hbt_Distance_Max_Position = 10000;
int HbtDistancePosition(float metres);
int HbtScrolledPosition(int current, Hbt_Scroll request, int thumb);
float HbtDistanceOfPosition(int position);

// Label 10: "Dist = %.5f[m], Delay = %.5f[ms]" of the distance the transforms use.
void HbtDistanceLabel(float metres, char* text, size_t bytes);

// 7000 and 7001: every bin of the linear model as a calibration point, into the working curve,
// the record's copy and the two measurement-plot curves (25 and 26 for the microphone, 27 and
// 28 for the preamplifier). A null working curve or curve table is passed over.
enum class Hbt_Cal_Target { Mike, Preamp };
void UseLinearHbtAsCalibration(Driver_Record& record, Hbt_Cal_Target target, Cal_Pair* working,
                               float* const* mlsCurves);

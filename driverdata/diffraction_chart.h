// driverdata/diffraction_chart.h — the diffraction plot window as numbers: rows, the fixed
// logarithmic frequency axis with its lines and labels, the bands outside the plot range,
// the level and phase scales, the legends, and where each curve's bins land. Pure: the
// painter (driverdata/win32/diffraction_window.cpp) only draws what this gives.
#pragma once

#include <cstddef>

#include "platform/dimensions.h"

constexpr int Diffraction_Chart_Rows = 18;
constexpr int Diffraction_Label_Text = 16;
constexpr int Diffraction_Max_Lines = 64;   // 52 frequency lines from 0.5 Hz to 200 kHz

// One paint: client size W × H, rows of dy = (H − 40) ÷ 18, and the level scale.
struct Diffraction_Chart {
    int width, height;
    float dy;
    float top;    // Plot_Top_Db_Text: the level on row 7
    float step;   // Plot_Db_Step_Text: dB per row
};
// The chart of a client size and the two scale texts (at most `maxChars` read of each). A step
// that is not above 0 counts as 5 and a top that is not finite as 90, so no text can make the
// scale divide by zero.
Diffraction_Chart MakeDiffractionChart(int width, int height, const char* topText, const char* stepText,
                                       size_t maxChars);

// Row k's y, k·dy + 20, truncated.
int DiffractionRowY(const Diffraction_Chart& chart, int row);
// A level (dB) or a phase (degrees) as y: level v at the height of label v + 90, phase 0° on
// the centre line and ±180° on the outer rows; held to 19 .. H − 21 before truncation, a value
// that is not a number on the lower line.
int DiffractionLevelY(const Diffraction_Chart& chart, float db);
int DiffractionPhaseY(const Diffraction_Chart& chart, float degrees);
// x of Plot_Frequency_Grid index g: g·(W − 80) ÷ 3100 + 60, truncated.
int DiffractionGridX(const Diffraction_Chart& chart, int gridIndex);

struct Diffraction_Label {
    int x, y;
    char text[Diffraction_Label_Text];
};

// The frequency lines at 0.5 .. 0.9, 1 .. 9, 10 .. 90, ... 100 kHz, 200 kHz on the axis from
// 0.51 Hz (x = 60) to 274,640 Hz (x = W − 20), whatever the plot range; and the labels of
// those that have one.
struct Diffraction_Axis {
    int lineX[Diffraction_Max_Lines];
    int lineCount;
    Diffraction_Label labels[Diffraction_Max_Lines];
    int labelCount;
};
void BuildDiffractionAxis(const Diffraction_Chart& chart, Diffraction_Axis& axis);

// The 19 level labels ("%.0f" of 7·step + top − k·step) and 19 phase labels (180 − 20k), each
// cut to 4 characters, and the units "Hz", "dB", "deg".
struct Diffraction_Scales {
    Diffraction_Label level[Diffraction_Chart_Rows + 1];
    Diffraction_Label phase[Diffraction_Chart_Rows + 1];
    Diffraction_Label units[3];
};
void BuildDiffractionScales(const Diffraction_Chart& chart, Diffraction_Scales& scales);

// The grid indices of the grey bands: 0, 4, .. 696 below the plot start and 2699, 2703, ..
// 3099 above the plot stop.
constexpr int Band_Low_Last = 696;
constexpr int Band_High_First = 2699;
constexpr int Band_Step = 4;

// Buffer i's legend: its text and the short line in its pen.
struct Diffraction_Legend {
    const char* text;
    int textX, textY;
    int lineX1, lineX2, lineY;
};
Diffraction_Legend DiffractionLegendOf(const Diffraction_Chart& chart, int buffer);

// A curve as drawn: move-to and line-to points in order.
struct Diffraction_Curve_Point {
    int x, y;
    bool move;   // move the pen without drawing; otherwise a line to here
};
// Bins 0 .. binCount − 1: each goes to the first grid index whose frequency lies above the
// bin's (one walk over both rising axes; a bin below its predecessor starts the walk over),
// a bin with none is not drawn; a bin at index 0 moves the pen there first. Writes at most
// `capacity` points and returns how many.
int TraceDiffractionCurve(const Diffraction_Chart& chart, bool phase, const float* values, const float* binHz,
                          int binCount, const float* grid, Diffraction_Curve_Point* points, int capacity);
// The first grid index above `hz`, or −1: the plain search the walk must agree with.
int FirstGridIndexAbove(const float* grid, float hz);

// network/chart.h — the frequency-response chart as numbers: where the frame, grid, scales,
// labels, legends and curves of the plot window go for a client size, a plot range and the
// curve records. Pure: the painter (network/win32/chart_paint.cpp) only replays what this gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dimensions.h"

// Curve records are drawn only when their Curve_Visible_Field is exactly 1.0.
constexpr int Chart_Rows = 18;                // rows shared by the level and phase scales
constexpr int Chart_Max_Grid_Lines = 64;      // 46 at most: 1 Hz to 100 kHz
constexpr int Chart_Label_Text = 16;

// Layout of one paint: client size W × H, rows of r pixels, x(f) = a·log10(f) + c.
struct Chart_Geometry {
    int width, height;
    float rowHeight;   // r = (H − 40) / 18
    float a, c;        // F0 lands on x = 60, F1 on x = W − 20
    float f0, f1;      // the plot range, Hz
};

// The plot range by the preference indices 0..7 (1 Hz .. 200 Hz, 500 Hz .. 100 kHz).
Chart_Geometry MakeChartGeometry(int width, int height, int startFreqIndex, int stopFreqIndex);

// Chart_Db_Step_Text as dB per grid row.
int ChartDbStep(const char* dbStepText);

// Row of a level in dB (dbStep dB per row, +4 rows = 0 dB) and of a phase in degrees (20° per
// row, 0° on the centre line), clamped to 19 .. H − 21 and then truncated.
int SplToY(const Chart_Geometry& g, int dbStep, float db);
int PhaseToY(const Chart_Geometry& g, float degrees);

// x of screen column 0..1999 stretched over the plot width, truncated.
int ColumnToX(const Chart_Geometry& g, int column);

// The grid: 17 dotted level rows between the frame's edges, and a dotted frequency line at
// each of 1, 2, .. 9, 10, 20, .. from F0 up to and including F1.
struct Chart_Grid {
    int rowY[Chart_Rows - 1];
    int lineX[Chart_Max_Grid_Lines];
    int lineCount;
};
void BuildChartGrid(const Chart_Geometry& g, Chart_Grid& grid);

struct Chart_Label {
    int x, y;
    char text[Chart_Label_Text];
};

// Frequency labels under the plot (F1 itself has none); level and phase labels left of it.
struct Chart_Labels {
    Chart_Label frequency[Chart_Max_Grid_Lines];
    int frequencyCount;
    Chart_Label level[Chart_Rows + 1];
    Chart_Label phase[Chart_Rows + 1];
    Chart_Label units[3];   // "Hz", "dB", "deg"
};
void BuildChartLabels(const Chart_Geometry& g, int dbStep, Chart_Labels& labels);

// The grid's frequency sequence 1, 2, .. 9, 10, 20, .. 90, 100, ..: the step after f.
float NextGridFrequency(float f);

// The label text of a grid frequency: "" for one that gets no label.
void FrequencyLabelText(float frequency, char* text, size_t size);

// "Sorvanti Frequency Domain" with the suffix of the output layout 0..2.
void BuildPlotCaption(int outputLayout, char* caption, size_t size);
constexpr const char* Plot_Base_Caption = "Sorvanti Frequency Domain";

// The channel name shown under the plot, by Current_Pane 0..9.
const char* ChartChannelName(int currentPane);

// Record groups in drawing order; a record outside them is never drawn.
struct Chart_Record_Group {
    int first, last;
    bool phase;
};
constexpr int Chart_Group_Count = 12;
extern const Chart_Record_Group Chart_Record_Groups[Chart_Group_Count];
// The group of a record, or nullptr.
const Chart_Record_Group* ChartGroupOf(int record);

struct Chart_Legend {
    char text[32];
    int textX, textY;
    int swatchX1, swatchX2, swatchY;
};
// The legend of a drawn record for a client width; false for a record that is never drawn.
bool ChartLegendOf(int record, int width, Chart_Legend& legend);

enum class Chart_Pen_Style { Solid, Dotted, Dashed };
struct Chart_Pen {
    uint32_t colour;   // red + 256·green + 65536·blue
    int width;
    Chart_Pen_Style style;
};
// The pen in a record's trailer. Each colour is the low 8 bits of its truncated value;
// a value no integer can hold counts as 0; a style other than 2 or 3 draws solid.
Chart_Pen ChartPenOf(const float* record);

// A curve as the painter draws it: move-to and line-to points in drawing order.
struct Chart_Point {
    int x, y;
    bool move;   // move the pen here without drawing; otherwise a line from the pen to here
};

// Each bin k < binCount goes to the first column whose grid frequency lies above the bin's;
// a bin with none is not drawn. A bin in column 0 moves the pen there first. Writes at most
// `capacity` points (a column-0 bin takes two) and returns how many it wrote.
int TraceChartCurve(const Chart_Geometry& g, int dbStep, bool phase, const float* values, const float* binHz,
                    int binCount, const float* screenGrid, Chart_Point* points, int capacity);

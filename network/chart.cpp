// network/chart.cpp — the frequency-response chart as numbers.
#include "network/chart.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "network/axes.h"
#include "platform/decimal_text.h"

namespace {

constexpr int Plot_Left = 60;          // x of F0 and of the frame's inner left edge
constexpr int Plot_Right_Margin = 20;  // F1 lies at W − 20
constexpr int Plot_Top = 20;
constexpr int Plot_Bottom_Margin = 20;
constexpr int Label_Line_Offset = 15;  // labels under the plot start at H − 15

// Every coordinate computed as a real number is truncated toward zero when it is drawn. A
// value no int can hold (only from a degenerate client size) lands on 0.
int Truncate(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int>(value);
}

// Clamped in floating point first, so no level the solver writes can overflow the
// conversion; a value that is not a number goes to the top line with the large ones.
int ClampRow(const Chart_Geometry& g, float y) {
    if (!(y >= 19.0f)) y = 19.0f;
    if (y > static_cast<float>(g.height - 21)) y = static_cast<float>(g.height - 21);
    return Truncate(y);
}

float XOfFrequency(const Chart_Geometry& g, float f) { return g.a * std::log10(f) + g.c; }

void CopyText(char* text, size_t size, const char* from) {
    if (size == 0) return;
    std::snprintf(text, size, "%s", from);
}

// A scale value as "%.0f", cut to at most 4 characters.
void ScaleText(char* text, size_t size, float value) {
    char full[64];
    std::snprintf(full, sizeof full, "%.0f", value);
    std::snprintf(text, size, "%.4s", full);
}

}  // namespace

const Chart_Record_Group Chart_Record_Groups[Chart_Group_Count] = {
    {0, 15, false},   {16, 31, false},  {32, 47, false},  {48, 63, false},
    {64, 79, true},   {80, 95, true},   {96, 111, true},  {112, 127, true},
    {129, 129, false}, {130, 130, true}, {133, 148, false}, {149, 164, true},
};

Chart_Geometry MakeChartGeometry(int width, int height, int startFreqIndex, int stopFreqIndex) {
    Chart_Geometry g{};
    g.width = width;
    g.height = height;
    g.f0 = static_cast<float>(PlotStartFrequency(startFreqIndex));
    g.f1 = static_cast<float>(PlotStopFrequency(stopFreqIndex));
    g.rowHeight = static_cast<float>(height - 40) / static_cast<float>(Chart_Rows);
    g.a = static_cast<float>(width - 80) / std::log10(g.f1 / g.f0);
    g.c = static_cast<float>(Plot_Left) - g.a * std::log10(g.f0);
    return g;
}

int ChartDbStep(const char* dbStepText) { return ReadDecimalInt(dbStepText, std::strlen(dbStepText)); }

int SplToY(const Chart_Geometry& g, int dbStep, float db) {
    const float r = g.rowHeight;
    return ClampRow(g, Plot_Top + 4.0f * r - db * r / static_cast<float>(dbStep));
}

int PhaseToY(const Chart_Geometry& g, float degrees) {
    const float r = g.rowHeight;
    return ClampRow(g, Plot_Top + 9.0f * r - 0.05f * r * degrees);
}

// Column i of 2000 stretched over the plot width: 60 + i·(W − 80)/2000, so a width of 2080
// puts column i exactly on x = 60 + i.
int ColumnToX(const Chart_Geometry& g, int column) {
    const double x = Plot_Left + static_cast<double>(column) * (g.width - 80) / Screen_Grid_Size;
    return Truncate(static_cast<float>(x));
}

void BuildChartGrid(const Chart_Geometry& g, Chart_Grid& grid) {
    for (int row = 1; row < Chart_Rows; ++row) grid.rowY[row - 1] = Truncate(Plot_Top + row * g.rowHeight);
    grid.lineCount = 0;
    for (float f = g.f0; f < g.f1 + 1.0f && grid.lineCount < Chart_Max_Grid_Lines; f = NextGridFrequency(f))
        grid.lineX[grid.lineCount++] = Truncate(XOfFrequency(g, f));
}

void FrequencyLabelText(float f, char* text, size_t size) {
    const bool plain = f < 7.0f || f == 8.0f || (f >= 10.0f && f < 50.0f) || f == 60.0f || f == 80.0f ||
                       (f >= 100.0f && f < 500.0f) || f == 600.0f;
    const bool kilo = (f >= 1000.0f && f < 5000.0f) || f == 6000.0f || f == 8000.0f ||
                      (f >= 10000.0f && f < 50000.0f) || f == 60000.0f || f == 80000.0f;
    if (plain)
        std::snprintf(text, size, "%.0f", f);
    else if (kilo)
        std::snprintf(text, size, "%.0fk", f / 1000.0f);
    else
        CopyText(text, size, "");
}

void BuildChartLabels(const Chart_Geometry& g, int dbStep, Chart_Labels& labels) {
    const int under = g.height - Label_Line_Offset;
    labels.frequencyCount = 0;
    for (float f = g.f0; f < g.f1 && labels.frequencyCount < Chart_Max_Grid_Lines; f = NextGridFrequency(f)) {
        Chart_Label& label = labels.frequency[labels.frequencyCount];
        FrequencyLabelText(f, label.text, sizeof label.text);
        if (label.text[0] == '\0') continue;
        label.x = Truncate(XOfFrequency(g, f) - 1.0f);
        label.y = under;
        ++labels.frequencyCount;
    }
    for (int i = 0; i <= Chart_Rows; ++i) {
        const int y = Truncate(10.0f + i * g.rowHeight);
        labels.level[i] = {3, y, ""};
        ScaleText(labels.level[i].text, sizeof labels.level[i].text, static_cast<float>((4 - i) * dbStep));
        labels.phase[i] = {30, y, ""};
        ScaleText(labels.phase[i].text, sizeof labels.phase[i].text, static_cast<float>(180 - 20 * i));
    }
    labels.units[0] = {g.width - Plot_Right_Margin, under, "Hz"};
    labels.units[1] = {3, under, "dB"};
    labels.units[2] = {30, under, "deg"};
}

void BuildPlotCaption(int outputLayout, char* caption, size_t size) {
    static const char* const Suffixes[3] = {", 8 Outputs", ", 16 Outputs", ", 8 Outputs + SPDIF"};
    const char* suffix = outputLayout >= 0 && outputLayout <= 2 ? Suffixes[outputLayout] : "";
    std::snprintf(caption, size, "%s%s", Plot_Base_Caption, suffix);
}

const char* ChartChannelName(int currentPane) {
    static const char* const Names[10] = {"No Channel Selected", "Front-Left", "Center",     "Front-Right",
                                          "Rear-Left",           "Subwoofer",  "Rear-Right", "Subwoofer 2",
                                          "Side-Left",           "Side-Right"};
    return currentPane >= 0 && currentPane <= 9 ? Names[currentPane] : Names[0];
}

const Chart_Record_Group* ChartGroupOf(int record) {
    for (const Chart_Record_Group& group : Chart_Record_Groups)
        if (record >= group.first && record <= group.last) return &group;
    return nullptr;
}

bool ChartLegendOf(int record, int width, Chart_Legend& legend) {
    struct Legend_Column {
        int first, last;
        const char* format;   // %d = the output port
        int rowBase;          // n = record − rowBase
    };
    static const Legend_Column Columns[] = {
        {0, 15, "Filter %d SPL", 0},          {16, 31, "Driver %d SPL", 0},
        {32, 47, "HBT %d SPL", 0},            {48, 63, "Final %d SPL", 0},
        {64, 79, "Filter %d Phase", 64},      {80, 95, "Driver %d Phase", 64},
        {96, 111, "HBT %d Phase", 64},        {112, 127, "Final %d Phase", 64},
        {133, 148, "HBT + Filter %d SPL", 133}, {149, 164, "HBT + Filter %d Phase", 149},
    };
    // The system curves' row 66 of the two columns lies below the plot window's default client
    // area, so their legends stand in a column of their own left of the phase column, one row
    // each at the top, where no other legend is written.
    if (record == 129 || record == 130) {
        const bool spl = record == 129;
        CopyText(legend.text, sizeof legend.text, spl ? "System SPL" : "System Phase");
        legend.textX = width - 310;
        legend.textY = spl ? 25 : 34;
        legend.swatchX1 = width - 245;
        legend.swatchX2 = width - 220;
        legend.swatchY = legend.textY + 5;
        return true;
    }
    for (const Legend_Column& column : Columns) {
        if (record < column.first || record > column.last) continue;
        std::snprintf(legend.text, sizeof legend.text, column.format, record - column.first + 1);
        const int n = record - column.rowBase;
        legend.textY = 25 + 9 * n;
        legend.swatchY = 30 + 9 * n;
        if (record < 64) {
            legend.textX = width - 110;
            legend.swatchX1 = width - 50;
            legend.swatchX2 = width - 25;
        } else if (record < 128) {
            legend.textX = width - 210;
            legend.swatchX1 = width - 145;
            legend.swatchX2 = width - 120;
        } else if (record < 149) {
            legend.textX = 65;
            legend.swatchX1 = 145;
            legend.swatchX2 = 170;
        } else {
            legend.textX = 180;
            legend.swatchX1 = 270;
            legend.swatchX2 = 295;
        }
        return true;
    }
    return false;
}

namespace {
// A trailer float as the integer it truncates to. Colours come from Curve_Pens, which a
// preferences file may set to any 32-bit value: going through 64 bits keeps 2^31 and its
// neighbours defined, and a value beyond that (or not a number) counts as 0.
int64_t TrailerInt(float value) {
    if (!(value > -9.2e18f && value < 9.2e18f)) return 0;
    return static_cast<int64_t>(value);
}
}  // namespace

Chart_Pen ChartPenOf(const float* record) {
    Chart_Pen pen{};
    const uint32_t red = static_cast<uint32_t>(TrailerInt(record[Curve_Red_Field]) & 0xFF);
    const uint32_t green = static_cast<uint32_t>(TrailerInt(record[Curve_Red_Field + 1]) & 0xFF);
    const uint32_t blue = static_cast<uint32_t>(TrailerInt(record[Curve_Red_Field + 2]) & 0xFF);
    pen.colour = red + 256u * green + 65536u * blue;
    const int64_t width = TrailerInt(record[Curve_Width_Field]);
    pen.width = width >= INT32_MIN && width <= INT32_MAX ? static_cast<int>(width) : 0;
    switch (TrailerInt(record[Curve_Style_Field])) {
    case 2: pen.style = Chart_Pen_Style::Dotted; break;
    case 3: pen.style = Chart_Pen_Style::Dashed; break;
    default: pen.style = Chart_Pen_Style::Solid; break;
    }
    return pen;
}

int TraceChartCurve(const Chart_Geometry& g, int dbStep, bool phase, const float* values, const float* binHz,
                    int binCount, const float* screenGrid, Chart_Point* points, int capacity) {
    int count = 0;
    int column = 0;
    float previousHz = 0.0f;
    for (int k = 0; k < binCount; ++k) {
        const float hz = binHz[k];
        // Both axes rise, so the search goes on from the previous bin's column; should a bin
        // ever lie below its predecessor, the search starts over and still finds the first
        // column above it.
        if (k == 0 || !(hz >= previousHz)) column = 0;
        previousHz = hz;
        while (column < Screen_Grid_Size && !(screenGrid[column] > hz)) ++column;
        if (column == Screen_Grid_Size) continue;
        const int x = ColumnToX(g, column);
        const int y = phase ? PhaseToY(g, values[k]) : SplToY(g, dbStep, values[k]);
        if (column == 0) {
            if (count == capacity) break;
            points[count++] = {x, y, true};
        }
        if (count == capacity) break;
        points[count++] = {x, y, false};
    }
    return count;
}

float NextGridFrequency(float f) {
    if (f < 10.0f) return f + 1.0f;
    if (f < 100.0f) return f + 10.0f;
    if (f < 1000.0f) return f + 100.0f;
    if (f < 10000.0f) return f + 1000.0f;
    return f + 10000.0f;
}

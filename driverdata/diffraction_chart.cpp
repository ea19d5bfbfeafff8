// driverdata/diffraction_chart.cpp — positions and texts of the diffraction plot window.
#include "driverdata/diffraction_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/decimal_text.h"

namespace {

// The fixed axis: 0.51 Hz at x = 60, 0.51 × 538,509.8 Hz at x = W − 20.
constexpr double Axis_Low_Hz = 0.51;
constexpr double Axis_Span = 538509.8039215687;
// From 100 kHz on the lines step by 100,000 Hz, so this bound admits 200 kHz and ends the loop at
// 300 kHz.
constexpr float Axis_Last_Line_Below = 274641.0f;

constexpr float Default_Top_Db = 90.0f;
constexpr float Default_Db_Step = 5.0f;
// Four characters just hold "-180", the longest phase text; a longer level such as "-1000" is cut
// to "-100".
constexpr size_t Scale_Label_Chars = 4;

// The grid lines that carry a label, and how: "%.1f", "%.0f" or thousands with "k".
enum class Label_Style { None, One_Decimal, Whole, Kilo };
struct Labelled_Frequency {
    float hz;
    Label_Style style;
};
// 7, 9, 50, 70 and 90 Hz are among the lines left out here: they are drawn without a text.
constexpr Labelled_Frequency Labelled[] = {
    {0.5f, Label_Style::One_Decimal}, {0.6f, Label_Style::One_Decimal}, {0.7f, Label_Style::One_Decimal},
    {0.8f, Label_Style::One_Decimal}, {0.9f, Label_Style::One_Decimal}, {1.0f, Label_Style::One_Decimal},
    {2.0f, Label_Style::One_Decimal}, {3.0f, Label_Style::One_Decimal}, {4.0f, Label_Style::One_Decimal},
    {5.0f, Label_Style::One_Decimal}, {6.0f, Label_Style::One_Decimal}, {8.0f, Label_Style::One_Decimal},
    {10.0f, Label_Style::Whole},      {20.0f, Label_Style::Whole},      {30.0f, Label_Style::Whole},
    {40.0f, Label_Style::Whole},      {60.0f, Label_Style::Whole},      {80.0f, Label_Style::Whole},
    {100.0f, Label_Style::Whole},     {200.0f, Label_Style::Whole},     {300.0f, Label_Style::Whole},
    {400.0f, Label_Style::Whole},     {600.0f, Label_Style::Whole},     {1000.0f, Label_Style::Kilo},
    {2000.0f, Label_Style::Kilo},     {3000.0f, Label_Style::Kilo},     {4000.0f, Label_Style::Kilo},
    {6000.0f, Label_Style::Kilo},     {8000.0f, Label_Style::Kilo},     {10000.0f, Label_Style::Kilo},
    {20000.0f, Label_Style::Kilo},    {30000.0f, Label_Style::Kilo},    {40000.0f, Label_Style::Kilo},
    {50000.0f, Label_Style::Kilo},    {60000.0f, Label_Style::Kilo},    {80000.0f, Label_Style::Kilo},
    {100000.0f, Label_Style::Kilo},   {200000.0f, Label_Style::Kilo},
};

// The lines' frequencies add up in single precision and stray from the round values by a few
// units in the last place; a line is the labelled one when it lies within 1 % of it.
Label_Style LabelStyleOf(float hz) {
    for (const Labelled_Frequency& l : Labelled)
        if (std::fabs(hz - l.hz) < 0.01f * l.hz) return l.style;
    return Label_Style::None;
}

// The step belongs to the decade that hz lies in, so 0.9 goes on to 1 and 1 goes on to 2. Were the
// running sum to arrive just under a decade's start, the old step would be used once more and
// every later line would shift.
float LineStep(float hz) {
    if (hz < 1.0f) return 0.1f;
    if (hz < 10.0f) return 1.0f;
    if (hz < 100.0f) return 10.0f;
    if (hz < 1000.0f) return 100.0f;
    if (hz < 10000.0f) return 1000.0f;
    if (hz < 100000.0f) return 10000.0f;
    return 100000.0f;
}

// y held to the plot area, then truncated; a value that is not a number lies on the lower line.
int HeldY(const Diffraction_Chart& chart, float y) {
    const float low = 19.0f, high = static_cast<float>(chart.height - 21);
    // This has to come before the two comparisons, which are both false for a value that is not a
    // number and would let it reach the conversion to int, where the result is undefined.
    if (std::isnan(y)) y = high;
    if (y > high) y = high;
    // The upper edge is tested last and therefore wins when the window is so low that `high` falls
    // below `low`: at height 30 `high` is 9 and the result is 19.
    if (y < low) y = low;
    return static_cast<int>(y);
}

// Cuts the text to the smallest of its own length, maxChars and the label's array less one, so the
// terminating zero always has room.
void SetLabel(Diffraction_Label& label, int x, int y, const char* text, size_t maxChars) {
    label.x = x;
    label.y = y;
    const size_t length = std::min(std::strlen(text), std::min(maxChars, sizeof label.text - 1));
    std::memcpy(label.text, text, length);
    label.text[length] = '\0';
}

}  // namespace

Diffraction_Chart MakeDiffractionChart(int width, int height, const char* topText, const char* stepText,
                                       size_t maxChars) {
    Diffraction_Chart chart{};
    chart.width = width;
    chart.height = height;
    // Height 400 gives (400 − 40) / 18 = 20 pixels per row; the examples below use this height.
    chart.dy = static_cast<float>(height - 40) / Diffraction_Chart_Rows;
    chart.top = ReadDecimalFloat(topText, maxChars);
    if (!std::isfinite(chart.top)) chart.top = Default_Top_Db;
    chart.step = ReadDecimalFloat(stepText, maxChars);
    // Written as a negated comparison so that a step that is not a number also gets the default;
    // `step <= 0` would let it through.
    if (!(chart.step > 0.0f)) chart.step = Default_Db_Step;
    return chart;
}

int DiffractionRowY(const Diffraction_Chart& chart, int row) {
    return static_cast<int>(static_cast<float>(row) * chart.dy + 20.0f);
}

int DiffractionLevelY(const Diffraction_Chart& chart, float db) {
    // Pixels per dB: rows of 20 pixels at 5 dB each give 4. With top 90 a level of 0 dB then lands
    // at 20 + 140 = 160, which is row 7, and raising top to 95 moves the curve down by one row.
    const float perDb = chart.dy / chart.step;
    return HeldY(chart, 20.0f + 7.0f * chart.dy - perDb * db + perDb * (chart.top - Default_Top_Db));
}

int DiffractionPhaseY(const Diffraction_Chart& chart, float degrees) {
    // A row is 20 degrees, hence the factor 0.05. With 20-pixel rows, 0° lies at 200 and +180° at
    // 20, while −180° comes to 380 and is held at 379, one pixel above the last row.
    return HeldY(chart, 20.0f + 9.0f * chart.dy - 0.05f * chart.dy * degrees);
}

int DiffractionGridX(const Diffraction_Chart& chart, int gridIndex) {
    // The product is formed in double, so the division keeps its fraction until the final
    // truncation. At width 880, index 1550 gives 1550 · 800 / 3100 + 60 = 460.
    return static_cast<int>(static_cast<double>(gridIndex) * (chart.width - 80) / Log_Grid_Points + 60.0);
}

void BuildDiffractionAxis(const Diffraction_Chart& chart, Diffraction_Axis& axis) {
    // x = a · log10(hz) + b, with a and b solved from the two fixed ends. The first line, 0.5 Hz,
    // lies below the low end and so comes out slightly left of x = 60.
    const double a = (chart.width - 80) / std::log10(Axis_Span);
    const double b = 60.0 - a * std::log10(Axis_Low_Hz);
    axis.lineCount = 0;
    axis.labelCount = 0;
    for (float hz = 0.5f; hz < Axis_Last_Line_Below && axis.lineCount < Diffraction_Max_Lines; hz += LineStep(hz)) {
        const double x = a * std::log10(static_cast<double>(hz)) + b;
        axis.lineX[axis.lineCount++] = static_cast<int>(x);
        char text[32];
        switch (LabelStyleOf(hz)) {
        // The `continue` acts on the for loop, not the switch: the line is already stored, and
        // only the label is skipped. Labels can therefore never outnumber lines, and the line
        // limit in the loop condition protects both arrays.
        case Label_Style::None: continue;
        case Label_Style::One_Decimal: std::snprintf(text, sizeof text, "%.1f", hz); break;
        case Label_Style::Whole: std::snprintf(text, sizeof text, "%.0f", hz); break;
        case Label_Style::Kilo: std::snprintf(text, sizeof text, "%.0fk", hz * 0.001); break;
        }
        SetLabel(axis.labels[axis.labelCount++], static_cast<int>(x - 1.0), chart.height - 15, text,
                 Diffraction_Label_Text - 1);
    }
}

void BuildDiffractionScales(const Diffraction_Chart& chart, Diffraction_Scales& scales) {
    for (int k = 0; k <= Diffraction_Chart_Rows; ++k) {
        // The offset is 10 where DiffractionRowY has 20, so each text starts ten pixels above its
        // row's line.
        const int y = static_cast<int>(static_cast<float>(k) * chart.dy + 10.0f);
        char text[64];
        // With top 90 and step 5 the labels run from 125 on row 0 through 90 on row 7 to 35 on row
        // 18.
        std::snprintf(text, sizeof text, "%.0f", 7.0f * chart.step + chart.top - static_cast<float>(k) * chart.step);
        SetLabel(scales.level[k], 3, y, text, Scale_Label_Chars);
        std::snprintf(text, sizeof text, "%.0f", 180.0 - 20.0 * k);
        SetLabel(scales.phase[k], 30, y, text, Scale_Label_Chars);
    }
    SetLabel(scales.units[0], chart.width - 20, chart.height - 15, "Hz", Scale_Label_Chars);
    SetLabel(scales.units[1], 3, chart.height - 15, "dB", Scale_Label_Chars);
    SetLabel(scales.units[2], 30, chart.height - 15, "deg", Scale_Label_Chars);
}

// Five consecutive buffers share one text, so `buffer` must be 0..14 or the text index leaves the
// table. The five pen lines lie 3 pixels apart from the text's y down: buffers 5..9 have their
// text at 45 and lines at 45, 48, 51, 54 and 57.
Diffraction_Legend DiffractionLegendOf(const Diffraction_Chart& chart, int buffer) {
    static const char* const texts[3] = {"SPL", "Ph", "Cpl"};
    const int ring = buffer / 5;
    const int lineY = 25 + 5 * ring + 3 * buffer;
    return {texts[ring], chart.width - 75, 25 + 20 * ring, chart.width - 50, chart.width - 25, lineY};
}

int FirstGridIndexAbove(const float* grid, float hz) {
    for (int g = 0; g < Log_Grid_Points; ++g)
        if (grid[g] > hz) return g;
    return -1;
}

int TraceDiffractionCurve(const Diffraction_Chart& chart, bool phase, const float* values, const float* binHz,
                          int binCount, const float* grid, Diffraction_Curve_Point* points, int capacity) {
    int count = 0;
    int g = 0;
    float previousHz = 0.0f;
    for (int k = 0; k < binCount; ++k) {
        const float hz = binHz[k];
        // The comparison is also negated for bins that are not numbers: such a bin runs the walk
        // to the end and is skipped, and the next bin, compared with it, starts again from index 0
        // instead of staying stuck there.
        if (!(hz >= previousHz)) g = 0;
        previousHz = hz;
        while (g < Log_Grid_Points && !(grid[g] > hz)) ++g;
        // Skips rather than leaves the loop, because a later, lower bin resets g and can be drawn
        // again.
        if (g == Log_Grid_Points) continue;   // nor above any later bin that is not lower
        const int x = DiffractionGridX(chart, g);
        const int y = phase ? DiffractionPhaseY(chart, values[k]) : DiffractionLevelY(chart, values[k]);
        // A bin at index 0 takes two entries, the move and then a line to the same point, so a
        // curve can need more points than it has bins. Both writes check the capacity separately.
        if (g == 0 && count < capacity) points[count++] = {x, y, true};
        if (count < capacity) points[count++] = {x, y, false};
    }
    return count;
}

// driverdata/hbt_plot.cpp — the HBT editor window's geometry and the dialog's numbers.
#include "driverdata/hbt_plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "driverdata/hilbert_bode.h"

namespace {

// A half turn comes out as 3.14159 · 57.288 = 179.976 degrees, just inside the ±180 lines.
constexpr double Hbt_Degrees_Per_Radian = 57.288;   // rounded on purpose
constexpr double Left_Axis_Hz = 0.51;
// This is 274,640 / 0.51, so it has to change together with Left_Axis_Hz or the right edge moves
// to another frequency.
constexpr double Axis_Span = 538509.8039215687;   // right edge / left edge of the fixed axis
constexpr double Sound_Speed_M_Per_S = 344.0;

// Floating y onto the screen: clamped first, so that no value (±inf, 1e30, NaN) reaches the
// integer conversion out of range.
int ClampedY(const Hbt_Plot_Layout& layout, double y) {
    const int bottom = HbtPlotBottomClamp(layout);
    // Both comparisons below are false for NaN, so it has to be caught before them or it would
    // reach the cast.
    if (std::isnan(y)) return bottom;
    if (y < Hbt_Plot_Top_Clamp) return Hbt_Plot_Top_Clamp;
    if (y > bottom) return bottom;
    return static_cast<int>(y);
}

// Frequencies from 1 Hz up carry their label by their whole value.
bool LabelledWhole(long hz) {
    if (hz < 10) return hz < 7 || hz == 8;
    // Only single-digit multiples of a decade arrive here, so hz < 50 means 10 to 40. 50, 500 and
    // 5,000 stay bare, while 50,000 gets a label.
    if (hz < 1000) return (hz < 50) || hz == 60 || hz == 80 || (hz >= 100 && hz < 500) || hz == 600;
    if (hz < 10000) return hz < 5000 || hz == 6000 || hz == 8000;
    return hz <= 50000 || hz == 60000 || hz == 80000 || hz == 100000 || hz == 200000;
}

// whole picks the format and hz supplies the printed number; whole = 0 marks a tenth. The longest
// label, "200k", fits the 8 characters.
void LabelOf(double hz, long whole, char (&label)[8]) {
    label[0] = '\0';
    if (whole == 0) {   // the tenths below 1 Hz
        std::snprintf(label, sizeof label, "%.1f", hz);
        return;
    }
    if (!LabelledWhole(whole)) return;
    if (whole < 10)
        std::snprintf(label, sizeof label, "%.1f", hz);
    else if (whole < 1000)
        std::snprintf(label, sizeof label, "%.0f", hz);
    else
        std::snprintf(label, sizeof label, "%.0fk", hz / 1000.0);
}

}  // namespace

Hbt_Plot_Layout HbtPlotLayout(int width, int height) {
    // 20 pixels stay free above and below: a height of 400 gives a = 20.
    return {width, height, static_cast<float>(height - 40) / 18.0f};
}

bool HbtPlotDrawable(const Hbt_Plot_Layout& layout) {
    return layout.width > 80 && layout.height > 42;
}

int HbtSplY(const Hbt_Plot_Layout& layout, double db) {
    const double a = layout.a;
    // One division is 5 dB. With a = 20, 125 dB gives 4 · (-35) + 160 = 20 and 35 dB gives 4 · 55
    // + 160 = 380.
    return ClampedY(layout, 0.2 * a * (90.0 - db) + 20.0 + 7.0 * a);
}

int HbtPhaseY(const Hbt_Plot_Layout& layout, double degrees) {
    const double a = layout.a;
    // One division is 20 degrees. With a = 20, +180 lands at y = 20, 0 at 200 and -180 at 380.
    return ClampedY(layout, -0.05 * a * degrees + 20.0 + 9.0 * a);
}

int HbtModelSplY(const Hbt_Plot_Layout& layout, float re, float im) {
    // The small term keeps the logarithm finite: a zero model becomes 90 - 230 = -140 dB and ends
    // on the bottom clamp line.
    const double power = static_cast<double>(re) * re + static_cast<double>(im) * im + 1e-23;
    // A magnitude of 1 is drawn at 90 dB, the same reference HbtRecordValue subtracts when it
    // builds the model.
    return HbtSplY(layout, 90.0 + 10.0 * std::log10(power));
}

double HbtModelDegrees(float re, float im) {
    // Negative zero compares equal too, so a model of (-0, 0) gives 0 degrees instead of a half
    // turn.
    const double x = re == 0.0f ? 1e-12 : re;
    return std::atan2(static_cast<double>(im), x) * Hbt_Degrees_Per_Radian;
}

int HbtModelPhaseY(const Hbt_Plot_Layout& layout, float re, float im) {
    return HbtPhaseY(layout, HbtModelDegrees(re, im));
}

int HbtGridX(const Hbt_Plot_Layout& layout, int index) {
    // At a width of 880, index 1550 lands at 60 + 400 = 460. The last index, 3099, stays just left
    // of the right edge.
    return static_cast<int>(60.0 + static_cast<double>(index) * (layout.width - 80) / 3100.0);
}

int HbtFrequencyX(const Hbt_Plot_Layout& layout, double hz) {
    // Unlike the y functions this does not clamp, so hz must be positive. The 0.5 Hz line lies
    // slightly left of the axis start: x = 58 at a width of 880.
    return static_cast<int>(60.0 + (layout.width - 80) * std::log10(hz / Left_Axis_Hz) / std::log10(Axis_Span));
}

void HbtFrequencyLines(Hbt_Frequency_Line (&lines)[Hbt_Frequency_Lines]) {
    int n = 0;
    // Tenths from 0.5 Hz, then whole mantissas per decade: counted, not summed, so that
    // 0.1 steps cannot drift past a decade.
    for (int m = 5; m <= 9; ++m, ++n) {
        lines[n].hz = m / 10.0;
        LabelOf(lines[n].hz, 0, lines[n].label);
    }
    // Five decades of nine lines, with 5 tenths before and 2 lines after, fill the 52 entries
    // exactly.
    for (long decade = 1; decade <= 10000; decade *= 10)
        for (long m = 1; m <= 9; ++m, ++n) {
            lines[n].hz = static_cast<double>(m * decade);
            LabelOf(lines[n].hz, m * decade, lines[n].label);
        }
    for (long hz : {100000L, 200000L}) {
        lines[n].hz = static_cast<double>(hz);
        LabelOf(lines[n].hz, hz, lines[n].label);
        ++n;
    }
}

void HbtShadedColumns(int (&indices)[Hbt_Shaded_Columns]) {
    int n = 0;
    // The two loops write 696/4 + 1 = 175 and 400/4 + 1 = 101 indices. A changed limit or step
    // needs a new Hbt_Shaded_Columns, or the array overruns.
    for (int j = 0; j <= 696; j += 4) indices[n++] = j;
    for (int j = 2699; j <= 3099; j += 4) indices[n++] = j;
}

Hbt_Title HbtTitleOf(int curveKind) {
    // The negative offset shifts the text left of the middle, further for the longer title.
    if (curveKind == 0) return {"SPL / Phase vs. Frequency", -80};
    if (curveKind == 1) return {"Impedance / Phase vs. Frequency", -100};
    return {nullptr, 0};
}

void HbtDbScaleLabel(int k, char (&text)[5]) {
    std::snprintf(text, sizeof text, "%.0f", 125.0 - 5.0 * k);
}

void HbtPhaseScaleLabel(int k, char (&text)[5]) {
    // "-180" at k = 18 takes all four characters and leaves the fifth for the terminator.
    std::snprintf(text, sizeof text, "%.0f", 180.0 - 20.0 * k);
}

void HbtBinGridIndices(const float* binHz, int bins, const float* grid, int* indices) {
    int j = 0;
    float previous = 0.0f;
    for (int b = 0; b < bins; ++b) {
        const float f = binHz[b];
        // The negated test is also true when f or previous is NaN, so the bin after a NaN does not
        // inherit its exhausted index.
        if (!(b > 0 && f >= previous)) j = 0;
        while (j < Log_Grid_Points && !(grid[j] > f)) ++j;
        // The comparison is strict: on a grid starting 10, 20, 30, bins of 5, 10 and 25 Hz get 0,
        // 1 and 2.
        indices[b] = j < Log_Grid_Points ? j : -1;
        previous = f;
    }
}

Cal_Pair HbtCalibrationPoint(float re, float im) {
    // In double: the square of a large model value leaves the float range.
    const double power = static_cast<double>(re) * re + static_cast<double>(im) * im;
    Cal_Pair point;
    // There is no 90 dB offset here: a magnitude of 1 is 0 dB, and a zero model stops at -160 dB.
    point.db = static_cast<float>(10.0 * std::log10(power + 1e-16));
    point.degrees = static_cast<float>(HbtModelDegrees(re, im));
    return point;
}

int HbtDistancePosition(float metres) {
    if (!std::isfinite(metres)) return 1000;
    const double position = 1000.0 * metres;
    // Both limits are tested before the cast, so a huge distance cannot overflow the int.
    if (position <= 0.0) return 0;
    if (position >= Hbt_Distance_Max_Position) return Hbt_Distance_Max_Position;
    return static_cast<int>(position);
}

int HbtScrolledPosition(int current, Hbt_Scroll request, int thumb) {
    long position = current;
    switch (request) {
    case Hbt_Scroll::Line_Left: position -= 1; break;
    case Hbt_Scroll::Line_Right: position += 1; break;
    case Hbt_Scroll::Page_Left: position -= 10; break;
    case Hbt_Scroll::Page_Right: position += 10; break;
    case Hbt_Scroll::Thumb: position = thumb; break;
    case Hbt_Scroll::Top: position = 0; break;
    case Hbt_Scroll::Bottom: position = Hbt_Distance_Max_Position; break;
    case Hbt_Scroll::End: break;
    }
    // Clamping after the switch covers every request: Page_Left from 5 gives -5 and then 0, and an
    // out-of-range thumb or current is caught as well.
    if (position < 0) position = 0;
    if (position > Hbt_Distance_Max_Position) position = Hbt_Distance_Max_Position;
    return static_cast<int>(position);
}

float HbtDistanceOfPosition(int position) {
    // HbtDistancePosition turns this value back into 0, so the bar stays at its left end.
    if (position == 0) return 0.000001f;
    return static_cast<float>(position) / 1000.0f;
}

void HbtDistanceLabel(float metres, char* text, size_t bytes) {
    const float d = HbtUsableDistance(metres);
    // A distance of 1 m shows a delay of 1 / 344 · 1000 = 2.90698 ms.
    std::snprintf(text, bytes, "Dist = %.5f[m], Delay = %.5f[ms]", d, d / Sound_Speed_M_Per_S * 1000.0);
}

void UseLinearHbtAsCalibration(Driver_Record& record, Hbt_Cal_Target target, Cal_Pair* working,
                               float* const* mlsCurves) {
    const bool mike = target == Hbt_Cal_Target::Mike;
    Cal_Pair* copy = mike ? record.Mike_Cal_Copy : record.Preamp_Cal_Copy;
    // A table that is not null must reach index 28; single entries may be null.
    float* dbCurve = mlsCurves ? mlsCurves[mike ? 25 : 27] : nullptr;
    float* degreeCurve = mlsCurves ? mlsCurves[mike ? 26 : 28] : nullptr;
    // The loop covers the whole axis whatever the block size. A linear run at 1,024 frames writes
    // only 32 · 1,024 = 32,768 bins; those above are converted from what the record already held.
    // Each destination needs room for Bin_Axis_Size entries.
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        const Cal_Pair point = HbtCalibrationPoint(record.Lin_Hbt_Re[k], record.Lin_Hbt_Im[k]);
        copy[k] = point;
        if (working) working[k] = point;
        if (dbCurve) dbCurve[k] = point.db;
        if (degreeCurve) degreeCurve[k] = point.degrees;
    }
}

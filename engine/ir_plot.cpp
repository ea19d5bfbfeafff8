// engine/ir_plot.cpp — geometry, labels and legends of the impulse-response windows.
#include "engine/ir_plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/ir_design.h"

namespace {

// A row as a pixel: clamped first so that no NaN or huge value reaches the conversion.
int ClampedRow(double y, int top, int bottom) {
    // The negated test also catches NaN, which goes to the bottom while values above the plot go
    // to the top. For rows 19 to 300, NaN gives 300 and -5 gives 19.
    if (!(y >= top)) y = std::isnan(y) ? bottom : top;
    if (y > bottom) y = bottom;
    return int(y);
}

// Labels keep at most four characters of their text.
void SetLabel(Ir_Label& label, int x, int y, const char* format, double value) {
    label.x = x;
    label.y = y;
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::snprintf(label.text, sizeof label.text, "%.4s", text);
}

}  // namespace

const char* const Ir_Window_Type_Names[Ir_Window_Type_Count] = {
    "3-term Blackman", "3-term Blackman - Modified", "4-term Blackman-Harris",
    "4-term Blackman-Harris - Modified", "7-term Blackman-Harris", "Cosine", "Hanning", "Nuttall",
    "Cosine^3", "Cosine^9"};

namespace {

// The fixed logarithmic frequency axis of the SPL window spans this ratio from 0.51 Hz.
constexpr double Spl_Axis_Ratio = 538509.8039215687;
// The start times the ratio is 274,640 Hz, the frequency at the right edge of the plot.
constexpr double Spl_Axis_Start = 0.51;

}  // namespace

Ir_Plot MakeIrPlot(int width, int height, int timeScale, int magnitudeGain) {
    // Prevents a division by zero in the next step.
    if (timeScale < 1) timeScale = 1;
    // 80 is the left margin of 60 plus the right one of 20, and the height is split into 18 rows.
    // A 1080 x 760 window with a time scale of 1000 has 1 pixel per frame and rows of 40.
    return Ir_Plot{width, height, double(width - 80) / timeScale, float(height - 40) / 18.0f,
                   20.0f * float(magnitudeGain)};
}

double IrFrameX(const Ir_Plot& plot, double frame) { return 60.0 + frame * plot.pixelsPerFrame; }

// A window no wider than the margins has a zero or negative scale, so nothing is drawn in it.
bool IrXDrawn(const Ir_Plot& plot, double x) { return plot.width > 80 && x < plot.width - 20; }

// NaN ends at the far right limit, which IrXDrawn would reject for ordinary window widths.
int IrPixelX(double x) { return ClampedRow(x, -1, 1 << 20); }

int IrCurveY(const Ir_Plot& plot, double y) { return ClampedRow(y, 19, plot.height - 23); }

int IrWindowCurveY(const Ir_Plot& plot, double y) { return ClampedRow(y, 19, plot.height - 21); }

int IrTapY(const Ir_Plot& plot, float h, int logScale) {
    const double r = plot.rowHeight;
    // A factor of ten spans two rows, so one row is 10 dB. With rows of 40, |h| = 1 lies at 60 and
    // 0.1 at 140. The 1e-17 keeps the logarithm of a zero tap finite, and the clamp then puts it
    // at the bottom.
    if (logScale) return IrCurveY(plot, 20 + r - 2 * r * std::log10(std::fabs(double(h)) + 1e-17));
    // Zero lies nine rows down, and positive taps rise by `gain` pixels per unit.
    return IrCurveY(plot, 20 + 9 * r - double(plot.gain) * h);
}

int IrWindowY(const Ir_Plot& plot, float w) {
    const double r = plot.rowHeight;
    // A window value of 1 lies one row below the top and 0 nine rows below: 60 and 380 with rows
    // of 40.
    return IrWindowCurveY(plot, 20 + 9 * r - 8 * r * w);
}

int IrMeasuredY(const Ir_Plot& plot, float v, int logScale) {
    const double r = plot.rowHeight, g = plot.gain;
    // The gain acts inside the logarithm here, so doubling it lifts the whole curve by about 0.6
    // row, or 6 dB, without changing its shape. The taps' logarithmic scale ignores the gain.
    if (logScale) return IrCurveY(plot, 20 + r - 2 * r * std::log10(std::fabs(3.6e-7 * g * v) + 1e-17));
    return IrCurveY(plot, 20 + 9 * r - 0.0001 * g * v);
}

int IrMaskY(const Ir_Plot& plot, const Temporal_Mask& mask, int curve, int blockFrames, float count) {
    const double r = plot.rowHeight, b = blockFrames;
    double y;
    // Curves 1 and 2 grow exponentially up to count = p * B, where the exponent is 0 and the full
    // a1 or a2 rows are subtracted. Any other curve number decays from 21 + r at count 0 to about
    // 21 + 5.4r after B * tau3. blockFrames must not be 0.
    if (curve == 1)
        y = 21 + 6 * r - mask.a1 * r * std::exp(-(mask.p * b - count) * mask.tau1 / b);
    else if (curve == 2)
        y = 21 + 8 * r - mask.a2 * r * std::exp(-(mask.p * b - count) * mask.tau2 / b);
    else
        y = 21 + 8 * r - 7 * r * std::exp(-count / (b * mask.tau3));
    return IrCurveY(plot, y);
}

void IrRowLabel(const Ir_Plot& plot, int q, bool logColumn, int x, Ir_Label& label) {
    // The text starts 10 pixels above its row line. In the plain column q = 1 reads 0, the row
    // where IrTapY's logarithmic scale puts |h| = 1.
    SetLabel(label, x, int(10 + q * plot.rowHeight), "%.0f", logColumn ? 90.0 - 10 * q : 10.0 - 10 * q);
}

void IrBlockMarkLabels(const Ir_Plot& plot, int k, int blockFrames, float sampleRate, Ir_Label& top,
                       Ir_Label& bottom) {
    const int n = k * blockFrames;
    const int x = IrPixelX(IrFrameX(plot, n));
    std::snprintf(top.text, sizeof top.text, "P%d", k);
    top.x = x + 2;
    top.y = 20;
    // For k = 4, B = 1024 and 48,000 Hz the mark is frame 4096 and reads "85.3ms".
    std::snprintf(bottom.text, sizeof bottom.text, "%.1fms", n * 1000.0 / sampleRate);
    bottom.x = x - 2;
    bottom.y = plot.height - 40;
}

bool IrCursorFromMouse(int mouseX, int timeScale, int width, int blockFrames, int& index) {
    if (width <= 80) return false;
    if (timeScale < 1) timeScale = 1;
    // The inverse of IrFrameX, but counting floats, two to a frame. Width 1080, time scale 1000
    // and mouse 160 give index 200, which is frame 100. Widening comes before the products so that
    // they cannot overflow int.
    index = int((long long)(mouseX - 60) * 2 * timeScale / (width - 80));
    // index is set even when the result is false, so callers must test the result before using it.
    return index >= 0 && index < 16 * blockFrames + 30;
}

int IrCursorStep(int index, int step, int blockFrames) {
    // Widened so that a large step cannot overflow before the clamp.
    long long next = (long long)index + step;
    const long long last = 16LL * blockFrames + 30;
    if (next < 0) next = 0;
    if (next > last) next = last;
    return int(next);
}

Ir_Spl_Plot MakeIrSplPlot(int width, int height) {
    return Ir_Spl_Plot{width, height, float(height - 40) / 18.0f};
}

int IrSplGridX(const Ir_Spl_Plot& plot, int i) {
    // Point 0 falls on x = 60, and the step is sized so that Log_Grid_Points steps would reach
    // width - 20.
    return IrPixelX(60.0 + double(i) * (plot.width - 80) / Log_Grid_Points);
}

int IrSplLevelY(const Ir_Spl_Plot& plot, float db) {
    const double r = plot.rowHeight;
    // 0 dB lies two rows down at 10 dB per row, which puts 20 dB on the top line and agrees with
    // IrSplRowLabels.
    return ClampedRow(20 + 2 * r - (r / 10) * db, 19, plot.height - 21);
}

int IrSplPhaseY(const Ir_Spl_Plot& plot, float degrees) {
    const double r = plot.rowHeight;
    // 0.05 row per degree makes 20 degrees a row: 180 lies on the top line and 0 nine rows down.
    return ClampedRow(20 + 9 * r - 0.05 * r * degrees, 19, plot.height - 21);
}

void BuildIrSplAxis(const Ir_Spl_Plot& plot, Ir_Spl_Axis& axis) {
    // a is the number of pixels per decade, and c shifts the scale so that Spl_Axis_Start falls on
    // x = 60.
    const double a = (plot.width - 80) / std::log10(Spl_Axis_Ratio);
    const double c = 60 - a * std::log10(Spl_Axis_Start);
    axis.lineCount = 0;
    axis.labelCount = 0;
    // The first line, 0.5 Hz, falls just left of the plot's edge, as the axis starts at 0.51.
    float f = 0.5f;
    while (f < 274641.0f && axis.lineCount < Ir_Spl_Max_Lines) {
        const double position = a * std::log10(double(f)) + c;
        axis.lineX[axis.lineCount++] = IrPixelX(position);
        // The running sum drifts from the decade steps, so the label is chosen by the step's
        // leading digit; each decade labels its own set of them.
        const double value = double(f);
        int decade = 0;   // 0: 0.5..0.9, 1: 1..9, 2: 10..90, ... 6: 100k and up
        // The 1e-3 slack lets a sum that drifted slightly below a power of ten still count as the
        // new decade. For 30 the loop stops at decade 2, so unit is 10 and lead is 3.
        for (double top = 1; value >= top - 1e-3 && decade < 6; top *= 10) ++decade;
        const double unit = std::pow(10.0, decade - 1);
        const long lead = std::lround(value / unit);
        static const char* const Labelled[7] = {"56789", "1234568", "123468", "12346", "123468", "1234568",
                                                "123456789"};
        const char* format = nullptr;
        double shown = lead * unit;
        // The range test keeps the character a digit for strchr. 30 is labelled "30" and 4000
        // becomes "4k", but 5000 gets a line without a label, since decade 4 lists no 5.
        if (lead >= 1 && lead <= 9 && std::strchr(Labelled[decade], char('0' + lead))) {
            if (decade <= 1) format = "%.1f";
            else if (decade <= 3) format = "%.0f";
            else { format = "%.0fk"; shown /= 1000.0; }
        }
        if (format) {
            Ir_Label& label = axis.labels[axis.labelCount++];
            label.x = IrPixelX(position - 1);
            label.y = plot.height - 15;
            std::snprintf(label.text, sizeof label.text, format, shown);
        }
        // The step follows the decade f is in now, so each power of ten switches to a step ten
        // times larger.
        const float step = f < 1 ? 0.1f : f < 10 ? 1.0f : f < 100 ? 10.0f : f < 1000 ? 100.0f
                         : f < 10000 ? 1000.0f : f < 100000 ? 10000.0f : 100000.0f;
        f += step;
    }
}

void IrSplRowLabels(const Ir_Spl_Plot& plot, int q, Ir_Label& db, Ir_Label& degrees) {
    const int y = int(10 + q * plot.rowHeight);
    // The same row carries both scales, so these formulas must change together with IrSplLevelY
    // and IrSplPhaseY.
    SetLabel(db, 3, y, "%.0f", 20.0 - 10 * q);
    SetLabel(degrees, 30, y, "%.0f", 180.0 - 20 * q);
}

const char* IrWindowTypeName(int type) {
    return type >= 0 && type < Ir_Window_Type_Count ? Ir_Window_Type_Names[type] : "?";
}

const char* IrLinearPhaseWindowName(int lpWideWindow) {
    return lpWideWindow ? "Wide Window, L-P Mode" : "Blackman-Harris Window, L-P Mode";
}

const char* const Ir_Hide_Level_Names[Ir_Hide_Level_Count] = {
    "NONE", "-70dB", "-80dB", "-90dB", "-100dB", "-110dB", "-120dB", "-140dB", "-160dB"};

bool IrShowsPhase(int hideIndex) { return hideIndex != 0; }

float IrHideLevel(int hideIndex) {
    // Entry 0 belongs to "NONE", for which IrShowsPhase already returns false.
    static const float Levels[Ir_Hide_Level_Count] = {-60, -70, -80, -90, -100, -110, -120, -140, -160};
    // No finite level lies below minus infinity, so an unknown index hides nothing by level.
    if (hideIndex < 0 || hideIndex >= Ir_Hide_Level_Count) return -std::numeric_limits<float>::infinity();
    return Levels[hideIndex];
}

int IrCandidateLength(int candidate, int irOptMethod, int blockFrames) {
    // Candidate 3 gives 304 frames with method 0, and with another method 512 + 3 * 32 = 608 for B
    // = 1024. The integer division makes the step 0 for blocks under 32 frames.
    return irOptMethod == 0 ? 256 + 16 * candidate : blockFrames / 2 + candidate * (blockFrames / 32);
}

void IrCandidateLegend(int candidate, int irOptMethod, int blockFrames, int width, Ir_Legend& legend) {
    std::snprintf(legend.text, sizeof legend.text, "Opt = %d ", IrCandidateLength(candidate, irOptMethod, blockFrames));
    legend.textX = width - 110;
    legend.textY = 11 * candidate + 25;
    legend.lineX1 = width - 55;
    legend.lineX2 = width - 25;
    legend.lineY = 11 * candidate + 30;
}

void IrSummaryLegend(int output, int splOnlyEq, int windowLength, int windowType, int lpWideWindow, int width,
                     Ir_Legend& legend) {
    // Window length and type appear only in the SPL-only mode; the linear-phase text depends on
    // lpWideWindow alone. Outputs count from 0 but are shown from 1.
    if (splOnlyEq)
        std::snprintf(legend.text, sizeof legend.text, "Out%d, Window %d, %s", output + 1, windowLength,
                      IrWindowTypeName(windowType));
    else
        std::snprintf(legend.text, sizeof legend.text, "Out%d, %s", output + 1, IrLinearPhaseWindowName(lpWideWindow));
    legend.textX = width / 2 - 100;
    legend.textY = 25;
    legend.lineX1 = width / 2 - 40;
    legend.lineX2 = width / 2 + 40;
    legend.lineY = 40;
}

void IrKeyTitle(float window, int index, float driverValue, char* text, size_t size) {
    std::snprintf(text, size, "%s, Window = %f, Bin = %d, DR = %f", Ir_Window_Title, double(window), index,
                  double(driverValue));
}

void IrMouseTitle(float window, int index, int plotX, char* text, size_t size) {
    std::snprintf(text, size, "%s, Window = %f, Bin = %d, X = %d", Ir_Window_Title, double(window), index, plotX);
}

namespace {

int Truncated(float value) {
    // Conversion to int is undefined for NaN, infinity and values beyond its range, so these
    // become 0. The bound of 2e9 stays below 2,147,483,647.
    return std::isfinite(value) && std::fabs(value) < 2e9f ? int(value) : 0;
}

}  // namespace

Ir_Curve_Pen IrCurvePenOf(const float* record) {
    // The remainder of a negative number is negative in C++, so 256 is added and the remainder
    // taken again: -1 gives 255, and 300 gives 44.
    auto colour = [&](int field) { return ((Truncated(record[field]) % 256) + 256) % 256; };
    const int style = Truncated(record[Ir_Curve_Style_Field]);
    // Any style other than 2 or 3 draws solid. The width is only truncated, so a zero or negative
    // one reaches the caller.
    return Ir_Curve_Pen{colour(Ir_Curve_Red_Field), colour(Ir_Curve_Red_Field + 1), colour(Ir_Curve_Red_Field + 2),
                        Truncated(record[Ir_Curve_Width_Field]),
                        style == 2 ? Ir_Pen_Style::Dotted : style == 3 ? Ir_Pen_Style::Dashed : Ir_Pen_Style::Solid};
}

// measure/impulse_plot.cpp — impulse-response plot arithmetic.
#include "measure/impulse_plot.h"

#include <cmath>
#include <cstdio>

#include "platform/decimal_text.h"

namespace {

constexpr int Plot_Left = 60;
constexpr int Plot_Top = 19;
// One over Impulse_View_Samples, so 2000 samples span exactly sx pixels; change the two together.
constexpr double Column_Step = 0.0005;   // of sx per sample
constexpr int Line_Step = 50;
constexpr int Page_Step = Impulse_View_Samples;
constexpr float Display_Scale = 0.01f;
constexpr float Window_Display_Scale = 145.0f;

// The index is long long so that a caller's offset plus column cannot wrap before the range test.
float Sample(const float* array, int count, long long index) {
    return array && index >= 0 && index < count ? array[index] : 0.0f;
}

}  // namespace

Impulse_Plot_Geometry ImpulsePlotGeometry(int width, int height) {
    // For 800 x 600 this gives sx 720 and dy 560 / 18 = 31; the integer division leaves the spare
    // 2 pixels below the last row.
    return {width, height, width - 80, (height - 40) / 18};
}

int ImpulseGridRowY(const Impulse_Plot_Geometry& g, int i) { return i * g.dy + 20; }
int ImpulseGridColumnX(const Impulse_Plot_Geometry& g, int i) { return TruncatedPixel(i * 0.025 * g.sx + Plot_Left); }
int ImpulseZeroLineY(const Impulse_Plot_Geometry& g) { return 9 * g.dy + 20; }
int ImpulseCurveX(const Impulse_Plot_Geometry& g, int j) { return TruncatedPixel(Column_Step * g.sx * j + Plot_Left); }

int ImpulseCurveY(const Impulse_Plot_Geometry& g, int baseRow, float gain, float v) {
    // A division stands for 20 units, as in the level labels: with dy 31, row 9, gain 1 and v 40,
    // y is 20 + 279 - 62 = 237, the line of row 7.
    double y = 20.0 + baseRow * g.dy - static_cast<double>(gain) * 0.05 * g.dy * static_cast<double>(v);
    const double top = Plot_Top, bottom = g.height - 21;
    // NaN fails both comparisons below, so it must be caught first; it lands on the bottom edge.
    if (!(y == y)) y = bottom;
    if (y < top) y = top;
    if (y > bottom) y = bottom;
    return TruncatedPixel(y);
}

int ImpulseMarkerX(const Impulse_Plot_Geometry& g, int marker, int offset) {
    if (marker < offset || marker > offset + Impulse_View_Samples) return -1;
    return TruncatedPixel((marker - offset) * Column_Step * g.sx + Plot_Left);
}

int ImpulseTimeLabelX(const Impulse_Plot_Geometry& g, int k) {
    return TruncatedPixel((50.0 * k + 1) * g.sx * Column_Step + 50);
}

void ImpulseTimeLabelText(int k, int offset, int rateHz, char* text, size_t size) {
    // With offset 0, label 1 is the zero of time; label 3 at 48000 Hz is 100 samples later, "2.1".
    const double ms = rateHz > 0 ? (50.0 * k - 50 + offset) * 1000.0 / rateHz : 0.0;
    std::snprintf(text, size, "%.1f", ms);
}

void ImpulseLevelLabelText(int i, char* text, size_t size) {
    std::snprintf(text, size, "%.0f", 180.0 - 20.0 * i);
}

int ImpulseScrollOffset(int offset, int code, int thumb) {
    // Wide arithmetic lets a page step from any int offset reach the clamp without overflow.
    long long next = offset;
    switch (code) {
    case 0: next -= Line_Step; break;
    case 1: next += Line_Step; break;
    case 2: next -= Page_Step; break;
    case 3: next += Page_Step; break;
    case 4:
    case 5: next = thumb; break;
    default: break;
    }
    if (next < 0) next = 0;
    if (next > Impulse_View_Max_Offset) next = Impulse_View_Max_Offset;
    return static_cast<int>(next);
}

bool ImpulseMarkerFromClick(const Impulse_Plot_Geometry& g, int offset, int x, int y, int& marker) {
    // Must come before the division by sx below.
    if (!ImpulsePlotUsable(g)) return false;
    if (x < Plot_Left || x >= g.width - 18 || y < 20 || y >= g.height - 20) return false;
    // Multiplying first keeps the fraction: 360 pixels into an sx of 720 is sample 1000, where
    // dividing first would give 0.
    marker = offset + Impulse_View_Samples * (x - Plot_Left) / g.sx;
    return true;
}

bool ImpulseMarkerFromKey(int offset, int step, int& marker) {
    if (marker < offset || marker > offset + Impulse_View_Samples) return false;
    // At either edge the marker stays put, yet the key still counts as handled.
    if (step < 0 && marker > offset) --marker;
    if (step > 0 && marker < offset + Impulse_View_Samples) ++marker;
    return true;
}

int UsableImpulseZoom(int zoom) { return zoom >= 0 && zoom < Impulse_Zoom_Steps ? zoom : 0; }

void FillImpulseDisplayCurves(const Impulse_Display_Inputs& in, float* refCurve, float* inCurve,
                              float* windowCurve) {
    for (int j = 0; j < Impulse_View_Samples; ++j) {
        const long long at = static_cast<long long>(in.offset) + j;
        refCurve[j] = Display_Scale * Sample(in.ref, in.impulseFloats, at);
        inCurve[j] = Display_Scale * Sample(in.meas, in.impulseFloats, at);
        const long long w = static_cast<long long>(j) - in.windowStart;
        // The window has its own origin: with windowStart 300, column 300 reads entry 0; with -10,
        // column 0 reads entry 10.
        windowCurve[j] = w < 0 ? 0.0f : Window_Display_Scale * Sample(in.window, in.impulseFloats, w);
    }
}

double AcousticDistanceCm(int marker, int rateHz, const char* speedText, size_t speedChars,
                          const char* pulseDelayText, size_t pulseDelayChars) {
    const double c = ReadDecimal(speedText, speedChars);
    // Marker 530 at 48000 Hz is 10 ms, which at a speed of 343 with no delay gives 343 cm; markers
    // before 50 count negative.
    const double seconds = rateHz > 0 ? (marker - 50.0) / rateHz : 0.0;
    const double delay = ReadDecimal(pulseDelayText, pulseDelayChars) * 0.001;
    return (seconds + delay) * c * 100.0;
}

int LitMlsLeds(float level) {
    int lit = 0;
    // The last threshold passed wins: level 5 passes 0, 2 and 4, so three light.
    for (int k = 0; k < Mls_Led_Count; ++k)
        if (level >= 2.0f * k) lit = k + 1;
    return lit;
}

void ImpulseWindowTitle(float ref, float in, int marker, int offset, bool compact, char* text, size_t size) {
    std::snprintf(text, size, compact ? "%s  Ref=%.2f, In=%.2f, Bin=%d, Scroll[%d - %d]"
                                      : "%s  Ref=%.2f, In=%.2f, Bin=%d, Scroll [%d - %d]",
                  "MLS Impulse Response", static_cast<double>(ref), static_cast<double>(in), marker, offset,
                  offset + Impulse_View_Samples);
}

int TruncatedPixel(double v) {
    // Casting NaN or an out-of-range double to int is undefined, so these tests must precede the
    // cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

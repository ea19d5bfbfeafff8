// measure/room_eq_plot_geometry.cpp — the room-EQ panes' coordinates.
#include "measure/room_eq_plot_geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "network/axes.h"

namespace {

// Turns sample numbers, frequencies and curve values into pixel positions of the three panes. A
// caller first makes a Room_Eq_Pane or a frequency axis and hands it to the row and column
// functions. Curve values become a y by scaling them in divisions away from a zero line, and
// RoomEqClampY then holds the result inside the frame. Nothing is kept between calls.
constexpr int Plot_Left = 60;
constexpr double Impulse_Sx = Room_Eq_Plot_Width - 80;
constexpr double Axis_Pixels = 2.4 * Room_Eq_Plot_Width - 80;   // start to stop frequency
constexpr double Last_Grid_Hz = 280.0;
constexpr int Mark_Tops[6] = {8, 32, 54, 77, 98, 122};

// Casting a double outside the range of int is undefined, so a NaN becomes 0 and large values stop
// at the int limits before the cast is reached.
int Truncated(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

// 20 pixels stay free above and below the grid: height 200 gives dy = 160 / 18 = 8.89, which puts
// row 18 at 180.
Room_Eq_Pane RoomEqPaneOf(int height) { return {Room_Eq_Plot_Width, height, (height - 40) / 18.0}; }

int RoomEqGridRowY(const Room_Eq_Pane& p, int i) { return Truncated(i * p.dy + 20); }
int RoomEqScaleLabelY(const Room_Eq_Pane& p, int i) { return Truncated(i * p.dy + 10); }
int RoomEqDelayLabelY(const Room_Eq_Pane& p, int i) { return Truncated((p.height - 20) - (i * p.dy + 10)); }

int RoomEqClampY(const Room_Eq_Pane& p, double y) {
    const double top = 19, bottom = p.height - 21;
    // A NaN fails both range comparisons, so it needs its own test here to keep it from the cast.
    // Height 200 holds y in 19..179.
    if (!(y == y) || y > bottom) return static_cast<int>(bottom);
    if (y < top) return static_cast<int>(top);
    return Truncated(y);
}

int RoomEqImpulseGridX(int i) { return Truncated(i * 0.025 * Impulse_Sx + Plot_Left); }
int RoomEqImpulseX(int j) { return Truncated(0.0005 * Impulse_Sx * j + Plot_Left); }

int RoomEqReferenceY(const Room_Eq_Pane& p, float v) { return RoomEqClampY(p, 20 + 4 * p.dy - 0.05 * p.dy * v); }

int RoomEqMeasuredY(const Room_Eq_Pane& p, int zoom, float v) {
    // zoom 0 shows 20 units per division, zoom 1 shows 10.
    return RoomEqClampY(p, 20 + 9 * p.dy - std::ldexp(1.0, zoom) * 0.05 * p.dy * v);
}

int RoomEqWindowY(const Room_Eq_Pane& p, float v) { return RoomEqClampY(p, 20 + 9 * p.dy - 0.05 * p.dy * v); }

bool RoomEqTimeLabel(int j, int fs, int& x, char* text, size_t size) {
    x = Truncated(0.0005 * Impulse_Sx * j + 23 + 0.025 * Impulse_Sx);
    if (x <= 50) return false;
    // j = 500 at 48000 Hz gives 450 x 1000 / 48000 = 9.375, written as "9". A rate of 0 or less
    // writes "0" and avoids the division.
    std::snprintf(text, size, "%.0f", fs > 0 ? (j - 50) * 1000.0 / fs : 0.0);
    return true;
}

Room_Eq_Frequency_Axis RoomEqFrequencyAxis(int startFreqIndex, int stopFreqIndex) {
    const double start = PlotStartFrequency(startFreqIndex), stop = PlotStopFrequency(stopFreqIndex);
    const double a = Axis_Pixels / std::log10(stop / start);
    // c is solved so that the start frequency falls on Plot_Left; the stop frequency then falls
    // Axis_Pixels to its right.
    return {a, Plot_Left - a * std::log10(start)};
}

int RoomEqFrequencyX(const Room_Eq_Frequency_Axis& axis, double hz) {
    return Truncated(axis.a * std::log10(hz) + axis.c);
}

int RoomEqGridFrequencies(double start, double* hz, int capacity) {
    int count = 0;
    for (double f = start; f < Last_Grid_Hz && count < capacity;) {
        hz[count++] = f;
        // The step follows the current f, so a start of 5 gives 5..9, 10..90, 100 and 200: 16
        // values.
        f += f < 10 ? 1 : f < 100 ? 10 : f < 1000 ? 100 : f < 10000 ? 1000 : 10000;
    }
    return count;
}

bool RoomEqFrequencyLabel(double hz, char* text, size_t size) {
    static constexpr int Labelled[] = {1, 2, 3, 4, 5, 6, 8, 10, 20, 30, 40, 60, 80, 100, 200};
    for (int value : Labelled) {
        if (std::fabs(hz - value) < 1e-9) {
            std::snprintf(text, size, "%.0f", hz);
            return true;
        }
    }
    return false;
}

void RoomEqScaleLabel(double value, char* text, size_t size) {
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", value);
    std::snprintf(text, size, "%.4s", whole);
}

int RoomEqPointOfBin(const float* grid, float hz) {
    // The search relies on a rising grid. A bin below the start frequency gets point 0.
    for (int l = 0; l <= Room_Eq_Last_Drawn_Point; ++l)
        if (grid[l] > hz) return l;
    return -1;
}

int RoomEqPointX(int point) { return Truncated(0.0005 * Axis_Pixels * point + Plot_Left); }

int RoomEqLevelY(const Room_Eq_Pane& p, float v) { return RoomEqClampY(p, 20 + 7 * p.dy - (p.dy / 5) * v); }
int RoomEqPhaseY(const Room_Eq_Pane& p, float v) { return RoomEqClampY(p, 20 + 9 * p.dy - 0.05 * p.dy * v); }
int RoomEqDelayY(const Room_Eq_Pane& p, float v) { return RoomEqClampY(p, 20 + 17 * p.dy - 0.05 * p.dy * v); }

Room_Eq_Pen RoomEqPenOf(const float* header) {
    Room_Eq_Pen pen{};
    const float style = header[5];
    // A NaN style fails this range test too, so the cast below only sees values that fit.
    pen.made = style >= 0.0f && style < 4.0f;
    if (!pen.made) return pen;
    const int s = static_cast<int>(style);
    pen.style = s == 2 ? Room_Eq_Pen_Style::Dotted : s == 3 ? Room_Eq_Pen_Style::Dashed : Room_Eq_Pen_Style::Solid;
    const float width = header[4];
    pen.width = width >= 0.0f && width < 64.0f ? static_cast<int>(width) : 1;
    auto channel = [](float v) { return v >= 0.0f && v < 256.0f ? static_cast<int>(v) : 0; };
    pen.red = channel(header[1]);
    pen.green = channel(header[2]);
    pen.blue = channel(header[3]);
    return pen;
}

int RoomEqMarkTop(int location) { return location >= 0 && location < 6 ? Mark_Tops[location] : 0; }

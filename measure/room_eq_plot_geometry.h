// measure/room_eq_plot_geometry.h — where the room equaliser's three panes put their frame,
// grid, labels, curves and legends, and the six location marks, on the fixed layout sizes
// the dialog's mouse mapping is built on. Pure: no <windows.h>.
#pragma once

#include <cstddef>

#include "measure/room_eq.h"

// The fixed layouts: everything is placed for these sizes, whatever the controls measure.
constexpr int Room_Eq_Impulse_Height = 200;
constexpr int Room_Eq_Spl_Height = 360;
constexpr int Room_Eq_Delay_Height = 200;
constexpr int Room_Eq_Last_Drawn_Point = 781;   // grid points beyond it lie right of the plot
constexpr int Room_Eq_Impulse_Samples = 2000;   // impulse samples plotted

// W × H and the height of one of the 18 divisions, (H - 40)/18.
struct Room_Eq_Pane {
    int width, height;
    double dy;
};
Room_Eq_Pane RoomEqPaneOf(int height);

int RoomEqGridRowY(const Room_Eq_Pane& p, int i);           // i = 0..18: i·dy + 20
int RoomEqScaleLabelY(const Room_Eq_Pane& p, int i);        // i·dy + 10
int RoomEqDelayLabelY(const Room_Eq_Pane& p, int i);        // (H - 20) - (i·dy + 10)
// y held inside the frame, 19 .. H - 21 (a NaN on the bottom edge).
int RoomEqClampY(const Room_Eq_Pane& p, double y);

// Impulse pane: 40 columns of 50 samples over sx = W - 80 pixels.
int RoomEqImpulseGridX(int i);                              // i = 1..39
int RoomEqImpulseX(int j);                                  // sample j = 0..1999
int RoomEqReferenceY(const Room_Eq_Pane& p, float v);       // about grid line 4
int RoomEqMeasuredY(const Room_Eq_Pane& p, int zoom, float v);   // about grid line 9, 2^zoom times
int RoomEqWindowY(const Room_Eq_Pane& p, float v);          // about grid line 9
// Time label of j = -150, -100, ... 2000 (the sample j - 50 from the impulse origin) in ms at
// rate fs; false where it would stand left of x = 51.
bool RoomEqTimeLabel(int j, int fs, int& x, char* text, size_t size);

// The logarithmic frequency axis of the level and delay panes: x = a·log10(f) + c, with
// 2.4·W - 80 pixels from the start to the stop frequency, of which the plot shows the first.
struct Room_Eq_Frequency_Axis {
    double a, c;
};
Room_Eq_Frequency_Axis RoomEqFrequencyAxis(int startFreqIndex, int stopFreqIndex);
int RoomEqFrequencyX(const Room_Eq_Frequency_Axis& axis, double hz);
// The grid frequencies below 280 Hz from `start` (1-steps below 10, 10-steps below 100, ...);
// returns how many were written (at most `capacity`).
int RoomEqGridFrequencies(double start, double* hz, int capacity);
// "%.0f" of a labelled grid frequency (1, 2, 3, 4, 5, 6, 8, 10, 20, 30, 40, 60, 80, 100, 200);
// false for the others.
bool RoomEqFrequencyLabel(double hz, char* text, size_t size);
// "%.0f" of a scale value cut to four characters.
void RoomEqScaleLabel(double value, char* text, size_t size);

// Curves of the level and delay panes: the grid point a bin is drawn at (the first of points
// 0..781 above its frequency), or -1 when it lies beyond point 781; and that point's x.
int RoomEqPointOfBin(const float* grid, float hz);
int RoomEqPointX(int point);
int RoomEqLevelY(const Room_Eq_Pane& p, float v);    // dB relative to 90 dB: 90 dB on grid line 7
int RoomEqPhaseY(const Room_Eq_Pane& p, float v);    // degrees: 0 on grid line 9
int RoomEqDelayY(const Room_Eq_Pane& p, float v);    // ms: 0 on grid line 17

// The pen a curve header asks for: [0] show flag, [1..3] red, green, blue, [4] width,
// [5] style (0 or 1 solid, 2 dotted, 3 dashed). Any other style makes no pen.
enum class Room_Eq_Pen_Style { Solid, Dotted, Dashed };
struct Room_Eq_Pen {
    bool made;
    Room_Eq_Pen_Style style;
    int width;
    int red, green, blue;
};
Room_Eq_Pen RoomEqPenOf(const float* header);

// Top of location mark l = 0..5; the mark is the square (0, t)-(10, t + 10).
int RoomEqMarkTop(int location);

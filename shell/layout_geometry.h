// shell/layout_geometry.h — the six system-configuration layouts as data: which panes each
// shows, where the cells lie for given bar positions, how a pointer takes a bar, how the bars
// are kept inside the window, and how an MDI child keeps its Window_Placements slot from its
// move and size messages. Pure: no <windows.h>; the layout windows feed it what they read.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"
#include "shell/preferences.h"

// Layout_Windows indices, in the order of the layout table.
constexpr int Layout_Home_Theatre = 0;
constexpr int Layout_Stereo = 1;
constexpr int Layout_Quadro = 2;
constexpr int Layout_Kzr52 = 3;
constexpr int Layout_Kzr72 = 4;
constexpr int Layout_Kzr22 = 5;
constexpr int Layout_Count = 6;

// Bars a layout has, as bits of Layout_Entry::bars.
constexpr int Bar_X1 = 1;   // first (left) vertical bar
constexpr int Bar_X2 = 2;   // second (right) vertical bar
constexpr int Bar_Y1 = 4;   // first (upper) horizontal bar
constexpr int Bar_Y2 = 8;   // second (lower) horizontal bar

// Bar positions in client pixels. Only the members of the layout's bars mean anything.
struct Layout_Bars {
    int32_t X1 = 0;
    int32_t X2 = 0;
    int32_t Y1 = 0;
    int32_t Y2 = 0;
};

struct Layout_Entry {
    const char* className;
    const char* title;
    int placementSlot;   // the window's outer rectangle; the Bar_Slot is the slot after it
    int bars;            // Bar_X1 | Bar_X2 | Bar_Y1 | Bar_Y2
    int paneCount;
    int panes[Channel_Count];   // channels 1..9 in ascending order
};

extern const Layout_Entry Layout_Table[Layout_Count];

inline int BarSlotOf(int layout) { return Layout_Table[layout].placementSlot + 1; }

// The layout a project's System_Config opens (4 and 5 both the 7.2 KZR one), -1 for none.
int LayoutOfSystemConfig(int32_t systemConfig);

// Bars to and from the Bar_Slot: x = X1, y = Y1, w = X2, h = Y2. Only the layout's own bars
// are read or written; the other fields stay as they are.
Layout_Bars BarsFromSlot(int layout, const Placement& slot, Layout_Bars bars = {});
void BarsToSlot(int layout, const Layout_Bars& bars, Placement& slot);

// A pane's place in the layout window's client area. Width and height may come out zero or
// negative when the bars cross or the window is tiny; the platform shows such a pane empty.
struct Pane_Cell {
    int channel;
    int x, y, width, height;
};

// The cells of the layout's panes, in the order of Layout_Entry::panes, for a client area
// of clientWidth x clientHeight. Returns the number of panes. Computed wide and saturated, so
// any bar values (a damaged preferences file) give cells without overflow.
int LayoutPaneCells(int layout, const Layout_Bars& bars, int clientWidth, int clientHeight,
                    Pane_Cell cells[Channel_Count]);

// A bar at `position` is taken by a pointer coordinate within one pixel of it.
bool BarHit(int32_t position, int32_t pointer);

// Keeps a bar 50 pixels inside an extent (the client width or height). When the extent is
// below 100 the two limits cross, and a bar then ends on one of them.
int32_t ClampBar(int32_t position, int32_t extent);
// The layout's own bars clamped against the client area; the others are left as they are.
Layout_Bars ClampLayoutBars(int layout, Layout_Bars bars, int clientWidth, int clientHeight);

// Which bars a press at (x, y) takes: the bits of the layout's bars that BarHit.
int BarsTakenAt(int layout, const Layout_Bars& bars, int32_t x, int32_t y);

// The frame parts around an MDI child's client area (SM_CXFRAME, SM_CYFRAME, SM_CYCAPTION),
// and the area a placement must stay inside (Client_Width, Client_Height).
struct Child_Frame_Metrics {
    int frameWidth;
    int frameHeight;
    int captionHeight;
};
struct Placement_Limits {
    int clientWidth;
    int clientHeight;
};

// The placement rule of the MDI children. A move message gives the client origin in the
// MDI client as two unsigned 16-bit words, so an origin left of or above the area reads as
// a large number and stores 0. A size message gives the client size; the outer size and the
// position are then kept inside the limits.
void PlacementAfterMove(Placement& slot, uint16_t clientLeft, uint16_t clientTop,
                        const Child_Frame_Metrics& metrics, const Placement_Limits& limits);

// Whether a minimised window (an empty client area) keeps the placement it had, so that the
// user's size comes back when it is restored and is what the next start opens with.
enum class Minimised_Size { Stored, Kept };

// Returns false when the size was not stored (an empty client area with Minimised_Size::Kept).
bool PlacementAfterSize(Placement& slot, int clientWidth, int clientHeight,
                        const Child_Frame_Metrics& metrics, const Placement_Limits& limits,
                        Minimised_Size minimised);

// A client area of a minimised window: nothing to lay out.
inline bool ClientAreaEmpty(int clientWidth, int clientHeight) {
    return clientWidth <= 0 || clientHeight <= 0;
}

// The focus-rectangle feedback of a dragged bar: left, top, right, bottom in client pixels.
struct Bar_Feedback {
    int left, top, right, bottom;
};
Bar_Feedback VerticalBarFeedback(int32_t x, int clientHeight);
Bar_Feedback HorizontalBarFeedback(int32_t y, int clientWidth);

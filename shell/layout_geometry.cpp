// shell/layout_geometry.cpp — cells, bars and placements of the layout windows.
#include "shell/layout_geometry.h"

#include <algorithm>
#include <climits>

// The Layout_ constants index this table, so the rows must keep their order. Each row claims two
// placement slots, its own and the next for the bars: 8 and 9 for the first row. The pane lists
// must match the order in which LayoutPaneCells adds its cells.
const Layout_Entry Layout_Table[Layout_Count] = {
    {"Splitter", "Home Theatre System Configuration", 8, Bar_X1 | Bar_X2 | Bar_Y1, 6, {1, 2, 3, 4, 5, 6}},
    {"Splitter1", "Stereo System Configuration", 10, Bar_X1, 2, {1, 3}},
    {"Splitter2", "Quadro System Configuration", 12, Bar_X1 | Bar_Y1, 4, {1, 3, 4, 6}},
    {"Splitter3", "5.2 KZR System Configuration", 15, Bar_X1 | Bar_X2 | Bar_Y1, 7, {1, 2, 3, 4, 5, 6, 7}},
    {"Splitter4", "7.2 KZR System Configuration", 19, Bar_X1 | Bar_X2 | Bar_Y1 | Bar_Y2, 9,
     {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"Splitter5", "2.2 KZR System Configuration", 23, Bar_X1 | Bar_Y1, 4, {1, 3, 5, 7}},
};

namespace {

// Stored bars and sizes can be anything a file held: sums are taken in 64 bits and the
// results saturated to what an int holds.
int Saturate(int64_t value) {
    // The explicit int64_t makes clamp compare in 64 bits; without it the value and the int limits
    // would have different types and not compile.
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

struct Wide_Cell {
    int channel;
    int64_t x, y, width, height;
};

// Indexes the table unchecked, so layout must be 0 to 5. The -1 from LayoutOfSystemConfig has to
// be stopped before any call that leads here.
bool Has(int layout, int bar) { return (Layout_Table[layout].bars & bar) != 0; }

}  // namespace

// Project configurations and table rows are numbered differently: configuration 0 is row 1, and
// configuration 1 is row 0.
int LayoutOfSystemConfig(int32_t systemConfig) {
    switch (systemConfig) {
    case 0: return Layout_Stereo;
    case 1: return Layout_Home_Theatre;
    case 2: return Layout_Quadro;
    case 3: return Layout_Kzr52;
    case 4:
    case 5: return Layout_Kzr72;
    case 6: return Layout_Kzr22;
    default: return -1;
    }
}

// In a bar slot, width and height hold the positions of X2 and Y2, not sizes. For Quadro only x
// and y are read, and X2 and Y2 keep what the caller passed in.
Layout_Bars BarsFromSlot(int layout, const Placement& slot, Layout_Bars bars) {
    if (Has(layout, Bar_X1)) bars.X1 = slot.x;
    if (Has(layout, Bar_Y1)) bars.Y1 = slot.y;
    if (Has(layout, Bar_X2)) bars.X2 = slot.width;
    if (Has(layout, Bar_Y2)) bars.Y2 = slot.height;
    return bars;
}

// Must mirror the field mapping of BarsFromSlot, or saved bars would come back swapped.
void BarsToSlot(int layout, const Layout_Bars& bars, Placement& slot) {
    if (Has(layout, Bar_X1)) slot.x = bars.X1;
    if (Has(layout, Bar_Y1)) slot.y = bars.Y1;
    if (Has(layout, Bar_X2)) slot.width = bars.X2;
    if (Has(layout, Bar_Y2)) slot.height = bars.Y2;
}

int LayoutPaneCells(int layout, const Layout_Bars& bars, int clientWidth, int clientHeight,
                    Pane_Cell cells[Channel_Count]) {
    const int64_t W = clientWidth, H = clientHeight;
    const int64_t X1 = bars.X1, X2 = bars.X2, Y1 = bars.Y1, Y2 = bars.Y2;
    // With X1 200 and X2 501, M is 150. With the bars crossed, -301 gives -150 rather than -151.
    const int64_t M = (X2 - X1) / 2;   // rounds toward zero, as the halves of the middle column do
    Wide_Cell wide[Channel_Count];
    int count = 0;
    // Appends in call order, so the order of the calls below is the order of the result.
    auto cell = [&](int channel, int64_t x, int64_t y, int64_t width, int64_t height) {
        wide[count++] = {channel, x, y, width, height};
    };
    switch (layout) {
    case Layout_Stereo:
        // With X1 400 and W 800, this pane covers x 1 to 398 and the next 401 to 797, leaving 399
        // and 400 free for the bar.
        cell(1, 1, 1, X1 - 2, H - 3);
        cell(3, X1 + 1, 1, W - X1 - 3, H - 3);
        break;
    case Layout_Quadro:
    // Both layouts have the same four cells and differ only in the lower channels: 4 and 6, or 5
    // and 7.
    case Layout_Kzr22: {
        const bool quadro = layout == Layout_Quadro;
        cell(1, 1, 1, X1 - 2, Y1 - 2);
        cell(3, X1 + 1, 1, W - X1 - 3, Y1 - 2);
        cell(quadro ? 4 : 5, 1, Y1 + 2, X1 - 2, H - Y1 - 3);
        cell(quadro ? 6 : 7, X1 + 1, Y1 + 2, W - X1 - 3, H - Y1 - 3);
        break;
    }
    case Layout_Home_Theatre:
        cell(1, 1, 1, X1 - 2, Y1 - 2);
        // With X1 200 and X2 500, the middle column covers x 201 to 500 and the right one starts
        // at 503.
        cell(2, X1 + 1, 1, X2 - X1, Y1 - 2);
        cell(3, X2 + 3, 1, W - X2 - 4, Y1 - 2);
        cell(4, 1, Y1 + 2, X1 - 2, H - Y1 - 3);
        cell(5, X1 + 1, Y1 + 2, X2 - X1, H - Y1 - 3);
        cell(6, X2 + 3, Y1 + 2, W - X2 - 4, H - Y1 - 3);
        break;
    case Layout_Kzr52:
        cell(1, 1, 1, X1 - 2, Y1 - 2);
        cell(2, X1 + 1, 1, X2 - X1, Y1 - 2);
        cell(3, X2 + 3, 1, W - X2 - 4, Y1 - 2);
        cell(4, 1, Y1 + 2, X1 - 2, H - Y1 - 3);
        cell(5, X1 + 1, Y1 + 2, M, H - Y1 - 3);
        cell(6, X2 + 3, Y1 + 2, W - X2 - 4, H - Y1 - 3);
        // Channels 5 and 7 split the middle column. With X1 200 and X2 500, M is 150: channel 5
        // covers 201 to 350 and channel 7 covers 353 to 500.
        cell(7, X1 + M + 3, Y1 + 2, M - 2, H - Y1 - 3);
        break;
    case Layout_Kzr72:
        // The lower bar divides only the outer columns; the two subwoofers share the middle
        // column below the upper bar.
        cell(1, 1, 1, X1 - 2, Y1 - 2);
        cell(2, X1 + 1, 1, X2 - X1, Y1 - 2);
        cell(3, X2 + 3, 1, W - X2 - 4, Y1 - 2);
        cell(4, 1, Y2 + 2, X1 - 2, H - Y2 - 3);
        cell(5, X1 + 1, Y1 + 2, M, H - Y1 - 3);
        cell(6, X2 + 3, Y2 + 2, W - X2 - 4, H - Y2 - 3);
        cell(7, X1 + M + 3, Y1 + 2, M - 2, H - Y1 - 3);
        // The side panes fill the outer columns between the two bars. With Y1 200 and Y2 400 they
        // cover y 202 to 398, and channels 4 and 6 start at 402.
        cell(8, 1, Y1 + 2, X1 - 2, Y2 - Y1 - 3);
        cell(9, X2 + 3, Y1 + 2, W - X2 - 4, Y2 - Y1 - 3);
        break;
    // An unknown layout leaves cells untouched, so the caller must go by the returned count.
    default: return 0;
    }
    for (int i = 0; i < count; ++i)
        cells[i] = {wide[i].channel, Saturate(wide[i].x), Saturate(wide[i].y), Saturate(wide[i].width),
                    Saturate(wide[i].height)};
    return count;
}

// The strict comparisons accept 99, 100 and 101 for a bar at 100. The 64-bit copies keep p - 2 and
// p + 2 from overflowing at the ends of the int range.
bool BarHit(int32_t position, int32_t pointer) {
    const int64_t p = position, x = pointer;
    return p - 2 < x && x < p + 2;
}

int32_t ClampBar(int32_t position, int32_t extent) {
    const int64_t upper = static_cast<int64_t>(extent) - 50;
    // The upper limit is tested first, which matters for small extents: with extent 80 the limit
    // is 30, so position 60 becomes 30 but position 20 becomes 50.
    if (position > upper) return Saturate(upper);
    if (position < 50) return 50;
    return position;
}

// Each bar is clamped on its own and X1 is not compared with X2, so crossed bars stay crossed.
Layout_Bars ClampLayoutBars(int layout, Layout_Bars bars, int clientWidth, int clientHeight) {
    if (Has(layout, Bar_X1)) bars.X1 = ClampBar(bars.X1, clientWidth);
    if (Has(layout, Bar_X2)) bars.X2 = ClampBar(bars.X2, clientWidth);
    if (Has(layout, Bar_Y1)) bars.Y1 = ClampBar(bars.Y1, clientHeight);
    if (Has(layout, Bar_Y2)) bars.Y2 = ClampBar(bars.Y2, clientHeight);
    return bars;
}

// A press where bars meet takes both: with X1 100 and Y1 200, a press at 101, 199 returns Bar_X1 |
// Bar_Y1, which is 5, if the layout has both.
int BarsTakenAt(int layout, const Layout_Bars& bars, int32_t x, int32_t y) {
    int taken = 0;
    if (Has(layout, Bar_X1) && BarHit(bars.X1, x)) taken |= Bar_X1;
    if (Has(layout, Bar_X2) && BarHit(bars.X2, x)) taken |= Bar_X2;
    if (Has(layout, Bar_Y1) && BarHit(bars.Y1, y)) taken |= Bar_Y1;
    if (Has(layout, Bar_Y2) && BarHit(bars.Y2, y)) taken |= Bar_Y2;
    return taken;
}

void PlacementAfterMove(Placement& slot, uint16_t clientLeft, uint16_t clientTop,
                        const Child_Frame_Metrics& metrics, const Placement_Limits& limits) {
    // Steps from the client origin back to the outer corner. With frame parts of 8 and a caption
    // of 23, client origin 108, 131 stores 100, 100. A small origin such as 3 stores -5, which
    // PlacementAfterSize later resets to 0.
    slot.x = clientLeft - metrics.frameWidth;
    slot.y = clientTop - metrics.captionHeight - metrics.frameHeight;
    if (slot.x > limits.clientWidth) slot.x = 0;
    if (slot.y > limits.clientHeight) slot.y = 0;
}

bool PlacementAfterSize(Placement& slot, int clientWidth, int clientHeight,
                        const Child_Frame_Metrics& metrics, const Placement_Limits& limits,
                        Minimised_Size minimised) {
    // This test must come before the first write, so that a minimised window leaves the whole slot
    // as it was.
    if (minimised == Minimised_Size::Kept && ClientAreaEmpty(clientWidth, clientHeight)) return false;
    // The frame counts on both sides but the caption once: with frame parts of 8 and a caption of
    // 23, a 400 by 300 client area stores 416 by 339.
    slot.width = Saturate(static_cast<int64_t>(clientWidth) + 2 * static_cast<int64_t>(metrics.frameWidth));
    slot.height = Saturate(static_cast<int64_t>(clientHeight) + metrics.captionHeight +
                           2 * static_cast<int64_t>(metrics.frameHeight));
    if (slot.x < 0 || slot.x > limits.clientWidth) slot.x = 0;
    if (slot.y < 0 || slot.y > limits.clientHeight) slot.y = 0;
    if (slot.width > limits.clientWidth) slot.width = limits.clientWidth;
    if (slot.height > limits.clientHeight) slot.height = limits.clientHeight;
    return true;
}

// The band reaches two pixels to each side of the bar: x 100 gives 98 to 102 over the full height.
Bar_Feedback VerticalBarFeedback(int32_t x, int clientHeight) {
    return {Saturate(static_cast<int64_t>(x) - 2), 0, Saturate(static_cast<int64_t>(x) + 2), clientHeight};
}

Bar_Feedback HorizontalBarFeedback(int32_t y, int clientWidth) {
    return {1, Saturate(static_cast<int64_t>(y) - 2), clientWidth, Saturate(static_cast<int64_t>(y) + 2)};
}

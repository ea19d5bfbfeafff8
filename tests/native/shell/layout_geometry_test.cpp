// The layouts as data: pane cells of all six, the bar hit test and clamp, the bar slot, the
// configuration mapping, and the placement rule of the MDI children.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "shell/layout_geometry.h"

namespace {

// One layout with its bars and client size, and the cells in the order in which LayoutPaneCells
// must write them, because the test compares them index by index.
struct Cell_Case {
    const char* name;
    int layout;
    Layout_Bars bars;
    int width, height;
    std::vector<Pane_Cell> cells;
};

// W 800, H 700. X2 - X1 = 301 is odd: the halves of the middle column are 150 and 148 wide,
// and the right one ends one pixel short of X2 + 1.
const Layout_Bars Odd = {300, 601, 250, 480};
// X2 left of X1 and Y2 above Y1: the cells between them turn empty (zero or negative).
const Layout_Bars Crossed = {500, 401, 400, 300};

// Cells read channel, x, y, width, height, and bars read X1, X2, Y1, Y2. With X1 300 the left cell
// is X1 - 2 = 298 wide and the next starts at 301; right of X2 601 a cell starts at 604 and is 800
// - 601 - 4 = 195 wide. The split middle is 301 / 2 = 150 wide, then 148 from 301 + 150 + 2 = 453.
// Crossed bars give 401 - 500 = -99, whose half is -49, so the division rounds toward zero.
const Cell_Case Cell_Cases[] = {
    {"stereo", Layout_Stereo, Odd, 800, 700, {{1, 1, 1, 298, 697}, {3, 301, 1, 497, 697}}},
    {"quadro", Layout_Quadro, Odd, 800, 700,
     {{1, 1, 1, 298, 248}, {3, 301, 1, 497, 248}, {4, 1, 252, 298, 447}, {6, 301, 252, 497, 447}}},
    {"2.2 KZR", Layout_Kzr22, Odd, 800, 700,
     {{1, 1, 1, 298, 248}, {3, 301, 1, 497, 248}, {5, 1, 252, 298, 447}, {7, 301, 252, 497, 447}}},
    {"home theatre", Layout_Home_Theatre, Odd, 800, 700,
     {{1, 1, 1, 298, 248}, {2, 301, 1, 301, 248}, {3, 604, 1, 195, 248},
      {4, 1, 252, 298, 447}, {5, 301, 252, 301, 447}, {6, 604, 252, 195, 447}}},
    {"5.2 KZR", Layout_Kzr52, Odd, 800, 700,
     {{1, 1, 1, 298, 248}, {2, 301, 1, 301, 248}, {3, 604, 1, 195, 248}, {4, 1, 252, 298, 447},
      {5, 301, 252, 150, 447}, {6, 604, 252, 195, 447}, {7, 453, 252, 148, 447}}},
    {"7.2 KZR", Layout_Kzr72, Odd, 800, 700,
     {{1, 1, 1, 298, 248}, {2, 301, 1, 301, 248}, {3, 604, 1, 195, 248}, {4, 1, 482, 298, 217},
      {5, 301, 252, 150, 447}, {6, 604, 482, 195, 217}, {7, 453, 252, 148, 447},
      {8, 1, 252, 298, 227}, {9, 604, 252, 195, 227}}},
    {"7.2 KZR even middle", Layout_Kzr72, {300, 600, 250, 480}, 800, 700,
     {{1, 1, 1, 298, 248}, {2, 301, 1, 300, 248}, {3, 603, 1, 196, 248}, {4, 1, 482, 298, 217},
      {5, 301, 252, 150, 447}, {6, 603, 482, 196, 217}, {7, 453, 252, 148, 447},
      {8, 1, 252, 298, 227}, {9, 603, 252, 196, 227}}},
    {"7.2 KZR crossed bars", Layout_Kzr72, Crossed, 800, 700,
     {{1, 1, 1, 498, 398}, {2, 501, 1, -99, 398}, {3, 404, 1, 395, 398}, {4, 1, 302, 498, 397},
      {5, 501, 402, -49, 297}, {6, 404, 302, 395, 397}, {7, 454, 402, -51, 297},
      {8, 1, 402, 498, -103}, {9, 404, 402, 395, -103}}},
};

TEST(LayoutGeometry, PaneCellsOfEveryLayout) {
    for (const Cell_Case& c : Cell_Cases) {
        SCOPED_TRACE(c.name);
        // Nine cells are enough for the largest layout, 7.2 KZR.
        Pane_Cell cells[9];
        const int count = LayoutPaneCells(c.layout, c.bars, c.width, c.height, cells);
        // This has to stop the test, since the loop below indexes the expected cells up to count
        // and would read past the vector if count were larger.
        ASSERT_EQ(count, static_cast<int>(c.cells.size()));
        ASSERT_EQ(count, Layout_Table[c.layout].paneCount);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(cells[i].channel);
            EXPECT_EQ(cells[i].channel, c.cells[i].channel);
            // The geometry and Layout_Table must list the panes in the same order, so a change to
            // one needs the same change in the other.
            EXPECT_EQ(cells[i].channel, Layout_Table[c.layout].panes[i]);
            EXPECT_EQ(cells[i].x, c.cells[i].x);
            EXPECT_EQ(cells[i].y, c.cells[i].y);
            EXPECT_EQ(cells[i].width, c.cells[i].width);
            EXPECT_EQ(cells[i].height, c.cells[i].height);
        }
    }
}

TEST(LayoutGeometry, CellsOfBarsFromADamagedFileSaturate) {
    Pane_Cell cells[9];
    // X1 and Y2 are INT_MAX, X2 and Y1 are INT_MIN, and the window size is just as extreme, so
    // several differences leave the int range in both directions.
    const Layout_Bars wild = {INT_MAX, INT_MIN, INT_MIN, INT_MAX};
    ASSERT_EQ(LayoutPaneCells(Layout_Kzr72, wild, INT_MAX, INT_MIN, cells), 9);
    // X1 - 2 still fits an int, so it must come out exact and not be saturated.
    EXPECT_EQ(cells[0].width, INT_MAX - 2);
    EXPECT_EQ(cells[1].width, INT_MIN);   // X2 - X1 far below any int
    EXPECT_EQ(cells[2].width, INT_MAX);   // W - X2 - 4 far above
    // An index outside the table yields no cells.
    EXPECT_EQ(LayoutPaneCells(7, Odd, 800, 700, cells), 0);
}

TEST(LayoutGeometry, TableOfTheSixLayouts) {
    // The bars of a layout are kept in the slot right after its window placement, for example 8
    // and 9 for stereo or 23 and 24 for 7.2 KZR, so two placement slots may never be neighbours.
    const int slots[Layout_Count] = {8, 10, 12, 15, 19, 23};
    const char* classes[Layout_Count] = {"Splitter", "Splitter1", "Splitter2", "Splitter3", "Splitter4", "Splitter5"};
    for (int layout = 0; layout < Layout_Count; ++layout) {
        EXPECT_EQ(Layout_Table[layout].placementSlot, slots[layout]);
        EXPECT_EQ(BarSlotOf(layout), slots[layout] + 1);
        EXPECT_STREQ(Layout_Table[layout].className, classes[layout]);
    }
    EXPECT_STREQ(Layout_Table[Layout_Stereo].title, "Stereo System Configuration");
    EXPECT_STREQ(Layout_Table[Layout_Kzr72].title, "7.2 KZR System Configuration");
}

TEST(LayoutGeometry, SystemConfigOpensItsLayout) {
    // The index is the configuration number, whose order differs from that of the layouts.
    // Configurations 4 and 5 both open the 7.2 KZR window.
    const int expected[] = {Layout_Stereo, Layout_Home_Theatre, Layout_Quadro, Layout_Kzr52,
                            Layout_Kzr72,  Layout_Kzr72,        Layout_Kzr22};
    for (int config = 0; config <= 6; ++config) EXPECT_EQ(LayoutOfSystemConfig(config), expected[config]) << config;
    // Numbers outside 0 to 6 have no layout and give -1, which must not be used as an index into
    // Layout_Table.
    for (int config : {-1, 7, 100, INT_MIN, INT_MAX}) EXPECT_EQ(LayoutOfSystemConfig(config), -1) << config;
}

TEST(LayoutGeometry, BarSlotCarriesOnlyTheLayoutsOwnBars) {
    // A slot stores bars in placement fields, and the order differs from Layout_Bars: x is X1, y
    // is Y1, width is X2 and height is Y2.
    const Placement slot = {11, 22, 33, 44};
    // Four different negative values show which bars were left as they were. Stereo owns only X1,
    // so the other three must come back unchanged.
    const Layout_Bars before = {-1, -2, -3, -4};
    const Layout_Bars stereo = BarsFromSlot(Layout_Stereo, slot, before);
    EXPECT_EQ(stereo.X1, 11);
    EXPECT_EQ(stereo.X2, -2);
    EXPECT_EQ(stereo.Y1, -3);
    EXPECT_EQ(stereo.Y2, -4);
    const Layout_Bars full = BarsFromSlot(Layout_Kzr72, slot);
    EXPECT_EQ(full.X1, 11);
    EXPECT_EQ(full.Y1, 22);
    EXPECT_EQ(full.X2, 33);
    EXPECT_EQ(full.Y2, 44);

    // The old contents show which fields are written. Home theatre puts X1, Y1 and X2 into the
    // slot, and the 7 passed as Y2 must not replace the 20.
    Placement written = {0, 0, 600, 20};
    BarsToSlot(Layout_Home_Theatre, {450, 900, 440, 7}, written);
    EXPECT_EQ(written.x, 450);
    EXPECT_EQ(written.y, 440);
    EXPECT_EQ(written.width, 900);
    EXPECT_EQ(written.height, 20);   // no Y2 in this layout
}

TEST(LayoutGeometry, APointerTakesABarOnlyWithinOnePixel) {
    EXPECT_TRUE(BarHit(500, 499));
    EXPECT_TRUE(BarHit(500, 500));
    EXPECT_TRUE(BarHit(500, 501));
    EXPECT_FALSE(BarHit(500, 498));
    EXPECT_FALSE(BarHit(500, 502));
    // The distance between these two doesn't fit an int. Wrapped to 32 bits it would be -1 and
    // pass as a hit, so the comparison needs a wider type or another form.
    EXPECT_FALSE(BarHit(INT_MAX, INT_MIN));
    EXPECT_TRUE(BarHit(INT_MAX, INT_MAX));
    EXPECT_TRUE(BarHit(INT_MIN, INT_MIN + 1));

    const Layout_Bars bars = {300, 600, 250, 480};
    // The result is a bit mask, so one press at a crossing can take two bars: 301 is one pixel
    // from X1 300, and 249 is one from Y1 250.
    EXPECT_EQ(BarsTakenAt(Layout_Kzr72, bars, 301, 249), Bar_X1 | Bar_Y1);   // the crossing
    EXPECT_EQ(BarsTakenAt(Layout_Kzr72, bars, 100, 479), Bar_Y2);
    EXPECT_EQ(BarsTakenAt(Layout_Kzr72, bars, 450, 481), Bar_Y2);   // also where the bar is not drawn
    // Two pixels from both X1 and Y1 is already a miss.
    EXPECT_EQ(BarsTakenAt(Layout_Kzr72, bars, 302, 252), 0);
    EXPECT_EQ(BarsTakenAt(Layout_Stereo, bars, 600, 250), 0);   // a layout takes only its own bars
    EXPECT_EQ(BarsTakenAt(Layout_Stereo, bars, 299, 250), Bar_X1);
}

TEST(LayoutGeometry, BarsStayFiftyPixelsInside) {
    // For an extent of 800 a bar may stand from 50 to 750, both limits included.
    EXPECT_EQ(ClampBar(-30, 800), 50);
    EXPECT_EQ(ClampBar(49, 800), 50);
    EXPECT_EQ(ClampBar(50, 800), 50);
    EXPECT_EQ(ClampBar(750, 800), 750);
    EXPECT_EQ(ClampBar(751, 800), 750);
    EXPECT_EQ(ClampBar(INT_MAX, 800), 750);
    EXPECT_EQ(ClampBar(INT_MIN, 800), 50);
    // Below 100 the limits cross: above W - 50 gives W - 50, anything else 50, so a bar
    // moves between the two on successive size messages.
    EXPECT_EQ(ClampBar(60, 80), 30);
    EXPECT_EQ(ClampBar(30, 80), 50);
    EXPECT_EQ(ClampBar(50, 80), 30);
    // With extent 0 the upper limit is -50. 10 lies above it and gives -50, while -60 doesn't and
    // gives 50, so the result can lie outside the window.
    EXPECT_EQ(ClampBar(10, 0), -50);
    EXPECT_EQ(ClampBar(-60, 0), 50);
    EXPECT_EQ(ClampBar(0, INT_MIN), INT_MIN);   // W - 50 below any int saturates

    // Quadro owns X1 and Y1. X1 is held against the width, -5 becoming 50, and Y1 against the
    // height, 9999 becoming 700 - 50 = 650.
    const Layout_Bars clamped = ClampLayoutBars(Layout_Quadro, {-5, 9999, 9999, 9999}, 800, 700);
    EXPECT_EQ(clamped.X1, 50);
    EXPECT_EQ(clamped.Y1, 650);
    EXPECT_EQ(clamped.X2, 9999);   // not a bar of this layout
    EXPECT_EQ(clamped.Y2, 9999);
}

// A 4 pixel border on each side and a 19 pixel caption: a client origin lies 4 right of and 23
// below the window's corner, and a window is 8 wider and 27 higher than its client area.
constexpr Child_Frame_Metrics Metrics = {4, 4, 19};
constexpr Placement_Limits Limits = {1272, 900};

TEST(PlacementRule, MoveReadsTheClientOriginAsUnsignedWords) {
    Placement slot = {1, 2, 300, 400};
    // 104 - 4 = 100 and 223 - 4 - 19 = 200. A move changes the position only, so width and height
    // stay.
    PlacementAfterMove(slot, 104, 223, Metrics, Limits);
    EXPECT_EQ(slot.x, 100);
    EXPECT_EQ(slot.y, 200);
    EXPECT_EQ(slot.width, 300);
    EXPECT_EQ(slot.height, 400);
    // An origin left of or above the client area arrives as a large unsigned word.
    PlacementAfterMove(slot, 0xFFF6, 0xFFFF, Metrics, Limits);
    // 0xFFF6 is 65526 as an unsigned word, far beyond the width of 1272, so the position falls
    // back to 0 and not to a negative value.
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    PlacementAfterMove(slot, 1277, 924, Metrics, Limits);
    EXPECT_EQ(slot.x, 0);   // 1273 is beyond the area
    EXPECT_EQ(slot.y, 0);   // 901 is beyond the area
    // 1 - 4 = -3 and 3 - 23 = -20. Only the upper limit is tested after a move, so small negative
    // positions remain until a size message brings them back to 0, as the next test shows.
    PlacementAfterMove(slot, 1, 3, Metrics, Limits);   // just inside: the move alone keeps it
    EXPECT_EQ(slot.x, -3);
    EXPECT_EQ(slot.y, -20);
}

TEST(PlacementRule, SizeAddsTheFrameAndKeepsTheWindowInside) {
    Placement slot = {-3, -20, 0, 0};
    // 792 + 8 = 800 and 769 + 27 = 796; the negative corner left by the move becomes 0/0.
    EXPECT_TRUE(PlacementAfterSize(slot, 792, 769, Metrics, Limits, Minimised_Size::Stored));
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    EXPECT_EQ(slot.width, 800);
    EXPECT_EQ(slot.height, 796);
    slot = {2000, 1000, 0, 0};
    // The size is cut to the client area first in effect: a window as large as the area fits only
    // at 0/0, so both coordinates drop to 0.
    EXPECT_TRUE(PlacementAfterSize(slot, 5000, 5000, Metrics, Limits, Minimised_Size::Stored));
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    EXPECT_EQ(slot.width, Limits.clientWidth);
    EXPECT_EQ(slot.height, Limits.clientHeight);
}

TEST(PlacementRule, AMinimisedWindowKeepsItsPlacementOnlyWhenAsked) {
    Placement kept = {10, 20, 800, 600};
    // A client size of 0 by 0 stands for the minimised window. With Kept the call returns false
    // and leaves the slot alone, so the restored size survives.
    EXPECT_FALSE(PlacementAfterSize(kept, 0, 0, Metrics, Limits, Minimised_Size::Kept));
    EXPECT_EQ(kept.width, 800);
    EXPECT_EQ(kept.height, 600);
    Placement stored = {10, 20, 800, 600};
    EXPECT_TRUE(PlacementAfterSize(stored, 0, 0, Metrics, Limits, Minimised_Size::Stored));
    // With Stored only the frame remains: 0 + 8 wide and 0 + 27 high.
    EXPECT_EQ(stored.width, 8);
    EXPECT_EQ(stored.height, 27);
}

TEST(LayoutGeometry, FeedbackRectanglesOfTheBars) {
    // The rectangle reaches two pixels to either side of the bar and runs along the whole height.
    const Bar_Feedback v = VerticalBarFeedback(300, 700);
    EXPECT_EQ(v.left, 298);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, 302);
    EXPECT_EQ(v.bottom, 700);
    // The horizontal one starts at 1 and not at 0, and a bar outside the window isn't clamped
    // here: -40 gives -42 to -38.
    const Bar_Feedback h = HorizontalBarFeedback(-40, 800);
    EXPECT_EQ(h.left, 1);
    EXPECT_EQ(h.top, -42);
    EXPECT_EQ(h.right, 800);
    EXPECT_EQ(h.bottom, -38);
}

}  // namespace

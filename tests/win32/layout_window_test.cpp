// Layout windows on the real start-up: the Stereo layout at start, every opener with its
// panes in their cells, bars dragged with the mouse messages, closing, the placement slot,
// and the panes' own handles and painting.
#include "frame_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "network/win32/glyphs.h"
#include "network/network.h"
#include "network/win32/pane_paint.h"
#include "driverdata/pane_record.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"

namespace {

// Checks the layout windows on a started frame, through the program's own global tables of layout
// windows, panes and saved placements. A test opens a layout, sends it messages and then compares
// the real pane windows with the cells computed from the layout's current bars. Since the tables
// are global, the helpers close the open layouts before opening another, and tests that change a
// global flag set it again before they end. The painting tests draw into a memory bitmap instead
// of a window, so single pixels and the objects left selected in the device context can be
// examined.
class LayoutTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so the tests can rely
        // on the frame, the MDI client and the start-up layout being there.
        ASSERT_TRUE(Start());
    }

    static void CloseAllLayouts() {
        // The loop works on a copy of each handle, so the table entry may be cleared while the
        // window is being destroyed. The message is sent, not posted, so the window procedures
        // have run before the next handle is taken.
        for (HWND layout : Layout_Windows)
            if (layout) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(layout), 0);
    }

    // Closes whatever is open first, because the pane handles sit in one table indexed by channel
    // and shared by the layouts. The handle is read back from the table, so an opener that fails
    // to register its window shows up as a null result.
    static HWND Open(int layout) {
        CloseAllLayouts();
        OpenLayout(layout);
        return Layout_Windows[layout];
    }

    static SIZE ClientSize(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        return {client.right, client.bottom};
    }

    // A pane's rectangle in its layout's client coordinates.
    static RECT PaneRect(HWND pane) {
        RECT rect{};
        GetWindowRect(pane, &rect);
        // The null source window means screen coordinates. The rectangle is passed as two points,
        // its top left and bottom right corners, which are converted together.
        MapWindowPoints(nullptr, GetParent(pane), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // Every pane of the layout sits in the cell its current bars give it; no other pane exists.
    static void ExpectPanesInTheirCells(int layout) {
        HWND window = Layout_Windows[layout];
        const SIZE client = ClientSize(window);
        Pane_Cell cells[9];
        // The expected cells come from the program's own cell function, fed with the live bars and
        // client size. This proves that the windows follow that function, not that its arithmetic
        // is right; tests needing that compare against numbers.
        const int count = LayoutPaneCells(layout, CurrentLayoutBars(layout), client.cx, client.cy, cells);
        // A failed assertion leaves only this helper, and the calling test goes on. It also stops
        // the loop below from running on an unexpected number of cells.
        ASSERT_EQ(count, Layout_Table[layout].paneCount);
        std::vector<bool> shown(9, false);
        for (int i = 0; i < count; ++i) {
            const Pane_Cell& cell = cells[i];
            SCOPED_TRACE(cell.channel);
            HWND pane = Pane_Windows[cell.channel - 1];
            ASSERT_TRUE(IsWindow(pane));
            EXPECT_EQ(GetParent(pane), window);
            const RECT rect = PaneRect(pane);
            EXPECT_EQ(rect.left, cell.x);
            EXPECT_EQ(rect.top, cell.y);
            // A cell squeezed between bars can come out with a negative size, which a window
            // cannot have: a computed width of -4 is expected as 0.
            EXPECT_EQ(rect.right - rect.left, std::max(cell.width, 0));
            EXPECT_EQ(rect.bottom - rect.top, std::max(cell.height, 0));
            shown[cell.channel - 1] = true;
        }
        // Channels count from 1 and the table from 0, so pane k is entry k - 1. Entries without a
        // cell must be null, which catches handles left over from a layout closed earlier.
        for (int k = 1; k <= 9; ++k) {
            if (!shown[k - 1]) {
                EXPECT_EQ(Pane_Windows[k - 1], nullptr) << "pane " << k;
            }
        }
    }

    // Packs the position as two signed 16-bit halves, as real mouse messages do, so a point left
    // of or above the window survives: -30 travels as 0xFFE2 and is read back as -30. Sending
    // directly means the handler has finished on return and the real cursor plays no part.
    static LRESULT Mouse(HWND window, UINT message, WPARAM buttons, int x, int y) {
        return SendMessageA(window, message, buttons,
                            MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
    }
};

std::string ClassOf(HWND window) {
    // Starts as an empty string, so a failed call gives a class name that matches none of the
    // expected ones.
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

TEST_F(LayoutTest, StartUpOpensTheStereoLayoutWithPanesOneAndThree) {
    HWND stereo = Layout_Windows[Layout_Stereo];
    ASSERT_TRUE(IsWindow(stereo));
    EXPECT_EQ(GetParent(stereo), Mdi_Client);
    EXPECT_EQ(ClassOf(stereo), "Splitter1");
    EXPECT_EQ(WindowText(stereo), "Stereo System Configuration");
    for (int layout = 0; layout < Layout_Count; ++layout) {
        if (layout != Layout_Stereo) {
            EXPECT_EQ(Layout_Windows[layout], nullptr);
        }
    }
    EXPECT_EQ(ClassOf(Pane_Windows[0]), "Pane 1");
    EXPECT_EQ(WindowText(Pane_Windows[0]), "Child 1");
    EXPECT_EQ(ClassOf(Pane_Windows[2]), "Pane 3");
    EXPECT_EQ(WindowText(Pane_Windows[2]), "Child 3");
    EXPECT_EQ(CurrentLayoutBars(Layout_Stereo).X1, 500);   // the default bar slot 11
    ExpectPanesInTheirCells(Layout_Stereo);
    // The default placement slot 10, in MDI-client coordinates.
    const RECT rect = PaneRect(stereo);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
}

TEST_F(LayoutTest, EachOpenerCreatesItsWindowAndPanesAndClosingClearsThem) {
    // Indexed by layout number, so the order must follow the layout constants.
    const char* classes[Layout_Count] = {"Splitter", "Splitter1", "Splitter2", "Splitter3", "Splitter4", "Splitter5"};
    for (int layout = 0; layout < Layout_Count; ++layout) {
        SCOPED_TRACE(layout);
        HWND window = Open(layout);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(ClassOf(window), classes[layout]);
        EXPECT_EQ(WindowText(window), Layout_Table[layout].title);
        ExpectPanesInTheirCells(layout);
        // Sent rather than posted, so the window and its panes are already gone when the next
        // lines look at the tables.
        SendMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(Layout_Windows[layout], nullptr);
        for (HWND pane : Pane_Windows) EXPECT_EQ(pane, nullptr);
    }
}

TEST_F(LayoutTest, NamedOpenersAndTheSystemConfigMapping) {
    // Also indexed by layout number: each named opener must fill the table entry at its own
    // position and return 0.
    int (*const openers[Layout_Count])() = {OpenHomeTheatreLayout, OpenStereoLayout, OpenQuadroLayout,
                                            OpenKzr52Layout,       OpenKzr72Layout,  OpenKzr22Layout};
    for (int layout = 0; layout < Layout_Count; ++layout) {
        CloseAllLayouts();
        EXPECT_EQ(openers[layout](), 0);
        EXPECT_TRUE(IsWindow(Layout_Windows[layout])) << layout;
    }
    // Two system configurations share one layout, and the return value is the layout opened, not
    // the configuration passed in.
    for (int config : {4, 5}) {
        CloseAllLayouts();
        EXPECT_EQ(OpenSystemLayout(config), Layout_Kzr72);
        EXPECT_TRUE(IsWindow(Layout_Windows[Layout_Kzr72]));
    }
    CloseAllLayouts();
    // Values outside the mapping return -1 and must open nothing, which the empty table afterwards
    // confirms.
    EXPECT_EQ(OpenSystemLayout(7), -1);
    EXPECT_EQ(OpenSystemLayout(-1), -1);
    for (HWND layout : Layout_Windows) EXPECT_EQ(layout, nullptr);
}

TEST_F(LayoutTest, DraggingABarMovesThePanesOnReleaseAndKeepsItsSlot) {
    HWND window = Open(Layout_Kzr72);
    ASSERT_TRUE(window);
    // The bars are copied, so they keep the values from before the drag, while the slot below is a
    // reference and shows each change as it happens.
    const Layout_Bars start = CurrentLayoutBars(Layout_Kzr72);
    const Placement& barSlot = Window_Placements[BarSlotOf(Layout_Kzr72)];
    const RECT paneBefore = PaneRect(Pane_Windows[0]);

    // One pixel right of X1, away from the horizontal bars.
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, start.X1 + 1, 20);
    EXPECT_EQ(GetCapture(), window);
    // The press was one pixel off the bar, yet the bar lands exactly on the pointer's x: no grab
    // offset is kept.
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON, start.X1 - 60, 25);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr72).X1, start.X1 - 60);
    EXPECT_EQ(barSlot.x, start.X1 - 60);
    EXPECT_EQ(PaneRect(Pane_Windows[0]).right, paneBefore.right);   // the panes wait for the release
    Mouse(window, WM_LBUTTONUP, 0, start.X1 - 60, 25);
    EXPECT_NE(GetCapture(), window);
    // Pane 1 ends two pixels short of the bar's position, so a bar at 440 leaves it 438 wide.
    EXPECT_EQ(PaneRect(Pane_Windows[0]).right - PaneRect(Pane_Windows[0]).left, start.X1 - 60 - 2);
    ExpectPanesInTheirCells(Layout_Kzr72);

    // Two pixels away takes nothing.
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, start.X1 - 60 + 2, 20);
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON, 200, 20);
    Mouse(window, WM_LBUTTONUP, 0, 200, 20);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr72).X1, start.X1 - 60);
}

TEST_F(LayoutTest, ShiftHeldLeavesTheBarButTheReleaseStillLaysOut) {
    HWND window = Open(Layout_Kzr72);
    const Layout_Bars start = CurrentLayoutBars(Layout_Kzr72);
    // A copy this time, because the test compares the slot with its earlier state.
    const Placement slotBefore = Window_Placements[BarSlotOf(Layout_Kzr72)];
    // A pane moved out of its cell comes back with the release.
    MoveWindow(Pane_Windows[8], 0, 0, 10, 10, FALSE);
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, start.X2, 20);
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, start.X2 + 50, 20);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr72).X2, start.X2);
    // The slot's fields hold bar positions, not a rectangle: x is X1, y is Y1 and width is X2, so
    // an unmoved X2 means an unchanged width.
    EXPECT_EQ(Window_Placements[BarSlotOf(Layout_Kzr72)].width, slotBefore.width);
    Mouse(window, WM_LBUTTONUP, MK_SHIFT, start.X2 + 50, 20);
    ExpectPanesInTheirCells(Layout_Kzr72);

    // The second press of a double click on a bar arrives as a double click, which starts no drag.
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, start.X2, 20);
    // The first click is released in full, so a bar that moves afterwards could only have been
    // taken by the double click.
    Mouse(window, WM_LBUTTONUP, 0, start.X2, 20);
    Mouse(window, WM_LBUTTONDBLCLK, MK_LBUTTON, start.X2, 20);
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON, start.X2 + 50, 20);
    Mouse(window, WM_LBUTTONUP, 0, start.X2 + 50, 20);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr72).X2, start.X2);
}

TEST_F(LayoutTest, PressAtACrossingDragsBothBarsAndOutsideTheWindowClampsToFifty) {
    HWND window = Open(Layout_Quadro);
    const Layout_Bars start = CurrentLayoutBars(Layout_Quadro);
    const Placement& barSlot = Window_Placements[BarSlotOf(Layout_Quadro)];
    // One pixel off in both directions, which is within reach of both bars, so a single press
    // takes the vertical and the horizontal one together.
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, start.X1 - 1, start.Y1 + 1);
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON, -30, -40);
    EXPECT_EQ(barSlot.x, -30);
    EXPECT_EQ(barSlot.y, -40);
    Mouse(window, WM_LBUTTONUP, 0, -30, -40);
    // The limit is applied by the time the button is released: -30 and -40 both end at 50, the
    // least distance from the left and top edges.
    EXPECT_EQ(CurrentLayoutBars(Layout_Quadro).X1, 50);
    EXPECT_EQ(CurrentLayoutBars(Layout_Quadro).Y1, 50);
    EXPECT_EQ(barSlot.x, -30);   // the slot keeps what was dragged; the clamp is the window's
    ExpectPanesInTheirCells(Layout_Quadro);

    // Beyond the right and bottom edges: W - 50 and H - 50.
    const SIZE client = ClientSize(window);
    // Both bars now stand at 50 after the clamp above, so this press takes the crossing again.
    Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, 50, 50);
    Mouse(window, WM_MOUSEMOVE, MK_LBUTTON, client.cx + 100, client.cy + 100);
    Mouse(window, WM_LBUTTONUP, 0, client.cx + 100, client.cy + 100);
    // In a client area 600 wide the pointer goes to 700 and the bar ends at 550.
    EXPECT_EQ(CurrentLayoutBars(Layout_Quadro).X1, client.cx - 50);
    EXPECT_EQ(CurrentLayoutBars(Layout_Quadro).Y1, client.cy - 50);
}

TEST_F(LayoutTest, ANewWindowStartsFromTheSavedBarsAndClampsThem) {
    // Must be written before the window opens, since the bars are read from the slot at creation.
    // X1 is far beyond the right edge and Y1 is above the top, so both limits are exercised at
    // once.
    Window_Placements[BarSlotOf(Layout_Kzr22)] = {100000, -7, 1, 2};
    HWND window = Open(Layout_Kzr22);
    const SIZE client = ClientSize(window);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr22).X1, client.cx - 50);
    EXPECT_EQ(CurrentLayoutBars(Layout_Kzr22).Y1, 50);
    // Opening clamps the window's own bars and does not write the result back to the slot.
    EXPECT_EQ(Window_Placements[BarSlotOf(Layout_Kzr22)].x, 100000);
    ExpectPanesInTheirCells(Layout_Kzr22);
}

TEST_F(LayoutTest, MovesAndSizesKeepThePlacementSlotAndMinimisingLeavesItAlone) {
    HWND window = Layout_Windows[Layout_Stereo];
    const Placement& slot = Window_Placements[Layout_Table[Layout_Stereo].placementSlot];
    // Moving a window of the same thread delivers its move and size messages before the call
    // returns, so the slot can be read straight away.
    MoveWindow(window, 40, 30, 700, 500, TRUE);
    EXPECT_EQ(slot.x, 40);
    EXPECT_EQ(slot.y, 30);
    EXPECT_EQ(slot.width, 700);
    EXPECT_EQ(slot.height, 500);
    ExpectPanesInTheirCells(Layout_Stereo);

    const Layout_Bars bars = CurrentLayoutBars(Layout_Stereo);
    const RECT pane = PaneRect(Pane_Windows[0]);
    // A minimised window also gets a size message, with next to no client area. Treating it as a
    // normal resize would clamp the bars to that area and save the tiny size, and the restore
    // below would then bring back a different layout.
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(slot.width, 700);
    EXPECT_EQ(slot.height, 500);
    EXPECT_EQ(CurrentLayoutBars(Layout_Stereo).X1, bars.X1);
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(CurrentLayoutBars(Layout_Stereo).X1, bars.X1);
    EXPECT_EQ(PaneRect(Pane_Windows[0]).right, pane.right);
    EXPECT_EQ(slot.width, 700);
}

TEST_F(LayoutTest, PanePaintWritesTheNodeParametersIntoItsOwnRecord) {
    Pane_Record& front = *Pane_Records[0];
    // -99 is a marker that painting would replace, so its presence or absence later tells whether
    // the pane was painted.
    front.Element_Table[8][Param_Output_Node] = -99;
    front.Element_Table[0][Param_Input_Node] = -99;
    // A different channel in the Work_Network changes nothing of what pane 1 shows.
    Work_Element_Count = 0;
    InvalidateRect(Pane_Windows[0], nullptr, TRUE);
    // Forces the paint at once, without going through the message queue.
    UpdateWindow(Pane_Windows[0]);
    EXPECT_EQ(front.Element_Table[0][Param_Input_Node], static_cast<float>(front.Element_Layout[0][Layout_Node1]));
    EXPECT_EQ(front.Element_Table[8][Param_Output_Node], 7.0f);   // Out1 between nodes 7 and 5 (ground)

    // Invalidating the layout window repaints its panes too.
    front.Element_Table[8][Param_Output_Node] = -99;
    InvalidateRect(Layout_Windows[Layout_Stereo], nullptr, TRUE);
    // Here the paints of the panes are left to the message queue, so it has to be emptied before
    // the record is read.
    PumpMessages();
    EXPECT_EQ(front.Element_Table[8][Param_Output_Node], 7.0f);

    // While audio runs the pane does not paint; closing it still clears its handle.
    front.Element_Table[8][Param_Output_Node] = -99;
    // Stays set through the close below, so the handles are shown to be cleared even while
    // painting is suppressed.
    Engine_Running = 1;
    InvalidateRect(Pane_Windows[0], nullptr, TRUE);
    UpdateWindow(Pane_Windows[0]);
    EXPECT_EQ(front.Element_Table[8][Param_Output_Node], -99.0f);
    SendMessageA(Layout_Windows[Layout_Stereo], WM_CLOSE, 0, 0);
    EXPECT_EQ(Pane_Windows[0], nullptr);
    EXPECT_EQ(Pane_Windows[2], nullptr);
    EXPECT_EQ(Layout_Windows[Layout_Stereo], nullptr);
    // The flag is global and would keep panes from painting in later tests. The checks above are
    // non-fatal, so this line is reached even when one of them fails.
    Engine_Running = 0;
}

// ---- painting on a bitmap of our own ----

class Bitmap {
public:
    Bitmap(int width, int height) : width_(width), height_(height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from top to bottom, so pixel (x, y) is at y * width
        // + x. At 32 bits a pixel the rows need no padding, which that index also relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        ReleaseDC(nullptr, screen);
        // The object selected before is kept because the destructor has to put it back.
        previous_ = SelectObject(dc_, bitmap_);
        Fill(0x00C8E0F0);
    }
    ~Bitmap() {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back in first, then the bitmap and the context are released.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // The multiplication wraps in 32 bits and the shift leaves 24, so only the colour bytes vary:
    // with 0x00C8E0F0, pixel 0 keeps that value and pixel 1 becomes 0x0056D789.
    void Fill(uint32_t colour) {
        // A pattern, so that a drawing in any colour shows.
        for (int i = 0; i < width_ * height_; ++i) bits_[i] = colour ^ static_cast<uint32_t>(i * 2654435761u >> 8);
        GdiFlush();
    }
    std::vector<uint32_t> Pixels() {
        // GDI may hold drawing calls back in a batch; reading the memory directly is only valid
        // once they have been flushed.
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
    }
    COLORREF At(int x, int y) {
        GdiFlush();
        const uint32_t p = bits_[y * width_ + x] & 0xFFFFFF;
        // The bitmap stores red in the high colour byte and a COLORREF stores it in the low one,
        // so the channels are swapped here: 0x0000A400 becomes RGB(0, 164, 0). The position must
        // lie inside the bitmap.
        return RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF);
    }
    HDC Dc() const { return dc_; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    // Points into the bitmap's own memory, which goes away with the bitmap and is not freed
    // separately.
    uint32_t* bits_ = nullptr;
};

TEST_F(LayoutTest, AnOutlineDrawnTwiceInNotXorLeavesTheBitmapAsItWas) {
    Bitmap bitmap(120, 120);
    const std::vector<uint32_t> before = bitmap.Pixels();
    // This mode writes NOT (pen XOR screen), which undoes itself when applied twice with the same
    // pen. It only works out if both drawings touch exactly the same pixels, which is what the
    // comparison proves for each kind.
    SetROP2(bitmap.Dc(), R2_NOTXORPEN);
    for (int32_t kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        DrawDiagramSymbol(kind, bitmap.Dc(), 50, 50);
        EXPECT_NE(bitmap.Pixels(), before);
        DrawDiagramSymbol(kind, bitmap.Dc(), 50, 50);
        EXPECT_EQ(bitmap.Pixels(), before);
    }
}

TEST_F(LayoutTest, KindsWithoutAGlyphDrawNothing) {
    Bitmap bitmap(120, 120);
    const std::vector<uint32_t> before = bitmap.Pixels();
    // The values just outside 1 to 6 on either side, and a negative one.
    for (int32_t kind : {0, 7, -1}) {
        DrawPaletteSymbol(kind, bitmap.Dc(), 50, 50);
        DrawDiagramSymbol(kind, bitmap.Dc(), 50, 50);
    }
    EXPECT_EQ(bitmap.Pixels(), before);
}

TEST_F(LayoutTest, DriverGlyphInAGreenPenHasGreenLeadsAndABlackBody) {
    Bitmap bitmap(120, 120);
    HGDIOBJ previous = SelectObject(bitmap.Dc(), Gdi_Pen_Green_2);
    // Drawn from y = 20, so the points sampled below lie 5, 20 and 35 pixels down the symbol, and
    // the edge point 10 down and 12 to the right.
    DrawPaletteSymbol(Kind_Output, bitmap.Dc(), 50, 20);
    SelectObject(bitmap.Dc(), previous);
    EXPECT_EQ(bitmap.At(50, 25), RGB(0, 164, 0));        // the upper lead
    EXPECT_EQ(bitmap.At(50, 55), RGB(0, 164, 0));        // the lower lead
    EXPECT_EQ(bitmap.At(45, 40), RGB(0, 0, 0));          // the plate's line at x - 5
    EXPECT_EQ(bitmap.At(62, 30), RGB(0, 0, 0));          // the rectangle's edge
    EXPECT_EQ(GetCurrentObject(bitmap.Dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(bitmap.Dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST_F(LayoutTest, PaletteHasSixCellsOfFortyPixels) {
    Bitmap bitmap(60, 260);
    // Makes the fill of the cells known, so that the interior pixel checked at the end is white
    // and not the bitmap's pattern.
    SelectObject(bitmap.Dc(), GetStockObject(WHITE_BRUSH));
    DrawComponentPalette(bitmap.Dc());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bitmap.At(0, 40 * i + 5), RGB(0, 0, 0)) << i;    // left border
        EXPECT_EQ(bitmap.At(10, 40 * i), RGB(0, 0, 0)) << i;       // top border
        // A cell covers x from 0 to 39, so its right border is on 39. Vertically, cell 5 starts at
        // 200, which keeps all six within the bitmap's 260 rows.
        EXPECT_EQ(bitmap.At(39, 40 * i + 5), RGB(0, 0, 0)) << i;   // right border
    }
    EXPECT_EQ(bitmap.At(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetCurrentObject(bitmap.Dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
}

TEST_F(LayoutTest, PaneRasterDotsOnlyWhenAsked) {
    HWND pane = Pane_Windows[2];
    RECT client{};
    GetClientRect(pane, &client);
    // Sized as the pane's client area, so the sheet is painted at the same size as in the window.
    Bitmap bitmap(client.right, client.bottom);
    Show_Raster = 1;
    PaintPane(3, pane, bitmap.Dc());
    EXPECT_EQ(bitmap.At(10, 10), RGB(112, 112, 112));
    EXPECT_EQ(bitmap.At(0, 0), RGB(0, 0, 0));                        // the sheet's outline
    EXPECT_EQ(bitmap.At(11, 10), RGB(255, 255, 255));
    Show_Raster = 0;
    PaintPane(3, pane, bitmap.Dc());
    EXPECT_EQ(bitmap.At(10, 10), RGB(255, 255, 255));
    // Leaves the global switch on for the tests that follow.
    Show_Raster = 1;
}

// A record as a damaged project file could hold it goes through the whole paint.
TEST_F(LayoutTest, PaneOfAHostileRecordPaintsWithinItsTables) {
    Pane_Record& r = *Pane_Records[0];
    // Fills the part before the correction data with huge values: an integer reads as 0x7F7F7F7F
    // and a float as about 3.4e38. The names that follow are filled without a terminating zero, so
    // a reader has to stop at the field's size.
    std::memset(&r, 0x7F, offsetof(Pane_Record, Correction));
    std::memset(r.Driver_Names, 'N', sizeof r.Driver_Names);
    r.Wire_Count = 1000;
    r.Element_Count = 1000;
    const int32_t kinds[] = {Kind_Output, Kind_Input, Kind_Filter, 99, Kind_Room_Eq, Kind_Ground, Kind_Joint, 1000};
    // Slots divisible by 6 keep both coordinates sensible, such as slot 6 at (46, 60), so some
    // symbols really are drawn. Elsewhere x or y lies 15 short of the integer limit, where adding
    // a small offset would overflow.
    for (int slot = 0; slot < Max_Elements; ++slot) {
        int32_t* e = r.Element_Layout[slot];
        e[Layout_Kind] = kinds[slot % 8];
        e[Layout_X1] = slot % 2 ? 0x7FFFFFF0 : 40 + slot;
        e[Layout_Y1] = slot % 3 ? -0x7FFFFFF0 : 60;
    }
    HWND pane = Pane_Windows[0];
    RECT client{};
    GetClientRect(pane, &client);
    Bitmap bitmap(client.right, client.bottom);
    EXPECT_EQ(PaintPane(1, pane, bitmap.Dc()), 0);
    // The record claims 1000 elements, but the labels must stop at the size of the table.
    EXPECT_EQ(DrawPaneElementLabels(1, bitmap.Dc()), Max_Elements);
    EXPECT_EQ(GetCurrentObject(bitmap.Dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // The same record once more, this time through the window's own paint message.
    InvalidateRect(pane, nullptr, TRUE);
    UpdateWindow(pane);
}

TEST_F(LayoutTest, ToolChecksFollowTheTool) {
    HWND dialog = CreateWindowExA(0, "STATIC", "tools", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    const int ids[] = {1002, 1007, 1008, 1016};
    for (int id : ids)
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_CHECKBOX, 0, 0, 20, 20, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    const struct {
        int32_t tool;
        int checked;
    } cases[] = {{Tool_Move, 1007}, {Tool_Draw, 1002}, {Tool_Wipe_Wire, 1016}, {Tool_Wipe_Comp, 1008}, {3, 0}};
    for (const auto& c : cases) {
        // Checks all the boxes first, so the call has to clear the wrong ones as well as set the
        // right one. For tool 3 the expected id is 0, which no box has, so all must end up
        // cleared.
        for (int id : ids) CheckDlgButton(dialog, id, BST_CHECKED);
        Editor_Tool_Mode = c.tool;
        SetEditToolChecks(dialog);
        for (int id : ids) {
            const UINT expected = id == c.checked ? BST_CHECKED : BST_UNCHECKED;
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), expected) << c.tool << " " << id;
        }
    }
    // A missing dialog is accepted and returns 0.
    EXPECT_EQ(SetEditToolChecks(nullptr), 0);
    DestroyWindow(dialog);
    Editor_Tool_Mode = Tool_Draw;
}

}  // namespace

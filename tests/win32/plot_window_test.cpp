// The frequency-response plot window and its chart, painted from a solved channel, and the
// Plot Control dialog run as the user meets it.
#include "frame_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "network/axes.h"
#include "network/chart.h"
#include "network/check.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/win32/plot_window.h"
#include "network/solver.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"
#include "support/solved_channel.h"

namespace {

// GetWindowRect answers in screen coordinates, while MoveWindow on a child and the stored
// placements count from the MDI client's corner. A RECT is laid out as two POINTs, so mapping 2
// points from the screen (null) to Mdi_Client converts both corners at once.
RECT RectInMdiClient(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, Mdi_Client, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Tests run against the started program and share its globals: the plot window, its size in
// Spl_Plot_Size, the curve store and the control flags. Most paint into a canvas through
// PaintFrequencyPlot and compare its pixels with positions asked from the chart code or measured
// from the edges.
class PlotWindowTest : public FrameTest {
protected:
    // The base fixture goes first, then the program starts, then the queue is emptied so that the
    // plot window has had its first paint before a test reads its caption. Message boxes recorded
    // up to here are dropped. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
    }

    // What the channel buttons of the System Design dialog do for Front Left, on axes built
    // as a player dialog builds them.
    static void SolveChannel1() {
        // A failed ASSERT returns from this helper and not from the test that called it, though
        // the test is still marked failed.
        ASSERT_TRUE(SolveFrontLeftChannel());
    }

    // Reads the size and frequency range at the moment of the call, so take the geometry after the
    // window has been moved or Spl_Plot_Size changed, and use it with a canvas of that same size.
    static Chart_Geometry WindowGeometry() {
        return MakeChartGeometry(Spl_Plot_Size[0], Spl_Plot_Size[1], Plot_Start_Freq_Index, Plot_Stop_Freq_Index);
    }

    // The drawn point of a record's bin k: its column's x and its value's y.
    static POINT PointOfBin(int record, int k, bool phase) {
        // A bin belongs to the first column whose frequency lies strictly above it. With columns
        // at 100, 200 and 300 Hz, a 200 Hz bin gets column 2, since 200 is not above 200. A bin
        // above the whole grid ends at Screen_Grid_Size, one past the last column.
        const Chart_Geometry g = WindowGeometry();
        int column = 0;
        while (column < Screen_Grid_Size && !(Screen_Frequency_Grid[column] > Bin_Frequency[k])) ++column;
        const float value = Plot_Curves[record][k];
        return {ColumnToX(g, column), phase ? PhaseToY(g, value) : SplToY(g, 5, value)};
    }

    // Takes the bins as evenly spaced from 0 Hz, with the step read from bins 1 and 2. With a step
    // of 2.5 Hz, 200 Hz would be bin 80; a frequency between two bins goes to the nearer one.
    static int BinNear(double hz) { return static_cast<int>(std::lround(hz / (Bin_Frequency[2] - Bin_Frequency[1]))); }
};

TEST_F(PlotWindowTest, TheNormalStartOpensThePlotWindowAtSlot7) {
    ASSERT_NE(Spl_Plot_Window, nullptr);
    ASSERT_TRUE(IsWindow(Spl_Plot_Window));
    char className[64] = "";
    GetClassNameA(Spl_Plot_Window, className, sizeof className);
    EXPECT_STREQ(className, "SPL_Plotting");
    EXPECT_EQ(GetParent(Spl_Plot_Window), Mdi_Client);
    WNDCLASSA plotClass{};
    ASSERT_TRUE(GetClassInfoA(App_Instance, "SPL_Plotting", &plotClass));
    EXPECT_EQ(plotClass.lpfnWndProc, SplPlotWndProc);
    EXPECT_EQ(plotClass.hbrBackground, Child_Background_Brush);

    const RECT rect = RectInMdiClient(Spl_Plot_Window);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 900);
    EXPECT_EQ(rect.bottom - rect.top, 500);
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. They are
    // smaller than the 900 by 500 checked above, which includes caption and borders.
    GetClientRect(Spl_Plot_Window, &client);
    EXPECT_EQ(Spl_Plot_Size[0], client.right);
    EXPECT_EQ(Spl_Plot_Size[1], client.bottom);
    // The first paint put the output layout into the caption (16 outputs by default).
    EXPECT_EQ(Output_Layout, 1);
    EXPECT_EQ(WindowText(Spl_Plot_Window), "Sorvanti Frequency Domain, 16 Outputs");
}

TEST_F(PlotWindowTest, MoveAndSizeKeepSlot7AndResetTheCaption) {
    // The slot holds the outer rectangle, rebuilt from the client area and these metrics. With a
    // frame of 4 and a caption of 19, a client origin of 34, 63 gives 30, 40. The expectations
    // repeat that sum instead of using the numbers given to MoveWindow, so they also hold where
    // the real border is wider than the metrics say.
    const int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    MoveWindow(Spl_Plot_Window, 30, 40, 640, 420, TRUE);
    // Read before the next paint: the move leaves the bare title, and painting adds the output
    // layout to it again.
    EXPECT_EQ(WindowText(Spl_Plot_Window), "Sorvanti Frequency Domain");
    RECT client;
    GetClientRect(Spl_Plot_Window, &client);
    POINT origin{0, 0};
    MapWindowPoints(Spl_Plot_Window, Mdi_Client, &origin, 1);
    // A reference, so the checks after later moves see the slot's new values.
    const Placement& slot = Window_Placements[Spl_Plot_Slot];
    EXPECT_EQ(slot.x, origin.x - frameX);
    EXPECT_EQ(slot.y, origin.y - caption - frameY);
    EXPECT_EQ(slot.width, client.right + 2 * frameX);
    EXPECT_EQ(slot.height, client.bottom + caption + 2 * frameY);
    EXPECT_EQ(Spl_Plot_Size[0], client.right);
    EXPECT_EQ(Spl_Plot_Size[1], client.bottom);

    // Gets the pending paint out of the way first. The caption follows Output_Layout at paint
    // time, so changing the global shows nothing until the window is invalidated and painted
    // again.
    UpdateWindow(Spl_Plot_Window);
    const int layout = Output_Layout;
    Output_Layout = 2;
    InvalidateRect(Spl_Plot_Window, nullptr, TRUE);
    UpdateWindow(Spl_Plot_Window);
    EXPECT_EQ(WindowText(Spl_Plot_Window), "Sorvanti Frequency Domain, 8 Outputs + SPDIF");
    // The layout is a program global and is put back by hand; the checks above are EXPECTs, so a
    // failure there still reaches this line.
    Output_Layout = layout;

    // Dragged past the top-left corner: the origin's unsigned words read large and become 0.
    MoveWindow(Spl_Plot_Window, -200, -100, 640, 420, TRUE);
    // An x of -196, for example, reads as 65340 in an unsigned 16-bit word.
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    EXPECT_EQ(WindowText(Spl_Plot_Window), "Sorvanti Frequency Domain");
    // Larger than the client area: the size is clamped to it.
    MoveWindow(Spl_Plot_Window, 0, 0, Client_Width + 300, Client_Height + 300, TRUE);
    EXPECT_EQ(slot.width, Client_Width);
    EXPECT_EQ(slot.height, Client_Height);

    // A closed window opens again where slot 7 says.
    MoveWindow(Spl_Plot_Window, 50, 60, 700, 450, TRUE);
    // A copy this time, because opening the window again may write to the slot that the reference
    // shows.
    const Placement kept = slot;
    // An MDI child is closed through its MDI client. SendMessage returns after the window is gone,
    // so the cleared handle can be checked at once.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Spl_Plot_Window), 0);
    EXPECT_EQ(Spl_Plot_Window, nullptr);
    OpenSplPlotWindow();
    ASSERT_NE(Spl_Plot_Window, nullptr);
    const RECT reopened = RectInMdiClient(Spl_Plot_Window);
    EXPECT_EQ(reopened.left, kept.x);
    EXPECT_EQ(reopened.top, kept.y);
    EXPECT_EQ(reopened.right - reopened.left, kept.width);
    EXPECT_EQ(reopened.bottom - reopened.top, kept.height);
}

TEST_F(PlotWindowTest, SystemDesignOpensAClosedPlotWindowAndRepaintsAnOpenOne) {
    HWND open = Spl_Plot_Window;
    // Empties the update region, so that a region found after the dialog opens must come from that
    // opening. It is queried without pumping messages, as a paint would empty it again.
    ValidateRect(open, nullptr);
    OpenSystemDesignDialog(Frame_Window);
    EXPECT_EQ(Spl_Plot_Window, open);
    EXPECT_TRUE(GetUpdateRect(open, nullptr, FALSE));

    // Closing the modeless dialogs takes the plot window along, which sets up the second case:
    // System Design has to create the window anew.
    CloseModelessDialogs();
    EXPECT_EQ(Spl_Plot_Window, nullptr);
    OpenSystemDesignDialog(Frame_Window);
    ASSERT_NE(Spl_Plot_Window, nullptr);
    EXPECT_TRUE(IsWindowVisible(Spl_Plot_Window));
    // GW_CHILD returns the child at the top of the Z order.
    EXPECT_EQ(GetWindow(Mdi_Client, GW_CHILD), Spl_Plot_Window);   // on top
}

TEST_F(PlotWindowTest, TheChartOfTheSolvedFrontLeftChannel) {
    MoveWindow(Spl_Plot_Window, 0, 0, 1000, 640, TRUE);
    SolveChannel1();
    // Channel 1 drives outputs 1 and 2; with the start-up flags only their filter SPL shows.
    for (int record = 0; record < Plot_Curve_Count; ++record) {
        const bool shown = record == 0 || record == 1;
        EXPECT_EQ(Plot_Curves[record][Curve_Visible_Field] == 1.0f, shown) << record;
    }

    const int width = Spl_Plot_Size[0], height = Spl_Plot_Size[1];
    // The canvas has the size of the window's client area, so canvas pixels and chart coordinates
    // agree.
    Canvas canvas(width, height);
    // The time is printed for information; no limit is checked.
    const DWORD started = GetTickCount();
    PaintFrequencyPlot(canvas.Dc());
    std::printf("paint of %d x %d: %lu ms\n", width, height, GetTickCount() - started);

    const COLORREF filterPen = RGB(Curve_Pens[1].red, Curve_Pens[1].green, Curve_Pens[1].blue);
    const COLORREF blue = RGB(0, 0, 192), green = RGB(0, 128, 0), yellow = RGB(255, 255, 0);
    const Chart_Geometry g = WindowGeometry();
    Chart_Grid grid;
    // Row and line positions come from the chart's own grid builder, so the pixels below follow
    // the geometry and not fixed numbers.
    BuildChartGrid(g, grid);
    EXPECT_EQ(canvas.Pixel(59, 300), blue);                // frame, 2 pixels wide
    EXPECT_EQ(canvas.Pixel(width - 20, 300), blue);
    EXPECT_EQ(canvas.Pixel(61, grid.rowY[0] + 1), RGB(255, 255, 255));   // inside: white
    EXPECT_EQ(canvas.Pixel(60, grid.rowY[0]), green);       // dotted level rows
    EXPECT_EQ(canvas.Pixel(61, grid.rowY[0]), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(grid.lineX[10], 101), green);     // 200 Hz line, dotted from y = 19
    EXPECT_EQ(canvas.Pixel(100, grid.rowY[8]), blue);       // centre line
    EXPECT_EQ(canvas.Pixel(width / 2 + 120, 5), yellow);    // title box
    // Text is checked by counting pixels of its colour inside a box, with a low threshold, so the
    // test doesn't depend on the exact shape of the glyphs.
    EXPECT_GT(canvas.Count(67, height - 45, 200, height - 20, RGB(228, 0, 0)), 50);   // "Front-Left"
    EXPECT_GT(canvas.Count(3, 5, 55, height, RGB(0, 0, 0)), 100);                    // scale labels
    // Legends of outputs 1 and 2, their swatches in the filter pen.
    EXPECT_EQ(canvas.Pixel(width - 40, 30), filterPen);
    // Legend rows are 9 pixels apart: record 0 at y = 30, record 1 at 39, and a third would be at
    // 48.
    EXPECT_EQ(canvas.Pixel(width - 40, 39), filterPen);
    EXPECT_GT(canvas.Count(width - 110, 25, width - 55, 45, RGB(0, 0, 0)), 20);
    EXPECT_EQ(canvas.Pixel(width - 40, 48), RGB(255, 255, 255));   // no third legend

    // The curves pass through the solver's values at 200 Hz and 8 kHz.
    for (double hz : {200.0, 8000.0}) {
        const int k = BinNear(hz);
        for (int record : {0, 1}) {
            const POINT p = PointOfBin(record, k, false);
            std::printf("output %d at %.1f Hz: %.2f dB -> (%ld, %ld)\n", record + 1, Bin_Frequency[k],
                        Plot_Curves[record][k], p.x, p.y);
            // A value outside the level range maps above or below the plotting area, where no
            // curve pixel can be expected, so such points are skipped.
            if (p.y > 19 && p.y < height - 21) {
                EXPECT_TRUE(canvas.Near(p.x, p.y, filterPen)) << record << " " << hz;
            }
        }
    }

    // Runs only when the environment variable names a directory. The capture shows the real frame
    // window, so the plot window is repainted and GDI's batched calls are flushed before it.
    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
        InvalidateRect(Spl_Plot_Window, nullptr, TRUE);
        UpdateWindow(Spl_Plot_Window);
        GdiFlush();
        Sleep(500);
        WriteScreenshot(Frame_Window, (std::string(dir) + "/chart.bmp").c_str());
    }
}

TEST_F(PlotWindowTest, AllCurveFamiliesDrawTheirLegendsInTheirColumns) {
    MoveWindow(Spl_Plot_Window, 0, 0, 1000, 700, TRUE);
    // The flags are raised before the solve, and the records are expected to be marked visible
    // right after it.
    for (int& flag : Plot_Control_Flags) flag = 1;
    SolveChannel1();
    Canvas canvas(Spl_Plot_Size[0], Spl_Plot_Size[1]);
    PaintFrequencyPlot(canvas.Dc());
    for (int record : {0, 17, 33, 49, 64, 81, 97, 113, 129, 130, 133, 150}) {
        SCOPED_TRACE(record);
        ASSERT_EQ(Plot_Curves[record][Curve_Visible_Field], 1.0f);
        Chart_Legend legend;
        // The legend's place is asked from the chart code, and the middle of its swatch must carry
        // the record's own pen colour. The records listed are samples from across the store.
        ASSERT_TRUE(ChartLegendOf(record, Spl_Plot_Size[0], legend));
        const Chart_Pen pen = ChartPenOf(Plot_Curves[record]);
        EXPECT_TRUE(canvas.Near((legend.swatchX1 + legend.swatchX2) / 2, legend.swatchY, pen.colour, 0));
    }
}

// No MoveWindow here, so the window keeps its opening size; the two system legends, records 129
// and 130, must fit into that height.
TEST_F(PlotWindowTest, TheSystemLegendsShowAtTheDefaultSize) {
    for (int& flag : Plot_Control_Flags) flag = 1;
    SolveChannel1();
    RECT client;
    GetClientRect(Spl_Plot_Window, &client);
    ASSERT_EQ(client.right, Spl_Plot_Size[0]);
    Canvas canvas(client.right, client.bottom);
    PaintFrequencyPlot(canvas.Dc());
    Chart_Legend system[2], others[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ChartLegendOf(129 + i, client.right, system[i]));
        // With a client height of 460, the text has to start above y = 428.
        EXPECT_LT(system[i].textY + 12, client.bottom - 20);   // the legend font is 12 high, above the frame's foot
        const Chart_Pen pen = ChartPenOf(Plot_Curves[129 + i]);
        EXPECT_TRUE(canvas.Near((system[i].swatchX1 + system[i].swatchX2) / 2, system[i].swatchY, pen.colour, 0));
        // clear of the first rows of the phase column and of the left-hand columns
        ASSERT_TRUE(ChartLegendOf(64, client.right, others[0]));
        ASSERT_TRUE(ChartLegendOf(149, client.right, others[1]));
        // Record 64 stands for the column to the right and record 149 for the one to the left;
        // neither may overlap a system legend.
        EXPECT_GT(others[0].textX, system[i].swatchX2);
        EXPECT_LT(others[1].swatchX2, system[i].textX);
    }
    EXPECT_GE(system[1].textY, system[0].textY + 9);
}

TEST_F(PlotWindowTest, APaintLeavesTheDeviceContextAsItFoundItAndDegenerateSizesDrawSafely) {
    SolveChannel1();
    for (int& flag : Plot_Control_Flags) flag = 1;
    // The flags were raised after the solve this time, and the network check runs before the first
    // paint.
    ASSERT_EQ(CheckSystemNetwork(), 0);
    Canvas canvas(400, 300);
    // Pen, brush and font are unlike the defaults, so a paint that left its own objects selected
    // would show in the handles compared below.
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HFONT font = CreateFontA(9, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(canvas.Dc(), pen);
    SelectObject(canvas.Dc(), brush);
    SelectObject(canvas.Dc(), font);
    SetBkMode(canvas.Dc(), TRANSPARENT);
    SetTextColor(canvas.Dc(), RGB(7, 8, 9));

    // The sizes are written straight into the global while the canvas stays 400 by 300. They cover
    // a chart without area and 65535, the most a 16-bit size word can hold.
    const int sizes[][2] = {{400, 300}, {1, 1}, {0, 0}, {65535, 65535}};
    for (const auto& size : sizes) {
        Spl_Plot_Size[0] = size[0];
        Spl_Plot_Size[1] = size[1];
        EXPECT_EQ(PaintFrequencyPlot(canvas.Dc()), 0);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BRUSH), brush);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), font);
        // Pen, brush and font come back as they were, but background mode and text colour end at
        // the defaults of a device context, opaque and black, not at the values set above.
        EXPECT_EQ(GetBkMode(canvas.Dc()), OPAQUE);
        EXPECT_EQ(GetTextColor(canvas.Dc()), RGB(0, 0, 0));
        // Set again so that the next size has to bring the mode back to opaque itself.
        SetBkMode(canvas.Dc(), TRANSPARENT);
    }

    // An all-zero store (as "Clear Plots" leaves it) draws no curve.
    for (int record = 0; record < Plot_Curve_Count; ++record)
        std::fill_n(Plot_Curves[record], Curve_Floats, 0.0f);
    // The loop left the size at 65535, and its canvas already carries drawn charts; the empty
    // store needs a normal size and a fresh canvas.
    Spl_Plot_Size[0] = 400;
    Spl_Plot_Size[1] = 300;
    Canvas empty(400, 300);
    PaintFrequencyPlot(empty.Dc());
    EXPECT_EQ(empty.Pixel(370, 30), RGB(255, 255, 255));   // no legend swatch
    EXPECT_EQ(empty.Count(61, 21, 339, 279, RGB(Curve_Pens[1].red, Curve_Pens[1].green, Curve_Pens[1].blue)), 0);

    // GDI does not delete an object properly while it is selected into a device context, so stock
    // objects take their places first.
    SelectObject(canvas.Dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.Dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(canvas.Dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST_F(PlotWindowTest, AVisibleRecordWithoutDrawableBinsStillShowsItsLegend) {
    MoveWindow(Spl_Plot_Window, 0, 0, 500, 400, TRUE);
    std::fill(std::begin(Screen_Frequency_Grid), std::end(Screen_Frequency_Grid), 0.0f);   // no column above any bin
    float* record = Plot_Curves[5];
    // Fills the whole record, including the fields for visibility, colour, width and style, so
    // those must be set after it.
    std::fill_n(record, Curve_Floats, -10.0f);
    record[Curve_Visible_Field] = 1.0f;
    record[Curve_Red_Field] = 0.0f;   // blue
    record[Curve_Red_Field + 1] = 0.0f;
    record[Curve_Red_Field + 2] = 255.0f;
    record[Curve_Width_Field] = 1.0f;
    record[Curve_Style_Field] = 1.0f;
    const int width = Spl_Plot_Size[0], height = Spl_Plot_Size[1];
    Canvas canvas(width, height);
    PaintFrequencyPlot(canvas.Dc());
    // Record 5 has its legend at 30 + 9 * 5 = 75.
    EXPECT_EQ(canvas.Pixel(width - 40, 30 + 9 * 5), RGB(0, 0, 255));
    EXPECT_GT(canvas.Count(width - 110, 25 + 9 * 5, width - 55, 25 + 9 * 6, RGB(0, 0, 0)), 10);   // "Filter 6 SPL"
    // Any piece of a curve in the pen's blue would raise the count above the swatch's 25 pixels.
    EXPECT_EQ(canvas.Count(61, 50, width - 21, height - 21, RGB(0, 0, 255)), 25);   // the swatch alone
}

// Every paint makes a pen per visible curve. Were one of them kept, a few hundred paints of all
// 162 curves would use up the process's drawing objects and the legends would stop appearing.
TEST_F(PlotWindowTest, CurvePensDoNotOutliveTheirPaint) {
    for (const Chart_Record_Group& group : Chart_Record_Groups)
        for (int record = group.first; record <= group.last; ++record) {
            float* values = Plot_Curves[record];
            values[Curve_Visible_Field] = 1.0f;
            values[Curve_Red_Field + 2] = 255.0f;
            values[Curve_Width_Field] = 1.0f;
            values[Curve_Style_Field] = 1.0f;
        }
    // With no column above any bin, no curve is drawn and 600 paints stay quick, while each
    // visible record still needs its pen for the legend.
    std::fill(std::begin(Screen_Frequency_Grid), std::end(Screen_Frequency_Grid), 0.0f);   // legends only
    Spl_Plot_Size[0] = 600;
    Spl_Plot_Size[1] = 400;
    Canvas canvas(600, 400);
    // 600 paints of 162 curves make 97,200 pens. Windows allows a process 10,000 GDI objects by
    // default, so if every pen were kept, the 62nd paint would run out.
    for (int paint = 0; paint < 600; ++paint) PaintFrequencyPlot(canvas.Dc());
    // A new canvas, because the first still holds the legends of the early paints, which would
    // hide that later ones were missing.
    Canvas last(600, 400);
    PaintFrequencyPlot(last.Dc());
    EXPECT_EQ(last.Pixel(600 - 40, 30), RGB(0, 0, 255));            // "Filter 1 SPL"
    // Row 36 of this column: 30 + 324 = 354, within the height of 400.
    EXPECT_EQ(last.Pixel(600 - 130, 30 + 9 * 36), RGB(0, 0, 255));  // "HBT 5 Phase"
}

// Runs the Plot Control dialog modally as its caller does, owned by the frame on the program's
// thread; `script` drives it once the dialog manager has shown it, and must end it.
INT_PTR RunPlotControl(const std::function<void(HWND)>& script) {
    // A DLGPROC carries no context, and a lambda converts to one only without captures, so the
    // script is reached through a static. It points at the caller's object, which outlives the
    // modal call; one dialog can run at a time.
    static const std::function<void(HWND)>* running;
    running = &script;
    constexpr UINT_PTR Script_Timer = 17;
    DLGPROC wrapper = [](HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) -> INT_PTR {
        // No return here: the message goes on to PlotControlDlgProc, which still has to set up the
        // dialog.
        if (message == WM_INITDIALOG) SetTimer(dialog, Script_Timer, 10, nullptr);
        // While the dialog is hidden the timer is left running, so the check repeats at the next
        // tick.
        if (message == WM_TIMER && wparam == Script_Timer) {
            // A timer comes only once the queue is empty: by then the dialog is on the screen.
            if (!IsWindowVisible(dialog)) return TRUE;
            // Stopped before the script runs, because a script may pump messages, and another tick
            // would start it a second time inside itself.
            KillTimer(dialog, Script_Timer);
            (*running)(dialog);
            return TRUE;
        }
        return PlotControlDlgProc(dialog, message, wparam, lparam);
    };
    // Blocks until the dialog ends and returns the value it ended with, which the tests compare
    // with 1 or 0.
    return DialogBoxParamA(App_Instance, "Corvane_Plots", Frame_Window, wrapper, 0);
}

// One control as the dialog template should define it: position and size in dialog units, and the
// index of the flag it shows.
struct Plot_Control_Row {
    int id;
    const char* text;
    int x, y, cx, cy;
    int flag;   // -1: not a check box
};

// Texts are compared exactly, so the trailing blanks count. The flag indexes don't follow the
// order on the screen: 4811 stands fourth among the SPL boxes but uses flag 10.
const Plot_Control_Row Plot_Control_Rows[] = {
    {10, "Show Following SPL Plots", 2, 2, 134, 76, -1},
    {4801, "Selected Filter", 15, 15, 57, 8, 0},
    {4800, "Measured Loudspeaker Driver ", 15, 25, 109, 8, 1},
    {4802, "Inverted HBT Error ", 15, 35, 105, 8, 2},
    {4811, "Inverted HBT Error + Filter", 15, 45, 105, 8, 10},
    {4803, "Corrected Loudspeaker Driver", 15, 55, 109, 8, 3},
    {4804, "Corrected System", 15, 65, 109, 8, 8},
    {20, "Show Following Phase Plots", 2, 80, 134, 76, -1},
    {4806, "Selected Filter", 15, 92, 69, 8, 4},
    {4805, "Measured Loudspeaker Driver ", 15, 102, 109, 8, 5},
    {4807, "Inverted HBT Error ", 15, 112, 105, 8, 6},
    {4812, "Inverted HBT Error + Filter", 15, 122, 105, 8, 11},
    {4808, "Corrected Loudspeaker Driver", 15, 132, 109, 8, 7},
    {4809, "Corrected System", 15, 142, 109, 8, 9},
    {1, "Done", 140, 104, 25, 14, -1},
    {2, "Cancel", 140, 76, 25, 14, -1},
};

TEST_F(PlotWindowTest, PlotControlShowsItsTemplateAndTheFlags) {
    // The 2 at index 6 is neither off nor 1. Its box must appear unchecked, and Done without a
    // click must leave it at 2.
    const int flags[Plot_Control_Count] = {1, 0, 1, 0, 0, 1, 2, 0, 1, 0, 0, 1};
    std::copy(std::begin(flags), std::end(flags), Plot_Control_Flags);
    const INT_PTR result = RunPlotControl([&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), "Plot Control");
        EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
        for (const Plot_Control_Row& row : Plot_Control_Rows) {
            SCOPED_TRACE(row.id);
            HWND control = GetDlgItem(dialog, row.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(WindowText(control), row.text);
            // Position and size in dialog units, each converted on its own as the template's are.
            RECT expected{row.x, row.y, row.cx, row.cy};
            // Width and height travel in the right and bottom fields. With 6 pixels to 4 units, x
            // = 15 becomes 23 and a width of 57 becomes 86, both rounded; converting the right
            // edge, 72, would give 108 and not 109.
            MapDialogRect(dialog, &expected);
            RECT actual;
            GetWindowRect(control, &actual);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right - actual.left, expected.right);
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            if (row.flag < 0) continue;
            // A plain check box doesn't change its own mark on a click; the dialog procedure has
            // to do it.
            EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK, BS_CHECKBOX);
            // Only a flag of exactly 1 is shown checked.
            EXPECT_EQ(IsChecked(dialog, row.id), flags[row.flag] == 1);
        }
        EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, 1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
            UpdateWindow(dialog);
            Sleep(300);
            WriteScreenshot(dialog, (std::string(dir) + "/plot_control.bmp").c_str());
        }
        // The modal call returns only after the dialog has been ended, so each script finishes
        // with a press like this.
        PressButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    for (int i = 0; i < Plot_Control_Count; ++i) EXPECT_EQ(Plot_Control_Flags[i], flags[i]) << i;
}

// Toggles change the flags at once and leave the chart alone; how the dialog ends decides
// whether they stay.
TEST_F(PlotWindowTest, PlotControlTogglesAndItsThreeEndings) {
    const int start[Plot_Control_Count] = {1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    // The close box counts as Done: it returns 1 and keeps the changes. Only Cancel returns 0 and
    // restores the flags.
    const struct {
        const char* name;
        std::function<void(HWND)> end;
        INT_PTR result;
        bool kept;
    } endings[] = {
        {"Done", [](HWND dialog) { PressButton(dialog, IDOK); }, 1, true},
        {"Cancel", [](HWND dialog) { PressButton(dialog, IDCANCEL); }, 0, false},
        {"close box", [](HWND dialog) { PressCloseBox(dialog); }, 1, true},
    };
    // Filter SPL off, driver SPL on twice over (back off), system phase on, HBT phase 2 -> 0.
    const int clicks[] = {4801, 4800, 4800, 4800, 4809, 4807};
    // Traced from start: flag 0 goes 1 to 0, flag 1 goes 0, 1, 0, 1 over three clicks, flag 9 goes
    // 0 to 1, and flag 6 goes from 2 to 0, since a click on any value but 0 here switches off.
    int toggled[Plot_Control_Count] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Set anew for each ending, because the endings that keep the changes leave the toggled
        // flags behind.
        std::copy(std::begin(start), std::end(start), Plot_Control_Flags);
        // A paint still pending would replace the marker caption set next, so it is done first.
        // Afterwards the marker survives only if the chart is not painted, and the pumping in the
        // script gives a pending repaint its chance to show.
        UpdateWindow(Spl_Plot_Window);
        SetWindowTextA(Spl_Plot_Window, "not repainted");
        const INT_PTR result = RunPlotControl([&](HWND dialog) {
            for (int control : clicks) EXPECT_TRUE(PressButton(dialog, control));
            for (int i = 0; i < Plot_Control_Count; ++i) EXPECT_EQ(Plot_Control_Flags[i], toggled[i]) << i;
            EXPECT_FALSE(IsChecked(dialog, 4801));
            EXPECT_TRUE(IsChecked(dialog, 4800));
            EXPECT_TRUE(IsChecked(dialog, 4809));
            EXPECT_FALSE(IsChecked(dialog, 4807));
            // The chart is not touched while the dialog runs.
            PumpMessages();
            EXPECT_EQ(WindowText(Spl_Plot_Window), "not repainted");
            ending.end(dialog);
        });
        EXPECT_EQ(result, ending.result);
        for (int i = 0; i < Plot_Control_Count; ++i)
            EXPECT_EQ(Plot_Control_Flags[i], ending.kept ? toggled[i] : start[i]) << i;
        // The backup holds the flags from before the clicks and is left unchanged by all three
        // endings; it matches what Cancel puts back.
        for (int i = 0; i < Plot_Control_Count; ++i) EXPECT_EQ(Plot_Control_Backup[i], start[i]) << i;
    }
}

}  // namespace

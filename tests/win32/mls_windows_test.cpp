// The MLS control dialog, the frequency-domain window and the impulse-response window as the
// user meets them: opened from the menu at their slots, tab changes, closing after a run,
// and the impulse plot's scroll bar, marker, keys, titles and drawing; the LED meter.
#include "frame_fixture.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverdata/driverdata.h"
#include "measure/impulse_plot.h"
#include "measure/impulse_windows.h"
#include "measure/measure.h"
#include "measure/mls_capture.h"
#include "measure/win32/mls_windows.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"

namespace {

// Menu commands and window messages drive the real windows, and the checks read back shared
// globals, window titles and screen pixels. The fixture stores the placements before the program
// starts, then resets the view offset, marker and run flag, and each of its tests opens the tool
// itself. Plot tests fill Ref_Impulse and Meas_Impulse, and a scroll or refresh carries them into
// curve buffers 20 and 21, with the window shape in 22. BuildImpulseWindows has to run before such
// a refresh, because the refresh draws on the shape it built. The LED meter test needs no frame
// and makes its own windows.
RECT RectInMdiClient(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates, while an MDI child is placed relative to the client
    // window. Mapping two points converts both corners of the rectangle in one call.
    MapWindowPoints(nullptr, Mdi_Client, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Asks the tab control for one label by message. The buffer starts empty, so a refused request
// gives "" and the comparison fails plainly. Labels must fit in 63 characters and the terminator.
std::string TabText(HWND tab, int index) {
    char text[64] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tab, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Takes client coordinates and reads what is on the screen, so the window must be visible and
// already painted. A point outside the visible area gives CLR_INVALID, which matches no RGB value.
COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

const Placement Impulse_Place{10, 10, 1000, 520};
const Placement Spl_Place{10, 540, 700, 300};
// The zero width and height are not applied: the dialog keeps its own size of 300 by 770, and only
// the position is taken from here.
const Placement Control_Place{1250, 20, 0, 0};

class MlsWindows : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The placements and the calibration file name must be stored before Start, so that the
        // program comes up with them. The windows are then expected at exactly these positions.
        WritePreferences([](Preferences_Record& r) {
            r.Window_Placements[Mls_Impulse_Slot] = Impulse_Place;
            r.Window_Placements[Mls_Spl_Slot] = Spl_Place;
            r.Window_Placements[Mls_Control_Slot] = Control_Place;
            std::strcpy(r.Mike_Cal_File, "mike.cal");
        });
        ASSERT_TRUE(Start());
        PumpMessages();
        // These globals belong to the process, not to the fixture, so values left by an earlier
        // test would otherwise show up in the titles and marker checks.
        Impulse_View_Offset = 0;
        Impulse_Marker_Bin = 50;
        Mls_Run_Done = 0;
        ClearRecordedMessageBoxes();
    }

    // Pumping after the command lets queued messages, paints among them, be handled before a test
    // looks at handles, titles or pixels.
    static void OpenTool() {
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
    }

    // A measured pair as the deconvolution leaves it: the reference a clean pulse at 60, the
    // microphone a decaying ring from 300; display headers in red and blue.
    static void SimulateResponse() {
        for (int i = 0; i < Impulse_Floats; ++i) Ref_Impulse[i] = Meas_Impulse[i] = 0.0f;
        Ref_Impulse[60] = 8000.0f;
        // The ring stops at 1400, where its envelope has fallen to 3000 x exp(-1100 / 150), about
        // 2, so the cut leaves no visible step.
        for (int i = 300; i < 1400; ++i)
            Meas_Impulse[i] = 3000.0f * std::exp(-(i - 300) / 150.0f) * std::sin((i - 300) * 0.09f);
        const int32_t red[5] = {255, 0, 0, 1, 0};
        const int32_t blue[5] = {0, 0, 255, 1, 0};
        WriteMlsDisplayCurve(Mls_Curve_Buffers[20], Ref_Impulse, Impulse_View_Samples, red);
        WriteMlsDisplayCurve(Mls_Curve_Buffers[21], Meas_Impulse, Impulse_View_Samples, blue);
    }
};

TEST_F(MlsWindows, MenuOpensTheThreeWindowsAtTheirSlotsOnce) {
    OpenTool();
    ASSERT_NE(Mls_Control_Dialog, nullptr);
    ASSERT_NE(Mls_Spl_Window, nullptr);
    ASSERT_NE(Mls_Impulse_Window, nullptr);
    const RECT dialog = WindowRect(Mls_Control_Dialog);
    EXPECT_EQ(dialog.left, Control_Place.x);
    EXPECT_EQ(dialog.top, Control_Place.y);
    EXPECT_EQ(dialog.right - dialog.left, 300);
    EXPECT_EQ(dialog.bottom - dialog.top, 770);
    // Both MDI children are compared in client coordinates, unlike the dialog above, whose
    // placement is in screen coordinates.
    for (auto [window, place] : {std::pair{Mls_Impulse_Window, Impulse_Place}, std::pair{Mls_Spl_Window, Spl_Place}}) {
        const RECT r = RectInMdiClient(window);
        EXPECT_EQ(r.left, place.x);
        EXPECT_EQ(r.top, place.y);
        EXPECT_EQ(r.right - r.left, place.width);
        EXPECT_EQ(r.bottom - r.top, place.height);
    }
    // Opening the window must leave the stored size as it was; a size that drifted here would
    // change the window a little at each opening.
    EXPECT_EQ(Window_Placements[Mls_Impulse_Slot].width, Impulse_Place.width);
    EXPECT_EQ(Window_Placements[Mls_Impulse_Slot].height, Impulse_Place.height);   // the scroll bar counted in

    ASSERT_NE(Mls_Control_Tab, nullptr);
    EXPECT_EQ(SendMessageA(Mls_Control_Tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TabText(Mls_Control_Tab, 0), "MLS");
    EXPECT_EQ(TabText(Mls_Control_Tab, 1), "Processing");
    ASSERT_NE(Mls_Spl_Tab, nullptr);
    EXPECT_EQ(SendMessageA(Mls_Spl_Tab, TCM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(TabText(Mls_Spl_Tab, 3), "Overlaped Curves");
    EXPECT_EQ(Mls_Spl_Page_Index, 0);

    EXPECT_EQ(WindowText(Mls_Control_Dialog), "MLS Measurements Control");
    // The title ends with the calibration file name that SetUp put into the preferences.
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  mike.cal");
    // The paint leaves title B.
    EXPECT_EQ(WindowText(Mls_Impulse_Window), "MLS Impulse Response  Ref=0.00, In=0.00, Bin=50, Scroll[0 - 2000]");
    // Mls_Imp_Size holds the client width, so adding the left and right frame gives the outer
    // width again. With a 4 pixel frame that is 992 + 8 = 1000.
    EXPECT_EQ(Mls_Imp_Size[0] + 2 * GetSystemMetrics(SM_CXFRAME), Impulse_Place.width);

    // A second menu command must keep the existing windows. Comparing handles shows this, since a
    // window closed and made again would normally have another handle.
    const HWND dialogBefore = Mls_Control_Dialog, impulseBefore = Mls_Impulse_Window;
    OpenTool();
    EXPECT_EQ(Mls_Control_Dialog, dialogBefore);
    EXPECT_EQ(Mls_Impulse_Window, impulseBefore);
}

TEST_F(MlsWindows, TabsChangePagesAndProcessingReopensClosedWindows) {
    OpenTool();
    // An MDI child is closed through its MDI client, which keeps its own list of children. The
    // message is sent, not posted, so the handles are already null on the next lines.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Mls_Spl_Window), 0);
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Mls_Impulse_Window), 0);
    EXPECT_EQ(Mls_Spl_Window, nullptr);
    EXPECT_EQ(Mls_Spl_Tab, nullptr);
    EXPECT_EQ(Mls_Impulse_Window, nullptr);

    ClickTab(Mls_Control_Tab, 0);   // "MLS" opens no window
    EXPECT_EQ(Mls_Spl_Window, nullptr);
    EXPECT_EQ(Mls_Impulse_Window, nullptr);

    ClickTab(Mls_Control_Tab, 1);   // "Processing" reopens both, on "Post Processing"
    PumpMessages();
    ASSERT_NE(Mls_Spl_Window, nullptr);
    ASSERT_NE(Mls_Impulse_Window, nullptr);
    EXPECT_EQ(Mls_Spl_Page_Index, 2);
    EXPECT_EQ(SendMessageA(Mls_Spl_Tab, TCM_GETCURSEL, 0, 0), 2);

    ClickTab(Mls_Spl_Tab, 3);
    EXPECT_EQ(Mls_Spl_Page_Index, 3);
    // Another index chosen from outside makes no page.
    SelectMlsSplPage(9);
    // The index is stored even though it has no page, so a valid index does not by itself mean
    // that Mls_Spl_Page exists.
    EXPECT_EQ(Mls_Spl_Page_Index, 9);
    EXPECT_EQ(Mls_Spl_Page, nullptr);
    ClickTab(Mls_Control_Tab, 0);
    // The "MLS" tab opens no window, but it does put an open frequency window back on page 0, here
    // from the index 9.
    EXPECT_EQ(Mls_Spl_Page_Index, 0);
}

TEST_F(MlsWindows, ClosingTheDialogAfterARunMarksTheCurveAsSpl) {
    // The second pass also shows that the dialog can be opened again while both children are still
    // there from the first.
    for (int runDone : {0, 1}) {
        SCOPED_TRACE(runDone);
        OpenTool();
        ASSERT_NE(Mls_Control_Dialog, nullptr);
        // Set before each close, so the 1 expected without a run proves the value was left alone,
        // and the 0 after a run proves it was written.
        Current_Driver_Data->dr.Curve_Kind = 1;
        Mls_Run_Done = runDone;
        // SC_CLOSE takes the same path as the user's close button, so the dialog's own closing
        // code runs; DestroyWindow would bypass it.
        SendMessageA(Mls_Control_Dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(Mls_Control_Dialog, nullptr);
        EXPECT_EQ(Current_Driver_Data->dr.Curve_Kind, runDone ? 0 : 1);
        EXPECT_NE(Mls_Impulse_Window, nullptr);   // the children stay
        EXPECT_NE(Mls_Spl_Window, nullptr);
    }
}

TEST_F(MlsWindows, ScrollClickAndKeysMoveTheViewAndTheMarker) {
    OpenTool();
    HWND w = Mls_Impulse_Window;
    // Ramps give each sample a value that tells its position: sample 2000 holds 2000 and shows as
    // 20.0. The microphone ramp has the opposite sign and half the slope, so swapped channels
    // would be noticed.
    for (int i = 0; i < Impulse_Floats; ++i) Ref_Impulse[i] = static_cast<float>(i % 7000);
    for (int i = 0; i < Impulse_Floats; ++i) Meas_Impulse[i] = -0.5f * static_cast<float>(i % 7000);

    SendMessageA(w, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(Impulse_View_Offset, 2000);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 2000);
    // The marker stays at bin 50 although the view has moved past it, and the title shows unscaled
    // values. A scroll writes "Scroll [" with a space, the paint "Scroll[" without, so messages
    // are not pumped before this check.
    EXPECT_EQ(WindowText(w), "MLS Impulse Response  Ref=50.00, In=-25.00, Bin=50, Scroll [2000 - 4000]");
    EXPECT_FLOAT_EQ(Mls_Curve_Buffers[20][0], 20.0f);    // 0.01 x Ref_Impulse[2000]
    // Entry 10 is sample 2010 of the microphone: -0.5 x 2010 = -1005, times 0.01 is -10.05.
    EXPECT_FLOAT_EQ(Mls_Curve_Buffers[21][10], -10.05f);

    // The position travels in 16 bits. 60000 has to be read as unsigned, since as a signed number
    // it would be -5536 and end at the left; it is then limited to 50000.
    SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60000), 0);
    EXPECT_EQ(Impulse_View_Offset, 50000);
    SendMessageA(w, WM_HSCROLL, SB_PAGERIGHT, 0);   // no change: no repaint, no title
    // A text the program would not write shows whether the next scroll, already at the limit,
    // touches the title.
    SetWindowTextA(w, "untouched");
    SendMessageA(w, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(WindowText(w), "untouched");
    SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1000), 0);
    EXPECT_EQ(Impulse_View_Offset, 1000);

    // A click in the middle of the plot.
    const int sx = Mls_Imp_Size[0] - 80;
    SendMessageA(w, WM_LBUTTONDOWN, 0, MAKELPARAM(60 + sx / 2, 100));
    // The plot starts at x = 60 and is sx pixels wide for 2000 samples. Multiplying before the
    // integer division keeps the precision: with sx = 912 the click is 456 pixels in, giving 1000
    // + 912000 / 912 = 2000.
    EXPECT_EQ(Impulse_Marker_Bin, 1000 + 2000 * (sx / 2) / sx);
    char title[160];
    std::snprintf(title, sizeof title, "MLS Impulse Response  Ref=%.2f, In=%.2f, Bin=%d, Scroll[1000 - 3000]",
                  static_cast<double>(Ref_Impulse[Impulse_Marker_Bin]),
                  static_cast<double>(Meas_Impulse[Impulse_Marker_Bin]), Impulse_Marker_Bin);
    EXPECT_EQ(WindowText(w), title);
    const int clicked = Impulse_Marker_Bin;
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageA(w, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Impulse_Marker_Bin, clicked - 1);
    SendMessageA(w, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Impulse_Marker_Bin, clicked - 1);
    // Clicks outside the plot area do nothing.
    for (LPARAM at : {MAKELPARAM(59, 100), MAKELPARAM(100, 19), MAKELPARAM(Mls_Imp_Size[0] - 18, 100)}) {
        // The points lie one pixel left of the plot, just above it, and two pixels past its right
        // edge at width - 20.
        SendMessageA(w, WM_LBUTTONDOWN, 0, at);
        EXPECT_EQ(Impulse_Marker_Bin, clicked - 1);
    }
    // The keys leave a marker outside the view alone.
    SendMessageA(w, WM_HSCROLL, SB_PAGERIGHT, 0);
    // The view now starts at 3000 and the marker is near 2000, so the key has nothing visible to
    // move.
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Impulse_Marker_Bin, clicked - 1);
}

TEST_F(MlsWindows, WindowCurveStartsOneCappedWidthBeforeTheMarker) {
    OpenTool();
    Mls_Order = 15;
    Mls_Window_Type = 7;   // two-sided
    // Order 15 gives N = 32768, and 32768 / 4 - 1 = 8191.
    std::strcpy(Mls_Window_Width_Text, "2000000");   // capped at N/4 - 1 = 8191
    // The type and width text are read here, so both must be set first. The refresh below then
    // places the built shape in buffer 22.
    BuildImpulseWindows();
    // With the view at 0, an index into the display buffer is the same as the bin number, which
    // the checks below rely on.
    Impulse_View_Offset = 0;
    Impulse_Marker_Bin = 9000;
    RefreshImpulseDisplay();
    const float* window = Mls_Curve_Buffers[22];
    // This is 809, inside the 2000 samples shown although the marker at 9000 is not. Entry 808
    // must still be zero, and entry 814 holds the sixth window value times 145.
    const int start = 9000 - 8191;
    EXPECT_EQ(window[start - 1], 0.0f);
    EXPECT_FLOAT_EQ(window[start + 5], 145.0f * Meas_Impulse_Window[5]);
    // One-sided windows start at the marker.
    Mls_Window_Type = 2;
    std::strcpy(Mls_Window_Width_Text, "500");
    BuildImpulseWindows();
    Impulse_Marker_Bin = 300;
    RefreshImpulseDisplay();
    EXPECT_EQ(window[299], 0.0f);
    EXPECT_FLOAT_EQ(window[300], 145.0f * Meas_Impulse_Window[0]);
}

TEST_F(MlsWindows, NarrowWindowPlotsNothingAndIgnoresClicks) {
    OpenTool();
    Impulse_Zoom = 99;   // a damaged preferences file
    SimulateResponse();
    // Written after SimulateResponse, which fills in this curve's header and would overwrite it.
    Mls_Curve_Buffers[21][Impulse_View_Samples + 5] = 7.0f;   // a style no pen has
    // Windows keeps an MDI child wider than this; the size message is what the plot goes by.
    SendMessageA(Mls_Impulse_Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 300));
    // UpdateWindow paints only when some area is invalid, so this line makes sure the narrow plot
    // is really drawn.
    InvalidateRect(Mls_Impulse_Window, nullptr, TRUE);
    UpdateWindow(Mls_Impulse_Window);
    EXPECT_EQ(Mls_Imp_Size[0], 70);
    Impulse_Marker_Bin = 77;
    // A width of 70 less the margins of 60 and 20 leaves -10 for the plot. The click at 62 is past
    // the left edge but also past the right one at 50, so the marker keeps its 77.
    SendMessageA(Mls_Impulse_Window, WM_LBUTTONDOWN, 0, MAKELPARAM(62, 100));
    EXPECT_EQ(Impulse_Marker_Bin, 77);
}

TEST_F(MlsWindows, ImpulsePlotOverASimulatedResponse) {
    OpenTool();
    SimulateResponse();
    Mls_Rate_Index = 1;
    Mls_Order = 15;
    Mls_Window_Type = 2;
    std::strcpy(Mls_Window_Width_Text, "1200");
    BuildImpulseWindows();
    Show_Window_Shape = 1;
    // SimulateResponse writes headers for curves 20 and 21 only, so this field of the window curve
    // is set by hand.
    Mls_Curve_Buffers[22][Impulse_View_Samples + 2] = 1.0f;
    Impulse_Zoom = 0;
    // Bin 250 lies between the reference pulse at 60 and the ring from 300, so the start of the
    // window curve is clear of both.
    Impulse_Marker_Bin = 250;
    std::strcpy(Pulse_Delay_Text, "0");
    RefreshImpulseDisplay();
    UpdateWindow(Mls_Impulse_Window);
    PumpMessages();

    // The program's own geometry turns bins and values into pixels, so the checks follow the real
    // client size and not fixed positions.
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(Mls_Imp_Size[0], Mls_Imp_Size[1]);
    HWND w = Mls_Impulse_Window;
    // The reference pulse: red, from the line of label 100 up to the frame's top.
    const int refX = ImpulseCurveX(g, 60);
    EXPECT_EQ(PixelOf(w, refX, ImpulseCurveY(g, 4, 1.0f, 0.0f)), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(w, refX, 30), RGB(255, 0, 0));
    // The microphone ring at its first crest, in blue.
    const int crest = 300 + 17;   // 0.09 x 17 ~ pi / 2
    bool blue = false;
    // The crest is about 2676, or 26.8 on the display scale. Two rows either way allow for
    // rounding and the slope of the line, and the search stops at the first match.
    for (int dy = -2; dy <= 2 && !blue; ++dy)
        blue = PixelOf(w, ImpulseCurveX(g, crest), ImpulseCurveY(g, 9, 1.0f, 0.01f * Meas_Impulse[crest]) + dy) ==
               RGB(0, 0, 255);
    EXPECT_TRUE(blue);
    // The window curve, green, 145 units above the zero line just after the marker.
    const int windowX = ImpulseCurveX(g, 252);
    bool green = false;
    // The marker is at 250 and a one-sided window starts there, so bin 252 shows window value 2.
    for (int dy = -2; dy <= 2 && !green; ++dy)
        green = PixelOf(w, windowX, ImpulseCurveY(g, 9, 1.0f, 145.0f * Meas_Impulse_Window[2]) + dy) == RGB(0, 128, 0);
    EXPECT_TRUE(green);
    // The distance box.
    EXPECT_EQ(PixelOf(w, 280, Mls_Imp_Size[1] - 30), RGB(255, 255, 0));

    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
        // GDI may hold drawing calls back in a batch. The flush and the pause let them reach the
        // screen before it is copied.
        GdiFlush();
        Sleep(500);
        WriteScreenshot(Frame_Window, (std::string(dir) + "/mls_windows.bmp").c_str());
    }
}

TEST(MlsLedMeter, LightsTwoColumnsFromTheBottom) {
    // The parent has to be visible, because the lamps are checked by reading pixels from the
    // screen.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 260, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    HWND meter = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 200, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(meter, nullptr);
    // Without the frame's start nothing may have made the brushes yet. The test for an existing
    // one avoids a second set when another test came first.
    if (!Gdi_Led_Brushes[0]) CreateGdiSet();
    DrawMlsLedMeters(meter, 5.0f, 34.0f);
    RECT r;
    GetClientRect(meter, &r);
    // Lamps are counted from the bottom, 10 pixels apart, with columns 17 apart. In the 200 pixel
    // high meter, lamp 17 of column 1 is read at x = 28, y = 200 - 7 - 170 = 23.
    auto led = [&](int column, int k) { return PixelOf(meter, r.left + 11 + 17 * column, r.bottom - 7 - 10 * k); };
    EXPECT_EQ(led(0, 0), RGB(0, 228, 0));
    EXPECT_EQ(led(0, 2), RGB(96, 255, 0));
    EXPECT_EQ(led(0, 3), RGB(255, 255, 255));   // 5 < 6: dark
    EXPECT_EQ(led(1, 0), RGB(0, 228, 0));
    EXPECT_EQ(led(1, 7), RGB(255, 255, 0));
    // Each lamp stands for 2 units, so lamp 17 needs 34; the value given is exactly that, and
    // equality must light it.
    EXPECT_EQ(led(1, 17), RGB(128, 0, 0));
    // Destroying the parent destroys the meter with it.
    DestroyWindow(parent);
}

}  // namespace

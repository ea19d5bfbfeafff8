// The impulse-response window and its SPL window, opened from the frame's menu and painted
// from a solved channel of the default system.
#include "frame_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/fft.h"
#include "engine/ir_design.h"
#include "engine/ir_plot.h"
#include "engine/win32/ir_windows.h"
#include "engine/kernel_builder.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "network/check.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"
#include "support/solved_channel.h"

namespace {

// Opens the impulse-response window and its SPL window from the frame's menu and checks their
// placement, what a paint computes and the cursor read-out in the title. Painting drives the work:
// with the engine stopped, a paint of the first window designs the taps of Ir_Output into
// Output_Fir_Table and can fill the driver overlay curves, and the tests read those globals back.
// Tests that check a design therefore solve channel 1 before they paint. Marker values put into
// the tables beforehand separate what a paint wrote from what it left alone, and ExpectedTaps
// repeats the design from the same solver results.
RECT RectInMdiClient(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Placements are relative to the MDI client, while GetWindowRect gives screen coordinates.
    // Passing 2 points converts both corners of the rectangle.
    MapWindowPoints(nullptr, Mdi_Client, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A screenshot for a look at the windows, when SORVANTI_SCREENSHOT_DIR names a folder.
void ScreenshotIfAsked(HWND window, const char* name) {
    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) WriteScreenshot(window, (std::string(dir) + "\\" + name).c_str());
}

// Fixture with a started frame and plain view settings. It does not solve a channel; the tests
// that need one call SolveChannel1.
class IrWindowsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
        Ir_Output = 0;
        Ir_Convolve_Driver = Ir_Show_Minimum_Phase = Ir_Show_Temporal_Mask = Ir_From_Mls = Ir_Log_Scale = 0;
        Ir_Time_Scale = 4110;
    }

    // What the System Design dialog's Front Left button does: channel 1 drives outputs 1 and 2.
    static void SolveChannel1() {
        // A failed ASSERT leaves only this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(SolveFrontLeftChannel());
    }

    // UpdateWindow sends WM_PAINT straight to the window procedure, so the globals written by the
    // paint can be read as soon as this returns.
    static void Paint(HWND window) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }

    // The design of output o computed here from the solver's results, as the window should.
    static std::vector<float> ExpectedTaps(int o) {
        const int b = Block_Frames;
        const IrDesignSettings settings{b, SampleRateOfIndex(pr_file->tail.SX_Sampling), pr_file->tail.SPL_Only_EQ,
                                        Ir_Opt_Method, Lp_Wide_Window};
        // The windows and work arrays are local, so the expected design does not overwrite the
        // tables under test. Only the FFT tables are shared with the program.
        std::vector<float> mainWindow(Impulse_Floats), outputWindow(Output_Kernel_Window_Floats);
        std::vector<float> scratch(Fir_Floats), shift(Long_Work_Floats);
        FillIrMainWindow(mainWindow.data(), settings);
        FillIrOutputWindow(outputWindow.data(), settings, Ir_Opt_Start, Ir_Window_Type);
        const IrDesignInputs in{Output_Transfer_Spectra[o], Output_Phase_Reference[o], Output_Polarity[o],
                                Output_Kernel_Delay_Ms[o]};
        DesignIrTaps(settings, in, mainWindow.data(), outputWindow.data(), IrWork{scratch.data(), shift.data()},
                     FftArrays{Fft_Ip_Work, Fft_W_Table});
        std::vector<float> taps(8 * b);
        // The design leaves tap n at float 2n of the scratch array, so the taps are packed here
        // into 8B consecutive floats.
        for (int n = 0; n < 8 * b; ++n) taps[n] = scratch[2 * n];
        return taps;
    }

    // Fills the whole table of output o, including the floats past the taps, so a test can see how
    // far a design writes.
    static void FillFirTable(int o, float value) {
        for (int i = 0; i < Fir_Floats; ++i) Output_Fir_Table[o][i] = value;
    }
};

TEST_F(IrWindowsTest, PositionIrWindowsOpensBothAtTheirSlots) {
    ASSERT_EQ(Ir_Window, nullptr);
    ASSERT_EQ(Ir_Spl_Window, nullptr);
    // The slots are set before the command because the windows take their positions when they
    // open: slot 59 for the impulse window, slot 58 for the SPL window.
    Window_Placements[59] = Placement{20, 30, 640, 380};
    Window_Placements[58] = Placement{40, 50, 600, 420};
    Command(IDM_POSITION_IR_WINDOWS);
    ASSERT_NE(Ir_Window, nullptr);
    ASSERT_NE(Ir_Spl_Window, nullptr);
    struct Case { HWND window; const char* className; WNDPROC procedure; int slot; const char* title; };
    for (const Case& c : {Case{Ir_Window, "szChild_IR", IrWndProc, 59, "Impulse Response Window"},
                          Case{Ir_Spl_Window, "szChild_IR_SPL", IrSplWndProc, 58, "Impulse Response SPL Window"}}) {
        char className[64] = "";
        GetClassNameA(c.window, className, sizeof className);
        EXPECT_STREQ(className, c.className);
        // GetClassLongPtrA reads the procedure registered with the window class, which ties each
        // class name to its handler.
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetClassLongPtrA(c.window, GCLP_WNDPROC)), c.procedure);
        const RECT rect = RectInMdiClient(c.window);
        EXPECT_EQ(rect.left, Window_Placements[c.slot].x) << c.className;
        EXPECT_EQ(rect.top, Window_Placements[c.slot].y) << c.className;
        EXPECT_EQ(WindowText(c.window), c.title);
    }
    RECT client;
    GetClientRect(Ir_Window, &client);
    // The stored size is that of the client area, without frame or caption. The mouse test
    // computes its positions from it.
    EXPECT_EQ(Ir_Window_Width, client.right);
    EXPECT_EQ(Ir_Window_Height, client.bottom);

    // A second command opens only what is missing.
    const HWND spl = Ir_Spl_Window;
    // An MDI child is closed through its client window. The global handle has to become null,
    // since the next command opens only what is missing.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Ir_Window), 0);
    EXPECT_EQ(Ir_Window, nullptr);
    Command(IDM_POSITION_IR_WINDOWS);
    EXPECT_NE(Ir_Window, nullptr);
    EXPECT_EQ(Ir_Spl_Window, spl);

    // It works while audio plays: no busy test.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Ir_Window), 0);
    Engine_Running = 1;
    Command(IDM_POSITION_IR_WINDOWS);
    EXPECT_NE(Ir_Window, nullptr);
    // The engine flag is a global and has to be cleared, or later paints would skip their design.
    Engine_Running = 0;
}

TEST_F(IrWindowsTest, APaintDesignsTheOutputButNotDuringPlayback) {
    SolveChannel1();
    Command(IDM_POSITION_IR_WINDOWS);
    ASSERT_NE(Ir_Window, nullptr);
    for (const int splOnly : {0, 1}) {
        pr_file->tail.SPL_Only_EQ = splOnly;
        Ir_Output = 1;
        FillFirTable(1, 7.0f);
        // With the engine marked as running, the paint has to leave every 7 in the table, so the
        // taps are not replaced during playback.
        Engine_Running = 1;
        Paint(Ir_Window);
        for (int i = 0; i < Fir_Floats; ++i) ASSERT_EQ(Output_Fir_Table[1][i], 7.0f) << i;
        Engine_Running = 0;

        Paint(Ir_Window);
        const std::vector<float> expected = ExpectedTaps(1);
        const int b = Block_Frames;
        float peak = 0.0f;
        for (int n = 0; n < 8 * b; ++n) {
            // Exact equality holds because both sides run the same design code on the same inputs.
            ASSERT_EQ(Output_Fir_Table[1][2 * n], expected[n]) << n;
            ASSERT_EQ(Output_Fir_Table[1][2 * n + 1], 0.0f) << n;
            peak = std::max(peak, std::fabs(expected[n]));
        }
        EXPECT_GT(peak, 0.01f);
        EXPECT_EQ(Output_Fir_Table[1][16 * b], 7.0f);   // real floats from frame 8B keep theirs
        // The odd float beside it has lost its 7, so the odd floats are cleared beyond the last
        // tap too. With B = 512 these two are floats 8192 and 8193.
        EXPECT_EQ(Output_Fir_Table[1][16 * b + 1], 0.0f);
    }
}

TEST_F(IrWindowsTest, TheMeasuredViewLeavesTheLastDesign) {
    SolveChannel1();
    Command(IDM_POSITION_IR_WINDOWS);
    // The 3s stand for the last design; neither paint of the measured view may replace them.
    FillFirTable(0, 3.0f);
    Ir_From_Mls = 1;
    Impulse_Marker_Bin = 2000000000;   // far beyond the measurement: reads zeros, no fault
    Paint(Ir_Window);
    Impulse_Marker_Bin = 0;   // below 4B in the linear-phase mode
    pr_file->tail.SPL_Only_EQ = 0;
    Paint(Ir_Window);
    // SetUp does not set the marker, so it is not left at 0 for later tests.
    Impulse_Marker_Bin = 50;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Output_Fir_Table[0][i], 3.0f) << i;
}

TEST_F(IrWindowsTest, TheDriverOverlayOnlyForAnOutputOfTheSolvedChannel) {
    SolveChannel1();
    Command(IDM_POSITION_IR_WINDOWS);
    Ir_Convolve_Driver = 1;
    // Both overlay curves get the marker, so a refused overlay can be seen as points that still
    // read 5.
    for (const int curve : {Ir_Driver_Level_Curve, Ir_Driver_Phase_Curve})
        for (int j = 0; j < Log_Grid_Points; ++j) Ir_Curve_Store[curve][j] = 5.0f;
    Ir_Output = 5;   // another channel's output: the overlay is refused
    Paint(Ir_Window);
    for (int j = 0; j < Log_Grid_Points; ++j) ASSERT_EQ(Ir_Curve_Store[Ir_Driver_Level_Curve][j], 5.0f) << j;

    Ir_Output = 0;
    Paint(Ir_Window);
    int known = 0;
    for (int j = 0; j < Log_Grid_Points; ++j) {
        const float level = Ir_Curve_Store[Ir_Driver_Level_Curve][j];
        // Only 100 Hz to 1 kHz is checked, where the filter and driver are expected to pass; the
        // points outside carry no expectation.
        if (Plot_Frequency_Grid[j] > 100.0f && Plot_Frequency_Grid[j] < 1000.0f) {
            EXPECT_GT(level, -60.0f) << j;   // the filter and the driver pass the mid band
            EXPECT_LT(level, 40.0f) << j;
            ++known;
        }
    }
    // Guards the loop against passing without testing anything if the grid had few or no points in
    // the band.
    EXPECT_GT(known, 100);
}

TEST_F(IrWindowsTest, ArrowKeysAndTheMouseSetTheTitleReadOut) {
    Command(IDM_POSITION_IR_WINDOWS);
    MoveWindow(Ir_Window, 0, 0, 900, 400, TRUE);
    Paint(Ir_Window);
    Ir_Cursor_Index = 0;
    SendMessageA(Ir_Window, WM_KEYDOWN, VK_LEFT, 0);
    // Left at index 0 stays at 0, so the cursor cannot run in front of the array. The title is
    // still written.
    EXPECT_EQ(Ir_Cursor_Index, 0);
    char expected[160];
    IrKeyTitle(Main_Impulse_Window[0], 0, Ir_Dr_Values[0], expected, sizeof expected);
    EXPECT_EQ(WindowText(Ir_Window), expected);
    SendMessageA(Ir_Window, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(Ir_Window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Ir_Cursor_Index, 2);
    IrKeyTitle(Main_Impulse_Window[2], 2, Ir_Dr_Values[2], expected, sizeof expected);
    EXPECT_EQ(WindowText(Ir_Window), expected);
    EXPECT_NE(std::string(expected).find("Bin = 2, DR = "), std::string::npos);

    // The mouse maps x back onto the time axis, in floats of the window array.
    const int x = 60 + (Ir_Window_Width - 80) / 2;
    SendMessageA(Ir_Window, WM_MOUSEMOVE, 0, MAKELPARAM(x, 100));
    // The full width covers 2 * Ir_Time_Scale floats. With a client width of 884 the plot has 804
    // pixels, and 402 * 8220 / 804 = 4110.
    const int index = int(static_cast<long long>(x - 60) * 2 * Ir_Time_Scale / (Ir_Window_Width - 80));
    EXPECT_EQ(Ir_Cursor_Index, index);
    IrMouseTitle(Main_Impulse_Window[index], index, x - 60, expected, sizeof expected);
    EXPECT_EQ(WindowText(Ir_Window), expected);
    // Left of the plot nothing is shown.
    SendMessageA(Ir_Window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 100));
    // x = 10 lies in the left margin, so the title keeps the text of the previous move.
    EXPECT_EQ(WindowText(Ir_Window), expected);
}

// Paints both windows with the overlays on in each design mode. The only check is that the impulse
// window still exists; the pictures are for the eye.
TEST_F(IrWindowsTest, ScreenshotsOfBothDesigns) {
    SolveChannel1();
    if (Design_Dialog) ShowWindow(Design_Dialog, SW_HIDE);   // the windows, not the dialog over them
    Command(IDM_POSITION_IR_WINDOWS);
    MoveWindow(Ir_Window, 0, 0, 900, 420, TRUE);
    MoveWindow(Ir_Spl_Window, 0, 420, 900, 420, TRUE);
    Ir_Show_Temporal_Mask = 1;
    Ir_Show_Minimum_Phase = 1;
    Ir_Convolve_Driver = 1;
    Ir_Hide_Phase_Index = 7;
    struct Shot { int splOnly; const char* ir; const char* spl; };
    for (const Shot s : {Shot{0, "ir_linear_phase.bmp", "ir_spl_linear_phase.bmp"},
                         Shot{1, "ir_spl_only.bmp", "ir_spl_spl_only.bmp"}}) {
        pr_file->tail.SPL_Only_EQ = s.splOnly;
        // The linear-phase picture gets twice the time scale of the SPL-only one.
        Ir_Time_Scale = s.splOnly ? 4110 : 8220;
        Paint(Ir_Spl_Window);
        Paint(Ir_Window);
        // Handles repaints still waiting in the queue before the pictures are taken.
        PumpMessages();
        ScreenshotIfAsked(Ir_Window, s.ir);
        ScreenshotIfAsked(Ir_Spl_Window, s.spl);
    }
    EXPECT_TRUE(IsWindow(Ir_Window));
}

}  // namespace

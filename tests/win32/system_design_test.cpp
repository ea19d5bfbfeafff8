// The design side of the System Design dialog and the mouse in the channel panes, on the real
// start-up: the dialog's controls and place, the palette, the tools, the channel buttons and
// Clear Plots, elements and wires drawn with mouse messages, and nothing edited during playback.
#include "frame_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "player/win32/system_design_dialog.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"

namespace {

// Each test starts the real frame and drives it with SendMessageA, which returns only after the
// window procedure has run, so the globals can be checked straight after a helper call. The
// helpers look up Design_Dialog and Pane_Windows at every call and need those windows to exist.
class SystemDesignTest : public FrameTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use the dialog
    // and pane 1 without checking them again. Clearing the boxes last lets a test count its own
    // from zero.
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Design_Dialog, nullptr);
        ASSERT_NE(Pane_Windows[0], nullptr);
        ClearRecordedMessageBoxes();   // the first start's own boxes
    }

    // Sends the command itself, not a click on the control, so a tick that changes afterwards was
    // set by the dialog's own code.
    static LRESULT Press(int id) { return SendMessageA(Design_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The point is in client coordinates of the dialog. It doubles as a point of the palette only
    // because the palette sits at the client origin, which the first test checks.
    static void PaletteRelease(int x, int y) {
        SendMessageA(Design_Dialog, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Channels count from 1 and the window array from 0. Moves carry no MK_LBUTTON, so a drag has
    // to be remembered from its button-down message.
    static void Mouse(int channel, UINT message, int x, int y) {
        SendMessageA(Pane_Windows[channel - 1], message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    static bool Checked(int id) { return IsDlgButtonChecked(Design_Dialog, id) == BST_CHECKED; }
    // A silent port has a transfer of exactly zero and a phase reference of exactly 0.0000001 +
    // 0i. Only bins 0, 97, 194 and so on are sampled, and one bin that differs is enough to return
    // false.
    static bool PortSilent(int port) {
        for (int b = 0; b < Element_Bins; b += 97) {
            const Complex t = Output_Transfer_Spectra[port - 1][b], p = Output_Phase_Reference[port - 1][b];
            if (t.re != 0.0f || t.im != 0.0f || p.re != 0.0000001f || p.im != 0.0f) return false;
        }
        return true;
    }
};

TEST_F(SystemDesignTest, OpensAtItsSlotWithEveryControlAndThePaletteAtTheClientOrigin) {
    // The opening replaces the template's caption with the project's KZR gain.
    char caption[64];
    // The small addend keeps the logarithm finite: a gain of 0 gives 20 * log10(0.00001), shown as
    // "KZR -100.0dB ", and a gain of 1 gives "KZR 0.0dB ". The trailing space is part of the
    // caption.
    snprintf(caption, sizeof caption, "KZR %.1fdB ", 20.0 * std::log10(pr_file->tail.KZR_Gain + 0.00001));
    EXPECT_EQ(WindowText(Design_Dialog), caption);
    const RECT rect = WindowRect(Design_Dialog);
    EXPECT_EQ(rect.right - rect.left, 232);
    EXPECT_EQ(rect.bottom - rect.top, 678);
    const int ids[] = {1024, 1002, 1007, 1016, 1008, 1050, 1051, 1052, 4811, 4810, 1054, 20001, 20002, 20003,
                       20004, 20005, 20006, 20007, 20008, 20009, 10128, 10129, 4910, 20011, 5000, 5010, 30,
                       5020, 50, 5032, 5034, 5030, 5031, 5036};
    for (int id : ids) EXPECT_NE(GetDlgItem(Design_Dialog, id), nullptr) << id;
    const char* const names[] = {"Front Left", "Front Right", "Centre",    "Rear Left", "Rear Right",
                                 "Sub",        "Sub 2",       "Side Left", "Side Right"};
    // The nine buttons have consecutive ids in the order of the names, so i = 8 reads id 20009,
    // "Side Right".
    for (int i = 0; i < 9; ++i) EXPECT_EQ(WindowText(GetDlgItem(Design_Dialog, 20001 + i)), names[i]);

    RECT palette{};
    HWND cell = GetDlgItem(Design_Dialog, IDC_DESIGN_PALETTE);
    GetWindowRect(cell, &palette);
    // A RECT is passed as two POINTs, so both corners go from screen to client coordinates in one
    // call.
    MapWindowPoints(nullptr, Design_Dialog, reinterpret_cast<POINT*>(&palette), 2);
    EXPECT_EQ(palette.left, 0);
    EXPECT_EQ(palette.top, 0);
    EXPECT_EQ(palette.right, 40);
    EXPECT_EQ(palette.bottom, 240);
    // Plain check boxes: a click changes nothing that the dialog did not set.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(Design_Dialog, IDC_SHOW_NODES), GWL_STYLE) & BS_TYPEMASK, BS_CHECKBOX);
    EXPECT_EQ(Checked(IDC_SHOW_NODES), Show_Nodes == 1);
    EXPECT_EQ(Copy_Speaker_Selection[0], 1);
    EXPECT_EQ(Copy_Speaker_Selection[9], 1);
    // Both logarithmic axes over the plot range: point 699 of the plot grid is its start.
    const double start = PlotStartFrequency(Plot_Start_Freq_Index);
    EXPECT_NEAR(Screen_Frequency_Grid[0], start, 1e-4 * start);
    EXPECT_NEAR(Plot_Frequency_Grid[699], start, 1e-3 * start);
    EXPECT_NEAR(Plot_Frequency_Grid[2699], PlotStopFrequency(Plot_Stop_Freq_Index), 1e-3 * PlotStopFrequency(Plot_Stop_Freq_Index));
}

TEST_F(SystemDesignTest, PaletteReleasesChooseTheCellsKindAndBordersKeepIt) {
    struct Release {
        int x, y;
        int32_t kind;
    };
    // Cells are 40 high, so y = 100 falls in the third and gives kind 3. The last two rows lie on
    // the borders at 80 and 160 and must follow the release that chose 6: they expect that kind to
    // stay, although the placement is still armed.
    const Release releases[] = {{20, 20, 1}, {20, 60, 2},  {1, 100, 3}, {39, 140, 4},
                                {20, 180, 5}, {20, 239, 6}, {20, 80, 6}, {20, 160, 6}};
    for (const Release& r : releases) {
        Placing_Flag = 0;
        PaletteRelease(r.x, r.y);
        EXPECT_EQ(Palette_Kind, r.kind) << r.x << "," << r.y;
        EXPECT_EQ(Placing_Flag, 1);
        EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
        EXPECT_TRUE(Checked(IDC_TOOL_DRAW));
    }
    Placing_Flag = 0;
    // The outer edges themselves count as outside. Together with the accepted points at x = 1, x =
    // 39 and y = 239 this pins the limits to the pixel.
    for (POINT outside : {POINT{40, 20}, POINT{0, 20}, POINT{20, 240}, POINT{20, 0}}) {
        PaletteRelease(outside.x, outside.y);
        EXPECT_EQ(Placing_Flag, 0) << outside.x << "," << outside.y;
    }
}

TEST_F(SystemDesignTest, ToolCommandsSetTheToolInEveryRecordAndTickTheirBox) {
    const struct {
        int id;
        int32_t tool;
    } tools[] = {{IDC_TOOL_MOVE, Tool_Move}, {IDC_TOOL_WIPE_COMP, Tool_Wipe_Comp},
                 {IDC_TOOL_WIPE_WIRE, Tool_Wipe_Wire}, {IDC_TOOL_DRAW, Tool_Draw}};
    // Draw comes last in the table, so it is checked after another tool has replaced it, and the
    // test ends with the drawing tool selected.
    for (const auto& t : tools) {
        Press(t.id);
        EXPECT_EQ(Editor_Tool_Mode, t.tool);
        for (Pane_Record* record : Pane_Records) EXPECT_EQ(record->Tool_Mode, t.tool);
        for (const auto& other : tools) EXPECT_EQ(Checked(other.id), other.id == t.id) << other.id;
    }
    const int32_t nodes = Show_Nodes;
    Press(IDC_SHOW_NODES);
    // Only the value 1 counts as on; anything else is switched to 1.
    EXPECT_EQ(Show_Nodes, nodes == 1 ? 0 : 1);
    EXPECT_EQ(Checked(IDC_SHOW_NODES), Show_Nodes == 1);
}

// The Work_Network holds pane 3 when pane 1 is edited: the edit starts from pane 1's own network.
TEST_F(SystemDesignTest, AnElementAndAWireDrawnInPaneOneLandInItsRecord) {
    // Current_Pane and the loaded record disagree on purpose. An edit that trusted the
    // Work_Network would write pane 3's elements into pane 1's record.
    Current_Pane = 1;
    LoadPaneRecord(3);
    const Pane_Record& record = *Pane_Records[0];
    const int32_t elements = record.Element_Count, wires = record.Wire_Count;
    const int32_t otherElements = Pane_Records[2]->Element_Count;

    Press(IDC_TOOL_DRAW);
    PaletteRelease(20, 140);   // a joint
    // A move while the placement is pending must not fix the position; the element lands where the
    // button goes down.
    Mouse(1, WM_MOUSEMOVE, 380, 290);
    Mouse(1, WM_LBUTTONDOWN, 403, 298);   // raster point (400, 300)
    Mouse(1, WM_LBUTTONUP, 403, 298);
    // New elements are appended, so the old count is the index of the new one. The assertion
    // guards the indexed reads below.
    ASSERT_EQ(record.Element_Count, elements + 1);
    EXPECT_EQ(record.Element_Layout[elements][Layout_Kind], Kind_Joint);
    EXPECT_EQ(record.Element_Layout[elements][Layout_X1], 400);
    EXPECT_EQ(record.Element_Layout[elements][Layout_Y1], 300);
    // One palette release is good for one placement.
    EXPECT_EQ(Placing_Flag, 0);
    EXPECT_EQ(Pane_Records[2]->Element_Count, otherElements);

    const int x = record.Element_Layout[0][Layout_X1], y = record.Element_Layout[0][Layout_Y1];
    // The press is 2 right of and 3 above the terminal and the release is beside the joint at
    // (400, 300). The stored wire must have the exact terminal points at both ends, and the move
    // through (300, 200) must leave no trace.
    Mouse(1, WM_LBUTTONDOWN, x + 2, y - 3);
    Mouse(1, WM_MOUSEMOVE, 300, 200);
    Mouse(1, WM_MOUSEMOVE, 398, 301);
    Mouse(1, WM_LBUTTONUP, 398, 301);
    ASSERT_EQ(record.Wire_Count, wires + 1);
    EXPECT_EQ(record.Wires[wires][Wire_X1], x);
    EXPECT_EQ(record.Wires[wires][Wire_Y1], y);
    EXPECT_EQ(record.Wires[wires][Wire_X2], 400);
    EXPECT_EQ(record.Wires[wires][Wire_Y2], 300);
    // The edit has replaced pane 3's network in the Work_Network with pane 1's.
    EXPECT_EQ(Work_Network_Channel, 1);

    // Wipe Comp takes the joint and its wire away again.
    Press(IDC_TOOL_WIPE_COMP);
    Mouse(1, WM_LBUTTONDBLCLK, 400, 300);
    EXPECT_EQ(record.Element_Count, elements);
    EXPECT_EQ(record.Wire_Count, wires);
}

TEST_F(SystemDesignTest, APlacementOnATerminalIsRefusedWithTheChannelsCaption) {
    Current_Pane = 1;
    const Pane_Record& record = *Pane_Records[0];
    const int32_t elements = record.Element_Count;
    PaletteRelease(20, 100);   // a filter
    // The point is the first terminal of the element in slot 0, so the new filter would have its
    // own terminal on top of it.
    Mouse(1, WM_LBUTTONDOWN, record.Element_Layout[0][Layout_X1], record.Element_Layout[0][Layout_Y1]);
    EXPECT_EQ(record.Element_Count, elements);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Overlapped Terminal Detected");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "Splitter W1");
    // A refused placement is also disarmed; the next one needs a new palette release.
    EXPECT_EQ(Placing_Flag, 0);
}

TEST_F(SystemDesignTest, RightClickOnAnyPaneMakesItActiveAndDoubleClickTogglesAFlag) {
    Current_Pane = 1;
    // Another tool is chosen first, so that finding Draw after the right click shows a real
    // change.
    Press(IDC_TOOL_WIPE_WIRE);
    Mouse(3, WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(Current_Pane, 3);
    EXPECT_EQ(Work_Network_Channel, 3);
    EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
    EXPECT_TRUE(Checked(IDC_TOOL_DRAW));

    // An output of pane 3: a double click flips whether it is plotted and summed.
    const Pane_Record& record = *Pane_Records[2];
    // The search has no limit and relies on pane 3 holding an output after the start-up.
    int slot = 0;
    while (record.Element_Layout[slot][Layout_Kind] != Kind_Output) ++slot;
    const float before = record.Element_Table[slot][Param_Include];
    Mouse(3, WM_LBUTTONDBLCLK, record.Element_Layout[slot][Layout_X1], record.Element_Layout[slot][Layout_Y1] + 20);
    EXPECT_EQ(record.Element_Table[slot][Param_Include], before == 1.0f ? 0.0f : 1.0f);
    EXPECT_EQ(Current_Element, slot);
}

TEST_F(SystemDesignTest, FrontLeftComputesPortsOneAndTwoAndAFailedSolveSilencesThem) {
    // All ports start silent, so whatever ports 1 and 2 hold afterwards was computed by this
    // press, and port 5 shows that the press left other channels alone.
    ClearPlotsAndSpectra();
    Press(IDC_FRONT_LEFT);
    EXPECT_EQ(Channel_Button_Result, 0);
    EXPECT_EQ(Current_Pane, 1);
    EXPECT_FALSE(PortSilent(1));
    EXPECT_FALSE(PortSilent(2));
    EXPECT_TRUE(PortSilent(5));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_NE(Spl_Plot_Window, nullptr);
    // Runs only when the variable names a folder, and checks nothing. The whole frame is repainted
    // and the drawing flushed before the picture is taken.
    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
        RedrawWindow(Frame_Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        GdiFlush();
        Sleep(500);
        WriteScreenshot(Frame_Window, (std::string(dir) + "/design_front_left.bmp").c_str());
    }

    // The value is put back right after the press, before any assertion can leave the test. Ports
    // 1 and 2 still hold the first press's spectra at this point, so their silence afterwards
    // comes from the failed solve.
    const int frames = Block_Frames;
    Block_Frames = 0;   // the solver refuses without a word of its own
    Press(IDC_FRONT_LEFT);
    Block_Frames = frames;
    EXPECT_EQ(Channel_Button_Result, Compile_Solve_Failed);
    EXPECT_TRUE(PortSilent(1));
    EXPECT_TRUE(PortSilent(2));
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Please reconnect network differently 0");
}

TEST_F(SystemDesignTest, ClearPlotsClearsCurvesAndSilencesEveryPort) {
    Press(IDC_FRONT_RIGHT);
    ASSERT_EQ(Channel_Button_Result, 0);
    EXPECT_EQ(Current_Pane, 3);
    // Without a sounding port beforehand, silence after Clear Plots would prove nothing.
    ASSERT_FALSE(PortSilent(5));
    Press(IDC_CLEAR_PLOTS);
    for (int port = 1; port <= Output_Port_Count; ++port) EXPECT_TRUE(PortSilent(port)) << port;
    EXPECT_EQ(Plot_Curves[4][Curve_Visible_Field], 0.0f);
    EXPECT_EQ(Plot_Curves[4][Curve_Red_Field], 0.0f);
}

// The Plot Control dialog is modal on this thread: a timer of this thread answers it.
UINT Plot_Control_Answer = IDCANCEL;
// Stays at -1 if the timer never found the dialog, which differs from both values of the flag.
int Hotkeys_While_Open = -1;
// Until the dialog exists the callback returns and the timer fires again. It then kills the timer
// first, so that only one answer is given, and posts the command so that the callback returns
// before the dialog ends.
void CALLBACK AnswerPlotControl(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA(nullptr, "Plot Control");
    if (!box) return;
    KillTimer(nullptr, timer);
    Hotkeys_While_Open = Hotkeys_Suspended;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(Plot_Control_Answer, BN_CLICKED), 0);
}

TEST_F(SystemDesignTest, CurveSelectionRefreshesThePlotOnlyWhenDone) {
    // With the plot window gone, its return is the sign that the plot was refreshed.
    if (Spl_Plot_Window) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Spl_Plot_Window), 0);
    ASSERT_EQ(Spl_Plot_Window, nullptr);
    // Cancel has to come before OK, because OK leaves the plot open and would hide a refresh done
    // by Cancel.
    for (UINT answer : {IDCANCEL, IDOK}) {
        Plot_Control_Answer = answer;
        Hotkeys_While_Open = -1;
        // The timer must be set before the press, which does not return until the modal dialog has
        // closed.
        SetTimer(nullptr, 0, 100, AnswerPlotControl);
        Press(IDC_CURVE_SELECTION);
        EXPECT_EQ(Hotkeys_While_Open, 1);
        EXPECT_EQ(Hotkeys_Suspended, 0);
        EXPECT_EQ(Spl_Plot_Window != nullptr, answer == IDOK) << answer;
    }
}

TEST_F(SystemDesignTest, WhileAudioRunsNothingEditsButTheWideWindowBox) {
    Current_Pane = 1;
    Press(IDC_TOOL_DRAW);
    Placing_Flag = 0;
    const int32_t kind = Palette_Kind, wide = Lp_Wide_Window, elements = Pane_Records[0]->Element_Count;
    // Only the flag is set; no audio is started. It is cleared before the checks.
    Engine_Running = 1;
    PaletteRelease(20, 140);
    Press(IDC_TOOL_MOVE);
    Press(IDC_FRONT_LEFT);
    Mouse(1, WM_LBUTTONDOWN, 403, 298);
    Mouse(1, WM_LBUTTONUP, 403, 298);
    Mouse(1, WM_RBUTTONDOWN, 5, 5);
    Press(IDC_WIDE_WINDOW);
    Engine_Running = 0;
    EXPECT_EQ(Placing_Flag, 0);
    EXPECT_EQ(Palette_Kind, kind);
    EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
    EXPECT_EQ(Pane_Records[0]->Element_Count, elements);
    EXPECT_EQ(Lp_Wide_Window, wide == 1 ? 0 : 1);
    EXPECT_EQ(Checked(IDC_WIDE_WINDOW), Lp_Wide_Window == 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(SystemDesignTest, MovingKeepsTheSlotAndClosingDestroysTheDialog) {
    MoveWindow(Design_Dialog, 300, 50, 232, 678, TRUE);
    POINT origin{0, 0};
    ClientToScreen(Design_Dialog, &origin);
    // The slot is stored from the client origin, not from the window corner. With a client origin
    // at x = 303 and an edge of 2, the stored x is 303 - 2 - 1 = 300.
    EXPECT_EQ(Window_Placements[6].x, origin.x - GetSystemMetrics(SM_CXEDGE) - 1);
    EXPECT_EQ(Window_Placements[6].y,
              origin.y - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYEDGE) - 1);

    // Closing sets Design_Dialog to null, so a copy of the handle is needed to see that the window
    // itself is gone.
    HWND dialog = Design_Dialog;
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Design_Dialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace

namespace {

// Not a check: draws a small network in pane 1 and keeps the windows on the display for a
// while, so that a screenshot can be taken (run with --gtest_also_run_disabled_tests).
TEST_F(SystemDesignTest, DISABLED_HoldsADrawnNetworkOnTheDisplay) {
    Current_Pane = 1;
    // Saving the emptied Work_Network into record 1 gives the drawing a blank pane.
    ClearWorkNetwork();
    SavePaneRecord(1);
    const struct {
        int kind, x, y;
    } parts[] = {{Kind_Input, 40, 60}, {Kind_Filter, 100, 60}, {Kind_Filter, 100, 140},
                 {Kind_Output, 220, 60}, {Kind_Output, 220, 140}, {Kind_Ground, 220, 240}};
    for (const auto& part : parts) {
        // Aims at the middle of the kind's cell: kind 3 gives y = 100. Every part needs its own
        // release because a placement disarms itself.
        PaletteRelease(20, 40 * part.kind - 20);
        Mouse(1, WM_LBUTTONDOWN, part.x, part.y);
        Mouse(1, WM_LBUTTONUP, part.x, part.y);
    }
    // The ends at (140, 60) and (220, 100) lie 40 right of a filter's point and 40 below an
    // output's, so the wires meet the far sides of those parts.
    const int wires[][4] = {{40, 60, 100, 60},   {40, 60, 100, 140},  {140, 60, 220, 60},
                            {140, 140, 220, 140}, {220, 100, 220, 240}, {220, 180, 220, 240}};
    for (const auto& w : wires) {
        Mouse(1, WM_LBUTTONDOWN, w[0], w[1]);
        Mouse(1, WM_MOUSEMOVE, w[2], w[3]);
        Mouse(1, WM_LBUTTONUP, w[2], w[3]);
    }
    PaletteRelease(20, 100);   // the filter cell stays highlighted
    // Messages are handled during the 15 seconds, so the windows keep painting.
    PumpMessagesFor(15000);
}

}  // namespace

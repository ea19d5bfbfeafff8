// The System Design presets and "Current System" from the frame's menu, and Copy Speaker, on the
// real start-up: the layouts and dialogs they leave, the pane records they write, and the
// Copy Speaker dialog driven while it is modal.
#include "frame_fixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "driverdata/driverdata.h"
#include "network/win32/copy_speaker_dialog.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"

namespace {

int PortOf(float value) { return static_cast<int>(value); }

int OpenLayoutCount() {
    int count = 0;
    for (HWND layout : Layout_Windows) count += layout != nullptr;
    return count;
}

// A stand-in for a player dialog: the frame only looks at the handle.
HWND StandInDialog() {
    return CreateWindowExA(0, "STATIC", "stand-in", WS_POPUP, 0, 0, 50, 50, Frame_Window, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void CloseAllLayouts() {
    for (HWND layout : Layout_Windows)
        if (layout) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(layout), 0);
}

// Presses Copy Speaker in the System Design dialog, which runs the dialog modally on this
// thread; `drive` works the dialog from a thread of its own and must end it.
void PressCopySpeaker(const std::function<void(HWND)>& drive) {
    std::thread helper([&drive] {
        HWND dialog = nullptr;
        // Its controls take clicks once the modal loop has shown it.
        for (int tries = 0; tries < 600 && !dialog; ++tries) {
            dialog = FindWindowA(nullptr, "Copy Speaker Control");
            if (!dialog || !IsWindowVisible(dialog)) {
                dialog = nullptr;
                Sleep(50);
            }
        }
        if (!dialog) return;
        drive(dialog);
        // The modal loop on the test's thread ends the dialog once it has handled the answer,
        // which a busy machine may delay; a dialog still open after this long was not ended.
        for (int tries = 0; tries < 600 && IsWindow(dialog); ++tries) Sleep(50);
        if (IsWindow(dialog)) {
            ADD_FAILURE() << "the dialog did not end";
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    SendMessageA(Design_Dialog, WM_COMMAND, IDC_COPY_SPEAKER, 0);
    helper.join();
}

std::unique_ptr<Pane_Record> CopyOf(const Pane_Record* record) {
    auto copy = std::make_unique<Pane_Record>();
    std::memcpy(copy.get(), record, sizeof(Pane_Record));
    return copy;
}

bool SameRecord(const Pane_Record* a, const Pane_Record* b) { return std::memcmp(a, b, sizeof(Pane_Record)) == 0; }

class SystemPresetsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Design_Dialog, nullptr);
        ClearRecordedMessageBoxes();
    }
};

TEST_F(SystemPresetsTest, AHomeTheatrePresetLeavesItsLayoutAloneWithItsPanesAndTheDrawTool) {
    SendMessageA(Design_Dialog, WM_COMMAND, IDC_TOOL_MOVE, 0);
    Current_Pane = 3;
    ASSERT_NE(Layout_Windows[1], nullptr);
    Command(IDM_HOME_THEATRE_4);

    EXPECT_NE(Layout_Windows[0], nullptr) << "the Home Theatre layout";
    EXPECT_EQ(OpenLayoutCount(), 1);
    for (int channel = 1; channel <= 9; ++channel)
        EXPECT_EQ(Pane_Windows[channel - 1] != nullptr, channel <= 6) << channel;
    EXPECT_EQ(pr_file->tail.System_Config, 1);
    EXPECT_EQ(PortOf(Pane_Records[5]->Element_Table[0][Param_Input_Port]), 6);
    EXPECT_EQ(PortOf(Pane_Records[5]->Element_Table[12][Param_Output_Port]), 14);
    EXPECT_EQ(Current_Pane, 0);
    EXPECT_TRUE(IsChecked(Design_Dialog, IDC_TOOL_DRAW));
    EXPECT_FALSE(IsChecked(Design_Dialog, IDC_TOOL_MOVE));
    EXPECT_NE(Spl_Plot_Window, nullptr);
    // The panes paint the new networks.
    for (int channel = 1; channel <= 6; ++channel) {
        RECT pending{};
        EXPECT_TRUE(GetUpdateRect(Pane_Windows[channel - 1], &pending, FALSE)) << channel;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// The ports a preset writes straight into a record are not in the Work_Network: an edit in that
// pane must start from the record.
TEST_F(SystemPresetsTest, AClickAfterAPresetKeepsThePortsItWroteIntoThePane) {
    Command(IDM_STEREO_2X2);
    ASSERT_NE(Pane_Windows[2], nullptr);
    Current_Pane = 3;
    SendMessageA(Pane_Windows[2], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    SendMessageA(Pane_Windows[2], WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(PortOf(Pane_Records[2]->Element_Table[0][Param_Input_Port]), 2);
    EXPECT_EQ(PortOf(Pane_Records[2]->Element_Table[9][Param_Output_Port]), 4);
}

TEST_F(SystemPresetsTest, TheSixTwoWayPresetUnchecksNodesAndRasterAndABlankPresetOpensThePlotAnew) {
    Show_Nodes = Show_Raster = 1;
    Command(IDM_HOME_THEATRE_6X2);
    EXPECT_FALSE(IsChecked(Design_Dialog, IDC_SHOW_NODES));
    EXPECT_FALSE(IsChecked(Design_Dialog, IDC_SHOW_RASTER));
    EXPECT_EQ(Show_Nodes, 0);

    const HWND plot = Spl_Plot_Window;
    ASSERT_NE(plot, nullptr);
    Command(IDM_BLANK_QUADRO);
    EXPECT_NE(Spl_Plot_Window, nullptr);
    EXPECT_FALSE(IsWindow(plot)) << "the old plot window was destroyed";
    EXPECT_NE(Layout_Windows[2], nullptr) << "the Quadro layout";
    EXPECT_EQ(OpenLayoutCount(), 1);
}

TEST_F(SystemPresetsTest, APresetDoesNothingWhileAPlayerDialogIsOpen) {
    Player_Dialog = StandInDialog();
    const int32_t inputPort = PortOf(Pane_Records[2]->Element_Table[0][Param_Input_Port]);
    Command(IDM_HOME_THEATRE_4);
    EXPECT_EQ(pr_file->tail.System_Config, 0);
    EXPECT_EQ(PortOf(Pane_Records[2]->Element_Table[0][Param_Input_Port]), inputPort);
    EXPECT_NE(Layout_Windows[1], nullptr);
    EXPECT_EQ(Layout_Windows[0], nullptr);
    DestroyWindow(Player_Dialog);
    Player_Dialog = nullptr;
}

TEST_F(SystemPresetsTest, CopySpeakerCopiesFrontLeftOntoTheClosedFrontRightByteForByte) {
    CloseAllLayouts();
    ASSERT_EQ(Pane_Windows[2], nullptr);
    ASSERT_FALSE(SameRecord(Pane_Records[0], Pane_Records[2]));
    PressCopySpeaker([](HWND dialog) {
        EXPECT_TRUE(IsChecked(dialog, 4950));
        EXPECT_TRUE(IsChecked(dialog, 4960));
        PressButton(dialog, 4962);   // to Front Right, and no longer to Front Left
        PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(SameRecord(Pane_Records[0], Pane_Records[2]));
    EXPECT_EQ(Copy_Speaker_Selection[9], 0);
    EXPECT_EQ(Copy_Speaker_Selection[11], 1);
}

// After the copy the Work_Network holds the source; a click in the active pane must not store
// it there.
TEST_F(SystemPresetsTest, AfterACopyAClickInTheActivePaneKeepsItsOwnNetwork) {
    ASSERT_NE(Pane_Windows[0], nullptr);
    SendMessageA(Pane_Windows[0], WM_RBUTTONDOWN, 0, MAKELPARAM(400, 300));   // pane 1 active
    ASSERT_EQ(Current_Pane, 1);
    PressCopySpeaker([](HWND dialog) {
        PressButton(dialog, 4952);   // Front Right
        PressButton(dialog, 4961);   // to Centre
        PressButton(dialog, IDOK);
    });
    EXPECT_EQ(Pane_Records[1]->Element_Count, Pane_Records[2]->Element_Count);
    const auto before = CopyOf(Pane_Records[0]);
    SendMessageA(Pane_Windows[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    SendMessageA(Pane_Windows[0], WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_TRUE(SameRecord(Pane_Records[0], before.get()));
}

TEST_F(SystemPresetsTest, CancelRestoresTheChoicesAndTheCloseBoxKeepsThem) {
    std::memset(Copy_Speaker_Selection, 0, sizeof Copy_Speaker_Selection);
    Copy_Speaker_Selection[0] = Copy_Speaker_Selection[9] = 1;
    const auto before = CopyOf(Pane_Records[2]);
    {
        Modal_Dialog copy("Corvane_Copy_Speaker", CopySpeakerDlgProc);
        ASSERT_NE(copy.Window(), nullptr);
        PressButton(copy.Window(), 4956);
        PressButton(copy.Window(), 4962);
        PressButton(copy.Window(), IDCANCEL);
        EXPECT_EQ(copy.Result(), 0);
    }
    EXPECT_EQ(Copy_Speaker_Selection[0], 1);
    EXPECT_EQ(Copy_Speaker_Selection[6], 0);
    EXPECT_EQ(Copy_Speaker_Selection[9], 1);
    {
        Modal_Dialog copy("Corvane_Copy_Speaker", CopySpeakerDlgProc);
        EXPECT_TRUE(IsChecked(copy.Window(), 4950));
        EXPECT_FALSE(IsChecked(copy.Window(), 4956));
        PressButton(copy.Window(), 4956);
        PressButton(copy.Window(), 4962);
        SendMessageA(copy.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(copy.Result(), 1);
    }
    EXPECT_EQ(Copy_Speaker_Selection[0], 0);
    EXPECT_EQ(Copy_Speaker_Selection[6], 1);
    EXPECT_EQ(Copy_Speaker_Selection[11], 1);
    EXPECT_TRUE(SameRecord(Pane_Records[2], before.get())) << "the close box copies nothing";
}

class CurrentSystemTest : public FrameTest {};

TEST_F(CurrentSystemTest, FromPlayerModeTheFrameGrowsAndTheDesignWindowsOpen) {
    WritePreferences([](Preferences_Record& r) { r.Player_Mode = 1; });
    ASSERT_TRUE(Start());
    ASSERT_EQ(Design_Dialog, nullptr);
    Player_Dialog = StandInDialog();   // the Player dialog's own procedure is not part of this test
    pr_file->tail.System_Config = 5;
    pr_file->tail.SPL_Only_EQ = 1;
    Command(IDM_CURRENT_SYSTEM);

    const RECT frame = WindowRect(Frame_Window);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, Screen_Width);
    EXPECT_EQ(frame.bottom, Work_Area_Bottom);
    EXPECT_EQ(Player_Dialog, nullptr);
    EXPECT_NE(Layout_Windows[4], nullptr) << "the 7.2 layout for configuration 5";
    EXPECT_EQ(OpenLayoutCount(), 1);
    ASSERT_NE(Design_Dialog, nullptr);
    EXPECT_TRUE(IsChecked(Design_Dialog, IDC_SPL_ONLY_EQ));
    EXPECT_NE(Spl_Plot_Window, nullptr);
    EXPECT_EQ(pr_file->tail.System_Config, 5) << "no setting changes";
}

}  // namespace

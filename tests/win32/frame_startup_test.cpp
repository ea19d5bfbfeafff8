// Start-up: the first start, the start branches and the frame they make.
#include "frame_fixture.h"

#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/fft.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "driverdata/pane_record.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"

// With no preferences file the start goes on after a warning and gives the full-size frame, its
// menu, the MDI client and the drawing objects.
TEST_F(FrameTest, FirstStartWithoutPreferencesFileShowsOneBoxAndTheFullFrame) {
    ASSERT_TRUE(Start());

    const auto& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable To OPEN Preferences File");
    EXPECT_EQ(boxes[0].caption, "SX Message");
    // The mask 0xF0 keeps the icon bits of the message box flags, so the buttons are not compared.
    EXPECT_EQ(boxes[0].flags & 0xF0, Sx_Mb_IconWarning);

    ASSERT_TRUE(IsWindow(Frame_Window));
    char className[64] = "";
    GetClassNameA(Frame_Window, className, sizeof className);
    EXPECT_STREQ(className, "Frame");
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V10.0 - Velden");
    EXPECT_TRUE(IsWindowVisible(Frame_Window));

    ASSERT_NE(Main_Menu_Handle, nullptr);
    EXPECT_EQ(GetMenu(Frame_Window), Main_Menu_Handle);
    EXPECT_EQ(GetSubMenu(Main_Menu_Handle, 0), File_Menu_Handle);
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_DRIVER_FILE), "**");
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_PROJECT_FILE), "**");

    const RECT frame = WindowRect(Frame_Window);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right - frame.left, Screen_Width);
    EXPECT_EQ(frame.bottom - frame.top, Work_Area_Bottom);
    EXPECT_EQ(Screen_Width, GetSystemMetrics(SM_CXSCREEN));
    // The sizing border is taken off on both the left and the right.
    EXPECT_EQ(Client_Width, Screen_Width - 2 * GetSystemMetrics(SM_CXFRAME));

    ASSERT_TRUE(IsWindow(Mdi_Client));
    EXPECT_EQ(GetParent(Mdi_Client), Frame_Window);
    // KillTimer returns FALSE when the window has no timer with this id, which makes it a probe
    // for whether one was armed.
    EXPECT_FALSE(KillTimer(Frame_Window, Autostart_Timer));   // the normal start

    EXPECT_EQ(std::string(Program_Dir), Dir() + "\\");
    EXPECT_NE(Gdi_Font_Title, nullptr);
    EXPECT_NE(Gdi_Pen_Black, nullptr);
    EXPECT_NE(Gdi_Brush_Grey, nullptr);
    EXPECT_NE(Gdi_Led_Brushes[17], nullptr);
    EXPECT_NE(Gdi_Blue_Brushes[17], nullptr);
    EXPECT_EQ(Plot_Control_Flags[0], 1);
    for (int i = 1; i < Plot_Control_Count; ++i) EXPECT_EQ(Plot_Control_Flags[i], 0);
}

// Checks the networks, the editor state and the driver and baffle records that a start makes
// without any project file.
TEST_F(FrameTest, FirstStartBuildsTheDefaultStereoSystemOnDefaultRecords) {
    ASSERT_TRUE(Start());
    // Two-way networks in Front Left (input 1, outputs 1 and 2) and Front Right (input 3,
    // outputs 5 and 6); every other pane is empty.
    const struct {
        // Channels count from 1 and Pane_Records from 0, hence the - 1 below. The ports are floats
        // because the element table stores all its parameters as floats.
        int channel;
        float input, upper, lower;
    } built[] = {{1, 1, 1, 2}, {3, 3, 5, 6}};
    for (const auto& b : built) {
        SCOPED_TRACE(b.channel);
        const Pane_Record& pane = *Pane_Records[b.channel - 1];
        EXPECT_EQ(pane.Element_Count, 12);
        // Element 0 carries the input port, elements 8 and 9 the two output ports: for channel 3
        // that is input 3 and outputs 5 and 6.
        EXPECT_EQ(pane.Element_Table[0][Param_Input_Port], b.input);
        EXPECT_EQ(pane.Element_Table[8][Param_Output_Port], b.upper);
        EXPECT_EQ(pane.Element_Table[9][Param_Output_Port], b.lower);
    }
    // The seven channels not built above; the channel is printed on failure, since there is no
    // SCOPED_TRACE here.
    for (int channel : {2, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(Pane_Records[channel - 1]->Element_Count, 0) << channel;
    EXPECT_EQ(pr_file->tail.System_Config, 0);   // Stereo
    EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
    EXPECT_EQ(Current_Pane, 0);

    // The driver records hold the defaults with the start-up plot range.
    for (const Driver_Record* driver : {SX_Driver_Data, Current_Driver_Data}) {
        EXPECT_STREQ(driver->Efficiency_Text, "90.0");
        EXPECT_EQ(driver->Saved_Plot_Start_Index, 3);
        EXPECT_EQ(driver->Saved_Plot_Stop_Index, 6);
    }
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 4);
    EXPECT_EQ(Network_Message_Owner, Frame_Window);
}

TEST_F(FrameTest, StartUpClearsEveryOutputsPolarityAndDelay) {
    // Left over from an earlier run in this process: a start never inherits them.
    for (int& polarity : Output_Polarity) polarity = -1;
    // Like the -1 above, a value the start would not leave by itself, so a zero afterwards must
    // have been written by Start.
    for (float& delay : Output_Kernel_Delay_Ms) delay = 2.5f;
    ASSERT_TRUE(Start());
    for (int port = 0; port < 16; ++port) {
        EXPECT_EQ(Output_Polarity[port], 0) << port;
        EXPECT_EQ(Output_Kernel_Delay_Ms[port], 0.0f) << port;
    }
}

// Looks up each class by name in this module and compares what was registered, so a changed style,
// brush or number of extra bytes shows up under the class name.
TEST_F(FrameTest, RegistersEveryWindowClassWithItsBackgroundAndExtraBytes) {
    ASSERT_TRUE(Start());
    ASSERT_NE(App_Icon, nullptr);
    ASSERT_NE(Child_Background_Brush, nullptr);
    // A window class accepts a system colour index plus one in place of a brush handle. These two
    // are such small integers, not brush objects, and are compared as numbers.
    const HBRUSH face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    const HBRUSH window = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // Read after Start, which creates the brush; the ASSERT above makes sure that a null brush
    // cannot match a class without a background.
    const HBRUSH child = Child_Background_Brush;
    const struct {
        const char* name;
        HBRUSH background;
        // Bytes reserved in every window of the class; 2 leaves room for one WORD.
        int extraBytes;
    } classes[] = {
        {"Frame", face, 0},          {"SPL_Plotting", child, 0},     {"Splitter", window, 2},
        {"Splitter1", window, 2},    {"Splitter2", window, 2},       {"Splitter3", window, 2},
        {"Splitter4", window, 2},    {"Splitter5", window, 2},       {"Pane 1", window, 2},
        {"Pane 2", window, 2},       {"Pane 3", window, 2},          {"Pane 4", window, 2},
        {"Pane 5", window, 2},       {"Pane 6", window, 2},          {"Pane 7", window, 2},
        {"Pane 8", window, 2},       {"Pane 9", window, 2},          {"Editor_Child", child, 2},
        {"Diffraction_Child", child, 2}, {"PenColour_Child", face, 2}, {"Preferences_Child", child, 2},
        {"MLS_SPL_Child", child, 2}, {"MLS_IMP_Child", child, 2},    {"szChild_IR", child, 2},
        {"szChild_IR_SPL", child, 2},
    };
    for (const auto& expected : classes) {
        SCOPED_TRACE(expected.name);
        WNDCLASSA found{};
        ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), expected.name, &found));
        EXPECT_EQ(found.style, UINT(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
        EXPECT_EQ(found.hbrBackground, expected.background);
        EXPECT_EQ(found.cbWndExtra, expected.extraBytes);
        EXPECT_EQ(found.cbClsExtra, 0);
        EXPECT_EQ(found.hIcon, App_Icon);
        EXPECT_EQ(found.lpszMenuName, nullptr);
    }
    // Asks the window itself, so a frame subclassed after its creation would fail here even with
    // the right class.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Frame_Window, GWLP_WNDPROC)), FrameWndProc);
}

TEST_F(FrameTest, RememberedFilesNameTheLastFileItems) {
    // The preferences have to be written before Start, which reads them while it builds the menu.
    WritePreferences([](Preferences_Record& r) {
        std::strcpy(r.Last_Driver_File, "C:\\Drivers\\Woofer.WFR");
        std::strcpy(r.Last_Project_File, "C:\\Projects\\Den.HIF");
    });
    ASSERT_TRUE(Start());
    // The file can be opened this time, so the box of the first start does not appear.
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_DRIVER_FILE), "C:\\Drivers\\Woofer.WFR");
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_PROJECT_FILE), "C:\\Projects\\Den.HIF");
}

// Player Mode wraps the frame around the stored dialog place instead of filling the screen.
TEST_F(FrameTest, PlayerModeMakesASmallFrameAroundThePlayerDialogPlace) {
    WritePreferences([](Preferences_Record& r) {
        r.Player_Mode = 1;
        r.Autostart = 0;
        r.Window_Placements[14] = {400, 300, 280, 445};
    });
    ASSERT_TRUE(Start());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // Confirms that the placement was loaded, so a wrong frame below is not blamed on the
    // preferences.
    ASSERT_EQ(Window_Placements[14].x, 400);
    ASSERT_EQ(Window_Placements[14].y, 300);

    const RECT frame = WindowRect(Frame_Window);
    // From the place {400, 300, 280, 445}: left 400 - 5 = 395, top 300 - 75 = 225, width 280 + 2 *
    // 5 = 290 and height 75 + 445 + 5 = 525.
    EXPECT_EQ(frame.left, 395);
    EXPECT_EQ(frame.top, 225);
    EXPECT_EQ(frame.right - frame.left, 290);
    EXPECT_EQ(frame.bottom - frame.top, 525);
    EXPECT_FALSE(KillTimer(Frame_Window, Autostart_Timer));
    EXPECT_EQ(Design_Dialog, nullptr);   // Player Mode opens no design window
}

// Only Autostart changes here, so the frame must have the full size of a normal start and no
// timer.
TEST_F(FrameTest, AutostartTwoIsTreatedAsOff) {
    WritePreferences([](Preferences_Record& r) { r.Autostart = 2; });
    ASSERT_TRUE(Start());
    EXPECT_FALSE(KillTimer(Frame_Window, Autostart_Timer));
    const RECT frame = WindowRect(Frame_Window);
    EXPECT_EQ(frame.right - frame.left, Screen_Width);
    EXPECT_EQ(frame.bottom - frame.top, Work_Area_Bottom);
}

TEST_F(FrameTest, AutostartOneArmsTheFrameTimerAndKeepsThePlayerModeFrame) {
    WritePreferences([](Preferences_Record& r) {
        r.Autostart = 1;
        r.Player_Mode = 1;
        r.Window_Placements[14] = {400, 300, 280, 445};
    });
    ASSERT_TRUE(Start());
    // TRUE means that the timer existed. The call also removes it, so it cannot fire during the
    // rest of the test.
    EXPECT_TRUE(KillTimer(Frame_Window, Autostart_Timer));
    const RECT frame = WindowRect(Frame_Window);
    EXPECT_EQ(frame.right - frame.left, 290);
    EXPECT_EQ(frame.bottom - frame.top, 525);
}

// Makes one chosen request fail per round and expects a single box, a refused start and null
// globals, after which a normal start must still work.
TEST_F(FrameTest, AllocationFailureIsReportedBeforeAnyBufferIsUsed) {
    // The very first request, and one in each of the three allocators.
    for (int failing : {0, 600, 900, 1150}) {
        SCOPED_TRACE(failing);
        // Each round counts its own box, so the one from the round before has to go first.
        ClearRecordedMessageBoxes();
        SetStoreAllocationFailure(failing);
        EXPECT_FALSE(Start());
        // Switched off before the checks, because an ASSERT that leaves the test early would
        // otherwise keep the failure armed for later tests.
        SetStoreAllocationFailure(-1);

        const auto& boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);   // not followed by the preferences box
        EXPECT_EQ(boxes[0].text, "Unable To Allocate Working Memory");
        EXPECT_EQ(boxes[0].caption, "SX Message");
        EXPECT_EQ(Frame_Window, nullptr);
        EXPECT_EQ(pr_file, nullptr);
        EXPECT_EQ(Pref_Data, nullptr);
        EXPECT_EQ(Output_Fir_Table, nullptr);
        EXPECT_EQ(FileSize(Preferences_File_Name), -1);
    }
    ClearRecordedMessageBoxes();
    ASSERT_TRUE(Start());   // and the next start in the same process works
    // The one box is the usual preferences warning, as no preferences file exists in this test.
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
}

TEST_F(FrameTest, StartUpBuildsTheTransformTableForTheLargestTransform) {
    ASSERT_TRUE(Start());
    // Slot 0 holds a quarter of the length the table was built for. A table made for a shorter
    // transform would give a smaller product.
    EXPECT_EQ(4 * Fft_Ip_Work[0], Largest_Transform_Floats);
}

// The HBT editor through the frame: File Editor and driver opens bring up the window and the
// dialog on the current record, with the repair before; the dialog's edits, bar, runs and
// calibration buttons.
#include "hbt_editor_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "driverdata/win32/hbt_editor.h"
#include "driverdata/hbt_plot.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "engine/engine.h"
#include "platform/record_text.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"

namespace {

// Each opening detail is set to something recognisable before the command, so the checks show it
// was taken from the placement slots and the record rather than from defaults.
TEST_F(HbtEditorTest, FileEditorOpensWindowAndDialogAtTheirSlots) {
    Window_Placements[Hbt_Window_Slot] = {30, 40, 500, 300};
    // The dialog's slot gives only its position: with 0 x 0 stored here it still comes up at 600 x
    // 242, while the child window takes its size from its own slot.
    Window_Placements[Hbt_Dialog_Slot] = {70, 90, 0, 0};
    SetText(Current_Driver_Data->Hp_Stop_Text, "12.5");
    SetText(Current_Driver_Data->Efficiency_Text, "88.0");
    Current_Driver_Data->dr.Curve_Kind = 1;
    Current_Driver_Data->dr.Phase_Distance_Flag = 1;
    Current_Driver_Data->dr.Amplitude_Distance_Flag = 0;
    Current_Driver_Data->dr.Hbt_Distance = 2.5f;
    Plot_Start_Freq_Index = 4;   // the opening rebuilds the grid for the range now in force
    Command(IDM_FILE_EDITOR);

    ASSERT_NE(Hbt_Editor_Window, nullptr);
    ASSERT_NE(Hbt_Dialog, nullptr);
    char className[64];
    GetClassNameA(Hbt_Editor_Window, className, sizeof className);
    EXPECT_STREQ(className, "Editor_Child");
    RECT child = WindowRect(Hbt_Editor_Window);
    EXPECT_EQ(child.right - child.left, 500);
    EXPECT_EQ(child.bottom - child.top, 300);
    // The child's slot is relative to the MDI client area, so its screen corner is converted
    // before comparing; the dialog's corner is compared in screen coordinates as it is.
    POINT corner{child.left, child.top};
    ScreenToClient(Mdi_Client, &corner);
    EXPECT_EQ(corner.x, 30);
    EXPECT_EQ(corner.y, 40);
    const RECT dialog = WindowRect(Hbt_Dialog);
    EXPECT_EQ(dialog.left, 70);
    EXPECT_EQ(dialog.top, 90);
    EXPECT_EQ(dialog.right - dialog.left, 600);
    EXPECT_EQ(dialog.bottom - dialog.top, 242);
    EXPECT_EQ(WindowText(Hbt_Dialog), "HBT Editor Dialogue");

    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_HP_STOP), "12.5");
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_EFFICIENCY), "88.0");
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_PIN), Current_Driver_Data->Pin_Text);
    EXPECT_TRUE(IsChecked(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE));
    EXPECT_FALSE(IsChecked(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE));
    EXPECT_TRUE(IsChecked(Hbt_Dialog, IDC_HBT_REFERENCE_PHASE));
    // The bar counts millimetres, so 2.5 m is position 2500. The label's delay is the distance
    // over 344 m/s: 2.5 / 344 = 7.26744 ms.
    EXPECT_EQ(BarPosition(), 2500);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_DISTANCE_TEXT), "Dist = 2.50000[m], Delay = 7.26744[ms]");
    // The opening puts the curve kind back to 0; it was set to 1 above so that the change shows.
    EXPECT_EQ(Current_Driver_Data->dr.Curve_Kind, 0);
    EXPECT_NEAR(Plot_Frequency_Grid[699], 20.0f, 1e-3f);

    // The plot size is stored when the window paints, so the pending paint is forced through
    // before the size is compared with the client area.
    UpdateWindow(Hbt_Editor_Window);
    PumpMessages();
    EXPECT_EQ(WindowText(Hbt_Editor_Window), "HBT Editor Window");
    RECT client;
    GetClientRect(Hbt_Editor_Window, &client);
    EXPECT_EQ(Hbt_Plot_Width, client.right);
    EXPECT_EQ(Hbt_Plot_Height, client.bottom);
}

TEST_F(HbtEditorTest, EditsKeepNineCharactersAndTogglesFollowTheRecord) {
    Command(IDM_FILE_EDITOR);
    ASSERT_NE(Hbt_Dialog, nullptr);
    // The pointers go straight into the current record, so each check reads what the edit handler
    // stored there, not what the control displays.
    const std::pair<int, char*> edits[] = {
        {IDC_HBT_HP_STOP, Current_Driver_Data->Hp_Stop_Text},   {IDC_HBT_HP_SLOPE, Current_Driver_Data->Hp_Slope_Text},
        {IDC_HBT_LP_START, Current_Driver_Data->Lp_Start_Text}, {IDC_HBT_LP_SLOPE, Current_Driver_Data->Lp_Slope_Text},
        {IDC_HBT_PIN, Current_Driver_Data->Pin_Text},           {IDC_HBT_EFFICIENCY, Current_Driver_Data->Efficiency_Text},
    };
    for (auto [id, field] : edits) {
        std::memset(field, 'x', Driver_Text);   // whatever was there, the field ends terminated
        SetControlText(Hbt_Dialog, id, "123456789012");
        EXPECT_STREQ(field, "123456789") << id;
        // The fill put an 'x' at index 10, behind the terminator of the nine characters, so a zero
        // here must have been written by the edit.
        EXPECT_EQ(field[10], '\0') << id;
        // A shorter text must leave nothing of the previous nine characters behind, and the comma
        // is stored as typed.
        SetControlText(Hbt_Dialog, id, "4,5");
        EXPECT_STREQ(field, "4,5") << id;
    }

    Current_Driver_Data->dr.Phase_Distance_Flag = 7;   // anything but 1 becomes 1
    PressButton(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE);
    EXPECT_EQ(Current_Driver_Data->dr.Phase_Distance_Flag, 1);
    EXPECT_TRUE(IsChecked(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE));
    PressButton(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE);
    EXPECT_EQ(Current_Driver_Data->dr.Phase_Distance_Flag, 0);
    PressButton(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE);
    EXPECT_EQ(Current_Driver_Data->dr.Amplitude_Distance_Flag, 1);
    EXPECT_TRUE(IsChecked(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE));
    // This toggle lives in a global, not in the record; the second press puts it back to 1.
    PressButton(Hbt_Dialog, IDC_HBT_REFERENCE_PHASE);
    EXPECT_EQ(Show_Reference_Phase, 0);
    EXPECT_FALSE(IsChecked(Hbt_Dialog, IDC_HBT_REFERENCE_PHASE));
    PressButton(Hbt_Dialog, IDC_HBT_REFERENCE_PHASE);
    EXPECT_EQ(Show_Reference_Phase, 1);
}

TEST_F(HbtEditorTest, DistanceBarStepsAndItsSmallestDistance) {
    Current_Driver_Data->dr.Hbt_Distance = 0.005f;   // 4.99999988 mm: the bar truncates
    Command(IDM_FILE_EDITOR);
    HWND bar = GetDlgItem(Hbt_Dialog, IDC_HBT_DISTANCE);
    // The message goes to the dialog as the bar would send it, with the code in the low word and
    // the thumb position in the high word. Sending it does not move the bar, so a new bar position
    // is the handler's work.
    auto scroll = [&](int code, int thumb = 0) {
        SendMessageA(Hbt_Dialog, WM_HSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(bar));
    };
    // The product has to be taken wider than float: floats just below 5 are about 4.8e-7 apart, so
    // 4.99999988 would round to 5 before the truncation.
    EXPECT_EQ(BarPosition(), 4);
    scroll(SB_PAGELEFT);
    EXPECT_EQ(BarPosition(), 0);
    // Position 0 stores a micrometre instead of a zero distance; at five decimals the label still
    // reads 0.00000 for both values.
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Distance, 0.000001f);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_DISTANCE_TEXT), "Dist = 0.00000[m], Delay = 0.00000[ms]");
    scroll(SB_LINERIGHT);
    // The distance is worked out anew from the bar position: 1 gives exactly 0.001, whereas adding
    // a step to the stored 0.000001 would give 0.001001.
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Distance, 0.001f);
    scroll(SB_THUMBTRACK, 3440);
    EXPECT_EQ(BarPosition(), 3440);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_DISTANCE_TEXT), "Dist = 3.44000[m], Delay = 10.00000[ms]");
    scroll(SB_RIGHT);
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Distance, 10.0f);
    // A scroll message from anything else changes nothing.
    SendMessageA(Hbt_Dialog, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Distance, 10.0f);
}

// The dialog outlives the editor window, so its runs must complete and its drawing buttons must do
// nothing when there is no window to draw in.
TEST_F(HbtEditorTest, DrawingButtonsWithTheWindowClosedStillRun) {
    Command(IDM_FILE_EDITOR);
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Hbt_Editor_Window), 0);
    ASSERT_EQ(Hbt_Editor_Window, nullptr);
    ASSERT_NE(Hbt_Dialog, nullptr);

    // Cleared before each run, so that a 1 afterwards comes from that run and not from the one
    // before.
    Current_Driver_Data->dr.Hbt_Done = 0;
    EXPECT_TRUE(PressButton(Hbt_Dialog, IDC_HBT_LOG_RUN));
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Done, 1);
    Current_Driver_Data->dr.Hbt_Done = 0;
    EXPECT_TRUE(PressButton(Hbt_Dialog, IDC_HBT_LINEAR_RUN));
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Done, 1);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_RUN_TEXT), "Run: 16383 of 16384");
    // "Refresh" would set the curve kind back to 0 had it drawn.
    Current_Driver_Data->dr.Curve_Kind = 1;
    EXPECT_TRUE(PressButton(Hbt_Dialog, IDC_HBT_REFRESH));
    EXPECT_TRUE(PressButton(Hbt_Dialog, IDC_HBT_SHOW));
    EXPECT_EQ(Current_Driver_Data->dr.Curve_Kind, 1);
    EXPECT_EQ(Hbt_Editor_Window, nullptr);
    // The list being empty here also ties the single box checked below to the refused run.
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    // A power of 0 is refused by the run itself.
    SetControlText(Hbt_Dialog, IDC_HBT_PIN, "0");
    PressButton(Hbt_Dialog, IDC_HBT_LOG_RUN);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Input Power Error");
}

// Each button turns the linear curve into level and phase and stores them in the global
// calibration, the record's copy and two separate curve buffers, one for dB and one for degrees.
TEST_F(HbtEditorTest, CalibrationButtonsFillAllFourTargets) {
    Command(IDM_FILE_EDITOR);
    // 3 + 4j has magnitude 5, hence 20·log10(5) = 13.9794 dB. Bin 200 holds -1j, a quarter turn
    // down.
    Current_Driver_Data->Lin_Hbt_Re[100] = 3.0f;
    Current_Driver_Data->Lin_Hbt_Im[100] = 4.0f;
    Current_Driver_Data->Lin_Hbt_Re[200] = 0.0f;
    Current_Driver_Data->Lin_Hbt_Im[200] = -1.0f;
    // A value the conversion cannot leave by chance: bin 5 must be overwritten with 0 dB and 0
    // degrees.
    Mike_Cal_Data[5] = {9.0f, 9.0f};
    PressButton(Hbt_Dialog, IDC_HBT_MIKE_CAL);
    const Cal_Pair expected = HbtCalibrationPoint(3.0f, 4.0f);
    EXPECT_NEAR(expected.db, 13.9794f, 1e-4);
    for (const Cal_Pair* curve : {Mike_Cal_Data, Current_Driver_Data->Mike_Cal_Copy}) {
        EXPECT_EQ(curve[100].db, expected.db);
        EXPECT_EQ(curve[100].degrees, expected.degrees);
        // Not quite -90, because the conversion uses 57.288 degrees per radian: 1.570796 x 57.288
        // = 89.9878.
        EXPECT_NEAR(curve[200].degrees, -89.9878f, 1e-3);
        EXPECT_NEAR(curve[5].db, 0.0f, 1e-6);   // the record's default 1 + 0j
        EXPECT_EQ(curve[5].degrees, 0.0f);
    }
    EXPECT_EQ(Mls_Curve_Buffers[25][100], expected.db);
    EXPECT_EQ(Mls_Curve_Buffers[26][100], expected.degrees);
    // The microphone button must leave the preamplifier data alone; this also makes the equality
    // after the next press meaningful.
    EXPECT_NE(Preamp_Cal_Data[100].db, expected.db);

    PressButton(Hbt_Dialog, IDC_HBT_PREAMP_CAL);
    EXPECT_EQ(Preamp_Cal_Data[100].db, expected.db);
    EXPECT_EQ(Current_Driver_Data->Preamp_Cal_Copy[100].degrees, expected.degrees);
    EXPECT_EQ(Mls_Curve_Buffers[27][100], expected.db);
    EXPECT_EQ(Mls_Curve_Buffers[28][100], expected.degrees);
}

TEST_F(HbtEditorTest, CloseBoxAndHelp) {
    Command(IDM_FILE_EDITOR);
    PressButton(Hbt_Dialog, IDC_HBT_HELP);   // no HILBERT.CHM in the test folder
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "HILBERT.CHM File");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX MEssage");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, static_cast<unsigned>(Sx_Mb_Ok));

    // Closing sets the global to null, so the handle is kept to check that the window itself is
    // gone.
    HWND dialog = Hbt_Dialog;
    PressCloseBox(dialog);
    PumpMessages();
    EXPECT_EQ(Hbt_Dialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    // Closing the dialog leaves the editor window open, just as closing the window leaves the
    // dialog.
    EXPECT_NE(Hbt_Editor_Window, nullptr);
}

}  // namespace

// Driver opens through the frame: the repair runs first (or refuses a low efficiency) and the
// HBT editor comes up on the new record every time, also for a file whose distance is no number.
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

TEST_F(HbtEditorTest, EveryDriverOpenShowsTheNewRecord) {
    const std::string first = DriverFile("First.WFR", [](Driver_Record& r) {
        SetText(r.Pin_Text, "2.5");
        r.dr.Amplitude_Distance_Flag = 1;
    });
    const std::string second = DriverFile("Second.WFR", [](Driver_Record& r) {
        SetText(r.Pin_Text, "7.0");
        r.dr.Amplitude_Distance_Flag = 0;
        r.dr.Hbt_Distance = std::numeric_limits<float>::quiet_NaN();
    });
    OpenDriver(first);
    ASSERT_NE(Hbt_Dialog, nullptr);
    ASSERT_NE(Hbt_Editor_Window, nullptr);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_PIN), "2.5");
    EXPECT_TRUE(IsChecked(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE));

    // The second file's distance is no number: the bar and label show the 1 m the runs take.
    OpenDriver(second);
    ASSERT_NE(Hbt_Dialog, nullptr);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_PIN), "7.0");
    EXPECT_FALSE(IsChecked(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE));
    EXPECT_EQ(BarPosition(), 1000);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_DISTANCE_TEXT), "Dist = 1.00000[m], Delay = 2.90698[ms]");
    UpdateWindow(Hbt_Editor_Window);
    PumpMessages();

    // The open dialog takes the record again when the frame initialises it without closing it.
    SetText(Current_Driver_Data->Pin_Text, "3.25");
    Current_Driver_Data->dr.Hbt_Distance = 1e30f;
    SendMessageA(Hbt_Dialog, WM_INITDIALOG, 0, 0);
    EXPECT_EQ(ControlText(Hbt_Dialog, IDC_HBT_PIN), "3.25");
    EXPECT_EQ(BarPosition(), 10000);
}

TEST_F(HbtEditorTest, DriverOpenRepairsTheCurvesOrRefusesALowEfficiency) {
    const std::string gaps = DriverFile("Gaps.WFR", [](Driver_Record& r) {
        r.Log_Spl[10] = 80.0f;
        for (int i : {11, 12, 13}) r.Log_Spl[i] = 1.0f;
        r.Log_Spl[14] = 84.0f;
    });
    const std::string low = DriverFile("Low.WFR", [](Driver_Record& r) {
        SetText(r.Efficiency_Text, "50.0");
        r.Log_Spl[12] = 1.0f;
    });
    OpenDriver(gaps);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);   // the load question only
    EXPECT_EQ(Current_Driver_Data->Log_Spl[12], 82.0f);

    ClearRecordedMessageBoxes();
    OpenDriver(low);
    ASSERT_EQ(RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(RecordedMessageBoxes()[1].text, "Efficiency Error");
    EXPECT_EQ(RecordedMessageBoxes()[1].caption, "SX MEssage");
    EXPECT_EQ(Current_Driver_Data->Log_Spl[12], 1.0f);
    EXPECT_NE(Hbt_Editor_Window, nullptr);   // the editor opens on the unrepaired curves
    EXPECT_NE(Hbt_Dialog, nullptr);
}

}  // namespace

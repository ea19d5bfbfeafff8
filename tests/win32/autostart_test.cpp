// The autostart load on the frame's timer: refused files, Player Mode and a configuration
// without a layout.
#include "project_frame_fixture.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/record_validation.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/network.h"
#include "platform/record_text.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/autostart.h"

namespace {

TEST_F(AutostartTest, AMissingProjectShowsItsPathAndOpensNothing) {
    ASSERT_STREQ(Pref_Data->Last_Project_File, "**");
    EXPECT_EQ(RunChain(Autostart_Load_Timer), std::vector<int>{Autostart_Load_Timer});
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "**");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_IconWarning);
    ExpectNothingOpened();
}

TEST_F(AutostartTest, AnUnknownConfigurationOpensTheDesignDialogAndPressesNothing) {
    const std::string path = SaveProject("Seven.hif", 7);
    SetText(Pref_Data->Last_Project_File, path.c_str());
    EXPECT_EQ(RunChain(Autostart_Load_Timer), std::vector<int>{Autostart_Load_Timer});
    EXPECT_NE(Design_Dialog, nullptr);
    EXPECT_EQ(OpenLayoutCount(), 0);
    EXPECT_TRUE(g_presses.empty());
    EXPECT_EQ(pr_file->tail.System_Config, 7);
    EXPECT_EQ(WindowText(Frame_Window), Base_Title);
    DeleteFileA(path.c_str());
}

TEST_F(AutostartTest, PlayerModeLoadsButOpensNoDesignWindowAndKeepsTheTitle) {
    SetText(Pane_Records[8]->Driver_Paths[0], "C:\\from the file.WFR");
    const std::string path = SaveProject("Player.hif", 0);
    SetText(Pane_Records[8]->Driver_Paths[0], "");
    SetText(Pref_Data->Last_Project_File, path.c_str());
    Pref_Data->Player_Mode = 1;

    EXPECT_EQ(RunChain(Autostart_Load_Timer), std::vector<int>{Autostart_Load_Timer});
    EXPECT_STREQ(Pane_Records[8]->Driver_Paths[0], "C:\\from the file.WFR");
    EXPECT_STREQ(Loaded_Project_Name, "Player.hif");
    EXPECT_EQ(Design_Dialog, nullptr);
    EXPECT_EQ(OpenLayoutCount(), 0);
    EXPECT_EQ(Spl_Plot_Window, nullptr);
    EXPECT_EQ(WindowText(Frame_Window), Base_Title);
    DeleteFileA(path.c_str());
}

// Values that are not numbers do not refuse a project: it loads with empty data in their
// place, and the user is told once which file was repaired.
TEST_F(AutostartTest, AProjectWithValuesThatAreNotNumbersLoadsRepairedAndSaysSo) {
    Pane_Records[2]->Driver_Responses[5].re[100] = std::numeric_limits<float>::quiet_NaN();
    Pane_Records[2]->Correction[5][7].im = -std::numeric_limits<float>::infinity();
    Pane_Records[2]->Correction[5][8].re = 3e38f;
    const std::string path = SaveProject("Repaired.hif", 7);
    Pane_Records[2]->Driver_Responses[5].re[100] = 2.0f;
    SetText(Pref_Data->Last_Project_File, path.c_str());

    EXPECT_EQ(RunChain(Autostart_Load_Timer), std::vector<int>{Autostart_Load_Timer});
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, path + "\n\n" + Values_Repaired_Text);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_IconWarning);
    EXPECT_EQ(Pane_Records[2]->Driver_Responses[5].re[100], 1.0f);
    EXPECT_EQ(Pane_Records[2]->Correction[5][7].re, 1.0f);
    EXPECT_EQ(Pane_Records[2]->Correction[5][7].im, 0.0f);
    EXPECT_EQ(Pane_Records[2]->Correction[5][8].re, 3e38f);
    EXPECT_NE(Design_Dialog, nullptr);
    DeleteFileA(path.c_str());
}

// A file cut short, or one whose settings would index past a table, is refused whole.
// One file, damaged twice: first a block-size index that would index past the tables, then,
// with that mended, one byte short. Each is refused whole.
TEST_F(AutostartTest, ADamagedProjectIsRefusedAndNothingIsUnpacked) {
    SetText(Pane_Records[0]->Driver_Paths[0], "C:\\saved.WFR");
    const std::string path = SaveProject("Damaged.hif", 1);
    SetText(Pane_Records[0]->Driver_Paths[0], "C:\\kept.WFR");
    SetText(Pref_Data->Last_Project_File, path.c_str());
    const int32_t bufferSizes[] = {9, SX_Buffer_Size};
    for (const int32_t bufferSize : bufferSizes) {
        const bool cut = bufferSize != 9;
        SCOPED_TRACE(cut ? "one byte short" : "SX_Buffer_Size 9");
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at;
        at.QuadPart = offsetof(Project_Record, tail) + offsetof(Project_Settings_Tail, SX_Buffer_Size);
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(file, &bufferSize, sizeof bufferSize, &written, nullptr);
        if (cut) {
            at.QuadPart = static_cast<LONGLONG>(sizeof(Project_Record)) - 1;
            SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
            SetEndOfFile(file);
        }
        CloseHandle(file);
        const Project_Record* before = pr_file;
        ClearRecordedMessageBoxes();

        EXPECT_EQ(RunChain(Autostart_Load_Timer), std::vector<int>{Autostart_Load_Timer});
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "This Project File Is Not recognized");
        EXPECT_EQ(pr_file, before);
        EXPECT_EQ(pr_file->tail.System_Config, 0);
        EXPECT_STREQ(Pane_Records[0]->Driver_Paths[0], "C:\\kept.WFR");
        ExpectNothingOpened();
    }
    DeleteFileA(path.c_str());
}

// A channel that failed kept its old filters: Play must not send them to the speakers.
}  // namespace

// The File menu's project commands on the real start-up: Open Project File, Last Project File
// and Save Project As, with the file dialogs and the question answered by the test.
#include "project_frame_fixture.h"

#include "design_state.h"
#include "message_box_shots.h"
#include "driverdata/driverdata.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/record_text.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"

namespace {

constexpr const char* Load_Project_Question = "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW PROJECT ?";

class ProjectCommandsTest : public ProjectFrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartFrame(false);
    }
};

TEST_F(ProjectCommandsTest, NoToTheQuestionAsksForNoFile) {
    ASSERT_GT(Pane_Records[0]->Element_Count, 0);
    QueueMessageBoxAnswer(Sx_Id_No);
    Command(IDM_OPEN_PROJECT_FILE);
    EXPECT_TRUE(RecordedFileDialogs().empty()) << "No ends the command";
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Load_Project_Question);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_YesNo | Sx_Mb_IconQuestion);
    EXPECT_GT(Pane_Records[0]->Element_Count, 0);
}

// Every way an open can end without a new project, from both commands: nothing of the design
// changes, not even what the unpack would not reach, and the file on disk stays as it was.
TEST_F(ProjectCommandsTest, ARefusedOrCancelledOpenLeavesTheWholeDesignAsItWas) {
    ASSERT_GT(Pane_Records[0]->Element_Count, 0);
    const std::string oneByte = WriteTestFile("One.hif", "x");
    const std::string outOfRange = ProjectWithBufferSizeOutOfRange(Path("Buffer.hif"));
    const std::string missing = Path("Missing.hif");
    MakeADesignOfTheUsers();
    ASSERT_NE(Design_Dialog, nullptr);
    ASSERT_NE(Preferences_Window, nullptr);
    const Design_State before = TakeDesignState();

    ClearRecordedFileDialogs();
    ExpectOpensThatChangeNothing({{IDM_OPEN_PROJECT_FILE, oneByte, "This Project File is NOT Recognized"},
                                  {IDM_LAST_PROJECT_FILE, outOfRange, "This Project File is NOT Recognized"},
                                  {IDM_OPEN_PROJECT_FILE, missing, missing},
                                  {IDM_OPEN_PROJECT_FILE, "", ""},
                                  {IDM_LAST_PROJECT_FILE, "", ""}},
                                 Load_Project_Question, before);
    EXPECT_EQ(RecordedFileDialogs().size(), 5u);
    EXPECT_EQ(RecordedFileDialogs().back().initialName, "C:\\Projects\\Before.hif")
        << "Last Project File starts on the remembered file";
    EXPECT_EQ(FileSize(oneByte.c_str()), 1);
    EXPECT_EQ(FileSize(outOfRange.c_str()), static_cast<long long>(sizeof(Project_Record)));
    EXPECT_EQ(FileSize(missing.c_str()), -1);
}

// Not a check: a refused Open Project on the real program, its question and its refusal on the
// display, for a look. Writes open_project_question.bmp and project_not_recognized.bmp (each
// also with _frame) into SORVANTI_SCREENSHOT_DIR (run with --gtest_also_run_disabled_tests).
TEST_F(ProjectCommandsTest, DISABLED_ShowsTheRefusalOfAProjectFile) {
    const std::string oneByte = WriteTestFile("One.hif", "x");
    MakeADesignOfTheUsers();
    ASSERT_TRUE(ShootMessageBoxes({"open_project_question", "project_not_recognized"}));
    QueueFileDialogPath(oneByte.c_str());
    Command(IDM_OPEN_PROJECT_FILE);
    InstallMessageBoxRecorder(Sx_Id_Ok);
    EXPECT_EQ(g_boxShotsTaken, 2u);
}

TEST_F(ProjectCommandsTest, SavedProjectReopensWithItsPanesSettingsLayoutAndBoxes) {
    const std::string path = Path("Hall.hif");
    SetText(Pane_Records[4]->Driver_Paths[3], "C:\\sub.WFR");
    pr_file->tail.System_Config = 1;
    pr_file->tail.SPL_Only_EQ = 1;
    Lp_Wide_Window = 1;
    Output_Layout = 2;
    QueueFileDialogPath(path.c_str());
    Command(IDM_SAVE_PROJECT_AS);
    EXPECT_EQ(FileSize(path.c_str()), static_cast<long long>(sizeof(Project_Record)));
    EXPECT_EQ(WindowText(Frame_Window), std::string(Base_Title) + " - " + path);
    EXPECT_STREQ(Pref_Data->Last_Project_File, "**") << "saving does not change the remembered project";

    SetText(Pane_Records[4]->Driver_Paths[3], "");
    pr_file->tail.System_Config = 0;
    pr_file->tail.SPL_Only_EQ = 0;
    Lp_Wide_Window = 0;
    Output_Layout = 0;
    SetWindowTextA(Frame_Window, Base_Title);
    QueueMessageBoxAnswer(Sx_Id_Yes);
    QueueFileDialogPath(path.c_str());
    Command(IDM_OPEN_PROJECT_FILE);

    EXPECT_STREQ(Pane_Records[4]->Driver_Paths[3], "C:\\sub.WFR");
    EXPECT_EQ(pr_file->tail.System_Config, 1);
    EXPECT_EQ(Output_Layout, 2);
    EXPECT_NE(Layout_Windows[0], nullptr) << "the Home Theatre layout";
    EXPECT_EQ(Layout_Windows[1], nullptr) << "the Stereo layout of the start is closed";
    EXPECT_EQ(Spl_Plot_Window, nullptr);
    ASSERT_NE(Design_Dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(Design_Dialog, IDC_SPL_ONLY_EQ), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(Design_Dialog, IDC_WIDE_WINDOW), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(WindowText(Frame_Window), std::string(Base_Title) + " - " + path);
    EXPECT_EQ(std::string(pr_file->tail.Opened_Project_Path), path);
    EXPECT_EQ(std::string(Pref_Data->Last_Project_File), path);
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_PROJECT_FILE), path);
    EXPECT_FALSE(KillTimer(Frame_Window, Autostart_First_Press)) << "no button run without AUTOSTART";
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);

    // With AUTOSTART the remembered project reopens and its buttons follow half a second later.
    Pref_Data->Autostart = 1;
    QueueMessageBoxAnswer(Sx_Id_Yes);
    QueueFileDialogPath(path.c_str());
    Command(IDM_LAST_PROJECT_FILE);
    EXPECT_EQ(RecordedFileDialogs().back().initialName, path);
    EXPECT_NE(Design_Dialog, nullptr);
    EXPECT_TRUE(KillTimer(Frame_Window, Autostart_First_Press));
    DeleteFileA(path.c_str());
}

}  // namespace

// Driver and project files through the frame: Open Driver File, Last Driver File, Save
// Driver As and the project routines on the real store, with the file dialogs and message
// boxes answered by the tests.
#include "frame_fixture.h"

#include <commdlg.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "design_state.h"
#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/network.h"
#include "platform/file_dialog.h"
#include "support/file_dialog_answerer.h"
#include "platform/record_text.h"
#include "resources/resource_ids.h"

namespace {

// The last file dialog the program asked for.
File_Dialog_Request LastFileDialog() {
    const auto requests = RecordedFileDialogs();
    return requests.empty() ? File_Dialog_Request{} : requests.back();
}

size_t FileDialogCount() { return RecordedFileDialogs().size(); }

const std::vector<std::string> Driver_Filter = {
    "Woofer Files (*.WFR)", "*.wfr", "UpperBass Files (*.UBA)", "*.uba", "Midrange Files (*.MRD)", "*.mrd",
    "Tweeter Files (*.TWE)", "*.twe", "S/Tweeter Files (*.STW)", "*.stw",
    "All Drivers (*.WFR;*.UBA;*.MRD;*.TWE;*.STW;)", "*.wfr;*.uba;*.mrd;*.twe;*.stw;"};
const std::vector<std::string> Project_Filter = {"Project Files (*.HIF)", "*.hif"};
const char* const Load_Driver_Question = "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW DRIVER ?";

class DriverProjectFilesTest : public FrameWithFileDialogsTest {
protected:
    std::string Path(const char* name) const { return Dir() + "\\" + name; }
};

TEST_F(DriverProjectFilesTest, OpenDriverFileLoadsAndRemembersThePath) {
    SetText(Current_Driver_Data->Efficiency_Text, "77.5");
    const std::string path = Path("Woofer.WFR");
    ASSERT_EQ(WriteDriverFile(Frame_Window, path.c_str()), 1);
    SetText(Current_Driver_Data->Efficiency_Text, "11.0");

    QueueMessageBoxAnswer(Sx_Id_Yes);
    QueueFileDialogPath(path.c_str());
    Command(IDM_OPEN_DRIVER_FILE);

    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Load_Driver_Question);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX MEssage");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_YesNo | Sx_Mb_IconQuestion);
    EXPECT_STREQ(Current_Driver_Data->Efficiency_Text, "77.5");
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V10.0 - Velden - " + path);
    EXPECT_EQ(std::string(Pref_Data->Last_Driver_File), path);
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_DRIVER_FILE), path);
    EXPECT_EQ(Hotkeys_Suspended, 0);

    ASSERT_EQ(FileDialogCount(), 1u);
    const File_Dialog_Request asked = LastFileDialog();
    EXPECT_EQ(asked.kind, File_Dialog_Kind::Open);
    EXPECT_EQ(asked.structSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(asked.owner, Frame_Window);
    EXPECT_EQ(asked.filter, Driver_Filter);
    EXPECT_EQ(asked.filterIndex, 1u);
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_CREATEPROMPT));
    EXPECT_EQ(asked.defaultExtension, "*.*");
    EXPECT_EQ(asked.maxFile, 2048u);
}

// Every way a driver open can end without a new driver, from both commands: nothing of the
// design changes, and the refused files stay on disk as they were.
TEST_F(DriverProjectFilesTest, ARefusedOrCancelledDriverOpenChangesNothing) {
    const std::string shortFile = Path("Short.WFR");
    ASSERT_EQ(WriteDriverFile(Frame_Window, shortFile.c_str()), 1);
    HANDLE file = CreateFileA(shortFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, sizeof(Driver_Record) - 1, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    // A whole driver file with a driver mode (7) out of range.
    const std::string badMode = Path("Mode.WFR");
    ASSERT_EQ(WriteDriverFile(Frame_Window, badMode.c_str()), 1);
    file = CreateFileA(badMode.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, offsetof(Driver_Record, Driver_Mode), nullptr, FILE_BEGIN);
    const int32_t seven = 7;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, &seven, sizeof seven, &written, nullptr));
    CloseHandle(file);
    const std::string missing = Path("Missing.WFR");
    MakeADesignOfTheUsers();
    ASSERT_NE(Design_Dialog, nullptr);
    const Design_State before = TakeDesignState();

    ExpectOpensThatChangeNothing({{IDM_OPEN_DRIVER_FILE, shortFile, "This Driver File is NOT Recognized"},
                                  {IDM_LAST_DRIVER_FILE, badMode, "This Driver File is NOT Recognized"},
                                  {IDM_OPEN_DRIVER_FILE, missing, missing},
                                  {IDM_OPEN_DRIVER_FILE, "", ""},
                                  {IDM_LAST_DRIVER_FILE, "", ""}},
                                 Load_Driver_Question, before);
    EXPECT_EQ(FileDialogCount(), 5u);
    EXPECT_EQ(LastFileDialog().initialName, "C:\\Drivers\\Before.WFR") << "Last Driver File starts on the remembered file";
    EXPECT_EQ(FileSize(shortFile.c_str()), static_cast<long long>(sizeof(Driver_Record)) - 1);
    EXPECT_EQ(FileSize(badMode.c_str()), static_cast<long long>(sizeof(Driver_Record)));
    EXPECT_EQ(FileSize(missing.c_str()), -1);
}

TEST_F(DriverProjectFilesTest, NoToTheQuestionShowsNoDialog) {
    QueueMessageBoxAnswer(Sx_Id_No);
    QueueFileDialogPath(Path("Woofer.WFR").c_str());
    Command(IDM_OPEN_DRIVER_FILE);
    EXPECT_EQ(FileDialogCount(), 0u);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
}

TEST_F(DriverProjectFilesTest, LastDriverFileStartsOnTheRememberedFileAndAsksFirst) {
    const std::string path = Path("Remembered.TWE");
    ASSERT_EQ(WriteDriverFile(Frame_Window, path.c_str()), 1);
    SetText(Pref_Data->Last_Driver_File, path.c_str());
    QueueMessageBoxAnswer(Sx_Id_Yes);
    Command(IDM_LAST_DRIVER_FILE);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    ASSERT_EQ(FileDialogCount(), 1u);
    const File_Dialog_Request asked = LastFileDialog();
    EXPECT_EQ(asked.initialName, path);
    EXPECT_EQ(std::string(Driver_File_Path), path);
}

TEST_F(DriverProjectFilesTest, SaveDriverAsWritesTheWholeRecordUnderTheProposedName) {
    SetText(Driver_File_Path, Path("Woofer.WFR").c_str());
    Command(IDM_SAVE_DRIVER_AS);
    ASSERT_EQ(FileDialogCount(), 1u);
    const File_Dialog_Request asked = LastFileDialog();
    EXPECT_EQ(asked.initialName, Path("Woofer_1024b_48k"));
    EXPECT_EQ(asked.kind, File_Dialog_Kind::Save);
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
    EXPECT_EQ(FileSize(Path("Woofer_1024b_48k").c_str()), -1) << "a cancelled save writes nothing";

    QueueFileDialogPath(Path("Woofer_1024b_48k").c_str());
    Command(IDM_SAVE_DRIVER_AS);
    EXPECT_EQ(FileSize(Path("Woofer_1024b_48k").c_str()), 4251248);
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V10.0 - Velden - " + Path("Woofer_1024b_48k"));
    EXPECT_EQ(std::string(Pref_Data->Last_Driver_File), "**");
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(DriverProjectFilesTest, ProjectRoundTripOnTheStore) {
    Pane_Records[2]->Element_Count = 5;
    SetText(Pane_Records[8]->Driver_Paths[31], "C:\\last slot.WFR");
    Output_Layout = 2;
    pr_file->tail.KZR_Gain = 0.05f;
    const std::string path = Path("System.hif");
    InitProjectFileDialog(Frame_Window);
    char name[2048], title[2048] = "";
    std::strcpy(name, "System.hif");
    QueueFileDialogPath(path.c_str());
    ASSERT_EQ(SaveProjectFileAs(Frame_Window, name, title), 1);
    EXPECT_EQ(LastFileDialog().filter, Project_Filter);
    EXPECT_EQ(LastFileDialog().defaultExtension, "hif");
    EXPECT_EQ(LastFileDialog().flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
    EXPECT_EQ(FileSize(path.c_str()), 303332072);

    Pane_Records[2]->Element_Count = 0;
    Pane_Records[8]->Driver_Paths[31][0] = '\0';
    Output_Layout = 0;
    Output_Fir_Table[15][0] = 3.0f;
    Work_Network_Channel = 4;
    const Project_Record* before = pr_file;
    QueueFileDialogPath(path.c_str());
    ASSERT_EQ(OpenProjectFile(Frame_Window, name, title), 1);
    EXPECT_EQ(LastFileDialog().flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_CREATEPROMPT));
    EXPECT_NE(pr_file, before) << "the loaded record was taken over";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pr_file) % 64, 0u);
    EXPECT_EQ(Pane_Records[2]->Element_Count, 5);
    EXPECT_STREQ(Pane_Records[8]->Driver_Paths[31], "C:\\last slot.WFR");
    EXPECT_EQ(Output_Layout, 2);
    EXPECT_EQ(pr_file->tail.KZR_Gain, 0.5f);
    EXPECT_EQ(Output_Fir_Table[15][0], 0.0f);
    EXPECT_EQ(Work_Network_Channel, 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    DeleteFileA(path.c_str());
}

TEST_F(DriverProjectFilesTest, ARefusedProjectKeepsTheRecord) {
    const std::string path = Path("Long.hif");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    const Project_Record* before = pr_file;
    pr_file->tail.Volume_Position = 33;
    EXPECT_EQ(ReadProjectFile(Frame_Window, path.c_str()), 0);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "This Project File is NOT Recognized");
    EXPECT_EQ(pr_file, before);
    EXPECT_EQ(pr_file->tail.Volume_Position, 33);
    EXPECT_EQ(ReadProjectRecordFile(Path("Missing.hif").c_str()), Project_Read_Status::Not_Opened);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u) << "the checked read shows nothing itself";
}

}  // namespace

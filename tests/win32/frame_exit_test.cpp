// The exit path: refused while audio runs, the preferences file written before the
// question, No keeps the program, Yes ends the loop and the release follows it.
#include "frame_fixture.h"

#include <cstring>

#include "platform/record_file.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"

namespace {

constexpr const char* Exit_Question = "Last chance to save data !\n\nDO YOU WISH TO EXIT ?";

bool QuitPending() {
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

}  // namespace

TEST_F(FrameTest, CloseIsRefusedWhileAudioRuns) {
    ASSERT_TRUE(Start());
    ClearRecordedMessageBoxes();
    Engine_Running = 1;

    EXPECT_EQ(SendMessageA(Frame_Window, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(Command(IDM_EXIT), 0);

    EXPECT_TRUE(IsWindow(Frame_Window));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(FileSize(Preferences_File_Name), -1);   // not even the preferences are written
    EXPECT_FALSE(QuitPending());
}

// The start's read of the preferences stops after 100 bytes: the program starts on the defaults
// (the remembered project "**", the frame at its default place) after a message, and the exit
// leaves the user's file as it was.
TEST_F(FrameTest, APreferencesFileThatCannotBeReadStartsOnTheDefaultsAndStaysOnDisk) {
    WritePreferences([](Preferences_Record& r) {
        std::strcpy(r.Last_Project_File, "C:\\Projects\\Kept.hif");
        r.Output_Layout = 2;
    });
    const auto bytes = [] {
        std::vector<char> all(70000);
        FILE* file = std::fopen(Preferences_File_Name, "rb");
        if (!file) return std::vector<char>{};
        all.resize(std::fread(all.data(), 1, all.size(), file));
        std::fclose(file);
        return all;
    };
    const std::vector<char> written = bytes();
    ASSERT_EQ(written.size(), 63432u);

    SetRecordReadLimit(100);
    const bool started = Start();
    SetRecordReadLimit(-1);
    ASSERT_TRUE(started);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To OPEN Preferences File");
    EXPECT_STREQ(Pref_Data->Last_Project_File, "**");
    EXPECT_EQ(MenuText(File_Menu_Handle, IDM_LAST_PROJECT_FILE), "**");
    EXPECT_EQ(Output_Layout, 1);

    QueueMessageBoxAnswer(Sx_Id_No);
    Command(IDM_EXIT);
    ASSERT_EQ(RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(RecordedMessageBoxes()[1].text, Exit_Question);
    EXPECT_EQ(bytes(), written) << "the preferences file byte for byte";
}

TEST_F(FrameTest, AnsweringNoKeepsRunningWithAFreshPreferencesFile) {
    for (UINT road : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(Start());
        ClearRecordedMessageBoxes();
        ASSERT_EQ(FileSize(Preferences_File_Name), -1);
        Window_Placements[14] = {123, 234, 280, 445};

        QueueMessageBoxAnswer(Sx_Id_No);
        if (road == WM_CLOSE) EXPECT_EQ(SendMessageA(Frame_Window, WM_CLOSE, 0, 0), 0);
        else Command(IDM_EXIT);

        const auto& boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Exit_Question);
        EXPECT_EQ(boxes[0].caption, "SX Message");
        EXPECT_EQ(boxes[0].flags, Sx_Mb_YesNo | Sx_Mb_IconQuestion);

        EXPECT_TRUE(IsWindow(Frame_Window));
        EXPECT_FALSE(QuitPending());
        EXPECT_NE(pr_file, nullptr);
        ASSERT_EQ(FileSize(Preferences_File_Name), 63432);
        const auto written = ReadPreferences();
        EXPECT_EQ(written->Window_Placements[14].x, 123);
        EXPECT_EQ(written->Window_Placements[14].y, 234);

        ShutDown();
        DeleteFileA(Preferences_File_Name);
    }
}

TEST_F(FrameTest, AnsweringYesEndsTheLoopAndReleasesOnlyAfterIt) {
    for (UINT road : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(Start());
        ClearRecordedMessageBoxes();
        HWND frame = Frame_Window;

        // Queued before the close: it must still run on a whole program.
        PostMessageA(frame, WM_COMMAND, IDM_ABOUT, 0);
        QueueMessageBoxAnswer(Sx_Id_Yes);
        if (road == WM_CLOSE) EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 0);
        else EXPECT_EQ(Command(IDM_EXIT), 0);

        EXPECT_TRUE(QuitPending());
        EXPECT_TRUE(IsWindow(frame));
        EXPECT_NE(pr_file, nullptr);
        EXPECT_NE(Gdi_Pen_Black, nullptr);
        EXPECT_EQ(FileSize(Preferences_File_Name), 63432);

        EXPECT_EQ(RunMessageLoop(), 0);
        const auto& boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, Exit_Question);
        EXPECT_EQ(boxes[1].caption, "About Sorvanti");   // the queued command ran first
        EXPECT_NE(pr_file, nullptr);

        ShutDown();
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_EQ(Frame_Window, nullptr);
        EXPECT_EQ(Mdi_Client, nullptr);
        EXPECT_EQ(pr_file, nullptr);
        EXPECT_EQ(Pref_Data, nullptr);
        EXPECT_EQ(Pane_Records[8], nullptr);
        EXPECT_EQ(Output_Fir_Table, nullptr);
        EXPECT_EQ(Gdi_Pen_Black, nullptr);
        EXPECT_EQ(Gdi_Led_Brushes[0], nullptr);
        EXPECT_EQ(Child_Background_Brush, nullptr);
        EXPECT_EQ(Main_Menu_Handle, nullptr);
        ShutDown();   // a second release does nothing
        EXPECT_FALSE(QuitPending());
        DeleteFileA(Preferences_File_Name);
    }
}

TEST_F(FrameTest, ACloseQueuedBeforeTheYesNeitherAsksAgainNorRewritesThePreferences) {
    for (UINT road : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(Start());
        ClearRecordedMessageBoxes();
        HWND frame = Frame_Window;
        if (road == WM_CLOSE) PostMessageA(frame, WM_CLOSE, 0, 0);
        else PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueMessageBoxAnswer(Sx_Id_No);   // what a second question would be answered
        EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 0);
        ASSERT_EQ(FileSize(Preferences_File_Name), 63432);
        DeleteFileA(Preferences_File_Name);

        EXPECT_EQ(RunMessageLoop(), 0);
        EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(FileSize(Preferences_File_Name), -1);
        ShutDown();
    }
}

TEST_F(FrameTest, DestroyingTheFrameEndsTheLoopWithoutTheQuestion) {
    ASSERT_TRUE(Start());
    ClearRecordedMessageBoxes();
    DestroyWindow(Frame_Window);
    EXPECT_EQ(Frame_Window, nullptr);
    EXPECT_NE(pr_file, nullptr);   // released after the loop, not while windows still run
    EXPECT_EQ(RunMessageLoop(), 0);
    ShutDown();
    EXPECT_EQ(pr_file, nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(FrameTest, SorvantiMainRunsStartLoopAndRelease) {
    // The whole program as WinMain runs it: the frame is closed from a timer with Yes.
    QueueMessageBoxAnswer(Sx_Id_Ok);    // the missing preferences file
    QueueMessageBoxAnswer(Sx_Id_Yes);   // the exit question
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PostMessageA(Frame_Window, WM_CLOSE, 0, 0);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(SorvantiMain(GetModuleHandleA(nullptr), SW_SHOWNORMAL), 0);
    EXPECT_EQ(pr_file, nullptr);
    EXPECT_EQ(Frame_Window, nullptr);
    EXPECT_EQ(FileSize(Preferences_File_Name), 63432);
    EXPECT_EQ(RecordedMessageBoxes().size(), 2u);
}

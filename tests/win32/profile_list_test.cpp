// The profile list dialog through the frame's Assign Profiles Remote, with the file dialogs
// and message boxes answered by the tests.
#include "frame_fixture.h"

#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/network.h"
#include "platform/file_dialog.h"
#include "support/file_dialog_answerer.h"
#include "support/hang_guard.h"
#include "platform/record_text.h"
#include "resources/resource_ids.h"

namespace {

// The last file dialog the program asked for.
File_Dialog_Request LastFileDialog() {
    const auto requests = RecordedFileDialogs();
    // With nothing recorded, a default request comes back, because back() on an empty vector is
    // undefined.
    return requests.empty() ? File_Dialog_Request{} : requests.back();
}

size_t FileDialogCount() { return RecordedFileDialogs().size(); }

const std::vector<std::string> Project_Filter = {"Project Files (*.HIF)", "*.hif"};

// Runs `script` on the profile dialog once it is up, from a timer of the modal loop.
std::function<void(HWND)> g_script;

// Ticks every 50 ms until the dialog can be found by class and caption; a tick that comes too
// early returns and leaves the timer running for the next one.
void CALLBACK RunScriptOnDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", "Enter Driver FileNames");
    if (!dialog || !g_script) return;
    // Stopped before the script runs: a script that pumps messages, through a file dialog or a
    // timed wait, would otherwise let this timer fire again inside it.
    KillTimer(nullptr, timer);
    // Moved to a local and then cleared, since a moved-from std::function has no guaranteed state;
    // the null is what AssignProfiles checks afterwards.
    auto script = std::move(g_script);
    g_script = nullptr;
    script(dialog);
}

// SendMessage returns only after the dialog has handled the click, so a script can check the
// result on its next line.
void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string ItemText(HWND dialog, int id) {
    char text[4096] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

class ProfileListTest : public FrameWithFileDialogsTest {
protected:
    void TearDown() override {
        // Drops a script whose dialog never came up, so a timer still ticking finds nothing to run
        // in a later test.
        g_script = nullptr;
        FrameWithFileDialogsTest::TearDown();
    }

    std::string Path(const char* name) const { return Dir() + "\\" + name; }

    // Runs the modal profile dialog of command 233 with `script` acting on it.
    static void AssignProfiles(std::function<void(HWND)> script) {
        // Script and timer are set first because the command does not return until the dialog
        // closes. Each script therefore has to end with a click on Done or Cancel.
        g_script = std::move(script);
        // Without a window, SetTimer ignores the id given and makes a new one, which the callback
        // receives and uses to kill the timer.
        SetTimer(nullptr, 0, 50, RunScriptOnDialog);
        Command(IDM_ASSIGN_PROFILES);
        EXPECT_FALSE(g_script) << "the script ran";
    }
};

TEST_F(ProfileListTest, ATypedProfileStaysAfterCancel) {
    SetText(Pref_Data->Profile_Paths[1], "C:\\two.hif");
    AssignProfiles([](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_PROFILE_PATH_2), "C:\\two.hif");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_PROFILE_PATH_1));
        SetDlgItemTextA(dialog, IDC_PROFILE_PATH_1, "D:\\typed.hif");
        SetDlgItemTextA(dialog, IDC_PROFILE_PATH_2, "");
        Click(dialog, IDCANCEL);
    });
    // Cancel does not undo typing: both edited fields have reached the preferences.
    EXPECT_STREQ(Pref_Data->Profile_Paths[0], "D:\\typed.hif");
    EXPECT_STREQ(Pref_Data->Profile_Paths[1], "") << "a cleared field leaves an empty profile";
    EXPECT_EQ(Hotkeys_Suspended, 0);
}

TEST_F(ProfileListTest, ACancelledBrowseChangesNothing) {
    SetText(Pref_Data->Profile_Paths[4], "C:\\five.hif");
    AssignProfiles([](HWND dialog) {
        // No path was queued, so this file dialog ends as cancelled.
        Click(dialog, IDC_PROFILE_BROWSE_5);
        EXPECT_EQ(ItemText(dialog, IDC_PROFILE_PATH_5), "C:\\five.hif");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(FileDialogCount(), 1u);
    const File_Dialog_Request asked = LastFileDialog();
    EXPECT_EQ(asked.filter, Project_Filter);
    EXPECT_EQ(asked.defaultExtension, "*.*");
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_CREATEPROMPT));
    EXPECT_EQ(asked.maxFile, 2048u);
    EXPECT_STREQ(Pref_Data->Profile_Paths[4], "C:\\five.hif");
}

TEST_F(ProfileListTest, BrowseOnRowTenFillsOnlyProfileTen) {
    // Each row gets its own path, so a Browse that wrote to the wrong row would show; row 10
    // starts as C:\p9.hif.
    for (int k = 0; k < 10; ++k) SetText(Pref_Data->Profile_Paths[k], ("C:\\p" + std::to_string(k) + ".hif").c_str());
    QueueFileDialogPath("E:\\live\\ten.hif");
    AssignProfiles([](HWND dialog) {
        Click(dialog, IDC_PROFILE_BROWSE_10);
        EXPECT_EQ(ItemText(dialog, IDC_PROFILE_PATH_10), "E:\\live\\ten.hif");
        // Rows count from 1 and paths from 0: k = 1 reads the first field and expects C:\p0.hif.
        // The control ids must be consecutive.
        for (int k = 1; k <= 9; ++k)
            EXPECT_EQ(ItemText(dialog, IDC_PROFILE_PATH_1 + k - 1), "C:\\p" + std::to_string(k - 1) + ".hif");
        Click(dialog, IDOK);
    });
    EXPECT_NE(LastFileDialog().owner, Frame_Window) << "the profile dialog owns its file dialog";
    EXPECT_STREQ(Pref_Data->Profile_Paths[9], "E:\\live\\ten.hif");
    for (int k = 0; k < 9; ++k) EXPECT_EQ(std::string(Pref_Data->Profile_Paths[k]), "C:\\p" + std::to_string(k) + ".hif");

    // The button's buffer remembers the path for its next Browse.
    AssignProfiles([](HWND dialog) {
        Click(dialog, IDC_PROFILE_BROWSE_10);
        Click(dialog, IDCANCEL);
    });
    // The path chosen in the first dialog is offered again, although that dialog was closed in
    // between.
    EXPECT_EQ(LastFileDialog().initialName, "E:\\live\\ten.hif");
}

// The template as the user sees it: every control where the template puts it. With
// SORVANTI_SHOW_MS set the dialog stays up that long, for a screenshot.
TEST_F(ProfileListTest, ProfileDialogShowsEveryRow) {
    AssignProfiles([](HWND dialog) {
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Enter Driver FileNames");
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE(k);
            // In dialog units, 13 per row: row 1 spans 4 to 16 and row 10 spans 121 to 133.
            // MapDialogRect turns them into pixels for the dialog's font.
            RECT field = {40, 4 + 13 * (k - 1), 580, 16 + 13 * (k - 1)};
            MapDialogRect(dialog, &field);
            RECT actual{};
            HWND edit = GetDlgItem(dialog, IDC_PROFILE_PATH_1 + k - 1);
            GetWindowRect(edit, &actual);
            // GetWindowRect gives screen coordinates; the rectangle is converted as two points to
            // the dialog's client area, where the expected one lies.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, field.left);
            EXPECT_EQ(actual.top, field.top);
            EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 2046);
            EXPECT_EQ(ItemText(dialog, IDC_PROFILE_BROWSE_1 + k - 1), "Browse");
        }
        EXPECT_EQ(ItemText(dialog, IDOK), "Done");
        EXPECT_EQ(ItemText(dialog, IDCANCEL), "Cancel");
        if (const char* show = std::getenv("SORVANTI_SHOW_MS")) {
            SetDlgItemTextA(dialog, IDC_PROFILE_PATH_1, "C:\\Sorvanti\\Projects\\Living room 3-way.hif");
            ShowWindow(dialog, SW_SHOW);   // the modal loop would show it once idle
            UpdateWindow(dialog);
            // The script is still running here, so the modal loop cannot dispatch messages;
            // pumping them keeps the dialog painted and responsive during the wait.
            PumpMessagesFor(static_cast<DWORD>(std::atoi(show)));
        }
        Click(dialog, IDCANCEL);
    });
}

}  // namespace

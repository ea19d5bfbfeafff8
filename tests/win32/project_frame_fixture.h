// tests/win32/project_frame_fixture.h — the real start-up with or without AUTOSTART, every
// file dialog answered by the test: the frame's project commands and the autostart chain. The
// chain's timers are sent at once instead of waited for: after each step the timer it armed is
// taken (killed) and sent next, so the order is the program's own.
#pragma once

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/network.h"
#include "player/player.h"
#include "shell/autostart.h"
#include "support/file_dialog_answerer.h"

constexpr const char* Base_Title = "Sorvanti V10.0 - Velden";

class ProjectFrameTest : public FrameTest {
protected:
    void StartFrame(bool autostart) {
        if (autostart) WritePreferences([](Preferences_Record& r) { r.Autostart = 1; });
        ASSERT_TRUE(Start());
        // The start armed the load; the tests send it themselves.
        if (autostart) {
            ASSERT_TRUE(KillTimer(Frame_Window, Autostart_Load_Timer));
        }
        ClearRecordedMessageBoxes();
        InstallFileDialogAnswerer();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }

    std::string Path(const char* name) const { return Dir() + "\\" + name; }
};


// What the System Design dialog was sent, and the pane each press left current.
struct Press {
    int id;
    int pane;
    bool operator==(const Press&) const = default;
};
inline std::vector<Press> g_presses;
inline WNDPROC g_designProc;

inline LRESULT CALLBACK RecordPresses(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const LRESULT result = CallWindowProcA(g_designProc, dialog, message, wparam, lparam);
    if (message == WM_COMMAND) g_presses.push_back({LOWORD(wparam), Current_Pane});
    return result;
}

inline std::vector<int> Ids(const std::vector<Press>& presses) {
    std::vector<int> ids;
    for (const Press& press : presses) ids.push_back(press.id);
    return ids;
}

class AutostartTest : public ProjectFrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_presses.clear();
        g_designProc = nullptr;
        Loaded_Project_Name[0] = '\0';
        StartFrame(true);
    }

    // The store as it stands now, saved as a project of `systemConfig`.
    std::string SaveProject(const char* name, int32_t systemConfig) {
        const int32_t kept = pr_file->tail.System_Config;
        pr_file->tail.System_Config = systemConfig;
        const std::string path = Path(name);
        EXPECT_EQ(WriteProjectFile(Frame_Window, path.c_str()), 1);
        pr_file->tail.System_Config = kept;
        return path;
    }

    // The timer the last step armed, killed; 0 when none is pending.
    static int TakeArmedTimer() {
        for (int id = Autostart_Load_Timer; id <= Autostart_Play_Timer; ++id)
            if (KillTimer(Frame_Window, id)) return id;
        return 0;
    }

    static void WatchDesignDialog() {
        if (!Design_Dialog || g_designProc) return;
        g_designProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Design_Dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordPresses)));
    }

    // Sends `first` and every timer the chain arms after it; returns the timers sent.
    static std::vector<int> RunChain(int first) {
        std::vector<int> sent;
        for (int timer = first; timer != 0 && sent.size() < 20; timer = TakeArmedTimer()) {
            WatchDesignDialog();
            sent.push_back(timer);
            SendMessageA(Frame_Window, WM_TIMER, timer, 0);
        }
        return sent;
    }

    static int OpenLayoutCount() {
        int count = 0;
        for (HWND layout : Layout_Windows) count += layout != nullptr;
        return count;
    }

    static void ExpectNothingOpened() {
        EXPECT_EQ(Design_Dialog, nullptr);
        EXPECT_EQ(OpenLayoutCount(), 0);
        EXPECT_EQ(WindowText(Frame_Window), Base_Title);
        EXPECT_STREQ(Loaded_Project_Name, "");
    }
};


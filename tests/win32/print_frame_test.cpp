// The print-out and the clipboard copy with the program's frame running: the clipboard's bitmap,
// a clipboard held by another window, the dialog's right click, and the print paths that a
// machine without a printer reaches.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "platform/message_box.h"
#include "print_test_support.h"
#include "resources/resource_ids.h"
#include "shell/client_area.h"
#include "shell/win32/print.h"
#include "shell/print_layout.h"
#include "shell/print_settings.h"
#include "shell/win32/shell.h"
#include "support/dialog_driver.h"

namespace {

// ---- With the frame ---------------------------------------------------------------------------

// A helper thread that answers the dialogs the print path opens on the test's thread: the
// Printout Control dialog with `answer`, then anything else that opens (a print set-up dialog
// or the system's own box about printers) with Cancel until the print has returned, and notes
// what it saw. How long the system takes to look for printers is its own affair: only a hang
// ends the answering early.
class Print_Answerer {
public:
    Print_Answerer(int answer, std::vector<std::string>& others) : answer_(answer), others_(others) {
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Print_Answerer() {
        stop_ = true;
        JoinHelperThread(thread_, "the thread that answers the print's dialogs", 10000);
    }
    bool SawPrintoutControl() const { return sawPrintout_; }

private:
    static DWORD WINAPI Run(void* self) {
        static_cast<Print_Answerer*>(self)->Answer();
        return 0;
    }
    void Answer() {
        const DWORD start = GetTickCount();
        auto answering = [&] { return !stop_ && GetTickCount() - start < Hang_Guard_Ms; };
        HWND dialog = nullptr;
        while (answering() && !(dialog = VisibleWindow("Printout Control"))) Sleep(10);
        if (!dialog) return;
        sawPrintout_ = true;
        PressButton(dialog, answer_);
        while (answering()) {
            EnumWindows(CloseOthers, reinterpret_cast<LPARAM>(this));
            Sleep(10);
        }
    }
    static HWND VisibleWindow(const char* caption) {
        HWND found = FindWindowA(nullptr, caption);
        return found && IsWindowVisible(found) ? found : nullptr;
    }
    static BOOL CALLBACK CloseOthers(HWND window, LPARAM self) {
        auto* answerer = reinterpret_cast<Print_Answerer*>(self);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || window == Frame_Window) return TRUE;
        // The caption as the system keeps it: asking the window would wait for the test's
        // thread, which may be waiting for this one.
        wchar_t wide[256] = L"";
        InternalGetWindowText(window, wide, 256);
        char caption[256] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, caption, sizeof caption, nullptr, nullptr);
        if (std::strcmp(caption, "Printout Control") == 0) return TRUE;   // ending already
        answerer->others_.push_back(caption);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        return TRUE;
    }

    static constexpr DWORD Hang_Guard_Ms = 120000;
    int answer_;
    HANDLE thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sawPrintout_{false};
    std::vector<std::string>& others_;   // read by the test once the thread has ended
};

class PrintFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ResetPrintSettings();
        ASSERT_TRUE(Start());
        PumpMessages();
        EmptyTheClipboard();
        ClearRecordedMessageBoxes();   // what the start-up said is not the print's
    }
    void TearDown() override {
        ResetPrintSettings();
        FrameTest::TearDown();
    }
};

TEST_F(PrintFrameTest, ACopyPutsTheWholeClientAreaOnTheClipboard) {
    ASSERT_GT(Client_Width, 0);
    ASSERT_GT(Client_Height, 0);
    EXPECT_EQ(CopyWindowToClipboard(Frame_Window), 0);
    const SIZE copied = ClipboardBitmapSize();
    EXPECT_EQ(copied.cx, Client_Width);
    EXPECT_EQ(copied.cy, Client_Height);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Screen Copied");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconInformation);
}

// Another window holds the clipboard open, on a thread of its own, until told to let go.
class Clipboard_Holder {
public:
    Clipboard_Holder() {
        opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(opened_, 5000);
    }
    ~Clipboard_Holder() {
        SetEvent(release_);
        JoinHelperThread(thread_, "the thread that holds the clipboard", 5000);
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    bool Holding() const { return holding_; }

private:
    static DWORD WINAPI Run(void* self) {
        auto* holder = static_cast<Clipboard_Holder*>(self);
        HWND window = CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        holder->holding_ = OpenClipboard(window) != FALSE;
        SetEvent(holder->opened_);
        WaitForSingleObject(holder->release_, 10000);
        if (holder->holding_) CloseClipboard();
        DestroyWindow(window);
        return 0;
    }
    HANDLE opened_, release_, thread_;
    bool holding_ = false;
};

TEST_F(PrintFrameTest, ACopyWhileAnotherWindowHoldsTheClipboardClaimsNothing) {
    {
        Clipboard_Holder holder;
        ASSERT_TRUE(holder.Holding());
        EXPECT_EQ(CopyWindowToClipboard(Frame_Window), 0);
        EXPECT_TRUE(RecordedMessageBoxes().empty());   // a beep, no "Screen Copied"
    }
    EXPECT_EQ(ClipboardBitmapSize().cx, 0);
    // Once the clipboard is free again the copy goes through.
    CopyWindowToClipboard(Frame_Window);
    EXPECT_EQ(ClipboardBitmapSize().cx, Client_Width);
}

TEST_F(PrintFrameTest, ARightClickInThePrintoutControlCopiesTheFrame) {
    Modal_Dialog dialog("EnterScales", PrintoutControlDlgProc, 0);
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);
    SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(ClipboardBitmapSize().cx, Client_Width);
    EXPECT_EQ(ClipboardBitmapSize().cy, Client_Height);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Screen Copied");
}

TEST_F(PrintFrameTest, CancelInThePrintoutControlPrintsNothing) {
    int result = -1;
    {
        std::vector<std::string> others;
        Print_Answerer answerer(IDCANCEL, others);
        result = PrintFrameWindow(Frame_Window, nullptr);
        EXPECT_TRUE(answerer.SawPrintoutControl());
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // The print wrote the display's colour count for the dialog to show.
    HDC screen = GetDC(nullptr);
    char expected[11];
    WriteColourCountText(DisplayColourCount(screen), expected, sizeof expected);
    ReleaseDC(nullptr, screen);
    EXPECT_STREQ(Print_Colour_Count, expected);
}

TEST_F(PrintFrameTest, WithNoPrinterThePrintEndsWithoutHanging) {
    int result = -1;
    std::vector<std::string> others;
    {
        Print_Answerer answerer(IDOK, others);
        result = PrintFrameWindow(Frame_Window, nullptr);
        EXPECT_TRUE(answerer.SawPrintoutControl());
    }
    for (const auto& caption : others) std::printf("print set-up showed: \"%s\"\n", caption.c_str());
    for (const auto& box : RecordedMessageBoxes()) std::printf("box: \"%s\"\n", box.text.c_str());
    EXPECT_EQ(result, 1);   // no printer chosen: the capture is freed, nothing printed
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

}  // namespace

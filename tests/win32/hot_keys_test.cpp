// The live level keys on the System Design + Player dialog, typed as the keyboard types them.
#include "frame_fixture.h"
#include "hot_key_strokes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "engine/engine.h"
#include "player/hot_keys.h"
#include "player/win32/hot_keys_hook.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"

namespace {

// What a hook installed before the dialog's saw after the dialog's hook handed it on.
std::vector<MSG> Handed_On;
HHOOK Witness_Hook = nullptr;

LRESULT CALLBACK WitnessHook(int code, WPARAM wparam, LPARAM lparam) {
    const MSG* message = reinterpret_cast<const MSG*>(lparam);
    if (code >= 0 && message->message == WM_KEYDOWN) Handed_On.push_back(*message);
    return CallNextHookEx(Witness_Hook, code, wparam, lparam);
}

class HotKeysTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Design_Dialog, nullptr);
        SetHotkeyTexts({"3", "4", "5", "6", "7", "8", "9", "", "1", "2", "11", "12", "13", "14"});
        Reopen();
        ForgetLastStroke();
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        if (Witness_Hook) UnhookWindowsHookEx(Witness_Hook);
        Witness_Hook = nullptr;
        Handed_On.clear();
        Hotkeys_Suspended = 0;
        FrameTest::TearDown();
    }

    static void SetHotkeyTexts(std::vector<const char*> texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            snprintf(pr_file->tail.Hotkey_Output_Texts[i], sizeof pr_file->tail.Hotkey_Output_Texts[i], "%s", texts[i]);
    }
    // The dialog opened anew: its opening installs the hook and reads the output numbers.
    static void Reopen() {
        if (Design_Dialog) SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(Design_Dialog, nullptr);
        OpenSystemDesignDialog(Frame_Window);
        ASSERT_NE(Design_Dialog, nullptr);
    }
    static float Gain(int output) { return Output_Gain[output - 1].load(); }
    static HWND Volume() { return GetDlgItem(Design_Dialog, IDC_VOLUME); }
};

TEST_F(HotKeysTest, KeysSentToTheDialogActAndGoOnToTheNextHookAndTheDialog) {
    SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
    Witness_Hook = SetWindowsHookExA(WH_MSGFILTER, WitnessHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(Witness_Hook, nullptr);
    Reopen();
    EXPECT_NE(Key_Hook_Handle, nullptr);

    HWND play = GetDlgItem(Design_Dialog, IDC_PLAY);
    Stroke(play, VK_LEFT);
    EXPECT_EQ(WindowText(Design_Dialog), "REA 3,4,5,6 -2 DOWN");
    for (int output : {3, 4, 5, 6}) EXPECT_EQ(Gain(output), 0.794328234f) << output;
    EXPECT_EQ(Gain(7), 1.0f);
    Stroke(Design_Dialog, VK_END);
    EXPECT_EQ(WindowText(Design_Dialog), "TWE 7,8,9  1 UP");
    Stroke(Design_Dialog, VK_DELETE);
    EXPECT_EQ(WindowText(Design_Dialog), "SUB 11, 12, 2.0 UP");
    Stroke(Design_Dialog, VK_NEXT);
    EXPECT_EQ(WindowText(Design_Dialog).rfind("KZR ", 0), 0u);

    pr_file->tail.Volume_Position = 64;
    Stroke(play, VK_UP);
    EXPECT_EQ(pr_file->tail.Volume_Position, 66) << "the design dialog's keys reach +15 dB";
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 66);
    EXPECT_EQ(Master_Gain.load(), MasterGainOf(66));
    Stroke(play, VK_DOWN);
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 63);
    EXPECT_EQ(Master_Gain.load(), MasterGainOf(63));
    EXPECT_EQ(WindowText(GetDlgItem(Design_Dialog, IDC_GAIN_TEXT)), "");

    Stroke(play, VK_ESCAPE);
    EXPECT_EQ(WindowText(Design_Dialog), "SUB 11, 12, 0.0 RESET");
    for (int output = 1; output <= 16; ++output) EXPECT_EQ(Gain(output), 1.0f) << output;
    EXPECT_EQ(pr_file->tail.KZR_Gain, 0.5f);
    EXPECT_NE(Design_Dialog, nullptr) << "Esc does not close the dialog";

    std::vector<UINT> keys;
    for (const MSG& m : Handed_On) keys.push_back(static_cast<UINT>(m.wParam));
    EXPECT_EQ(keys, (std::vector<UINT>{VK_LEFT, VK_END, VK_DELETE, VK_NEXT, VK_UP, VK_DOWN, VK_ESCAPE}))
        << "every key went on to the hook installed before";
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Key_Hook_Handle, nullptr) << "closing removes the hook";
    Stroke(Frame_Window, VK_LEFT);
    EXPECT_EQ(Gain(3), 1.0f) << "no hook acts once its dialog is closed";
}

TEST_F(HotKeysTest, SuspendedKeysDoNothingAndActAgainOnceResumed) {
    Hotkeys_Suspended = 1;
    Stroke(Design_Dialog, VK_LEFT);
    Stroke(Design_Dialog, '4');
    EXPECT_EQ(Gain(3), 1.0f);
    EXPECT_EQ(WindowText(Design_Dialog).rfind("KZR ", 0), 0u) << "the caption of the opening stays";
    Hotkeys_Suspended = 0;
    Stroke(Design_Dialog, VK_LEFT);
    EXPECT_EQ(Gain(3), 0.794328234f);
}

// Key-ups, keypad digits, characters and Alt keys pass by.
TEST_F(HotKeysTest, OtherMessagesAndKeysPassBy) {
    Profile_Request = -1;
    PostMessageA(Design_Dialog, WM_KEYUP, VK_LEFT, 1);
    PostMessageA(Design_Dialog, WM_SYSKEYDOWN, VK_LEFT, 1);
    PostMessageA(Design_Dialog, WM_CHAR, '5', 1);
    PostMessageA(Design_Dialog, WM_KEYDOWN, VK_NUMPAD5, 1);
    PumpLikeTheFrame(250);
    EXPECT_EQ(Gain(3), 1.0f);
    EXPECT_EQ(Profile_Request, -1);
}

// The preferences' output fields, a list and the like take typed keys for themselves; a
// button of another window does not.
TEST_F(HotKeysTest, KeysTypedIntoAnEditBoxOfAnotherWindowChangeNothing) {
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    for (const char* typing : {"EDIT", "LISTBOX", "COMBOBOX"}) {
        HWND field = CreateWindowExA(0, typing, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, other, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(field, nullptr) << typing;
        Profile_Request = -1;
        Engine_Running = 1;
        for (UINT key : {UINT('3'), UINT(VK_LEFT), UINT(VK_UP), UINT(VK_ESCAPE)}) Stroke(field, key);
        PumpLikeTheFrame(300);
        EXPECT_EQ(Profile_Request, -1) << typing;
        EXPECT_EQ(Engine_Running.load(), 1) << typing;
        EXPECT_EQ(Gain(3), 1.0f) << typing;
        EXPECT_EQ(WindowText(Design_Dialog).rfind("KZR ", 0), 0u) << typing;
        DestroyWindow(field);
    }
    Engine_Running = 0;
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, other, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    Stroke(button, VK_LEFT);
    EXPECT_EQ(Gain(3), 0.794328234f) << "keys to any other control act";
    DestroyWindow(other);
}

// What the dialog's thread took while a profile key was pending: the time of the first digit's
// message, the tick at which the dialog took the second, and the time of the message during
// which a profile was read (0: none seen). These are ticks of the dialog's own thread.
struct Profile_Key_Times {
    DWORD firstDigit = 0, secondDigit = 0, load = 0;
    UINT loadMessage = 0;
    bool loadedBeforeSecondDigit = false;
};

// Marks Last_Project_File so that the next profile taken, which writes it, shows.
constexpr const char* Not_Read_Yet = "<no profile read>";
bool ProfileRead() { return std::string(Pref_Data->Last_Project_File) != Not_Read_Yet; }

// The frame's loop, one message at a time, noting the digits' times and the message during
// which a profile was read. `onlyKeys` takes posted key-downs only, so that no timer's message
// can come between.
void TakeMessages(Profile_Key_Times& t, bool onlyKeys, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!ProfileRead() && GetTickCount() - start < limitMs) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, onlyKeys ? WM_KEYDOWN : 0, onlyKeys ? WM_KEYDOWN : 0, PM_REMOVE)) {
            if (onlyKeys) return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_KEYDOWN && message.wParam == '1') t.firstDigit = message.time;
        if (message.message == WM_KEYDOWN && message.wParam == '2') {
            // The tick at which the dialog takes the digit: its delay starts no earlier, so a
            // thread held up between the post and this point cannot hide a delay that is short.
            t.secondDigit = GetTickCount();
            t.loadedBeforeSecondDigit = ProfileRead();
        }
        if (!OfferToPlayerDialogs(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (ProfileRead()) {
            t.load = message.time;
            t.loadMessage = message.message;
        }
    }
}

// Two digits within the delay: the first's profile is missing, so a load of it would say so.
// Both key-downs wait in the queue before the dialog takes the second, and a timer's message
// is made only once no posted message waits: the second digit comes within the delay however
// slow the machine is. The load must then wait the whole delay from the second digit's time;
// each try proves it, as a late thread only makes a load later.
TEST_F(HotKeysTest, ADigitStopsPlaybackAndOfTwoQuickDigitsOnlyTheSecondLoads) {
    const std::string good = Dir() + "\\Second.hif";
    pr_file->tail.KZR_Gain = 0.25f;
    ASSERT_EQ(WriteProjectFile(Frame_Window, good.c_str()), 1);
    Pref_Data->Profile_Paths[0][0] = '\0';
    snprintf(Pref_Data->Profile_Paths[1], Path_Text, "%s", good.c_str());

    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        pr_file->tail.KZR_Gain = 0.5f;
        snprintf(Pref_Data->Last_Project_File, sizeof Pref_Data->Last_Project_File, "%s", Not_Read_Yet);
        ClearRecordedMessageBoxes();
        ForgetLastStroke();
        Engine_Running = 1;   // as in a run whose threads have left already
        PumpLikeTheFrame(100);   // what the last try left (paints, the frame's timers) out of the way

        Profile_Key_Times t;
        PostMessageA(Design_Dialog, WM_KEYDOWN, '1', 1);
        TakeMessages(t, true, 5000);
        EXPECT_NE(t.firstDigit, 0u);
        EXPECT_EQ(Engine_Running.load(), 0) << "the digit stops playback at once";
        EXPECT_EQ(Profile_Request, 1);
        // A keyboard's pause between two keys; the first digit's timer runs meanwhile.
        Sleep(50);
        PostMessageA(Design_Dialog, WM_KEYDOWN, '2', 1);
        // Reading a whole project file takes seconds on a busy machine.
        TakeMessages(t, false, 30000);
        KillTimer(Frame_Window, 10101);   // the frame's chain that would compute and play it
        EXPECT_EQ(Profile_Request, 2);
        ASSERT_NE(t.secondDigit, 0u);
        EXPECT_FALSE(t.loadedBeforeSecondDigit);
        EXPECT_EQ(std::string(Pref_Data->Last_Project_File), good);
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the missing first profile was never read";
        EXPECT_EQ(t.loadMessage, static_cast<UINT>(WM_TIMER));
        EXPECT_GE(t.load - t.secondDigit, Profile_Key_Ms);
        std::printf("profile read %lu ms after the last digit, which came %lu ms after the first\n",
                    static_cast<unsigned long>(t.load - t.secondDigit),
                    static_cast<unsigned long>(t.secondDigit - t.firstDigit));
        EXPECT_EQ(pr_file->tail.KZR_Gain, 0.25f);
        EXPECT_STREQ(Loaded_Project_Name, "Second.hif");
    }
}

}  // namespace

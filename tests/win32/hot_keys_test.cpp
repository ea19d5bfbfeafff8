// The live level keys on the System Design + Player dialog, typed as the keyboard types them.
#include "frame_fixture.h"
#include "hot_key_strokes.h"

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

// Two digits within 200 ms: the first's profile is missing, so a load of it would say so.
// Whether the second digit came in time is measured, not assumed: on a busy machine the pause
// between the strokes can outlast the delay, and such a try proves nothing and is made again.
TEST_F(HotKeysTest, ADigitStopsPlaybackAndOfTwoQuickDigitsOnlyTheSecondLoads) {
    const std::string good = Dir() + "\\Second.hif";
    pr_file->tail.KZR_Gain = 0.25f;
    ASSERT_EQ(WriteProjectFile(Frame_Window, good.c_str()), 1);
    Pref_Data->Profile_Paths[0][0] = '\0';
    snprintf(Pref_Data->Profile_Paths[1], Path_Text, "%s", good.c_str());

    bool inTime = false;
    for (int attempt = 0; attempt < 5 && !inTime; ++attempt) {
        pr_file->tail.KZR_Gain = 0.5f;
        Pref_Data->Last_Project_File[0] = '\0';
        ClearRecordedMessageBoxes();
        ForgetLastStroke();
        Engine_Running = 1;   // as in a run whose threads have left already

        // Each stroke is handled within its own pump, so the ticks read around the two pumps
        // bound the interval the hook saw from above.
        const DWORD beforeFirst = GetTickCount();
        Stroke(Design_Dialog, '1', 0);
        EXPECT_EQ(Engine_Running.load(), 0) << "the digit stops playback at once";
        EXPECT_EQ(Profile_Request, 1);
        Sleep(20);
        Stroke(Design_Dialog, '2', 0);
        inTime = GetTickCount() - beforeFirst < Profile_Key_Ms - 20;
        EXPECT_EQ(Profile_Request, 2);
        if (inTime)
            EXPECT_EQ(std::string(Pref_Data->Last_Project_File).find("Second"), std::string::npos) << "nothing loaded yet";
        // Reading a whole project file takes seconds on a busy machine.
        const DWORD start = GetTickCount();
        while (std::string(Pref_Data->Last_Project_File) != good && GetTickCount() - start < 30000) PumpLikeTheFrame(20);
        KillTimer(Frame_Window, 10101);   // the frame's chain that would compute and play it
        EXPECT_EQ(std::string(Pref_Data->Last_Project_File), good);
    }
    ASSERT_TRUE(inTime) << "no two strokes came within the delay in five tries";
    EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the missing first profile was never loaded";
    EXPECT_EQ(pr_file->tail.KZR_Gain, 0.25f);
    EXPECT_STREQ(Loaded_Project_Name, "Second.hif");
}

}  // namespace

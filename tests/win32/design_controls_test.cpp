// The System Design dialog's player controls that need no run: buffers that cannot be
// allocated, the volume bar, the room the meters and the gain text have, the profile load and
// the Test Tones dialog.
#include "design_player_fixture.h"
#include "design_state.h"

#include <limits>

#include "driverdata/record_validation.h"

namespace {

TEST_F(DesignPlayerTest, BuffersThatCannotBeAllocatedAreReportedAndPlayStaysRefused) {
    SetBlockBufferAllocationFault(true);
    SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);   // frees the buffers: the run is over
    ClearRecordedMessageBoxes();
    OpenSystemDesignDialog(Frame_Window);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To Allocate Working Memory");
    Press(IDC_PLAY);
    PumpMessagesFor(2500);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_TRUE(card.RenderedStreams().empty());
    SetBlockBufferAllocationFault(false);
    Reopen();
    EXPECT_TRUE(BlockBuffersReady(Player_Kind::System_Design));
}

TEST_F(DesignPlayerTest, TheVolumeBarStepsAndTheGainFollows) {
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 30);
    int low = -1, high = -1;
    GetScrollRange(Volume(), SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 66);
    EXPECT_NEAR(Master_Gain.load(), 0.0891251f, 1e-6f);
    SetDlgItemTextA(Design_Dialog, IDC_GAIN_TEXT, "stale");
    Scroll(SB_LINERIGHT);
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 31);
    EXPECT_EQ(pr_file->tail.Volume_Position, 31);
    EXPECT_EQ(Master_Gain.load(), MasterGainOf(31));
    EXPECT_EQ(Text(IDC_GAIN_TEXT), "") << "emptied so that it repaints";
    Scroll(SB_LEFT);
    EXPECT_EQ(Master_Gain.load(), 0.0f);
    Engine_Running = 1;   // the volume works while playing
    Scroll(SB_PAGERIGHT);
    Engine_Running = 0;
    EXPECT_EQ(pr_file->tail.Volume_Position, 3);
}

TEST_F(DesignPlayerTest, TheMetersHaveRoomForFullBarsAndTheGainTextForItsWidestValue) {
    RECT client{};
    GetClientRect(Design_Dialog, &client);
    auto Client = [](int id) {
        RECT r{};
        HWND control = GetDlgItem(Design_Dialog, id);
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, Design_Dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // A full bar and its overload tick reach 184 pixels above the bottom; the last bar's
    // 5-pixel pen is centred 4 + 8 x 7 (inputs) or 4 + 8 x 15 (outputs) pixels from the left.
    const RECT in = Client(IDC_INPUT_METER), out = Client(IDC_OUTPUT_METER);
    EXPECT_GE(in.bottom - in.top, 185);
    EXPECT_GE(out.bottom - out.top, 185);
    EXPECT_GE(in.right - in.left, 4 + 8 * 7 + 3);
    EXPECT_GE(out.right - out.left, 4 + 8 * 15 + 3);
    EXPECT_LE(in.right, out.left) << "the meters do not overlap";
    HWND gain = GetDlgItem(Design_Dialog, IDC_GAIN_TEXT);
    HDC dc = GetDC(gain);
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    GetTextExtentPoint32A(dc, "Gain = -51dB (0.000)", 20, &extent);
    SelectObject(dc, font);
    ReleaseDC(gain, dc);
    const RECT text = Client(IDC_GAIN_TEXT);
    EXPECT_GE(text.right - text.left, extent.cx);
    // The owner-drawn buttons show their whole 48 x 39 face.
    for (int id : {IDC_PLAY, IDC_STOP}) {
        const RECT button = Client(id);
        EXPECT_GE(button.right - button.left, 46) << id;
        EXPECT_GE(button.bottom - button.top, 37) << id;
    }
    // Every control lies inside the dialog.
    for (HWND child = GetWindow(Design_Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, Design_Dialog, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_LE(r.right, client.right) << GetDlgCtrlID(child);
        EXPECT_LE(r.bottom, client.bottom) << GetDlgCtrlID(child);
    }
}

// ---------------------------------------------------------------- profiles

class DesignProfileTest : public DesignPlayerTest {
protected:
    static void LoadProfile(int request) {
        Profile_Request = request;
        SendMessageA(Design_Dialog, WM_TIMER, 10111, 0);
    }
};

// A profile that is missing, of another length or with a setting out of range is told, and
// leaves every part of the design as it was: the project, the panes, the layouts on the screen,
// the title and the project remembered for the next start.
TEST_F(DesignProfileTest, ARefusedProfileLeavesTheWholeDesignAsItWas) {
    Pref_Data->Profile_Paths[9][0] = '\0';
    SetText(Pref_Data->Profile_Paths[1], WriteTestFile("foreign.hif", "not a project").c_str());
    SetText(Pref_Data->Profile_Paths[2], ProjectWithBufferSizeOutOfRange(Dir() + "\\Buffer.hif").c_str());
    MakeADesignOfTheUsers();
    ASSERT_NE(Design_Dialog, nullptr);
    ASSERT_NE(Layout_Windows[1], nullptr) << "the stereo layout";
    // The digit stops playback at volume position 9 (in the project) before any read: the
    // design is taken there, and each load starts from another position.
    Scroll(SB_THUMBPOSITION, 9);
    const Design_State before = TakeDesignState();
    const struct {
        int request;
        const char* refusal;
    } cases[] = {{0, "Requested Profile Not Found"},
                 {2, "This Project File Is Not recognized"},
                 {3, "This Project File Is Not recognized"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Scroll(SB_THUMBPOSITION, 50);
        ClearRecordedMessageBoxes();
        LoadProfile(c.request);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.refusal);
        EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 9) << "the digit's stop";
        EXPECT_EQ(ChangedDesignParts(before, TakeDesignState()), std::vector<std::string>{});
        EXPECT_FALSE(KillTimer(Frame_Window, 10101)) << "no channel run follows";
        if (HasFailure()) return;
    }
}

TEST_F(DesignProfileTest, AGoodProfileLoadsWithItsBlockSize) {
    // A project at 96 kHz in blocks of 2048, saved while this one plays at 48 kHz in 512.
    const std::string good = Dir() + "\\Living Room.hif";
    SX_Buffer_Size = 2;
    pr_file->tail.SX_Sampling = 2;
    pr_file->tail.System_Config = 3;
    ASSERT_EQ(WriteProjectFile(Frame_Window, good.c_str()), 1);
    SX_Buffer_Size = 0;
    pr_file->tail.SX_Sampling = 1;
    pr_file->tail.System_Config = 0;
    snprintf(Pref_Data->Profile_Paths[2], Path_Text, "%s", good.c_str());
    Scroll(SB_THUMBPOSITION, 50);
    ClearRecordedMessageBoxes();
    LoadProfile(3);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Block_Frames, 2048);
    EXPECT_EQ(Fft_Float_Count, 8192);
    EXPECT_EQ(Bin_Frequency[1], 96000.0f / (8 * 2048));
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 9);
    EXPECT_NE(Layout_Windows[3], nullptr) << "the 5.2 KZR layout";
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V9.0 - Velden - " + good);
    EXPECT_STREQ(Loaded_Project_Name, "Living Room.hif");
    EXPECT_EQ(WindowText(Design_Dialog).rfind("KZR ", 0), 0u);
}

// A profile with a driver level that is not a number loads with 0 dB there, told once.
TEST_F(DesignProfileTest, AProfileWithValuesThatAreNotNumbersLoadsRepairedAndSaysSo) {
    const std::string path = Dir() + "\\Repaired.hif";
    Pane_Records[0]->Driver_Responses[9].level = std::numeric_limits<float>::infinity();
    ASSERT_EQ(WriteProjectFile(Frame_Window, path.c_str()), 1);
    Pane_Records[0]->Driver_Responses[9].level = 90.0f;
    snprintf(Pref_Data->Profile_Paths[4], Path_Text, "%s", path.c_str());
    ClearRecordedMessageBoxes();
    LoadProfile(5);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, path + "\n\n" + Values_Repaired_Text);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(Pane_Records[0]->Driver_Responses[9].level, 0.0f);
    EXPECT_STREQ(Loaded_Project_Name, "Repaired.hif");
}

// ---------------------------------------------------------------- Test Tones

struct Tone_Dialog_Seen {
    int entries = -1;
    std::string first, last;
    int hotkeysSuspended = -1;
};
Tone_Dialog_Seen Tone_Seen;
int Tone_Answer = IDCANCEL;

// The dialog is modal on this thread: a timer of this thread types into it and answers.
void CALLBACK DriveTestTones(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA(nullptr, "Test Tones");
    if (!box) return;
    KillTimer(nullptr, timer);
    HWND ports = GetDlgItem(box, IDC_TEST_TONE_PORT);
    Tone_Seen.entries = static_cast<int>(SendMessageA(ports, CB_GETCOUNT, 0, 0));
    char text[32] = "";
    SendMessageA(ports, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    Tone_Seen.first = text;
    SendMessageA(ports, CB_GETLBTEXT, 17, reinterpret_cast<LPARAM>(text));
    Tone_Seen.last = text;
    Tone_Seen.hotkeysSuspended = Hotkeys_Suspended;
    SetDlgItemTextA(box, IDC_TEST_TONE_FREQUENCY, "abc");
    SendMessageA(ports, CB_SETCURSEL, 4, 0);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_TEST_TONE_PORT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ports));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(Tone_Answer, BN_CLICKED), 0);
}

TEST_F(DesignPlayerTest, TestTonesKeepWhatWasTypedEvenOnCancel) {
    if (Spl_Plot_Window) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Spl_Plot_Window), 0);
    SetTestToneText("1000.0");
    Test_Tone_Port = 0;
    for (int answer : {IDCANCEL, IDOK}) {
        Tone_Answer = answer;
        Tone_Seen = {};
        SetTimer(nullptr, 0, 100, DriveTestTones);
        Press(IDC_TEST_TONES);
        EXPECT_EQ(Tone_Seen.entries, 18);
        EXPECT_EQ(Tone_Seen.first, "NONE");
        EXPECT_EQ(Tone_Seen.last, "ALL");
        EXPECT_EQ(Tone_Seen.hotkeysSuspended, 1);
        EXPECT_EQ(Hotkeys_Suspended, 0);
        EXPECT_STREQ(Test_Tone_Text, "abc");
        EXPECT_EQ(Test_Tone_Frequency.load(), 0.0f);
        EXPECT_EQ(Test_Tone_Port.load(), 4);
        EXPECT_EQ(Spl_Plot_Window != nullptr, answer == IDOK) << "the plot comes up only after Done";
    }
    Test_Tone_Port = 0;
    Engine_Running = 1;
    Press(IDC_TEST_TONES);   // refused while playing: no dialog to wait for
    Engine_Running = 0;
}
}  // namespace

// The Player Control dialog on the virtual sound card: the opening that shrinks the frame, Play
// with its compile and start a second apart, STOP, the digit keys that load and start another
// profile, the level keys during playback against the offline stages, and the autostart.
#include "design_player_fixture.h"
#include "design_state.h"
#include "hot_key_strokes.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "network/system_presets.h"
#include "player/hot_keys.h"
#include "player/win32/hot_keys_hook.h"
#include "shell/win32/gdi_set.h"
#include "support/screen_capture.h"

namespace {

constexpr int Player_Slot = 14;   // Window_Placements slot of the dialog

const char* const Rest_Labels[9] = {"FL", "CC", "FR", "RL", "SB", "SB2", "RR", "SL", "SR"};

class PlayerControlTest : public DesignPlayerTest {
protected:
    void SetUp() override {
        DesignPlayerTest::SetUp();
        // Left and Right step output 1 alone; the other rear numbers name silent outputs.
        const char* texts[4] = {"1", "9", "10", "11"};
        for (int i = 0; i < 4; ++i) snprintf(pr_file->tail.Hotkey_Output_Texts[i], 20, "%s", texts[i]);
        Window_Placements[Player_Slot].x = 100;
        Window_Placements[Player_Slot].y = 120;
        Command(IDM_PLAYER_MODE);
        ASSERT_NE(Player_Dialog, nullptr);
        ASSERT_EQ(Design_Dialog, nullptr);
        ForgetLastStroke();
        ClearRecordedMessageBoxes();
    }

    static LRESULT PressPlayer(int id) { return SendMessageA(Player_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static std::string Label(int id) { return WindowText(GetDlgItem(Player_Dialog, id)); }
    static std::vector<std::string> Labels() {
        std::vector<std::string> texts;
        for (int id = 60; id <= 68; ++id) texts.push_back(Label(id));
        return texts;
    }
    static std::vector<std::string> LabelsWithOk(std::initializer_list<int> compiled) {
        std::vector<std::string> texts(Rest_Labels, Rest_Labels + 9);
        for (int id : compiled) texts[id - 60] += " OK";
        return texts;
    }
    static int PlayerScrollPos() { return GetScrollPos(GetDlgItem(Player_Dialog, IDC_VOLUME), SB_CTL); }

    // A copy of the project as it stands, saved as a profile into slot `slot` (0 = key 1).
    std::string SaveProfile(const char* name, int slot) {
        const std::string path = Dir() + "\\" + name;
        EXPECT_EQ(WriteProjectFile(Frame_Window, path.c_str()), 1);
        snprintf(Pref_Data->Profile_Paths[slot], Path_Text, "%s", path.c_str());
        return path;
    }

    void StopPlayerAndWaitForTheRunToEnd() {
        PressPlayer(IDC_STOP);
        EXPECT_EQ(Engine_Running.load(), 0);
        LetTheClockGo();
        WaitForTheRunToEnd();
    }

    // A Left stroke during playback, the card giving the periods of a moment where a capture's and
    // a render's fall together in `order`, against the offline stages at the old and the new gain.
    void PlayALevelKeyAgainstOffline(const Card_Moment_Order& order) {
        SCOPED_TRACE(order.Name());
        card.SetMomentOrder(order);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const float master = Master_Gain.load();
        constexpr int Key_Block = 80, Periods = 160;
        LetEachPlayRun(Key_Block);
        PlayerPlayAndWaitForStart();
        WaitForThePeriods();
        Stroke(Player_Dialog, VK_LEFT);
        EXPECT_EQ(Output_Gain[0].load(), 0.794328234f);
        EXPECT_EQ(WindowText(Player_Dialog), "REAR 1,9,10,11 -2 DOWN");
        LetEachPlayRun(Periods);
        WaitForThePeriods();
        StopPlayerAndWaitForTheRunToEnd();

        // Held after 160 periods, then STOP: 161 packets taken, all but the pre-roll's and the first
        // block event's own written, no period lost on either side, the last one cut by the Stop,
        // whichever flow came first.
        const Rendered_Stream r = card.RenderedStreams().back();
        const Captured_Stream captured = card.CapturedStreams().back();
        const int B = Block_Frames;
        const int64_t capturedBlocks = captured.framesDelivered / B;
        const int64_t renderedBlocks = r.Frames() / B;
        EXPECT_EQ(capturedBlocks, Periods + 1);
        ASSERT_EQ(r.Frames(), int64_t(Periods - (Preroll + 1) - 1) * B);
        EXPECT_EQ(r.cutFrames, B);
        EXPECT_TRUE(r.cutSounded);
        EXPECT_EQ(r.underruns, 0);
        EXPECT_EQ(captured.overruns, 0);
        const Live_Block_Config config = StereoRunConfig();
        auto offlineAt = [&](float gain) {
            Master_Gain.store(master);   // the reset after STOP has turned the volume down since
            Output_Gain[0].store(gain);
            ClearEngineBuffers(true);
            for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
            return RunLiveStagesOffline(config, capturedBlocks);
        };
        const std::vector<int32_t> before = offlineAt(1.0f);
        const std::vector<int32_t> after = offlineAt(0.794328234f);
        const size_t S = size_t(8) * B;
        auto same = [&](const std::vector<int32_t>& offline, int64_t k) {
            return SamplesAgree(&r.samples[k * S], &offline[k * S], S);
        };
        int64_t switchBlock = 0;
        while (switchBlock < renderedBlocks && same(before, switchBlock)) ++switchBlock;
        EXPECT_EQ(switchBlock, Key_Block) << "the blocks before the key play at the old gain, and no more";
        // From the key on, every block at the new gain.
        std::vector<int32_t> reference(before.begin(), before.begin() + Key_Block * S);
        reference.insert(reference.end(), after.begin() + Key_Block * S, after.end());
        ExpectEveryBlockOnceInOrder(card, r, reference, "the Player Control dialog's level key", order);
    }

    // Play, then pumping until the threads run; the milliseconds it took. A run that STOP let go
    // ends first.
    DWORD PlayerPlayAndWaitForStart() {
        const DWORD pressed = GetTickCount();
        PressPlayer(IDC_PLAY);
        WaitForTheRunToEnd();
        WaitForTheStart();
        return GetTickCount() - pressed;
    }
};

// The engine duties of an opening, on a dialog whose engine state was disturbed afterwards.
TEST_F(PlayerControlTest, TheOpeningsEngineDutiesResetWhatAnEarlierRunLeft) {
    for (std::atomic<float>& gain : Output_Gain) gain.store(0.5f);
    for (float& level : Input_Peak_Levels) level = 7.0f;
    for (float& level : Output_Peak_Levels) level = 7.0f;
    Input_Meter_Window = Output_Meter_Window = nullptr;
    Master_Gain.store(0.25f);
    const int sampling = pr_file->tail.SX_Sampling, bufferSize = SX_Buffer_Size;
    pr_file->tail.SX_Sampling = 0;   // 44.1 kHz
    SX_Buffer_Size = 2;              // 2048 frames
    Ms_Per_Tick = 0.0f;

    ASSERT_TRUE(InitPlayerEngine(Player_Dialog, Player_Kind::Player_Control));
    EXPECT_GT(Ms_Per_Tick, 0.0f);
    for (float level : Input_Peak_Levels) EXPECT_EQ(level, 0.0f);
    for (float level : Output_Peak_Levels) EXPECT_EQ(level, 0.0f);
    EXPECT_EQ(Input_Meter_Window, GetDlgItem(Player_Dialog, 10128));
    EXPECT_EQ(Output_Meter_Window, GetDlgItem(Player_Dialog, 10129));
    EXPECT_EQ(PlayerScrollPos(), pr_file->tail.Volume_Position);
    EXPECT_EQ(Master_Gain.load(), MasterGainOf(pr_file->tail.Volume_Position));
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_EQ(Block_Frames, 2048);
    EXPECT_EQ(Block_Pad_Start, 4096);
    EXPECT_EQ(Fft_Float_Count, 8192);
    EXPECT_EQ(Bin_Frequency[0], 0.01f);
    EXPECT_EQ(Bin_Frequency[1], 44100.0f / 16384.0f);
    EXPECT_TRUE(BlockBuffersReady(Player_Kind::Player_Control));
    for (const std::atomic<float>& gain : Output_Gain) EXPECT_EQ(gain.load(), 1.0f);

    pr_file->tail.SX_Sampling = sampling;
    SX_Buffer_Size = bufferSize;
    ASSERT_TRUE(InitPlayerEngine(Player_Dialog, Player_Kind::Player_Control));
}

TEST_F(PlayerControlTest, OpeningShrinksTheFrameAroundTheDialogOutsidePlayerMode) {
    EXPECT_EQ(Pref_Data->Player_Mode, 0);
    const RECT frame = WindowRect(Frame_Window);
    EXPECT_EQ(frame.left, 95);
    EXPECT_EQ(frame.top, 45);
    EXPECT_EQ(frame.right - frame.left, 290);
    EXPECT_EQ(frame.bottom - frame.top, 525);
    const RECT dialog = WindowRect(Player_Dialog);
    EXPECT_EQ(dialog.right - dialog.left, 280);
    EXPECT_EQ(dialog.bottom - dialog.top, 445);
    EXPECT_TRUE(IsWindowVisible(Frame_Window));

    EXPECT_EQ(WindowText(Player_Dialog), "KZR -6.0dB ");
    EXPECT_EQ(Labels(), LabelsWithOk({}));
    EXPECT_EQ(Label(IDC_RENDER_DELAY_TEXT), "Del=0");
    EXPECT_EQ(Label(IDC_PLAYER_PROFILE_LABEL), "Profile Loaded:");
    EXPECT_EQ(Label(IDC_PLAYER_PROFILE_NAME), std::string(Loaded_Project_Name));
    EXPECT_NE(Key_Hook_Handle, nullptr);
    EXPECT_EQ(PlayerScrollPos(), 30);

    // Every control inside the client area.
    RECT client;
    GetClientRect(Player_Dialog, &client);
    for (HWND child = GetWindow(Player_Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, Player_Dialog, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_LE(r.right, client.right) << "the right edge of control " << GetDlgCtrlID(child);
        EXPECT_LE(r.bottom, client.bottom) << "the bottom edge of control " << GetDlgCtrlID(child);
    }

    // Opened at volume 9: the thumb at 9, the gain of -42 dB.
    SendMessageA(Player_Dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(Player_Dialog, nullptr);
    EXPECT_EQ(Key_Hook_Handle, nullptr) << "closing removed the hook";
    pr_file->tail.Volume_Position = 9;
    Command(IDM_PLAYER_MODE);
    ASSERT_NE(Player_Dialog, nullptr);
    EXPECT_EQ(PlayerScrollPos(), 9);
    char text[64];
    FormatGainText(text, sizeof text, pr_file->tail.Volume_Position, Master_Gain.load());
    EXPECT_STREQ(text, "Gain = -42dB (0.008)    ");
}

TEST_F(PlayerControlTest, PlayCompilesAfterASecondAndStartsASecondLaterThenStopResets) {
    LetEachPlayRun(60);
    const DWORD pressed = GetTickCount();
    PressPlayer(IDC_PLAY);
    EXPECT_EQ(Labels(), LabelsWithOk({})) << "nothing compiled at the press";
    ASSERT_TRUE(PumpUntil([] { return Label(60) == "FL OK"; }, Dialog_Timer_Deadline_Ms)) << "the compile timer";
    EXPECT_GE(GetTickCount() - pressed, 900u);
    EXPECT_EQ(Labels(), LabelsWithOk({60, 62}));
    EXPECT_EQ(Engine_Running.load(), 0) << "the start follows a second after the compile";
    WaitForTheStart();
    ASSERT_EQ(Engine_Running.load(), 1);
    EXPECT_GE(GetTickCount() - pressed, 1900u);
    WaitForThePeriods();
    ASSERT_EQ(Engine_Running.load(), 1);
    PressPlayer(IDC_PLAY);   // ignored while playing: no second compile or start follows
    SendMessageA(Player_Dialog, WM_CLOSE, 0, 0);
    ASSERT_NE(Player_Dialog, nullptr) << "closing is refused while playing";

    if (const char* dir = getenv("SORVANTI_SCREENSHOT_DIR")) {
        PumpMessagesFor(300);
        WriteScreenshot(Frame_Window, (std::string(dir) + "\\player_control_playing.bmp").c_str());
    }

    ASSERT_EQ(Engine_Running.load(), 1) << "the Play pressed while playing changed nothing";

    // STOP, then within the second Play again: accepted, compiled a second later.
    PressPlayer(IDC_STOP);
    EXPECT_EQ(Engine_Running.load(), 0);
    LetTheClockGo();
    EXPECT_TRUE(PumpUntil([] { return Label(60) == "FL" && PlayerScrollPos() == 9; }, Dialog_Timer_Deadline_Ms))
        << "the reset after STOP";
    EXPECT_EQ(Labels(), LabelsWithOk({}));
    EXPECT_EQ(pr_file->tail.Volume_Position, 9);
    EXPECT_GE(PlayerPlayAndWaitForStart(), 1900u);
    EXPECT_EQ(Labels(), LabelsWithOk({60, 62}));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    StopPlayerAndWaitForTheRunToEnd();
}

// A 2.2 KZR system compiles its four channels only.
TEST_F(PlayerControlTest, TheCompileLabelsTheChannelsOfTheConfigurationOnly) {
    ASSERT_EQ(ApplySystemPreset(IDM_STEREO_2X2_SUBS), 0);
    ASSERT_EQ(pr_file->tail.System_Config, 6);
    SendMessageA(Player_Dialog, WM_TIMER, 5040, 0);
    KillTimer(Player_Dialog, 5044);   // only the compile is looked at here
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Labels(), LabelsWithOk({60, 62, 64, 65}));
}

TEST_F(PlayerControlTest, AMissingProfileLeavesPlaybackStoppedAtVolumeNineAndTheDesignAsItWas) {
    Pref_Data->Profile_Paths[6][0] = '\0';
    const std::string title = WindowText(Frame_Window);
    pr_file->tail.Volume_Position = 9;   // where the digit's stop puts it, before any read
    const Design_State before = TakeDesignState();
    Stroke(Player_Dialog, '7');
    EXPECT_TRUE(PumpUntil([] { return !RecordedMessageBoxes().empty(); }, Dialog_Timer_Deadline_Ms))
        << "the missing profile's box";
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Requested Profile Not Found");
    EXPECT_EQ(PlayerScrollPos(), 9);
    PumpLikeTheFrame(2500);
    EXPECT_EQ(Engine_Running.load(), 0) << "nothing compiled or started";
    EXPECT_EQ(Labels(), LabelsWithOk({}));
    EXPECT_EQ(WindowText(Frame_Window), title);
    EXPECT_EQ(ChangedDesignParts(before, TakeDesignState()), std::vector<std::string>{});
}

// The Home Theatre configuration needs the centre channel, which the profile never built.
TEST_F(PlayerControlTest, AProfileWhoseNetworkCheckFailsStopsAtTheCheck) {
    pr_file->tail.System_Config = 1;
    SaveProfile("Unfinished.hif", 2);
    pr_file->tail.System_Config = 0;
    Stroke(Player_Dialog, '3');
    // Reading a whole project file takes seconds on a busy machine.
    EXPECT_TRUE(PumpUntil([] { return !RecordedMessageBoxes().empty(); }, Dialog_Timer_Deadline_Ms))
        << "the check's message";
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "System Not Recognized");
    PumpLikeTheFrame(2000);
    EXPECT_EQ(Label(60), "FL OK") << "the channel compiled before the refusal keeps its label";
    EXPECT_EQ(Label(61), "CC");
    EXPECT_EQ(Label(62), "FR");
    EXPECT_EQ(Engine_Running.load(), 0) << "nothing started";
}

// A digit during playback: the run stops at once, the profile loads 200 ms later, compiles a
// second after and plays in its own block size.
TEST_F(PlayerControlTest, ADigitDuringPlaybackPlaysTheNewProfileAtItsOwnBlockSize) {
    SX_Buffer_Size = 1;
    const std::string path = SaveProfile("Large Blocks.hif", 4);
    SX_Buffer_Size = 0;
    constexpr int Periods = 30;
    LetEachPlayRun(Periods);
    PlayerPlayAndWaitForStart();
    WaitForThePeriods();
    ASSERT_EQ(Block_Frames, 512);
    const size_t streamsBefore = card.RenderedStreams().size();

    Stroke(Frame_Window, '5', 0);
    EXPECT_EQ(Engine_Running.load(), 0) << "the digit stops playback at once";
    EXPECT_EQ(Profile_Request, 5);
    LetTheClockGo();
    WaitForTheRunToEnd();
    ASSERT_TRUE(PumpUntil([] { return Engine_Running.load() == 1; }, Dialog_Timer_Deadline_Ms))
        << "the new profile plays by itself";
    WaitForThePeriods();
    EXPECT_EQ(Block_Frames, 1024);
    EXPECT_EQ(Labels(), LabelsWithOk({60, 62}));
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V9.0 - Velden - " + path);
    EXPECT_STREQ(Loaded_Project_Name, "Large Blocks.hif");
    EXPECT_EQ(Label(IDC_PLAYER_PROFILE_NAME), "Large Blocks.hif");
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    StopPlayerAndWaitForTheRunToEnd();
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), streamsBefore + 1);
    EXPECT_EQ(rendered.back().periodFrames, 1024);
    EXPECT_EQ(rendered.back().Frames(), int64_t(Periods - (Preroll + 1) - 1) * 1024)
        << "frames the new profile's run played: every block but the pre-roll's, the first block event's and the last";
    EXPECT_EQ(rendered.back().cutFrames, 1024) << "frames its Stop cut: the last block's period";
}

// A Left stroke during playback lowers output 1 by 2 dB from one block on: every block before
// matches the offline run at the old gain, every block after the one at the new gain. The stroke
// comes while the card holds after 80 periods, with blocks 0 to 79 done and the capture waiting
// for the next packet: block 80 is the first at the new gain.
TEST_F(PlayerControlTest, ALevelKeyDuringPlaybackChangesTheOutputAsComputedOffline) {
    PlayALevelKeyAgainstOffline(Card_Moment_Order::First(eCapture));
}

// The same where the render's periods come first, as a real card may give them.
TEST_F(PlayerControlTest, ALevelKeyDuringPlaybackWithTheRenderFirstChangesTheOutputAsComputedOffline) {
    PlayALevelKeyAgainstOffline(Card_Moment_Order::First(eRender));
}

// The same where the order changes from period to period, as a real card's does when a thread
// wakes late: alternately, and from a seed.
TEST_F(PlayerControlTest, ALevelKeyDuringPlaybackUnderAnAlternatingOrderChangesTheOutputAsComputedOffline) {
    PlayALevelKeyAgainstOffline(Card_Moment_Order::Alternate(eRender));
}

TEST_F(PlayerControlTest, ALevelKeyDuringPlaybackUnderASeededOrderChangesTheOutputAsComputedOffline) {
    PlayALevelKeyAgainstOffline(Card_Moment_Order::FromSeed(160));
}

// With a second player dialog open both hooks see every stroke, and each dialog's processing
// offers it again; the stroke still steps once.
TEST_F(PlayerControlTest, OneStrokeStepsOnceWithTwoPlayerDialogsOpen) {
    CreateFrameDialog(Frame_Dialog::System_Design, Frame_Window);
    ASSERT_NE(Design_Dialog, nullptr);
    Stroke(Frame_Window, VK_LEFT);
    EXPECT_EQ(Output_Gain[0].load(), 0.794328234f);
    Stroke(Player_Dialog, VK_LEFT);
    EXPECT_EQ(Output_Gain[0].load(), SteppedGain(0.794328234f, 0.794328234, false, 0.1, 0.1f));
    Stroke(Design_Dialog, VK_DOWN);
    EXPECT_EQ(pr_file->tail.Volume_Position, 27);
    SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
    Stroke(Frame_Window, VK_RIGHT);
    EXPECT_EQ(WindowText(Player_Dialog).rfind("REAR 1,9,10,11 ", 0), 0u) << "the Player Control's hook stays";
}

class PlayerAutostartTest : public DesignPlayerTest {};

// In Player Mode the frame opens the dialog and arms its compile itself: no Play, no checks.
TEST_F(PlayerAutostartTest, TheAutostartInPlayerModeCompilesAndPlays) {
    const std::string path = Dir() + "\\Autostart.hif";
    ASSERT_EQ(WriteProjectFile(Frame_Window, path.c_str()), 1);
    snprintf(Pref_Data->Last_Project_File, Path_Text, "%s", path.c_str());
    Pref_Data->Player_Mode = 1;
    LetEachPlayRun(30);
    SendMessageA(Frame_Window, WM_TIMER, Autostart_Timer, 0);
    ASSERT_NE(Player_Dialog, nullptr);
    EXPECT_EQ(Design_Dialog, nullptr);
    ASSERT_TRUE(PumpUntil([] { return Engine_Running.load() == 1; }, Dialog_Timer_Deadline_Ms))
        << "the autostart's run";
    EXPECT_EQ(WindowText(GetDlgItem(Player_Dialog, 60)), "FL OK");
    EXPECT_STREQ(Loaded_Project_Name, "Autostart.hif");
    WaitForThePeriods();
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    SendMessageA(Player_Dialog, WM_COMMAND, MAKEWPARAM(IDC_STOP, BN_CLICKED), 0);
    LetTheClockGo();
    WaitForTheRunToEnd();
}

}  // namespace

// tests/win32/design_player_fixture.h — the System Design dialog on the real start-up with the
// virtual sound card installed: a stereo system at 48 kHz in blocks of 512, and the presses,
// scrolls and waits of a user who plays through it.
#pragma once

#include "frame_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "engine/engine.h"
#include "engine/worker_handover.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "network/network_outputs.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "player/win32/system_design_dialog.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/changing_order.h"
#include "support/live_offline.h"
#include "support/virtual_sound_card.h"

inline constexpr int Preroll = 2;

// The dialogs' timers (the start two seconds after Play, the compile a second after, the reset
// 200 ms after STOP) run on the wall clock, as every timer of the program's window does; a
// machine busy with a second test run stretches them, but never this far.
inline constexpr DWORD Dialog_Timer_Deadline_Ms = Hang_Guard_Ms;

// Whether output `port` plays anything: a computed filter and an input routed to it.
inline bool PortPlays(int port) {
    bool routed = false;
    for (const auto& row : Input_Output_Routing) routed = routed || row[port - 1] != 0;
    for (int b = 0; b < Element_Bins && routed; b += 97) {
        const Complex t = Output_Transfer_Spectra[port - 1][b];
        if (t.re != 0.0f || t.im != 0.0f) return true;
    }
    return false;
}

// The block cycle of a stereo run at the current block size, for the offline stages.
inline Live_Block_Config StereoRunConfig() {
    Live_Block_Config config;
    config.inputsMode = 0;
    config.sample24Bit = 1;
    config.outputLayout = 0;
    config.blockFrames = Block_Frames;
    config.fifoPreroll = Preroll;
    config.bassMode = 0;
    return config;
}

// A stereo run through the queue of `card` under `order`, against `reference` (the offline stages
// on the blocks the capture took): every block played once, in order, equal to its reference
// block, and an order meant to change changed. Its row goes to the changing-order table as `run`.
inline void ExpectEveryBlockOnceInOrder(const Virtual_Sound_Card& card, const Rendered_Stream& r,
                                        const std::vector<int32_t>& reference, const char* run,
                                        const Card_Moment_Order& order) {
    const Played_Blocks played =
        MatchPlayedBlocks(r.samples, reference, size_t(8) * Block_Frames,
                          LiveBlocksPlayed(Preroll, r, card.CapturedStreams().back(), card.SharedMoments()));
    PrintOrderRow(run, order, Preroll, played, card);
    EXPECT_EQ(played.differing, 0) << "rendered blocks that differ from their reference block, the first "
                                   << played.firstDiffering << " of " << played.rendered;
    EXPECT_EQ(played.repeated, 0) << "blocks played twice";
    EXPECT_EQ(played.skipped, 0) << "blocks skipped";
    ExpectTheOrderChanged(card, order);
}

class DesignPlayerTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        card.AddEndpoint(eCapture, L"{design-capture}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, L"{design-render}", L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.SetCaptureSignal([](int ch, int64_t j) { return LiveSignalSource(ch, j, 1); });
        card.SetRecordingLimit(int64_t(16) * 48000 * 8);
        card.Install();
        LetEachPlayRun(0);
        ASSERT_TRUE(Start());
        ASSERT_NE(Design_Dialog, nullptr);
        // A stereo system on two of the sixteen outputs, at 48 kHz in blocks of 512, with a
        // short output queue.
        pr_file->tail.SX_Sampling = 1;
        pr_file->tail.System_Config = 0;
        pr_file->tail.Fifo_Preroll_Blocks = Preroll;
        pr_file->tail.Capture_Waits_Render_Ready = 1;
        pr_file->tail.Render_Waits_First_Block = 1;
        pr_file->tail.Volume_Position = 30;
        SX_Buffer_Size = 0;
        Inputs_Mode = 0;
        Sample_24Bit_Flag = 1;
        Output_Layout = 0;
        Bass_Mode = 0;
        Wasapi_Debug_Mode = 0;
        Test_Tone_Port = 0;
        Reopen();
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        Engine_Running = 0;
        card.HoldClockAfter(eCapture, -1);   // a run a failed test left held sees the end too
        PumpUntilOrEnd(PreviousRunOver, "the end of the last run's threads after the test");
        SetPlaybackStartFault(Start_Step::None);
        SetBlockBufferAllocationFault(false);
        FrameTest::TearDown();
    }

    // The frame opens the dialog anew, as after a project load: the opening takes the settings.
    static void Reopen() {
        if (Design_Dialog) SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(Design_Dialog, nullptr);
        OpenSystemDesignDialog(Frame_Window);
        ASSERT_NE(Design_Dialog, nullptr);
    }

    static LRESULT Press(int id) { return SendMessageA(Design_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static HWND Volume() { return GetDlgItem(Design_Dialog, IDC_VOLUME); }
    static void Scroll(int code, int thumb = 0) {
        SendMessageA(Design_Dialog, WM_HSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(Volume()));
    }
    static std::string Text(int id) { return WindowText(GetDlgItem(Design_Dialog, id)); }

    // How many capture periods each Play runs: the card holds its clock once the capture stream
    // of a run has ticked that many periods since its Start, so that what a test reads then is
    // final however fast the machine runs the threads. Set before Play, as the start comes two
    // seconds after it; it bounds every Play after, until set again (LetTheClockGo arms it anew
    // for the next Play once a run's capture has stopped). Until a test says, a run stays at its
    // start.
    void LetEachPlayRun(int64_t periods) {
        playPeriods = periods;
        card.HoldClockAfter(eCapture, periods);
    }
    // Pumps until the run has had its periods and every audio thread waits.
    void WaitForThePeriods() {
        EXPECT_EQ(card.PumpUntilResting("the periods of the run"), Card_Motion::Held) << "the run went on to its hold";
    }
    // Once a run has been told to end (STOP, a digit): the clock goes on until its capture has
    // seen the end and stopped its stream, a period of card time, and the next Play's hold is
    // armed at once, before anything can press Play: a hold counts the periods of every capture
    // stream still running, so it could not be armed while this one ran.
    void LetTheClockGo() {
        card.HoldClockAfter(eCapture, -1);
        PumpUntilOrEnd([this] { return CaptureStopped(); }, "the capture stream's stop after the end of the run");
        card.HoldClockAfter(eCapture, playPeriods);
    }
    bool CaptureStopped() const {
        const std::vector<Captured_Stream> captured = card.CapturedStreams();
        return captured.empty() || captured.back().stoppedAt >= 0;
    }
    // Pumps until every thread of the last run has ended.
    static void WaitForTheRunToEnd() { PumpUntilOrEnd(PreviousRunOver, "the end of every thread of the run"); }
    // Pumps until the start timer has started a run.
    static void WaitForTheStart() {
        EXPECT_TRUE(PumpUntil([] { return Engine_Running.load() == 1; }, Dialog_Timer_Deadline_Ms))
            << "the start timer started no run";
    }

    // Play, then pumping until the start timer has started the threads; the milliseconds it took.
    // A run that STOP let go ends first.
    DWORD PlayAndWaitForStart() {
        const DWORD pressed = GetTickCount();
        Press(IDC_PLAY);
        WaitForTheRunToEnd();
        WaitForTheStart();
        return GetTickCount() - pressed;
    }
    void StopAndWaitForTheRunToEnd() {
        Press(IDC_STOP);
        EXPECT_EQ(Engine_Running.load(), 0);
        LetTheClockGo();
        WaitForTheRunToEnd();
    }

    // The two front channels computed by their buttons, as a user prepares Play.
    static void ComputeFrontChannels() {
        Press(IDC_FRONT_LEFT);
        ASSERT_EQ(Channel_Button_Result, 0);
        Press(IDC_FRONT_RIGHT);
        ASSERT_EQ(Channel_Button_Result, 0);
    }

    Virtual_Sound_Card card;
    int64_t playPeriods = 0;   // capture periods each Play runs (LetEachPlayRun)
};


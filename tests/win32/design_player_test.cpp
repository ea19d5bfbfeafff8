// The player side of the System Design dialog playing on the virtual sound card: Play, the
// start 2000 ms later, the run compared with the offline stages, STOP and the reset after it,
// Play again at once, refusals and start failures.
#include "design_player_fixture.h"

namespace {

TEST_F(DesignPlayerTest, PlayStartsAfterTwoSecondsAndTheOutputsCarryTheComputedChannels) {
    ComputeFrontChannels();
    // Each order of a moment whose capture and render periods fall together, as a real card may
    // give either, and may change from period to period.
    for (const Card_Moment_Order& order : {Card_Moment_Order::First(eCapture), Card_Moment_Order::First(eRender),
                                           Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::FromSeed(51)}) {
        SCOPED_TRACE(order.Name());
        card.SetMomentOrder(order);
        Scroll(SB_THUMBPOSITION, 51);
        ASSERT_EQ(Master_Gain.load(), 1.0f);
        // Only a damaged file holds such a delay; the output must still play, undelayed.
        Output_Kernel_Delay_Ms[0] = NAN;
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const size_t streamsBefore = card.RenderedStreams().size();

        constexpr int Periods = 300;
        LetEachPlayRun(Periods);
        EXPECT_GE(PlayAndWaitForStart(), 1900u);
        for (int worker = 0; worker < Engine_Worker_Count; ++worker)
            EXPECT_EQ(Worker_Alive[worker].load(), 1) << "worker " << worker << " alive";
        EXPECT_FALSE(PreviousRunOver()) << "both stream threads run";
        Press(IDC_PLAY);   // refused while running: no second start after this run
        WaitForThePeriods();
        ASSERT_EQ(Engine_Running.load(), 1) << "the run went on until STOP";
        SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
        ASSERT_NE(Design_Dialog, nullptr) << "closing is refused while playing";
        StopAndWaitForTheRunToEnd();
        for (float* p : Output_Kernel_Partitions[0])
            for (int i = 0; i < 4 * Block_Frames; ++i)
                ASSERT_TRUE(std::isfinite(p[i])) << "output 1's kernel partition value " << i << " finite";

        // 200 ms after STOP: position 9, the gain text repainting, no box.
        EXPECT_TRUE(PumpUntil([] { return GetScrollPos(Volume(), SB_CTL) == 9; }, Dialog_Timer_Deadline_Ms))
            << "the reset 200 ms after STOP";
        EXPECT_EQ(pr_file->tail.Volume_Position, 9);
        EXPECT_NEAR(Master_Gain.load(), 0.0079433f, 1e-7f);
        EXPECT_EQ(Text(IDC_GAIN_TEXT), "");
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        PumpMessagesFor(2500);
        EXPECT_EQ(Engine_Running.load(), 0) << "the Play pressed while running started nothing";

        const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
        ASSERT_EQ(rendered.size(), streamsBefore + 1);
        const Rendered_Stream& r = rendered.back();
        ASSERT_EQ(r.channels, 8);
        // The program's own queue tells of a block dropped or missing when the render asked.
        EXPECT_EQ(Render_Fifo.dropped.load(), 0);
        EXPECT_EQ(Render_Fifo.ranDry.load(), 0);
        // The card held after the run's periods and STOP came with the next: the capture took one
        // packet more than it was let run. The render, which starts with the first block's event,
        // wrote every block in turn but the pre-roll's and the event's own, which the queue still
        // held, every period answered, whichever flow came first; its Stop cut the last one short
        // as it sounded.
        const Captured_Stream captured = card.CapturedStreams().back();
        const int B = Block_Frames;
        const int64_t capturedBlocks = captured.framesDelivered / B;
        EXPECT_EQ(capturedBlocks, Periods + 1);
        ASSERT_EQ(r.Frames(), int64_t(Periods - (Preroll + 1) - 1) * B);
        EXPECT_EQ(r.cutFrames, B);
        EXPECT_TRUE(r.cutSounded) << "the cut period carried the channels";
        EXPECT_EQ(r.underruns, 0);
        EXPECT_EQ(captured.overruns, 0);

        // The same blocks through the pure stages from the state Play left: cleared buffers and the
        // kernels of the two channels, at the volume the run played with.
        Master_Gain.store(MasterGainOf(51));
        ClearEngineBuffers(true);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const Live_Block_Config config = StereoRunConfig();
        const std::vector<int32_t> offline = RunLiveStagesOffline(config, capturedBlocks);
        ExpectEveryBlockOnceInOrder(card, r, offline, "the System Design dialog's run", order);
        // The outputs the two channels drive sound, the others stay silent.
        int sounding = 0;
        for (int channel = 0; channel < 8; ++channel) {
            bool sounds = false;
            for (size_t i = channel; i < r.samples.size() && !sounds; i += 8) sounds = r.samples[i] != 0;
            EXPECT_EQ(sounds, PortPlays(channel + 1))
                << "output " << channel + 1 << " sounds where a channel drives it";
            sounding += sounds;
        }
        EXPECT_GE(sounding, 2);
        EXPECT_TRUE(PortPlays(1)) << "output 1 plays despite its damaged delay";
        if (HasFailure()) return;   // the first order that fails says enough, and a fault fails fast
    }
}

TEST_F(DesignPlayerTest, PlayRightAfterStopStartsOnceThePreviousRunHasEnded) {
    ComputeFrontChannels();
    constexpr int Periods = 20;
    LetEachPlayRun(Periods);
    for (bool withinTheReset : {true, false}) {
        SCOPED_TRACE(withinTheReset ? "Play within 200 ms of STOP" : "Play at once after the reset");
        const size_t streamsBefore = card.RenderedStreams().size();
        PlayAndWaitForStart();
        WaitForThePeriods();
        Scroll(SB_THUMBPOSITION, 30);   // away from 9, so that the reset shows
        Press(IDC_STOP);
        if (withinTheReset) {
            // The volume and Play at once, while the run still stands at its last period: Play
            // waits for its end, which the clock let go afterwards brings.
            Scroll(SB_THUMBPOSITION, 40);
            const DWORD pressed = GetTickCount();
            Press(IDC_PLAY);
            LetTheClockGo();
            WaitForTheRunToEnd();
            WaitForTheStart();
            EXPECT_GE(GetTickCount() - pressed, 1900u);
        } else {
            LetTheClockGo();
            EXPECT_TRUE(PumpUntil([] { return GetScrollPos(Volume(), SB_CTL) == 9; }, Dialog_Timer_Deadline_Ms))
                << "the reset 200 ms after STOP";
            Scroll(SB_THUMBPOSITION, 40);
            EXPECT_GE(PlayAndWaitForStart(), 1900u);
        }
        EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), withinTheReset ? 9 : 40) << "the reset after STOP came once, 200 ms after it";
        WaitForThePeriods();
        StopAndWaitForTheRunToEnd();
        const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
        ASSERT_EQ(rendered.size(), streamsBefore + 2);
        // Each run's Stop cut the period sounding as it came.
        const int64_t played = int64_t(Periods - (Preroll + 1) - 1) * Block_Frames;
        for (const Rendered_Stream* r : {&rendered[streamsBefore], &rendered.back()}) {
            EXPECT_EQ(r->Frames(), played)
                << (r == &rendered.back() ? "frames the second run played" : "frames the first run played");
            EXPECT_EQ(r->cutFrames, Block_Frames);
            EXPECT_TRUE(r->cutSounded);
        }
        EXPECT_EQ(WindowText(Design_Dialog).rfind("KZR ", 0), 0u) << "no thread put an error in the caption";
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(DesignPlayerTest, TwoPlaysWithinTwoSecondsStartOnceAndStopWhileStoppedIsIgnored) {
    ComputeFrontChannels();
    Press(IDC_STOP);
    PumpMessagesFor(300);
    EXPECT_EQ(GetScrollPos(Volume(), SB_CTL), 30) << "no reset armed";
    const size_t streamsBefore = card.RenderedStreams().size();
    LetEachPlayRun(10);
    Press(IDC_PLAY);
    PumpMessagesFor(1000);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_GE(PlayAndWaitForStart(), 1900u) << "the second Play re-armed the start";
    WaitForThePeriods();
    StopAndWaitForTheRunToEnd();
    EXPECT_EQ(card.RenderedStreams().size(), streamsBefore + 1);
}

TEST_F(DesignPlayerTest, AFailingCheckShowsItsBoxAndStartsNothing) {
    Inputs_Mode = 1;
    Press(IDC_PLAY);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To Process More Than 2 Inputs In Stereo Mode");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, unsigned(MB_OK | MB_ICONWARNING));
    PumpMessagesFor(2500);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_TRUE(card.RenderedStreams().empty());
}

TEST_F(DesignPlayerTest, AStartThatCannotCreateAPartStartsNothingAndLeavesPlayUsable) {
    ComputeFrontChannels();
    for (Start_Step step : {Start_Step::Render_Ready_Event, Start_Step::Workers, Start_Step::Render_Thread}) {
        SCOPED_TRACE("the start fails at step " + std::to_string(static_cast<int>(step)));
        ClearRecordedMessageBoxes();
        SetPlaybackStartFault(step);
        Press(IDC_PLAY);
        EXPECT_TRUE(PumpUntil([] { return !RecordedMessageBoxes().empty(); }, Dialog_Timer_Deadline_Ms))
            << "the start timer's box";
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To Start Playback");
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
        EXPECT_EQ(Engine_Running.load(), 0);
        PumpUntilOrEnd(PreviousRunOver, "the end of what the failed start had started");
    }
    SetPlaybackStartFault(Start_Step::None);
    const size_t streamsBefore = card.RenderedStreams().size();
    LetEachPlayRun(20);
    PlayAndWaitForStart();
    WaitForThePeriods();
    StopAndWaitForTheRunToEnd();
    EXPECT_EQ(card.RenderedStreams().size(), streamsBefore + 1);
    const Rendered_Stream r = card.RenderedStreams().back();
    EXPECT_EQ(r.Frames(), int64_t(20 - (Preroll + 1) - 1) * Block_Frames) << "a whole run, its Stop cutting one period";
    EXPECT_EQ(r.cutFrames, Block_Frames);
}

// Not a check: plays the front channels and holds the dialog on the display for a while, so
// that a screenshot can be taken (run with --gtest_also_run_disabled_tests). The card holds the
// run after 1000 periods with the dialog playing, its meters at the last block's levels.
TEST_F(DesignPlayerTest, DISABLED_HoldsThePlayingDialogOnTheDisplay) {
    ComputeFrontChannels();
    Scroll(SB_THUMBPOSITION, 45);
    LetEachPlayRun(1000);
    PlayAndWaitForStart();
    WaitForThePeriods();
    PumpMessagesFor(20000);
    StopAndWaitForTheRunToEnd();
}

}  // namespace

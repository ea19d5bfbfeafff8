// Live playback on the virtual sound card: capture -> engine workers -> render, compared bit
// for bit with the same pure stages run on one thread, and the ways a live run ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <atomic>

#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "engine/win32/workers.h"
#include "network/network_outputs.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/wasapi_format.h"
#include "player/win32/wasapi_stream.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "store/store.h"
#include "support/live_offline.h"
#include "support/virtual_sound_card.h"

namespace {

const wchar_t* const Capture_Id = L"{live-capture}";
const wchar_t* const Render_Id = L"{live-render}";

// One row of the table: what a live run is set up with.
struct Live_Case {
    const char* name;
    int samplingIndex;  // 1 = 48000 Hz, 2 = 96000 Hz
    int sizeIndex;      // SX_Buffer_Size
    int inputsMode;
    int bits24;
    int layout;
    int preroll;        // Fifo_Preroll_Blocks
    int bassMode;
    int systemConfig;
    double seconds;     // audio captured
};

// Blocks the program has handed to its render side: through the queue with a pre-roll, else
// straight.
int64_t HandedBlocks(int preroll) {
    return preroll ? Render_Fifo.appended.load() : Direct_Render.published.load();
}

// The card's signal and hand-over gate for a run of a row.
void DriveCard(Virtual_Sound_Card& card, const Live_Case& c) {
    card.SetFastMode(true, 100);
    card.WaitForEveryAnswer(true);
    const int bits24 = c.bits24;
    const double scale = bits24 ? 8388608.0 : 32768.0;
    card.SetCaptureSignal([bits24, scale](int ch, int64_t j) { return LiveSignalValue(ch, j, bits24) / scale; });
    const int preroll = c.preroll;
    card.SetRenderWaitsForCapture([preroll] { return HandedBlocks(preroll); }, BlocksBeforeTheRenderStarts(preroll));
}

class LiveCycle : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        ASSERT_EQ(AllocateWorkBuffers3(), 0);
        InitProjectSettings(pr_file);
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        Counter_Frequency = f.QuadPart;
        Ms_Per_Tick = static_cast<float>(1000.0 / static_cast<double>(f.QuadPart));
        WarmUpStreams();
    }
    // The first stream of a process loads COM and the audio libraries, which under a busy
    // Wine can take longer than the render thread's 1000 ms wait for its partner: open and
    // release one stream before the runs that count.
    static void WarmUpStreams() {
        Virtual_Sound_Card warm;
        warm.AddEndpoint(eCapture, Capture_Id, L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        warm.Install();
        StorePreferredEndpointId(Stream_Capture, Capture_Id);
        Stream_Settings settings;
        settings.samplingIndex = 1;
        settings.inputsMode = 0;
        settings.sample24Bit = 1;
        Wasapi_Stream_Options options = LiveCaptureOptions(settings, Stream_Windows{}, Stream_Events{});
        options.runFlag = nullptr;
        RunWasapiStream(options, nullptr, nullptr);
        ClearPreferredEndpointIds();
    }
    static void TearDownTestSuite() {
        FreeWorkBuffers1();
        FreeWorkBuffers3();
    }
    void SetUp() override {
        render.assign(Render_Block_Ints, 0);
        Render_Block = render.data();
        wavBlock.assign(48 * Max_Block_Frames, 0);
        Wav_Block_Buffer = wavBlock.data();
        queueStorage.assign(static_cast<size_t>(Render_Queue_Blocks) * 64 * Max_Block_Frames, 0);
        directStorage.assign(static_cast<size_t>(3) * 64 * Max_Block_Frames, 0);
        card.AddEndpoint(eCapture, Capture_Id, L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, Render_Id, L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.Install();
        StorePreferredEndpointId(Stream_Capture, Capture_Id);
        StorePreferredEndpointId(Stream_Render, Render_Id);
        Test_Tone_Port = 0;
        Wasapi_Debug_Mode = 0;
        Design_Dialog = nullptr;
        Player_Dialog = nullptr;
        Frame_Window = nullptr;
        Input_Meter_Window = nullptr;
        Output_Meter_Window = nullptr;
    }
    void TearDown() override {
        WaitForWorkersToLeave();
        ClearPreferredEndpointIds();
        Render_Block = nullptr;
        Wav_Block_Buffer = nullptr;
    }

    // The settings of a row, kernels built for its block size and routing.
    void Configure(const Live_Case& c) {
        const int B = BlockFramesOfSize(c.sizeIndex);
        pr_file->tail.SX_Sampling = c.samplingIndex;
        SX_Buffer_Size = c.sizeIndex;
        Block_Frames = B;
        Block_Pad_Start = 2 * B;
        Fft_Float_Count = 4 * B;
        Inputs_Mode = c.inputsMode;
        Sample_24Bit_Flag = c.bits24;
        Output_Layout = c.layout;
        Bass_Mode = c.bassMode;
        pr_file->tail.System_Config = c.systemConfig;
        pr_file->tail.Fifo_Preroll_Blocks = c.preroll;
        pr_file->tail.Capture_Waits_Render_Ready = 1;
        pr_file->tail.Render_Waits_First_Block = 1;
        pr_file->tail.Volume_Position = 51;
        Live_KZR_Gain(pr_file).store(0.7f);
        Bass_Feed_Source_1 = 2;
        Bass_Feed_Target_1 = 5;
        Bass_Feed_Source_2 = 10;
        Bass_Feed_Target_2 = 16;
        pr_file->tail.SPL_Only_EQ = 0;
        std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
        // Every port reaches an output of the 8-output layout, and the rest are spread over 9..16.
        const int routes[][2] = {{1, 1}, {3, 2}, {2, 3}, {5, 4}, {9, 5}, {4, 6}, {6, 7}, {7, 8},
                                 {8, 9}, {1, 10}, {3, 11}, {5, 12}, {2, 16}};
        for (const auto& r : routes) {
            Input_Output_Routing[r[0] - 1][r[1] - 1] = 1;
            Output_Polarity[r[1] - 1] = r[1] % 3 ? 1 : -1;
            Output_Kernel_Delay_Ms[r[1] - 1] = 0.05f * r[1];
            Complex* t = Output_Transfer_Spectra[r[1] - 1];
            for (int k = 0; k <= 4 * B; ++k) t[k] = Complex{0.8f / (1.0f + 0.003f * k * r[1]), -0.0007f * k};
        }
        for (int o = 0; o < 16; ++o) Output_Delay_Enabled[o] = 0;
        Output_Delay_Enabled[1] = 1;
        Output_Delay_Frames[1] = 37;
        BuildConvolutionKernels(nullptr);
        Master_Gain.store(0.9f);
        for (int o = 0; o < 16; ++o) Output_Gain[o].store(1.0f - 0.02f * o);
    }

    // What Play clears before the threads start.
    void ClearEngineBuffers() {
        const int B = Block_Frames;
        for (int r = 0; r < 9; ++r)
            for (int s = 0; s < 16; ++s) std::memset(Input_Spectrum_History[r][s], 0, sizeof(float) * 4 * B);
        for (int o = 0; o < 16; ++o) {
            std::memset(Output_Block_Spectra[o], 0, sizeof(float) * 4 * B);
            std::memset(Output_Overlap_Tails[o], 0, sizeof(float) * 131072);
        }
        for (float* b : Input_Block_Buffers) std::memset(b, 0, sizeof(float) * 4 * B);
        std::memset(Output_Delay_Fifo, 0, sizeof Output_Delay_Fifo);
        std::fill(render.begin(), render.end(), 0);
    }

    static void WaitForWorkersToLeave() {
        if (!WaitUntilEngineWorkersQuiet(5000)) ADD_FAILURE() << "engine workers still running";
    }

    // The offline run: the pure stages on this thread, block by block. Returns S ints per block.
    std::vector<int32_t> OfflineBlocks(const Live_Case& c, int64_t blocks) {
        ClearEngineBuffers();
        Live_Block_Config config;
        config.inputsMode = c.inputsMode;
        config.sample24Bit = c.bits24;
        config.outputLayout = c.layout;
        config.blockFrames = Block_Frames;
        config.fifoPreroll = c.preroll;
        config.bassMode = c.bassMode;
        config.systemConfig = c.systemConfig;
        return RunLiveStagesOffline(config, blocks);
    }

    // Starts a live run as Play does; the threads' handles come back. Without the render
    // thread the test stands in for it.
    void StartLive(const Live_Case& c, bool withRenderThread = true) {
        const int B = Block_Frames, W = RenderFrameWidth(c.layout);
        ClearEngineBuffers();
        ResetRenderQueue(Render_Fifo, queueStorage.data(), static_cast<size_t>(4) * W * B);
        ResetDirectHandover(Direct_Render, directStorage.data(), static_cast<size_t>(4) * W * B);
        Live_Timing.blockCount = 0;
        Live_Timing.capturePosted = 0;
        Live_Timing.renderPosted = 0;
        Engine_Running = 1;
        Render_Ready_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        Capture_Ready_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        First_Block_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        ASSERT_EQ(StartEngineWorkers(nullptr), 4);
        captureThread = CreateThread(nullptr, 0, CaptureThread, nullptr, 0, nullptr);
        SetThreadPriority(captureThread, THREAD_PRIORITY_TIME_CRITICAL);
        if (withRenderThread) renderThread = CreateThread(nullptr, 0, RenderThread, nullptr, 0, nullptr);
    }
    // Waits until the capture thread has finished `blocks` blocks (or playback ended), stops. A
    // run may take minutes on a busy machine, but no block for a hang guard's time means the
    // blocks stopped coming: that fails, and STOP ends the run.
    void StopAfter(int64_t blocks) {
        int lastCount = -1;
        DWORD lastChange = GetTickCount();
        while (Engine_Running.load() &&
               (!Live_Timing.capturePosted.load() || Live_Timing.blockCount.load() + 1 < blocks)) {
            const int count = Live_Timing.capturePosted.load() ? Live_Timing.blockCount.load() : -1;
            if (count != lastCount) {
                lastCount = count;
                lastChange = GetTickCount();
            } else if (GetTickCount() - lastChange > Hang_Guard_Ms) {
                ADD_FAILURE() << "no block came for " << Hang_Guard_Ms / 1000 << " s after block " << count;
                break;
            }
            Sleep(2);
        }
        Engine_Running = 0;
    }
    void Join(DWORD captureCode = 10, DWORD renderCode = 20) {
        EXPECT_EQ(JoinThreadPumping(captureThread, "the capture thread"), captureCode);
        EXPECT_EQ(JoinThreadPumping(renderThread, "the render thread"), renderCode);
        WaitForWorkersToLeave();
        for (void*& e : {std::ref(Render_Ready_Event), std::ref(Capture_Ready_Event), std::ref(First_Block_Event)}) {
            CloseHandle(e);
            e = nullptr;
        }
    }

    // Runs a row live and compares with the offline run.
    void ExpectLiveEqualsOffline(const Live_Case& c) {
        SCOPED_TRACE(c.name);
        Configure(c);
        const int B = Block_Frames, W = RenderFrameWidth(c.layout);
        const int rate = SamplingRateOfIndex(c.samplingIndex);
        const int64_t blocks = static_cast<int64_t>(c.seconds * rate / B);
        DriveCard(card, c);
        card.SetRecordingLimit(static_cast<int64_t>(blocks + 16) * B * W);
        const size_t runsBefore = card.RenderedStreams().size();
        StartLive(c);
        StopAfter(blocks);
        Join();

        // The card keeps every stream it ran; this run's are the last ones.
        const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
        const std::vector<Captured_Stream> captured = card.CapturedStreams();
        ASSERT_EQ(rendered.size(), runsBefore + 1);
        ASSERT_EQ(captured.size(), runsBefore + 1);
        const Rendered_Stream& r = rendered.back();
        EXPECT_FALSE(r.truncated);
        // The card waits for every answer: a skipped block shows in the comparison below, and
        // the program's own queue tells whether a block was dropped or the render found none.
        EXPECT_EQ(Render_Fifo.dropped.load(), 0);
        EXPECT_EQ(Render_Fifo.ranDry.load(), 0);
        ASSERT_EQ(r.channels, W);
        const int64_t renderedBlocks = r.Frames() / B;
        const int64_t capturedBlocks = captured.back().framesDelivered / B;
        ASSERT_GE(renderedBlocks, blocks - 8);
        const std::vector<int32_t> offline = OfflineBlocks(c, capturedBlocks);
        const size_t S = static_cast<size_t>(W) * B;
        auto same = [&](int64_t renderedBlock, int64_t offlineBlock) {
            return offlineBlock >= 0 && offlineBlock < capturedBlocks &&
                   std::memcmp(&r.samples[renderedBlock * S], &offline[offlineBlock * S], S * 4) == 0;
        };
        // The queue plays from block 0; the direct hand-over's first period takes whichever
        // block was latest when the render started, and from its first tick on the block of
        // that tick.
        int64_t first = 0;
        if (c.preroll == 0) {
            first = -1;
            for (int64_t k = 0; k < 16 && first < 0; ++k)
                if (same(1, k)) first = k - 1;
            ASSERT_GE(first, 0) << "the second rendered block is none of the first captured ones";
            bool startUp = false;
            for (int64_t k = 0; k <= first + 1; ++k) startUp = startUp || same(0, k);
            EXPECT_TRUE(startUp) << "the first rendered block is an early captured one";
        }
        // A block the capture thread received but never handed over (STOP came first) cannot
        // be rendered: the render's last period then repeats the block before it.
        const int64_t handedOver = std::min(capturedBlocks, HandedBlocks(c.preroll));
        int64_t differing = 0, firstDiffering = -1;
        const int64_t from = c.preroll == 0 ? 1 : 0;
        for (int64_t k = from; k < renderedBlocks && first + k < handedOver; ++k)
            if (!same(k, first + k)) {
                ++differing;
                if (firstDiffering < 0) firstDiffering = k;
            }
        EXPECT_EQ(differing, 0) << "first differing rendered block " << firstDiffering << " of " << renderedBlocks;
        // Every captured block was rendered once but those still on their way at STOP: a packet
        // the card delivered that the capture did not read, one it read and did not hand over,
        // the blocks handed over that the render had not yet written, and the card's two device
        // periods. Through the queue the unwritten blocks are what it held, as deep as it was
        // when the render started (later on a busy machine); directly, at most the latest.
        const int64_t unwritten = c.preroll ? Render_Fifo.appended.load() - Render_Fifo.removed.load() : 1;
        EXPECT_GE(first + renderedBlocks, capturedBlocks - (2 + unwritten + 2))
            << "captured " << capturedBlocks << ", handed over " << HandedBlocks(c.preroll) << ", not written "
            << unwritten << ", rendered " << renderedBlocks << " from block " << first;
        // Outputs 1 and 2 carry ports 1 and 3, fed in every mode that converts anything.
        const bool converts = c.inputsMode == 0 || c.bits24;
        for (int ch : {0, 1}) {
            bool sounds = false;
            for (size_t i = ch; i < r.samples.size() && !sounds; i += W) sounds = r.samples[i] != 0;
            EXPECT_EQ(sounds, converts) << "output " << ch + 1;
        }
    }

    Virtual_Sound_Card card;
    std::vector<int32_t> render;
    std::vector<uint8_t> wavBlock, queueStorage, directStorage;
    HANDLE captureThread = nullptr, renderThread = nullptr;
};

// ---------------------------------------------------------------- bit for bit

TEST_F(LiveCycle, AMinuteAtEachBlockSizeEqualsTheOfflineStages) {
    const Live_Case rows[] = {
        {"48 kHz, 512", 1, 0, 1, 1, 0, 0, 1, 4, 60.0},
        {"48 kHz, 1024", 1, 1, 2, 1, 0, 2, 1, 3, 60.0},
        {"48 kHz, 2048", 1, 2, 1, 1, 0, 1, 2, 0, 60.0},
        {"96 kHz, 4096", 2, 3, 3, 1, 0, 4, 1, 5, 60.0},
    };
    for (const Live_Case& c : rows) ExpectLiveEqualsOffline(c);
}

TEST_F(LiveCycle, EachInputFormatLayoutAndQueueEqualsTheOfflineStages) {
    const Live_Case rows[] = {
        {"stereo 16-bit, 8 outputs, direct", 1, 0, 0, 0, 0, 0, 1, 0, 3.0},
        {"stereo 24-bit, 16 outputs, direct", 1, 0, 0, 1, 1, 0, 2, 0, 3.0},
        {"stereo 24-bit, 10 outputs, queue 1", 1, 1, 0, 1, 2, 1, 0, 0, 3.0},
        {"12 channels 24-bit, 16 outputs, queue 3", 1, 0, 1, 1, 1, 3, 1, 4, 3.0},
        {"8 channels 24-bit, 10 outputs, direct", 1, 0, 2, 1, 2, 0, 1, 3, 3.0},
        {"6 channels 24-bit, 16 outputs, queue 4", 1, 1, 3, 1, 1, 4, 3, 4, 3.0},
        {"12 channels 16-bit, 16 outputs, queue 2", 1, 0, 1, 0, 1, 2, 1, 3, 2.0},
    };
    for (const Live_Case& c : rows) ExpectLiveEqualsOffline(c);
}

// ---------------------------------------------------------------- start, ends and failures

TEST_F(LiveCycle, FirstBlockEventComesWithBlockNPlusOne) {
    // The test stands in for the render thread, ready before the capture asks. The card holds
    // its clock after the blocks before the event's, and again after the event's own, so each
    // count is read with no packet on its way, however late this thread wakes; and it waits for
    // every answer, so a capture thread that a busy machine holds up loses no packet. What the
    // capture had handed over when it set the event is read as it sets it.
    for (int preroll : {0, 2, 4}) {
        SCOPED_TRACE(preroll);
        const Live_Case c{"first block", 1, 0, 0, 1, 0, preroll, 0, 0, 1.0};
        const int64_t first = preroll ? preroll + 1 : 0;   // the block that comes with the event
        Configure(c);
        card.SetFastMode(true);
        card.WaitForEveryAnswer(true);
        card.HoldClockAfter(eCapture, first);
        std::atomic<int64_t> handedAtEvent{-1};
        card.SetSignalProbe([&](HANDLE event) {
            if (event == First_Block_Event) handedAtEvent.store(HandedBlocks(preroll));
        });
        StartLive(c, false);
        SetEvent(Render_Ready_Event);
        EXPECT_EQ(WaitForSingleObject(Capture_Ready_Event, Hang_Guard_Ms), WAIT_OBJECT_0);
        // Blocks 0 .. first - 1 handed over and finished: no event yet.
        if (first > 0)
            PumpUntilOrEnd(
                [&] { return Live_Timing.capturePosted.load() && Live_Timing.blockCount.load() == first - 1; },
                "the blocks before the first block's");
        EXPECT_EQ(HandedBlocks(preroll), first);
        const bool early = WaitForSingleObject(First_Block_Event, 0) == WAIT_OBJECT_0;
        EXPECT_FALSE(early) << "the event came before block " << first << ", with block " << handedAtEvent.load() - 1;
        // The next packet, and no other: the event comes with its block, handed over before it.
        if (!early) {
            card.HoldClockAfter(eCapture, first + 1);
            EXPECT_EQ(WaitForSingleObject(First_Block_Event, Hang_Guard_Ms), WAIT_OBJECT_0);
            EXPECT_EQ(handedAtEvent.load(), first + 1) << "blocks handed over when the event was set";
            EXPECT_EQ(HandedBlocks(preroll), first + 1);
        }
        Engine_Running = 0;
        card.HoldClockAfter(eCapture, -1);   // the next event lets the capture see STOP
        card.SetSignalProbe(nullptr);
        EXPECT_EQ(JoinThreadPumping(captureThread, "the capture thread"), 10u);
        WaitForWorkersToLeave();
        for (void** e : {&Render_Ready_Event, &Capture_Ready_Event, &First_Block_Event}) {
            CloseHandle(*e);
            *e = nullptr;
        }
        if (HasFailure()) break;
    }
}

TEST_F(LiveCycle, AStalledCaptureRunsTheQueueDryAndEndsPlaybackWithoutTitle) {
    const Live_Case c{"stall", 1, 0, 0, 1, 0, 2, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    // What the program had done when each stream stopped: a render thread that ends playback
    // clears the run flag before it stops its own stream.
    card.SetStopProbe([] { return Engine_Running.load(); });
    static HWND dialog = CreateAudioTestWindow("Live Player");
    SetWindowTextA(dialog, "Live Player");
    Design_Dialog = dialog;
    StartLive(c);
    PumpUntilOrEnd([] { return !Engine_Running.load() || Live_Timing.blockCount.load() >= 40; }, "the first 40 blocks");
    card.StallEvents(eCapture, true);
    // The render thread ends playback once the queue is dry, long before the stalled capture's
    // own 1000 ms wait runs out and ends it too.
    PumpUntilOrEnd([] { return !Engine_Running.load(); }, "the run whose capture stalled");
    Join();
    card.StallEvents(eCapture, false);
    Design_Dialog = nullptr;
    EXPECT_EQ(WindowTitle(dialog), "Live Player");
    EXPECT_EQ(Render_Fifo.ranDry.load(), 1);
    EXPECT_EQ(Render_Fifo.dropped.load(), 0);
    const Rendered_Stream r = card.RenderedStreams().back();
    EXPECT_EQ(r.Frames() / Block_Frames, Render_Fifo.appended.load()) << "every queued block was played once";
    const Captured_Stream captured = card.CapturedStreams().back();
    EXPECT_GT(r.stopOrder, 0);
    EXPECT_GT(captured.stopOrder, r.stopOrder) << "the render stream stopped first";
    // Which thread ended the run, whatever the threads' timing: the render thread had cleared
    // the run flag when it stopped its stream; the capture's wait would have left it set.
    EXPECT_EQ(r.probeAtStop, 0) << "the render thread ended playback, not the capture's wait";
}

TEST_F(LiveCycle, AFailedCaptureBufferSetsTheCapturingErrorTitle) {
    const Live_Case c{"fault", 1, 0, 0, 1, 0, 0, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    static HWND design = CreateAudioTestWindow("Design");
    static HWND player = CreateAudioTestWindow("Player");
    SetWindowTextA(design, "Design");
    SetWindowTextA(player, "Player");
    Design_Dialog = design;
    Player_Dialog = player;
    card.InjectFault(Card_Call::CaptureGetBuffer, AUDCLNT_E_DEVICE_INVALIDATED, eCapture, 20);
    StartLive(c);
    StopAfter(1000);
    Join();
    card.ClearFaults();
    Design_Dialog = Player_Dialog = nullptr;
    EXPECT_EQ(WindowTitle(design), "CAPTURING ERROR - RESTART");
    EXPECT_EQ(WindowTitle(player), "CAPTURING ERROR - RESTART");
    EXPECT_EQ(Live_Timing.blockCount.load(), 19) << "blocks 0..19 ran, the 21st packet failed";
}

TEST_F(LiveCycle, TheToneReplacesTheBlockOnItsOutputOnly) {
    const Live_Case c{"tone", 1, 0, 0, 1, 0, 1, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    Test_Tone_Port = 3;
    Test_Tone_Frequency = 1234.5f;
    pr_file->tail.Volume_Position = 45;
    double phase = Test_Tone_Phase = 1.0;
    StartLive(c);
    StopAfter(60);
    Join();
    Test_Tone_Port = 0;
    const Rendered_Stream r = card.RenderedStreams().back();
    const int B = Block_Frames, W = 8;
    ASSERT_GE(r.Frames(), 40 * B);
    std::vector<int32_t> tone(34 * B);
    int64_t differing = 0;
    for (int64_t n = 0; n < r.Frames() / B; ++n) {
        GenerateTestTone(tone.data(), W, B, 3, 1234.5f, 48000, 45, phase);
        differing += std::memcmp(tone.data(), &r.samples[n * W * B], sizeof(int32_t) * W * B) != 0;
    }
    EXPECT_EQ(differing, 0);
    int32_t peak = 0;
    for (int64_t i = 2; i < static_cast<int64_t>(r.samples.size()); i += W) peak = std::max(peak, r.samples[i]);
    EXPECT_GT(peak, 200000000) << "output 3 sounds";
}

TEST_F(LiveCycle, TimingTextsReachTheDialogThroughItsOwnThread) {
    const Live_Case c{"texts", 1, 0, 0, 1, 0, 3, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    static HWND dialog = CreateAudioTestWindow("Texts");
    const int ids[] = {Processing_Time_Text, Loop_Time_Text, Block_Count_Text,
                       Lag_Text_Even, Lag_Text_Odd, Queue_Depth_Text};
    for (int i = 0; i < 6; ++i)
        CreateWindowA("STATIC", "x", WS_CHILD | WS_VISIBLE, 10, 10 + 20 * i, 150, 18, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])), GetModuleHandleA(nullptr), nullptr);
    StartLive(c);
    StopAfter(30);
    Join();
    ShowLiveTimingTexts(dialog);
    char text[64];
    auto Text = [&](int id) {
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(Text(Processing_Time_Text).rfind("Pt=", 0), 0u) << Text(Processing_Time_Text);
    EXPECT_EQ(Text(Loop_Time_Text).rfind("Lt=", 0), 0u) << Text(Loop_Time_Text);
    EXPECT_EQ(Text(Block_Count_Text), "Fr=" + std::to_string(Live_Timing.blockCount.load()));
    EXPECT_EQ(Text(Lag_Text_Even).rfind("D1=", 0), 0u);
    EXPECT_EQ(Text(Lag_Text_Odd).rfind("D1=", 0), 0u);
    const std::string queue = Text(Queue_Depth_Text);
    EXPECT_TRUE(queue == "Buffers=4 " || queue == "Buffers=5 ") << queue;
}

}  // namespace

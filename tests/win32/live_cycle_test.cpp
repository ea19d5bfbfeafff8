// Live playback on the virtual sound card: capture -> engine workers -> render, compared with the
// same pure stages run on one thread with kernels designed apart from the program's builder
// (support/live_offline.h), and the ways a live run ends.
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
#include "player/win32/player_dialog_core.h"
#include "player/player.h"
#include "player/wasapi_format.h"
#include "player/win32/wasapi_stream.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "store/store.h"
#include "support/changing_order.h"
#include "support/live_offline.h"
#include "support/test_window.h"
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

// The controls of the timing texts, as a player dialog has them, on a test's window.
const int Timing_Text_Ids[] = {Processing_Time_Text, Loop_Time_Text, Block_Count_Text,
                               Lag_Text_Even, Lag_Text_Odd, Queue_Depth_Text};

void AddTimingTextControls(HWND window) {
    for (int i = 0; i < 6; ++i)
        if (!GetDlgItem(window, Timing_Text_Ids[i]))
            CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10 + 20 * i, 150, 18, window,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(Timing_Text_Ids[i])), GetModuleHandleA(nullptr),
                          nullptr);
}

std::string ControlText(HWND window, int id) {
    char text[64];
    GetDlgItemTextA(window, id, text, sizeof text);
    return std::string(text);
}

// The card's capture signal for a run of a row.
void DriveCard(Virtual_Sound_Card& card, const Live_Case& c) {
    const int bits24 = c.bits24;
    const double scale = bits24 ? 8388608.0 : 32768.0;
    card.SetCaptureSignal([bits24, scale](int ch, int64_t j) { return LiveSignalValue(ch, j, bits24) / scale; });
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
        if (!WaitUntilEngineWorkersQuiet(Hang_Guard_Ms)) ADD_FAILURE() << "the engine workers did not leave after the run";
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

    // Starts a live run as Play does, the card holding its clock after `blocks` capture periods
    // (-1: never); the threads' handles come back. The test starts the run itself, on the
    // fixture's buffers, because Play's own start (StartAsPlay) always starts both stream threads
    // and says the run's threads are all there itself: without the render thread the test stands
    // in for it, ready at once, setting the render's ready event through the seam while it still
    // counts for the card as the creator of the run, so no period can pass before it is set.
    void StartLive(const Live_Case& c, int64_t blocks, bool withRenderThread = true) {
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
        card.HoldClockAfter(eCapture, blocks);
        ASSERT_EQ(StartEngineWorkers(nullptr), 4);
        captureThread = card.StartThread(CaptureThread, nullptr);
        SetThreadPriority(captureThread, THREAD_PRIORITY_TIME_CRITICAL);
        if (withRenderThread)
            renderThread = card.StartThread(RenderThread, nullptr);
        else
            AudioThreadCalls().setEvent(Render_Ready_Event);
        card.ThreadsCreated();
    }
    // Waits until the card holds after the blocks StartLive set, then STOP; the clock goes on so
    // that the threads see it.
    void StopWhenHeld() {
        EXPECT_EQ(card.PumpUntilResting("the run's blocks"), Card_Motion::Held) << "the run went on to the hold";
        Engine_Running = 0;
        card.HoldClockAfter(eCapture, -1);
    }
    void JoinThreads(DWORD captureCode = 10, DWORD renderCode = 20) {
        EXPECT_EQ(JoinThreadPumping(captureThread, "the capture thread"), captureCode);
        EXPECT_EQ(JoinThreadPumping(renderThread, "the render thread"), renderCode);
        WaitForWorkersToLeave();
    }
    void Join(DWORD captureCode = 10, DWORD renderCode = 20) {
        JoinThreads(captureCode, renderCode);
        for (void*& e : {std::ref(Render_Ready_Event), std::ref(Capture_Ready_Event), std::ref(First_Block_Event)}) {
            CloseHandle(e);
            e = nullptr;
        }
    }

    // The window that stands in for the System Design dialog, whose opening readies the block
    // buffers and the queue's storage of Play's start, with the dialog's timing texts.
    static HWND PlayWindow() {
        static const HWND window = [] {
            const HWND w = CreateAudioTestWindow("Live Play");
            AddTimingTextControls(w);
            return w;
        }();
        return window;
    }
    // A run as the dialog's Play starts it once the run before is over: the engine's buffers and
    // the queue's storage cleared, then Play's own start resets the two hand-overs on the
    // program's storage, zeroes the numbers of the timing texts and starts the threads. The card
    // holds its clock after `blocks` capture periods (0: as the capture's stream starts). The
    // program keeps the threads' handles and the events; the test opens the threads by their ids.
    void StartAsPlay(int64_t blocks) {
        ::ClearEngineBuffers(true);
        card.HoldClockAfter(eCapture, blocks);
        ASSERT_TRUE(StartLivePlayback(PlayWindow())) << "Play's start";
        const DWORD access = SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION;
        captureThread = OpenThread(access, FALSE, card.LastThread(CaptureThread).id);
        renderThread = OpenThread(access, FALSE, card.LastThread(RenderThread).id);
    }
    void JoinPlay() {
        JoinThreads();
        for (HANDLE& thread : {std::ref(captureThread), std::ref(renderThread)}) {
            CloseHandle(thread);
            thread = nullptr;
        }
        KillTimer(PlayWindow(), Timing_Texts_Timer);
    }

    // Play's start zeroes the numbers behind the timing texts, so that a run shows its own from
    // its first block on, never what the run before left. The card holds its clock as the
    // capture's stream starts and after each of its periods up to the one after block `first`
    // (the block of the first block's event, which lets the render go), two at least, each read
    // with the run at rest and the texts as the dialog's timer shows them (`textBefore`: the
    // count the dialog showed before Play). Until block 0 is done nothing is posted: the dialog
    // keeps its count and the "Del=0" that the start writes. After period k the count is k - 1,
    // and from the second block on the loop time is the card's period; the first block's is
    // measured from the last block of the run before, and is not asserted. The render posts
    // nothing before it is let go, then posts at once, finding blocks 0 .. first in the queue
    // (none directly). Its lag at that moment depends on whether the capture had noted its
    // block's end, which the card does not decide, and is not asserted either.
    void ExpectTheStartsOwnNumbers(const Live_Case& c, const std::string& textBefore) {
        const HWND dialog = PlayWindow();
        const int B = Block_Frames, rate = SamplingRateOfIndex(c.samplingIndex);
        const int64_t first = c.preroll ? c.preroll + 1 : 0;
        const int64_t periodHundredths = static_cast<int64_t>(B) * 100000 / rate;
        const std::string loopText =
            "Lt=" + std::to_string(periodHundredths / 100) + "." + std::to_string(periodHundredths % 100);
        for (int64_t k = 0; k <= std::max<int64_t>(first + 1, 2); ++k) {
            SCOPED_TRACE("held after " + std::to_string(k) + " capture periods");
            card.HoldClockAfter(eCapture, k);
            ASSERT_EQ(card.PumpUntilResting("the start's first periods"), Card_Motion::Held);
            ShowLiveTimingTexts(dialog);
            const bool rendering = k > first;
            const int queued = rendering && c.preroll ? static_cast<int>(first + 1) : 0;
            EXPECT_EQ(Live_Timing.blockCount.load(), k ? k - 1 : 0) << "the block count";
            EXPECT_EQ(Live_Timing.capturePosted.load(), k > 0) << "the capture has posted";
            EXPECT_EQ(Live_Timing.renderPosted.load(), rendering) << "the render has posted";
            EXPECT_EQ(Live_Timing.queuedBlocks.load(), queued) << "blocks queued";
            EXPECT_EQ(ControlText(dialog, Block_Count_Text), k ? "Fr=" + std::to_string(k - 1) : textBefore);
            EXPECT_EQ(ControlText(dialog, Queue_Depth_Text),
                      rendering ? "Buffers=" + std::to_string(queued) + " " : std::string("Del=0"));
            if (k >= 2) {
                EXPECT_EQ(ControlText(dialog, Loop_Time_Text), loopText);
            }
        }
    }

    // Who starts a run: the test itself (StartLive) or Play's own start (StartAsPlay).
    enum class Starter { Test, Play };

    // Runs a row live for `seconds` (0: the row's own), the card giving the periods of a moment
    // where a capture's and a render's fall together in `order`, and compares with the offline run.
    void ExpectLiveEqualsOffline(const Live_Case& c, const Card_Moment_Order& order, double seconds = 0.0,
                                 Starter starter = Starter::Test) {
        SCOPED_TRACE(std::string(c.name) + ", " + order.Name());
        Configure(c);
        card.SetMomentOrder(order);
        const int B = Block_Frames, W = RenderFrameWidth(c.layout);
        const int rate = SamplingRateOfIndex(c.samplingIndex);
        const int64_t blocks = static_cast<int64_t>((seconds > 0.0 ? seconds : c.seconds) * rate / B);
        DriveCard(card, c);
        card.SetRecordingLimit(static_cast<int64_t>(blocks + 16) * B * W);
        const size_t runsBefore = card.RenderedStreams().size();
        if (starter == Starter::Play) {
            const std::string textBefore = ControlText(PlayWindow(), Block_Count_Text);
            StartAsPlay(0);
            if (HasFatalFailure()) return;
            ExpectTheStartsOwnNumbers(c, textBefore);
            card.HoldClockAfter(eCapture, blocks);
        } else {
            StartLive(c, blocks);
        }
        StopWhenHeld();
        if (starter == Starter::Play) {
            JoinPlay();
            // What the run leaves for the next start to zero, as the dialog shows it after STOP:
            // the last block's count, both sides posted, and through the queue the pre-roll and
            // one or two blocks more, as the render found them at its last period.
            ShowLiveTimingTexts(PlayWindow());
            EXPECT_EQ(ControlText(PlayWindow(), Block_Count_Text), "Fr=" + std::to_string(HandedBlocks(c.preroll) - 1));
            EXPECT_EQ(Live_Timing.capturePosted.load(), 1);
            EXPECT_EQ(Live_Timing.renderPosted.load(), 1);
            if (c.preroll) {
                EXPECT_GE(Live_Timing.queuedBlocks.load(), c.preroll + 1) << "blocks queued at the render's last period";
                EXPECT_LE(Live_Timing.queuedBlocks.load(), c.preroll + 2) << "blocks queued at the render's last period";
            }
        } else {
            Join();
        }

        // The card keeps every stream it ran; this run's are the last ones.
        const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
        const std::vector<Captured_Stream> captured = card.CapturedStreams();
        ASSERT_EQ(rendered.size(), runsBefore + 1);
        ASSERT_EQ(captured.size(), runsBefore + 1);
        const Rendered_Stream& r = rendered.back();
        EXPECT_FALSE(r.truncated);
        // The program's own queue tells whether a block was dropped or the render found none; a
        // direct run never touches it.
        if (c.preroll) {
            EXPECT_EQ(Render_Fifo.dropped.load(), 0);
            EXPECT_EQ(Render_Fifo.ranDry.load(), 0);
        }
        ASSERT_EQ(r.channels, W);
        // The card held after `blocks` periods and STOP came with the next: the capture took
        // blocks + 1 packets and handed over the first `blocks` (the last one too where its
        // workers were done before they saw STOP). The render, which starts with the first
        // block's event, wrote a block every period but those the pre-roll still held, every
        // period answered: no period of silence, no packet lost. Its Stop came on the period of
        // its last write, whichever flow came first there, and cut the one sounding then, a
        // block of the signal.
        const int64_t renderedBlocks = r.Frames() / B;
        const int64_t capturedBlocks = captured.back().framesDelivered / B;
        EXPECT_EQ(capturedBlocks, blocks + 1);
        EXPECT_GE(HandedBlocks(c.preroll), blocks) << "blocks handed over in this run";
        EXPECT_LE(HandedBlocks(c.preroll), blocks + 1) << "blocks handed over in this run, one a packet at most";
        EXPECT_EQ(r.Frames() % B, 0);
        EXPECT_EQ(renderedBlocks, blocks - (c.preroll ? c.preroll + 1 : 0) - 1);
        EXPECT_EQ(r.cutFrames, B) << "the Stop cut the one period sounding";
        EXPECT_EQ(r.underruns, 0);
        EXPECT_EQ(captured.back().overruns, 0);
        // Through the queue every block plays once, in order. Without a queue the render takes the
        // latest block there is at each of its periods: at a moment where its period comes first,
        // that is the block of the moment before, so a change of the order repeats a block (to
        // the render first) or skips one (back to the capture first). The card's record says
        // which moment had which order.
        const std::vector<Card_Shared_Moment> moments = card.SharedMoments();
        const std::vector<int32_t> offline = OfflineBlocks(c, capturedBlocks);
        const size_t S = static_cast<size_t>(W) * B;
        const Played_Blocks played =
            MatchPlayedBlocks(r.samples, offline, S, LiveBlocksPlayed(c.preroll, r, captured.back(), moments));
        PrintOrderRow(c.name, order, c.preroll, played, card);
        EXPECT_EQ(played.differing, 0) << "rendered blocks other than the offline block the card's order gives, the "
                                       << "first " << played.firstDiffering << " of " << renderedBlocks;
        // The order changes the render met between one block it wrote and the next, from the
        // card's record: its first block it wrote at a moment the capture had to itself.
        int64_t toRenderFirst = 0, toCaptureFirst = 0;
        EDataFlow before = eCapture;
        for (int64_t k = 1; k < renderedBlocks; ++k) {
            const Card_Shared_Moment* m = SharedMomentAt(moments, CardFrames(r.firstFrame + (k - 1) * B, rate));
            const EDataFlow first = m ? m->first : eCapture;
            toRenderFirst += before == eCapture && first == eRender;
            toCaptureFirst += before == eRender && first == eCapture;
            before = first;
        }
        EXPECT_EQ(played.repeated, c.preroll ? 0 : toRenderFirst)
            << "blocks played twice, against the changes to the render first among the render's periods";
        EXPECT_EQ(played.skipped, c.preroll ? 0 : toCaptureFirst)
            << "blocks skipped, against the changes back to the capture first among the render's periods";
        ExpectTheOrderChanged(card, order);
        // Outputs 1 and 2 carry ports 1 and 3, fed in every mode that converts anything.
        const bool converts = c.inputsMode == 0 || c.bits24;
        for (int ch : {0, 1}) {
            bool sounds = false;
            for (size_t i = ch; i < r.samples.size() && !sounds; i += W) sounds = r.samples[i] != 0;
            EXPECT_EQ(sounds, converts) << "output " << ch + 1 << " sounds";
        }
        EXPECT_EQ(r.cutSounded, converts)
            << "whether the cut period carried the signal, as in every mode that converts anything";
    }

    Virtual_Sound_Card card;
    std::vector<int32_t> render;
    std::vector<uint8_t> wavBlock, queueStorage, directStorage;
    HANDLE captureThread = nullptr, renderThread = nullptr;
};

// ---------------------------------------------------------------- against the offline stages

TEST_F(LiveCycle, AMinuteAtEachBlockSizeEqualsTheOfflineStages) {
    const Live_Case rows[] = {
        {"48 kHz, 512", 1, 0, 1, 1, 0, 0, 1, 4, 60.0},
        {"48 kHz, 1024", 1, 1, 2, 1, 0, 2, 1, 3, 60.0},
        {"48 kHz, 2048", 1, 2, 1, 1, 0, 1, 2, 0, 60.0},
        {"96 kHz, 4096", 2, 3, 3, 1, 0, 4, 1, 5, 60.0},
    };
    // A real card gives either flow its period first, and changes which from period to period;
    // the minute runs once, the other orders a few seconds, long enough for every queue to have
    // filled and emptied. The short runs come first at every block size and the minutes last, so
    // that a fault of one block size fails within seconds. A run that fails ends the test: the
    // rest would take long to say no more.
    uint32_t seed = 4096;
    for (const Live_Case& c : rows) {
        ExpectLiveEqualsOffline(c, Card_Moment_Order::First(eRender), 5.0);
        if (HasFailure()) return;
        ExpectLiveEqualsOffline(c, Card_Moment_Order::Alternate(eRender), 2.0);
        if (HasFailure()) return;
        ExpectLiveEqualsOffline(c, Card_Moment_Order::FromSeed(++seed), 2.0);
        if (HasFailure()) return;
    }
    for (const Live_Case& c : rows) {
        ExpectLiveEqualsOffline(c, Card_Moment_Order::First(eCapture));
        if (HasFailure()) return;
    }
}

// Each input format, output layout and queue, the direct hand-over among them.
const Live_Case Format_Rows[] = {
    {"stereo 16-bit, 8 outputs, direct", 1, 0, 0, 0, 0, 0, 1, 0, 3.0},
    {"stereo 24-bit, 16 outputs, direct", 1, 0, 0, 1, 1, 0, 2, 0, 3.0},
    {"stereo 24-bit, 10 outputs, queue 1", 1, 1, 0, 1, 2, 1, 0, 0, 3.0},
    {"12 channels 24-bit, 16 outputs, queue 3", 1, 0, 1, 1, 1, 3, 1, 4, 3.0},
    {"8 channels 24-bit, 10 outputs, direct", 1, 0, 2, 1, 2, 0, 1, 3, 3.0},
    {"6 channels 24-bit, 16 outputs, queue 4", 1, 1, 3, 1, 1, 4, 3, 4, 3.0},
    {"12 channels 16-bit, 16 outputs, queue 2", 1, 0, 1, 0, 1, 2, 1, 3, 2.0},
};

TEST_F(LiveCycle, EachInputFormatLayoutAndQueueEqualsTheOfflineStages) {
    for (const Live_Case& c : Format_Rows)
        for (EDataFlow first : {eCapture, eRender}) {
            ExpectLiveEqualsOffline(c, Card_Moment_Order::First(first));
            if (HasFailure()) return;   // the rest would take long to say no more
        }
}

// The same rows where the order of a moment changes from period to period, as on a real card
// whose threads wake late now and then: alternately, and from a seed that a failure names. The
// queues play every block once, in order; the direct hand-over repeats a block at each change to
// the render first and skips one at each change back.
TEST_F(LiveCycle, EachInputFormatLayoutAndQueueUnderAChangingOrderPlaysAsTheOrderSays) {
    uint32_t seed = 73;
    for (const Live_Case& c : Format_Rows)
        for (const Card_Moment_Order& order : {Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::FromSeed(++seed)}) {
            ExpectLiveEqualsOffline(c, order, 1.5);
            if (HasFailure()) return;   // the rest would take long to say no more
        }
}

// Play, STOP and Play again through Play's own start, which resets the program's two hand-overs
// and zeroes the numbers of the timing texts for each run. Each run is asserted as the rows are,
// against the offline stages: through the queue every block once, in order, directly the blocks
// the card's order gives, with the rows' counts. Each start is asserted to show the run's own
// numbers over its first blocks, and each run's end the numbers it leaves, which the next start
// must zero. The first run of a row hands over 93 blocks without a queue and 140 through it, or
// one more in either where the workers finished the block STOP came with, so that the queue's
// next place in its ring of six is not its first when the second run starts. The order of a
// moment changes from period to period in both runs: alternately in the first, from a seed in
// the second.
TEST_F(LiveCycle, PlayStopAndPlayAgainStartsEachRunsCountsAtZeroAndPlaysItAsTheOfflineStages) {
    const Live_Case rows[] = {
        {"again, stereo 24-bit, 16 outputs, direct", 1, 0, 0, 1, 1, 0, 2, 0, 1.0},
        {"again, 12 channels 24-bit, 16 outputs, queue 2", 1, 0, 1, 1, 1, 2, 1, 3, 1.5},
    };
    ASSERT_TRUE(InitPlayerEngine(PlayWindow(), Player_Kind::System_Design)) << "the block buffers of Play's start";
    uint32_t seed = 211;
    for (const Live_Case& c : rows) {
        for (const Card_Moment_Order& order : {Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::FromSeed(++seed)}) {
            ExpectLiveEqualsOffline(c, order, 0.0, Starter::Play);
            if (HasFailure()) break;
        }
        if (HasFailure()) break;
    }
    // Play's start raised the process's priority class for its threads, and nothing lowers it
    // again; the tests after this one start their runs themselves, at the usual class.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

// ---------------------------------------------------------------- start, ends and failures

TEST_F(LiveCycle, FirstBlockEventComesWithBlockNPlusOne) {
    // The test stands in for the render thread, ready before any period passes. The card holds
    // its clock after the blocks before the event's, and again after the event's own, so each
    // count is read with the run at rest. What the capture had handed over when it set the event
    // is read as it sets it.
    for (int preroll : {0, 2, 4}) {
        SCOPED_TRACE("pre-roll of " + std::to_string(preroll));
        const Live_Case c{"first block", 1, 0, 0, 1, 0, preroll, 0, 0, 1.0};
        const int64_t first = preroll ? preroll + 1 : 0;   // the block that comes with the event
        Configure(c);
        std::atomic<int64_t> handedAtEvent{-1};
        card.SetSignalProbe([&](HANDLE event, Card_Time) {
            if (event == First_Block_Event) handedAtEvent.store(HandedBlocks(preroll));
        });
        StartLive(c, first, false);
        EXPECT_EQ(card.PumpUntilResting("the blocks before the first block's"), Card_Motion::Held);
        EXPECT_EQ(WaitForSingleObject(Capture_Ready_Event, 0), WAIT_OBJECT_0);
        // Blocks 0 .. first - 1 handed over and finished: no event yet.
        EXPECT_EQ(HandedBlocks(preroll), first);
        const bool early = WaitForSingleObject(First_Block_Event, 0) == WAIT_OBJECT_0;
        EXPECT_FALSE(early) << "the event came before block " << first << ", with block " << handedAtEvent.load() - 1;
        // The next packet, and no other: the event comes with its block, handed over before it.
        card.HoldClockAfter(eCapture, first + 1);
        EXPECT_EQ(card.PumpUntilResting("the first block's period"), Card_Motion::Held);
        if (!early) {
            EXPECT_EQ(WaitForSingleObject(First_Block_Event, 0), WAIT_OBJECT_0);
            EXPECT_EQ(handedAtEvent.load(), first + 1) << "blocks handed over when the event was set";
            EXPECT_EQ(HandedBlocks(preroll), first + 1);
        }
        Engine_Running = 0;
        card.HoldClockAfter(eCapture, -1);   // the next period lets the capture see STOP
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

// A device that falls silent: the capture, stalled after block 40, waits its period wait for
// exactly 1000 ms of card time from its last period; long before that the render thread finds
// the queue dry and ends playback, without a title.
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
    StartLive(c, 40);
    EXPECT_EQ(card.PumpUntilResting("the first 40 blocks"), Card_Motion::Held);
    card.StallEvents(eCapture, true);
    card.HoldClockAfter(eCapture, -1);
    Join();
    card.StallEvents(eCapture, false);
    Design_Dialog = nullptr;
    EXPECT_EQ(WindowTitle(dialog), "Live Player");
    EXPECT_EQ(Render_Fifo.ranDry.load(), 1);
    EXPECT_EQ(Render_Fifo.dropped.load(), 0);
    const Rendered_Stream r = card.RenderedStreams().back();
    // The render stopped on the period that found the queue dry, cutting the last block short.
    EXPECT_EQ(r.Frames() / Block_Frames + 1, Render_Fifo.appended.load())
        << "blocks played whole, against the blocks queued: all but the last, which the Stop cut";
    EXPECT_EQ(r.cutFrames, Block_Frames);
    EXPECT_TRUE(r.cutSounded) << "the cut period held the last queued block";
    EXPECT_EQ(r.underruns, 0);
    const Captured_Stream captured = card.CapturedStreams().back();
    EXPECT_EQ(captured.framesDelivered, 40 * Block_Frames);
    EXPECT_EQ(captured.overruns, 0);
    EXPECT_GT(r.stopOrder, 0);
    EXPECT_GT(captured.stopOrder, r.stopOrder) << "the render stream stopped first";
    // Which thread ended the run: the render thread had cleared the run flag when it stopped its
    // stream; the capture's wait would have left it set.
    EXPECT_EQ(r.probeAtStop, 0) << "the render thread ended playback, not the capture's wait";
    // The capture's last period came with block 40; its wait for the next ran out 1000 ms later.
    const Card_Time lastPeriod = CardFrames(captured.firstFrame + 40 * Block_Frames, 48000);
    EXPECT_EQ(CardMs(captured.stoppedAt - lastPeriod), 1000.0) << "ms the capture waited for its device";
}

// A render whose device falls silent stops its stream once its period wait has run out, exactly
// 1000 ms of card time after its last period, and leaves playback to the capture and STOP.
TEST_F(LiveCycle, AStalledRenderStopsItsStreamAfterItsPeriodWait) {
    const Live_Case c{"render stall", 1, 0, 0, 1, 0, 2, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    StartLive(c, 20);
    EXPECT_EQ(card.PumpUntilResting("the first 20 blocks"), Card_Motion::Held);
    const int64_t renderPeriods = card.RenderedStreams().back().Frames() / Block_Frames;
    card.StallEvents(eRender, true);
    card.HoldClockAfter(eCapture, 20 + 200);   // 200 periods more: past the render's wait
    EXPECT_EQ(card.PumpUntilResting("the render's wait"), Card_Motion::Held);
    card.StallEvents(eRender, false);
    const Rendered_Stream r = card.RenderedStreams().back();
    EXPECT_EQ(Engine_Running.load(), 1) << "the capture plays on";
    EXPECT_GT(r.stoppedAt, 0) << "the render stream stopped";
    const Card_Time lastPeriod = CardFrames(r.firstFrame + (renderPeriods - 1) * Block_Frames, 48000);
    EXPECT_EQ(CardMs(r.stoppedAt - lastPeriod), 1000.0) << "ms the render waited for its device";
    Engine_Running = 0;
    card.HoldClockAfter(eCapture, -1);
    Join();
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
    StartLive(c, 1000);   // the hold only bounds a run that the fault failed to end
    EXPECT_EQ(card.PumpUntilResting("the run that the 21st packet ends"), Card_Motion::Idle);
    Join();
    card.ClearFaults();
    Design_Dialog = Player_Dialog = nullptr;
    EXPECT_EQ(WindowTitle(design), "CAPTURING ERROR - RESTART");
    EXPECT_EQ(WindowTitle(player), "CAPTURING ERROR - RESTART");
    EXPECT_EQ(Live_Timing.blockCount.load(), 19) << "blocks 0..19 ran, the 21st packet failed";
}

// The tone, made where the capture hands its block over, replaces that block on its output, so
// through the queue the outputs play the tone's blocks one after another, whatever the order of
// the moments.
TEST_F(LiveCycle, TheToneReplacesTheBlockOnItsOutputOnly) {
    const Live_Case c{"tone", 1, 0, 0, 1, 0, 1, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    for (const Card_Moment_Order& order :
         {Card_Moment_Order::First(eCapture), Card_Moment_Order::Alternate(eRender), Card_Moment_Order::FromSeed(31)}) {
        SCOPED_TRACE(order.Name());
        card.SetMomentOrder(order);
        Test_Tone_Port = 3;
        Test_Tone_Frequency = 1234.5f;
        pr_file->tail.Volume_Position = 45;
        double phase = Test_Tone_Phase = 1.0;
        StartLive(c, 60);
        StopWhenHeld();
        Join();
        Test_Tone_Port = 0;
        ExpectTheOrderChanged(card, order);
        const Rendered_Stream r = card.RenderedStreams().back();
        const int B = Block_Frames, W = 8;
        ASSERT_GE(r.Frames(), 40 * B) << "frames played";
        std::vector<int32_t> tone(34 * B);  // the tone clears a whole block of any layout
        int64_t differing = 0;
        for (int64_t n = 0; n < r.Frames() / B; ++n) {
            GenerateTestTone(tone.data(), W, B, 3, 1234.5f, 48000, 45, phase);
            differing += std::memcmp(tone.data(), &r.samples[n * W * B], sizeof(int32_t) * W * B) != 0;
        }
        EXPECT_EQ(differing, 0) << "played blocks other than the tone's next block";
        int32_t peak = 0;
        for (int64_t i = 2; i < static_cast<int64_t>(r.samples.size()); i += W) peak = std::max(peak, r.samples[i]);
        EXPECT_GT(peak, 200000000) << "output 3 sounds";
        if (HasFailure()) return;
    }
}

// The texts as the card's clock makes them. Card time stands still while the capture works, so a
// block takes 0 ms; the capture's blocks start a period apart, 512 frames at 48 kHz or 10.666 ms,
// shown in whole hundredths. STOP comes while the capture's 31st block is in the workers' hands:
// where they are done before they see it the block is finished and handed over as any other,
// else abandoned, and both are right, so the texts are one of the two sets these make. The
// render notes how long after the capture's last finished block it woke: at once where the
// capture's period came first at that moment and finished its block, a period later where the
// render's came first or the capture's block was abandoned. It counts the blocks queued as it
// takes one: the pre-roll's three and the first block event's own, and the block of the moment
// where the capture's period came first and handed it over. Which came first at the render's
// last two periods, the moment of the hold and the moment of STOP, the card's record says.
TEST_F(LiveCycle, TimingTextsReachTheDialogThroughItsOwnThread) {
    const Live_Case c{"texts", 1, 0, 0, 1, 0, 3, 0, 0, 1.0};
    Configure(c);
    DriveCard(card, c);
    static HWND dialog = CreateAudioTestWindow("Texts");
    AddTimingTextControls(dialog);
    auto Text = [&](int id) { return ControlText(dialog, id); };
    for (const Card_Moment_Order& order : {Card_Moment_Order::First(eCapture), Card_Moment_Order::First(eRender),
                                           Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::Alternate(eRender),
                                           Card_Moment_Order::FromSeed(29)}) {
        SCOPED_TRACE(order.Name());
        card.SetMomentOrder(order);
        for (int id : Timing_Text_Ids) SetDlgItemTextA(dialog, id, "x");
        const int takesBefore = card.CallCount(Card_Call::RenderGetBuffer);
        StartLive(c, 30);
        StopWhenHeld();
        Join();
        ShowLiveTimingTexts(dialog);
        const std::vector<Card_Shared_Moment> moments = card.SharedMoments();
        ASSERT_GE(moments.size(), 2u) << "shared moments: the hold's and STOP's among them";
        const Captured_Stream captured = card.CapturedStreams().back();
        const Card_Shared_Moment& atStop = moments.back();
        const Card_Shared_Moment& atHold = moments[moments.size() - 2];
        EXPECT_EQ(atStop.at, captured.stoppedAt) << "the last shared moment is STOP's";
        EXPECT_EQ(atHold.at, CardFrames(captured.firstFrame + 30 * 512, 48000)) << "the one before it is the hold's";
        const std::string blocks = Text(Block_Count_Text);
        EXPECT_TRUE(blocks == "Fr=29" || blocks == "Fr=30") << blocks << ": blocks 0 to 29, and the 31st if finished";
        const bool lastFinished = blocks == "Fr=30";
        const bool atOnce = atStop.first == eCapture && lastFinished;
        // The render's periods alternate between the two lag texts, the first on the even one.
        const int takes = card.CallCount(Card_Call::RenderGetBuffer) - takesBefore;
        const int lastLagId = takes % 2 ? Lag_Text_Even : Lag_Text_Odd;
        EXPECT_EQ(Text(Processing_Time_Text), "Pt=0.0  ");
        EXPECT_EQ(Text(Loop_Time_Text), "Lt=10.66");
        EXPECT_EQ(Text(lastLagId), atOnce ? "D1=0.0  " : "D1=10.66  ") << blocks << ", the lag at STOP's moment";
        EXPECT_EQ(Text(lastLagId == Lag_Text_Even ? Lag_Text_Odd : Lag_Text_Even),
                  atHold.first == eCapture ? "D1=0.0  " : "D1=10.66  ")
            << "the lag at the hold's moment";
        EXPECT_EQ(Text(Queue_Depth_Text), atOnce ? "Buffers=5 " : "Buffers=4 ")
            << blocks << ", blocks queued at STOP's moment";
        ExpectTheOrderChanged(card, order);
    }
}

}  // namespace

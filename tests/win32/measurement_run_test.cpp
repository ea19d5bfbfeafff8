// Measurement runs on the virtual sound card: both thread pairs play the MLS signal and
// record its loop-back packet for packet, and every way a run fails ends with both busy
// flags clear, the run's handles closed and a failed outcome.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture_reference.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "measure/mls_sequence.h"
#include "measure/mls_signal.h"
#include "platform/audio_devices.h"
#include "platform/message_box.h"
#include "player/player.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "support/changing_order.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

const wchar_t* const Capture_Id = L"{mls-capture}";
const wchar_t* const Render_Id = L"{mls-render}";
const char* const Window_Title = "Measurement Test";
const int Packet = 1024;
const int Ref_Latency = 100;
const int In_Latency = 260;
// The reference straight back, the other input inverted and later.
const std::vector<Loop_Route> Routes = {{0, 0, {1.0}, Ref_Latency}, {1, 1, {-1.0}, In_Latency}};

// The plain MLS signal of order 18 at full level, written the way the page writes it.
void WritePlainSignal(uint8_t* playback, int bits24, int rateHz) {
    std::vector<uint32_t> bits(Mls_Tag_Ints);
    std::vector<int32_t> in(Mls_Tag_Ints), out(Mls_Tag_Ints);
    char title[Mls_Title_Chars];
    ASSERT_TRUE(BuildMlsSequence(18, bits.data(), in.data(), out.data(), title, sizeof title));
    const Mls_Signal_Settings settings{18, 0, Mls_Max_Level, 0.0f, 1, bits24, rateHz};
    Mls_Signal_Arrays arrays{};
    arrays.playback = playback;
    arrays.bits = bits.data();
    arrays.inputTags = in.data();
    arrays.outputTags = out.data();
    ASSERT_TRUE(WriteMlsSignal(settings, arrays));
}

// The creation seam: the program's own calls (its threads counted by the card), kept copies of
// the thread handles (so that the test can read their exit codes and the card's records after
// the run closed its own), and failures on request.
struct Creation_Log {
    int eventCalls = 0;
    int threadCalls = 0;
    int failEvent = -1;    // the call (0-based) that fails
    int failThread = -1;
    std::vector<HANDLE> threads;
};
Creation_Log g_log;

HANDLE LoggedEvent() {
    if (g_log.eventCalls++ == g_log.failEvent) return nullptr;
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

HANDLE LoggedThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    if (g_log.threadCalls++ == g_log.failThread) return nullptr;
    HANDLE thread = AudioThreadCalls().createThread(entry, parameter);
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    g_log.threads.push_back(copy);
    return thread;
}

const Measurement_Run_Calls Logged_Calls = {LoggedEvent, LoggedThread};

class MeasurementRun : public testing::Test {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, Capture_Id, L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.AddEndpoint(eRender, Render_Id, L"Outputs (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.Install();
        StorePreferredEndpointId(Stream_Capture, Capture_Id);
        StorePreferredEndpointId(Stream_Render, Render_Id);
        static HWND shared = CreateAudioTestWindow(Window_Title);
        window = shared;
        SetWindowTextA(window, Window_Title);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        Frame_Window = window;
        Mls_Impulse_Window = window;
        Room_Eq_Impulse_Pane = window;
        capture.assign(Mls_Capture_Bytes, 0xA5);
        playback.assign(Mls_Playback_Bytes, 0);
        Mls_Capture_Buffer = capture.data();
        Mls_Playback_Buffer = playback.data();
        Wasapi_Debug_Mode = 0;
        Engine_Running = 0;
        Render_Running = 0;
        g_log = Creation_Log{};
        SetMeasurementRunCalls(&Logged_Calls);
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // A test that a failed check ended may leave the run's threads running: they end here,
        // before the buffers and windows they use go.
        JoinRunThreads();
        SetMeasurementRunCalls(nullptr);
        ClearPreferredEndpointIds();
        Mls_Capture_Buffer = nullptr;
        Mls_Playback_Buffer = nullptr;
        Frame_Window = nullptr;
        Mls_Impulse_Window = nullptr;
        Room_Eq_Impulse_Pane = nullptr;
    }

    // Joins the threads of the run (pumping, as they may set titles) and returns their codes.
    std::vector<DWORD> JoinRunThreads() {
        std::vector<DWORD> codes;
        for (HANDLE t : g_log.threads)
            codes.push_back(
                JoinThreadPumping(t, codes.empty() ? "the run's capture thread" : "the run's render thread"));
        g_log.threads.clear();   // the join closed them
        return codes;
    }

    // The run of a pair on this thread, as the pages run it: it returns once both threads have
    // ended, which the program's own waits decide.
    Measurement_Outcome RunPair(Mls_User user) {
        const Hang_Guard guard(user == Mls_User::Page ? "the MLS pair's run" : "the room-EQ pair's run");
        return RunMeasurementPair(user, window);
    }

    void ExpectRunClosed(Mls_User user) {
        EXPECT_EQ(Engine_Running.load(), 0);
        EXPECT_EQ(Render_Running.load(), 0);
        if (user == Mls_User::Page) {
            EXPECT_EQ(Mls_Capture_Ready_Event, nullptr);
            EXPECT_EQ(Mls_Render_Started_Event, nullptr);
        } else {
            EXPECT_EQ(Room_Eq_Capture_Ready_Event, nullptr);
            EXPECT_EQ(Room_Eq_Render_Started_Event, nullptr);
        }
    }

    // Whether anything but white was drawn in a rectangle of the test window.
    bool Drawn(int x0, int y0, int x1, int y1) {
        HDC dc = GetDC(window);
        bool any = false;
        for (int y = y0; y < y1 && !any; ++y)
            for (int x = x0; x < x1 && !any; ++x) any = GetPixel(dc, x, y) == RGB(0, 0, 0);
        ReleaseDC(window, dc);
        return any;
    }

    Virtual_Sound_Card card;
    HWND window = nullptr;
    std::vector<uint8_t> capture, playback;
};

struct Pair_Case {
    const char* name;
    Mls_User user;
    int bits24;
    int rateIndex;
};

// What the card adds to every capture frame from the capture's first on, in steps of the
// capture format: a packet the capture drops or empties shows against it even where nothing
// of the render has arrived yet. Whole steps keep the expected values exact.
int CaptureSignalSteps(int channel, int64_t frame) { return static_cast<int>((37 * frame + 11 * channel) % 29) - 14; }

// Whether the render's recording begins with the 256 packets of `playback`, both channels of
// every frame.
bool PlayedEveryPacket(const Rendered_Stream& played, const std::vector<uint8_t>& playback, int bits24) {
    if (played.Frames() < 256 * Packet) return false;
    for (int64_t f = 0; f < 256 * Packet; ++f)
        for (int ch = 0; ch < 2; ++ch)
            if (played.At(f, ch) != MeasurementSlot(playback.data(), 2 * f + ch, bits24)) return false;
    return true;
}

// The pair starts both streams at one moment. The render writes a packet before each period,
// so its packet i sounds from period i + 1; after its last packet it writes one period of
// silence and stops as that period begins to sound, which cuts the silence and nothing else. The
// capture reads its 330 packets at the ends of periods 1 to 330 and stops at once.
TEST_F(MeasurementRun, PlaysTheSignalAndRecordsItsLoopBackPacketForPacket) {
    const Pair_Case cases[] = {
        {"MLS 16-bit 48 kHz", Mls_User::Page, 0, 1},
        {"MLS 24-bit 96 kHz", Mls_User::Page, 1, 2},
        {"room EQ 24-bit 48 kHz", Mls_User::Room_Eq, 1, 1},
        {"room EQ 16-bit 96 kHz", Mls_User::Room_Eq, 0, 2},
    };
    // Each order of a moment where both streams' periods fall: fixed either way, and changing from
    // period to period as a real card's does, alternately and from a seed.
    const Card_Moment_Order orders[] = {Card_Moment_Order::First(eCapture), Card_Moment_Order::First(eRender),
                                        Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::FromSeed(257)};
    for (const Card_Moment_Order& order : orders)
        for (const Pair_Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + order.Name());
            card.SetMomentOrder(order);
            card.ClearLoopback();
            for (const Loop_Route& route : Routes)
                card.AddLoopback(route.render, route.capture, route.impulse, route.latency);
            const double step = c.bits24 ? 1.0 / 8388608.0 : 1.0 / 32768.0;
            card.SetCaptureSignal(
                [step](int channel, int64_t frame) { return step * CaptureSignalSteps(channel, frame); });
            Mls_Rate_Index = c.rateIndex;
            Sample_24Bit_Flag = c.bits24;
            const int rate = c.rateIndex == 2 ? 96000 : 48000;
            WritePlainSignal(playback.data(), c.bits24, rate);
            std::fill(capture.begin(), capture.end(), 0xA5);
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);

            const size_t rendersBefore = card.RenderedStreams().size();
            const Measurement_Outcome outcome = RunPair(c.user);
            ExpectRunClosed(c.user);
            EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10, 20}));
            EXPECT_TRUE(MeasurementCompleted(outcome));
            EXPECT_EQ(outcome.capturedPackets, 330);
            EXPECT_EQ(outcome.renderedPackets, 256);
            EXPECT_EQ(outcome.captureStatus, S_OK);
            EXPECT_EQ(outcome.renderStatus, S_OK);
            EXPECT_EQ(RecordedMessageBoxes().size(), 0u);
            EXPECT_EQ(WindowTitle(window), Window_Title);
            // "C124 " and "R99 " end the progress texts.
            EXPECT_TRUE(Drawn(c.user == Mls_User::Page ? 65 : 70, 20, 100, 36));
            EXPECT_TRUE(Drawn(110, 20, 140, 36));

            const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
            ASSERT_EQ(rendered.size(), rendersBefore + 1);
            const Rendered_Stream& played = rendered.back();
            const Captured_Stream taken = card.CapturedStreams().back();
            EXPECT_EQ(played.startedAt, taken.startedAt);
            EXPECT_EQ(played.firstFrame - taken.firstFrame, Packet);
            EXPECT_EQ(played.underruns, 0);
            EXPECT_EQ(taken.overruns, 0);
            EXPECT_EQ(played.cutFrames, Packet) << "frames cut: the period of silence after the signal";
            EXPECT_FALSE(played.cutSounded);
            EXPECT_EQ(played.stoppedAt, CardFrames(taken.firstFrame + 257 * Packet, rate))
                << "card time of the render's Stop";
            EXPECT_EQ(taken.framesDelivered, 330 * Packet);
            EXPECT_EQ(taken.stoppedAt, CardFrames(taken.firstFrame + 330 * Packet, rate))
                << "card time of the capture's Stop";
            EXPECT_EQ(played.Frames(), 256 * Packet);
            EXPECT_TRUE(PlayedEveryPacket(played, playback, c.bits24)) << "frames played, against Mls_Playback_Buffer";

            // Render frame i reaches capture frame P + latency + i, over the card's signal.
            const Capture_Comparison heard =
                CompareCapture(capture.data(), playback.data(), c.bits24, Routes, 256 * Packet, 330 * Packet, Packet,
                               0, CaptureSignalSteps);
            EXPECT_EQ(heard.mismatches, 0) << "capture frames that differ, the first " << heard.first << " (packet "
                                           << heard.first / Packet << ")";
            // Nothing beyond the 330 packets is written, and the run cleared them first.
            const size_t used = static_cast<size_t>(330) * Packet * (c.bits24 ? 8 : 4);
            EXPECT_EQ(capture[used], 0);
            EXPECT_EQ(capture.back(), 0);
            ExpectTheOrderChanged(card, order);
            std::printf("measurement pair: %s, %s: %zu shared moments, %d order changes\n", c.name,
                        order.Name().c_str(), card.SharedMoments().size(), card.MomentOrderChanges());
            // The first case that fails says enough, and a fault fails fast.
            if (HasFailure()) return;
        }
}

// How each failure ends: the titles, the exit codes, and an outcome that is not a measurement.
// A render that never starts leaves its capture to wait for it in vain, 2000 ms of card time on
// the MLS page and 1000 ms in the room equaliser: the capture thread, which takes no card time
// to open and give its ready signal, lives exactly that long.
TEST_F(MeasurementRun, RenderThatCannotInitializeLeavesTheCaptureToEndQuietly) {
    const struct {
        Mls_User user;
        LPTHREAD_START_ROUTINE capture;
        DWORD waitMs;
    } cases[] = {{Mls_User::Page, MlsCaptureThread, 2000}, {Mls_User::Room_Eq, RoomEqCaptureThread, 1000}};
    card.InjectFault(Card_Call::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT, eRender, 0, -1);
    Mls_Rate_Index = 1;
    Sample_24Bit_Flag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user == Mls_User::Page ? "MLS" : "room EQ");
        SetWindowTextA(window, Window_Title);
        g_log = Creation_Log{};
        const Measurement_Outcome outcome = RunPair(c.user);
        ExpectRunClosed(c.user);
        EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10, 20}));
        EXPECT_EQ(WindowTitle(window), "RENDERING ERROR - RESTART");
        EXPECT_FALSE(MeasurementCompleted(outcome));
        EXPECT_EQ(outcome.capturedPackets, 0);
        EXPECT_EQ(outcome.renderStatus, AUDCLNT_E_UNSUPPORTED_FORMAT);
        EXPECT_EQ(card.CallCount(Card_Call::Start), 0);
        EXPECT_EQ(card.LastThreadMs(c.capture), c.waitMs) << "ms the capture waited";
        EXPECT_EQ(card.LiveObjects(), 0);
    }
}

// A failing stream sets its title while the run waits: the run ends with both threads gone
// and the title shown, without this thread pumping afterwards.
TEST_F(MeasurementRun, AFailingStreamsTitleIsShownWhileTheRunWaits) {
    const struct {
        const char* name;
        EDataFlow flow;
        Card_Call call;
        const char* title;
    } cases[] = {
        {"render fails at once", eRender, Card_Call::Initialize, "RENDERING ERROR - RESTART"},
        {"render fails mid-run", eRender, Card_Call::RenderGetBuffer, "RENDERING ERROR - RESTART"},
        {"capture fails mid-run", eCapture, Card_Call::CaptureGetBuffer, "CAPTURING ERROR - RESTART"},
    };
    Mls_Rate_Index = 1;
    Sample_24Bit_Flag = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.ClearFaults();
        card.InjectFault(c.call, AUDCLNT_E_DEVICE_INVALIDATED, c.flow, c.call == Card_Call::Initialize ? 0 : 20);
        SetWindowTextA(window, Window_Title);
        g_log = Creation_Log{};
        const Measurement_Outcome outcome = RunPair(Mls_User::Page);
        ASSERT_EQ(g_log.threads.size(), 2u);
        for (HANDLE t : g_log.threads) EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WindowTitle(window), c.title);
        ExpectRunClosed(Mls_User::Page);
        EXPECT_FALSE(MeasurementCompleted(outcome));
        for (HANDLE t : g_log.threads) CloseHandle(t);
        g_log.threads.clear();
    }
    EXPECT_EQ(card.LiveObjects(), 0);
}

// A capture that never becomes ready leaves its render to wait 1000 ms of card time for it, in
// either pair, from the render thread's start to its end.
TEST_F(MeasurementRun, CaptureThatRefusesTheFormatLeavesTheRenderWaitingInVain) {
    card.InjectFault(Card_Call::IsFormatSupported, AUDCLNT_E_UNSUPPORTED_FORMAT, eCapture, 0, -1);
    Mls_Rate_Index = 0;
    Sample_24Bit_Flag = 0;
    for (Mls_User user : {Mls_User::Room_Eq, Mls_User::Page}) {
        SCOPED_TRACE(user == Mls_User::Page ? "MLS" : "room EQ");
        SetWindowTextA(window, Window_Title);
        g_log = Creation_Log{};
        const Measurement_Outcome outcome = RunPair(user);
        ExpectRunClosed(user);
        ASSERT_EQ(g_log.threads.size(), 2u);
        EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10, 1}));
        EXPECT_EQ(WindowTitle(window), "CAPTURING ERROR - RESTART");
        EXPECT_FALSE(MeasurementCompleted(outcome));
        EXPECT_EQ(outcome.captureStatus, AUDCLNT_E_UNSUPPORTED_FORMAT);
        EXPECT_EQ(card.LastThreadMs(user == Mls_User::Page ? MlsRenderThread : RoomEqRenderThread), 1000.0)
            << "ms the render waited";
        EXPECT_EQ(card.LiveObjects(), 0);
    }
}

// A device that falls silent: each stream of either pair waits its period wait, 1000 ms of card
// time after its last period (the capture's Start; the render's first write, right after its
// Start), and ends with the time-out status and no title.
TEST_F(MeasurementRun, SilentDeviceEndsBothStreamsWithTheTimeOutStatus) {
    card.StallEvents(eCapture, true);
    card.StallEvents(eRender, true);
    Mls_Rate_Index = 1;
    Sample_24Bit_Flag = 0;
    for (Mls_User user : {Mls_User::Page, Mls_User::Room_Eq}) {
        SCOPED_TRACE(user == Mls_User::Page ? "MLS" : "room EQ");
        const Measurement_Outcome outcome = RunPair(user);
        ExpectRunClosed(user);
        EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10, 20}));
        EXPECT_EQ(outcome.captureStatus, 1460);
        EXPECT_EQ(outcome.renderStatus, 1460);
        EXPECT_EQ(outcome.renderedPackets, 1);
        EXPECT_FALSE(MeasurementCompleted(outcome));
        EXPECT_EQ(WindowTitle(window), Window_Title);   // a time-out sets no title
        const Captured_Stream taken = card.CapturedStreams().back();
        const Rendered_Stream played = card.RenderedStreams().back();
        EXPECT_EQ(CardMs(taken.stoppedAt - taken.startedAt), 1000.0) << "ms the capture waited for its device";
        EXPECT_EQ(CardMs(played.stoppedAt - played.startedAt), 1000.0) << "ms the render waited for its device";
    }
}

// The pair run on a thread of its own, so that this thread can hold and silence the card during it.
struct Pair_On_A_Thread {
    Mls_User user;
    HWND window;
    Measurement_Outcome outcome;
};

DWORD WINAPI RunPairOnAThread(LPVOID parameter) {
    auto& run = *static_cast<Pair_On_A_Thread*>(parameter);
    run.outcome = RunMeasurementPair(run.user, run.window);
    return 0;
}

// A render device that falls silent once the last packet has begun to sound: the render writes its
// silent period behind it, and its wait for that period runs out exactly 1000 ms of card time after
// the last period that came. It stops the stream then with the time-out status (1460), which sets no
// title but makes the run no measurement: the pages then say it did not complete and keep nothing.
// Every packet played; the capture, whose periods go on, reads its 330 packets and stops as usual.
TEST_F(MeasurementRun, ARenderDeviceSilentDuringThePlayOutStopsTheRenderAfterItsPeriodWait) {
    const Pair_Case cases[] = {
        {"MLS 16-bit 48 kHz", Mls_User::Page, 0, 1},
        {"room EQ 24-bit 96 kHz", Mls_User::Room_Eq, 1, 2},
    };
    for (const EDataFlow first : {eCapture, eRender})
        for (const Pair_Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + Card_Moment_Order::First(first).Name());
            card.SetMomentOrder(first);
            Mls_Rate_Index = c.rateIndex;
            Sample_24Bit_Flag = c.bits24;
            const int rate = c.rateIndex == 2 ? 96000 : 48000;
            WritePlainSignal(playback.data(), c.bits24, rate);
            SetWindowTextA(window, Window_Title);
            g_log = Creation_Log{};

            // Period 256 begins the last packet; the render then writes its silent period and waits.
            card.HoldClockAfter(eRender, 256);
            Pair_On_A_Thread run{c.user, window, {}};
            const HANDLE runner = CreateThread(nullptr, 0, RunPairOnAThread, &run, 0, nullptr);
            ASSERT_NE(runner, nullptr);
            PumpUntilOrEnd([&] { return card.Motion() == Card_Motion::Held || WaitForSingleObject(runner, 0) == 0; },
                           "the wait for the render's 256th period");
            card.StallEvents(eRender, true);
            card.HoldClockAfter(eRender, -1);
            EXPECT_EQ(JoinThreadPumping(runner, "the thread that runs the pair"), 0u);
            card.StallEvents(eRender, false);

            const Measurement_Outcome& outcome = run.outcome;
            ExpectRunClosed(c.user);
            EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10, 20}));
            EXPECT_EQ(outcome.started, 1) << "both threads ran";
            EXPECT_EQ(outcome.renderedPackets, 256) << "packets handed to the render device";
            EXPECT_EQ(outcome.capturedPackets, 330) << "packets read from the capture device";
            EXPECT_EQ(outcome.renderStatus, 1460) << "the render's status: the device's time-out";
            EXPECT_EQ(outcome.captureStatus, S_OK) << "the capture's status";
            EXPECT_FALSE(MeasurementCompleted(outcome)) << "a run whose render timed out is no measurement";
            EXPECT_EQ(WindowTitle(window), Window_Title) << "the window's title: a time-out sets no error title";
            EXPECT_EQ(RecordedMessageBoxes().size(), 0u) << "no message box from the run itself";

            const Rendered_Stream played = card.RenderedStreams().back();
            const Captured_Stream taken = card.CapturedStreams().back();
            ASSERT_GE(played.stoppedAt, 0) << "the render stream was stopped before its release";
            const Card_Time lastPeriod = CardFrames(played.firstFrame + 255 * Packet, rate);
            EXPECT_EQ(CardMs(played.stoppedAt - lastPeriod), 1000.0) << "ms from the render's last period to its Stop";
            EXPECT_EQ(played.Frames(), 256 * Packet) << "frames played: every packet";
            EXPECT_TRUE(PlayedEveryPacket(played, playback, c.bits24)) << "frames played, against Mls_Playback_Buffer";
            // The Stop falls a second after the last period, inside a period the silent device never
            // began: the rest of that period is what it cut.
            const int64_t waitFrames = rate;
            EXPECT_EQ(played.cutFrames, (waitFrames + Packet - 1) / Packet * Packet - waitFrames) << "frames the Stop cut";
            EXPECT_FALSE(played.cutSounded) << "the cut frames were silent";
            EXPECT_EQ(played.underruns, 0) << "render periods that found no packet written";
            EXPECT_EQ(taken.overruns, 0) << "capture packets lost";
            EXPECT_EQ(taken.stoppedAt, CardFrames(taken.firstFrame + 330 * Packet, rate)) << "the capture's Stop";
            // The first case that fails says enough, and a fault fails fast.
            if (HasFailure()) return;
        }
}

TEST_F(MeasurementRun, RunThatCannotStartShowsABoxAndNeverHangs) {
    const struct {
        const char* name;
        int failEvent, failThread;
        size_t threadsStarted;
    } cases[] = {
        {"render-started event", 0, -1, 0},
        {"capture-ready event", 1, -1, 0},
        {"capture thread", -1, 0, 0},
        {"render thread", -1, 1, 1},   // the capture waits its 2000 ms and ends quietly
    };
    Mls_Rate_Index = 1;
    Sample_24Bit_Flag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log = Creation_Log{};
        g_log.failEvent = c.failEvent;
        g_log.failThread = c.failThread;
        ClearRecordedMessageBoxes();
        const Measurement_Outcome outcome = RunPair(Mls_User::Page);
        ExpectRunClosed(Mls_User::Page);
        EXPECT_EQ(g_log.threads.size(), c.threadsStarted);
        if (c.threadsStarted) {
            EXPECT_EQ(JoinRunThreads(), (std::vector<DWORD>{10}));
        }
        for (HANDLE t : g_log.threads) CloseHandle(t);
        g_log.threads.clear();
        EXPECT_FALSE(MeasurementCompleted(outcome));
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable to start the measurement threads.");
    }
    EXPECT_EQ(card.LiveObjects(), 0);
}

TEST_F(MeasurementRun, RunWhileTheCardIsBusyIsRefused) {
    Render_Running = 1;   // the render thread of the last playback has not left yet
    const Measurement_Outcome outcome = RunPair(Mls_User::Room_Eq);
    EXPECT_EQ(g_log.threadCalls, 0);
    EXPECT_EQ(g_log.eventCalls, 0);
    EXPECT_FALSE(MeasurementCompleted(outcome));
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "The sound card is still in use: stop playback and try again.");
    EXPECT_EQ(Render_Running.load(), 1);   // not ours to clear
    EXPECT_EQ(capture[0], 0xA5);           // nor the capture to touch
    Render_Running = 0;
}

}  // namespace

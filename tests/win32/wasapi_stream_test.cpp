// The exclusive stream procedure on the virtual sound card: opening, hand-shake, running,
// stopping, every step's failure with its status line and error title, and the loop-back.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/audio_devices.h"
#include "player/player.h"
#include "player/win32/wasapi_stream.h"
#include "store/store.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

const wchar_t* const Capture_Id = L"{0.0.1.00000000}.{virtual-line-in}";
const wchar_t* const Render_Id = L"{0.0.0.00000000}.{virtual-outputs}";
const char* const Window_Title = "Stream Test";
const char* const Capture_Error = "CAPTURING ERROR - RESTART";
const char* const Render_Error = "RENDERING ERROR - RESTART";

// What the small test loops do and what they saw.
struct Loop_Context {
    std::atomic<int>* running = &Engine_Running;  // the loops stop when it reads 0
    long stopAfter = 0;                // capture: clears `running` after this many periods
    // capture: counts them from the period in which this is first seen set (the render's first
    // write, a period or two after the capture's first packet in some timings)
    const std::atomic<bool>* countFrom = nullptr;
    long counted = 0;                  // capture: periods counted towards stopAfter
    std::atomic<bool> wrote{false};    // render: set with its first period
    HANDLE firstBlock = nullptr;       // capture: set after the first packet
    std::atomic<bool> firstBlockSet{false};  // capture: set right before firstBlock
    std::vector<int32_t> captured;     // capture: container values, interleaved
    const std::vector<int32_t>* toPlay = nullptr;  // render: interleaved; silence after its end
    int64_t played = 0;                // render: frames written
    bool writesFirst = false;          // render: a period before the first event, as the live render
    std::atomic<long> served{0};       // periods moved
    bool periodMissed = false;         // render: a period's event did not come within Period_Wait_Ms
};

void CaptureLoop(Wasapi_Stream& s, void* context) {
    Loop_Context& c = *static_cast<Loop_Context*>(context);
    const Stream_Format& f = s.options->format;
    for (long n = 0; n < Max_Periods; ++n) {
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = Status_Event_Timeout;
            return;
        }
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        HRESULT hr = s.capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        for (UINT32 i = 0; i < frames * f.channels; ++i) {
            if (f.bitsPerSample == 16) {
                int16_t v;
                memcpy(&v, data + 2 * i, 2);
                c.captured.push_back(v);
            } else {
                int32_t v;
                memcpy(&v, data + 4 * i, 4);
                c.captured.push_back(v);
            }
        }
        hr = s.capture->ReleaseBuffer(frames);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        ++c.served;
        if (!c.countFrom || c.countFrom->load()) ++c.counted;
        if (n == 0 && c.firstBlock) {
            c.firstBlockSet.store(true);
            AudioThreadCalls().setEvent(c.firstBlock);
        }
        if (c.stopAfter && c.counted >= c.stopAfter) c.running->store(0);
        if (!c.running->load()) {
            StopStream(s);
            return;
        }
    }
    StopStream(s);
}

// One period of `toPlay` into the device; false (with the result as status) on a failed call.
bool WritePeriod(Wasapi_Stream& s, Loop_Context& c) {
    const int channels = s.options->format.channels;
    BYTE* data = nullptr;
    HRESULT hr = s.render->GetBuffer(s.bufferFrames, &data);
    if (SUCCEEDED(hr)) {
        auto* out = reinterpret_cast<int32_t*>(data);
        for (UINT32 i = 0; i < s.bufferFrames * channels; ++i) {
            const size_t at = static_cast<size_t>(c.played) * channels + i;
            out[i] = c.toPlay && at < c.toPlay->size() ? (*c.toPlay)[at] : 0;
        }
        hr = s.render->ReleaseBuffer(s.bufferFrames, 0);
    }
    if (FAILED(hr)) {
        s.status = hr;
        return false;
    }
    c.played += s.bufferFrames;
    ++c.served;
    c.wrote.store(true);
    return true;
}

void RenderLoop(Wasapi_Stream& s, void* context) {
    Loop_Context& c = *static_cast<Loop_Context*>(context);
    if (c.writesFirst && !WritePeriod(s, c)) return;
    for (long n = 0; n < Max_Periods; ++n) {
        const bool came = WaitDevicePeriod(s);
        if (!came || !c.running->load()) {
            c.periodMissed = !came;
            StopStream(s);
            return;
        }
        if (!WritePeriod(s, c)) return;
    }
    StopStream(s);
}

// The measurement render order: write a packet, then wait for the device, for `stopAfter`
// packets; then it ends by itself.
void PacketRenderLoop(Wasapi_Stream& s, void* context) {
    Loop_Context& c = *static_cast<Loop_Context*>(context);
    for (long n = 0; n < c.stopAfter; ++n) {
        if (!WritePeriod(s, c)) return;
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = Status_Event_Timeout;
            return;
        }
    }
    StopStream(s);
}

struct Stream_Thread {
    Wasapi_Stream_Options options;
    Stream_Loop loop = nullptr;
    Loop_Context context;
    Status_Line_Record lines{};
    int enterApartment = -1;  // COINIT_* the thread enters before the procedure, -1: none
    Card_Thread_Record record;  // the card's record of the thread, once it has ended
};

DWORD WINAPI StreamThreadProc(LPVOID parameter) {
    auto* t = static_cast<Stream_Thread*>(parameter);
    if (t->enterApartment >= 0) CoInitializeEx(nullptr, static_cast<DWORD>(t->enterApartment));
    const DWORD code = RunWasapiStream(t->options, t->loop, &t->context);
    if (t->enterApartment >= 0) {
        // The thread's own apartment must have survived the stream.
        const HRESULT again = CoInitializeEx(nullptr, static_cast<DWORD>(t->enterApartment));
        if (again != S_FALSE) return 0xBAD;
        CoUninitialize();
        CoUninitialize();
    }
    return code;
}

// A stream thread as the program starts one: counted by the card, its waits on the card's clock.
// It runs the stream procedure with the options the program builds but with the small loops
// above rather than the program's own stream threads (live, WAV or measurement), so that each
// step of the opening, the hand-shake and the stop shows by itself, with no engine behind the
// streams and what the loops moved recorded.
HANDLE StartStreamThread(Virtual_Sound_Card& card, Stream_Thread& t) {
    t.options.statusRecord = &t.lines;
    return card.StartThread(StreamThreadProc, &t);
}

std::string StreamThreadName(const Stream_Thread& t) {
    return t.options.direction == Stream_Capture ? "the capture stream thread" : "the render stream thread";
}

// Waits for a stream thread to end, within the tests' hang guard; its exit code. The card's
// record of it stays in the thread's `record`.
DWORD JoinStream(Virtual_Sound_Card& card, HANDLE thread, Stream_Thread& t) {
    const DWORD id = GetThreadId(thread);
    const DWORD code = JoinThreadPumping(thread, StreamThreadName(t));
    for (const Card_Thread_Record& r : card.Threads())
        if (r.id == id) t.record = r;
    return code;
}

class WasapiStream : public testing::Test {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, Capture_Id, L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, Render_Id, L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.Install();
        StorePreferredEndpointId(Stream_Capture, Capture_Id);
        StorePreferredEndpointId(Stream_Render, Render_Id);
        // One window for the whole program: destroying one costs Wine seconds without a
        // window manager. Each test starts with its title and a blank client area.
        static HWND shared = CreateAudioTestWindow(Window_Title);
        window = shared;
        SetWindowTextA(window, Window_Title);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        Engine_Running = 1;
        Render_Running = 1;
        for (HANDLE& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        for (HANDLE e : events) CloseHandle(e);
        ClearPreferredEndpointIds();
        Engine_Running = 0;
        Render_Running = 0;
    }

    // Playback at 48000 Hz with 512-frame blocks, status lines on.
    static Stream_Settings Settings(int inputsMode = 1, int bits24 = 0, int samplingIndex = 1, int size = 0) {
        Stream_Settings settings;
        settings.samplingIndex = samplingIndex;
        settings.bufferSizeIndex = size;
        settings.inputsMode = inputsMode;
        settings.sample24Bit = bits24;
        settings.debugMode = 1;
        return settings;
    }
    // The test window stands for every window the streams write on.
    Stream_Windows Windows() const {
        Stream_Windows w;
        w.frame = w.designDialog = w.wavPlayerDialog = w.measurementText = window;
        return w;
    }
    void LiveCapture(Stream_Thread& t, const Stream_Settings& settings = Settings(), const Stream_Events& e = {}) {
        t.options = LiveCaptureOptions(settings, Windows(), e);
        t.loop = CaptureLoop;
    }
    void LiveRender(Stream_Thread& t, const Stream_Settings& settings = Settings(), const Stream_Events& e = {}) {
        t.options = LiveRenderOptions(settings, Windows(), e);
        t.loop = RenderLoop;
    }
    // Both live streams with the start hand-shake.
    void LivePair(Stream_Thread& capture, Stream_Thread& render, Stream_Settings settings) {
        const Stream_Events e{captureReady(), renderReady(), firstBlock()};
        LiveCapture(capture, settings, e);
        LiveRender(render, settings, e);
        capture.context.firstBlock = firstBlock();
        // As the live render: a period written right after Start, before the first event.
        render.context.writesFirst = true;
    }
    // Runs a stream thread from start to end.
    DWORD RunStream(Stream_Thread& t) {
        const HANDLE thread = StartStreamThread(card, t);
        card.ThreadsCreated();
        return JoinStream(card, thread, t);
    }
    // Runs a capture and a render thread side by side until both have ended.
    void RunPair(Stream_Thread& capture, Stream_Thread& render) {
        HANDLE captureThread = StartStreamThread(card, capture);
        HANDLE renderThread = StartStreamThread(card, render);
        card.ThreadsCreated();
        EXPECT_EQ(JoinStream(card, captureThread, capture), 10u);
        EXPECT_EQ(JoinStream(card, renderThread, render), 20u);
    }
    // A measurement pair at 48000 Hz with 24-bit samples and its two hand-shake events.
    void MeasurementPair(Stream_Thread& capture, Stream_Thread& render, DWORD renderWaitMs, Stream_Loop renderLoop) {
        const Stream_Events pair{captureReady(), renderReady(), nullptr};
        capture.options = MeasurementCaptureOptions(Settings(0, 1), Windows(), pair, renderWaitMs);
        capture.loop = CaptureLoop;
        render.options = MeasurementRenderOptions(Settings(0, 1), Windows(), pair);
        render.loop = renderLoop;
    }
    HANDLE captureReady() const { return events[0]; }
    HANDLE renderReady() const { return events[1]; }
    HANDLE firstBlock() const { return events[2]; }

    void ExpectAllReleased() {
        EXPECT_EQ(card.LiveObjects(), 0);
        EXPECT_EQ(card.InitializedClients(), 0);
    }

    Virtual_Sound_Card card;
    HWND window = nullptr;
    HANDLE events[3] = {};
};

// ------------------------------------------------------------------ running

// The capture's and the render's timing, and whose periods come first where both fall at once.
class WasapiHandshake : public WasapiStream,
                        public testing::WithParamInterface<std::tuple<std::pair<int, int>, EDataFlow>> {};

TEST_P(WasapiHandshake, BothStreamsOpenStartRunAndStop) {
    Stream_Thread capture, render;
    Stream_Settings settings = Settings();
    settings.captureTiming = std::get<0>(GetParam()).first;
    settings.renderTiming = std::get<0>(GetParam()).second;
    card.SetMomentOrder(std::get<1>(GetParam()));
    LivePair(capture, render, settings);
    capture.context.stopAfter = 300;
    capture.context.countFrom = &render.context.wrote;
    std::vector<int32_t> tone(8 * 512 * 400);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int32_t>((i % 97) << 16);
    render.context.toPlay = &tone;
    // What each stream's gate had let through when the stream started, read at its Start: bit 0,
    // the first block's event (the render's gate), set by the test's capture loop; bit 1, the
    // render's ready signal (the capture's gate), set by the program's render.
    std::atomic<bool> renderSignalled{false};
    const HANDLE renderReadyEvent = renderReady();
    card.SetSignalProbe([&](HANDLE event, Card_Time) {
        if (event == renderReadyEvent) renderSignalled.store(true);
    });
    card.SetStartProbe(
        [&] { return (capture.context.firstBlockSet.load() ? 1 : 0) | (renderSignalled.load() ? 2 : 0); });

    RunPair(capture, render);

    EXPECT_EQ(WindowTitle(window), Window_Title);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_EQ(capture.context.counted, 300);
    EXPECT_GT(render.context.served, 250);
    EXPECT_EQ(card.CallCount(Card_Call::Start), 2);
    EXPECT_EQ(card.CallCount(Card_Call::Stop), 2);
    ExpectAllReleased();

    const std::vector<Rendered_Stream> played = card.RenderedStreams();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].channels, 8);
    const std::vector<Captured_Stream> taken = card.CapturedStreams();
    ASSERT_EQ(taken.size(), 1u);
    // Whichever stream starts first, each answers every period: no period of silence, no packet
    // lost. Everything the render writes plays, in order and without a gap, but the period that
    // sounds as it stops, which its Stop cuts, and what it wrote behind that period, which never
    // sounds. The render writes its first period once its gate lets it through, which the
    // capture's first period does. A render started before that (timing 0) whose period came first
    // at that moment found nothing to play there, and the event of that period, set while the
    // render waited at its gate, lets its next wait through at once: it writes a second period at
    // that moment, plays from its next period on and stays a period ahead to the end, as on a real
    // device. The render stops at the first of its periods that comes after the capture's last
    // packet: at that moment where the capture's period came first, a period later where the
    // render's did.
    const std::vector<Card_Shared_Moment> moments = card.SharedMoments();
    const Card_Shared_Moment* atFirstPacket = SharedMomentAt(moments, CardFrames(512, 48000));
    const bool ahead = atFirstPacket && atFirstPacket->first == eRender;
    const Card_Shared_Moment* atLastPacket = SharedMomentAt(moments, taken[0].stoppedAt);
    ASSERT_NE(atLastPacket, nullptr) << "the capture's last period fell with a render period";
    const Card_Time renderStop = taken[0].stoppedAt + (atLastPacket->first == eRender ? CardFrames(512, 48000) : 0);
    EXPECT_EQ(played[0].firstFrame, settings.renderTiming == 1 || ahead ? 1024 : 512)
        << "card frame of the first packet";
    EXPECT_EQ(played[0].stoppedAt, renderStop) << "card time of the render's Stop";
    EXPECT_EQ(played[0].underruns, 0);
    EXPECT_EQ(played[0].cutFrames, 512);
    EXPECT_TRUE(played[0].cutSounded);
    EXPECT_EQ(played[0].unplayedFrames, ahead ? 512 : 0) << "frames written behind the period the Stop cut";
    EXPECT_EQ(played[0].Frames() + played[0].cutFrames + played[0].unplayedFrames, render.context.played)
        << "frames played, cut and left unplayed, against the frames written";
    for (size_t i = 0; i < played[0].samples.size(); i += 1013)
        EXPECT_EQ(played[0].samples[i], tone[i]) << "sample " << i << " played";
    EXPECT_EQ(taken[0].channels, 12);  // 12 channels declared with the stereo mask
    EXPECT_EQ(taken[0].overruns, 0);
    // A stream whose timing is 1 starts only once its partner has let it through, and no later:
    // the ready signals come as the streams open, which takes no card time, and the first
    // block's event with the capture's first period.
    if (settings.renderTiming == 1) {
        EXPECT_EQ(played[0].probeAtStart & 1, 1) << "the render started before the first block's event";
    }
    if (settings.captureTiming == 1) {
        EXPECT_EQ(taken[0].probeAtStart & 2, 2) << "the capture started before the render was ready";
    }
    EXPECT_EQ(taken[0].startedAt, 0);
    EXPECT_EQ(played[0].startedAt, settings.renderTiming == 1 ? CardFrames(512, 48000) : 0);

    // Every step painted its success text on its own line.
    const char* const captureLines[13] = {"",
                                          "CoInitializeEx OK",
                                          "CoCreateInstance OK",
                                          "GetDefaultAudioEndpoint OK",
                                          "Activate OK",
                                          "GetDevicePeriod OK, 3 ms Period",
                                          "Capturing IsFormatSupported OK",
                                          "Initialize OK, 106667 Duration",
                                          "CreateEvent OK",
                                          "SetEventHandle OK",
                                          "GetBufferSize OK, 512 Frames",
                                          "GetService OK",
                                          "Start OK"};
    for (int line = 1; line <= 12; ++line) {
        EXPECT_EQ(capture.lines.painted[line], 1) << "times status line " << line << " was painted";
        EXPECT_STREQ(capture.lines.text[line], captureLines[line]);
    }
    EXPECT_STREQ(render.lines.text[3], "GetDevice OK");
    EXPECT_STREQ(render.lines.text[6], "Rendering IsFormatSupported OK");
    EXPECT_STREQ(render.lines.text[12], "Start OK");
}

INSTANTIATE_TEST_SUITE_P(TimingOrders, WasapiHandshake,
                         testing::Combine(testing::Values(std::make_pair(1, 1), std::make_pair(0, 1),
                                                          std::make_pair(1, 0), std::make_pair(0, 0)),
                                          testing::Values(eCapture, eRender)));

TEST_F(WasapiStream, OnlyATimingOfOneWaitsBeforeStart) {
    const int timings[][2] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& row : timings) {
        Stream_Settings settings = Settings();
        settings.captureTiming = settings.renderTiming = row[0];
        const Stream_Events e{captureReady(), renderReady(), firstBlock()};
        EXPECT_EQ(LiveCaptureOptions(settings, Windows(), e).gateBeforeStart, row[1])
            << "the gate before Start at timing " << row[0];
        EXPECT_EQ(LiveRenderOptions(settings, Windows(), e).gateBeforeStart, row[1])
            << "the gate before Start at timing " << row[0];
    }
}

TEST_F(WasapiStream, OnlyADebugModeOfOnePaintsStatusLines) {
    const int modes[][2] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    const Stream_Events e{captureReady(), renderReady(), firstBlock()};
    for (const auto& row : modes) {
        Stream_Settings settings = Settings();
        settings.debugMode = row[0];
        EXPECT_EQ(LiveCaptureOptions(settings, Windows(), e).statusLines, row[1])
            << "status lines at debug mode " << row[0];
        EXPECT_EQ(LiveRenderOptions(settings, Windows(), e).statusLines, row[1])
            << "status lines at debug mode " << row[0];
        EXPECT_EQ(MeasurementCaptureOptions(settings, Windows(), e, 2000).statusLines, row[1])
            << "status lines at debug mode " << row[0];
        EXPECT_EQ(MeasurementRenderOptions(settings, Windows(), e).statusLines, row[1])
            << "status lines at debug mode " << row[0];
    }
}

// The card's periods pace the streams: 60 periods of 512 frames at 48 kHz are 640 ms of card
// time from the capture's Start to its Stop after its 60th packet.
TEST_F(WasapiStream, TheCardsPeriodsPaceTheStreams) {
    Stream_Thread capture, render;
    LivePair(capture, render, Settings());
    capture.context.stopAfter = 60;
    RunPair(capture, render);
    EXPECT_EQ(capture.context.served, 60);
    const Captured_Stream taken = card.CapturedStreams().at(0);
    EXPECT_EQ(taken.stoppedAt - taken.startedAt, CardFrames(60 * 512, 48000));
    EXPECT_EQ(WindowTitle(window), Window_Title);
    ExpectAllReleased();
}

TEST_F(WasapiStream, StatusLinesAreDrawnOnTheWindow) {
    card.InjectFault(Card_Call::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT);
    Stream_Thread render;
    LiveRender(render);
    RunStream(render);
    // Something dark was drawn where line 1 and line 7 stand, nothing where line 8 would.
    HDC dc = GetDC(window);
    auto inked = [&](int x0, int y0) {
        int count = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 150; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0) ++count;
        return count;
    };
    EXPECT_GT(inked(300, 10), 10);
    EXPECT_GT(inked(300, 130), 10);
    EXPECT_EQ(inked(300, 150), 0);
    ReleaseDC(window, dc);
    EXPECT_STREQ(render.lines.text[7], "Initialize AUDCLNT_E_UNSUPPORTED_FORMAT");
}

// ------------------------------------------------------------------ failures

struct Fault_Case {
    Card_Call call;
    HRESULT result;
    int line;  // the failing step's line; 0 = none
    const char* captureText;
    const char* renderText;
};

class WasapiStepFailure : public WasapiStream, public testing::WithParamInterface<Fault_Case> {};

TEST_P(WasapiStepFailure, ShowsItsLineAndTheErrorTitle) {
    const Fault_Case& c = GetParam();
    for (int direction : {Stream_Capture, Stream_Render}) {
        SCOPED_TRACE(direction == Stream_Capture ? "capture" : "render");
        card.ClearFaults();
        card.InjectFault(c.call, c.result);
        Engine_Running = 1;
        SetWindowTextA(window, Window_Title);
        Stream_Thread t;
        if (direction == Stream_Capture)
            LiveCapture(t);
        else
            LiveRender(t);
        const DWORD code = RunStream(t);
        EXPECT_EQ(code, direction == Stream_Capture ? 10u : 20u);
        EXPECT_EQ(WindowTitle(window), direction == Stream_Capture ? Capture_Error : Render_Error);
        EXPECT_EQ(t.context.served, 0);
        // The capture stream clears the run flag whatever happened; the render leaves it.
        EXPECT_EQ(Engine_Running.load(), direction == Stream_Capture ? 0 : 1);
        const int last = c.line ? c.line : 11;
        if (c.line) {
            EXPECT_STREQ(t.lines.text[c.line], direction == Stream_Capture ? c.captureText : c.renderText);
        }
        for (int line = 1; line <= 12; ++line)
            EXPECT_EQ(t.lines.painted[line], line <= last ? 1 : 0) << "times status line " << line << " was painted";
        ExpectAllReleased();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, WasapiStepFailure,
    testing::Values(
        Fault_Case{Card_Call::CreateEnumerator, REGDB_E_CLASSNOTREG, 2, "CoCreateInstance REGDB_E_CLASSNOTREG",
                   "CoCreateInstance REGDB_E_CLASSNOTREG"},
        Fault_Case{Card_Call::GetDevice, HRESULT_FROM_WIN32(ERROR_NOT_FOUND), 3, "GetDefaultAudioEndpoint E_NOTFOUND",
                   "GetDevice E_NOTFOUND"},
        Fault_Case{Card_Call::Activate, AUDCLNT_E_DEVICE_INVALIDATED, 4, "Activate AUDCLNT_E_DEVICE_INVALIDATED",
                   "Activate AUDCLNT_E_DEVICE_INVALIDATED"},
        // GetDevicePeriod has no failure texts: the line repeats the one before.
        Fault_Case{Card_Call::GetDevicePeriod, E_FAIL, 5, "Activate OK", "Activate OK"},
        Fault_Case{Card_Call::IsFormatSupported, AUDCLNT_E_UNSUPPORTED_FORMAT, 6,
                   "Capturing AUDCLNT_E_UNSUPPORTED_FORMAT", "Rendering AUDCLNT_E_UNSUPPORTED_FORMAT"},
        Fault_Case{Card_Call::Initialize, AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED, 7,
                   "Initialize AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED", "Initialize AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED"},
        Fault_Case{Card_Call::Initialize, E_FAIL, 7, "Capturing IsFormatSupported OK",
                   "Rendering IsFormatSupported OK"},
        Fault_Case{Card_Call::CreateDeviceEvent, E_FAIL, 8, "E_FAIL", "E_FAIL"},
        Fault_Case{Card_Call::SetEventHandle, AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED, 9,
                   "SetEventHandle AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED",
                   "SetEventHandle AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED"},
        Fault_Case{Card_Call::GetBufferSize, AUDCLNT_E_SERVICE_NOT_RUNNING, 10,
                   "GetBufferSize AUDCLNT_E_SERVICE_NOT_RUNNING", "GetBufferSize AUDCLNT_E_SERVICE_NOT_RUNNING"},
        Fault_Case{Card_Call::GetService, AUDCLNT_E_WRONG_ENDPOINT_TYPE, 11,
                   "GetService AUDCLNT_E_WRONG_ENDPOINT_TYPE", "GetService AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
        // The multimedia class task has no line of its own.
        Fault_Case{Card_Call::JoinProAudio, E_FAIL, 0, nullptr, nullptr},
        Fault_Case{Card_Call::Start, AUDCLNT_E_NOT_INITIALIZED, 12, "Start AUDCLNT_E_NOT_INITIALIZED",
                   "Start AUDCLNT_E_NOT_INITIALIZED"}));

TEST_F(WasapiStream, WithoutDebugModeOnlyTheTitleTellsOfAFailure) {
    card.InjectFault(Card_Call::Initialize, AUDCLNT_E_DEVICE_IN_USE);
    Stream_Thread t;
    Stream_Settings quiet = Settings();
    quiet.debugMode = 0;
    LiveCapture(t, quiet);
    EXPECT_EQ(RunStream(t), 10u);
    EXPECT_EQ(WindowTitle(window), Capture_Error);
    for (int line = 1; line <= 12; ++line) EXPECT_EQ(t.lines.painted[line], 0);
    ExpectAllReleased();
}

TEST_F(WasapiStream, SettingsOutsideTheTablesFailAtTheFormatStep) {
    Stream_Thread capture;
    LiveCapture(capture, Settings(7));  // no such inputs mode
    EXPECT_EQ(RunStream(capture), 10u);
    EXPECT_STREQ(capture.lines.text[6], "Capturing E_INVALIDARG");
    EXPECT_EQ(card.CallCount(Card_Call::IsFormatSupported), 0);

    Stream_Thread render;
    LiveRender(render, Settings(1, 0, 1, 5));  // no such block size
    EXPECT_EQ(RunStream(render), 20u);
    EXPECT_STREQ(render.lines.text[6], "Rendering E_INVALIDARG");
    EXPECT_EQ(WindowTitle(window), Render_Error);
    ExpectAllReleased();
}

TEST_F(WasapiStream, ComApartmentOfTheThreadDecidesLineOne) {
    // A thread already in a multithreaded apartment cannot enter a single-threaded one.
    Stream_Thread inMta;
    LiveCapture(inMta);
    inMta.enterApartment = COINIT_MULTITHREADED;
    EXPECT_EQ(RunStream(inMta), 10u);  // not 0xBAD: its apartment survived
    EXPECT_STREQ(inMta.lines.text[1], "CoInitializeEx RPC_E_CHANGED_MODE");
    EXPECT_EQ(inMta.lines.painted[2], 0);
    EXPECT_EQ(WindowTitle(window), Capture_Error);

    // Already in a single-threaded one: S_FALSE, and the stream goes on.
    SetWindowTextA(window, Window_Title);
    Engine_Running = 1;
    Stream_Thread inSta;
    LiveCapture(inSta);
    inSta.enterApartment = COINIT_APARTMENTTHREADED;
    inSta.context.stopAfter = 5;
    EXPECT_EQ(RunStream(inSta), 10u);
    EXPECT_STREQ(inSta.lines.text[1], "CoInitializeEx S_FALSE");
    EXPECT_STREQ(inSta.lines.text[12], "Start OK");
    EXPECT_EQ(inSta.context.served, 5);
    EXPECT_EQ(WindowTitle(window), Window_Title);
    ExpectAllReleased();
}

// Each wait of a stream for its partner, with the partner never coming: the stream ends in the
// wait's own card time, exactly, and never starts where the wait comes before Start. Each time
// runs from where its wait begins: the render's wait for its capture comes before anything
// else, at the thread's start; a wait at the start gate follows the stream's own ready signal,
// which the card sees set.
enum class Waiter { Live_Capture, Live_Render, Measurement_Capture, Measurement_Render };

struct Partner_Wait_Case {
    const char* name;
    Waiter stream;
    int timing;        // Capture_Timing or Render_Timing of a live stream
    DWORD waitMs;      // the program's wait
    DWORD exitCode;
    int starts;        // Start calls (and Stop calls): 0 where the wait comes before Start
    bool opens;        // false: the stream gives up on its capture before it touches the card
};

TEST_F(WasapiStream, EachWaitForAPartnerThatNeverComesEndsTheStreamInItsOwnTime) {
    const Partner_Wait_Case cases[] = {
        {"live render without its capture", Waiter::Live_Render, 1, 1000, 1, 0, false},
        {"measurement render without its capture", Waiter::Measurement_Render, 1, 1000, 1, 0, false},
        {"live capture, gate before Start", Waiter::Live_Capture, 1, 1000, 10, 0, true},
        {"live capture, Start before the gate", Waiter::Live_Capture, 0, 1000, 10, 1, true},
        {"live render, gate before Start", Waiter::Live_Render, 1, 1000, 20, 0, true},
        {"live render, Start before the gate", Waiter::Live_Render, 0, 1000, 20, 1, true},
        {"MLS capture", Waiter::Measurement_Capture, 1, 2000, 10, 0, true},
        {"room-EQ capture", Waiter::Measurement_Capture, 1, 1000, 10, 0, true},
    };
    std::atomic<Card_Time> signalledAt{-1};
    card.SetSignalProbe([&](HANDLE, Card_Time at) { signalledAt.store(at); });
    // A stream that started where it must not runs its loop for a period only.
    std::atomic<int> stopAtOnce{0};
    for (const Partner_Wait_Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvent(captureReady());
        ResetEvent(renderReady());
        ResetEvent(firstBlock());
        const int startsBefore = card.CallCount(Card_Call::Start), stopsBefore = card.CallCount(Card_Call::Stop);
        const int enumeratorsBefore = card.CallCount(Card_Call::CreateEnumerator);
        Stream_Settings settings = Settings();
        settings.captureTiming = settings.renderTiming = c.timing;
        const Stream_Events e{captureReady(), renderReady(), firstBlock()};
        Stream_Thread t;
        switch (c.stream) {
        case Waiter::Live_Capture: LiveCapture(t, settings, e); break;
        case Waiter::Live_Render: LiveRender(t, settings, e); break;
        case Waiter::Measurement_Capture:
            t.options = MeasurementCaptureOptions(Settings(0, 1), Windows(), e, c.waitMs);
            t.loop = CaptureLoop;
            break;
        case Waiter::Measurement_Render:
            t.options = MeasurementRenderOptions(Settings(0, 1), Windows(), e);
            t.loop = RenderLoop;
            break;
        }
        t.context.running = &stopAtOnce;
        // A render that is to open finds its capture ready; nothing else ever comes.
        if (c.opens && (c.stream == Waiter::Live_Render || c.stream == Waiter::Measurement_Render))
            SetEvent(captureReady());
        signalledAt.store(-1);
        EXPECT_EQ(RunStream(t), c.exitCode);
        EXPECT_EQ(card.CallCount(Card_Call::Start) - startsBefore, c.starts) << "Start calls";
        EXPECT_EQ(card.CallCount(Card_Call::Stop) - stopsBefore, c.starts) << "Stop calls";
        EXPECT_EQ(t.context.served, 0);
        if (!c.opens) {
            EXPECT_EQ(card.CallCount(Card_Call::CreateEnumerator), enumeratorsBefore) << "it touched nothing";
            EXPECT_EQ(t.lines.painted[1], 0);
        }
        const Card_Time waitBegan = c.opens ? signalledAt.load() : t.record.createdAt;
        ASSERT_TRUE(!c.opens || waitBegan >= 0) << "the stream gave its ready signal";
        EXPECT_EQ(CardMs(t.record.endedAt - waitBegan), c.waitMs) << "ms waited";
        EXPECT_EQ(WindowTitle(window), Window_Title);   // no call failed
        ExpectAllReleased();
    }
}

TEST_F(WasapiStream, SecondExclusiveOpenOfAnEndpointIsRefused) {
    // Another program holds the render endpoint.
    IMMDeviceEnumerator* enumerator = nullptr;
    ASSERT_EQ(CreateAudioDeviceEnumerator(&enumerator), S_OK);
    IMMDevice* device = nullptr;
    ASSERT_EQ(enumerator->GetDevice(Render_Id, &device), S_OK);
    IAudioClient* holder = nullptr;
    ASSERT_EQ(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&holder)), S_OK);
    Stream_Format f{};
    RenderStreamFormat(0, 48000, f);
    WAVEFORMATEXTENSIBLE w{};
    w.Format = {WAVE_FORMAT_EXTENSIBLE, f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign,
                f.bitsPerSample, 22};
    w.Samples.wValidBitsPerSample = 24;
    w.dwChannelMask = f.channelMask;
    w.SubFormat = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};  // PCM
    ASSERT_EQ(holder->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 106667, 106667,
                                 &w.Format, nullptr),
              S_OK);

    Stream_Thread render;
    LiveRender(render);
    EXPECT_EQ(RunStream(render), 20u);
    EXPECT_STREQ(render.lines.text[7], "Initialize AUDCLNT_E_DEVICE_IN_USE");
    EXPECT_EQ(WindowTitle(window), Render_Error);

    holder->Release();
    device->Release();
    enumerator->Release();
    ExpectAllReleased();
}

TEST_F(WasapiStream, ABufferOtherThanOneBlockIsRefused) {
    card.SetBufferFramesOverride(500);
    Stream_Thread render;
    LiveRender(render);
    EXPECT_EQ(RunStream(render), 20u);
    EXPECT_STREQ(render.lines.text[10], "GetBufferSize OK, 500 Frames");
    EXPECT_EQ(render.lines.painted[11], 0);
    EXPECT_EQ(card.CallCount(Card_Call::Start), 0);
    EXPECT_EQ(WindowTitle(window), Render_Error);
    ExpectAllReleased();
}

TEST_F(WasapiStream, TableGapsUseTheDeviceMinimumPeriod) {
    // 96000 Hz with 512-frame blocks has no table entry.
    card.SetMinimumPeriod(53333);  // 512 frames at 96 kHz
    Stream_Thread capture;
    LiveCapture(capture, Settings(0, 1, 2, 0));
    capture.context.stopAfter = 20;
    EXPECT_EQ(RunStream(capture), 10u);
    EXPECT_STREQ(capture.lines.text[5], "GetDevicePeriod OK, 5 ms Period");
    EXPECT_STREQ(capture.lines.text[7], "Initialize OK, 53333 Duration");
    EXPECT_STREQ(capture.lines.text[10], "GetBufferSize OK, 512 Frames");
    EXPECT_EQ(capture.context.served, 20);
    EXPECT_EQ(WindowTitle(window), Window_Title);
}

// A device that falls silent: the stream waits its period wait, 1000 ms of card time from its
// Start, and stops.
TEST_F(WasapiStream, StalledDeviceEventsEndTheLoopQuietly) {
    card.StallEvents(eCapture, true);
    Stream_Thread capture;
    LiveCapture(capture);
    EXPECT_EQ(RunStream(capture), 10u);
    const Captured_Stream taken = card.CapturedStreams().at(0);
    EXPECT_EQ(CardMs(taken.stoppedAt - taken.startedAt), 1000.0) << "ms waited for the device";
    EXPECT_EQ(capture.context.served, 0);
    EXPECT_EQ(card.CallCount(Card_Call::Stop), 1);
    EXPECT_EQ(WindowTitle(window), Window_Title);  // status 1460 is no failure
    EXPECT_EQ(Engine_Running.load(), 0);
    ExpectAllReleased();
}

TEST_F(WasapiStream, ALateDirectionStartsItsPeriodsLater) {
    card.DelayStart(eCapture, 5);
    Stream_Thread capture;
    LiveCapture(capture);
    capture.context.stopAfter = 3;
    EXPECT_EQ(RunStream(capture), 10u);
    const std::vector<Captured_Stream> taken = card.CapturedStreams();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].firstFrame, 5 * 512);
    EXPECT_EQ(capture.context.served, 3);
}

TEST_F(WasapiStream, FailedDwmSwitchShowsOnlyWhenTheHandshakeTimesOut) {
    card.InjectFault(Card_Call::DwmSwitch, E_FAIL, eAll, 0, -1);
    // Waiting for the partner before Start: the time-out leaves the switch's result.
    Stream_Settings settings = Settings();
    settings.captureTiming = 1;
    Stream_Thread waiting;
    LiveCapture(waiting, settings, {captureReady(), renderReady(), nullptr});
    // A stream that started all the same would run its loop for ever: it ends after a period.
    waiting.context.stopAfter = 1;
    EXPECT_EQ(RunStream(waiting), 10u);
    EXPECT_EQ(card.CallCount(Card_Call::Start), 0);
    EXPECT_EQ(WindowTitle(window), Capture_Error);

    // Start first: its result replaces the switch's, and the time-out ends quietly.
    SetWindowTextA(window, Window_Title);
    settings.captureTiming = 0;
    Stream_Thread starting;
    LiveCapture(starting, settings, {captureReady(), renderReady(), nullptr});
    starting.context.stopAfter = 1;
    EXPECT_EQ(RunStream(starting), 10u);
    EXPECT_STREQ(starting.lines.text[12], "Start OK");
    EXPECT_EQ(starting.context.served, 0);
    EXPECT_EQ(WindowTitle(window), Window_Title);
    ExpectAllReleased();
}

TEST_F(WasapiStream, SilentPrefillPlaysOneClearedBlockFirst) {
    std::vector<uint8_t> block(136 * 512 + 4096, 0x7F);
    std::vector<int32_t> tone(8 * 512 * 4, 0x1000);
    Stream_Thread wav;
    wav.options = WavRenderOptions(Settings(), Windows(), block.data());
    wav.loop = RenderLoop;
    wav.context.toPlay = &tone;
    // The WAV loop has no partner: it is stopped after four periods.
    Engine_Running = 1;
    card.HoldClockAfter(eRender, 4);
    HANDLE thread = StartStreamThread(card, wav);
    card.ThreadsCreated();
    card.PumpUntilResting("the WAV render's first four periods");
    Engine_Running = 0;
    card.HoldClockAfter(eRender, -1);
    EXPECT_EQ(JoinStream(card, thread, wav), 20u);
    EXPECT_EQ(wav.context.served, 4) << "periods the WAV render answered before its stop";
    EXPECT_EQ(wav.lines.painted[1], 0);  // the WAV stream paints no status lines
    EXPECT_EQ(wav.lines.painted[12], 0);
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], i < 136 * 512 ? 0 : 0x7F) << "byte " << i << " of the pre-fill block";
    const std::vector<Rendered_Stream> played = card.RenderedStreams();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_GE(played[0].Frames(), 2 * 512);
    for (int64_t frame = 0; frame < 512; ++frame)
        ASSERT_EQ(played[0].At(frame, 0), 0) << "frame " << frame << " of the silent pre-fill";
    for (int64_t frame = 512; frame < 1024; ++frame)
        ASSERT_EQ(played[0].At(frame, 7), 0x1000) << "frame " << frame << " of the first written period";
}

// ------------------------------------------------------------------ loop-back

// The sample width, and whose periods come first where both fall at once: the loop-back carries
// what was played at its frame whichever stream's period the card hands out first.
class WasapiLoopback : public WasapiStream, public testing::WithParamInterface<std::tuple<int, EDataFlow>> {};

TEST_P(WasapiLoopback, ImpulsesArriveFrameExact) {
    const int bits24 = std::get<0>(GetParam());
    card.SetMomentOrder(std::get<1>(GetParam()));
    card.AddLoopback(2, 0, {0.0, 0.0, 0.5}, 37);
    card.AddLoopback(5, 1, {1.0}, 0);
    Stream_Thread capture, render;
    LivePair(capture, render, Settings(0, bits24));
    capture.context.stopAfter = 40;
    capture.context.countFrom = &render.context.wrote;

    // Render channel 2 has +2^20 (24-bit) at frame 1000, channel 5 has -2^21 at frame 3000.
    std::vector<int32_t> impulses(8 * 512 * 30, 0);
    impulses[8 * 1000 + 2] = (1 << 20) * 256;
    impulses[8 * 3000 + 5] = -(1 << 21) * 256;
    render.context.toPlay = &impulses;
    RunPair(capture, render);
    // Every period came to both streams, and both answered each: nothing lost, nothing silent.
    EXPECT_EQ(capture.context.counted, 40);
    EXPECT_FALSE(render.context.periodMissed);
    EXPECT_EQ(card.DroppedPackets(), 0);
    EXPECT_EQ(card.SilentPeriods(), 0);

    const Rendered_Stream played = card.RenderedStreams().at(0);
    const Captured_Stream taken = card.CapturedStreams().at(0);
    const int64_t offset = played.firstFrame - taken.firstFrame;  // capture frame of render frame 0
    const int64_t first = offset + 1000 + 37 + 2;
    const int64_t second = offset + 3000;
    const int32_t firstValue = bits24 ? (1 << 19) * 256 : 2048;  // half of 2^20 in 24 or 16 bits
    const int32_t secondValue = bits24 ? -(1 << 21) * 256 : -8192;
    ASSERT_LT(second, static_cast<int64_t>(capture.context.captured.size() / 2));
    for (int64_t j = 0; j < static_cast<int64_t>(capture.context.captured.size() / 2); ++j) {
        ASSERT_EQ(capture.context.captured[2 * j], j == first ? firstValue : 0) << "capture frame " << j << ", left";
        ASSERT_EQ(capture.context.captured[2 * j + 1], j == second ? secondValue : 0)
            << "capture frame " << j << ", right";
    }
}

INSTANTIATE_TEST_SUITE_P(SampleWidthsOrders, WasapiLoopback,
                         testing::Combine(testing::Values(0, 1), testing::Values(eCapture, eRender)));

// Whose periods come first where both fall at once.
class WasapiLoopbackOrder : public WasapiStream, public testing::WithParamInterface<EDataFlow> {
protected:
    void SetUp() override {
        WasapiStream::SetUp();
        card.SetMomentOrder(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, WasapiLoopbackOrder, testing::Values(eCapture, eRender));

TEST_P(WasapiLoopbackOrder, LoopbackFromAChannelOutsideTheRenderStreamIsSilent) {
    card.AddLoopback(-1, 0, {1.0}, 0);
    card.AddLoopback(8, 1, {1.0}, 0);  // the render stream has channels 0..7
    Stream_Thread capture, render;
    LivePair(capture, render, Settings(0, 1));
    capture.context.stopAfter = 10;
    const std::vector<int32_t> loud(8 * 512 * 20, 0x40000000);
    render.context.toPlay = &loud;
    RunPair(capture, render);
    ASSERT_FALSE(capture.context.captured.empty());
    for (size_t i = 0; i < capture.context.captured.size(); ++i)
        ASSERT_EQ(capture.context.captured[i], 0) << "captured sample " << i;
}

// ------------------------------------------------------------------ measurement streams

TEST_F(WasapiStream, MeasurementCaptureEndsQuietlyWhenItsRenderFails) {
    card.InjectFault(Card_Call::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT, eRender);
    Stream_Thread capture, render;
    MeasurementPair(capture, render, 1000, RenderLoop);

    RunPair(capture, render);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_EQ(Render_Running.load(), 0);
    EXPECT_EQ(WindowTitle(window), Render_Error);
    EXPECT_STREQ(capture.lines.text[6], "IsFormatSupported OK");
    EXPECT_STREQ(render.lines.text[6], "IsFormatSupported OK");
    EXPECT_STREQ(render.lines.text[7], "Initialize AUDCLNT_E_UNSUPPORTED_FORMAT");
    EXPECT_STREQ(capture.lines.text[3], "GetDefaultAudioEndpoint OK");
    EXPECT_EQ(capture.lines.painted[12], 0);  // it never started
    EXPECT_EQ(capture.context.served, 0);
    ExpectAllReleased();
}

TEST_P(WasapiLoopbackOrder, MeasurementPairLoopsBackFrameExact) {
    card.AddLoopback(0, 0, {1.0}, 100);  // reference: output 1 straight back
    card.AddLoopback(1, 1, {0.0, -0.5}, 300);  // "microphone": inverted, halved, later
    Stream_Thread capture, render;
    MeasurementPair(capture, render, 2000, PacketRenderLoop);
    capture.context.stopAfter = 26;
    render.context.stopAfter = 20;
    std::vector<int32_t> packets(2 * 1024 * 20, 0);
    packets[2 * 5000] = (1 << 22) * 256;
    packets[2 * 5000 + 1] = (1 << 22) * 256;
    render.context.toPlay = &packets;

    RunPair(capture, render);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_EQ(Render_Running.load(), 0);
    EXPECT_EQ(WindowTitle(window), Window_Title);
    EXPECT_EQ(render.context.served, 20);
    EXPECT_STREQ(render.lines.text[10], "GetBufferSize OK, 1024 Frames");
    EXPECT_EQ(card.DroppedPackets(), 0);
    EXPECT_EQ(card.SilentPeriods(), 0);

    const Rendered_Stream played = card.RenderedStreams().at(0);
    const Captured_Stream taken = card.CapturedStreams().at(0);
    const int64_t offset = played.firstFrame - taken.firstFrame;
    const std::vector<int32_t>& in = capture.context.captured;
    ASSERT_LT(offset + 5000 + 301, static_cast<int64_t>(in.size() / 2));
    for (int64_t j = 0; j < static_cast<int64_t>(in.size() / 2); ++j) {
        ASSERT_EQ(in[2 * j], j == offset + 5100 ? (1 << 22) * 256 : 0) << "capture frame " << j << ", left";
        ASSERT_EQ(in[2 * j + 1], j == offset + 5301 ? -(1 << 21) * 256 : 0) << "capture frame " << j << ", right";
    }
}

}  // namespace

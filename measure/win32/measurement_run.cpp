// measure/win32/measurement_run.cpp — the measurement threads: each is the one stream procedure
// with the measurement options and a packet loop of its own; the pair's window, wait and
// text positions come from the row of its owner.
#include "measure/win32/measurement_run.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/audio_devices.h"
#include "platform/message_box.h"
#include "player/win32/wasapi_stream.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Plays the measurement signal and records the sound card at the same time on two threads while
// the calling thread waits. RunMeasurementPair takes a row of Pairs, creates its two events,
// starts capture and then render, and closes the handles once both have ended. Each thread hands
// RunWasapiStream a packet loop and reports into the row's Measurement_Outcome, which
// MeasurementCompleted judges afterwards. Both pairs share the capture and playback buffers and
// the busy flags, so only one pair can run at a time.
HANDLE Mls_Capture_Ready_Event;
HANDLE Mls_Render_Started_Event;
HANDLE Room_Eq_Capture_Ready_Event;
HANDLE Room_Eq_Render_Started_Event;
HWND Room_Eq_Impulse_Pane;
Measurement_Outcome Mls_Run_Outcome;
Measurement_Outcome Room_Eq_Run_Outcome;

namespace {

// What differs between the two pairs.
struct Pair_Entry {
    // The window and the events are held by address because the table is constant while their
    // values change between runs; they are read when a thread builds its options.
    HWND* textWindow;            // status lines and progress texts
    DWORD renderWaitMs;          // how long the capture waits for the render to start
    int captureTextX;            // "C%d " at (x, 20)
    int renderTextX;             // "R%d " at (x, 20)
    HANDLE* captureReady;
    HANDLE* renderStarted;
    Measurement_Outcome* outcome;
    LPTHREAD_START_ROUTINE captureEntry;
    LPTHREAD_START_ROUTINE renderEntry;
};

const Pair_Entry Pairs[2] = {
    {&Mls_Impulse_Window, 2000, 65, 110, &Mls_Capture_Ready_Event, &Mls_Render_Started_Event, &Mls_Run_Outcome,
     MlsCaptureThread, MlsRenderThread},
    {&Room_Eq_Impulse_Pane, 1000, 70, 110, &Room_Eq_Capture_Ready_Event, &Room_Eq_Render_Started_Event,
     &Room_Eq_Run_Outcome, RoomEqCaptureThread, RoomEqRenderThread},
};

const Pair_Entry& PairOf(Mls_User user) { return Pairs[user == Mls_User::Room_Eq ? 1 : 0]; }

constexpr int Progress_Text_Y = 20;
// A device that keeps signalling without data must not hold the run for ever.
constexpr int Empty_Packet_Limit = Measurement_Capture_Packets;

Stream_Settings MeasurementSettings() {
    Stream_Settings settings;
    settings.samplingIndex = Mls_Rate_Index;
    settings.sample24Bit = Sample_24Bit_Flag;
    settings.debugMode = Wasapi_Debug_Mode;
    return settings;
}

Stream_Windows MeasurementWindows(const Pair_Entry& pair) {
    Stream_Windows windows;
    windows.frame = Frame_Window;
    windows.measurementText = *pair.textWindow;
    return windows;
}

Stream_Events MeasurementEvents(const Pair_Entry& pair) {
    // Copies the handles as they are now, so both events must exist before the thread that calls
    // this is started.
    return Stream_Events{*pair.captureReady, *pair.renderStarted, nullptr};
}

uint64_t CounterNow() {
    LARGE_INTEGER counter;
    AudioThreadCalls().queryCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart);
}

struct Thread_Run {
    const Pair_Entry* pair;
    uint8_t* buffer;        // Mls_Capture_Buffer or Mls_Playback_Buffer
    size_t packetBytes;     // 1024 frames of the stream's own format
};

// The 16 characters suffice for the loops here: the longest text is "C124 ".
void DrawProgress(Wasapi_Stream& s, int x, const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    DrawStreamText(s, x, Progress_Text_Y, text);
}

// Fills one slot of the buffer per delivered packet. The index advances only after a packet has
// been copied and released, so an empty packet retries the same slot and leaves no gap in the
// recording.
void CaptureLoop(Wasapi_Stream& s, void* context) {
    Thread_Run& run = *static_cast<Thread_Run*>(context);
    const int frameBytes = s.options->format.blockAlign;
    int empty = 0;
    for (int i = 0; i < Measurement_Capture_Packets;) {
        // Repeated until the first slot is filled, so the stamp that remains was taken just before
        // the wait that brought the first data. The tick keeps only the low 32 bits of the
        // counter.
        if (i == 0) {
            const uint64_t counter = CounterNow();
            Capture_Counter = counter;
            Capture_Start_Tick = static_cast<uint32_t>(counter);
        }
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            // 1460 is the Windows timeout code stored as a positive number, so FAILED() does not
            // see it and MeasurementCompleted has to compare for it by name. It is written after
            // the stop so that it is the status that remains.
            s.status = 1460;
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
        // The empty-buffer result is a success code, so the FAILED test above lets it through and
        // it needs its own check.
        if (hr == AUDCLNT_S_BUFFER_EMPTY || frames == 0) {
            // The count is never reset, so it is a total for the run rather than a streak. Giving
            // up here sets no error; the run is judged incomplete because capturedPackets stays
            // below 330.
            if (++empty >= Empty_Packet_Limit) {
                StopStream(s);
                return;
            }
            continue;
        }
        // At most the frames delivered; the rest of the packet stays silent.
        const UINT32 taken = frames < Measurement_Packet_Frames ? frames : Measurement_Packet_Frames;
        // Slots are spaced by the full packet size whatever was delivered: with 4-byte frames and
        // 1024 frames a packet, slot 2 starts at byte 8192.
        uint8_t* to = run.buffer + static_cast<size_t>(i) * run.packetBytes;
        std::memcpy(to, data, static_cast<size_t>(taken) * frameBytes);
        std::memset(to + static_cast<size_t>(taken) * frameBytes, 0, run.packetBytes - taken * frameBytes);
        // The whole packet is released, including frames beyond those copied, because WASAPI
        // accepts only the full count or zero.
        hr = s.capture->ReleaseBuffer(frames);
        s.status = hr;
        if (FAILED(hr)) return;
        run.pair->outcome->capturedPackets = ++i;
        // The index has already advanced, hence the minus one. The display passes 100 at the 265th
        // packet and ends at 329 * 100 / 264 = 124.
        DrawProgress(s, run.pair->captureTextX, "C%d ", (i - 1) * 100 / 264);
    }
    StopStream(s);
}

// Hands over one packet, counts it, then waits for the device before the next. The count therefore
// includes a packet whose wait then timed out, and the status is what reveals that case.
void RenderLoop(Wasapi_Stream& s, void* context) {
    Thread_Run& run = *static_cast<Thread_Run*>(context);
    for (int i = 0; i < Measurement_Render_Packets; ++i) {
        if (i == 0) {
            const uint64_t counter = CounterNow();
            Render_Counter = counter;
            Render_Start_Tick = static_cast<uint32_t>(counter);
        }
        BYTE* data = nullptr;
        HRESULT hr = s.render->GetBuffer(s.bufferFrames, &data);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        const size_t deviceBytes = static_cast<size_t>(s.bufferFrames) * s.options->format.blockAlign;
        // Copies the smaller of the two sizes, so neither the source slot nor the device buffer is
        // overrun.
        std::memcpy(data, run.buffer + static_cast<size_t>(i) * run.packetBytes,
                    run.packetBytes < deviceBytes ? run.packetBytes : deviceBytes);
        hr = s.render->ReleaseBuffer(s.bufferFrames, 0);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        run.pair->outcome->renderedPackets = i + 1;
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = 1460;
            return;
        }
        // The last packet shows 255 * 100 / 256 = 99; this display never reaches 100.
        DrawProgress(s, run.pair->renderTextX, "R%d ", i * 100 / 256);
    }
    // The last packet sounds from the event that ended the last wait: a Stop now would cut it.
    PlayOutAndStopStream(s);
}

DWORD RunCapture(const Pair_Entry& pair) {
    Wasapi_Stream_Options options =
        MeasurementCaptureOptions(MeasurementSettings(), MeasurementWindows(pair), MeasurementEvents(pair),
                                  pair.renderWaitMs);
    // The stream procedure writes its closing status through this pointer; the outcome is a
    // global, so it outlives the thread.
    options.finalStatus = &pair.outcome->captureStatus;
    Thread_Run run{&pair, Mls_Capture_Buffer,
                   static_cast<size_t>(Measurement_Packet_Frames) * options.format.blockAlign};
    if (!run.buffer) options.format = Stream_Format{};
    return RunWasapiStream(options, CaptureLoop, &run);
}

DWORD RunRender(const Pair_Entry& pair) {
    Wasapi_Stream_Options options =
        MeasurementRenderOptions(MeasurementSettings(), MeasurementWindows(pair), MeasurementEvents(pair));
    options.finalStatus = &pair.outcome->renderStatus;
    Thread_Run run{&pair, Mls_Playback_Buffer,
                   static_cast<size_t>(Measurement_Packet_Frames) * options.format.blockAlign};
    if (!run.buffer) options.format = Stream_Format{};
    return RunWasapiStream(options, RenderLoop, &run);
}

// Auto-reset and initially unsignalled: one successful wait consumes the signal, and nothing
// carries over from an earlier run.
HANDLE SystemCreateEvent() { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }

HANDLE SystemCreateThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    return AudioThreadCalls().createThread(entry, parameter);
}

const Measurement_Run_Calls System_Run_Calls = {SystemCreateEvent, SystemCreateThread};
const Measurement_Run_Calls* Run_Calls = &System_Run_Calls;

// Takes the handle by reference so that the global event variables read null again between runs.
void CloseRunHandle(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// Waits until a thread of the run has ended, letting through meanwhile the messages other
// threads send to this one: a stream that fails sets its window's title, and that call waits
// for this thread. Posted messages (the user's clicks) wait until the run is over.
void WaitForRunThread(HANDLE thread) {
    if (!thread) return;
    // The result one past the first handle means a sent message is pending. Any other result, be
    // it the thread's end or a failed wait, leaves the loop.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        // Peeking is enough to have pending sent messages delivered to their window procedures;
        // with PM_NOREMOVE the posted queue stays as it was.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void RefuseRun(HWND dialog, const char* text) {
    SxMessageBox(dialog, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}

}  // namespace

DWORD WINAPI MlsCaptureThread(LPVOID) { return RunCapture(Pairs[0]); }
DWORD WINAPI MlsRenderThread(LPVOID) { return RunRender(Pairs[0]); }
DWORD WINAPI RoomEqCaptureThread(LPVOID) { return RunCapture(Pairs[1]); }
DWORD WINAPI RoomEqRenderThread(LPVOID) { return RunRender(Pairs[1]); }

// The packet counts are needed beside the statuses: a capture that gave up on empty packets can
// end with a success status and, say, 200 of 330 packets.
bool MeasurementCompleted(const Measurement_Outcome& o) {
    return o.started && o.capturedPackets == Measurement_Capture_Packets &&
           o.renderedPackets == Measurement_Render_Packets && o.captureStatus >= 0 && o.captureStatus != 1460 &&
           o.renderStatus >= 0 && o.renderStatus != 1460;
}

void SetMeasurementRunCalls(const Measurement_Run_Calls* calls) { Run_Calls = calls ? calls : &System_Run_Calls; }

bool RunLiveMeasurement(Mls_User user, HWND dialog) {
    if (!EnsureMlsCaptureBuffers()) {
        RefuseRun(dialog, "No memory for the measurement buffers.");
        return false;
    }
    // Comes after the buffers are ensured and before the run, which only plays what is already in
    // the playback buffer.
    GenerateMlsSignal(Mls_Order);
    const Measurement_Outcome outcome = RunMeasurementPair(user, dialog);
    if (MeasurementCompleted(outcome)) return true;
    if (outcome.started) RefuseRun(dialog, "The measurement did not complete: nothing was measured.");
    return false;
}

Measurement_Outcome RunMeasurementPair(Mls_User user, HWND dialog) {
    const Pair_Entry& pair = PairOf(user);
    Measurement_Outcome& outcome = *pair.outcome;
    // Both statuses start as failures, so a thread that never gets to report cannot pass for a
    // good one.
    outcome = Measurement_Outcome{0, 0, E_FAIL, E_FAIL, 0};
    // A thread of the last run (playback or measurement) still holds the endpoints.
    if (Engine_Running.load() || Render_Running.load()) {
        RefuseRun(dialog, "The sound card is still in use: stop playback and try again.");
        return outcome;
    }
    if (!Mls_Capture_Buffer || !Mls_Playback_Buffer) {
        RefuseRun(dialog, "No memory for the measurement buffers.");
        return outcome;
    }
    std::memset(Mls_Capture_Buffer, 0, Mls_Capture_Bytes);

    // Set before the threads exist: each thread clears its flag when it ends, and setting it later
    // could overwrite that and leave the card marked busy.
    Engine_Running.store(1);
    Render_Running.store(1);
    *pair.renderStarted = Run_Calls->createEvent();
    *pair.captureReady = *pair.renderStarted ? Run_Calls->createEvent() : nullptr;
    // Each step is tried only if the one before succeeded, so a failed event means no threads and
    // a failed capture thread means no render thread.
    HANDLE capture = nullptr, render = nullptr;
    if (*pair.captureReady) capture = Run_Calls->createThread(pair.captureEntry, dialog);
    if (capture) render = Run_Calls->createThread(pair.renderEntry, dialog);
    AudioThreadCalls().threadsCreated();
    // Nobody clears the flag of a thread that did not start.
    if (!capture) Engine_Running.store(0);
    if (!render) Render_Running.store(0);
    outcome.started = capture && render;

    // Both waits must finish before anything is closed, since the threads still use the events. A
    // null handle returns at once, which covers a thread that did not start.
    WaitForRunThread(capture);
    WaitForRunThread(render);

    CloseRunHandle(capture);
    CloseRunHandle(render);
    CloseRunHandle(*pair.renderStarted);
    CloseRunHandle(*pair.captureReady);
    if (!outcome.started) RefuseRun(dialog, "Unable to start the measurement threads.");
    return outcome;
}

// tests/win32/support/virtual_sound_card.h — an in-process sound card for the Win32 tests.
//
// It implements the WASAPI interfaces the program uses (IMMDeviceEnumerator,
// IMMDeviceCollection, IMMDevice, IPropertyStore, IAudioClient, IAudioCaptureClient,
// IAudioRenderClient) and, once installed, is what platform/audio_devices hands out. It
// accepts exclusive, event-driven PCM streams (16/16 or 32/24, any channel mask; render
// packets of the whole buffer only, as the system demands of such streams), paces
// every stream from one clock of its own, loops render channels back to capture channels
// through impulse responses, records everything rendered, and fails any call on request.
//
// Card time is counted in frames at the rate of the streams (all open streams share one
// rate). A stream started at card frame S ticks at S + P, S + 2P, ... (P = its buffer
// frames); at each tick the card moves one period and signals the stream's event:
//   render:  the oldest P released frames start to sound at the tick's frame;
//   capture: the P frames sounding in [tick - P, tick) become one packet to read.
// So render frame i (counting every released frame, a pre-fill first) sounds at
// Rendered_Stream::firstFrame + i, and capture frame j was taken at
// Captured_Stream::firstFrame + j. A loop-back route (r -> c, h, L) makes capture channel c
// at card frame t the sum over k of h[k] * render channel r at t - L - k, scaled to full
// range, rounded and clipped to the capture format (16-bit, or 24 valid bits in 32).
// The performance counter of the measurement threads (Audio_Thread_Calls::queryCounter) reads
// card time too: the counter at the card's construction plus the current card frame / rate.
//
// A test sets it up before it starts any stream thread:
//   Virtual_Sound_Card card;                                   // no endpoints yet
//   card.AddEndpoint(eCapture, L"{cap}", L"Line In", DEVICE_STATE_ACTIVE, 12);
//   card.AddEndpoint(eRender, L"{ren}", L"Outputs", DEVICE_STATE_ACTIVE, 16);
//   card.SetFastMode(true);                                    // lockstep, for exact data
//   card.AddLoopback(0, 0, {1.0}, 0);                          // output 1 into input 1
//   card.Install();                                            // the program now sees it
//   ... list the endpoints (or StorePreferredEndpointId), run the threads, join them ...
//   card.RenderedStreams()[0].At(frame, channel);              // what output `channel` played
// The card uninstalls itself when it goes out of scope; a stream still holding its objects
// then simply gets no more periods.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hang_guard.h"

// Calls into which a fault can be injected.
enum class Card_Call {
    CreateEnumerator,      // the seam's CreateAudioDeviceEnumerator (step 2)
    EnumAudioEndpoints,
    GetDevice,
    GetDefaultAudioEndpoint,
    GetCount,
    Item,
    GetId,
    OpenPropertyStore,
    GetValue,
    Activate,
    GetDevicePeriod,
    IsFormatSupported,
    Initialize,
    SetEventHandle,
    GetBufferSize,
    GetService,
    Start,
    Stop,
    CaptureGetBuffer,
    CaptureReleaseBuffer,
    RenderGetBuffer,
    RenderReleaseBuffer,
    CreateDeviceEvent,     // the stream procedure's event: fails with a null handle
    JoinProAudio,          // fails with a null task handle
    DwmSwitch,             // returns the injected result
    Count
};

// Everything one render stream played, from its first released frame on.
struct Rendered_Stream {
    std::wstring endpointId;
    int channels = 0;
    int bitsPerSample = 0;        // container: 16 or 32
    int rate = 0;
    int periodFrames = 0;
    int64_t firstFrame = -1;      // card frame at which render frame 0 sounded (-1: none yet)
    int underruns = 0;            // ticks that found less than a period after the first data
    int64_t playedFrames = 0;     // released frames that sounded (not the silence of an underrun)
    bool truncated = false;       // the recording limit was reached
    int stopOrder = 0;            // 1 for the first stream of the card stopped, 2 the next, ... (0: running)
    int probeAtStart = -1;        // the start probe's value at this stream's Start (-1: no probe)
    int probeAtStop = -1;         // the stop probe's value at this stream's Stop (-1: no probe, or running)
    std::vector<int32_t> samples; // interleaved container values (16-bit ones sign-extended)

    int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    int32_t At(int64_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// What one capture stream delivered.
struct Captured_Stream {
    std::wstring endpointId;
    int channels = 0;
    int bitsPerSample = 0;
    int rate = 0;
    int periodFrames = 0;
    int64_t firstFrame = -1;      // card frame of capture frame 0
    int64_t framesDelivered = 0;  // frames made available (read or not)
    int overruns = 0;             // packets dropped because the reader fell behind
    int stopOrder = 0;            // as Rendered_Stream::stopOrder
    int probeAtStart = -1;        // as Rendered_Stream::probeAtStart
    int probeAtStop = -1;         // as Rendered_Stream::probeAtStop
};

class Virtual_Sound_Card {
public:
    Virtual_Sound_Card();
    ~Virtual_Sound_Card();  // uninstalls and stops the clock
    Virtual_Sound_Card(const Virtual_Sound_Card&) = delete;
    Virtual_Sound_Card& operator=(const Virtual_Sound_Card&) = delete;

    // Makes this card the program's enumerator and thread calls (one card at a time).
    void Install();
    void Uninstall();

    // Endpoints, listed in the order added. flow: eCapture or eRender.
    void AddEndpoint(EDataFlow flow, const std::wstring& id, const std::wstring& name,
                     DWORD state = DEVICE_STATE_ACTIVE, int maxChannels = 16);
    void ClearEndpoints();

    // Timing. Minimum period reported by GetDevicePeriod (default 30000 = 3 ms).
    void SetMinimumPeriod(REFERENCE_TIME period);
    // Fast mode: the clock does not wait for the wall clock; it moves to the next tick as soon
    // as every running stream has answered its last event (or after serviceWaitMs).
    void SetFastMode(bool fast, DWORD serviceWaitMs = 250);
    // Fast mode: each tick's render event is withheld until `published()` (blocks the program
    // has handed to its render side) reaches the packets the capture streams delivered so far,
    // or `waitMs` passed (the streams' answers are awaited as long). A program that captures,
    // processes and renders on one tick then renders the block of that tick, deterministically.
    // While a render stream is open but not yet started, the capture gets each packet as soon
    // as the program has published the last, until `startBlocks` blocks are published (those
    // the render's start waits for: the first block, or the pre-roll's N + 2), and from then on
    // only once per `waitMs`: a render that a busy machine wakes late to start then finds its
    // queue as the pre-roll left it, not overfilled, while the capture's own 1000 ms period
    // waits still see periods come. The render's start wait costs only the program's own work
    // on those blocks. An empty function switches all this off.
    void SetRenderWaitsForCapture(std::function<int64_t()> published, int64_t startBlocks = 0, DWORD waitMs = 900);
    // Fast mode: no answer is given up on. The clock moves on only once every ticking stream has
    // answered its last event and a withheld render event has its block, however long the
    // program takes: no packet is dropped and no period is filled with silence because the
    // program was late. A stream that stops answering without stopping holds the card (the
    // program's own waits then decide). The wait for a render that is open but not yet started
    // stays the service wait.
    void WaitForEveryAnswer(bool wait);
    // Fast mode: once a started stream of `flow` has ticked `periods` periods since its Start,
    // the clock holds (no stream ticks) until the limit is raised; -1 (the default) holds never.
    // A test reads what the program did with exactly those periods, without racing the clock.
    void HoldClockAfter(EDataFlow flow, int64_t periods);
    // Read at each started stream's Stop, with the card's lock held (it must not call the card),
    // and kept as the stream's probeAtStop: what the program had done when it stopped a stream,
    // say its run flag, whatever the threads' timing.
    void SetStopProbe(std::function<int()> probe);
    // Read likewise at each stream's Start and kept as its probeAtStart: what had happened when the
    // program started a stream, say whether the event its start waits for had been set.
    void SetStartProbe(std::function<int()> probe);
    // Called on the program's thread right before it sets a start hand-shake's event (a stream's
    // ready signal, the first block's event), with the event, outside the card's lock: what the
    // program had done when it let its partner go, read in that very order.
    void SetSignalProbe(std::function<void(HANDLE event)> probe);
    // Buffer frames that Initialize grants whatever the duration (0: the duration's frames).
    void SetBufferFramesOverride(UINT32 frames);

    // Loop-back. impulse[k] is the gain at delay latencyFrames + k frames.
    void AddLoopback(int renderChannel, int captureChannel, std::vector<double> impulse,
                     int latencyFrames);
    void ClearLoopback();
    // A signal source: source(c, j) (full scale 1.0) is added to capture channel c at capture
    // frame j of every capture stream, after any loop-back, before the rounding and clipping
    // to the capture format. It runs on the card's clock: it must not call the card.
    void SetCaptureSignal(std::function<double(int captureChannel, int64_t frame)> source);

    // Faults: the call (from streams of `flow`, eAll = any) fails with `result` after
    // `skipCalls` matching calls succeeded, `times` times (-1 = from then on).
    void InjectFault(Card_Call call, HRESULT result, EDataFlow flow = eAll, int skipCalls = 0,
                     int times = 1);
    void ClearFaults();
    // Stalled streams of `flow` neither move data nor get events until released.
    void StallEvents(EDataFlow flow, bool stalled);
    // Streams of `flow` started from now on begin ticking `periods` periods after Start.
    void DelayStart(EDataFlow flow, int periods);
    // A capture and a render stream start on one tick: the first of them to call Start is
    // held (no ticks, no data) until a stream of the other flow starts, and both then begin
    // at the same card frame. Render frame 0 thus sounds one period after capture frame 0,
    // whatever the threads' timing. Start the pair's streams with this set.
    void StartPairsTogether(bool together);
    // Render samples kept per stream (default 16M samples); later ones are dropped. Once set,
    // each render stream reserves the whole limit when it starts.
    void SetRecordingLimit(int64_t samples);

    // Results.
    std::vector<Rendered_Stream> RenderedStreams() const;   // oldest first
    std::vector<Captured_Stream> CapturedStreams() const;
    // Over every stream so far: capture packets dropped (overruns) and render periods filled
    // with silence after the first data (underruns).
    int DroppedPackets() const;
    int SilentPeriods() const;
    // Fast mode: looks of the clock that held for an answer (or a withheld render event's block)
    // already overdue past the wait after which the card would otherwise tick on. Each is the
    // card's own decision to keep a period for a late program.
    int OverdueHolds() const;
    int CallCount(Card_Call call) const;
    int LiveObjects() const;       // COM objects of this card not yet released
    int InitializedClients() const;  // audio clients holding an endpoint

    struct State;  // the card's insides (the .cpp)

private:
    std::shared_ptr<State> state_;
};

// Conveniences of the audio tests. A stream thread sets window titles with SetWindowText,
// which waits for the window's own thread: a test that owns windows pumps while it waits.
HWND CreateAudioTestWindow(const char* title);       // visible, 800 x 400, white
// Waits for `thread`, pumping, and returns its exit code; a thread that has not ended within
// `deadlineMs` ends the test program, naming `what` (support/hang_guard.h).
DWORD JoinThreadPumping(HANDLE thread, const std::string& what, DWORD deadlineMs = Hang_Guard_Ms);
void PumpMessagesFor(DWORD milliseconds);
std::string WindowTitle(HWND window);

// tests/win32/support/virtual_sound_card.h — an in-process sound card for the Win32 tests.
//
// It implements the WASAPI interfaces the program uses (IMMDeviceEnumerator,
// IMMDeviceCollection, IMMDevice, IPropertyStore, IAudioClient, IAudioCaptureClient,
// IAudioRenderClient) and the audio threads' calls of platform/audio_devices.h; once installed
// it is what the program gets. It accepts exclusive, event-driven PCM streams (16/16 or 32/24,
// any channel mask; render packets of the whole buffer only, as the system demands of such
// streams), loops render channels back to capture channels through impulse responses, records
// everything rendered, and fails any call on request.
//
// One clock, the card's. Card time (Card_Time) is the only time the audio threads of the
// program live in: the stream threads, the measurement threads and the engine's workers, each
// counted by the card from its creation (the program creates them through the seam) to its
// end. Every timed wait of such a thread, every reading of its counter and every tick of a
// stream is in card time, and card time moves only when every counted thread waits in the
// seam (a device period, a partner's signal, a start gate, a worker's wake-up, the producer's
// spin); the thread that creates the threads of a run counts as running until it has created
// them all. It then jumps to the next moment anything is due: a stream's period or the end of a
// wait, whichever comes first. A counted thread that runs, or is blocked anywhere else, holds
// the clock still; how long a thread works does not show in card time: the card records it on
// the wall clock, stretch by stretch (Work), for the benchmark that runs the program's threads on
// the card. A thread woken by the card, or by an event set through the seam, counts as running
// until it waits again. A moment's periods wake one flow's threads at a time, but a thread that
// sets an event through the seam lets its waiter run at once beside it: the engine's workers run
// beside their producer (which counts as waiting while it spins), and the live render, let go by
// the first block's event, beside the capture finishing that block. How threads share their
// buffers while they run together is tested natively, on threads of their own (the render queue,
// the direct hand-over, the workers' hand-over, under ThreadSanitizer too).
//
// Once started, a stream gets a period every device period of card time, whatever the program
// does, and it is as strict as a real exclusive-mode device. A render stream that has not written
// its next period by then underruns (Rendered_Stream::underruns). A capture holds what a real
// device with a one-period buffer holds: the packet handed out and the one being filled. When a
// packet is complete while the one before is still unread, one of them is lost
// (Captured_Stream::overruns): the older, or the new one where the reader holds the older at
// that moment; the next packet read carries AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY. A capture
// packet's data is there only from GetBuffer to ReleaseBuffer: the release overwrites it. A
// render period is recorded as it begins to sound, and a Stop cuts the period that sounds at
// that moment: what of it had not sounded leaves the recording and playedFrames
// (Rendered_Stream::cutFrames), and what the program had released behind it never sounds
// (Rendered_Stream::unplayedFrames).
// What is due at one moment is handed out in waves, each only once every counted thread waits
// again: the periods of one flow, then the other's, then the waits that end by time-out. Which
// flow comes first at a moment where a capture's and a render's periods both fall (a shared
// moment) is the test's to set (SetMomentOrder): always the captures (the default) or always the
// renders, alternately, or pseudo-randomly from a seed, moment by moment, as a real card's order
// changes whenever a thread wakes late. The card records each shared moment and whose periods
// came first there (SharedMoments), and counts the changes (MomentOrderChanges), so that a test
// computes what the program must do from the order it was given. So a program that captures,
// processes and renders on one period gets the order of each moment exactly, whatever the
// machine does, and a test runs every order where a real card could give any.
//
// A stream started at card time t begins at the next frame boundary S (plus any DelayStart)
// and ticks at S + P, S + 2P, ... (P = its buffer frames):
//   render:  the oldest P released frames start to sound at the tick's frame;
//   capture: the P frames sounding in [tick - P, tick) become one packet to read.
// Card frames are card time in frames of the streams' rate (all open streams share one rate).
// So render frame i (counting every released frame, a pre-fill first) sounds at card frame
// Rendered_Stream::firstFrame + i, and capture frame j was taken at Captured_Stream::firstFrame
// + j. A loop-back route (r -> c, h, L) makes capture channel c at card frame t the sum over k
// of h[k] * render channel r at t - L - k, scaled to full range, rounded and clipped to the
// capture format (16-bit, or 24 valid bits in 32). The counter (Audio_Thread_Calls::
// queryCounter) reads the performance counter at the card's construction plus card time.
//
// A test sets it up before it starts any stream thread:
//   Virtual_Sound_Card card;                                   // no endpoints yet
//   card.AddEndpoint(eCapture, L"{cap}", L"Line In", DEVICE_STATE_ACTIVE, 12);
//   card.AddEndpoint(eRender, L"{ren}", L"Outputs", DEVICE_STATE_ACTIVE, 16);
//   card.AddLoopback(0, 0, {1.0}, 0);                          // output 1 into input 1
//   card.Install();                                            // the program now sees it
//   card.HoldClockAfter(eCapture, 100);                        // 100 capture periods, then hold
//   ... start the program's threads, card.PumpUntilResting("the 100 periods"), look ...
//   card.RenderedStreams()[0].At(frame, channel);              // what output `channel` played
// A test that lets the UI run while streams run sets how much card time it lets pass (a hold),
// so that what it reads is final. The card uninstalls itself when it goes out of scope; a
// thread still waiting on it then gets its time-out at once and the system's calls after.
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
#include "platform/audio_devices.h"

// Card time, in units that count whole frames at 44.1, 48 and 96 kHz and whole milliseconds.
using Card_Time = int64_t;
constexpr Card_Time Card_Time_Per_Second = 14112000;
constexpr Card_Time Card_Time_Per_Ms = Card_Time_Per_Second / 1000;
inline double CardMs(Card_Time t) { return static_cast<double>(t) / Card_Time_Per_Ms; }
// Card time of `frames` frames at `rate` Hz (44100, 48000 or 96000).
inline Card_Time CardFrames(int64_t frames, int rate) { return frames * (Card_Time_Per_Second / rate); }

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
    Card_Time startedAt = -1;     // card time of its Start (after any StartLate)
    Card_Time stoppedAt = -1;     // card time of its Stop (-1: running)
    int64_t firstFrame = -1;      // card frame at which render frame 0 sounded (-1: none yet)
    int underruns = 0;            // ticks that found less than a period after the first data
    int64_t playedFrames = 0;     // released frames that sounded (not the silence of an underrun)
    int64_t cutFrames = 0;        // frames of the period sounding at its Stop that the Stop cut
    bool cutSounded = false;      // whether any of them held anything but silence
    int64_t unplayedFrames = 0;   // released frames waiting behind the sounding period at its Stop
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
    Card_Time startedAt = -1;     // as Rendered_Stream::startedAt
    Card_Time stoppedAt = -1;
    int64_t firstFrame = -1;      // card frame of capture frame 0
    int64_t framesDelivered = 0;  // frames made available (read or not)
    int overruns = 0;             // packets lost because the reader fell behind
    int stopOrder = 0;            // as Rendered_Stream::stopOrder
    int probeAtStart = -1;        // as Rendered_Stream::probeAtStart
    int probeAtStop = -1;         // as Rendered_Stream::probeAtStop
};

// One audio thread the card counted, from its creation to its end.
struct Card_Thread_Record {
    DWORD id = 0;                 // the system's, which it can give an ended thread's successor
    size_t ordinal = 0;           // its place among the threads the card counted, oldest 0: its own
    LPTHREAD_START_ROUTINE entry = nullptr;  // nullptr: a test's own thread (CountThisThread)
    Card_Time createdAt = 0;
    Card_Time endedAt = -1;       // when it ended, or left the card's threads (-1: counted still)
    bool left = false;            // it left before its end (Audio_Thread_Calls::leaveAudioWork)
    bool creator = false;         // a thread that created the threads of a run, counted until it
                                  // had created them all (Audio_Thread_Calls::threadsCreated)
    DWORD exitCode = 0;           // once ended
    bool waits = false;           // it waits in the seam (or spins) as the record is read
};

// What card time can do as the card stands: the one state of its clock.
enum class Card_Motion {
    Running,  // a counted thread runs: time stands until it waits
    Due,      // every counted thread waits and something is due: time moves to it
    Held,     // every counted thread waits, and what is due next lies past a hold
    Stuck,    // every counted thread waits for something that nothing due can bring
    Idle,     // no counted thread
};
inline bool Moves(Card_Motion motion) { return motion == Card_Motion::Running || motion == Card_Motion::Due; }

// What ended a counted thread's wait in the seam.
enum class Card_Wake {
    Ready,    // what it waited for was there when it began to wait
    Period,   // a stream's period set the event it waited for
    Event,    // a thread set it through the seam
    TimeOut,  // its time ran out
};

// How the card orders the periods of a capture and a render that fall on one moment.
struct Card_Moment_Order {
    enum Kind {
        Always,       // `first`'s periods at every shared moment
        Alternating,  // `first`'s at the first shared moment, the other's at the next, and so on
        Seeded,       // at shared moment n (0: the first), the flow a hash of `seed` and n picks
    };
    Kind kind = Always;
    EDataFlow first = eCapture;
    uint32_t seed = 0;

    static Card_Moment_Order First(EDataFlow flow) { return {Always, flow, 0}; }
    static Card_Moment_Order Alternate(EDataFlow flow = eCapture) { return {Alternating, flow, 0}; }
    static Card_Moment_Order FromSeed(uint32_t seed) { return {Seeded, eCapture, seed}; }
    // "captures first", "renders first", "alternating, captures first at the first",
    // "seeded, seed 1234": for a test's trace, which names the seed of an order that failed.
    std::string Name() const;
};

// A moment at which a capture's and a render's periods were both handed out, and whose first.
struct Card_Shared_Moment {
    Card_Time at;
    EDataFlow first;
};

// One stretch of a counted thread's work: from leaving one wait in the seam, the card's lock
// released, to entering the next, on the wall clock (card time stands still meanwhile). The
// producer's spin for its workers is part of its stretch: it is the block's work, done by helpers.
struct Card_Work {
    Card_Time at;      // card time of the moment it began
    Card_Wake after;   // what ended the wait it began with
    double seconds;    // wall time it took
};

// The shared moment of `moments` at card time `at` (nullptr: none fell there).
inline const Card_Shared_Moment* SharedMomentAt(const std::vector<Card_Shared_Moment>& moments, Card_Time at) {
    for (const Card_Shared_Moment& m : moments)
        if (m.at == at) return &m;
    return nullptr;
}

class Virtual_Sound_Card {
public:
    Virtual_Sound_Card();
    ~Virtual_Sound_Card();  // uninstalls, ends every wait still on it and joins the threads it started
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
    Card_Time Now() const;
    // Once a started stream of `flow` has ticked `periods` periods since its Start, card time
    // moves no further (what is due at that moment still happens) until the limit is raised;
    // -1 (the default) holds never. A test reads what the program did with exactly those periods.
    void HoldClockAfter(EDataFlow flow, int64_t periods);
    Card_Motion Motion() const;
    // Pumps this thread's messages until card time cannot move (held, stuck or idle), and returns
    // the motion it found. Card time that stands still for the hang guard's time while it could
    // move ends the test program, naming `what`.
    Card_Motion PumpUntilResting(const std::string& what);

    // Streams of `flow` started from now on begin ticking `periods` periods after Start.
    void DelayStart(EDataFlow flow, int periods);
    // A stream of `flow` that calls Start from now on is held in it for `frames` frames of card
    // time before it starts, as a real card's streams start apart: the calling thread waits inside
    // Start meanwhile (a wait of the card), and Start returns when the stream has started.
    void StartLate(EDataFlow flow, int64_t frames);
    // Whose periods come first when a capture's and a render's fall on one moment: always
    // `first` (eCapture, the default, or eRender), or an order that changes from moment to moment.
    // On a real card either can, and it changes. Setting an order starts a new record.
    void SetMomentOrder(EDataFlow first);
    void SetMomentOrder(const Card_Moment_Order& order);
    // Every shared moment since the order was last set, oldest first, and how many of them had
    // another flow first than the shared moment before.
    std::vector<Card_Shared_Moment> SharedMoments() const;
    int MomentOrderChanges() const;
    // Stalled streams of `flow` neither move data nor get events until released.
    void StallEvents(EDataFlow flow, bool stalled);
    // Render samples kept per stream (default 16M samples); later ones are dropped. Once set,
    // each render stream reserves the whole limit when it starts.
    void SetRecordingLimit(int64_t samples);

    // The audio threads. StartThread creates a thread as the program's createThread does, for a
    // test that runs a stream procedure itself, and ThreadsCreated says, as the program does,
    // that the threads of a run are all there: until then a creator that no card counts is
    // counted as running. A test that stands in for one of the program's threads waits and sets
    // events as the program does, through the seam (AudioThreadCalls().wait and .setEvent).
    HANDLE StartThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter);
    void ThreadsCreated();
    // The calling thread counts among the audio threads while the object lives.
    class Counted_Thread {
    public:
        explicit Counted_Thread(Virtual_Sound_Card& card);
        ~Counted_Thread();
        Counted_Thread(const Counted_Thread&) = delete;
        Counted_Thread& operator=(const Counted_Thread&) = delete;

    private:
        std::shared_ptr<void> self_;
    };
    std::vector<Card_Thread_Record> Threads() const;   // oldest first
    // The record of the last thread counted that runs `entry` (id 0: none).
    Card_Thread_Record LastThread(LPTHREAD_START_ROUTINE entry) const;
    // Milliseconds of card time the last thread that runs `entry` lived, from its creation to its
    // end: the length of its wait, for a thread that waits once and ends.
    double LastThreadMs(LPTHREAD_START_ROUTINE entry) const;
    // The stretches of work of the thread `threadId` (Card_Thread_Record::id), oldest first: of the
    // last thread counted with that id.
    std::vector<Card_Work> Work(DWORD threadId) const;
    // The stretches of work of the thread of `record` (by its ordinal), oldest first: what reads
    // many threads' work keys them so, since the system can give an ended thread's id to a later one.
    std::vector<Card_Work> Work(const Card_Thread_Record& record) const;

    // Read at each started stream's Stop, with the card's lock held (it must not call the card),
    // and kept as the stream's probeAtStop: what the program had done when it stopped a stream,
    // say its run flag.
    void SetStopProbe(std::function<int()> probe);
    // Read likewise at each stream's Start and kept as its probeAtStart: what had happened when the
    // program started a stream, say whether the event its start waits for had been set.
    void SetStartProbe(std::function<int()> probe);
    // Called on the program's thread right before it sets an event through the seam (a stream's
    // ready signal, the first block's event, a worker's wake-up), with the event and the card's
    // time, outside the card's lock: what the program had done when it let a partner go.
    void SetSignalProbe(std::function<void(HANDLE event, Card_Time at)> probe);
    // Buffer frames that Initialize grants whatever the duration (0: the duration's frames).
    void SetBufferFramesOverride(UINT32 frames);

    // Loop-back. impulse[k] is the gain at delay latencyFrames + k frames.
    void AddLoopback(int renderChannel, int captureChannel, std::vector<double> impulse,
                     int latencyFrames);
    void ClearLoopback();
    // A signal source: source(c, j) (full scale 1.0) is added to capture channel c at capture
    // frame j of every capture stream, after any loop-back, before the rounding and clipping
    // to the capture format. It runs under the card's lock: it must not call the card.
    void SetCaptureSignal(std::function<double(int captureChannel, int64_t frame)> source);

    // Faults: the call (from streams of `flow`, eAll = any) fails with `result` after
    // `skipCalls` matching calls succeeded, `times` times (-1 = from then on).
    void InjectFault(Card_Call call, HRESULT result, EDataFlow flow = eAll, int skipCalls = 0,
                     int times = 1);
    void ClearFaults();

    // Results.
    std::vector<Rendered_Stream> RenderedStreams() const;   // oldest first
    std::vector<Captured_Stream> CapturedStreams() const;
    // Over every stream so far: capture packets lost (overruns) and render periods filled
    // with silence after the first data (underruns).
    int DroppedPackets() const;
    int SilentPeriods() const;
    int CallCount(Card_Call call) const;
    int LiveObjects() const;       // COM objects of this card not yet released
    int InitializedClients() const;  // audio clients holding an endpoint

    struct State;  // the card's insides (the .cpp)

private:
    std::shared_ptr<State> state_;
};

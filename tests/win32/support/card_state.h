// tests/win32/support/card_state.h — the virtual sound card's insides, shared by its three
// files: the COM objects (card_com.cpp), the seam and the clock (card_clock.cpp) and the
// loop-back signal (card_loopback.cpp). Not for the tests themselves.
#pragma once

#include "virtual_sound_card.h"

#include "platform/audio_devices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr Card_Time Card_Never = INT64_MAX;

// The byte that fills a capture packet once its reader has released it: a reader that copies
// after ReleaseBuffer copies this, as it would copy whatever a real device wrote there next.
constexpr unsigned char Released_Capture_Byte = 0xDB;

struct Card_Endpoint {
    std::wstring id;
    std::wstring name;
    EDataFlow flow;
    DWORD state;
    int maxChannels;
    void* owner = nullptr;  // the audio client holding it exclusively
};

struct Card_Fault {
    Card_Call call;
    HRESULT result;
    EDataFlow flow;
    int skip;
    int times;
};

struct Card_Route {
    int render;
    int capture;
    std::vector<double> impulse;
    int latency;
};

// One audio thread the card counts, and what it is doing.
struct Card_Thread {
    enum class Doing { Running, Waiting, Spinning, Left, Ended };
    Card_Thread_Record record;
    Doing doing = Doing::Running;
    HANDLE object = nullptr;            // Waiting: what it waits for (nullptr: a time only)
    Card_Time deadline = Card_Never;    // Waiting: when its wait runs out
    Card_Wake ending = Card_Wake::Ready; // Waiting: what ended it, once ended
    int (*look)(const void*) = nullptr; // Spinning: its look at what it waits for
    const void* lookContext = nullptr;
    HANDLE wake = nullptr;              // set by the card to end a wait the card ended
    // Its work: where the running stretch since it last left a wait began (wall clock, the
    // system's counter, read once the card's lock is released; 0: it has not waited yet), and
    // every stretch from a wait to the next. Only the thread itself touches workFrom.
    LONGLONG workFrom = 0;
    Card_Wake workAfter = Card_Wake::Ready;
    Card_Time workMoment = 0;
    std::vector<Card_Work> work;
    Card_Thread() : wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) { work.reserve(4096); }
    ~Card_Thread() {
        if (wake) CloseHandle(wake);
    }
    Card_Thread(const Card_Thread&) = delete;
    Card_Thread& operator=(const Card_Thread&) = delete;
};

// Stamps where `thread`'s next stretch of work begins as it goes out of scope (null: nothing
// to stamp). Declared before the card's lock is taken, it ends after the lock is released, so
// that the release (under Wine a wake of whoever waits for the lock, through Wine's server) is
// the card's cost, not the thread's.
struct Card_Work_Resumes {
    Card_Thread* thread = nullptr;
    ~Card_Work_Resumes();
};

class Card_Client;

// Ends the test program from any thread: the card cannot go on truthfully.
[[noreturn]] void EndCardTestProgram(const std::string& why);

inline int FlowIndex(EDataFlow flow) { return flow == eCapture ? 1 : 0; }

struct Virtual_Sound_Card::State : std::enable_shared_from_this<State> {
    mutable std::mutex lock;
    std::vector<Card_Endpoint> endpoints;
    std::vector<Card_Fault> faults;
    std::vector<Card_Route> routes;
    int callCounts[static_cast<int>(Card_Call::Count)] = {};
    std::atomic<int> liveObjects{0};
    REFERENCE_TIME minimumPeriod = 30000;
    UINT32 bufferOverride = 0;
    std::function<int()> startProbe;  // read at each stream's Start
    std::function<int()> stopProbe;   // read at each started stream's Stop
    std::function<void(HANDLE, Card_Time)> signalProbe;  // called before an event is set through the seam
    std::function<double(int, int64_t)> captureSignal;  // (capture channel, capture frame)
    bool stalled[2] = {false, false};  // [eRender, eCapture]
    int startDelay[2] = {0, 0};        // periods
    int64_t startLate[2] = {0, 0};     // frames a Start is held
    int64_t recordingLimit = 16 * 1024 * 1024;
    bool reserveRecording = false;  // a limit was set: new render streams reserve it whole

    // The clock.
    std::vector<Card_Client*> clients;  // initialized audio clients
    int rate = 0;                       // shared by every initialized client
    LONGLONG counterBase = 0;           // the performance counter at card time 0
    LONGLONG counterFrequency = 1;
    Card_Time now = 0;
    Card_Moment_Order momentOrder;      // whose periods come first at a shared moment
    Card_Time orderedAt = -1;           // the moment whose order was last decided
    EDataFlow firstNow = eCapture;      // whose periods come first at that moment
    std::vector<Card_Shared_Moment> sharedMoments;  // since the order was set
    int orderChanges = 0;               // shared moments whose first flow differs from the one before
    int64_t holdAfter[2] = {-1, -1};    // [eRender, eCapture]: periods after which the clock holds
    Card_Time holdAt = Card_Never;      // the moment past which nothing happens (a hold reached)
    std::vector<std::shared_ptr<Card_Thread>> threads;  // every thread counted, oldest first
    std::atomic<bool> quit{false};      // the card is gone: every wait ends, the system takes over

    int streamsStopped = 0;  // started streams that stopped: their stop order
    std::vector<std::shared_ptr<Rendered_Stream>> rendered;
    std::vector<std::shared_ptr<Captured_Stream>> captured;

    // Counts the call; returns the injected result or S_OK. Caller holds `lock`.
    HRESULT Call(Card_Call call, EDataFlow flow);
    HRESULT Locked(Card_Call call, EDataFlow flow);
    const Card_Endpoint* Find(const std::wstring& id) const;
    Card_Endpoint* Find(const std::wstring& id);
    LONGLONG Counter() const;  // the program's counter at card time `now`; caller holds `lock`

    // The clock; the caller holds `lock`.
    Card_Motion Look(Card_Time* due) const;
    void Advance();
    bool TickFlow(EDataFlow flow);
    // Decides whose periods come first at `now`, and records it where both flows' are due.
    void OrderMoment();
    bool FlowDue(EDataFlow flow) const;  // a period of a started stream of `flow` that moves data
    void Wake(HANDLE object, Card_Wake why);  // the threads waiting for `object` run
    void NoteTick(EDataFlow flow, int64_t ticks);
    void RecomputeHold();
    // The one wait of a counted thread: `t` waits for `object` (nullptr: none) at most `length`
    // of card time (Card_Never: no time-out), entered at `enteredAt` on the system's counter.
    // Releases `hold` meanwhile.
    DWORD Wait(std::unique_lock<std::mutex>& hold, Card_Thread& t, HANDLE object, Card_Time length,
               LONGLONG enteredAt);
    HANDLE CreateCountedThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter);
    // Counts `t` from now on, the newest of `threads`; the caller holds `lock`.
    void Count(const std::shared_ptr<Card_Thread>& t);
    // Counts the calling thread, which no card counts, as the creator of a run's threads.
    void CountCreator();
    // The one signal: sets `event` for a thread of the program or a test, and wakes its waiters.
    BOOL Signal(HANDLE event);

    // The loop-back (card_loopback.cpp); the caller holds `lock`. Full-scale value of what render
    // channel `channel` played at card frame `frame` of streams at `rateHz`.
    double RenderedAt(int rateHz, int channel, int64_t frame) const;
    // What capture channels 0..channels-1 hear over `frames` frames from card frame `first`, of
    // a capture whose frame 0 was card frame `captureFirstFrame`: mix[i * channels + c].
    void HeardByCapture(int rateHz, int channels, int64_t first, int64_t captureFirstFrame, int frames,
                        std::vector<double>& mix) const;
};

// The card whose calls the program gets now (nullptr: none).
std::shared_ptr<Virtual_Sound_Card::State> InstalledCard();
// The audio threads' calls that run on the installed card's clock (card_clock.cpp).
const Audio_Thread_Calls& CardThreadCalls();
// The enumerator of the installed card (card_com.cpp).
HRESULT CreateCardEnumerator(IMMDeviceEnumerator** out);
// The calling thread's card and record, when a card counts it (card_clock.cpp).
Virtual_Sound_Card::State* CardCountingThisThread();
Card_Thread* ThisCardThread();

// tests/win32/support/virtual_sound_card.cpp — the virtual sound card: its COM objects, its
// clock, and the audio threads' calls that run on that clock.
#include "virtual_sound_card.h"

#include <initguid.h>  // defines the friendly-name key here
#include <functiondiscoverykeys_devpkey.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio_devices.h"

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, spelled out: the SDK headers only declare it.
const GUID Pcm_Sub_Format = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Stands for no time-out and no hold: as the largest Card_Time it loses to a real moment in
// std::min, and no due moment lies past it.
constexpr Card_Time Never = INT64_MAX;

// An audio device the card offers. Clients and devices keep its id and look it up again under the
// lock, because AddEndpoint and ClearEndpoints can move or remove the entries of the vector that
// holds it.
struct Endpoint {
    std::wstring id;
    std::wstring name;
    EDataFlow flow;
    DWORD state;
    int maxChannels;
    void* owner = nullptr;  // the audio client holding it exclusively
};

// An injected failure of one kind of call. `skip` matching calls pass first, then `times` calls
// return `result`; a negative `times` never runs out and 0 marks a spent fault. With skip 2 and
// times 1, the third matching call fails and the fourth passes again.
struct Fault {
    Card_Call call;
    HRESULT result;
    EDataFlow flow;
    int skip;
    int times;
};

// A loopback path from a render channel to a capture channel: the played signal is convolved with
// `impulse` and arrives `latency` frames later. Routes into the same capture channel add up.
struct Route {
    int render;
    int capture;
    std::vector<double> impulse;
    int latency;
};

// One audio thread the card counts, and what it is doing.
struct Card_Thread {
    // Running holds card time still. Waiting and Spinning let it move, while Left and Ended
    // threads no longer count for the clock.
    enum class Doing { Running, Waiting, Spinning, Left, Ended };
    Card_Thread_Record record;
    Doing doing = Doing::Running;
    HANDLE object = nullptr;            // Waiting: what it waits for (nullptr: a time only)
    Card_Time deadline = Never;         // Waiting: when its wait runs out
    int (*look)(const void*) = nullptr; // Spinning: its look at what it waits for
    const void* lookContext = nullptr;
    HANDLE wake = nullptr;              // set by the card to end a wait the card ended
    Card_Thread() : wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~Card_Thread() {
        if (wake) CloseHandle(wake);
    }
    Card_Thread(const Card_Thread&) = delete;
    Card_Thread& operator=(const Card_Thread&) = delete;
};

class Card_Client;

// Ends the test program from any thread: the card cannot go on truthfully.
[[noreturn]] void EndTestProgram(const std::string& why) {
    ::EndTestProgram("the virtual sound card:", why);
}

}  // namespace

// The card itself, shared by the Virtual_Sound_Card, its COM objects and the start blocks of its
// threads, so it outlives the Virtual_Sound_Card while one of them is left. Time is simulated:
// `now` moves only in Advance, when no counted thread is running, and calls that let a thread rest
// or change a stream end with Advance. The threads really block on Windows handles; the card
// decides when its events are set.
struct Virtual_Sound_Card::State : std::enable_shared_from_this<State> {
    // What the clock can do as the card stands.
    enum class Clock { Running, Due, Held, Stuck, Idle };

    // Not recursive: code called under it, such as the start and stop probes, the capture signal
    // and a spinning thread's look, must not call a card method that takes it.
    mutable std::mutex lock;
    std::vector<Endpoint> endpoints;
    std::vector<Fault> faults;
    std::vector<Route> routes;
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
    // Counted in samples over the channels, not in frames: 16,777,216 samples are about 175 s of
    // two channels at 48 kHz.
    int64_t recordingLimit = 16 * 1024 * 1024;
    bool reserveRecording = false;  // a limit was set: new render streams reserve it whole

    // The clock.
    std::vector<Card_Client*> clients;  // initialized audio clients
    int rate = 0;                       // shared by every initialized client
    LONGLONG counterBase = 0;           // the performance counter at card time 0
    LONGLONG counterFrequency = 1;
    Card_Time now = 0;
    int64_t holdAfter[2] = {-1, -1};    // [eRender, eCapture]: periods after which the clock holds
    Card_Time holdAt = Never;           // the moment past which nothing happens (a hold reached)
    // Ended threads stay in the list, since Threads, ThreadRecord and LastThread report on them
    // afterwards.
    std::vector<std::shared_ptr<Card_Thread>> threads;  // every thread counted, oldest first
    std::atomic<bool> quit{false};      // the card is gone: every wait ends, the system takes over

    int streamsStopped = 0;  // started streams that stopped: their stop order
    std::vector<std::shared_ptr<Rendered_Stream>> rendered;
    std::vector<std::shared_ptr<Captured_Stream>> captured;

    // Counts the call; returns the injected result or S_OK. Caller holds `lock`.
    HRESULT Call(Card_Call call, EDataFlow flow) {
        // Counted before the faults are looked at, so CallCount includes the calls that were made
        // to fail.
        ++callCounts[static_cast<int>(call)];
        for (Fault& f : faults) {
            // A fault for eAll matches a call of either flow, but a call made with eAll, such as
            // CreateEnumerator, matches only faults set for eAll.
            if (f.call != call || (f.flow != eAll && f.flow != flow) || f.times == 0) continue;
            if (f.skip > 0) {
                --f.skip;
                continue;
            }
            if (f.times > 0) --f.times;
            return f.result;
        }
        return S_OK;
    }
    HRESULT Locked(Card_Call call, EDataFlow flow) {
        std::lock_guard<std::mutex> hold(lock);
        return Call(call, flow);
    }
    // The pointer is good only while the lock is held, since the vector may grow or be cleared
    // afterwards. Where two endpoints share an id, the first one added is found.
    const Endpoint* Find(const std::wstring& id) const {
        for (const Endpoint& e : endpoints)
            if (e.id == id) return &e;
        return nullptr;
    }
    Endpoint* Find(const std::wstring& id) {
        for (Endpoint& e : endpoints)
            if (e.id == id) return &e;
        return nullptr;
    }
    LONGLONG Counter() const {  // caller holds `lock`
        // The product can pass 64 bits before the division, so it is computed in 128.
        // `counterBase` makes the readings carry on from the real counter at the card's
        // construction.
        return counterBase + static_cast<LONGLONG>(static_cast<__int128>(now) * counterFrequency / Card_Time_Per_Second);
    }

    // The clock; the caller holds `lock`.
    Clock Look(Card_Time* due) const;
    void Advance();
    bool TickFlow(EDataFlow flow);
    void Wake(HANDLE object);                // the threads waiting for `object` run
    void NoteTick(EDataFlow flow, int64_t ticks);
    void RecomputeHold();
    // The calling thread `t` waits for `object` (nullptr: none) at most `length` of card time
    // (Never: no time-out). Releases `hold` meanwhile.
    DWORD Wait(std::unique_lock<std::mutex>& hold, Card_Thread& t, HANDLE object, Card_Time length);
    HANDLE CreateCountedThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter);
    // Counts the calling thread, which no card counts, as the creator of a run's threads.
    void CountCreator();
    BOOL Signal(HANDLE event);
};

namespace {

using State = Virtual_Sound_Card::State;
using Doing = Card_Thread::Doing;

int FlowIndex(EDataFlow flow) { return flow == eCapture ? 1 : 0; }

std::mutex g_installLock;
std::shared_ptr<State> g_installed;

std::shared_ptr<State> Installed() {
    std::lock_guard<std::mutex> hold(g_installLock);
    return g_installed;
}

// The card that counts the calling thread, and its record there.
thread_local State* t_card = nullptr;
// Raw pointers: the start block of a counted thread, or its Counted_Thread, keeps the card alive,
// and the card's thread list keeps the record. For a creator, the destructor of Virtual_Sound_Card
// clears them.
thread_local Card_Thread* t_self = nullptr;

// The card whose clock a call of the calling thread runs on: the card that counts it, unless
// that card is gone (then the system's). A thread no card counts calls the system, unless a card
// is installed: its wait would run on the wall clock, unseen by the card.
State* CountedCard(const char* call) {
    if (t_card) {
        // A card that is gone ends no more waits, so its threads go on with the system's calls.
        if (t_card->quit.load()) return nullptr;
        if (t_self->doing == Doing::Left)
            EndTestProgram(std::string("a thread that had left the audio threads called ") + call);
        return t_card;
    }
    if (Installed()) EndTestProgram(std::string("a thread the card does not count called ") + call);
    return nullptr;
}

// The card a thread creates threads on, or sets events on: its own, else the installed one.
std::shared_ptr<State> CardOfThisThread() {
    if (t_card) return t_card->quit.load() ? nullptr : t_card->shared_from_this();
    // Threads the card does not count, such as the UI thread, may create threads and set events,
    // unlike the calls that go through CountedCard.
    std::shared_ptr<State> s = Installed();
    return s && !s->quit.load() ? s : nullptr;
}

// COM callers free such strings with CoTaskMemFree, hence this allocator. The copy includes the
// terminator: a name of 4 characters takes 5 wide characters. Returns nullptr when memory runs
// out.
wchar_t* CoTaskCopy(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy) memcpy(copy, text.c_str(), bytes);
    return copy;
}

// IUnknown for one interface, counting the card's live objects.
template <class Interface>
class Com_Object : public Interface {
public:
    explicit Com_Object(std::shared_ptr<State> state) : state_(std::move(state)) { ++state_->liveObjects; }
    virtual ~Com_Object() { --state_->liveObjects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        // The destructor of Card_Client takes the card's lock, so the last Release of a client or
        // of its services must come from code that does not hold it.
        if (left == 0) delete this;
        return left;
    }

protected:
    std::shared_ptr<State> state_;

private:
    // Starts at the reference handed out with the new object, so creating code calls no AddRef.
    std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------- property store

class Card_Property_Store : public Com_Object<IPropertyStore> {
public:
    Card_Property_Store(std::shared_ptr<State> s, std::wstring name, EDataFlow flow)
        : Com_Object(std::move(s)), name_(std::move(name)), flow_(flow) {}
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
        if (!key) return E_POINTER;
        if (index != 0) return E_INVALIDARG;
        *key = PKEY_Device_FriendlyName;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        // Initialized before the fault is considered, so the caller can clear the value after a
        // failure as well.
        PropVariantInit(value);
        const HRESULT fault = state_->Locked(Card_Call::GetValue, flow_);
        if (FAILED(fault)) return fault;
        if (key.fmtid == PKEY_Device_FriendlyName.fmtid && key.pid == PKEY_Device_FriendlyName.pid) {
            value->vt = VT_LPWSTR;
            value->pwszVal = CoTaskCopy(name_);
            if (!value->pwszVal) {
                value->vt = VT_EMPTY;
                return E_OUTOFMEMORY;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

private:
    std::wstring name_;
    EDataFlow flow_;
};

// ---------------------------------------------------------------- audio client and services

class Card_Client : public Com_Object<IAudioClient> {
public:
    // A new client is bound to an endpoint id only. Initialize claims the endpoint, Start puts the
    // stream on the clock, and Tick then moves one period at a time between `queue_` and the
    // stream's record.
    Card_Client(std::shared_ptr<State> s, std::wstring id, EDataFlow flow)
        : Com_Object(std::move(s)), id_(std::move(id)), flow_(flow) {}
    ~Card_Client() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        Detach();
        if (event_) CloseHandle(event_);
    }

    // IAudioClient
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                         LPCGUID) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        // Injected faults come before the card's own checks, so a test can fail a call whatever
        // its arguments.
        HRESULT hr = state_->Call(Card_Call::Initialize, flow_);
        if (FAILED(hr)) return hr;
        if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
        if (!format) return E_POINTER;
        hr = CheckFormat(mode, format);
        if (hr != S_OK) return hr;
        // An exclusive event-driven stream must ask for a buffer of exactly one period.
        if ((flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) && duration != periodicity)
            return AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL;
        if (periodicity < state_->minimumPeriod) return AUDCLNT_E_INVALID_DEVICE_PERIOD;
        if (duration > 5000000) return AUDCLNT_E_BUFFER_SIZE_ERROR;
        // Rounded to whole frames: 100000 units of 100 ns at 48000 Hz give 480 frames, and 30000
        // at 44100 Hz give 132.3, so 132. An override replaces the result whatever the duration.
        const UINT32 frames =
            state_->bufferOverride
                ? state_->bufferOverride
                : static_cast<UINT32>(std::llround(static_cast<double>(duration) * format->nSamplesPerSec / 1e7));
        // A stream without a period would have the clock tick on the same frame for ever.
        if (periodicity <= 0 || frames == 0) return AUDCLNT_E_INVALID_DEVICE_PERIOD;
        Endpoint* endpoint = state_->Find(id_);
        if (!endpoint || endpoint->state != DEVICE_STATE_ACTIVE) return AUDCLNT_E_DEVICE_INVALIDATED;
        // Exclusive mode: a second client gets the endpoint only after Detach has cleared the
        // owner.
        if (endpoint->owner) return AUDCLNT_E_DEVICE_IN_USE;

        endpoint->owner = this;
        eventDriven_ = (flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) != 0;
        channels_ = format->nChannels;
        bits_ = format->wBitsPerSample;
        blockAlign_ = format->nBlockAlign;
        rate_ = static_cast<int>(format->nSamplesPerSec);
        period_ = frames;
        queue_.reserve(static_cast<size_t>(QueueCapacityFrames()) * blockAlign_);
        // Sized once here, so pointers handed out by the capture and render GetBuffer calls stay
        // valid while ticks change `queue_`.
        staging_.resize(static_cast<size_t>(QueueCapacityFrames()) * blockAlign_);
        state_->rate = rate_;
        state_->clients.push_back(this);
        initialized_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::GetBufferSize, flow_);
        if (FAILED(hr)) return hr;
        if (!frames) return E_POINTER;
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        *frames = period_;
        return S_OK;
    }
    // The latency reported is one period: 480 frames at 48000 Hz are 100000 units of 100 ns, or 10
    // ms.
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override {
        if (!latency) return E_POINTER;
        std::lock_guard<std::mutex> hold(state_->lock);
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        *latency = static_cast<REFERENCE_TIME>(period_) * 10000000 / rate_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* padding) override {
        if (!padding) return E_POINTER;
        std::lock_guard<std::mutex> hold(state_->lock);
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        *padding = QueuedFrames();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* format,
                                                WAVEFORMATEX** closest) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::IsFormatSupported, flow_);
        if (FAILED(hr)) return hr;
        if (closest) *closest = nullptr;
        if (!format) return E_POINTER;
        return CheckFormat(mode, format);
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::GetDevicePeriod, flow_);
        if (FAILED(hr)) return hr;
        if (!defaultPeriod && !minimumPeriod) return E_POINTER;
        if (defaultPeriod) *defaultPeriod = 100000;
        if (minimumPeriod) *minimumPeriod = state_->minimumPeriod;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Start() override {
        std::unique_lock<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::Start, flow_);
        if (FAILED(hr)) return hr;
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        if (eventDriven_ && !event_) return AUDCLNT_E_EVENTHANDLE_NOT_SET;
        if (started_) return AUDCLNT_E_NOT_STOPPED;
        if (const int64_t late = state_->startLate[FlowIndex(flow_)]; late > 0) {
            // Held in Start as a device that takes its time to start: card time passes meanwhile,
            // which the calling thread spends waiting in the card.
            if (t_card != state_.get() || !t_self) EndTestProgram("a stream held in Start by a thread it does not count");
            state_->Wait(hold, *t_self, nullptr, CardFrames(late, rate_));
            // Wait gave up the lock, so another thread may have changed the stream meanwhile and
            // both conditions are tested again.
            if (!initialized_ || started_) return AUDCLNT_E_NOT_INITIALIZED;
        }
        const Card_Time perFrame = PerFrame();
        // Rounded up to a whole frame, then delayed by whole periods. With 10 units to a frame, a
        // period of 4 frames and `now` at 23, the stream starts at 30 and its first tick is due at
        // 70; a delay of 1 period moves both by 40.
        const Card_Time start = (state_->now + perFrame - 1) / perFrame * perFrame +
                                Card_Time{state_->startDelay[FlowIndex(flow_)]} * period_ * perFrame;
        nextTickAt_ = start + period_ * perFrame;
        started_ = true;
        ticks_ = 0;
        // Each Start opens a new record, so a stream stopped and started again appears twice in
        // RenderedStreams or CapturedStreams.
        if (flow_ == eRender) {
            record_ = std::make_shared<Rendered_Stream>();
            record_->endpointId = id_;
            record_->channels = channels_;
            record_->bitsPerSample = bits_;
            record_->rate = rate_;
            record_->periodFrames = static_cast<int>(period_);
            record_->startedAt = state_->now;
            // Growing a long recording copies it under the card's lock; a recording of a set
            // size never grows.
            if (state_->reserveRecording) record_->samples.reserve(static_cast<size_t>(state_->recordingLimit));
            state_->rendered.push_back(record_);
        } else {
            captureRecord_ = std::make_shared<Captured_Stream>();
            captureRecord_->endpointId = id_;
            captureRecord_->channels = channels_;
            captureRecord_->bitsPerSample = bits_;
            captureRecord_->rate = rate_;
            captureRecord_->periodFrames = static_cast<int>(period_);
            captureRecord_->startedAt = state_->now;
            // The card frame of capture frame 0, from which CaptureTick counts the frames it
            // passes to the capture signal.
            captureRecord_->firstFrame = start / perFrame;
            state_->captured.push_back(captureRecord_);
        }
        const int probed = state_->startProbe ? state_->startProbe() : -1;
        if (record_) record_->probeAtStart = probed;
        if (captureRecord_) captureRecord_->probeAtStart = probed;
        // With a limit of 0 periods the hold takes effect here, before the first tick.
        state_->RecomputeHold();
        state_->Advance();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::Stop, flow_);
        if (FAILED(hr)) return hr;
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        if (!started_) return S_FALSE;
        started_ = false;
        // The order of the stops, and what the program had done by each (the stop probe), as
        // they happened.
        ++state_->streamsStopped;
        const int probed = state_->stopProbe ? state_->stopProbe() : -1;
        if (record_) {
            record_->stopOrder = state_->streamsStopped;
            record_->probeAtStop = probed;
            record_->stoppedAt = state_->now;
        }
        if (captureRecord_) {
            captureRecord_->stopOrder = state_->streamsStopped;
            captureRecord_->probeAtStop = probed;
            captureRecord_->stoppedAt = state_->now;
        }
        // A stopped stream no longer holds the clock, so Advance may now find something due.
        state_->RecomputeHold();
        state_->Advance();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        if (started_) return AUDCLNT_E_NOT_STOPPED;
        // Stop leaves queued frames in place, so a restart without Reset goes on with them.
        queue_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE event) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::SetEventHandle, flow_);
        if (FAILED(hr)) return hr;
        if (!event) return E_INVALIDARG;
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        if (!eventDriven_) return AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED;
        // A handle of our own: the stream closes its handle before it releases the client.
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &own, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return E_INVALIDARG;
        if (event_) CloseHandle(event_);
        event_ = own;
        // Kept as the value to compare with: threads wait on this handle, and Wake and Look match
        // it by value, which the duplicate would not.
        programEvent_ = event;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** out) override;

    // Services.
    HRESULT CaptureGetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* position, UINT64* qpc);
    HRESULT CaptureReleaseBuffer(UINT32 frames);
    HRESULT CaptureNextPacketSize(UINT32* frames);
    HRESULT RenderGetBuffer(UINT32 frames, BYTE** data);
    HRESULT RenderReleaseBuffer(UINT32 frames, DWORD flags);

    // The clock, with the card's lock held.
    bool Started() const { return started_; }
    EDataFlow Flow() const { return flow_; }
    Card_Time NextTickAt() const { return nextTickAt_; }
    int64_t Ticks() const { return ticks_; }
    // The event handle the program waits on for this stream's periods.
    HANDLE ProgramEvent() const { return programEvent_; }
    bool Stalled() const { return state_->stalled[FlowIndex(flow_)]; }
    void Tick();
    // A stalled stream lets the period pass: no data, no event and no tick counted towards a hold.
    void Skip() { nextTickAt_ += period_ * PerFrame(); }

private:
    HRESULT CheckFormat(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f) const;
    // Room for two periods of render data and for four of capture data, after which a slow reader
    // starts to lose packets.
    UINT32 QueueCapacityFrames() const { return (flow_ == eRender ? 2 : 4) * period_; }
    UINT32 QueuedFrames() const { return blockAlign_ ? static_cast<UINT32>(queue_.size() / blockAlign_) : 0; }
    // Stream times are whole multiples of this, which Start ensures by rounding, so that dividing
    // by it gives exact frame numbers.
    Card_Time PerFrame() const { return Card_Time_Per_Second / rate_; }
    void Detach();
    void RenderTick(int64_t frame);
    void CaptureTick(int64_t frame);
    double RenderedAt(int channel, int64_t frame) const;

    std::wstring id_;
    EDataFlow flow_;
    bool initialized_ = false;
    bool eventDriven_ = false;
    bool started_ = false;
    int channels_ = 0;
    int bits_ = 0;
    int blockAlign_ = 0;
    int rate_ = 0;
    UINT32 period_ = 0;
    HANDLE event_ = nullptr;         // the card's own handle of the stream's event
    HANDLE programEvent_ = nullptr;  // the program's handle of it, which its threads wait on
    Card_Time nextTickAt_ = 0;
    int64_t ticks_ = 0;          // periods ticked since Start
    std::vector<BYTE> queue_;    // render: released, not yet played; capture: delivered, not read
    std::vector<BYTE> staging_;  // the buffer handed out between GetBuffer and ReleaseBuffer
    UINT32 outstanding_ = 0;     // frames handed out by GetBuffer
    // True even between a GetBuffer for 0 frames and its release, where `outstanding_` alone would
    // say that nothing is out.
    bool handedOut_ = false;
    uint64_t readPosition_ = 0;  // capture frames read
    bool discontinuity_ = false;
    std::shared_ptr<Rendered_Stream> record_;
    std::shared_ptr<Captured_Stream> captureRecord_;
};

class Card_Capture_Client : public Com_Object<IAudioCaptureClient> {
public:
    // The reference on the client keeps its queue alive while the service exists, even after the
    // program has released the client itself.
    Card_Capture_Client(std::shared_ptr<State> s, Card_Client* client) : Com_Object(std::move(s)), client_(client) {
        client_->AddRef();
    }
    ~Card_Capture_Client() override { client_->Release(); }
    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* position,
                                        UINT64* qpc) override {
        return client_->CaptureGetBuffer(data, frames, flags, position, qpc);
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override { return client_->CaptureReleaseBuffer(frames); }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        return client_->CaptureNextPacketSize(frames);
    }

private:
    Card_Client* client_;
};

class Card_Render_Client : public Com_Object<IAudioRenderClient> {
public:
    // Holds a reference on the client as the capture service does, so the endpoint stays claimed
    // until this object is gone too.
    Card_Render_Client(std::shared_ptr<State> s, Card_Client* client) : Com_Object(std::move(s)), client_(client) {
        client_->AddRef();
    }
    ~Card_Render_Client() override { client_->Release(); }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
        return client_->RenderGetBuffer(frames, data);
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD flags) override {
        return client_->RenderReleaseBuffer(frames, flags);
    }

private:
    Card_Client* client_;
};

// Shared by Initialize and IsFormatSupported, so that both judge a format alike. The caller holds
// the lock.
HRESULT Card_Client::CheckFormat(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f) const {
    if (mode != AUDCLNT_SHAREMODE_EXCLUSIVE) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    int validBits = f->wBitsPerSample;
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (f->cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) return E_INVALIDARG;
        const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
        if (x->SubFormat != Pcm_Sub_Format) return AUDCLNT_E_UNSUPPORTED_FORMAT;
        validBits = x->Samples.wValidBitsPerSample;
    } else if (f->wFormatTag != WAVE_FORMAT_PCM) {
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    }
    const int rate = static_cast<int>(f->nSamplesPerSec);
    if (rate != 44100 && rate != 48000 && rate != 96000) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // One crystal for the whole card.
    if (state_->rate && state_->rate != rate && !state_->clients.empty()) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    const Endpoint* endpoint = state_->Find(id_);
    const int maxChannels = endpoint ? endpoint->maxChannels : 0;
    if (f->nChannels < 1 || f->nChannels > maxChannels) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    const bool width16 = f->wBitsPerSample == 16 && validBits == 16;
    // 24 valid bits travel in a 32-bit container; packed 24-bit samples are refused.
    const bool width32 = f->wBitsPerSample == 32 && (validBits == 24 || validBits == 32);
    if (!width16 && !width32) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // The derived fields must agree: 2 channels of 32 bits make a block of 8 bytes, and at 48000
    // Hz 384000 bytes a second.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
        f->nAvgBytesPerSec != static_cast<DWORD>(f->nBlockAlign) * f->nSamplesPerSec)
        return E_INVALIDARG;
    return S_OK;
}

// Takes the client off the clock and frees its endpoint for the next Initialize. Does nothing for
// a client that was never initialized, and clears the owner only where it is this client.
void Card_Client::Detach() {  // caller holds the lock
    if (!initialized_) return;
    auto& list = state_->clients;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (Endpoint* endpoint = state_->Find(id_); endpoint && endpoint->owner == this) endpoint->owner = nullptr;
    started_ = false;
    initialized_ = false;
    state_->RecomputeHold();
    state_->Advance();
}

HRESULT STDMETHODCALLTYPE Card_Client::GetService(REFIID iid, void** out) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::GetService, flow_);
    if (FAILED(hr)) return hr;
    if (!out) return E_POINTER;
    *out = nullptr;
    const bool wantsCapture = iid == __uuidof(IAudioCaptureClient);
    const bool wantsRender = iid == __uuidof(IAudioRenderClient);
    if (!wantsCapture && !wantsRender) return E_NOINTERFACE;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (wantsCapture != (flow_ == eCapture)) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
    if (wantsCapture)
        *out = static_cast<IAudioCaptureClient*>(new Card_Capture_Client(state_, this));
    else
        *out = static_cast<IAudioRenderClient*>(new Card_Render_Client(state_, this));
    return S_OK;
}

HRESULT Card_Client::CaptureGetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* position, UINT64* qpc) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::CaptureGetBuffer, flow_);
    if (FAILED(hr)) return hr;
    if (!data || !frames || !flags) return E_POINTER;
    *data = nullptr;
    *frames = 0;
    *flags = 0;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (handedOut_) return AUDCLNT_E_OUT_OF_ORDER;
    if (QueuedFrames() == 0) return AUDCLNT_S_BUFFER_EMPTY;
    // At most one period is handed out, and as a copy, so that a tick may grow `queue_` while the
    // program reads the packet.
    const UINT32 packet = std::min(period_, QueuedFrames());
    memcpy(staging_.data(), queue_.data(), static_cast<size_t>(packet) * blockAlign_);
    *data = staging_.data();
    *frames = packet;
    *flags = discontinuity_ ? AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY : 0;
    // The flag marks the first packet read after a loss and is reported once.
    discontinuity_ = false;
    if (position) *position = readPosition_;
    if (qpc) *qpc = static_cast<UINT64>(state_->Counter());
    outstanding_ = packet;
    handedOut_ = true;
    return S_OK;
}

HRESULT Card_Client::CaptureReleaseBuffer(UINT32 frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::CaptureReleaseBuffer, flow_);
    if (FAILED(hr)) return hr;
    if (!handedOut_) return AUDCLNT_E_OUT_OF_ORDER;
    // Releasing 0 frames gives the packet back unread, so the next GetBuffer can hand it out
    // again; a part of a packet is refused.
    if (frames != 0 && frames != outstanding_) return AUDCLNT_E_INVALID_SIZE;
    // The packet is still at the front of the queue, since CaptureTick drops no old data while one
    // is handed out.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(frames) * blockAlign_);
    readPosition_ += frames;
    handedOut_ = false;
    outstanding_ = 0;
    return S_OK;
}

HRESULT Card_Client::CaptureNextPacketSize(UINT32* frames) {
    if (!frames) return E_POINTER;
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    *frames = std::min(period_, QueuedFrames());
    return S_OK;
}

HRESULT Card_Client::RenderGetBuffer(UINT32 frames, BYTE** data) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::RenderGetBuffer, flow_);
    if (FAILED(hr)) return hr;
    if (!data) return E_POINTER;
    *data = nullptr;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (handedOut_) return AUDCLNT_E_OUT_OF_ORDER;
    // With a period of 480 and 480 frames queued, up to 480 more fit; with 960 queued, a request
    // for one more frame is refused.
    if (frames > QueueCapacityFrames() - QueuedFrames()) return AUDCLNT_E_BUFFER_TOO_LARGE;
    // An exclusive event-driven stream moves whole buffers only, as the system insists.
    if (eventDriven_ && frames != period_) return AUDCLNT_E_BUFFER_SIZE_ERROR;
    *data = staging_.data();
    outstanding_ = frames;
    handedOut_ = true;
    return S_OK;
}

HRESULT Card_Client::RenderReleaseBuffer(UINT32 frames, DWORD flags) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::RenderReleaseBuffer, flow_);
    if (FAILED(hr)) return hr;
    if (!handedOut_) return AUDCLNT_E_OUT_OF_ORDER;
    // Fewer frames than were handed out may be released, except by an event-driven stream, which
    // the test below holds to a whole period.
    if (frames > outstanding_) return AUDCLNT_E_INVALID_SIZE;
    if (flags & ~static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_SILENT)) return E_INVALIDARG;
    if (eventDriven_ && frames != period_) return AUDCLNT_E_BUFFER_SIZE_ERROR;
    const size_t bytes = static_cast<size_t>(frames) * blockAlign_;
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) memset(staging_.data(), 0, bytes);
    queue_.insert(queue_.end(), staging_.begin(), staging_.begin() + static_cast<ptrdiff_t>(bytes));
    handedOut_ = false;
    outstanding_ = 0;
    return S_OK;
}

// One period at nextTickAt_ (the card's now): the data moves, the hold is noted, the event set.
void Card_Client::Tick() {
    // For render this is the number of the first frame played now; for capture it is the end of
    // the period just recorded.
    const int64_t frame = nextTickAt_ / PerFrame();
    if (flow_ == eRender)
        RenderTick(frame);
    else
        CaptureTick(frame);
    // Counted on from the due time, not from `now`, so periods do not drift.
    nextTickAt_ += period_ * PerFrame();
    ++ticks_;
    state_->NoteTick(flow_, ticks_);
    // Event and Wake go together: the event releases the thread's real wait, and Wake marks it as
    // running before the clock can look again. Without the mark, card time could run ahead before
    // the thread has woken.
    if (event_) SetEvent(event_);
    state_->Wake(programEvent_);
}

// Reads one sample as stored in its 16-bit or 32-bit container; memcpy avoids an unaligned read
// from the byte queue. A 24-bit sample keeps its place in the upper bits of the 32.
int32_t ContainerValue(const BYTE* sample, int bits) {
    if (bits == 16) {
        int16_t v;
        memcpy(&v, sample, 2);
        return v;
    }
    int32_t v;
    memcpy(&v, sample, 4);
    return v;
}

// Plays one period from the front of the queue into the record. After the first data, a short
// queue counts as an underrun and is filled up with zeros, so the record stays continuous: with
// 300 of 480 frames queued, the last 180 are silence.
void Card_Client::RenderTick(int64_t frame) {
    const UINT32 available = QueuedFrames();
    const UINT32 played = std::min(available, period_);
    Rendered_Stream& r = *record_;
    if (r.firstFrame < 0) {
        if (played == 0) return;  // silence before the first data is not part of the stream
        r.firstFrame = frame;
    }
    if (played < period_) ++r.underruns;
    r.playedFrames += played;
    const int64_t samples = static_cast<int64_t>(period_) * channels_;
    // Whole periods are recorded or none, so the record ends on a frame boundary; playing goes on
    // after the limit is reached.
    if (static_cast<int64_t>(r.samples.size()) + samples > state_->recordingLimit) {
        r.truncated = true;
    } else {
        const int bytesPerSample = bits_ / 8;
        for (UINT32 i = 0; i < period_; ++i)
            for (int c = 0; c < channels_; ++c)
                r.samples.push_back(i < played ? ContainerValue(&queue_[(static_cast<size_t>(i) * channels_ + c) *
                                                                         bytesPerSample],
                                                                 bits_)
                                               : 0);
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(played) * blockAlign_);
}

// Full-scale value of what render channel `channel` played at card frame `frame`, summed over
// every render stream of this rate that sounded then.
double Card_Client::RenderedAt(int channel, int64_t frame) const {
    double sum = 0;
    for (const auto& r : state_->rendered) {
        // A channel the stream does not have, or a frame outside its record, adds silence. The
        // loopback thus hears nothing of a stream before its first data.
        if (r->rate != rate_ || r->firstFrame < 0 || channel < 0 || channel >= r->channels || frame < r->firstFrame ||
            frame >= r->firstFrame + r->Frames())
            continue;
        // Both containers are scaled by their own full range: 16384 in 16 bits gives 0.5, as
        // 1073741824 does in 32.
        const double scale = r->bitsPerSample == 16 ? 32768.0 : 2147483648.0;
        sum += r->At(frame - r->firstFrame, channel) / scale;
    }
    return sum;
}

// Delivers the period that ends at `frame`, made up of the loopback routes and the capture signal,
// in the stream's own sample format. A render tick records the frames from its own moment onwards,
// so with a latency of 0 or more and both streams on the same beat, the frames needed here were
// recorded by earlier ticks.
void Card_Client::CaptureTick(int64_t frame) {
    const int64_t first = frame - period_;
    // A reader that fell behind loses its oldest packet, or this one while it holds a packet.
    if (QueuedFrames() + period_ > QueueCapacityFrames() && !handedOut_) {
        // Four periods are queued and nothing is handed out: the oldest goes, and the next packet
        // read carries the discontinuity flag.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(period_) * blockAlign_);
        ++captureRecord_->overruns;
        discontinuity_ = true;
    } else if (QueuedFrames() + period_ > QueueCapacityFrames()) {
        // The handed-out packet must stay at the front for CaptureReleaseBuffer, so the new period
        // is dropped instead.
        ++captureRecord_->overruns;
        return;
    }
    std::vector<double> mix(static_cast<size_t>(period_) * channels_, 0.0);
    std::vector<double> heard;   // what the route's render channel played over the frames it reaches
    for (const Route& route : state_->routes) {
        if (route.capture < 0 || route.capture >= channels_ || route.impulse.empty()) continue;
        // heard[m] is render frame oldest + m: the period's frames, reached back by every tap.
        const int64_t taps = static_cast<int64_t>(route.impulse.size());
        // With a first frame of 100, a latency of 2 and 3 taps, the oldest frame is 96. For i = 0
        // and k = 0 the index below is 2, which is frame 98, the one played 2 frames earlier.
        const int64_t oldest = first - route.latency - (taps - 1);
        heard.resize(static_cast<size_t>(period_ + taps - 1));
        for (size_t m = 0; m < heard.size(); ++m) heard[m] = RenderedAt(route.render, oldest + static_cast<int64_t>(m));
        for (UINT32 i = 0; i < period_; ++i) {
            double y = 0;
            for (int64_t k = 0; k < taps; ++k)
                if (route.impulse[k] != 0) y += route.impulse[k] * heard[static_cast<size_t>(i + taps - 1 - k)];
            mix[static_cast<size_t>(i) * channels_ + route.capture] += y;
        }
    }
    if (state_->captureSignal)
        for (UINT32 i = 0; i < period_; ++i) {
            // Counted from the stream's start: the first period after it begins at 0, and periods
            // lost or stalled still use up their numbers.
            const int64_t j = first + i - captureRecord_->firstFrame;
            for (int c = 0; c < channels_; ++c) mix[static_cast<size_t>(i) * channels_ + c] += state_->captureSignal(c, j);
        }
    const size_t at = queue_.size();
    queue_.resize(at + static_cast<size_t>(period_) * blockAlign_);
    BYTE* out = &queue_[at];
    for (size_t n = 0; n < mix.size(); ++n) {
        if (bits_ == 16) {
            // Clamped because +1.0 would be 32768, one more than 16 bits hold.
            const int16_t v = static_cast<int16_t>(std::clamp<long long>(std::llround(mix[n] * 32768.0), -32768, 32767));
            memcpy(out + n * 2, &v, 2);
        } else {
            // Quantized to 24 bits and moved to the top of the container: 0.5 gives 4194304,
            // shifted to 1073741824. The shift is done unsigned because the value may be negative.
            const long long v24 = std::clamp<long long>(std::llround(mix[n] * 8388608.0), -8388608, 8388607);
            const uint32_t v = static_cast<uint32_t>(v24) << 8;
            memcpy(out + n * 4, &v, 4);
        }
    }
    captureRecord_->framesDelivered += period_;
}

// ---------------------------------------------------------------- device, collection, enumerator

class Card_Device : public Com_Object<IMMDevice> {
public:
    // A copy of the endpoint as it was when the device was made: name and state stay as copied,
    // while Activate looks up the id again and refuses an endpoint gone or no longer active.
    Card_Device(std::shared_ptr<State> s, const Endpoint& e)
        : Com_Object(std::move(s)), id_(e.id), name_(e.name), flow_(e.flow), state_value_(e.state) {}
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::Activate, flow_);
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != __uuidof(IAudioClient)) return E_NOINTERFACE;
        const Endpoint* e = state_->Find(id_);
        if (!e || e->state != DEVICE_STATE_ACTIVE) return AUDCLNT_E_DEVICE_INVALIDATED;
        *out = static_cast<IAudioClient*>(new Card_Client(state_, id_, flow_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** store) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::OpenPropertyStore, flow_);
        if (FAILED(hr)) return hr;
        if (!store) return E_POINTER;
        *store = new Card_Property_Store(state_, name_, flow_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::GetId, flow_);
        if (FAILED(hr)) return hr;
        if (!id) return E_POINTER;
        *id = CoTaskCopy(id_);
        return *id ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* value) override {
        if (!value) return E_POINTER;
        *value = state_value_;
        return S_OK;
    }

private:
    std::wstring id_;
    std::wstring name_;
    EDataFlow flow_;
    DWORD state_value_;
};

class Card_Collection : public Com_Object<IMMDeviceCollection> {
public:
    // Holds its own copies, so count and indexes stay fixed whatever endpoints are added or
    // cleared later.
    Card_Collection(std::shared_ptr<State> s, std::vector<Endpoint> endpoints, EDataFlow flow)
        : Com_Object(std::move(s)), endpoints_(std::move(endpoints)), flow_(flow) {}
    HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
        const HRESULT hr = state_->Locked(Card_Call::GetCount, flow_);
        if (FAILED(hr)) return hr;
        if (!count) return E_POINTER;
        *count = static_cast<UINT>(endpoints_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override {
        const HRESULT hr = state_->Locked(Card_Call::Item, flow_);
        if (FAILED(hr)) return hr;
        if (!device) return E_POINTER;
        *device = nullptr;
        if (index >= endpoints_.size()) return E_INVALIDARG;
        *device = new Card_Device(state_, endpoints_[index]);
        return S_OK;
    }

private:
    std::vector<Endpoint> endpoints_;
    EDataFlow flow_;
};

class Card_Enumerator : public Com_Object<IMMDeviceEnumerator> {
public:
    using Com_Object::Com_Object;
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD mask, IMMDeviceCollection** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::EnumAudioEndpoints, flow);
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        std::vector<Endpoint> chosen;
        for (const Endpoint& e : state_->endpoints)
            if ((flow == eAll || e.flow == flow) && (e.state & mask)) chosen.push_back(e);
        *out = new Card_Collection(state_, std::move(chosen), flow);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::GetDefaultAudioEndpoint, flow);
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        // The default is the first active endpoint of the flow in the order they were added.
        for (const Endpoint& e : state_->endpoints)
            if (e.flow == flow && e.state == DEVICE_STATE_ACTIVE) {
                *out = new Card_Device(state_, e);
                return S_OK;
            }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        // Looked up before the fault check, because a fault may be limited to the endpoint's flow;
        // an unknown id counts as eAll.
        const Endpoint* e = id ? state_->Find(std::wstring(id)) : nullptr;
        const HRESULT hr = state_->Call(Card_Call::GetDevice, e ? e->flow : eAll);
        if (FAILED(hr)) return hr;
        if (!out || !id) return E_POINTER;
        *out = nullptr;
        if (!e) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        *out = new Card_Device(state_, *e);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
};

// ---------------------------------------------------------------- the audio threads' calls

struct Thread_Start {
    // The references keep card and record alive for as long as the thread runs, even past the
    // Virtual_Sound_Card.
    std::shared_ptr<State> card;
    std::shared_ptr<Card_Thread> self;
    LPTHREAD_START_ROUTINE entry;
    LPVOID parameter;
};

// Every counted thread runs here: the card knows it from before its first instruction to after
// its last, whatever way it ends.
DWORD WINAPI CountedThreadEntry(LPVOID parameter) {
    const std::unique_ptr<Thread_Start> start(static_cast<Thread_Start*>(parameter));
    t_card = start->card.get();
    t_self = start->self.get();
    const DWORD code = start->entry(start->parameter);
    {
        std::lock_guard<std::mutex> hold(start->card->lock);
        Card_Thread& t = *start->self;
        // A thread that left the audio work keeps the time it left as its end.
        if (!t.record.left) t.record.endedAt = start->card->now;
        t.record.exitCode = code;
        t.doing = Doing::Ended;
        // This thread may have been the last one running, in which case the clock moves on here.
        start->card->Advance();
    }
    t_card = nullptr;
    t_self = nullptr;
    return code;
}

HRESULT CreateCardEnumerator(IMMDeviceEnumerator** out) {
    const std::shared_ptr<State> s = Installed();
    if (!s) return REGDB_E_CLASSNOTREG;
    const HRESULT hr = s->Locked(Card_Call::CreateEnumerator, eAll);
    if (FAILED(hr)) return hr;
    *out = new Card_Enumerator(s);
    return S_OK;
}

HANDLE CardCreateDeviceEvent() {
    const std::shared_ptr<State> s = Installed();
    if (s && FAILED(s->Locked(Card_Call::CreateDeviceEvent, eAll))) return nullptr;
    // A real event is created even with a card installed, because the card's waits block on real
    // handles.
    return SystemAudioThreadCalls().createDeviceEvent();
}

// The card plays its part without the system's scheduler; a dummy task is handed out.
HANDLE CardJoinProAudio(DWORD* taskIndex) {
    const std::shared_ptr<State> s = Installed();
    if (s && FAILED(s->Locked(Card_Call::JoinProAudio, eAll))) return nullptr;
    if (taskIndex) *taskIndex = 1;
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5A5A));
}

BOOL CardLeaveProAudio(HANDLE) { return TRUE; }

HRESULT CardDwmSwitch(BOOL) {
    const std::shared_ptr<State> s = Installed();
    return s ? s->Locked(Card_Call::DwmSwitch, eAll) : S_OK;
}

HANDLE CardCreateThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    const std::shared_ptr<State> s = CardOfThisThread();
    if (!s) return SystemAudioThreadCalls().createThread(entry, parameter);
    // The first thread created makes its creator counted as well. The creator counts as running,
    // so card time stands still until CardThreadsCreated says that the set is complete; otherwise
    // the first thread could run through periods before the others exist.
    if (!t_card) s->CountCreator();
    return s->CreateCountedThread(entry, parameter);
}

void CardThreadsCreated() {
    if (!t_card || !t_self->record.creator) return;
    {
        std::lock_guard<std::mutex> hold(t_card->lock);
        t_self->record.endedAt = t_card->now;
        t_self->doing = Doing::Ended;
        t_card->Advance();
    }
    t_card = nullptr;
    t_self = nullptr;
}

DWORD CardWait(HANDLE object, DWORD milliseconds) {
    State* s = CountedCard("a timed wait");
    if (!s) return SystemAudioThreadCalls().wait(object, milliseconds);
    std::unique_lock<std::mutex> hold(s->lock);
    // An endless wait gets no deadline, so only the object can end it, or the end of the card.
    const Card_Time length = milliseconds == INFINITE ? Never : Card_Time{milliseconds} * Card_Time_Per_Ms;
    return s->Wait(hold, *t_self, object, length);
}

BOOL CardSetEvent(HANDLE event) {
    const std::shared_ptr<State> s = CardOfThisThread();
    return s ? s->Signal(event) : SystemAudioThreadCalls().setEvent(event);
}

// The producer waits for its workers as the card sees them: it counts as waiting while its look
// says so, and the card, which looks whenever a thread starts to wait, lets it go at once. A STOP
// from the UI thread is seen by its own look, a millisecond at most later.
int CardSpin(int (*look)(const void* context), const void* context) {
    State* s = CountedCard("the producer's spin");
    if (!s) return SystemAudioThreadCalls().spin(look, context);
    Card_Thread& t = *t_self;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        ResetEvent(t.wake);
        t.look = look;
        t.lookContext = context;
        t.doing = Doing::Spinning;
        s->Advance();
    }
    int answer;
    while ((answer = look(context)) < 0) WaitForSingleObject(t.wake, 1);
    std::lock_guard<std::mutex> hold(s->lock);
    // Changed under the lock before returning: the clock calls `look` with `context` from other
    // threads, and the context may not live longer than this call.
    t.doing = Doing::Running;
    t.look = nullptr;
    t.lookContext = nullptr;
    return answer;
}

// The counter stands where the card's clock stands, as the streams' data does: a reading taken
// any later than its period shows in the analysis exactly as on a real card.
BOOL CardQueryCounter(LARGE_INTEGER* counter) {
    State* s = CountedCard("its counter");
    if (!s) return SystemAudioThreadCalls().queryCounter(counter);
    std::lock_guard<std::mutex> hold(s->lock);
    counter->QuadPart = s->Counter();
    return TRUE;
}

void CardLeaveAudioWork() {
    State* s = CountedCard("to leave the audio threads");
    if (!s) return;
    std::lock_guard<std::mutex> hold(s->lock);
    // Left threads do not hold the clock, whatever they do from now on; CountedCard ends the test
    // program if one of them waits, spins or reads the counter again.
    t_self->doing = Doing::Left;
    t_self->record.left = true;
    t_self->record.endedAt = s->now;
    s->Advance();
}

const Audio_Thread_Calls Card_Thread_Calls = {CardCreateDeviceEvent, CardJoinProAudio,   CardLeaveProAudio,
                                              CardDwmSwitch,         CardCreateThread,   CardThreadsCreated,
                                              CardWait,              CardSetEvent,       CardSpin,
                                              CardQueryCounter,      CardLeaveAudioWork};

}  // namespace

// ---------------------------------------------------------------- the clock

State::Clock State::Look(Card_Time* due) const {
    // The threads are judged first: one that runs stops the clock, and where none waits or spins
    // there is nobody to keep time for. Then the next due moment is the earliest period or
    // time-out, and the hold is checked last.
    bool counted = false;
    for (const auto& t : threads) {
        if (t->doing == Doing::Running) return Clock::Running;
        if (t->doing == Doing::Spinning && t->look(t->lookContext) >= 0) {
            SetEvent(t->wake);  // its workers are done: it goes on at once
            return Clock::Running;
        }
        counted = counted || t->doing == Doing::Waiting || t->doing == Doing::Spinning;
    }
    if (!counted) return Clock::Idle;
    Card_Time next = Never, deadline = Never;
    bool periodAwaited = false;
    for (const auto& t : threads) {
        if (t->doing != Doing::Waiting) continue;
        deadline = std::min(deadline, t->deadline);
        // A stalled stream sets no event, so a wait for it alone gives the clock no reason to run.
        for (const Card_Client* c : clients)
            if (t->object && c->Started() && !c->Stalled() && c->ProgramEvent() == t->object) periodAwaited = true;
    }
    // Without a time-out ahead, periods that wake nobody would pass for ever.
    if (deadline == Never && !periodAwaited) return Clock::Stuck;
    for (const Card_Client* c : clients)
        if (c->Started()) next = std::min(next, c->NextTickAt());
    next = std::min(next, deadline);
    // Strictly later: what falls on the very moment of the hold still happens. With a hold at 30
    // ms and periods of 10 ms, the tick at 30 ms runs and the one at 40 ms does not.
    if (next > holdAt) return Clock::Held;
    *due = next;
    return Clock::Due;
}

// Moves `now` from one due moment to the next until a counted thread runs, the hold is reached or
// nothing is due. With a period due at 10 ms and a wait that times out at 2000 ms, `now` goes to
// 10 ms first, and if that period wakes the waiting thread the loop ends there.
void State::Advance() {
    Card_Time due = 0;
    while (!quit.load() && Look(&due) == Clock::Due) {
        now = std::max(now, due);
        // One wave of what is due now: the captures' periods, else the renders', else the
        // time-outs. The next wave waits until every thread it woke waits again.
        if (TickFlow(eCapture) || TickFlow(eRender)) continue;
        // Reached when no period is due, so data that comes at the same moment as a time-out wins.
        for (const auto& t : threads)
            if (t->doing == Doing::Waiting && t->deadline <= now) {
                t->doing = Doing::Running;
                SetEvent(t->wake);
            }
    }
}

// Ticks the streams of one flow that are due. A skipped period of a stalled stream counts as
// ticked as well, because it was due and has been dealt with.
bool State::TickFlow(EDataFlow flow) {
    bool ticked = false;
    for (Card_Client* c : clients)
        if (c->Started() && c->Flow() == flow && c->NextTickAt() <= now) {
            if (c->Stalled())
                c->Skip();
            else
                c->Tick();
            ticked = true;
        }
    return ticked;
}

// Changes only the card's view of the threads. The caller has set the real event under the same
// lock, and the thread's own wait returns by itself.
void State::Wake(HANDLE object) {
    if (!object) return;
    for (const auto& t : threads)
        if (t->doing == Doing::Waiting && t->object == object) t->doing = Doing::Running;
}

// Called after the tick is counted: with a limit of 3 the third tick sets the hold at its own
// moment. The min keeps an earlier hold of the other flow.
void State::NoteTick(EDataFlow flow, int64_t ticks) {
    const int64_t limit = holdAfter[FlowIndex(flow)];
    if (limit >= 0 && ticks >= limit) holdAt = std::min(holdAt, now);
}

// Worked out anew from the started streams, so raising or removing a limit, or stopping the stream
// that reached it, frees the clock. A limit already passed holds at `now`, since time cannot go
// back.
void State::RecomputeHold() {
    holdAt = Never;
    for (const Card_Client* c : clients)
        if (c->Started()) {
            const int64_t limit = holdAfter[FlowIndex(c->Flow())];
            if (limit >= 0 && c->Ticks() >= limit) holdAt = now;
        }
}

DWORD State::Wait(std::unique_lock<std::mutex>& hold, Card_Thread& t, HANDLE object, Card_Time length) {
    // An object already signalled ends the wait without any card time passing. The test also
    // consumes an auto-reset event, as a real wait would.
    if (object && WaitForSingleObject(object, 0) == WAIT_OBJECT_0) return WAIT_OBJECT_0;
    // A wait of 0 only polls and does not let the clock move.
    if (length <= 0) return WAIT_TIMEOUT;
    ResetEvent(t.wake);
    t.object = object;
    t.deadline = length == Never ? Never : now + length;
    t.doing = Doing::Waiting;
    // If this was the last running thread, the clock runs here, on this thread, and may already
    // set the object or `wake`; the wait below still sees a signal set before it began.
    Advance();
    hold.unlock();
    // The object first: where the card ended the wait as the object came, the object counts.
    const HANDLE handles[2] = {object, t.wake};
    // No real time-out: the deadline lives in card time, and the card sets `wake` when it passes.
    const DWORD woke = object ? WaitForMultipleObjects(2, handles, FALSE, INFINITE) : WaitForSingleObject(t.wake, INFINITE);
    hold.lock();
    t.doing = Doing::Running;
    t.object = nullptr;
    t.deadline = Never;
    // Without an object, index 0 is `wake` itself, which means a time-out.
    if (object && woke == WAIT_OBJECT_0) return WAIT_OBJECT_0;
    return woke == WAIT_FAILED ? WAIT_FAILED : WAIT_TIMEOUT;
}

HANDLE State::CreateCountedThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    auto t = std::make_shared<Card_Thread>();
    if (!t->wake) return nullptr;
    t->record.entry = entry;
    // Owned by the new thread once it exists; freed here only where CreateThread fails.
    auto* start = new Thread_Start{shared_from_this(), t, entry, parameter};
    DWORD id = 0;
    // Counted before it runs: a thread that is still starting holds card time still.
    const HANDLE thread = CreateThread(nullptr, 0, CountedThreadEntry, start, CREATE_SUSPENDED, &id);
    if (!thread) {
        delete start;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        t->record.id = id;
        t->record.createdAt = now;
        threads.push_back(t);
    }
    ResumeThread(thread);
    return thread;
}

void State::CountCreator() {
    auto t = std::make_shared<Card_Thread>();
    t->record.creator = true;
    {
        std::lock_guard<std::mutex> hold(lock);
        t->record.id = GetCurrentThreadId();
        t->record.createdAt = now;
        threads.push_back(t);
    }
    t_card = this;
    t_self = t.get();
}

BOOL State::Signal(HANDLE event) {
    // Called on a copy and outside the lock, so the probe may itself ask the card for its time or
    // records.
    std::function<void(HANDLE, Card_Time)> probe;
    Card_Time at = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        probe = signalProbe;
        at = now;
    }
    if (probe) probe(event, at);
    // Set and marked under one lock: in between, the clock could look, find the woken thread still
    // waiting and run on.
    std::lock_guard<std::mutex> hold(lock);
    const BOOL set = SetEvent(event);
    Wake(event);
    return set;
}

// ---------------------------------------------------------------- Virtual_Sound_Card

Virtual_Sound_Card::Virtual_Sound_Card() : state_(std::make_shared<State>()) {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    state_->counterBase = counter.QuadPart;
    state_->counterFrequency = frequency.QuadPart;
}

Virtual_Sound_Card::~Virtual_Sound_Card() {
    Uninstall();
    // A creator that never said it had created them all (a test that stopped half-way) is this
    // thread: it must not go on pointing at a card that may go once its threads have ended.
    if (t_card == state_.get()) {
        t_card = nullptr;
        t_self = nullptr;
    }
    std::lock_guard<std::mutex> hold(state_->lock);
    // Set before the waits are ended: a woken thread's next call then goes to the system, and
    // Advance moves no more. The state itself lives on until its last thread and COM object let it
    // go.
    state_->quit.store(true);
    for (const auto& t : state_->threads)
        if (t->doing == Doing::Waiting || t->doing == Doing::Spinning) SetEvent(t->wake);
}

void Virtual_Sound_Card::Install() {
    {
        std::lock_guard<std::mutex> hold(g_installLock);
        g_installed = state_;
    }
    // Redirected only once the card is in place, since the redirected calls look it up through
    // Installed.
    SetAudioEnumeratorFactory(CreateCardEnumerator);
    SetAudioThreadCalls(&Card_Thread_Calls);
}

void Virtual_Sound_Card::Uninstall() {
    std::lock_guard<std::mutex> hold(g_installLock);
    // A card that another has replaced leaves the newer one installed.
    if (g_installed != state_) return;
    g_installed.reset();
    SetAudioEnumeratorFactory(nullptr);
    SetAudioThreadCalls(nullptr);
}

void Virtual_Sound_Card::AddEndpoint(EDataFlow flow, const std::wstring& id, const std::wstring& name, DWORD state,
                                     int maxChannels) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->endpoints.push_back({id, name, flow, state, maxChannels});
}

void Virtual_Sound_Card::ClearEndpoints() {
    std::lock_guard<std::mutex> hold(state_->lock);
    // Clients that are already initialized keep running; new ones are refused because the id is no
    // longer found.
    state_->endpoints.clear();
}

void Virtual_Sound_Card::SetMinimumPeriod(REFERENCE_TIME period) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->minimumPeriod = period;
}

Card_Time Virtual_Sound_Card::Now() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->now;
}

// May be called while streams run. Where the limit is already reached the clock holds at the
// present moment, a limit of 0 holds it from the stream's start, and a negative one lifts the
// hold, so Advance can go on at once.
void Virtual_Sound_Card::HoldClockAfter(EDataFlow flow, int64_t periods) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->holdAfter[FlowIndex(flow)] = periods;
    state_->RecomputeHold();
    state_->Advance();
}

// A snapshot: Running and Due both read as Moving. Looking can also let a spinning thread go whose
// workers are done, but it does not move card time.
Card_Motion Virtual_Sound_Card::Motion() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    Card_Time due = 0;
    switch (state_->Look(&due)) {
    case State::Clock::Held: return Card_Motion::Held;
    case State::Clock::Stuck: return Card_Motion::Stuck;
    case State::Clock::Idle: return Card_Motion::Idle;
    default: return Card_Motion::Moving;
    }
}

Card_Motion Virtual_Sound_Card::PumpUntilResting(const std::string& what) {
    // A long run takes its time on a busy machine: only a clock that stood still for the hang
    // guard's time, with threads still counted, ends the test program.
    Card_Motion motion = Card_Motion::Moving;
    Card_Time last = Now();
    DWORD lastMove = GetTickCount();
    Stuck_Card_Watch stuck;
    // The pump itself has no time limit; the lambda ends it when the clock rests and calls the
    // hang guard when card time has not changed for Hang_Guard_Ms of real time. Tick counts are
    // subtracted unsigned, so the difference is right across a wrap.
    PumpUntil(
        [&] {
            if ((motion = Motion()) != Card_Motion::Moving) return true;
            const Card_Time now = Now();
            if (now != last) {
                last = now;
                lastMove = GetTickCount();
            } else if (GetTickCount() - lastMove > Hang_Guard_Ms) {
                EndHungTestProgram(what + " (card time stood still)", Hang_Guard_Ms);
            }
            stuck.Look(what);
            return false;
        },
        INFINITE);
    return motion;
}

// Start returns at once and the first period comes this many periods later, whereas StartLate
// keeps the caller inside Start. Applies to streams started afterwards.
void Virtual_Sound_Card::DelayStart(EDataFlow flow, int periods) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startDelay[FlowIndex(flow)] = periods;
}

// A positive count makes Start wait that many frames of card time, so the starting thread must be
// one the card counts.
void Virtual_Sound_Card::StartLate(EDataFlow flow, int64_t frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startLate[FlowIndex(flow)] = frames;
}

// Periods of a stalled flow still pass, but without data or event. Advance is called because
// lifting the stall can give a stuck clock something to do.
void Virtual_Sound_Card::StallEvents(EDataFlow flow, bool stalled) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stalled[FlowIndex(flow)] = stalled;
    state_->Advance();
}

// The limit counts the samples of all channels, so 96000 is one second of two channels at 48 kHz.
// Render streams started from now on reserve room for that many at once.
void Virtual_Sound_Card::SetRecordingLimit(int64_t samples) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->recordingLimit = samples;
    state_->reserveRecording = true;
}

// Like CardCreateThread, but bound to this card whether or not it is installed. An uncounted
// caller becomes a counted creator and holds card time still until ThreadsCreated or a wait on the
// card.
HANDLE Virtual_Sound_Card::StartThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    if (t_card && t_card != state_.get()) EndTestProgram("a thread counted by another card started a thread");
    if (!t_card) state_->CountCreator();
    return state_->CreateCountedThread(entry, parameter);
}

void Virtual_Sound_Card::ThreadsCreated() { CardThreadsCreated(); }

BOOL Virtual_Sound_Card::Signal(HANDLE event) { return state_->Signal(event); }

DWORD Virtual_Sound_Card::Wait(HANDLE object, DWORD milliseconds) {
    // CardWait follows the thread's own card, so a thread of another card is refused here instead
    // of waiting on the wrong clock.
    if (t_card != state_.get()) EndTestProgram("a thread it does not count waited on the card");
    return CardWait(object, milliseconds);
}

// Counts the calling thread as running for the life of this object, so card time stands still
// until the thread waits on the card. The object must be destroyed on the same thread, because the
// destructor clears that thread's own pointers.
Virtual_Sound_Card::Counted_Thread::Counted_Thread(Virtual_Sound_Card& card) {
    if (t_card) EndTestProgram("a thread counted twice");
    // One shared pair keeps both the card's state and the record alive until the destructor has
    // used them.
    auto counted = std::make_shared<std::pair<std::shared_ptr<State>, std::shared_ptr<Card_Thread>>>(
        card.state_, std::make_shared<Card_Thread>());
    State& s = *counted->first;
    Card_Thread& t = *counted->second;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        t.record.id = GetCurrentThreadId();
        t.record.createdAt = s.now;
        s.threads.push_back(counted->second);
    }
    t_card = &s;
    t_self = &t;
    self_ = counted;
}

Virtual_Sound_Card::Counted_Thread::~Counted_Thread() {
    auto* counted = static_cast<std::pair<std::shared_ptr<State>, std::shared_ptr<Card_Thread>>*>(self_.get());
    State& s = *counted->first;
    std::lock_guard<std::mutex> hold(s.lock);
    counted->second->record.endedAt = s.now;
    counted->second->doing = Doing::Ended;
    s.Advance();
    t_card = nullptr;
    t_self = nullptr;
}

std::vector<Card_Thread_Record> Virtual_Sound_Card::Threads() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    std::vector<Card_Thread_Record> records;
    for (const auto& t : state_->threads) records.push_back(t->record);
    return records;
}

// GetThreadId needs a handle that is still open; a thread the card never counted gives a default
// record.
Card_Thread_Record Virtual_Sound_Card::ThreadRecord(HANDLE thread) const {
    const DWORD id = GetThreadId(thread);
    std::lock_guard<std::mutex> hold(state_->lock);
    for (const auto& t : state_->threads)
        if (t->record.id == id) return t->record;
    return {};
}

Card_Thread_Record Virtual_Sound_Card::LastThread(LPTHREAD_START_ROUTINE entry) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    for (auto t = state_->threads.rbegin(); t != state_->threads.rend(); ++t)
        if ((*t)->record.entry == entry) return (*t)->record;
    return {};
}

// Gives -1 where no such thread was counted or it has not ended yet; a thread that left the audio
// work is measured to the moment it left.
double Virtual_Sound_Card::LastThreadMs(LPTHREAD_START_ROUTINE entry) const {
    const Card_Thread_Record r = LastThread(entry);
    return r.id && r.endedAt >= 0 ? CardMs(r.endedAt - r.createdAt) : -1.0;
}

// Called under the card's lock for each channel and frame of a capture period, with 1.0 as full
// scale; its value adds to what the loopback delivers.
void Virtual_Sound_Card::SetCaptureSignal(std::function<double(int, int64_t)> source) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->captureSignal = std::move(source);
}

// Called under the card's lock, so the probe must not ask the card itself. Without one, streams
// record -1.
void Virtual_Sound_Card::SetStopProbe(std::function<int()> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stopProbe = std::move(probe);
}

void Virtual_Sound_Card::SetStartProbe(std::function<int()> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startProbe = std::move(probe);
}

// Covers events set through Signal or CardSetEvent; the events of stream periods are set by Tick
// and do not pass it.
void Virtual_Sound_Card::SetSignalProbe(std::function<void(HANDLE, Card_Time)> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->signalProbe = std::move(probe);
}

// Read at Initialize, so it applies to later clients; 0 returns to the length computed from the
// duration.
void Virtual_Sound_Card::SetBufferFramesOverride(UINT32 frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->bufferOverride = frames;
}

// An impulse of {1.0} with latency 0 passes the channel through unchanged, and {0, 0.5} gives half
// the level one frame later. An empty impulse adds nothing.
void Virtual_Sound_Card::AddLoopback(int renderChannel, int captureChannel, std::vector<double> impulse,
                                     int latencyFrames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->routes.push_back({renderChannel, captureChannel, std::move(impulse), latencyFrames});
}

void Virtual_Sound_Card::ClearLoopback() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->routes.clear();
}

// Faults are tried in the order they were added. With skipCalls 1 and times 2, the second and
// third matching calls fail; a negative `times` goes on failing them until ClearFaults.
void Virtual_Sound_Card::InjectFault(Card_Call call, HRESULT result, EDataFlow flow, int skipCalls, int times) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->faults.push_back({call, result, flow, skipCalls, times});
}

void Virtual_Sound_Card::ClearFaults() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->faults.clear();
}

// Full copies of the samples taken under the lock: the result no longer changes, and the clock
// stands while a long recording is copied.
std::vector<Rendered_Stream> Virtual_Sound_Card::RenderedStreams() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    std::vector<Rendered_Stream> copy;
    for (const auto& r : state_->rendered) copy.push_back(*r);
    return copy;
}

std::vector<Captured_Stream> Virtual_Sound_Card::CapturedStreams() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    std::vector<Captured_Stream> copy;
    for (const auto& c : state_->captured) copy.push_back(*c);
    return copy;
}

int Virtual_Sound_Card::DroppedPackets() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    int dropped = 0;
    for (const auto& c : state_->captured) dropped += c->overruns;
    return dropped;
}

// Counts periods that ran at least partly short of data; silence before a stream's first data is
// not counted.
int Virtual_Sound_Card::SilentPeriods() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    int silent = 0;
    for (const auto& r : state_->rendered) silent += r->underruns;
    return silent;
}

int Virtual_Sound_Card::CallCount(Card_Call call) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->callCounts[static_cast<int>(call)];
}

// Needs no lock: the count is atomic, because the last Release may come from a thread that does
// not hold it.
int Virtual_Sound_Card::LiveObjects() const { return state_->liveObjects.load(); }

int Virtual_Sound_Card::InitializedClients() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return static_cast<int>(state_->clients.size());
}

// ---------------------------------------------------------------- test conveniences

HWND CreateAudioTestWindow(const char* title) {
    static const char* const Class_Name = "Audio_Test_Window";
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = Class_Name;
        RegisterClassA(&wc);
        registered = true;
    }
    HWND window = CreateWindowA(Class_Name, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

// Waits for a thread while this thread's messages go on being handled, so a worker that sends one
// to a window here is not blocked. Closes the handle, which the caller must not use afterwards,
// and returns the exit code.
DWORD JoinThreadPumping(HANDLE thread, const std::string& what, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    Stuck_Card_Watch stuck;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs) EndHungTestProgram(what, deadlineMs);
        // At most 50 ms at a time, so that the stuck-card watch gets its turn even without
        // messages; less near the end, as when 20 ms are left of the deadline.
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, std::min<DWORD>(deadlineMs - elapsed, 50), QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        PumpMessages();
        stuck.Look(what);
    }
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

// Asks the clock once; without an installed card the answer is false. The shared pointer keeps the
// card alive through the look.
bool InstalledCardStuck() {
    const std::shared_ptr<State> card = Installed();
    if (!card) return false;
    std::lock_guard<std::mutex> hold(card->lock);
    Card_Time due = 0;
    return card->Look(&due) == State::Clock::Stuck;
}

std::string WindowTitle(HWND window) {
    char text[256] = "";
    // A title longer than 255 characters is cut.
    GetWindowTextA(window, text, sizeof text);
    return text;
}

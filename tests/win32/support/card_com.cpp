// tests/win32/support/card_com.cpp — the virtual sound card's COM objects: enumerator,
// collection, device, property store, audio client and its capture and render services, with
// the streams' data at each period, and the card's endpoints, faults and results.
#include "card_com.h"

#include <initguid.h>  // defines the friendly-name key here
#include <functiondiscoverykeys_devpkey.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using State = Virtual_Sound_Card::State;

// KSDATAFORMAT_SUBTYPE_PCM, spelled out: the SDK headers only declare it.
const GUID Pcm_Sub_Format = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The size counts the terminating zero: "abc" takes four characters, eight bytes. The memory comes
// from the COM task allocator because the program frees it with CoTaskMemFree. A failed allocation
// gives null, which GetValue and GetId turn into E_OUTOFMEMORY.
wchar_t* CoTaskCopy(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy) memcpy(copy, text.c_str(), bytes);
    return copy;
}

// Reads one sample in its container as a signed number, without scaling, so 16-bit and 32-bit
// recordings keep different ranges. memcpy is used because the sample lies in a plain byte queue.
// Each width other than 16 is read as 32, which holds because CheckFormat admits only these two.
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
    // The value is initialised before the fault is looked up, so a caller may clear it after any
    // failure but E_POINTER. A key other than the friendly name succeeds with VT_EMPTY.
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        PropVariantInit(value);
        // Locked, not Call: the store does not hold the card's lock here, and name_ needs none as
        // it is fixed at construction.
        const HRESULT fault = state_->Locked(Card_Call::GetValue, flow_);
        if (FAILED(fault)) return fault;
        if (key.fmtid == PKEY_Device_FriendlyName.fmtid && key.pid == PKEY_Device_FriendlyName.pid) {
            value->vt = VT_LPWSTR;
            value->pwszVal = CoTaskCopy(name_);
            if (!value->pwszVal) {
                // The type goes back to empty so that a failed value does not claim to hold a
                // string.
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

// ---------------------------------------------------------------- capture and render services

class Card_Capture_Client : public Com_Object<IAudioCaptureClient> {
public:
    // The service keeps a reference to its client, so the program may release the client first and
    // go on using the service. The last Release can run ~Card_Client, which takes the card's lock,
    // so a service must not be released by a thread holding that lock.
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

// Holds no stream state of its own: the queue and the handed-out flag live in the client, so two
// services taken from one client share them.
class Card_Render_Client : public Com_Object<IAudioRenderClient> {
public:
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

}  // namespace

// ---------------------------------------------------------------- the card's bookkeeping

HRESULT State::Call(Card_Call call, EDataFlow flow) {
    // The caller holds the card's lock. The call is counted before the faults are looked at, so
    // calls that are made to fail count too.
    ++callCounts[static_cast<int>(call)];
    for (Card_Fault& f : faults) {
        // A fault for eAll matches every flow, but a call made with eAll matches only faults for
        // eAll. A fault whose times has come down to 0 is spent; a negative times never runs out.
        if (f.call != call || (f.flow != eAll && f.flow != flow) || f.times == 0) continue;
        // A skipped call goes on to the later faults, which may count it or fail it as well. With
        // skip 2 and times 1, the first two matching calls pass, the third fails and the fourth
        // passes.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.times > 0) --f.times;
        // The first fault that fires ends the search, so later ones do not count this call. The
        // callers stop only on FAILED, so a success code here uses up the fault and changes
        // nothing else.
        return f.result;
    }
    return S_OK;
}

// For methods that need the lock for nothing else. The mutex is not recursive, so a method that
// already holds it must use Call.
HRESULT State::Locked(Card_Call call, EDataFlow flow) {
    std::lock_guard<std::mutex> hold(lock);
    return Call(call, flow);
}

// The pointer leads into the endpoints vector, so it holds only while the caller keeps the lock:
// adding or clearing endpoints can invalidate it. Of two endpoints with the same id, the first is
// found.
const Card_Endpoint* State::Find(const std::wstring& id) const {
    for (const Card_Endpoint& e : endpoints)
        if (e.id == id) return &e;
    return nullptr;
}

// The writable form, through which Initialize and Detach set and clear the endpoint's owner.
Card_Endpoint* State::Find(const std::wstring& id) {
    for (Card_Endpoint& e : endpoints)
        if (e.id == id) return &e;
    return nullptr;
}

// Multiplying before dividing keeps the fraction of a second, and the 128-bit product cannot
// overflow as a 64-bit one would. At a frequency of 10000000, half a second of card time gives
// counterBase + 5000000.
LONGLONG State::Counter() const {
    return counterBase + static_cast<LONGLONG>(static_cast<__int128>(now) * counterFrequency / Card_Time_Per_Second);
}

// ---------------------------------------------------------------- audio client

Card_Client::Card_Client(std::shared_ptr<State> s, std::wstring id, EDataFlow flow)
    : Com_Object(std::move(s)), id_(std::move(id)), flow_(flow) {}

// Takes the lock itself, so the last reference must be dropped without it. Detach comes first, so
// the client has left the card's list before its event handle is closed.
Card_Client::~Card_Client() {
    std::lock_guard<std::mutex> hold(state_->lock);
    Detach();
    if (event_) CloseHandle(event_);
}

// Every check comes before the first change to the client or the endpoint, so a refused call
// leaves both as they were and the program may try again with other values.
HRESULT STDMETHODCALLTYPE Card_Client::Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                                  REFERENCE_TIME periodicity, const WAVEFORMATEX* format, LPCGUID) {
    std::lock_guard<std::mutex> hold(state_->lock);
    HRESULT hr = state_->Call(Card_Call::Initialize, flow_);
    if (FAILED(hr)) return hr;
    if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
    if (!format) return E_POINTER;
    hr = CheckFormat(mode, format);
    if (hr != S_OK) return hr;
    // Only exclusive mode passes CheckFormat, and there an event-driven stream has a buffer of
    // exactly one period.
    if ((flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) && duration != periodicity)
        return AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL;
    if (periodicity < state_->minimumPeriod) return AUDCLNT_E_INVALID_DEVICE_PERIOD;
    // Times are in units of 100 ns, so this limit is half a second.
    if (duration > 5000000) return AUDCLNT_E_BUFFER_SIZE_ERROR;
    // A duration of 100000 (10 ms) gives 480 frames at 48000 Hz and 441 at 44100 Hz; 30000 at
    // 44100 Hz comes to 132.3 and is rounded to 132. An override replaces the result whatever the
    // duration is.
    const UINT32 frames =
        state_->bufferOverride
            ? state_->bufferOverride
            : static_cast<UINT32>(std::llround(static_cast<double>(duration) * format->nSamplesPerSec / 1e7));
    // A stream without a period would have the clock tick on the same frame for ever.
    if (periodicity <= 0 || frames == 0) return AUDCLNT_E_INVALID_DEVICE_PERIOD;
    // The endpoint is looked up anew, since it may have been cleared or added in another state
    // after Activate made this client.
    Card_Endpoint* endpoint = state_->Find(id_);
    if (!endpoint || endpoint->state != DEVICE_STATE_ACTIVE) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (endpoint->owner) return AUDCLNT_E_DEVICE_IN_USE;

    // The claim that keeps every other client off this endpoint until Detach gives it back.
    // Activate claims nothing, so several clients may exist for one endpoint, but only one can be
    // initialised.
    endpoint->owner = this;
    eventDriven_ = (flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) != 0;
    channels_ = format->nChannels;
    bits_ = format->wBitsPerSample;
    blockAlign_ = format->nBlockAlign;
    rate_ = static_cast<int>(format->nSamplesPerSec);
    // The period follows the duration, or the override, and not the periodicity, which is only
    // checked. From here on it is the number of frames each tick moves.
    period_ = frames;
    // Capture: the complete packet and the one the next tick brings while the first is handed out.
    queue_.reserve(static_cast<size_t>(QueueCapacityFrames() + period_) * blockAlign_);
    // The memory whose address the program is given, apart from the queue, which shifts its bytes
    // as frames leave it. It spans the whole capacity because a stream without events may ask for
    // all the free space at once.
    staging_.resize(static_cast<size_t>(QueueCapacityFrames()) * blockAlign_);
    // One period of interleaved samples, sized here so that CaptureTick can use it again at each
    // tick.
    if (flow_ == eCapture) mix_.resize(static_cast<size_t>(period_) * channels_);
    state_->rate = rate_;
    state_->clients.push_back(this);
    initialized_ = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Card_Client::GetBufferSize(UINT32* frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::GetBufferSize, flow_);
    if (FAILED(hr)) return hr;
    if (!frames) return E_POINTER;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    *frames = period_;
    return S_OK;
}

// 480 frames at 48000 Hz give 100000, which is 10 ms. The division cuts off: 128 frames at 44100
// Hz give 29024. No Card_Call belongs to this method, so it is not counted and no fault can reach
// it.
HRESULT STDMETHODCALLTYPE Card_Client::GetStreamLatency(REFERENCE_TIME* latency) {
    if (!latency) return E_POINTER;
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    *latency = static_cast<REFERENCE_TIME>(period_) * 10000000 / rate_;
    return S_OK;
}

// For render, the frames released and not yet played. For capture, the frames not yet released,
// including a packet the program holds at the moment.
HRESULT STDMETHODCALLTYPE Card_Client::GetCurrentPadding(UINT32* padding) {
    if (!padding) return E_POINTER;
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    *padding = QueuedFrames();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Card_Client::IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* format,
                                                         WAVEFORMATEX** closest) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::IsFormatSupported, flow_);
    if (FAILED(hr)) return hr;
    // No nearest format is offered, so the pointer is cleared even when the format is then
    // refused.
    if (closest) *closest = nullptr;
    if (!format) return E_POINTER;
    // The same check as in Initialize. It does not look at the endpoint's owner, so a supported
    // format can still meet AUDCLNT_E_DEVICE_IN_USE there.
    return CheckFormat(mode, format);
}

HRESULT STDMETHODCALLTYPE Card_Client::GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::GetDevicePeriod, flow_);
    if (FAILED(hr)) return hr;
    // Either pointer may be null, but not both.
    if (!defaultPeriod && !minimumPeriod) return E_POINTER;
    if (defaultPeriod) *defaultPeriod = 100000;
    if (minimumPeriod) *minimumPeriod = state_->minimumPeriod;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Card_Client::Start() {
    LARGE_INTEGER entered;
    // Read before the lock is asked for, so that time spent waiting for the lock falls after the
    // moment of entry that Wait is given.
    QueryPerformanceCounter(&entered);
    // Declared before the lock guard, so it is destroyed after it: its destructor runs once the
    // card's lock has been let go.
    Card_Work_Resumes resumes;
    std::unique_lock<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::Start, flow_);
    if (FAILED(hr)) return hr;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (eventDriven_ && !event_) return AUDCLNT_E_EVENTHANDLE_NOT_SET;
    if (started_) return AUDCLNT_E_NOT_STOPPED;
    if (const int64_t late = state_->startLate[FlowIndex(flow_)]; late > 0) {
        // Held in Start as a device that takes its time to start: card time passes meanwhile,
        // which the calling thread spends waiting in the card.
        Card_Thread* self = ThisCardThread();
        if (CardCountingThisThread() != state_.get() || !self)
            EndCardTestProgram("a stream held in Start by a thread it does not count");
        // The delay is a number of frames at this stream's own rate, turned into card time.
        state_->Wait(hold, *self, nullptr, CardFrames(late, rate_), entered.QuadPart);
        resumes.thread = self;
        // The client's state is checked again because another thread may have started this client
        // while this one was held.
        if (!initialized_ || started_) return AUDCLNT_E_NOT_INITIALIZED;
    }
    const Card_Time perFrame = PerFrame();
    // Rounds up to a whole frame, then adds the delay, which counts periods. With 10 time units to
    // a frame, 25 becomes 30 and 30 stays 30. A delay of 2 with 480-frame periods puts the start
    // 960 frames later.
    const Card_Time start = (state_->now + perFrame - 1) / perFrame * perFrame +
                            Card_Time{state_->startDelay[FlowIndex(flow_)]} * period_ * perFrame;
    // The first tick comes at the end of the first period, when a capture stream has its first
    // complete packet.
    nextTickAt_ = start + period_ * perFrame;
    started_ = true;
    // Counts from this start, so that CutSoundingPeriod can tell whether any period has begun
    // since.
    ticks_ = 0;
    if (flow_ == eRender) {
        // Each Start opens a recording of its own. The card shares ownership of it, so the results
        // outlast the client.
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
        // A capture stream's first frame is known at once. A render stream's is set by RenderTick
        // when the first data is played.
        captureRecord_->firstFrame = start / perFrame;
        state_->captured.push_back(captureRecord_);
    }
    // The probe runs under the card's lock, so it must not call anything that takes that lock.
    // Without a probe the record gets -1.
    const int probed = state_->startProbe ? state_->startProbe() : -1;
    if (record_) record_->probeAtStart = probed;
    if (captureRecord_) captureRecord_->probeAtStart = probed;
    // Comes last because the ticks use the record without checking it: it has to exist before card
    // time moves on.
    state_->RecomputeHold();
    state_->Advance();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Card_Client::Stop() {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::Stop, flow_);
    if (FAILED(hr)) return hr;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    // A second Stop leaves the record and the stop order of the first untouched.
    if (!started_) return S_FALSE;
    // Measured before Advance below, since the cut is worked out from the card's present time.
    LeaveTheRestUnplayed();
    started_ = false;
    // The order of the stops, and what the program had done by each (the stop probe), as
    // they happened.
    ++state_->streamsStopped;
    // The count above is raised first and spans all streams of the card, so comparing two records'
    // stopOrder tells which stopped first.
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
    state_->RecomputeHold();
    state_->Advance();
    return S_OK;
}

// Stop leaves the queue as it is, so without a Reset the next Start would begin with the old
// frames.
HRESULT STDMETHODCALLTYPE Card_Client::Reset() {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (started_) return AUDCLNT_E_NOT_STOPPED;
    queue_.clear();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Card_Client::SetEventHandle(HANDLE event) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::SetEventHandle, flow_);
    if (FAILED(hr)) return hr;
    if (!event) return E_INVALIDARG;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (!eventDriven_) return AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED;
    // A handle of our own: the stream closes its handle before it releases the client.
    HANDLE own = nullptr;
    // The duplicate refers to the same event, so setting it wakes whoever waits on the program's
    // handle.
    if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return E_INVALIDARG;
    // The old handle is closed only once the new one has been made, so a failed duplication leaves
    // the earlier event in place.
    if (event_) CloseHandle(event_);
    event_ = own;
    // Kept as a plain value that Tick passes to Wake. This handle still belongs to the program and
    // is not closed here.
    programEvent_ = event;
    return S_OK;
}

// The caller holds the lock and has made sure that f is not null. Initialize and IsFormatSupported
// both come here, so their answers about a format agree.
HRESULT Card_Client::CheckFormat(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f) const {
    if (mode != AUDCLNT_SHAREMODE_EXCLUSIVE) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    int validBits = f->wBitsPerSample;
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extension is 22 bytes (40 less 18). Its size is checked before the cast because the
        // fields read below lie beyond a plain WAVEFORMATEX.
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
    const Card_Endpoint* endpoint = state_->Find(id_);
    // An endpoint that is gone allows 0 channels, so every channel count is refused.
    const int maxChannels = endpoint ? endpoint->maxChannels : 0;
    if (f->nChannels < 1 || f->nChannels > maxChannels) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    const bool width16 = f->wBitsPerSample == 16 && validBits == 16;
    // 24-bit sound is taken only in a 32-bit container; packed 3-byte samples are refused.
    // ContainerValue and CaptureTick rely on this.
    const bool width32 = f->wBitsPerSample == 32 && (validBits == 24 || validBits == 32);
    if (!width16 && !width32) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // The derived fields must agree with the others: 16-bit stereo at 48000 Hz has a block of 4
    // bytes and 192000 bytes a second. A mismatch is a malformed argument, not an unsupported
    // format.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
        f->nAvgBytesPerSec != static_cast<DWORD>(f->nBlockAlign) * f->nSamplesPerSec)
        return E_INVALIDARG;
    return S_OK;
}

void Card_Client::Detach() {  // caller holds the lock
    if (!initialized_) return;
    auto& list = state_->clients;
    // The client leaves the list before Advance below lets card time move on.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The owner is compared because endpoints can be cleared and added again under the same id,
    // and the new one may belong to another client.
    if (Card_Endpoint* endpoint = state_->Find(id_); endpoint && endpoint->owner == this) endpoint->owner = nullptr;
    // After a Stop the rest has been measured already. A stream released while running is measured
    // here, but gets no stop order and no stop probe.
    if (started_) LeaveTheRestUnplayed();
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
    // Exactly one of the two is wanted by now, so this one comparison catches both a capture
    // service on a render stream and the reverse.
    if (wantsCapture != (flow_ == eCapture)) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
    // The cast to the interface comes before the pointer is stored as void*, since the program
    // will use it as that interface.
    if (wantsCapture)
        *out = static_cast<IAudioCaptureClient*>(new Card_Capture_Client(state_, this));
    else
        *out = static_cast<IAudioRenderClient*>(new Card_Render_Client(state_, this));
    return S_OK;
}

// Hands out a copy of the oldest packet. The frames stay in the queue until CaptureReleaseBuffer,
// so ticks in between can append to the queue without touching what the program reads.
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
    // A success code: the caller has to tell it from S_OK, and has no buffer to release after it.
    if (QueuedFrames() == 0) return AUDCLNT_S_BUFFER_EMPTY;
    const UINT32 packet = std::min(period_, QueuedFrames());
    memcpy(staging_.data(), queue_.data(), static_cast<size_t>(packet) * blockAlign_);
    *data = staging_.data();
    *frames = packet;
    *flags = discontinuity_ ? AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY : 0;
    // A gap is reported once, with the first packet handed out after it.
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
    // A packet is taken whole or not at all. Releasing 0 frames keeps it in the queue, and the
    // next CaptureGetBuffer gives the same frames at the same position.
    if (frames != 0 && frames != outstanding_) return AUDCLNT_E_INVALID_SIZE;
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(frames) * blockAlign_);
    // The buffer is the device's again: it writes there what it captures next.
    memset(staging_.data(), Released_Capture_Byte, static_cast<size_t>(outstanding_) * blockAlign_);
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
    // The subtraction cannot wrap: frames reach a render queue only through this check, so it
    // never holds more than its capacity.
    if (frames > QueueCapacityFrames() - QueuedFrames()) return AUDCLNT_E_BUFFER_TOO_LARGE;
    // An exclusive event-driven stream moves whole buffers only, as the system insists.
    if (eventDriven_ && frames != period_) return AUDCLNT_E_BUFFER_SIZE_ERROR;
    *data = staging_.data();
    // Even a request for 0 frames, which a stream without events may make, has to be released
    // before the next one.
    outstanding_ = frames;
    handedOut_ = true;
    return S_OK;
}

HRESULT Card_Client::RenderReleaseBuffer(UINT32 frames, DWORD flags) {
    std::lock_guard<std::mutex> hold(state_->lock);
    const HRESULT hr = state_->Call(Card_Call::RenderReleaseBuffer, flow_);
    if (FAILED(hr)) return hr;
    if (!handedOut_) return AUDCLNT_E_OUT_OF_ORDER;
    // A stream without events may release fewer frames than it asked for; the next check holds an
    // event-driven one to the whole period.
    if (frames > outstanding_) return AUDCLNT_E_INVALID_SIZE;
    if (flags & ~static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_SILENT)) return E_INVALIDARG;
    if (eventDriven_ && frames != period_) return AUDCLNT_E_BUFFER_SIZE_ERROR;
    const size_t bytes = static_cast<size_t>(frames) * blockAlign_;
    // Zero is silence in both signed formats, so whatever the program wrote is ignored.
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) memset(staging_.data(), 0, bytes);
    // Data joins the queue only on release, so a tick never plays a buffer that is still being
    // written.
    queue_.insert(queue_.end(), staging_.begin(), staging_.begin() + static_cast<ptrdiff_t>(bytes));
    handedOut_ = false;
    outstanding_ = 0;
    return S_OK;
}

// Takes no lock, so the caller must hold it. The data moves before the event is set, so a woken
// thread finds its packet or its free space ready.
void Card_Client::Tick() {
    const int64_t frame = nextTickAt_ / PerFrame();
    if (flow_ == eRender)
        RenderTick(frame);
    else
        CaptureTick(frame);
    // Counted from the planned time, so a stream's ticks stay exactly one period apart.
    nextTickAt_ += period_ * PerFrame();
    ++ticks_;
    state_->NoteTick(flow_, ticks_);
    if (event_) SetEvent(event_);
    state_->Wake(programEvent_, Card_Wake::Period);
}

// The period taken from the queue here sounds from this frame until the next tick, so nextTickAt_
// marks its end once Tick has moved it on.
void Card_Client::RenderTick(int64_t frame) {
    const UINT32 available = QueuedFrames();
    const UINT32 played = std::min(available, period_);
    Rendered_Stream& r = *record_;
    if (r.firstFrame < 0) {
        if (played == 0) return;  // silence before the first data is not part of the stream
        r.firstFrame = frame;
    }
    // A period that is partly filled counts as one underrun, just as an empty one does.
    if (played < period_) ++r.underruns;
    r.playedFrames += played;
    lastPlayed_ = played;
    // A period is recorded whole or not at all. With 480 stereo frames, 960 samples, a limit of
    // 2000 takes two periods, and the third marks the recording truncated.
    const int64_t samples = static_cast<int64_t>(period_) * channels_;
    if (static_cast<int64_t>(r.samples.size()) + samples > state_->recordingLimit) {
        r.truncated = true;
    } else {
        const int bytesPerSample = bits_ / 8;
        // Missing frames are recorded as zeros, so a sample's place in the recording still gives
        // its card frame, counted from firstFrame.
        for (UINT32 i = 0; i < period_; ++i)
            for (int c = 0; c < channels_; ++c)
                r.samples.push_back(
                    i < played ? ContainerValue(&queue_[(static_cast<size_t>(i) * channels_ + c) * bytesPerSample], bits_)
                               : 0);
    }
    // The frames leave the queue even when the recording is full, so the stream itself plays on as
    // before.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(played) * blockAlign_);
}

void Card_Client::LeaveTheRestUnplayed() {
    CutSoundingPeriod();
    // What waits behind the sounding period never sounds: a stream started again would begin with
    // it, but the program releases its client after a Stop.
    if (record_) record_->unplayedFrames = QueuedFrames();
}

// Takes back the part of the current period that had not sounded. With 480-frame periods, a first
// frame of 1480 and the next tick at 2440, a stop at frame 2100 cuts 340 frames and keeps 620 of
// the 960 recorded.
void Card_Client::CutSoundingPeriod() {
    if (flow_ != eRender || !record_ || record_->firstFrame < 0 || ticks_ == 0) return;
    Rendered_Stream& r = *record_;
    // Frames that have begun to sound by now have played; the rest of the period has not.
    const int64_t stopFrame = (state_->now + PerFrame() - 1) / PerFrame();
    const int64_t soundingEnd = nextTickAt_ / PerFrame();
    // The period began at soundingEnd - period_, so the cut never reaches back into an earlier
    // one.
    const int64_t from = std::max<int64_t>(stopFrame, soundingEnd - period_);
    if (from >= soundingEnd) return;
    r.cutFrames += soundingEnd - from;
    const int64_t keep = from - r.firstFrame;   // frames of the recording that played
    // A truncated recording does not end with the sounding period, so it cannot be trimmed by
    // these positions; the cut frames above are counted all the same.
    if (r.truncated || keep >= r.Frames()) return;
    // The released frames of the sounding period are its first ones; an underrun filled the rest.
    const int64_t periodStart = r.Frames() - period_;
    // Looks for the first cut sample that is not zero, which tells whether sound or mere silence
    // was lost. It has to run before the resize discards those samples.
    for (int64_t i = keep * channels_; i < static_cast<int64_t>(r.samples.size()) && !r.cutSounded; ++i)
        r.cutSounded = r.samples[static_cast<size_t>(i)] != 0;
    // In the example above the last period starts at 480 in the recording: with all 480 frames
    // released, 480 + 480 - 620 = 340 are taken off. With only 100 released the sum is -40, so
    // nothing is: those 100 had all played.
    r.playedFrames -= std::max<int64_t>(0, periodStart + lastPlayed_ - keep);
    r.samples.resize(static_cast<size_t>(keep * channels_));
}

// The packet covers the period that ends at this tick: at frame 1480 with 480-frame periods, it
// holds frames 1000 to 1479.
void Card_Client::CaptureTick(int64_t frame) {
    const int64_t first = frame - period_;
    // The device holds one complete packet beside the one it fills. A packet not read by now is
    // overwritten by this one; while the reader holds one, this one has nowhere to go.
    if (QueuedFrames() + period_ > QueueCapacityFrames()) {
        ++captureRecord_->overruns;
        discontinuity_ = true;
        // The queue must stay as it is here: its front is the packet the reader holds, and
        // dropping it would make CaptureReleaseBuffer remove the wrong frames.
        if (handedOut_) return;
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(period_) * blockAlign_);
    }
    state_->HeardByCapture(rate_, channels_, first, captureRecord_->firstFrame, static_cast<int>(period_), mix_);
    const size_t at = queue_.size();
    queue_.resize(at + static_cast<size_t>(period_) * blockAlign_);
    // Taken after the resize, which may move the queue's bytes.
    BYTE* out = &queue_[at];
    for (size_t n = 0; n < mix_.size(); ++n) {
        if (bits_ == 16) {
            // 0.5 becomes 16384. Full scale would be 32768, one more than fits, so it is held at
            // 32767, while -1.0 fits as -32768.
            const int16_t v = static_cast<int16_t>(std::clamp<long long>(std::llround(mix_[n] * 32768.0), -32768, 32767));
            memcpy(out + n * 2, &v, 2);
        } else {
            // The 24-bit value goes into the upper bytes of the container: 0.5 gives 4194304,
            // shifted to 1073741824. The shift is done unsigned because the value may be negative.
            // A format with 32 valid bits gets the same values, its lowest byte zero.
            const long long v24 = std::clamp<long long>(std::llround(mix_[n] * 8388608.0), -8388608, 8388607);
            const uint32_t v = static_cast<uint32_t>(v24) << 8;
            memcpy(out + n * 4, &v, 4);
        }
    }
    // Packets overwritten later are counted here too; one that was turned away while the reader
    // held another is not.
    captureRecord_->framesDelivered += period_;
}

// ---------------------------------------------------------------- device, collection, enumerator

namespace {

// A copy of the endpoint as it was when the device was handed out. GetState keeps answering from
// that copy, whereas Activate goes by the card's present list.
class Card_Device : public Com_Object<IMMDevice> {
public:
    Card_Device(std::shared_ptr<State> s, const Card_Endpoint& e)
        : Com_Object(std::move(s)), id_(e.id), name_(e.name), flow_(e.flow), state_value_(e.state) {}
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::Activate, flow_);
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != __uuidof(IAudioClient)) return E_NOINTERFACE;
        // An endpoint cleared since then, or no longer active, gives the error of a device that
        // has been removed.
        const Card_Endpoint* e = state_->Find(id_);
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
    // The string belongs to the caller, who frees it with CoTaskMemFree.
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

// Keeps its own copies of the endpoints, so the count and the indexes stay the same when the
// card's list changes afterwards.
class Card_Collection : public Com_Object<IMMDeviceCollection> {
public:
    Card_Collection(std::shared_ptr<State> s, std::vector<Card_Endpoint> endpoints, EDataFlow flow)
        : Com_Object(std::move(s)), endpoints_(std::move(endpoints)), flow_(flow) {}
    HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
        const HRESULT hr = state_->Locked(Card_Call::GetCount, flow_);
        if (FAILED(hr)) return hr;
        if (!count) return E_POINTER;
        *count = static_cast<UINT>(endpoints_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override {
        // The copies never change after construction, so the lock is needed only for the fault
        // lookup. Each call makes a new device, even for the same index.
        const HRESULT hr = state_->Locked(Card_Call::Item, flow_);
        if (FAILED(hr)) return hr;
        if (!device) return E_POINTER;
        *device = nullptr;
        if (index >= endpoints_.size()) return E_INVALIDARG;
        *device = new Card_Device(state_, endpoints_[index]);
        return S_OK;
    }

private:
    std::vector<Card_Endpoint> endpoints_;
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
        std::vector<Card_Endpoint> chosen;
        // The mask is tested by bits, so several states can be asked for at once. The endpoints
        // keep the order in which they were added.
        for (const Card_Endpoint& e : state_->endpoints)
            if ((flow == eAll || e.flow == flow) && (e.state & mask)) chosen.push_back(e);
        *out = new Card_Collection(state_, std::move(chosen), flow);
        return S_OK;
    }
    // The default is the first active endpoint of the flow in the order added, whatever role is
    // asked for.
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const HRESULT hr = state_->Call(Card_Call::GetDefaultAudioEndpoint, flow);
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        for (const Card_Endpoint& e : state_->endpoints)
            if (e.flow == flow && e.state == DEVICE_STATE_ACTIVE) {
                *out = new Card_Device(state_, e);
                return S_OK;
            }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        const Card_Endpoint* e = id ? state_->Find(std::wstring(id)) : nullptr;
        // The endpoint is looked up before the call is counted, so that a fault for one flow can
        // match. An unknown or null id counts as eAll and meets only faults for eAll.
        const HRESULT hr = state_->Call(Card_Call::GetDevice, e ? e->flow : eAll);
        if (FAILED(hr)) return hr;
        if (!out || !id) return E_POINTER;
        *out = nullptr;
        if (!e) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        *out = new Card_Device(state_, *e);
        return S_OK;
    }
    // Registration is accepted, but the callback is not kept.
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
};

}  // namespace

// With no card installed, the answer is the one COM gives for a class that is not registered. The
// enumerator shares the card's state, so it stays usable for as long as it is held.
HRESULT CreateCardEnumerator(IMMDeviceEnumerator** out) {
    const std::shared_ptr<State> s = InstalledCard();
    if (!s) return REGDB_E_CLASSNOTREG;
    const HRESULT hr = s->Locked(Card_Call::CreateEnumerator, eAll);
    if (FAILED(hr)) return hr;
    *out = new Card_Enumerator(s);
    return S_OK;
}

// ---------------------------------------------------------------- the card's set-up and results

void Virtual_Sound_Card::AddEndpoint(EDataFlow flow, const std::wstring& id, const std::wstring& name, DWORD state,
                                     int maxChannels) {
    // The order of adding matters: the first active endpoint of a flow is its default.
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->endpoints.push_back({id, name, flow, state, maxChannels});
}

// Clients already initialised stay in the card's list. New Activate and Initialize calls for the
// old ids fail as for a removed device.
void Virtual_Sound_Card::ClearEndpoints() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->endpoints.clear();
}

void Virtual_Sound_Card::SetMinimumPeriod(REFERENCE_TIME period) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->minimumPeriod = period;
}

// The limit counts samples, not frames: 96000 is one second of 48000 Hz stereo. Setting it also
// makes each later render Start reserve the whole recording in advance.
void Virtual_Sound_Card::SetRecordingLimit(int64_t samples) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->recordingLimit = samples;
    state_->reserveRecording = true;
}

// Called by Stop with the card's lock held. An empty function turns the probe off.
void Virtual_Sound_Card::SetStopProbe(std::function<int()> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stopProbe = std::move(probe);
}

void Virtual_Sound_Card::SetStartProbe(std::function<int()> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startProbe = std::move(probe);
}

// 0 turns the override off, and the buffer follows the duration again. Streams already initialised
// keep their size.
void Virtual_Sound_Card::SetBufferFramesOverride(UINT32 frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->bufferOverride = frames;
}

// Faults are tried in the order they were added. A negative times makes one last until
// ClearFaults.
void Virtual_Sound_Card::InjectFault(Card_Call call, HRESULT result, EDataFlow flow, int skipCalls, int times) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->faults.push_back({call, result, flow, skipCalls, times});
}

// The call counts are kept; only the faults go.
void Virtual_Sound_Card::ClearFaults() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->faults.clear();
}

// Copies the recordings themselves and not the shared pointers, because a stream that is still
// running goes on writing to its own.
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

// Each overrun is one lost packet, whether it was overwritten in the queue or turned away while
// the reader held another.
int Virtual_Sound_Card::DroppedPackets() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    int dropped = 0;
    for (const auto& c : state_->captured) dropped += c->overruns;
    return dropped;
}

// Counts periods that ran short of data, even by one frame. Silence before a stream's first data
// is not among them.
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

// Read without the lock, so it may be called where the lock is already held.
int Virtual_Sound_Card::LiveObjects() const { return state_->liveObjects.load(); }

// Counts clients from Initialize until they are destroyed, whether or not they have been started.
int Virtual_Sound_Card::InitializedClients() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return static_cast<int>(state_->clients.size());
}

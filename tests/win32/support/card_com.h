// tests/win32/support/card_com.h — the virtual sound card's audio client, as its clock sees it:
// a stream that ticks, moves its data and sets its event at each period (card_com.cpp).
#pragma once

#include "card_state.h"

// IUnknown for one interface, counting the card's live objects.
template <class Interface>
class Com_Object : public Interface {
public:
    explicit Com_Object(std::shared_ptr<Virtual_Sound_Card::State> state) : state_(std::move(state)) {
        ++state_->liveObjects;
    }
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
        if (left == 0) delete this;
        return left;
    }

protected:
    std::shared_ptr<Virtual_Sound_Card::State> state_;

private:
    std::atomic<ULONG> refs_{1};
};

class Card_Client : public Com_Object<IAudioClient> {
public:
    Card_Client(std::shared_ptr<Virtual_Sound_Card::State> s, std::wstring id, EDataFlow flow);
    ~Card_Client() override;

    // IAudioClient
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format, LPCGUID) override;
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override;
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* padding) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* format,
                                                WAVEFORMATEX** closest) override;
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override;
    HRESULT STDMETHODCALLTYPE Start() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE event) override;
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
    void Tick();   // one period at nextTickAt_ (the card's now): the data moves, the event is set
    void Skip() { nextTickAt_ += period_ * PerFrame(); }

private:
    HRESULT CheckFormat(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f) const;
    // Render: two periods (the one sounding is no longer the program's); capture: the one packet
    // that the next completes over.
    UINT32 QueueCapacityFrames() const { return (flow_ == eRender ? 2 : 1) * period_; }
    UINT32 QueuedFrames() const { return blockAlign_ ? static_cast<UINT32>(queue_.size() / blockAlign_) : 0; }
    Card_Time PerFrame() const { return Card_Time_Per_Second / rate_; }
    void Detach();
    void RenderTick(int64_t frame);
    void CaptureTick(int64_t frame);
    // A started render stream that stops, or goes, now: what its sounding period had not yet
    // played is cut from the recording, and what waits behind it is recorded as never played.
    void LeaveTheRestUnplayed();
    void CutSoundingPeriod();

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
    std::vector<BYTE> queue_;    // render: released, not yet sounding; capture: complete, not yet released
    std::vector<BYTE> staging_;  // the buffer handed out between GetBuffer and ReleaseBuffer
    std::vector<double> mix_;    // capture: what its channels hear over one period, full scale
    UINT32 lastPlayed_ = 0;      // render: released frames in the period that sounds now
    UINT32 outstanding_ = 0;     // frames handed out by GetBuffer
    bool handedOut_ = false;
    uint64_t readPosition_ = 0;  // capture frames read
    bool discontinuity_ = false;
    std::shared_ptr<Rendered_Stream> record_;
    std::shared_ptr<Captured_Stream> captureRecord_;
};

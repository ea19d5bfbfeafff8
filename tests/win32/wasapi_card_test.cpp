// The virtual sound card's own rules, on which the audio tests of later work rely: the
// formats it takes, the audio-client errors it gives, and its buffer hand-over.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/audio_devices.h"
#include "support/virtual_sound_card.h"

namespace {

// The longest wait anything here is given: the card's answer and render-gate waits (900 ms at
// most) and the program's own waits for a partner stream (2000 ms at most).
constexpr DWORD Longest_Wait_Ms = 2000;

const GUID Pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

WAVEFORMATEXTENSIBLE Format(int channels, int rate, int bits, int validBits) {
    WAVEFORMATEXTENSIBLE w{};
    w.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    w.Format.nChannels = static_cast<WORD>(channels);
    w.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    w.Format.wBitsPerSample = static_cast<WORD>(bits);
    w.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    w.Format.nAvgBytesPerSec = w.Format.nBlockAlign * w.Format.nSamplesPerSec;
    w.Format.cbSize = 22;
    w.Samples.wValidBitsPerSample = static_cast<WORD>(validBits);
    w.dwChannelMask = 3;  // deliberately not matching most channel counts
    w.SubFormat = Pcm;
    return w;
}

class WasapiCard : public testing::Test {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, L"cap", L"Capture", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, L"ren", L"Render", DEVICE_STATE_ACTIVE, 16);
        card.Install();
        ASSERT_EQ(CreateAudioDeviceEnumerator(&enumerator), S_OK);
    }
    void TearDown() override {
        for (IAudioClient* c : clients) c->Release();
        enumerator->Release();
        EXPECT_EQ(card.LiveObjects(), 0);
    }
    IAudioClient* Client(const wchar_t* id) {
        IMMDevice* device = nullptr;
        EXPECT_EQ(enumerator->GetDevice(id, &device), S_OK);
        IAudioClient* client = nullptr;
        EXPECT_EQ(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client)),
                  S_OK);
        device->Release();
        clients.push_back(client);
        return client;
    }
    static HRESULT Open(IAudioClient* c, const WAVEFORMATEXTENSIBLE& f, REFERENCE_TIME duration) {
        return c->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, duration, duration,
                             &f.Format, nullptr);
    }

    // An event-driven 16-bit stereo capture of 512-frame periods on "cap", ready to start.
    struct Event_Capture {
        IAudioClient* client = nullptr;
        HANDLE event = nullptr;
        IAudioCaptureClient* reader = nullptr;
        // Reads and releases the next packet; false when there was none.
        bool ReadPacket(DWORD* flagsOut = nullptr) const {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            if (reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr) != S_OK) return false;
            if (flagsOut) *flagsOut = flags;
            return reader->ReleaseBuffer(frames) == S_OK;
        }
        void Close() const {
            if (reader) reader->Release();
            CloseHandle(event);  // the card keeps a handle of its own
        }
    };
    Event_Capture OpenEventCapture() {
        Event_Capture c;
        c.client = Client(L"cap");
        c.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        EXPECT_EQ(Open(c.client, Format(2, 48000, 16, 16), 106667), S_OK);
        EXPECT_EQ(c.client->SetEventHandle(c.event), S_OK);
        EXPECT_EQ(c.client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&c.reader)), S_OK);
        return c;
    }

    Virtual_Sound_Card card;
    IMMDeviceEnumerator* enumerator = nullptr;
    std::vector<IAudioClient*> clients;
};

TEST_F(WasapiCard, TakesTheSystemsExclusivePcmFormatsOnly) {
    IAudioClient* render = Client(L"ren");
    struct Case {
        WAVEFORMATEXTENSIBLE format;
        HRESULT expected;
    };
    WAVEFORMATEXTENSIBLE badAlign = Format(8, 48000, 32, 24);
    badAlign.Format.nBlockAlign = 24;
    WAVEFORMATEXTENSIBLE float32 = Format(2, 48000, 32, 32);
    float32.SubFormat.Data1 = 3;  // IEEE float
    const Case cases[] = {
        {Format(16, 96000, 32, 24), S_OK},
        {Format(12, 44100, 16, 16), S_OK},
        {Format(2, 48000, 32, 32), S_OK},
        {Format(17, 48000, 32, 24), AUDCLNT_E_UNSUPPORTED_FORMAT},
        {Format(2, 22050, 16, 16), AUDCLNT_E_UNSUPPORTED_FORMAT},
        {Format(2, 48000, 24, 24), AUDCLNT_E_UNSUPPORTED_FORMAT},
        {float32, AUDCLNT_E_UNSUPPORTED_FORMAT},
        {badAlign, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, &c.format.Format, nullptr), c.expected)
            << c.format.Format.nChannels << " ch " << c.format.Format.nSamplesPerSec << " Hz "
            << c.format.Format.wBitsPerSample;
    }
    const WAVEFORMATEXTENSIBLE stereo = Format(2, 48000, 16, 16);
    EXPECT_EQ(render->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &stereo.Format, nullptr),
              AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(render->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, nullptr, nullptr), E_POINTER);
}

TEST_F(WasapiCard, InitializeChecksPeriodsAndGivesTheDurationsFrames) {
    card.SetMinimumPeriod(20000);
    IAudioClient* render = Client(L"ren");
    const WAVEFORMATEXTENSIBLE f = Format(8, 44100, 32, 24);
    REFERENCE_TIME minimum = 0;
    ASSERT_EQ(render->GetDevicePeriod(nullptr, &minimum), S_OK);
    EXPECT_EQ(minimum, 20000);
    UINT32 frames = 0;
    EXPECT_EQ(render->GetBufferSize(&frames), AUDCLNT_E_NOT_INITIALIZED);
    EXPECT_EQ(Open(render, f, 19999), AUDCLNT_E_INVALID_DEVICE_PERIOD);
    EXPECT_EQ(render->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 232200, 116100,
                                 &f.Format, nullptr),
              AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL);
    // A device that reports no minimum period still refuses a stream without one.
    card.SetMinimumPeriod(0);
    EXPECT_EQ(Open(render, f, 0), AUDCLNT_E_INVALID_DEVICE_PERIOD);
    EXPECT_EQ(Open(render, f, 1), AUDCLNT_E_INVALID_DEVICE_PERIOD);  // rounds to no frame
    EXPECT_EQ(card.InitializedClients(), 0);
    card.SetMinimumPeriod(20000);
    ASSERT_EQ(Open(render, f, 232200), S_OK);
    EXPECT_EQ(Open(render, f, 232200), AUDCLNT_E_ALREADY_INITIALIZED);
    ASSERT_EQ(render->GetBufferSize(&frames), S_OK);
    EXPECT_EQ(frames, 1024u);
    EXPECT_EQ(card.InitializedClients(), 1);

    // One crystal: while this stream lives, the card runs at 44100 Hz.
    IAudioClient* capture = Client(L"cap");
    const WAVEFORMATEXTENSIBLE other = Format(2, 48000, 16, 16);
    EXPECT_EQ(Open(capture, other, 106667), AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(Open(capture, Format(2, 44100, 16, 16), 116100), S_OK);
}

TEST_F(WasapiCard, ServicesAndStartFollowTheClientsState) {
    IAudioClient* capture = Client(L"cap");
    void* service = nullptr;
    EXPECT_EQ(capture->GetService(__uuidof(IAudioCaptureClient), &service), AUDCLNT_E_NOT_INITIALIZED);
    EXPECT_EQ(capture->Start(), AUDCLNT_E_NOT_INITIALIZED);
    ASSERT_EQ(Open(capture, Format(2, 48000, 16, 16), 106667), S_OK);
    EXPECT_EQ(capture->GetService(__uuidof(IAudioRenderClient), &service), AUDCLNT_E_WRONG_ENDPOINT_TYPE);
    EXPECT_EQ(capture->GetService(__uuidof(IAudioClock), &service), E_NOINTERFACE);
    EXPECT_EQ(capture->Start(), AUDCLNT_E_EVENTHANDLE_NOT_SET);
    EXPECT_EQ(capture->SetEventHandle(nullptr), E_INVALIDARG);

    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(capture->SetEventHandle(event), S_OK);
    IAudioCaptureClient* reader = nullptr;
    ASSERT_EQ(capture->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&reader)), S_OK);
    BYTE* data = nullptr;
    UINT32 frames = 99;
    DWORD flags = 0;
    EXPECT_EQ(reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr), AUDCLNT_S_BUFFER_EMPTY);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(reader->ReleaseBuffer(0), AUDCLNT_E_OUT_OF_ORDER);

    card.SetFastMode(true);
    ASSERT_EQ(capture->Start(), S_OK);
    EXPECT_EQ(capture->Start(), AUDCLNT_E_NOT_STOPPED);
    ASSERT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    ASSERT_EQ(reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
    EXPECT_EQ(frames, 512u);
    EXPECT_EQ(reader->ReleaseBuffer(100), AUDCLNT_E_INVALID_SIZE);
    EXPECT_EQ(reader->ReleaseBuffer(frames), S_OK);
    EXPECT_EQ(capture->Stop(), S_OK);
    EXPECT_EQ(capture->Stop(), S_FALSE);
    reader->Release();
    CloseHandle(event);  // the card keeps a handle of its own
}

TEST_F(WasapiCard, RenderBufferHoldsAtMostTwoPeriods) {
    IAudioClient* render = Client(L"ren");
    ASSERT_EQ(Open(render, Format(2, 48000, 32, 24), 106667), S_OK);
    IAudioRenderClient* writer = nullptr;
    ASSERT_EQ(render->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&writer)), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(writer->GetBuffer(512, &data), S_OK);
    EXPECT_EQ(writer->GetBuffer(512, &data), AUDCLNT_E_OUT_OF_ORDER);
    EXPECT_EQ(writer->ReleaseBuffer(600, 0), AUDCLNT_E_INVALID_SIZE);
    ASSERT_EQ(writer->ReleaseBuffer(512, AUDCLNT_BUFFERFLAGS_SILENT), S_OK);
    ASSERT_EQ(writer->GetBuffer(512, &data), S_OK);
    ASSERT_EQ(writer->ReleaseBuffer(512, 0), S_OK);
    EXPECT_EQ(writer->GetBuffer(1, &data), AUDCLNT_E_BUFFER_TOO_LARGE);
    UINT32 padding = 0;
    ASSERT_EQ(render->GetCurrentPadding(&padding), S_OK);
    EXPECT_EQ(padding, 1024u);
    writer->Release();
}

TEST_F(WasapiCard, EventDrivenRenderMovesWholeBuffersOnly) {
    IAudioClient* render = Client(L"ren");
    ASSERT_EQ(Open(render, Format(2, 48000, 32, 24), 106667), S_OK);
    IAudioRenderClient* writer = nullptr;
    ASSERT_EQ(render->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&writer)), S_OK);
    BYTE* data = nullptr;
    EXPECT_EQ(writer->GetBuffer(256, &data), AUDCLNT_E_BUFFER_SIZE_ERROR);
    EXPECT_EQ(writer->GetBuffer(0, &data), AUDCLNT_E_BUFFER_SIZE_ERROR);
    ASSERT_EQ(writer->GetBuffer(512, &data), S_OK);
    EXPECT_EQ(writer->ReleaseBuffer(511, 0), AUDCLNT_E_BUFFER_SIZE_ERROR);
    EXPECT_EQ(writer->ReleaseBuffer(512, 0x80), E_INVALIDARG);
    ASSERT_EQ(writer->ReleaseBuffer(512, 0), S_OK);
    UINT32 padding = 0;
    ASSERT_EQ(render->GetCurrentPadding(&padding), S_OK);
    EXPECT_EQ(padding, 512u);  // only the whole packet went in
    writer->Release();
}

// The clock's fast mode as the measuring tests use it: a reader late by far more than the
// service wait loses no packet when the card waits for every answer, and loses them when it
// does not; a held clock gives exactly the periods allowed; the silence of an underrun is not
// counted as played.
TEST_F(WasapiCard, WaitingForEveryAnswerKeepsEveryPacketOfALateReader) {
    for (bool waitForEveryAnswer : {true, false}) {
        SCOPED_TRACE(waitForEveryAnswer ? "waiting for every answer" : "service wait of 20 ms");
        const Event_Capture capture = OpenEventCapture();
        ASSERT_NE(capture.reader, nullptr);
        card.SetFastMode(true, 20);
        card.WaitForEveryAnswer(waitForEveryAnswer);
        ASSERT_EQ(capture.client->Start(), S_OK);
        ASSERT_EQ(WaitForSingleObject(capture.event, 5000), WAIT_OBJECT_0);
        if (waitForEveryAnswer) {
            // The packet is not read for longer than any wait there is. Then one more look of the
            // clock, taken after that, finds the answer overdue and still holds: a card that gave
            // up after any such wait would have ticked on at that look, if not before.
            Sleep(Longest_Wait_Ms + 500);
            const int heldBefore = card.OverdueHolds();
            PumpUntilOrEnd(
                [&] { return card.OverdueHolds() > heldBefore || card.CapturedStreams().back().framesDelivered > 512; },
                "a look of the clock after the sleep");
            const Captured_Stream c = card.CapturedStreams().back();
            EXPECT_EQ(c.framesDelivered, 512) << "the clock waited for the reader";
            EXPECT_EQ(c.overruns, 0);
        } else {
            const DWORD start = GetTickCount();
            while (card.CapturedStreams().back().overruns == 0 && GetTickCount() - start < 10000) Sleep(5);
            EXPECT_GT(card.CapturedStreams().back().overruns, 0) << "the clock went on without the reader";
        }
        DWORD flags = 0;
        ASSERT_TRUE(capture.ReadPacket(&flags));
        EXPECT_EQ(flags, waitForEveryAnswer ? 0u : static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY));
        EXPECT_EQ(capture.client->Stop(), S_OK);
        capture.Close();
        capture.client->Release();   // the endpoint is free for the next row
        clients.pop_back();
    }
    EXPECT_EQ(card.CapturedStreams().size(), 2u);
    EXPECT_EQ(card.DroppedPackets(), card.CapturedStreams().back().overruns);
}

TEST_F(WasapiCard, AHeldClockGivesExactlyThePeriodsAllowed) {
    const Event_Capture capture = OpenEventCapture();
    ASSERT_NE(capture.reader, nullptr);
    card.SetFastMode(true, 20);
    card.HoldClockAfter(eCapture, 2);
    ASSERT_EQ(capture.client->Start(), S_OK);
    for (int packet = 0; packet < 2; ++packet) {
        ASSERT_EQ(WaitForSingleObject(capture.event, 5000), WAIT_OBJECT_0) << packet;
        ASSERT_TRUE(capture.ReadPacket()) << packet;
    }
    EXPECT_EQ(WaitForSingleObject(capture.event, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "the clock holds";
    EXPECT_EQ(card.CapturedStreams().back().framesDelivered, 2 * 512);
    card.HoldClockAfter(eCapture, 3);
    ASSERT_EQ(WaitForSingleObject(capture.event, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(capture.ReadPacket());
    EXPECT_EQ(WaitForSingleObject(capture.event, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(card.CapturedStreams().back().framesDelivered, 3 * 512);
    EXPECT_EQ(card.DroppedPackets(), 0);
    EXPECT_EQ(capture.client->Stop(), S_OK);
    capture.Close();
}

TEST_F(WasapiCard, PlayedFramesLeaveOutTheSilenceOfAnUnderrun) {
    IAudioClient* render = Client(L"ren");
    ASSERT_EQ(Open(render, Format(2, 48000, 16, 16), 106667), S_OK);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(render->SetEventHandle(event), S_OK);
    IAudioRenderClient* writer = nullptr;
    ASSERT_EQ(render->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&writer)), S_OK);
    auto writePacket = [&](int16_t value) {
        BYTE* data = nullptr;
        if (writer->GetBuffer(512, &data) != S_OK) return false;
        for (int i = 0; i < 2 * 512; ++i) std::memcpy(data + 2 * i, &value, 2);
        return writer->ReleaseBuffer(512, 0) == S_OK;
    };
    card.SetFastMode(true, 20);
    ASSERT_TRUE(writePacket(100));   // the pre-fill
    ASSERT_EQ(render->Start(), S_OK);
    // Unanswered, the clock goes on after its service wait: silent periods.
    const DWORD start = GetTickCount();
    while (card.SilentPeriods() < 2 && GetTickCount() - start < 10000) Sleep(5);
    ASSERT_GE(card.SilentPeriods(), 2);
    ASSERT_TRUE(writePacket(200));
    while (card.RenderedStreams().back().playedFrames < 2 * 512 && GetTickCount() - start < 10000) Sleep(5);
    EXPECT_EQ(render->Stop(), S_OK);
    const Rendered_Stream r = card.RenderedStreams().back();
    EXPECT_EQ(r.playedFrames, 2 * 512);
    EXPECT_EQ(r.Frames(), r.playedFrames + int64_t{r.underruns} * 512);
    EXPECT_EQ(card.SilentPeriods(), r.underruns);
    EXPECT_EQ(r.At(0, 0), 100);
    EXPECT_EQ(r.At(512, 1), 0);
    writer->Release();
    CloseHandle(event);
}

TEST_F(WasapiCard, FaultsCanWaitTheirTurnAndRepeat) {
    card.InjectFault(Card_Call::GetDevice, E_OUTOFMEMORY, eRender, 1, 2);
    IMMDevice* device = nullptr;
    EXPECT_EQ(enumerator->GetDevice(L"cap", &device), S_OK);  // another flow: not counted
    device->Release();
    EXPECT_EQ(enumerator->GetDevice(L"ren", &device), S_OK);  // skipped
    device->Release();
    EXPECT_EQ(enumerator->GetDevice(L"ren", &device), E_OUTOFMEMORY);
    EXPECT_EQ(enumerator->GetDevice(L"ren", &device), E_OUTOFMEMORY);
    EXPECT_EQ(enumerator->GetDevice(L"ren", &device), S_OK);
    device->Release();
    EXPECT_EQ(enumerator->GetDevice(L"nowhere", &device), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(enumerator->GetDevice(nullptr, &device), E_POINTER);
    EXPECT_EQ(card.CallCount(Card_Call::GetDevice), 7);
}

}  // namespace

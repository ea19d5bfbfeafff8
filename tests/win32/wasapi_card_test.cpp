// The virtual sound card's own rules, on which the audio tests rely: the formats it takes, the
// audio-client errors it gives, its buffer hand-over, and its clock: a period every device
// period, and card time that moves only while every counted thread waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio_devices.h"
#include "support/virtual_sound_card.h"

namespace {

// Periods of 480 frames at 48 kHz: 10 ms of card time each.
constexpr REFERENCE_TIME Ten_Ms = 100000;
constexpr UINT32 Period = 480;

// A counted thread that runs `body` (card.StartThread), for what the program's threads do.
DWORD WINAPI RunBody(LPVOID body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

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

    // An event-driven 16-bit stereo capture of 10 ms periods on "cap", ready to start.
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
        EXPECT_EQ(Open(c.client, Format(2, 48000, 16, 16), Ten_Ms), S_OK);
        EXPECT_EQ(c.client->SetEventHandle(c.event), S_OK);
        EXPECT_EQ(c.client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&c.reader)), S_OK);
        return c;
    }

    // Its twin on "ren": an event-driven 16-bit stereo render of 10 ms periods, ready to start.
    struct Event_Render {
        IAudioClient* client = nullptr;
        HANDLE event = nullptr;
        IAudioRenderClient* writer = nullptr;
        void Close() const {
            if (writer) writer->Release();
            CloseHandle(event);
        }
    };
    // One packet of `value` in every sample of the render's next period.
    static bool WritePacket(const Event_Render& render, int16_t value) {
        BYTE* data = nullptr;
        if (render.writer->GetBuffer(Period, &data) != S_OK) return false;
        for (int i = 0; i < 2 * static_cast<int>(Period); ++i) std::memcpy(data + 2 * i, &value, 2);
        return render.writer->ReleaseBuffer(Period, 0) == S_OK;
    }
    Event_Render OpenEventRender() {
        Event_Render r;
        r.client = Client(L"ren");
        r.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        EXPECT_EQ(Open(r.client, Format(2, 48000, 16, 16), Ten_Ms), S_OK);
        EXPECT_EQ(r.client->SetEventHandle(r.event), S_OK);
        EXPECT_EQ(r.client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&r.writer)), S_OK);
        return r;
    }

    // Until each of `threads` waits in the card (or has ended, which a card that let its time run
    // allows, and the test then tells): what they do before that is theirs to do.
    void WaitUntilWaiting(std::initializer_list<HANDLE> threads) {
        std::vector<DWORD> ids;
        for (HANDLE t : threads) ids.push_back(GetThreadId(t));
        PumpUntilOrEnd(
            [&] {
                int there = 0;
                for (const Card_Thread_Record& r : card.Threads())
                    there += (r.waits || r.endedAt >= 0) && std::find(ids.begin(), ids.end(), r.id) != ids.end();
                return there == static_cast<int>(ids.size());
            },
            "the threads' first waits");
    }

    // A capture and a render of 10 ms periods, started at one moment under `order`, each served
    // for 20 periods by a thread of its own: for each render period, how many packets the capture
    // had read by then. The capture takes its (wall-clock) time over every other packet, so that
    // only the card's order decides what the render finds.
    void ServeTwentyPeriods(const Card_Moment_Order& order, std::vector<int>& seenByRender) {
        card.SetMomentOrder(order);
        const Event_Capture capture = OpenEventCapture();
        const Event_Render render = OpenEventRender();
        ASSERT_NE(capture.reader, nullptr);
        ASSERT_NE(render.writer, nullptr);
        std::atomic<int> captured{0};
        std::function<void()> reader = [&] {
            for (int n = 0; n < 20 && AudioThreadCalls().wait(capture.event, 1000) == WAIT_OBJECT_0; ++n) {
                Sleep(n % 2 ? 20 : 0);
                if (capture.ReadPacket()) ++captured;
            }
        };
        std::function<void()> player = [&] {
            for (int n = 0; n < 20 && AudioThreadCalls().wait(render.event, 1000) == WAIT_OBJECT_0; ++n) {
                seenByRender.push_back(captured.load());
                BYTE* data = nullptr;
                if (render.writer->GetBuffer(Period, &data) == S_OK)
                    render.writer->ReleaseBuffer(Period, AUDCLNT_BUFFERFLAGS_SILENT);
            }
        };
        card.HoldClockAfter(eCapture, 20);
        {
            const Virtual_Sound_Card::Counted_Thread counted(card);   // both start at one moment
            ASSERT_EQ(capture.client->Start(), S_OK);
            ASSERT_EQ(render.client->Start(), S_OK);
            const HANDLE threads[2] = {card.StartThread(RunBody, &reader), card.StartThread(RunBody, &player)};
            HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            EXPECT_EQ(AudioThreadCalls().wait(never, 200), static_cast<DWORD>(WAIT_TIMEOUT));
            EXPECT_EQ(JoinThreadPumping(threads[0], "the reader"), 0u);
            EXPECT_EQ(JoinThreadPumping(threads[1], "the player"), 0u);
            CloseHandle(never);
        }
        capture.client->Stop();
        render.client->Stop();
        card.HoldClockAfter(eCapture, -1);
        render.Close();
        capture.Close();
        for (IAudioClient* c : clients) c->Release();
        clients.clear();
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

    const Virtual_Sound_Card::Counted_Thread counted(card);
    ASSERT_EQ(capture->Start(), S_OK);
    EXPECT_EQ(capture->Start(), AUDCLNT_E_NOT_STOPPED);
    ASSERT_EQ(AudioThreadCalls().wait(event, 1000), WAIT_OBJECT_0);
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

// A capture gets its packets every period whatever its reader does, and holds what a real device
// with a one-period buffer holds: the packet handed out and the one it fills. A reader away for
// ten periods finds the last packet only, the gap flagged; a reader that keeps a packet over a
// period loses the one completed meanwhile; card time stands exactly where each wait ended.
TEST_F(WasapiCard, ACaptureHoldsOnePacketBesideTheOneItFills) {
    const Event_Capture capture = OpenEventCapture();
    ASSERT_NE(capture.reader, nullptr);
    const Virtual_Sound_Card::Counted_Thread counted(card);
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(capture.client->Start(), S_OK);
    EXPECT_EQ(AudioThreadCalls().wait(never, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(CardMs(card.Now()), 100.0);
    Captured_Stream c = card.CapturedStreams().back();
    EXPECT_EQ(c.framesDelivered, 10 * Period);
    EXPECT_EQ(c.overruns, 9);
    DWORD flags = 0;
    ASSERT_TRUE(capture.ReadPacket(&flags));
    EXPECT_EQ(flags, static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY));
    EXPECT_FALSE(capture.ReadPacket()) << "a second packet to read: the device held one";
    // The event of the last period is still set: the reader's next wait returns at once.
    EXPECT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(CardMs(card.Now()), 100.0);

    // A packet kept over a period: the one completed meanwhile has nowhere to go.
    ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
    BYTE* data = nullptr;
    UINT32 frames = 0;
    ASSERT_EQ(capture.reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
    EXPECT_EQ(flags, 0u);
    ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(capture.reader->ReleaseBuffer(frames), S_OK);
    EXPECT_FALSE(capture.ReadPacket()) << "the packet of the period it was kept over is lost";
    ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
    ASSERT_TRUE(capture.ReadPacket(&flags));
    EXPECT_EQ(flags, static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY));
    EXPECT_EQ(card.CapturedStreams().back().overruns, 10);

    // A reader that keeps up loses nothing.
    for (int packet = 0; packet < 5; ++packet) {
        ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0) << "the event of packet " << packet;
        ASSERT_TRUE(capture.ReadPacket(&flags)) << "packet " << packet << " read";
        EXPECT_EQ(flags, 0u) << "the flags of packet " << packet;
    }
    EXPECT_EQ(CardMs(card.Now()), 180.0);
    c = card.CapturedStreams().back();
    EXPECT_EQ(c.framesDelivered, 17 * Period)
        << "frames delivered in 18 periods: all but the packet lost while one was kept";
    EXPECT_EQ(c.overruns, 10);
    EXPECT_EQ(card.DroppedPackets(), 10);
    EXPECT_EQ(capture.client->Stop(), S_OK);
    EXPECT_EQ(CardMs(card.CapturedStreams().back().stoppedAt), 180.0);
    CloseHandle(never);
    capture.Close();
}

// A packet's data is the reader's from GetBuffer to ReleaseBuffer only: the release gives the
// buffer back to the device, which writes there what it captures next.
TEST_F(WasapiCard, ACapturePacketsDataLastsUntilItsRelease) {
    card.SetCaptureSignal([](int channel, int64_t frame) { return (channel ? -1.0 : 1.0) * (frame % 97) / 32768.0; });
    const Event_Capture capture = OpenEventCapture();
    ASSERT_NE(capture.reader, nullptr);
    const Virtual_Sound_Card::Counted_Thread counted(card);
    ASSERT_EQ(capture.client->Start(), S_OK);
    for (int packet = 0; packet < 2; ++packet) {
        SCOPED_TRACE("packet " + std::to_string(packet));
        ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        ASSERT_EQ(capture.reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
        ASSERT_EQ(frames, Period);
        int differing = 0;
        for (UINT32 i = 0; i < frames; ++i) {
            const int64_t frame = packet * int64_t{Period} + i;
            int16_t left, right;
            std::memcpy(&left, data + 4 * i, 2);
            std::memcpy(&right, data + 4 * i + 2, 2);
            differing += left != frame % 97 || right != -(frame % 97);
        }
        EXPECT_EQ(differing, 0) << "the packet holds the signal while it is handed out";
        ASSERT_EQ(capture.reader->ReleaseBuffer(frames), S_OK);
        int kept = 0;
        for (UINT32 b = 0; b < 4 * frames; ++b) kept += data[b] != 0xDB;
        EXPECT_EQ(kept, 0) << "bytes still readable after the release";
    }
    EXPECT_EQ(capture.client->Stop(), S_OK);
    capture.Close();
}

// Card time moves only while every counted thread waits: a thread that works for a wall-clock
// while holds it still, and a thread woken by an event set through the card counts as running
// until it waits again. A thread that left the audio work holds nothing.
TEST_F(WasapiCard, CardTimeMovesOnlyWhileEveryCountedThreadWaits) {
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> goResult{0};
    std::function<void()> worker = [&] {
        Sleep(300);   // work outside the card: no card time passes meanwhile
        AudioThreadCalls().setEvent(go);
        AudioThreadCalls().wait(never, 50);
    };
    std::function<void()> woken = [&] {
        goResult.store(AudioThreadCalls().wait(go, 1000));
        Sleep(300);   // woken, and running: the worker's 50 ms cannot run out meanwhile
    };
    std::function<void()> leaver = [&] {
        AudioThreadCalls().leaveAudioWork();
        Sleep(300);   // as a thread that sets a window title
    };
    HANDLE threads[3] = {};
    {
        // Counted first: no card time passes before this thread waits.
        const Virtual_Sound_Card::Counted_Thread counted(card);
        threads[0] = card.StartThread(RunBody, &worker);
        threads[1] = card.StartThread(RunBody, &woken);
        threads[2] = card.StartThread(RunBody, &leaver);
        for (HANDLE t : threads) ASSERT_NE(t, nullptr);
        EXPECT_EQ(AudioThreadCalls().wait(never, 20), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(CardMs(card.Now()), 20.0) << "the 20 ms came, after every thread had waited";
    }
    for (HANDLE t : threads) EXPECT_EQ(JoinThreadPumping(t, "a counted thread"), 0u);
    EXPECT_EQ(goResult.load(), WAIT_OBJECT_0);
    const std::vector<Card_Thread_Record> records = card.Threads();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].entry, nullptr) << "the test's own thread";
    EXPECT_EQ(CardMs(records[0].endedAt), 20.0);
    EXPECT_EQ(CardMs(records[1].createdAt), 0.0);
    EXPECT_EQ(CardMs(records[1].endedAt), 50.0) << "the worker's wait, after its work";
    EXPECT_EQ(CardMs(records[2].endedAt), 0.0) << "woken at 0 and ended before any time passed";
    EXPECT_TRUE(records[3].left);
    EXPECT_EQ(CardMs(records[3].endedAt), 0.0);
    CloseHandle(never);
    CloseHandle(go);
}

// The thread that creates a run's threads counts as running until it has created them all: a
// wait of the first cannot run out while the creator, slow as it may be, makes the next.
TEST_F(WasapiCard, TheCreatorHoldsCardTimeUntilItHasCreatedEveryThread) {
    HANDLE partner = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD result = 0;
    std::function<void()> first = [&] { result = AudioThreadCalls().wait(partner, 10); };
    std::function<void()> second = [&] { AudioThreadCalls().setEvent(partner); };
    const HANDLE a = card.StartThread(RunBody, &first);
    // The creator's own work: the first thread waits meanwhile, and its time must not run.
    WaitUntilWaiting({a});
    EXPECT_EQ(card.Motion(), Card_Motion::Running) << "the creator counts as running";
    EXPECT_EQ(CardMs(card.Now()), 0.0);
    const HANDLE b = card.StartThread(RunBody, &second);
    card.ThreadsCreated();
    EXPECT_EQ(JoinThreadPumping(a, "the first thread"), 0u);
    EXPECT_EQ(JoinThreadPumping(b, "the second thread"), 0u);
    EXPECT_EQ(result, WAIT_OBJECT_0) << "the first thread's partner came in time";
    EXPECT_EQ(CardMs(card.Now()), 0.0);
    CloseHandle(partner);
}

// A thread woken through the card counts as running from the moment its event is set, before it
// has run at all: held from running, it holds card time still.
TEST_F(WasapiCard, AThreadWokenThroughTheCardCountsAsRunningBeforeItRuns) {
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD result = 0;
    std::function<void()> woken = [&] { result = AudioThreadCalls().wait(go, 1000); };
    std::function<void()> other = [&] { AudioThreadCalls().wait(never, 50); };
    const HANDLE w = card.StartThread(RunBody, &woken), o = card.StartThread(RunBody, &other);
    // Held from running once it waits in the card: a thread that waits there holds none of the
    // card's locks, so the card goes on without it.
    WaitUntilWaiting({w, o});
    ASSERT_NE(SuspendThread(w), static_cast<DWORD>(-1));
    AudioThreadCalls().setEvent(go);
    card.ThreadsCreated();
    EXPECT_EQ(card.Motion(), Card_Motion::Running) << "the woken thread counts as running before it runs";
    EXPECT_EQ(CardMs(card.Now()), 0.0) << "card time moved while the woken thread had not yet run";
    ResumeThread(w);
    EXPECT_EQ(JoinThreadPumping(w, "the woken thread"), 0u);
    EXPECT_EQ(JoinThreadPumping(o, "the other thread"), 0u);
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(CardMs(card.Now()), 50.0);
    CloseHandle(go);
    CloseHandle(never);
}

// The producer's spin counts as a wait while its look says so: card time runs to its worker's
// time-out, and the spin ends with the look's answer once the worker is done.
TEST_F(WasapiCard, ASpinningProducerWaitsAsItsLookSays) {
    std::atomic<int> done{0};
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::function<void()> worker = [&] {
        AudioThreadCalls().wait(never, 35);
        done.store(1);
    };
    int answer = -1;
    std::function<void()> producer = [&] {
        answer = AudioThreadCalls().spin(
            [](const void* flag) { return static_cast<const std::atomic<int>*>(flag)->load() ? 7 : -1; }, &done);
    };
    const HANDLE w = card.StartThread(RunBody, &worker), p = card.StartThread(RunBody, &producer);
    card.ThreadsCreated();
    EXPECT_EQ(JoinThreadPumping(p, "the producer"), 0u);
    EXPECT_EQ(JoinThreadPumping(w, "the worker"), 0u);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(CardMs(card.Now()), 35.0);
    const std::vector<Card_Thread_Record> records = card.Threads();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].creator);
    EXPECT_EQ(CardMs(records[2].endedAt), 35.0) << "the producer went on once its worker was done";
    CloseHandle(never);
}

// The card keeps each counted thread's work on the wall clock, for the benchmark that runs the
// program's threads on it: a stretch runs from leaving one wait in the seam to entering the next,
// the producer's spin for its worker inside it, and is marked with what ended the wait it began
// with. What a thread does before its first wait or after its last is no period's work.
TEST_F(WasapiCard, WorkIsTheWallTimeFromOneWaitToTheNext) {
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> done{0};
    std::function<void()> worker = [&] {
        AudioThreadCalls().wait(go, 1000);
        Sleep(30);
        done.store(1);
        AudioThreadCalls().wait(never, 5);
    };
    std::function<void()> producer = [&] {
        Sleep(20);   // its opening: before any wait
        AudioThreadCalls().wait(never, 10);
        Sleep(20);
        AudioThreadCalls().setEvent(go);
        AudioThreadCalls().spin(
            [](const void* flag) { return static_cast<const std::atomic<int>*>(flag)->load() ? 0 : -1; }, &done);
        AudioThreadCalls().wait(never, 10);
        Sleep(20);   // its ending: after its last wait
    };
    const HANDLE w = card.StartThread(RunBody, &worker), p = card.StartThread(RunBody, &producer);
    const DWORD workerId = GetThreadId(w), producerId = GetThreadId(p);
    card.ThreadsCreated();
    EXPECT_EQ(JoinThreadPumping(p, "the producer"), 0u);
    EXPECT_EQ(JoinThreadPumping(w, "the worker"), 0u);
    // Wall time only grows on a busy machine: each stretch is at least the work it holds.
    const std::vector<Card_Work> made = card.Work(producerId), helped = card.Work(workerId);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(CardMs(made[0].at), 10.0);
    EXPECT_EQ(made[0].after, Card_Wake::TimeOut);
    EXPECT_GE(made[0].seconds, 0.050) << "its own 20 ms and its worker's 30 ms while it spun";
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(CardMs(helped[0].at), 10.0);
    EXPECT_EQ(helped[0].after, Card_Wake::Event);
    EXPECT_GE(helped[0].seconds, 0.030);
    CloseHandle(never);
    CloseHandle(go);
}

// A wait for something nothing due can bring leaves the card stuck, not racing: no time
// passes until the event comes.
TEST_F(WasapiCard, AWaitWithoutEndLeavesTheCardStuck) {
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::function<void()> waiter = [&] { AudioThreadCalls().wait(never, INFINITE); };
    const HANDLE t = card.StartThread(RunBody, &waiter);
    card.ThreadsCreated();
    EXPECT_EQ(card.PumpUntilResting("the waiter's wait"), Card_Motion::Stuck);
    EXPECT_EQ(CardMs(card.Now()), 0.0);
    AudioThreadCalls().setEvent(never);
    EXPECT_EQ(JoinThreadPumping(t, "the waiter"), 0u);
    EXPECT_EQ(card.Motion(), Card_Motion::Idle);
    CloseHandle(never);
}

// A hold stops card time at the period it names; what is due at that moment still happens.
TEST_F(WasapiCard, AHeldClockGivesExactlyThePeriodsAllowed) {
    const Event_Capture capture = OpenEventCapture();
    ASSERT_NE(capture.reader, nullptr);
    card.HoldClockAfter(eCapture, 2);
    std::atomic<int> read{0};
    std::function<void()> reader = [&] {
        while (AudioThreadCalls().wait(capture.event, 1000) == WAIT_OBJECT_0 && capture.ReadPacket()) ++read;
    };
    ASSERT_EQ(capture.client->Start(), S_OK);
    const HANDLE t = card.StartThread(RunBody, &reader);
    card.ThreadsCreated();
    EXPECT_EQ(card.PumpUntilResting("two periods"), Card_Motion::Held);
    EXPECT_EQ(read.load(), 2);
    EXPECT_EQ(CardMs(card.Now()), 20.0);
    EXPECT_EQ(card.CapturedStreams().back().framesDelivered, 2 * Period);
    card.HoldClockAfter(eCapture, 3);
    EXPECT_EQ(card.PumpUntilResting("the third period"), Card_Motion::Held);
    EXPECT_EQ(read.load(), 3);
    EXPECT_EQ(card.CapturedStreams().back().framesDelivered, 3 * Period);
    // Released: the reader's wait runs out once the stream stops ticking.
    EXPECT_EQ(capture.client->Stop(), S_OK);
    card.HoldClockAfter(eCapture, -1);
    EXPECT_EQ(JoinThreadPumping(t, "the reader"), 0u);
    EXPECT_EQ(CardMs(card.Now()), 1030.0) << "its last wait, from the third period on";
    EXPECT_EQ(card.DroppedPackets(), 0);
    capture.Close();
}

// The periods of one moment come flow by flow, in the order set: a render woken with a capture's
// period finds the capture's work on it done when captures come first, and not yet begun when
// renders do, whatever the machine's scheduler does.
TEST_F(WasapiCard, PeriodsOfOneMomentComeInTheOrderSet) {
    for (const EDataFlow first : {eCapture, eRender}) {
        SCOPED_TRACE(Card_Moment_Order::First(first).Name());
        std::vector<int> seenByRender;
        ServeTwentyPeriods(Card_Moment_Order::First(first), seenByRender);
        ASSERT_EQ(seenByRender.size(), 20u);
        const int ahead = first == eCapture ? 1 : 0;
        for (int n = 0; n < 20; ++n)
            EXPECT_EQ(seenByRender[n], n + ahead) << "packets read by the capture at render period " << n + 1;
        if (HasFailure()) break;
    }
}

// An order that changes from moment to moment, alternately or from a seed: the card records whose
// periods came first at each shared moment and counts the changes, and the threads find exactly
// that order. One seed gives one order, every time.
TEST_F(WasapiCard, PeriodsOfOneMomentComeInAChangingOrderThatTheCardRecords) {
    const Card_Moment_Order orders[] = {Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::Alternate(eRender),
                                        Card_Moment_Order::FromSeed(1), Card_Moment_Order::FromSeed(73),
                                        Card_Moment_Order::FromSeed(1)};
    std::vector<std::vector<EDataFlow>> seeded;
    for (const Card_Moment_Order& order : orders) {
        SCOPED_TRACE(order.Name());
        std::vector<int> seenByRender;
        ServeTwentyPeriods(order, seenByRender);
        const std::vector<Card_Shared_Moment> moments = card.SharedMoments();
        ASSERT_EQ(seenByRender.size(), 20u);
        ASSERT_EQ(moments.size(), 20u) << "shared moments recorded: every render period fell with a capture's";
        const int64_t captureFirstFrame = card.CapturedStreams().back().firstFrame;
        std::vector<EDataFlow> firsts;
        int changes = 0;
        for (int n = 0; n < 20; ++n) {
            const EDataFlow first = moments[n].first;
            const std::string name = Card_Moment_Order::First(first).Name();
            EXPECT_EQ(moments[n].at, CardFrames(captureFirstFrame + (n + 1) * int64_t{Period}, 48000))
                << "card time of shared moment " << n + 1;
            EXPECT_EQ(seenByRender[n], first == eCapture ? n + 1 : n)
                << "packets read by the capture at render period " << n + 1 << ", recorded " << name;
            if (order.kind == Card_Moment_Order::Alternating) {
                EXPECT_EQ(first == order.first, n % 2 == 0) << "shared moment " << n + 1 << " recorded " << name;
            }
            changes += n > 0 && first != moments[n - 1].first;
            firsts.push_back(first);
        }
        EXPECT_EQ(card.MomentOrderChanges(), changes) << "the changes the card counted, against its record";
        if (order.kind == Card_Moment_Order::Alternating) {
            EXPECT_EQ(changes, 19) << "an alternating order changes at every shared moment but the first";
        } else {
            EXPECT_GT(changes, 0) << "the seeded order changed at some shared moment";
            seeded.push_back(firsts);
        }
        if (HasFailure()) return;
    }
    ASSERT_EQ(seeded.size(), 3u);
    EXPECT_EQ(seeded[2], seeded[0]) << "seed 1's order, the second time against the first";
    EXPECT_NE(seeded[1], seeded[0]) << "seed 73's order against seed 1's";
}

// The silence of an underrun is not counted as played; a render a period late underruns.
TEST_F(WasapiCard, PlayedFramesLeaveOutTheSilenceOfAnUnderrun) {
    const Event_Render render = OpenEventRender();
    ASSERT_NE(render.writer, nullptr);
    const Virtual_Sound_Card::Counted_Thread counted(card);
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(WritePacket(render, 100));   // the pre-fill
    ASSERT_EQ(render.client->Start(), S_OK);
    // Away for three periods: the pre-fill, then two periods of silence.
    EXPECT_EQ(AudioThreadCalls().wait(never, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(card.SilentPeriods(), 2);
    ASSERT_TRUE(WritePacket(render, 200));
    ASSERT_TRUE(WritePacket(render, 0));     // behind it, so that the Stop cuts silence
    EXPECT_EQ(AudioThreadCalls().wait(never, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(render.client->Stop(), S_OK);
    const Rendered_Stream r = card.RenderedStreams().back();
    EXPECT_EQ(r.playedFrames, 2 * Period);
    EXPECT_EQ(r.underruns, 2);
    EXPECT_EQ(r.Frames(), r.playedFrames + int64_t{r.underruns} * Period);
    EXPECT_EQ(r.firstFrame, Period) << "the first period sounds one period after the start";
    EXPECT_EQ(r.At(0, 0), 100);
    EXPECT_EQ(r.At(Period, 1), 0);
    EXPECT_EQ(r.At(3 * Period, 0), 200);
    EXPECT_EQ(r.cutFrames, Period);
    EXPECT_FALSE(r.cutSounded);
    render.Close();
    CloseHandle(never);
}

// A render period counts as played once it has played out: a Stop cuts what of the sounding
// period has not yet sounded, as a real device stops at once. Its last packet survives a Stop only
// with a period behind it.
TEST_F(WasapiCard, AStopCutsThePeriodThatSoundsAtThatMoment) {
    struct Case {
        const char* name;
        DWORD stopAfterMs;      // card time from the start to the Stop
        bool silenceBehind;     // a silent packet written behind the last one
        int64_t frames;         // frames that played
        int64_t cut;
        bool cutSounded;
        int64_t playedFrames;
        int underruns;
    };
    // Packets: 100 sounds over [10, 20) ms, 200 over [20, 30) ms; 480 frames a period.
    const Case cases[] = {
        {"stopped as the last packet begins", 20, false, Period, Period, true, Period, 0},
        {"stopped 4 ms into the last packet", 24, false, Period + 192, Period - 192, true, Period + 192, 0},
        {"stopped as the last packet ends, nothing behind it", 30, false, 2 * Period, Period, false, 2 * Period, 1},
        {"stopped once the last packet has played out", 30, true, 2 * Period, Period, false, 2 * Period, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Event_Render render = OpenEventRender();
        ASSERT_NE(render.writer, nullptr);
        {
            const Virtual_Sound_Card::Counted_Thread counted(card);
            HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            const Card_Time start = card.Now();
            ASSERT_TRUE(WritePacket(render, 100));
            ASSERT_EQ(render.client->Start(), S_OK);
            ASSERT_EQ(AudioThreadCalls().wait(render.event, 1000), WAIT_OBJECT_0);   // 100 begins
            ASSERT_TRUE(WritePacket(render, 200));
            if (c.silenceBehind) {
                ASSERT_EQ(AudioThreadCalls().wait(render.event, 1000), WAIT_OBJECT_0);   // 200 begins
                ASSERT_TRUE(WritePacket(render, 0));
            }
            const Card_Time stop = start + Card_Time{c.stopAfterMs} * Card_Time_Per_Ms;
            if (card.Now() < stop) {
                EXPECT_EQ(AudioThreadCalls().wait(never, static_cast<DWORD>(CardMs(stop - card.Now()))),
                          static_cast<DWORD>(WAIT_TIMEOUT));
            }
            EXPECT_EQ(card.Now(), stop);
            EXPECT_EQ(render.client->Stop(), S_OK);
            CloseHandle(never);
        }
        const Rendered_Stream r = card.RenderedStreams().back();
        EXPECT_EQ(r.Frames(), c.frames);
        EXPECT_EQ(r.cutFrames, c.cut);
        EXPECT_EQ(r.cutSounded, c.cutSounded);
        EXPECT_EQ(r.playedFrames, c.playedFrames);
        EXPECT_EQ(r.underruns, c.underruns);
        if (r.Frames() > 0) {
            EXPECT_EQ(r.At(0, 0), 100);
        }
        if (r.Frames() > Period) {
            EXPECT_EQ(r.At(r.Frames() - 1, 1), 200);
        }
        render.Close();
        for (IAudioClient* client : clients) client->Release();
        clients.clear();
        if (HasFailure()) break;
    }
}

// What a render released behind the period that sounds at its Stop never sounds: the card records
// it as unplayed, beside the cut period, and a render that wrote only the period it was asked for
// leaves nothing unplayed.
TEST_F(WasapiCard, AStopLeavesWhatWaitsBehindTheSoundingPeriodUnplayed) {
    for (const bool aheadByAPeriod : {true, false}) {
        SCOPED_TRACE(aheadByAPeriod ? "a period released behind the sounding one" : "nothing behind it");
        const Event_Render render = OpenEventRender();
        ASSERT_NE(render.writer, nullptr);
        {
            const Virtual_Sound_Card::Counted_Thread counted(card);
            ASSERT_TRUE(WritePacket(render, 100));
            if (aheadByAPeriod) {
                ASSERT_TRUE(WritePacket(render, 200));
            }
            ASSERT_EQ(render.client->Start(), S_OK);
            ASSERT_EQ(AudioThreadCalls().wait(render.event, 1000), WAIT_OBJECT_0);   // 100 begins
            EXPECT_EQ(render.client->Stop(), S_OK);
        }
        const Rendered_Stream r = card.RenderedStreams().back();
        EXPECT_EQ(r.Frames(), 0) << "frames recorded: the Stop cut the first period as it began";
        EXPECT_EQ(r.cutFrames, Period);
        EXPECT_TRUE(r.cutSounded);
        EXPECT_EQ(r.playedFrames, 0);
        EXPECT_EQ(r.unplayedFrames, aheadByAPeriod ? Period : 0) << "frames released behind the sounding period";
        render.Close();
        for (IAudioClient* client : clients) client->Release();
        clients.clear();
        if (HasFailure()) break;
    }
}

// A stream held in Start begins that much later, and the counter, which reads card time, shows it.
TEST_F(WasapiCard, AStreamStartedLateBeginsLaterAndTheCounterShowsIt) {
    const Event_Capture capture = OpenEventCapture();
    ASSERT_NE(capture.reader, nullptr);
    card.StartLate(eCapture, 1234);
    const Virtual_Sound_Card::Counted_Thread counted(card);
    LARGE_INTEGER before, after, frequency;
    QueryPerformanceFrequency(&frequency);
    AudioThreadCalls().queryCounter(&before);
    ASSERT_EQ(capture.client->Start(), S_OK);
    AudioThreadCalls().queryCounter(&after);
    EXPECT_EQ(card.Now(), CardFrames(1234, 48000));
    EXPECT_EQ(after.QuadPart - before.QuadPart, 1234 * frequency.QuadPart / 48000);
    const Captured_Stream c = card.CapturedStreams().back();
    EXPECT_EQ(c.startedAt, CardFrames(1234, 48000));
    EXPECT_EQ(c.firstFrame, 1234);
    ASSERT_EQ(AudioThreadCalls().wait(capture.event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(card.Now(), CardFrames(1234 + Period, 48000));
    EXPECT_EQ(capture.client->Stop(), S_OK);
    capture.Close();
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

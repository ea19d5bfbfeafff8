// player/win32/wasapi_stream.cpp — opening, starting and releasing an exclusive, event-driven
// stream, with the status lines of "WASAPI De-Bug Mode".
#include "player/win32/wasapi_stream.h"

#include <cstring>

#include "engine/engine.h"
#include "platform/audio_devices.h"
#include "player/player.h"

// The status texts are chosen by the SDK's codes.
static_assert(Hr::Pointer == E_POINTER && Hr::InvalidArg == E_INVALIDARG && Hr::Fail == E_FAIL);
static_assert(Hr::NoInterface == E_NOINTERFACE && Hr::OutOfMemory == E_OUTOFMEMORY);
static_assert(Hr::NotFound == static_cast<int32_t>(HRESULT_FROM_WIN32(ERROR_NOT_FOUND)));
static_assert(Hr::ClassNotReg == REGDB_E_CLASSNOTREG && Hr::NoAggregation == CLASS_E_NOAGGREGATION);
static_assert(Hr::ChangedMode == RPC_E_CHANGED_MODE && Hr::False == S_FALSE);
static_assert(Hr::NotInitialized == AUDCLNT_E_NOT_INITIALIZED);
static_assert(Hr::AlreadyInitialized == AUDCLNT_E_ALREADY_INITIALIZED);
static_assert(Hr::WrongEndpointType == AUDCLNT_E_WRONG_ENDPOINT_TYPE);
static_assert(Hr::DeviceInvalidated == AUDCLNT_E_DEVICE_INVALIDATED);
static_assert(Hr::NotStopped == AUDCLNT_E_NOT_STOPPED);
static_assert(Hr::BufferTooLarge == AUDCLNT_E_BUFFER_TOO_LARGE);
static_assert(Hr::OutOfOrder == AUDCLNT_E_OUT_OF_ORDER);
static_assert(Hr::UnsupportedFormat == AUDCLNT_E_UNSUPPORTED_FORMAT);
static_assert(Hr::InvalidSize == AUDCLNT_E_INVALID_SIZE);
static_assert(Hr::DeviceInUse == AUDCLNT_E_DEVICE_IN_USE);
static_assert(Hr::ExclusiveModeNotAllowed == AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED);
static_assert(Hr::EndpointCreateFailed == AUDCLNT_E_ENDPOINT_CREATE_FAILED);
static_assert(Hr::ServiceNotRunning == AUDCLNT_E_SERVICE_NOT_RUNNING);
static_assert(Hr::EventHandleNotExpected == AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED);
static_assert(Hr::BufDurationPeriodNotEqual == AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL);
static_assert(Hr::EventHandleNotSet == AUDCLNT_E_EVENTHANDLE_NOT_SET);
static_assert(Hr::IncorrectBufferSize == AUDCLNT_E_INCORRECT_BUFFER_SIZE);
static_assert(Hr::BufferSizeError == AUDCLNT_E_BUFFER_SIZE_ERROR);
static_assert(Hr::CpuUsageExceeded == AUDCLNT_E_CPUUSAGE_EXCEEDED);
static_assert(Hr::BufferSizeNotAligned == AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED);
static_assert(Hr::InvalidDevicePeriod == AUDCLNT_E_INVALID_DEVICE_PERIOD);

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, spelled out: the SDK headers only declare it.
const GUID Pcm_Sub_Format = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Fills `text` from the call's result (or keeps the previous text) and draws it as line
// `line` when status lines are on.
void PaintStatusLine(Wasapi_Stream& s, int line, HRESULT result, int64_t value = 0) {
    const Wasapi_Stream_Options& o = *s.options;
    ChooseStatusText(o.texts, line, result, value, s.text, sizeof s.text);
    if (!o.statusLines || !s.dc) return;
    TextOutA(s.dc, o.textX, o.textY + 20 * (line - 1), s.text, static_cast<int>(strlen(s.text)));
    if (o.statusRecord && line >= 1 && line <= Status_Line_Count) {
        ++o.statusRecord->painted[line];
        memcpy(o.statusRecord->text[line], s.text, sizeof s.text);
    }
}

// The result of one opening call: stored, painted on its status line, and true when the
// opening goes on.
bool ReportOnStatusLine(Wasapi_Stream& s, int line, HRESULT result, int64_t value = 0) {
    s.status = result;
    PaintStatusLine(s, line, result, value);
    return SUCCEEDED(result);
}

WAVEFORMATEXTENSIBLE ExtensibleFormat(const Stream_Format& f) {
    WAVEFORMATEXTENSIBLE w{};
    w.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    w.Format.nChannels = f.channels;
    w.Format.nSamplesPerSec = f.samplesPerSec;
    w.Format.nAvgBytesPerSec = f.avgBytesPerSec;
    w.Format.nBlockAlign = f.blockAlign;
    w.Format.wBitsPerSample = f.bitsPerSample;
    w.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    w.Samples.wValidBitsPerSample = f.validBitsPerSample;
    w.dwChannelMask = f.channelMask;
    w.SubFormat = Pcm_Sub_Format;
    return w;
}
static_assert(sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX) == 22);

// A render stream starts with one silent block in the device buffer, so the first period
// plays silence rather than whatever the buffer held.
HRESULT PrefillSilence(Wasapi_Stream& s) {
    const Wasapi_Stream_Options& o = *s.options;
    BYTE* data = nullptr;
    HRESULT hr = s.render->GetBuffer(s.bufferFrames, &data);
    if (FAILED(hr)) return hr;
    memset(o.prefillBlock, 0, o.prefillClearBytes);
    const size_t blockBytes = static_cast<size_t>(o.blockFrames) * o.format.blockAlign;
    const size_t deviceBytes = static_cast<size_t>(s.bufferFrames) * o.format.blockAlign;
    memcpy(data, o.prefillBlock, blockBytes < deviceBytes ? blockBytes : deviceBytes);
    return s.render->ReleaseBuffer(s.bufferFrames, 0);
}

// Opens the stream from COM entry to the MMCSS and window-manager settings, one status line
// per call. Returns false when the stream goes straight to the release.
bool OpenStream(Wasapi_Stream& s, const wchar_t* endpointId) {
    const Wasapi_Stream_Options& o = *s.options;
    const Audio_Thread_Calls& calls = AudioThreadCalls();

    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    s.comEntered = SUCCEEDED(entered);
    if (!ReportOnStatusLine(s, 1, entered)) return false;
    if (!ReportOnStatusLine(s, 2, CreateAudioDeviceEnumerator(&s.enumerator))) return false;
    if (!ReportOnStatusLine(s, 3, s.enumerator->GetDevice(endpointId, &s.device))) return false;
    if (!ReportOnStatusLine(s, 4, s.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                       reinterpret_cast<void**>(&s.client))))
        return false;
    const HRESULT period = s.client->GetDevicePeriod(nullptr, &s.minimumPeriod);
    if (!ReportOnStatusLine(s, 5, period, s.minimumPeriod)) return false;

    // A mode, rate or size outside the tables leaves nothing to ask for.
    WAVEFORMATEXTENSIBLE format = ExtensibleFormat(o.format);
    const HRESULT supported =
        o.format.channels && o.tableDuration >= 0 && o.blockFrames > 0
            ? s.client->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, &format.Format, nullptr)
            : E_INVALIDARG;
    if (!ReportOnStatusLine(s, 6, supported)) return false;

    s.duration = ChooseStreamDuration(o.tableDuration, s.minimumPeriod);
    if (!ReportOnStatusLine(s, 7, s.client->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                         s.duration, s.duration, &format.Format, nullptr),
              s.duration))
        return false;

    s.deviceEvent = calls.createDeviceEvent();
    if (!s.deviceEvent) {
        s.status = E_FAIL;
        if (!o.silentEventFailure) PaintStatusLine(s, 8, E_FAIL);
        return false;
    }
    ReportOnStatusLine(s, 8, S_OK);
    if (!ReportOnStatusLine(s, 9, s.client->SetEventHandle(s.deviceEvent))) return false;
    const HRESULT sized = s.client->GetBufferSize(&s.bufferFrames);
    if (!ReportOnStatusLine(s, 10, sized, s.bufferFrames)) return false;
    // The loops move exactly one block per device period; a device that insists on another
    // buffer size would be driven out of step, so it is refused.
    if (s.bufferFrames != static_cast<UINT32>(o.blockFrames)) {
        s.status = AUDCLNT_E_INCORRECT_BUFFER_SIZE;
        return false;
    }
    void** service = o.direction == Stream_Capture ? reinterpret_cast<void**>(&s.capture)
                                                   : reinterpret_cast<void**>(&s.render);
    const IID& serviceId =
        o.direction == Stream_Capture ? __uuidof(IAudioCaptureClient) : __uuidof(IAudioRenderClient);
    if (!ReportOnStatusLine(s, 11, s.client->GetService(serviceId, service))) return false;

    if (o.prefillBlock && s.render) {
        s.status = PrefillSilence(s);
        if (FAILED(s.status)) return false;
    }
    if (o.proAudio) {
        s.taskIndex = 0;
        s.task = calls.joinProAudio(&s.taskIndex);
        if (!s.task) {
            s.status = E_FAIL;
            return false;
        }
    }
    // The switch's result is kept, but a failed switch does not stop the stream.
    if (o.dwm == Dwm_Off_Status) s.status = calls.enableDwmMmcss(FALSE);
    if (o.dwm == Dwm_Off_Ignored) calls.enableDwmMmcss(FALSE);
    return true;
}

bool StartClient(Wasapi_Stream& s) { return ReportOnStatusLine(s, 12, s.client->Start()); }

// Signals readiness, waits for the partner stream where the timing asks for it, and starts
// the client. Returns false when the loop must not run.
bool HandshakeAndStart(Wasapi_Stream& s) {
    const Wasapi_Stream_Options& o = *s.options;
    const Audio_Thread_Calls& calls = AudioThreadCalls();
    if (o.readySignal) calls.setEvent(o.readySignal);
    if (!o.startGate) return StartClient(s);
    if (o.gateBeforeStart) {
        if (calls.wait(o.startGate, o.startGateMs) != WAIT_OBJECT_0) return false;
        return StartClient(s);
    }
    if (!StartClient(s)) return false;
    if (calls.wait(o.startGate, o.startGateMs) == WAIT_OBJECT_0) return true;
    // The partner never came: stop the running stream, keeping the status it had.
    s.client->Stop();
    return false;
}

template <typename T>
void ReleaseCom(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Releases everything the opening obtained, in reverse order, whatever step it reached.
void ReleaseStream(Wasapi_Stream& s) {
    const Wasapi_Stream_Options& o = *s.options;
    if (s.deviceEvent) CloseHandle(s.deviceEvent);
    s.deviceEvent = nullptr;
    if (s.task) AudioThreadCalls().leaveProAudio(s.task);
    s.task = nullptr;
    ReleaseCom(s.enumerator);
    ReleaseCom(s.device);
    ReleaseCom(s.client);
    ReleaseCom(s.capture);
    ReleaseCom(s.render);
    // Leave only an apartment this thread entered: after RPC_E_CHANGED_MODE the thread's
    // own apartment belongs to whoever entered it.
    if (s.comEntered) CoUninitialize();
    s.comEntered = 0;
    if (s.dc) ReleaseDC(o.textWindow, s.dc);
    s.dc = nullptr;
}

void ShowErrorTitle(const Wasapi_Stream& s) {
    const Wasapi_Stream_Options& o = *s.options;
    if (s.status >= 0 || !o.errorTitle) return;
    for (HWND window : o.errorWindows)
        if (window && IsWindow(window)) SetWindowTextA(window, o.errorTitle);
}

}  // namespace

DWORD RunWasapiStream(const Wasapi_Stream_Options& options, Stream_Loop loop, void* context) {
    if (options.partnerReady &&
        AudioThreadCalls().wait(options.partnerReady, options.partnerWaitMs) != WAIT_OBJECT_0) {
        if (options.finalStatus) *options.finalStatus = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        if (options.runFlag) options.runFlag->store(0);
        return options.partnerExitCode;
    }

    Wasapi_Stream s{};
    s.options = &options;
    s.status = S_OK;
    if (options.textWindow && (options.statusLines || options.takeDcAlways))
        s.dc = GetDC(options.textWindow);

    // The UI thread may replace the preferred id at any time; this stream keeps its copy.
    wchar_t endpointId[Endpoint_Id_Chars];
    const bool haveId = CopyPreferredEndpointId(options.direction, endpointId, Endpoint_Id_Chars);

    if (OpenStream(s, haveId ? endpointId : nullptr) && HandshakeAndStart(s) && loop)
        loop(s, context);

    ReleaseStream(s);
    if (options.finalStatus) *options.finalStatus = s.status;
    if (options.runFlag) options.runFlag->store(0);
    // A title is set by the window's own thread, which may be waiting for this one's end.
    AudioThreadCalls().leaveAudioWork();
    ShowErrorTitle(s);
    return options.exitCode;
}

bool WaitDevicePeriod(Wasapi_Stream& stream) {
    return AudioThreadCalls().wait(stream.deviceEvent, Period_Wait_Ms) == WAIT_OBJECT_0;
}

void StopStream(Wasapi_Stream& stream) { stream.status = stream.client->Stop(); }

void PlayOutAndStopStream(Wasapi_Stream& stream) {
    BYTE* data = nullptr;
    HRESULT hr = stream.render->GetBuffer(stream.bufferFrames, &data);
    if (SUCCEEDED(hr)) hr = stream.render->ReleaseBuffer(stream.bufferFrames, AUDCLNT_BUFFERFLAGS_SILENT);
    if (FAILED(hr)) {
        stream.status = hr;
        return;
    }
    if (!WaitDevicePeriod(stream)) {
        StopStream(stream);
        stream.status = 1460;
        return;
    }
    StopStream(stream);
}

void DrawStreamText(Wasapi_Stream& stream, int x, int y, const char* text) {
    if (stream.dc && text) TextOutA(stream.dc, x, y, text, static_cast<int>(strlen(text)));
}

// ---------------------------------------------------------------- the options of each thread

namespace {

const char* const Capture_Error_Title = "CAPTURING ERROR - RESTART";
const char* const Render_Error_Title = "RENDERING ERROR - RESTART";

// The playback streams: one block of SX_Buffer_Size per period, status lines on the frame.
Wasapi_Stream_Options PlaybackOptions(const Stream_Settings& settings, const Stream_Windows& windows, int x) {
    Wasapi_Stream_Options o;
    const int rate = SamplingRateOfIndex(settings.samplingIndex);
    o.tableDuration = PlaybackBlockDuration(rate, settings.bufferSizeIndex);
    o.blockFrames = BlockFramesOfSize(settings.bufferSizeIndex);
    o.statusLines = settings.debugMode == 1;
    o.textWindow = windows.frame;
    o.textX = x;
    o.textY = 10;
    o.proAudio = 1;
    o.errorWindows[0] = windows.designDialog;
    o.errorWindows[1] = windows.playerDialog;
    return o;
}

// The measurement streams: stereo packets of 1024 frames, lines from y = 30 on their window.
Wasapi_Stream_Options MeasurementOptions(const Stream_Settings& settings, const Stream_Windows& windows, int x) {
    Wasapi_Stream_Options o;
    const int rate = SamplingRateOfIndex(settings.samplingIndex);
    if (!MeasurementStreamFormat(settings.sample24Bit, rate, o.format)) o.format = Stream_Format{};
    o.tableDuration = MeasurementPacketDuration(rate);
    o.blockFrames = Measurement_Packet_Frames;
    o.statusLines = settings.debugMode == 1;
    o.textWindow = windows.measurementText;
    o.takeDcAlways = 1;
    o.textX = x;
    o.textY = 30;
    o.silentEventFailure = 1;
    o.errorWindows[0] = windows.frame;
    return o;
}

}  // namespace

Wasapi_Stream_Options LiveCaptureOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                         const Stream_Events& events) {
    Wasapi_Stream_Options o = PlaybackOptions(settings, windows, 2);
    o.direction = Stream_Capture;
    o.texts = Texts_Playback_Capture;
    const int rate = SamplingRateOfIndex(settings.samplingIndex);
    if (!CaptureStreamFormat(settings.inputsMode, settings.sample24Bit, rate, o.format)) o.format = Stream_Format{};
    o.dwm = Dwm_Off_Status;
    o.readySignal = events.captureReady;
    o.startGate = events.renderReady;
    o.gateBeforeStart = settings.captureTiming == 1;  // any other value: Start first
    o.runFlag = &Engine_Running;
    o.errorTitle = Capture_Error_Title;
    o.exitCode = 10;
    return o;
}

Wasapi_Stream_Options LiveRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                        const Stream_Events& events) {
    Wasapi_Stream_Options o = PlaybackOptions(settings, windows, 300);
    o.direction = Stream_Render;
    o.texts = Texts_Playback_Render;
    const int rate = SamplingRateOfIndex(settings.samplingIndex);
    if (!RenderStreamFormat(settings.outputLayout, rate, o.format)) o.format = Stream_Format{};
    o.partnerReady = events.captureReady;
    o.readySignal = events.renderReady;
    o.startGate = events.firstBlock;
    o.gateBeforeStart = settings.renderTiming == 1;
    o.errorTitle = Render_Error_Title;
    o.exitCode = 20;
    return o;
}

Wasapi_Stream_Options WavRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                       uint8_t* renderBlock) {
    Stream_Events none;
    Wasapi_Stream_Options o = LiveRenderOptions(settings, windows, none);
    o.statusLines = 0;
    o.textWindow = nullptr;
    o.prefillBlock = renderBlock;
    o.prefillClearBytes = renderBlock ? static_cast<size_t>(136) * o.blockFrames : 0;
    o.dwm = Dwm_Off_Ignored;
    o.errorWindows[0] = windows.wavPlayerDialog;
    o.errorWindows[1] = nullptr;
    return o;
}

Wasapi_Stream_Options MeasurementCaptureOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                                const Stream_Events& events, DWORD renderWaitMs) {
    Wasapi_Stream_Options o = MeasurementOptions(settings, windows, 10);
    o.direction = Stream_Capture;
    o.texts = Texts_Measurement_Capture;
    o.readySignal = events.captureReady;
    o.startGate = events.renderReady;
    o.startGateMs = renderWaitMs;
    o.gateBeforeStart = 1;
    o.runFlag = &Engine_Running;
    o.errorTitle = Capture_Error_Title;
    o.exitCode = 10;
    return o;
}

Wasapi_Stream_Options MeasurementRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                               const Stream_Events& events) {
    Wasapi_Stream_Options o = MeasurementOptions(settings, windows, 300);
    o.direction = Stream_Render;
    o.texts = Texts_Measurement_Render;
    o.partnerReady = events.captureReady;
    o.readySignal = events.renderReady;
    o.runFlag = &Render_Running;
    o.errorTitle = Render_Error_Title;
    o.exitCode = 20;
    return o;
}

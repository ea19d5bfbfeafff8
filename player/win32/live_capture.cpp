// player/win32/live_capture.cpp — CaptureThread: paces live playback. For every capture period it
// converts the packet into the engine's input ports, runs both engine stages, adds the test
// tone, hands the block to the render thread and leaves peaks and timings for the UI.
#include <atomic>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/win32/workers.h"
#include "platform/audio_devices.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/wasapi_stream.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// What one run fixes when it starts.
struct Capture_Run {
    Live_Block_Config config;
    int frameBytes;    // bytes of one capture frame of the opened stream
    int frameWidth;    // W
    int rate;          // Hz
    float* ports[9];   // real and imaginary floats of input ports 1..9
};

uint32_t CounterTick() {
    LARGE_INTEGER counter;
    AudioThreadCalls().queryCounter(&counter);
    return static_cast<uint32_t>(counter.QuadPart);
}

int VolumePosition() {
    return pr_file ? std::atomic_ref<int32_t>(pr_file->tail.Volume_Position).load(std::memory_order_relaxed) : 0;
}

float KzrGain() { return pr_file ? Live_KZR_Gain(pr_file).load(std::memory_order_relaxed) : 0.0f; }

// Step 12: the block goes to the render thread. False when the queue ran dry.
bool HandOverBlock(const Capture_Run& run, long n) {
    const int preroll = run.config.fifoPreroll;
    if (preroll == 0) {
        PublishRenderBlock(Direct_Render, Render_Block);
        if (n == 0) AudioThreadCalls().setEvent(First_Block_Event);
        return true;
    }
    if (Render_Fifo.ranDry.load(std::memory_order_acquire)) return false;
    AppendRenderBlock(Render_Fifo, Render_Block);
    if (n == preroll + 1) AudioThreadCalls().setEvent(First_Block_Event);
    return true;
}

// Steps 13 to 16.
void FinishBlock(const Capture_Run& run, uint32_t startTick, long n) {
    MeasureOutputPeaks(Render_Block, run.frameWidth, run.config.blockFrames, Output_Peak_Levels);
    DrawOutputLevelMeterArray(Output_Meter_Window, Output_Peak_Levels);
    const uint32_t endTick = CounterTick();
    Capture_Block_End_Tick.store(endTick, std::memory_order_relaxed);
    Live_Timing.processingMs.store(TickDifferenceMs(endTick, startTick, Ms_Per_Tick), std::memory_order_relaxed);
    Live_Timing.loopMs.store(TickDifferenceMs(startTick, Capture_Previous_Start_Tick, Ms_Per_Tick),
                             std::memory_order_relaxed);
    Capture_Previous_Start_Tick = startTick;
    Live_Timing.blockCount.store(static_cast<int>(n), std::memory_order_relaxed);
    Live_Timing.capturePosted.store(1, std::memory_order_release);
}

void CaptureLoop(Wasapi_Stream& s, void* context) {
    const Capture_Run& run = *static_cast<const Capture_Run*>(context);
    const Live_Block_Config& c = run.config;
    for (long n = 0;;) {
        if (!Engine_Running.load()) {
            StopStream(s);
            return;
        }
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = 1460;
            return;
        }
        const uint32_t startTick = CounterTick();
        BYTE* packet = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        HRESULT hr = s.capture->GetBuffer(&packet, &frames, &flags, nullptr, nullptr);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        if (hr == AUDCLNT_S_BUFFER_EMPTY || frames == 0) continue;  // nothing came: no block
        TakeCapturePacket(packet, static_cast<int>(frames), run.frameBytes, c.blockFrames, Wav_Block_Buffer);
        hr = s.capture->ReleaseBuffer(frames);
        s.status = hr;
        if (FAILED(hr)) return;

        ConvertCaptureBlock(Wav_Block_Buffer, c, KzrGain(), run.ports, Input_Peak_Levels);
        DrawInputLevelMeterArray(Input_Meter_Window, Input_Peak_Levels);
        // An abandoned block (STOP, or a worker gone) may still be written by a worker: it is
        // neither played nor queued, and without a worker playback cannot go on.
        if (!RunEngineBlock(c.outputLayout)) {
            Engine_Running.store(0);
            StopStream(s);
            return;
        }
        const int tonePort = Test_Tone_Port.load(std::memory_order_relaxed);
        if (tonePort >= 1 && tonePort <= 17)
            GenerateTestTone(Render_Block, run.frameWidth, c.blockFrames, tonePort,
                          Test_Tone_Frequency.load(std::memory_order_relaxed), run.rate, VolumePosition(),
                          Test_Tone_Phase);
        if (!HandOverBlock(run, n)) {
            // The render thread ran dry; the status stays that of the last ReleaseBuffer.
            Engine_Running.store(0);
            s.client->Stop();
            return;
        }
        FinishBlock(run, startTick, n);
        if (++n >= Max_Periods) {
            StopStream(s);
            return;
        }
    }
}

}  // namespace

Stream_Settings LiveStreamSettings() {
    Stream_Settings settings;
    settings.samplingIndex = pr_file ? pr_file->tail.SX_Sampling : 0;
    settings.bufferSizeIndex = SX_Buffer_Size;
    settings.inputsMode = Inputs_Mode;
    settings.sample24Bit = Sample_24Bit_Flag;
    settings.outputLayout = Output_Layout;
    settings.debugMode = Wasapi_Debug_Mode;
    settings.captureTiming = pr_file ? pr_file->tail.Capture_Waits_Render_Ready : 1;
    settings.renderTiming = pr_file ? pr_file->tail.Render_Waits_First_Block : 1;
    return settings;
}

Stream_Windows LiveStreamWindows() {
    Stream_Windows windows;
    windows.frame = Frame_Window;
    windows.designDialog = Design_Dialog;
    windows.playerDialog = Player_Dialog;
    return windows;
}

Stream_Events LiveStreamEvents() {
    Stream_Events events;
    events.captureReady = Capture_Ready_Event;
    events.renderReady = Render_Ready_Event;
    events.firstBlock = First_Block_Event;
    return events;
}

DWORD WINAPI CaptureThread(LPVOID) {
    Capture_Run run{};
    Live_Block_Config& c = run.config;
    c.inputsMode = Inputs_Mode;
    c.sample24Bit = Sample_24Bit_Flag;
    c.outputLayout = Output_Layout;
    c.blockFrames = Block_Frames;
    c.fifoPreroll = pr_file ? pr_file->tail.Fifo_Preroll_Blocks : 0;
    c.bassMode = Bass_Mode;
    c.systemConfig = pr_file ? pr_file->tail.System_Config : 0;
    run.frameBytes = CaptureFrameBytes(c.inputsMode, c.sample24Bit);
    run.frameWidth = RenderFrameWidth(c.outputLayout);
    const Stream_Settings settings = LiveStreamSettings();
    run.rate = SamplingRateOfIndex(settings.samplingIndex);
    for (int p = 1; p <= 9; ++p) run.ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];

    Wasapi_Stream_Options options = LiveCaptureOptions(settings, LiveStreamWindows(), LiveStreamEvents());
    // The engine runs the blocks it was set up for; a stream of another size would not match.
    options.blockFrames = c.blockFrames;
    if (c.fifoPreroll < 0 || c.fifoPreroll > 4 || !run.frameWidth || !Render_Block || !Wav_Block_Buffer)
        options.format = Stream_Format{};
    return RunWasapiStream(options, CaptureLoop, &run);
}

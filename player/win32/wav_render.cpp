// player/win32/wav_render.cpp — WavRenderThread: per device period the next block of the song is
// converted into the input ports, filtered by the engine workers and handed to the device.
#include "player/win32/wav_render.h"

#include <atomic>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/win32/workers.h"
#include "platform/audio_devices.h"
#include "player/win32/live_threads.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "player/win32/wasapi_stream.h"
#include "player/wav_block.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// What a song's run fixes when the thread starts.
struct Wav_Run {
    Live_Block_Config config;   // sample24Bit is Wav_24Bit
    int want;                   // song bytes per block
    int frameWidth;             // W
    Wav_Stage_Workers workers;
    float* ports[9];            // real and imaginary floats of input ports 1..9
    const uint8_t* song;
    int songBytes;
};

uint32_t CounterTick() {
    LARGE_INTEGER counter;
    AudioThreadCalls().queryCounter(&counter);
    return static_cast<uint32_t>(counter.QuadPart);
}

float KzrGain() { return pr_file ? Live_KZR_Gain(pr_file).load(std::memory_order_relaxed) : 0.0f; }

// Steps 1 to 8: false when the song is over (or playback was stopped, or a worker left).
bool ComputeBlock(Wasapi_Stream& s, const Wav_Run& run, int& position) {
    const Live_Block_Config& c = run.config;
    if (!Engine_Running.load()) {
        StopStream(s);
        return false;
    }
    // A format the block reader has no row for takes no bytes and would never end: it ends at once.
    if (New_Song_Flag.load() == 1 || run.want <= 0) {
        StopStream(s);
        return false;
    }
    if (run.songBytes - position <= 0) {
        // The last block went to the device at the last event and sounds from the next one on:
        // a Stop before it has played out would cut every song's last block.
        if (position == 0) {
            StopStream(s);
        } else if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = 1460;
        } else {
            PlayOutAndStopStream(s);
        }
        return false;
    }
    TakeWavBlock(run.song, run.songBytes, position, run.want, Wav_Block_Buffer);
    Wav_Timing.position.store(position, std::memory_order_relaxed);
    ConvertWavBlock(Wav_Block_Buffer, c, KzrGain(), run.ports, Input_Peak_Levels);
    DrawInputLevelMeterArray(Input_Meter_Window, Input_Peak_Levels);
    const Wav_Stage_Workers& w = run.workers;
    if (!WakeEngineWorkers(w.spectra, w.spectrumCount) || !WakeEngineWorkers(w.banks, w.bankCount)) {
        StopStream(s);
        return false;
    }
    MeasureOutputPeaks(Render_Block, run.frameWidth, c.blockFrames, Output_Peak_Levels);
    DrawOutputLevelMeterArray(Output_Meter_Window, Output_Peak_Levels);
    return true;
}

void WavLoop(Wasapi_Stream& s, void* context) {
    const Wav_Run& run = *static_cast<const Wav_Run*>(context);
    const size_t blockBytes = static_cast<size_t>(run.config.blockFrames) * s.options->format.blockAlign;
    int position = 0, alternation = 0;
    uint32_t wakeTick = CounterTick(), previousWake = wakeTick;
    for (long m = 0, n = 0;;) {
        if (!ComputeBlock(s, run, position)) return;
        Wav_Timing.blockCount.store(static_cast<int>(n++), std::memory_order_relaxed);
        Wav_Timing.processingMs.store(TickDifferenceMs(CounterTick(), wakeTick, Ms_Per_Tick), std::memory_order_relaxed);
        Wav_Timing.posted.store(1, std::memory_order_release);

        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            s.status = 1460;
            return;
        }
        wakeTick = CounterTick();
        BYTE* data = nullptr;
        HRESULT hr = s.render->GetBuffer(s.bufferFrames, &data);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        memcpy(data, Render_Block, blockBytes);
        hr = s.render->ReleaseBuffer(s.bufferFrames, 0);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        Wav_Timing.loopMs[alternation].store(TickDifferenceMs(wakeTick, previousWake, Ms_Per_Tick),
                                             std::memory_order_relaxed);
        Wav_Timing.loopPosted[alternation].store(1, std::memory_order_relaxed);
        alternation ^= 1;
        previousWake = wakeTick;
        if (++m >= Max_Periods) {
            StopStream(s);
            return;
        }
    }
}

Stream_Windows WavStreamWindows() {
    Stream_Windows windows = LiveStreamWindows();
    windows.wavPlayerDialog = Wav_Player_Dialog;
    return windows;
}

}  // namespace

DWORD WINAPI WavRenderThread(LPVOID) {
    Wav_Run run{};
    Live_Block_Config& c = run.config;
    c.inputsMode = Inputs_Mode;
    c.sample24Bit = Wav_24Bit;
    c.outputLayout = Output_Layout;
    c.blockFrames = Block_Frames;
    c.bassMode = Bass_Mode;
    c.systemConfig = pr_file ? pr_file->tail.System_Config : 0;
    run.want = WavBlockBytes(c.sample24Bit, c.inputsMode, c.blockFrames);
    run.frameWidth = RenderFrameWidth(c.outputLayout);
    run.workers = WavStageWorkers(c.inputsMode, c.outputLayout);
    for (int p = 1; p <= 9; ++p) run.ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];
    run.song = Wav_Data;
    run.songBytes = Wav_Data ? Wav_Data_Bytes : 0;
    Wav_Timing.position.store(0);
    Wav_Timing.total.store(run.songBytes);

    Wasapi_Stream_Options options =
        WavRenderOptions(LiveStreamSettings(), WavStreamWindows(), reinterpret_cast<uint8_t*>(Render_Block));
    // The engine runs the blocks it was set up for; a stream of another size would not match.
    options.blockFrames = c.blockFrames;
    options.prefillClearBytes = Render_Block ? Render_Block_Used(c.blockFrames) : 0;
    if (!run.frameWidth || !Render_Block || !Wav_Block_Buffer) options.format = Stream_Format{};
    const DWORD code = RunWasapiStream(options, WavLoop, &run);

    delete[] Wav_Data;
    Wav_Data = nullptr;
    // STOP ends the chain; every other end moves on to the next song.
    if (Engine_Running.load() && Wav_Player_Dialog) PostMessageA(Wav_Player_Dialog, Wav_Song_Ended_Message, 0, 0);
    return code;
}

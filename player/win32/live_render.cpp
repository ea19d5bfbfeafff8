// player/win32/live_render.cpp — RenderThread: hands the device one block per period, either the
// latest block of the direct hand-over or the oldest of the output queue, and notes how late
// it woke after the capture thread's last block.
#include <atomic>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "platform/audio_devices.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/wasapi_stream.h"

namespace {

// Feeds the output device one block per period until the engine stops, a call fails, the queue
// runs dry or Max_Periods is reached. RenderThread fixes the preroll, checks that the hand-over
// blocks fit the device format and passes RenderLoop to RunWasapiStream. Engine_Running is shared
// with the capture thread, so a stop on either side ends both.
struct Render_Run {
    int fifoPreroll;
};

void RenderLoop(Wasapi_Stream& s, void* context) {
    const Render_Run& run = *static_cast<const Render_Run*>(context);
    int alternation = 0;
    for (long m = 0;;) {
        LARGE_INTEGER counter;
        AudioThreadCalls().queryCounter(&counter);
        const uint32_t wakeTick = static_cast<uint32_t>(counter.QuadPart);
        Live_Timing.lagMs[alternation].store(
            TickDifferenceMs(wakeTick, Capture_Block_End_Tick.load(std::memory_order_relaxed), Ms_Per_Tick),
            std::memory_order_relaxed);
        // Passes write slots 0, 1, 0, 1 in turn, so the dialog can show the lags of two
        // neighbouring periods side by side.
        alternation ^= 1;
        Live_Timing.renderPosted.store(1, std::memory_order_release);

        BYTE* data = nullptr;
        HRESULT hr = s.render->GetBuffer(s.bufferFrames, &data);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        // Stays 0 in direct mode, where nothing is queued, and is what the queue depth text then
        // shows.
        int queued = 0;
        if (run.fifoPreroll == 0) {
            CopyLatestRenderBlock(Direct_Render, data);
        } else {
            queued = RemoveRenderBlock(Render_Fifo, data);
            if (queued < 0) {
                // The queue ran dry: playback ends everywhere, without a title.
                Engine_Running.store(0);
                StopStream(s);
                s.status = 1460;
                return;
            }
        }
        hr = s.render->ReleaseBuffer(s.bufferFrames, 0);
        if (FAILED(hr)) {
            s.status = hr;
            return;
        }
        Live_Timing.queuedBlocks.store(queued, std::memory_order_relaxed);
        // Tested after the buffer is released, so a block already fetched is still given to the
        // device before the stream stops.
        if (!Engine_Running.load()) {
            StopStream(s);
            return;
        }
        if (!WaitDevicePeriod(s)) {
            StopStream(s);
            return;
        }
        if (++m >= Max_Periods) {
            StopStream(s);
            return;
        }
    }
}

}  // namespace

DWORD WINAPI RenderThread(LPVOID) {
    Render_Run run{};
    run.fifoPreroll = pr_file ? pr_file->tail.Fifo_Preroll_Blocks : 0;
    Wasapi_Stream_Options options = LiveRenderOptions(LiveStreamSettings(), LiveStreamWindows(), LiveStreamEvents());
    options.blockFrames = Block_Frames;
    const size_t blockBytes = static_cast<size_t>(options.blockFrames) * options.format.blockAlign;
    const bool handOver = run.fifoPreroll == 0 ? Direct_Render.blockBytes == blockBytes
                                               : Render_Fifo.storage && Render_Fifo.blockBytes == blockBytes;
    // The copy calls in the loop get only a pointer, not the room behind it, so sizes must agree
    // beforehand: 512 frames of 8 bytes need hand-over blocks of exactly 4096 bytes. A mismatch,
    // or a preroll outside 0 to 4, leaves the format empty.
    if (run.fifoPreroll < 0 || run.fifoPreroll > 4 || !handOver) options.format = Stream_Format{};
    return RunWasapiStream(options, RenderLoop, &run);
}

// bench/live_cycle_ours.cpp — the capture thread's block cycle from the pure code, with worker
// threads of its own in place of the program's Win32 ones.
#include "live_cycle_ours.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/fft.h"
#include "engine/input_stage.h"
#include "engine/worker_handover.h"
#include "player/live_block.h"
#include "player/render_queue.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Packets = 16;  // distinct capture packets, used in turn
constexpr int Warm_Up_Blocks = 50;

EngineTables* Tables;

// The workers' auto-reset event with a timed wait, as the program's event behaves: a sleeping
// waiter is woken by the signal itself. (A timed std::binary_semaphore is no stand-in: after
// a short spin libstdc++ sleeps in growing steps of half the time waited so far, so a worker
// idle for most of a period can notice its signal milliseconds late.)
struct AutoResetEvent {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    void Set() {
        {
            std::lock_guard<std::mutex> lock(m);
            signalled = true;
        }
        cv.notify_one();
    }
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, timeout, [this] { return signalled; })) return false;
        signalled = false;
        return true;
    }
};
AutoResetEvent* Wake[Engine_Worker_Count];

const Live_Cycle_Handover* Handover;  // the seam's, or null for the events above

bool WaitForWake(void* worker) {
    const int w = *static_cast<int*>(worker);
    return Handover ? Handover->wait(w) : Wake[w]->WaitFor(std::chrono::milliseconds(Worker_Wait_Ms));
}
void WakeWorker(int worker) {
    if (Handover)
        Handover->wake(worker);
    else
        Wake[worker]->Set();
}

// When each worker began and ended its last block.
Clock::time_point Work_Began[Engine_Worker_Count], Work_Ended[Engine_Worker_Count];
template <int Worker, void (*Work)()>
void Timed() {
    Work_Began[Worker] = Clock::now();
    Work();
    Work_Ended[Worker] = Clock::now();  // before the busy flag's release store publishes it
}
void Spectrum1() { RunInputSpectrumBank(Spectrum_Bank1_Ports, 5, Tables->blockPtrs, Tables->history, Tables->b, Tables->fft.arrays()); }
void Spectrum2() { RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, Tables->blockPtrs, Tables->history, Tables->b, Tables->fft.arrays()); }
void Convolve1() { RunConvolutionBank(1, Tables->Tables(), Tables->settings, Tables->b, Tables->fft.arrays()); }
void Convolve2() { RunConvolutionBank(2, Tables->Tables(), Tables->settings, Tables->b, Tables->fft.arrays()); }

// Where one stage's time went: the later wake-up of its workers, the time from the later end of
// work to the producer's seeing it, and the longer worker's work.
struct StageTimes {
    double wake, notice, work;
};

// Producer side of one stage, as the capture thread drives it.
bool Stage(const int* workers, int count, StageTimes& times) {
    for (int i = 0; i < count; ++i) WorkerBusyFlag(workers[i]).store(1, std::memory_order_release);
    const auto signalled = Clock::now();
    for (int i = 0; i < count; ++i) WakeWorker(workers[i]);
    if (!(Handover ? Handover->spin(workers, count) : SpinUntilWorkersDone(workers, count))) return false;
    const auto seen = Clock::now();
    times = StageTimes{0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        times.wake = std::max(times.wake, std::chrono::duration<double>(Work_Began[workers[i]] - signalled).count());
        times.notice = std::max(times.notice, std::chrono::duration<double>(seen - Work_Ended[workers[i]]).count());
        times.work = std::max(times.work, std::chrono::duration<double>(Work_Ended[workers[i]] - Work_Began[workers[i]]).count());
    }
    return true;
}

}  // namespace

Live_Cycle_Spread SummariseTimes(std::vector<double>& t) {
    if (t.empty()) return {};
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[static_cast<size_t>(t.size() * 0.999)], t.back()};
}

std::vector<std::vector<float>> LiveCycleTaps(int b) {
    std::vector<std::vector<float>> taps(16);
    for (int o = 0; o < 16; ++o) {
        taps[o] = RandomSignal(size_t(8) * b, 100 + o);
        for (int n = 0; n < 8 * b; ++n) taps[o][n] *= 0.05f * std::exp(-4.0f * n / (8 * b));
    }
    return taps;
}

// 24-bit samples in 32-bit containers, 12 channels, B frames per packet.
std::vector<std::vector<uint8_t>> LiveCyclePackets(int b) {
    std::vector<std::vector<uint8_t>> packets(Packets, std::vector<uint8_t>(size_t(48) * b));
    for (int k = 0; k < Packets; ++k) {
        const std::vector<float> s = RandomSignal(size_t(12) * b, 500 + k, 2000000.0f);
        for (size_t i = 0; i < s.size(); ++i) {
            const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(s[i])) << 8;
            std::memcpy(&packets[k][i * 4], &v, 4);
        }
    }
    return packets;
}

Live_Cycle_Stats TimeLiveCycle(int b, const std::vector<std::vector<float>>& taps,
                               const std::vector<std::vector<uint8_t>>& packets, int blocks,
                               const Live_Cycle_Handover* handover, EngineTables* tables) {
    Handover = handover;
    std::optional<EngineTables> own;
    EngineTables& e = tables ? *tables : own.emplace(b);
    Tables = &e;
    MakeFftTable(4 * b, e.fft.ip.data(), e.fft.w.data());
    e.settings.outputLayout = 1;
    e.settings.feed = BassFeed{};
    for (int o = 1; o <= 16; ++o) {
        e.routing[(o - 1) % 9][o - 1] = 1;
        e.SetKernel(o, taps[o - 1]);
        e.gains[o - 1] = 0.9f;
    }
    Live_Block_Config config;
    config.inputsMode = 1;
    config.sample24Bit = 1;
    config.outputLayout = 1;
    config.blockFrames = b;
    config.fifoPreroll = 2;
    config.bassMode = 1;
    config.systemConfig = 4;
    float* ports[9];
    for (int p = 1; p <= 9; ++p) ports[p - 1] = e.blockPtrs[Input_Port_Buffer_Entry[p - 1]];
    const size_t blockBytes = size_t(64) * b;
    std::vector<uint8_t> queueStorage(Render_Queue_Blocks * blockBytes), played(blockBytes), packetCopy(size_t(48) * b);
    Render_Queue queue;
    ResetRenderQueue(queue, queueStorage.data(), blockBytes);

    AutoResetEvent events[Engine_Worker_Count];
    for (int w = 0; w < Engine_Worker_Count; ++w) Wake[w] = &events[w];
    Engine_Running.store(1);
    static int ids[Engine_Worker_Count] = {Convolve_Bank1, Convolve_Bank2, Spectrum_Bank1, Spectrum_Bank2};
    void (*work[Engine_Worker_Count])() = {Timed<Convolve_Bank1, Convolve1>, Timed<Convolve_Bank2, Convolve2>,
                                           Timed<Spectrum_Bank1, Spectrum1>, Timed<Spectrum_Bank2, Spectrum2>};
    std::vector<std::thread> workers;
    for (int w = 0; w < Engine_Worker_Count; ++w) {
        Worker_Alive[w].fetch_add(1);
        auto loop = [w, &work] { RunWorkerLoop(w, WaitForWake, &ids[w], work[w]); };
        if (handover) {
            if (!handover->startWorker(w, loop)) Worker_Alive[w].fetch_sub(1);
        } else {
            workers.emplace_back(loop);
        }
    }
    const int spectra[2] = {Spectrum_Bank1, Spectrum_Bank2};
    const int banks[2] = {Convolve_Bank1, Convolve_Bank2};
    float inputPeaks[8], outputPeaks[16];
    bool ran = true;
    std::vector<double> times, wakes, notices, engine;
    times.reserve(blocks);
    wakes.reserve(blocks);
    notices.reserve(blocks);
    engine.reserve(blocks);
    for (int n = 0; n < blocks + Warm_Up_Blocks; ++n) {
        const auto t0 = Clock::now();
        TakeCapturePacket(packets[n % Packets].data(), b, 48, b, packetCopy.data());
        ConvertCaptureBlock(packetCopy.data(), config, 0.5f, ports, inputPeaks);
        StageTimes first, second;
        if (!Stage(spectra, 2, first) || !Stage(banks, 2, second)) {
            ran = false;  // a worker is gone: the cycle cannot go on, and what it timed says nothing
            break;
        }
        AppendRenderBlock(queue, e.render.data());
        MeasureOutputPeaks(e.render.data(), 16, b, outputPeaks);
        const auto t1 = Clock::now();
        if (n >= Warm_Up_Blocks) {
            times.push_back(std::chrono::duration<double>(t1 - t0).count());
            wakes.push_back(first.wake + second.wake);
            notices.push_back(first.notice + second.notice);
            engine.push_back(first.work + second.work);
        }
        if (handover) {
            ResetRenderQueue(queue, queueStorage.data(), blockBytes);
            handover->betweenBlocks();
        } else {
            RemoveRenderBlock(queue, played.data());  // the render thread's part, not timed
        }
    }
    Engine_Running.store(0);
    for (int w = 0; w < Engine_Worker_Count; ++w) {
        WorkerBusyFlag(w).store(1);
        WakeWorker(w);
    }
    for (std::thread& t : workers) t.join();
    if (handover) handover->joinWorkers();
    Live_Cycle_Stats stats;
    static_cast<Live_Cycle_Spread&>(stats) = SummariseTimes(times);
    stats.wake = SummariseTimes(wakes);
    stats.notice = SummariseTimes(notices);
    stats.engine = SummariseTimes(engine);
    stats.ran = ran && !times.empty();
    return stats;
}

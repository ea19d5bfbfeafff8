// Live block cycle benchmark: the capture thread's whole work for one block (a 24-bit
// 12-channel packet converted with peaks and bass feeds, both engine stages through the real
// hand-over with four worker threads, 16 outputs staged, the queue append, the output peaks),
// per block over 10,000 blocks, against zita-convolver doing the same filtering with the same
// int -> float input and 24-bit interleaved output, measured in the same run. For our cycle it
// also shows where the time of a slow block goes: the workers' wake-ups (from the producer's
// signal to the start of the work), the work itself, and the spin's notice of the last busy
// flag (from the end of the work to the producer seeing it).
#include <zita-convolver.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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
constexpr int Blocks = 10000;
constexpr int Packets = 16;  // distinct capture packets, used in turn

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

bool WaitForWake(void* worker) {
    return Wake[*static_cast<int*>(worker)]->WaitFor(std::chrono::milliseconds(Worker_Wait_Ms));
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

// Where one stage's time went: the later wake-up of its workers, and the time from the later
// end of work to the producer's seeing it.
struct StageTimes {
    double wake, notice;
};

// Producer side of one stage, as the capture thread drives it.
bool Stage(const int* workers, int count, StageTimes& times) {
    for (int i = 0; i < count; ++i) WorkerBusyFlag(workers[i]).store(1, std::memory_order_release);
    const auto signalled = Clock::now();
    for (int i = 0; i < count; ++i) Wake[workers[i]]->Set();
    if (!SpinUntilWorkersDone(workers, count)) return false;
    const auto seen = Clock::now();
    times = StageTimes{0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        times.wake = std::max(times.wake, std::chrono::duration<double>(Work_Began[workers[i]] - signalled).count());
        times.notice = std::max(times.notice, std::chrono::duration<double>(seen - Work_Ended[workers[i]]).count());
    }
    return true;
}

// 24-bit samples in 32-bit containers, 12 channels, B frames per packet.
std::vector<std::vector<uint8_t>> MakePackets(int b) {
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

struct Spread {
    double median = 0.0, p999 = 0.0;
};
Spread Summarise(std::vector<double>& t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[static_cast<size_t>(t.size() * 0.999)]};
}
struct Stats : Spread {
    Spread wake, notice;  // ours: over both stages of a block
};

Stats Ours(int b, const std::vector<std::vector<float>>& taps, const std::vector<std::vector<uint8_t>>& packets) {
    EngineTables e(b);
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
        workers.emplace_back([w, &work] { RunWorkerLoop(w, WaitForWake, &ids[w], work[w]); });
    }
    const int spectra[2] = {Spectrum_Bank1, Spectrum_Bank2};
    const int banks[2] = {Convolve_Bank1, Convolve_Bank2};
    float inputPeaks[8], outputPeaks[16];
    std::vector<double> times, wakes, notices;
    times.reserve(Blocks);
    wakes.reserve(Blocks);
    notices.reserve(Blocks);
    for (int n = 0; n < Blocks + 50; ++n) {
        const auto t0 = Clock::now();
        TakeCapturePacket(packets[n % Packets].data(), b, 48, b, packetCopy.data());
        ConvertCaptureBlock(packetCopy.data(), config, 0.5f, ports, inputPeaks);
        StageTimes first, second;
        if (!Stage(spectra, 2, first) || !Stage(banks, 2, second)) std::abort();
        AppendRenderBlock(queue, e.render.data());
        MeasureOutputPeaks(e.render.data(), 16, b, outputPeaks);
        const auto t1 = Clock::now();
        RemoveRenderBlock(queue, played.data());  // the render thread's part, not timed
        if (n >= 50) {
            times.push_back(std::chrono::duration<double>(t1 - t0).count());
            wakes.push_back(first.wake + second.wake);
            notices.push_back(first.notice + second.notice);
        }
    }
    Engine_Running.store(0);
    for (int w = 0; w < Engine_Worker_Count; ++w) {
        WorkerBusyFlag(w).store(1);
        Wake[w]->Set();
    }
    for (std::thread& t : workers) t.join();
    Stats stats;
    static_cast<Spread&>(stats) = Summarise(times);
    stats.wake = Summarise(wakes);
    stats.notice = Summarise(notices);
    return stats;
}

Stats Zita(int b, const std::vector<std::vector<float>>& taps, const std::vector<std::vector<uint8_t>>& packets) {
    Convproc zita;
    zita.configure(9, 16, 8 * b, b, b, b, 0.0f);
    for (int o = 0; o < 16; ++o) zita.impdata_create(o % 9, o, 1, const_cast<float*>(taps[o].data()), 0, 8 * b);
    zita.start_process(0, 0);
    std::vector<int32_t> out(size_t(16) * b);
    const int channelOfPort[9] = {0, 2, 1, 3, 4, 5, 6, 7, 4};
    std::vector<double> times;
    times.reserve(Blocks);
    for (int n = 0; n < Blocks + 50; ++n) {
        const auto t0 = Clock::now();
        const uint8_t* packet = packets[n % Packets].data();
        for (int p = 0; p < 9; ++p) {
            float* in = zita.inpdata(p);
            for (int j = 0; j < b; ++j) {
                int32_t s;
                std::memcpy(&s, packet + (size_t(j) * 12 + channelOfPort[p]) * 4, 4);
                in[j] = static_cast<float>(Container24(s));
            }
        }
        zita.process(true);
        for (int o = 0; o < 16; ++o) {
            float* y = zita.outdata(o);
            for (int j = 0; j < b; ++j)
                out[size_t(j) * 16 + o] = SampleFromGainedValue(static_cast<double>(y[j] * 0.9f)) * 256;
        }
        const auto t1 = Clock::now();
        if (n >= 50) times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    zita.stop_process();
    zita.cleanup();
    Stats stats;
    static_cast<Spread&>(stats) = Summarise(times);
    return stats;
}

}  // namespace

int main() {
    std::printf("Live block cycle at 48 kHz: 12-channel 24-bit packet, 9 ports, 16 outputs of 8B taps,\n"
                "four worker threads; median and 99.9th percentile of %d blocks\n\n", Blocks);
    std::printf("%6s %11s %11s %11s %11s %9s %12s %12s %16s %16s\n", "B", "ours med us", "ours 99.9", "zita med us",
                "zita 99.9", "med/zita", "med %period", "99.9 %period", "wake med/99.9", "notice med/99.9");
    for (int b = 512; b <= 4096; b *= 2) {
        std::vector<std::vector<float>> taps(16);
        for (int o = 0; o < 16; ++o) {
            taps[o] = RandomSignal(size_t(8) * b, 100 + o);
            for (int n = 0; n < 8 * b; ++n) taps[o][n] *= 0.05f * std::exp(-4.0f * n / (8 * b));
        }
        const auto packets = MakePackets(b);
        const Stats ours = Ours(b, taps, packets);
        const Stats zita = Zita(b, taps, packets);
        const double period = double(b) / 48000.0;
        std::printf("%6d %11.1f %11.1f %11.1f %11.1f %9.2f %11.2f%% %11.2f%% %7.1f/%8.1f %7.1f/%8.1f\n", b,
                    ours.median * 1e6, ours.p999 * 1e6, zita.median * 1e6, zita.p999 * 1e6, ours.median / zita.median,
                    100.0 * ours.median / period, 100.0 * ours.p999 / period, ours.wake.median * 1e6,
                    ours.wake.p999 * 1e6, ours.notice.median * 1e6, ours.notice.p999 * 1e6);
    }
    return 0;
}

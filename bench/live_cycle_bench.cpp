// Live block cycle benchmark: the capture thread's whole work for one block (a 24-bit
// 12-channel packet converted with peaks and bass feeds, both engine stages through the real
// hand-over with four worker threads, 16 outputs staged, the queue append, the output peaks),
// per block over 10,000 blocks, against zita-convolver doing the same filtering with the same
// int -> float input and 24-bit interleaved output, measured in the same run. For our cycle it
// also shows where the time of a slow block goes: the workers' wake-ups (from the producer's
// signal to the start of the work), the work itself, and the spin's notice of the last busy
// flag (from the end of the work to the producer seeing it).
#include <zita-convolver.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/staging.h"
#include "live_cycle_ours.h"
#include "player/live_block.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Blocks = 10000;

Live_Cycle_Spread Zita(int b, const std::vector<std::vector<float>>& taps, const std::vector<std::vector<uint8_t>>& packets) {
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
        const uint8_t* packet = packets[n % packets.size()].data();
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
    return SummariseTimes(times);
}

}  // namespace

int main() {
    std::printf("Live block cycle at 48 kHz: 12-channel 24-bit packet, 9 ports, 16 outputs of 8B taps,\n"
                "four worker threads; median and 99.9th percentile of %d blocks\n\n", Blocks);
    std::printf("%6s %11s %11s %11s %11s %9s %12s %12s %16s %16s\n", "B", "ours med us", "ours 99.9", "zita med us",
                "zita 99.9", "med/zita", "med %period", "99.9 %period", "wake med/99.9", "notice med/99.9");
    for (int b = 512; b <= 4096; b *= 2) {
        const auto taps = LiveCycleTaps(b);
        const auto packets = LiveCyclePackets(b);
        const Live_Cycle_Stats ours = TimeLiveCycle(b, taps, packets, Blocks);
        if (!ours.ran) {
            std::fprintf(stderr, "B = %d: the cycle abandoned a block, a worker gone; no figure holds\n", b);
            return 2;
        }
        const Live_Cycle_Spread zita = Zita(b, taps, packets);
        const double period = double(b) / 48000.0;
        std::printf("%6d %11.1f %11.1f %11.1f %11.1f %9.2f %11.2f%% %11.2f%% %7.1f/%8.1f %7.1f/%8.1f\n", b,
                    ours.median * 1e6, ours.p999 * 1e6, zita.median * 1e6, zita.p999 * 1e6, ours.median / zita.median,
                    100.0 * ours.median / period, 100.0 * ours.p999 / period, ours.wake.median * 1e6,
                    ours.wake.p999 * 1e6, ours.notice.median * 1e6, ours.notice.p999 * 1e6);
    }
    return 0;
}

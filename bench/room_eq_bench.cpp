// bench/room_eq_bench.cpp — the two phase integrals of one room-EQ recalculation (the
// minimum phase of the average and of the EQ), our way (near intervals plus Cauchy sums by a
// fast multipole method) against the straightforward double sum over all n - 1 intervals for
// each of the n bins, in the same run. At 4096-frame blocks the straightforward sum is timed
// on sampled bins and scaled by n; below it runs on every bin. The largest phase difference
// is in degrees, 4·f_k times the difference of the two in-band sums in double precision,
// over the bins the straightforward sum ran on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "driverdata/hilbert_bode.h"
#include "measure/room_eq_compute.h"
#include "network/axes.h"

namespace {

constexpr int Sampled_Bins = 512;

// A room-like average, dB - 90: modes at 42, 67 and 115 Hz over a gentle rise toward the bass.
float RoomLevel(double hz) {
    double level = -3.0 + 4.0 / (1.0 + hz / 60.0);
    for (double mode : {42.0, 67.0, 115.0}) level += 7.0 * std::exp(-std::pow(std::log2(hz / mode) / 0.12, 2));
    return static_cast<float>(level);
}

struct Integral {
    std::vector<float> work;   // the level curve with its ends extended, as the integral ran on it
    float lowSlopeDb;
};

struct Row {
    double oursSeconds = 0.0, plainSeconds = 0.0, worstDegrees = 0.0;
    int bins = 0;
    bool sampled = false;
};

Row Run(int blockFrames, int sxBufferSize) {
    std::vector<float> hz(Bin_Axis_Size);
    BuildBinFrequency(hz.data(), 1, blockFrames);
    const Room_Eq_Axis axis{hz.data(), blockFrames, sxBufferSize};
    const int n = 16 * blockFrames;

    std::vector<float> average(Bin_Axis_Size), eq(Bin_Axis_Size), equalised(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k) average[k] = RoomLevel(hz[k]);
    CutRoomEqPeaks(average.data(), hz.data(), 0, 25.0f, 200.0f, eq.data(), equalised.data());

    Integral measured{std::vector<float>(Curve_Floats), 6.0f}, cut{std::vector<float>(Curve_Floats), 0.0f};
    std::vector<Complex> measuredScratch(Bin_Axis_Size), cutScratch(Bin_Axis_Size);
    Row row;
    row.bins = n;
    row.oursSeconds = TimePerCall([&] {
        MeasuredMinimumPhase(average.data(), axis, measured.lowSlopeDb, measured.work.data(), measuredScratch.data());
        EqMinimumPhase(eq.data(), axis, 25.0f, 200.0f, cut.work.data(), cutScratch.data());
    }, 0.2, 3);

    std::vector<int> bins;
    row.sampled = blockFrames == 4096;
    if (row.sampled) {
        for (int s = 0; s < Sampled_Bins; ++s) bins.push_back(static_cast<int>(static_cast<long long>(n - 1) * s / (Sampled_Bins - 1)));
    } else {
        for (int k = 0; k < n; ++k) bins.push_back(k);
    }

    double plainSeconds = 0.0;
    for (const Integral* integral : {&measured, &cut}) {
        const float* level = integral->work.data();
        std::vector<float> omega(n);
        HbtOmegaOf(hz.data(), n, omega.data());
        std::vector<double> ours(n);
        ComputeHbtInBandSums(Hbt_Variant::Element, hz.data(), omega.data(), level, n, ours.data());
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> sums(bins.size());
        for (size_t i = 0; i < bins.size(); ++i)
            sums[i] = HbtInBandSumDouble(Hbt_Variant::Element, hz.data(), omega.data(), level, n, bins[i]);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (size_t i = 0; i < bins.size(); ++i) {
            const int k = bins[i];
            // The phases differ by 4·f_k times the difference of the two sums, before either is
            // rounded to float.
            const double difference = 4.0 * hz[k] * std::fabs(sums[i] - ours[k]) * 180.0 / M_PI;
            row.worstDegrees = std::max(row.worstDegrees, difference);
        }
    }
    row.plainSeconds = plainSeconds * n / static_cast<double>(bins.size());
    return row;
}

}  // namespace

int main() {
    std::printf("Room EQ recalculation: both phase integrals, ours against the straightforward double sum\n"
                "over every interval for every bin (at B = 4096 on %d sampled bins, scaled to all n).\n\n",
                Sampled_Bins);
    std::printf("%6s %7s %10s %14s %9s %14s\n", "B", "n", "ours_ms", "straight_ms", "speed-up", "max_diff_deg");
    double ratioAt4096 = 0.0, worstAt4096 = 0.0;
    for (int index = 0; index < 4; ++index) {
        const int blockFrames = 512 << index;
        const Row row = Run(blockFrames, index);
        std::printf("%6d %7d %10.2f %14.1f%s %8.0fx %14.3g\n", blockFrames, row.bins, row.oursSeconds * 1e3,
                    row.plainSeconds * 1e3, row.sampled ? "*" : " ", row.plainSeconds / row.oursSeconds,
                    row.worstDegrees);
        if (blockFrames == 4096) {
            ratioAt4096 = row.plainSeconds / row.oursSeconds;
            worstAt4096 = row.worstDegrees;
        }
    }
    std::printf("\n* scaled from the sampled bins.\nAt B = 4096: %.0fx (target at least 50x: %s), largest difference "
                "%.3g degrees (target below 1e-4: %s)\n",
                ratioAt4096, ratioAt4096 >= 50.0 ? "met" : "not met", worstAt4096,
                worstAt4096 < 1e-4 ? "met" : "not met");
    return 0;
}

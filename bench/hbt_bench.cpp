// bench/hbt_bench.cpp — the Hilbert-Bode transforms, our way (the in-band integral as near
// segments plus Cauchy sums by a fast multipole method) against the straightforward
// trapezoid sum over every segment for every point, float terms summed into a float, in the
// same run. The linear run is timed at N = 16,384 .. 131,072 bins and the element model at
// 8,192 .. 65,536. The straightforward sum costs N² segments, so it is timed on sampled points
// and scaled by N. Both are measured against the same sums in double precision: the table
// gives the largest phase deviation of each, in radians, over the sampled points.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/hilbert_bode.h"
#include "network/axes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Sampled_Points = 256;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A driver-like level curve: a bass roll-off, a few resonances and a high-frequency fall, dB.
float DriverLevel(double hz) {
    const double lf = std::log10(std::max(hz, 0.01));
    const double rollOff = hz < 60.0 ? 24.0 * std::log2(hz / 60.0 + 1e-6) / 2.0 : 0.0;
    return static_cast<float>(88.0 + 2.5 * std::sin(4.3 * lf) + 1.5 * std::cos(9.1 * lf) + std::max(rollOff, -80.0) -
                              (hz > 3000.0 ? 12.0 * std::log2(hz / 3000.0) : 0.0));
}

struct Row {
    double fastSeconds = 0.0, plainSeconds = 0.0;
    double fastDeviation = 0.0, plainDeviation = 0.0;
};

// The phase at k from its parts as the transforms store them (low and high terms as floats).
double PhaseWithSum(const Hbt_End_Fits& fits, const float* hz, const float* omega, const float* level, int k,
                    double sum) {
    const double nepers = Hbt_Neper_Per_Db * level[k];
    const float low = static_cast<float>(-(fits.kLow / static_cast<double>(omega[k])) * (fits.cLow - nepers));
    const float high = static_cast<float>(fits.kHigh * static_cast<double>(omega[k]) * (fits.cHigh - nepers));
    return static_cast<double>(low) + 4.0 * hz[k] * sum + static_cast<double>(high);
}

// Times the plain sum on sampled points and measures both phases against the double sums.
void MeasurePlain(Hbt_Variant variant, const float* hz, const float* level, int n, float slopeLow, float slopeHigh,
                  Row& row) {
    std::vector<float> omega(n);
    HbtOmegaOf(hz, n, omega.data());
    const Hbt_End_Fits fits = ComputeHbtEndFits(variant, omega.data(), level, n, slopeLow, slopeHigh);
    std::vector<double> fast(n);
    ComputeHbtInBandSums(variant, hz, omega.data(), level, n, fast.data());

    std::vector<int> points;
    for (int s = 0; s < Sampled_Points; ++s) points.push_back(static_cast<int>((static_cast<long long>(n - 1) * s) / (Sampled_Points - 1)));
    std::vector<float> plain(points.size());
    const auto start = Clock::now();
    for (size_t p = 0; p < points.size(); ++p)
        plain[p] = HbtInBandSumPlain(variant, hz, omega.data(), level, n, points[p]);
    row.plainSeconds = Seconds(start) * n / static_cast<double>(points.size());

    for (size_t p = 0; p < points.size(); ++p) {
        const int k = points[p];
        const double exact = PhaseWithSum(fits, hz, omega.data(), level, k,
                                          HbtInBandSumDouble(variant, hz, omega.data(), level, n, k));
        const double ours = HbtPhaseAt(fits, hz, omega.data(), level, k, static_cast<float>(fast[k]));
        const double straight = HbtPhaseAt(fits, hz, omega.data(), level, k, plain[p]);
        row.fastDeviation = std::max(row.fastDeviation, std::abs(ours - exact));
        row.plainDeviation = std::max(row.plainDeviation, std::abs(straight - exact));
    }
}

Row LinearRun(int blockFrames) {
    const int bufferSize = blockFrames == 512 ? 0 : blockFrames == 1024 ? 1 : blockFrames == 2048 ? 2 : 3;
    const int n = 32 * blockFrames;
    std::vector<float> hz(Bin_Axis_Size);
    BuildBinFrequency(hz.data(), 1, blockFrames);
    std::unique_ptr<Driver_Record> record(new Driver_Record);
    std::memset(record.get(), 0, sizeof(Driver_Record));
    InitDriverRecord(record.get());
    for (int i = 0; i < Bin_Axis_Size; ++i) record->Lin_Spl[i] = DriverLevel(hz[i]);

    Row row;
    row.fastSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        RunLinearFrequencyHbt(*record, hz.data(), blockFrames, bufferSize, 1, nullptr, nullptr, nullptr);
        row.fastSeconds = std::min(row.fastSeconds, Seconds(start));
    }
    // The level curve with the record's tails, as the run made it.
    const Hbt_Settings settings = HbtSettingsOf(*record);
    std::vector<float> level(record->Lin_Spl, record->Lin_Spl + n);
    ApplyBinAxisTails(level.data(), n, hz.data(), settings.hpStop, settings.hpSlope, settings.lpStart,
                      settings.lpSlope, bufferSize, 1);
    MeasurePlain(Hbt_Variant::Linear, hz.data(), level.data(), n, settings.hpSlope, settings.lpSlope, row);
    return row;
}

Row ElementModel(int blockFrames) {
    const int n = 16 * blockFrames;
    std::vector<float> hz(Bin_Axis_Size);
    BuildBinFrequency(hz.data(), 1, blockFrames);
    std::vector<float> re(65536), im(65536);
    for (int i = 0; i < 65536; ++i) {
        const double magnitude = std::pow(10.0, (DriverLevel(hz[i]) - 90.0) / 20.0);
        re[i] = static_cast<float>(magnitude * std::cos(i * 0.01));
        im[i] = static_cast<float>(magnitude * std::sin(i * 0.01));
    }
    std::vector<Complex> scratch(65536);
    Row row;
    row.fastSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        RunHbtResponse(re.data(), im.data(), 100.0f, 8000.0f, hz.data(), blockFrames, scratch.data());
        row.fastSeconds = std::min(row.fastSeconds, Seconds(start));
    }
    std::vector<float> level(n);
    for (int i = 0; i < n; ++i)
        level[i] = static_cast<float>(10.0 * std::log10(static_cast<double>(re[i]) * re[i] +
                                                         static_cast<double>(im[i]) * im[i] + 1e-16));
    ApplyFlatTails(level.data(), n, hz.data(), 100.0f, 8000.0f);
    MeasurePlain(Hbt_Variant::Element, hz.data(), level.data(), n, 0.0f, 0.0f, row);
    return row;
}

void Print(const char* name, int n, const Row& row) {
    std::printf("%-8s %7d %10.2f %12.1f %9.5f %12.3g %12.3g\n", name, n, row.fastSeconds * 1e3,
                row.plainSeconds * 1e3, row.fastSeconds / row.plainSeconds, row.fastDeviation, row.plainDeviation);
}

}  // namespace

int main() {
    std::printf("Hilbert-Bode transforms: ours against the straightforward N^2 trapezoid sum (float terms,\n"
                "float sum), the latter timed on %d sampled points and scaled by N; phase deviations in\n"
                "radians from the same sums in double precision, largest over the sampled points.\n\n",
                Sampled_Points);
    std::printf("%-8s %7s %10s %12s %9s %12s %12s\n", "run", "N", "ours_ms", "straight_ms", "ratio", "dev_ours",
                "dev_straight");
    double ratioAt32k = 0.0;
    for (int block : {512, 1024, 2048, 4096}) {
        const Row row = LinearRun(block);
        Print("linear", 32 * block, row);
        if (block == 1024) ratioAt32k = row.fastSeconds / row.plainSeconds;
    }
    for (int block : {512, 1024, 2048, 4096}) Print("element", 16 * block, ElementModel(block));
    std::printf("\nlinear run at N = 32,768: ratio %.5f (target at most 0.02: %s)\n", ratioAt32k,
                ratioAt32k <= 0.02 ? "met" : "not met");
    return 0;
}

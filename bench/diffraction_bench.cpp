// Diffraction sweep: the whole-axis sweep against the per-bin sum it replaces, on the
// calculator's default Plot and on a heavy one (piston model "13", two drivers, Round edge, a
// long outline). The heavy per-bin sweep would take many minutes, so it is timed on a sample
// of bins spread over the axis and scaled to the whole axis. Both are compared with a plain
// double-precision sum on the sampled bins.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driverdata/diffraction.h"
#include "driverdata/diffraction_wide_sum.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Bench_Case {
    const char* name;
    std::vector<Baffle_Node> outline;
    int drivers;
    Diffraction_Settings settings;
    int sampledBins;   // 0: the per-bin sweep runs over every bin
};

void Run(const Bench_Case& c, const std::vector<float>& hz) {
    auto baffle = std::make_unique<Baffle_Record>();
    auto driver = std::make_unique<Driver_Record>();
    std::memset(baffle.get(), 0, sizeof *baffle);
    for (size_t i = 0; i < c.outline.size(); ++i) baffle->Baffle_Nodes[i] = c.outline[i];
    baffle->Baffle_Nodes[c.outline.size()] = c.outline[0];
    baffle->Baffle_Node_Count = static_cast<int>(c.outline.size());
    baffle->Baffle_Closed_Flag = Baffle_Outline_Closed;
    std::strcpy(baffle->Baffle_Raster_Text, "1.0");
    baffle->Baffle_Driver_Slots[0] = {40.0f, 40.0f, 1};
    baffle->Baffle_Driver_Slots[1] = {45.0f, 60.0f, 1};
    baffle->Baffle_Mic_Position = {40.0f, 40.0f};
    std::strcpy(driver->Diameter_Text, "25.0");
    driver->Diffraction_Mic_Distance = 100.0f;
    driver->Driver_Mode = c.drivers - 1;

    std::vector<Baffle_Point> outline(Baffle_Node_Slots), points(Edge_Table_Capacity);
    std::vector<Edge_Element> elements(Edge_Table_Capacity);
    int elementCount = 0, segmentCount = 0;
    if (BuildBaffleEdgeElements(*baffle, {outline.data(), points.data(), elements.data(), &elementCount, &segmentCount},
                                nullptr) != 0) {
        std::printf("%s: the outline does not cut\n", c.name);
        return;
    }
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, elements.data(), elementCount);
    std::vector<Baffle_Point> offsets;
    PistonSourceOffsets(0.5f * model.diameterCm, c.settings.pistonModel, offsets);

    const int bins = static_cast<int>(hz.size());
    std::vector<Complex> fast(bins);
    // The sweep takes a fraction of a second: the best of three runs, so that a busy machine
    // does not decide the ratio.
    double fastSeconds = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        SweepBaffleDiffraction(model, c.settings, hz.data(), bins, fast.data());
        fastSeconds = std::min(fastSeconds, Seconds(start));
    }

    std::vector<int> sample;
    const int sampled = c.sampledBins > 0 ? c.sampledBins : bins;
    for (int i = 0; i < sampled; ++i) sample.push_back(static_cast<int>(static_cast<long>(i) * bins / sampled));
    std::vector<Complex> single(sample.size());
    const auto start = std::chrono::steady_clock::now();
    SweepBaffleDiffractionPerBin(model, c.settings, hz.data(), bins, single.data(),
                                 c.sampledBins > 0 ? sample : std::vector<int>{});
    const double referenceSeconds = Seconds(start) * bins / sampled;

    double fastWorst = 0, singleWorst = 0, level = 0;
    const int step = std::max(1, static_cast<int>(sample.size()) / 256);   // the wide sum is slow too
    for (size_t i = 0; i < sample.size(); i += step) {
        const Complex_Wide wide = WideSum(model, c.settings, hz[sample[i]]);
        const int k = sample[i];
        fastWorst = std::max(fastWorst, std::hypot(fast[k].re - wide.re, fast[k].im - wide.im));
        singleWorst = std::max(singleWorst, std::hypot(single[i].re - wide.re, single[i].im - wide.im));
        level = std::max(level, std::sqrt(Norm(wide)));
    }
    std::printf("%-34s %4d elements %4d points  per-bin %9.2f s%s  sweep %7.3f s  ratio %.5f  "
                "deviation per-bin %.2e  sweep %.2e  (largest |p| %.3f)\n",
                c.name, elementCount, static_cast<int>(offsets.size()) * c.drivers, referenceSeconds,
                c.sampledBins > 0 ? " (scaled)" : "         ", fastSeconds, fastSeconds / referenceSeconds, singleWorst,
                fastWorst, level);
}

}  // namespace

int main() {
    const std::vector<float> hz = BinAxis(Bin_Axis_Size, 48000.0f, 1024);   // 48 kHz, B = 1024
    const std::vector<Baffle_Node> square = {{0, 0}, {80, 0}, {80, 80}, {0, 80}};
    // A tall baffle with a notched top: nearly the 300 elements the tables hold.
    const std::vector<Baffle_Node> longOutline = {{0, 0},    {100, 0},  {100, 116}, {80, 90}, {60, 116},
                                                  {40, 90},  {20, 116}, {0, 116}};
    const Bench_Case cases[] = {
        {"default Plot (Square, \"1\", 1 drv)", square, 1, {Edge_Square, 10, 10, 10, 0, 0, 0}, 0},
        {"heavy (Round, \"13\", 2 drivers)", longOutline, 2, {Edge_Round, 10, 10, 10, 0, 0, 12}, 128},
    };
    std::printf("target: sweep at most 0.05 of the per-bin time\n");
    for (const Bench_Case& c : cases) Run(c, hz);
    return 0;
}

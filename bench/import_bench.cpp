// bench/import_bench.cpp — the response-text conversion, parsed once into records whose
// brackets are found by searches, against the scan of the text from the data start for every
// point, in the same run. A 20,000-line rising file (20 Hz to 20 kHz) is converted at
// B = 1,024 and 4,096. The rescan reads about half the file for each of the 3,099 + 8B + 1
// points, so it is timed on every 61st point and scaled; the points it converted are compared
// with the fast result bit for bit.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "driverdata/import_literal.h"
#include "driverdata/import_text.h"
#include "network/axes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Sample_Step = 61;

std::string RisingFile(int lines) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wobble(-3.0f, 3.0f);
    std::string text = "Frequency [Hz]\tLevel [dB]\tPhase [deg]\r\n";
    for (int i = 0; i < lines; ++i) {
        const double f = 20.0 * std::pow(1000.0, i / (lines - 1.0));
        char row[96];
        std::snprintf(row, sizeof row, "%.4f\t%.3f\t%.2f\r\n", f, 85.0 + wobble(random),
                      std::fmod(-0.05 * f, 360.0) + 180.0);
        text += row;
    }
    return text;
}

struct Curves {
    std::vector<float> c[4] = {std::vector<float>(Log_Grid_Points), std::vector<float>(Log_Grid_Points),
                               std::vector<float>(Bin_Axis_Size), std::vector<float>(Bin_Axis_Size)};
    Import_Curves View() { return {c[0].data(), c[1].data(), c[2].data(), c[3].data()}; }
};

}  // namespace

int main() {
    const std::string file = RisingFile(20000);
    const std::vector<char> text(file.begin(), file.end());
    std::vector<float> grid(Log_Grid_Points), bins(Bin_Axis_Size);
    BuildPlotFrequencyGrid(grid.data(), 3, 5);
    const Import_Settings settings{{1, 1, 1, 0, 0}, 1, 3};
    const Import_Corrections corrections{90.0f, 0.0f, 0.0f};

    std::printf("file: 20,000 lines, %zu bytes\n", text.size());
    std::printf("%6s %10s %14s %14s %10s %10s\n", "B", "points", "fast [s]", "rescan [s]", "ratio", "identical");
    for (int blockFrames : {1024, 4096}) {
        BuildBinFrequency(bins.data(), 1, blockFrames);
        const int points = 3099 + 8 * blockFrames + 1;
        Curves fast, slow;
        const double fastSeconds = TimePerCall([&] {
            ConvertImportText(text.data(), text.size(), settings, corrections, Import_Kind::Lms, grid.data(),
                              bins.data(), blockFrames, fast.View(), nullptr, nullptr);
        }, 0.2, 3);

        const auto t0 = Clock::now();
        import_literal::Convert(text.data(), text.size(), settings, corrections, Import_Kind::Lms, grid.data(),
                                bins.data(), blockFrames, slow.View(), 3099, Sample_Step);
        const double sampled = std::chrono::duration<double>(Clock::now() - t0).count();
        int converted = 0;
        bool identical = true;
        for (int i = 0; i < 3099; i += Sample_Step, ++converted)
            identical &= std::memcmp(&fast.c[0][i], &slow.c[0][i], 4) == 0 && std::memcmp(&fast.c[1][i], &slow.c[1][i], 4) == 0;
        for (int k = 0; k <= 8 * blockFrames; k += Sample_Step, ++converted)
            identical &= std::memcmp(&fast.c[2][k], &slow.c[2][k], 4) == 0 && std::memcmp(&fast.c[3][k], &slow.c[3][k], 4) == 0;
        const double rescanSeconds = sampled * points / converted;
        std::printf("%6d %10d %14.4f %14.2f %10.5f %10s\n", blockFrames, points, fastSeconds, rescanSeconds,
                    fastSeconds / rescanSeconds, identical ? "yes" : "NO");
    }
    return 0;
}

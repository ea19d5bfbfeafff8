// bench/ir_sweep_bench.cpp — the export dialog's 49-candidate SPL-only sweep: designs, their
// transforms and the placement on the logarithmic grid, with the one walk of bins and grid
// against the search of the grid from its start for every bin (level and phase per bin) in
// the same run. Prints the time ratio and checks that both place the same points with the
// same values.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "engine/fft.h"
#include "engine/ir_design.h"
#include "engine/ir_sweep.h"
#include "engine/real_transform.h"
#include "network/axes.h"

namespace {

// Holds the buffers, tables and results of one sweep, so each placement method runs on its own
// copy with equal inputs. Keep b declared ahead of transfer and reference: members are built in
// declaration order, and those two take their size from b.
struct Sweep_Setup {
    int b;
    int points;
    float rate = 48000.0f;
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);
    std::vector<Complex> transfer, reference;
    std::vector<float> mainWindow = std::vector<float>(Impulse_Floats);
    std::vector<float> outputWindow = std::vector<float>(Output_Kernel_Window_Floats);
    std::vector<float> scratch = std::vector<float>(Fir_Floats), shift = std::vector<float>(Long_Work_Floats);
    std::vector<float> fir = std::vector<float>(Fir_Floats);
    std::vector<float> work;
    std::vector<float> grid = std::vector<float>(Log_Grid_Points);
    // One curve per candidate, kept after the sweep so that main can compare the two methods point
    // by point.
    std::vector<std::vector<float>> level, phase;

    Sweep_Setup(int blockFrames, int analysisPoints)
        : b(blockFrames), points(analysisPoints), transfer(4 * b + 1), reference(4 * b + 1),
          work(2 * analysisPoints), level(49, std::vector<float>(Log_Grid_Points)),
          phase(49, std::vector<float>(Log_Grid_Points)) {
        BuildTransformTables(Fft());
        BuildPlotFrequencyGrid(grid.data(), 3, 6);
        // Bin spacing of an 8b-point transform: at b = 1,024 it is 48000 / 8192 = 5.86 Hz, and bin
        // 4b lands on 24 kHz, hence 4b + 1 bins with both ends included.
        const double df = rate / (8.0 * b);
        for (int k = 0; k <= 4 * b; ++k) {   // a band-pass of 100 Hz to 3 kHz
            // s is in Hz, not radians per second, so the corners stand directly in the formula:
            // 1e4 is 100 squared and 141.4 is 100 times the root of 2. Bin 0 gives exactly zero,
            // with no division by zero.
            const std::complex<double> s(0.0, k * df);
            const std::complex<double> t = (s * s) / (s * s + s * 141.4 + 1e4) * (3000.0 / (s + 3000.0));
            transfer[k] = Complex{float(t.real()), float(t.imag())};
            reference[k] = transfer[k];
        }
    }
    // Pointers into this object's own vectors, valid only while it lives and neither vector is
    // resized.
    FftArrays Fft() { return FftArrays{ip.data(), w.data()}; }

    // Only the placement differs between callers; design, transform and gap filling are timed with
    // it, so the ratio is for the whole sweep.
    template <typename Place>
    void Sweep(Place place) {
        const IrDesignSettings settings{b, rate, 1, 0, 0};
        const Ir_Analysis analysis{points, rate, IrBulkDelay(1, 0, b, rate), grid.data()};
        FillIrMainWindow(mainWindow.data(), settings);
        for (int m = 0; m < 49; ++m) {
            // The third argument runs from 256 at m = 0 to 256 + 16 * 48 = 1,024 at m = 48.
            FillIrOutputWindow(outputWindow.data(), settings, 256 + 16 * m, 6);
            DesignIrTaps(settings, IrDesignInputs{transfer.data(), reference.data(), 1, 0.0f}, mainWindow.data(),
                         outputWindow.data(), IrWork{scratch.data(), shift.data()}, Fft());
            StoreIrTaps(scratch.data(), b, fir.data());
            TransformIrTaps(fir.data(), 16 * b, points, work.data(), Fft());
            // Reset on every pass, because a repeated timing call reuses these curves and would
            // otherwise start from the previous call's values.
            std::fill(level[m].begin(), level[m].end(), -160.0f);
            std::fill(phase[m].begin(), phase[m].end(), 0.0f);
            place(work.data(), analysis, level[m].data(), phase[m].data());
            FillIrLevelGaps(level[m].data(), Log_Grid_Points);
            FillIrPhaseGaps(phase[m].data(), Log_Grid_Points);
        }
    }
};

}  // namespace

int main() {
    std::printf("49-candidate SPL-only sweep: one walk of bins and grid vs. a grid search per bin\n");
    std::printf("%6s %8s %12s %12s %8s %10s\n", "B", "N", "walk ms", "search ms", "ratio", "max diff");
    for (const int b : {1024, 4096}) {
        for (const int points : {131072, 262144}) {
            Sweep_Setup walk(b, points), search(b, points);
            const double walkSeconds = TimePerCall([&] { walk.Sweep(PlaceIrSpectrum); }, 0.2, 3);
            const double searchSeconds = TimePerCall([&] { search.Sweep(PlaceIrSpectrumBinByBin); }, 0.0, 1);
            double maxDiff = 0.0;
            bool samePoints = true;
            for (int m = 0; m < 49; ++m)
                for (int i = 0; i < Log_Grid_Points; ++i) {
                    // Exact comparison works here because -160 is the very constant the sweep
                    // fills in, so equality marks a point that still holds it after gap filling.
                    samePoints &= (walk.level[m][i] == -160.0f) == (search.level[m][i] == -160.0f);
                    maxDiff = std::max(maxDiff, double(std::fabs(walk.level[m][i] - search.level[m][i])));
                    // Level and phase differences share one maximum, so the printed figure is the
                    // larger of the two whatever its unit.
                    maxDiff = std::max(maxDiff, double(std::fabs(walk.phase[m][i] - search.phase[m][i])));
                }
            std::printf("%6d %8d %12.1f %12.1f %8.4f %10.3g%s\n", b, points, walkSeconds * 1e3, searchSeconds * 1e3,
                        walkSeconds / searchSeconds, maxDiff, samePoints ? "" : "  (grid points differ)");
        }
    }
    return 0;
}

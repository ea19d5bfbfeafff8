// bench/smoothing_bench.cpp — the two smoothings of "Calculate SPL" against a straightforward
// mean of every point's window, measured in the same run: complex smoothing at levels 1 and 8
// over an order-18 spectrum, the "1/6 oct" cascade over 131,072 bins; then one whole
// calculation of an order-18 measurement at the heaviest settings.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "engine/real_transform.h"
#include "measure/impulse_windows.h"
#include "measure/mls_spl.h"
#include "network/axes.h"

namespace {

// The generator is seeded with a constant, so each call restarts the same sequence: a shorter
// request gets the first values of a longer one, and runs of one build can be compared.
std::vector<float> Noise(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = d(gen);
    return v;
}

// The complex smoothing as worded: 2h + 1 additions for every bin.
void PlainComplexSmoothing(const float* source, float* out, int n, int level) {
    // The half width varies with k, so the loop has no fixed end; the break below decides it. A
    // half width above k would read before source[0].
    for (int k = 0;; ++k) {
        const int h = ComplexSmoothingHalfWidth(level, k);
        double sum = 0.0;
        // Positions from n on count as zero, yet the divisor stays 2h + 1, so a window past the
        // end is pulled toward zero.
        for (int j = k - h; j <= k + h; ++j) sum += j < n ? source[j] : 0.0f;
        out[k] = static_cast<float>(sum / (2 * h + 1));
        // Stops once the next bin's window, at this half width, would pass the end: with n = 100
        // and h = 5, bin 94 (window 89 to 99) is the last written. Later bins of out keep what the
        // caller put there.
        if (k + 1 >= n - h) break;
    }
}

// The cascade as worded: every pass, every point, its whole window.
void PlainCascade(float* v, int n, int passes, float* work) {
    // Pass h averages 2h + 1 points, so pass 0 changes nothing and 16 passes end with a 31-point
    // mean.
    for (int h = 0; h < passes; ++h) {
        // The means must come from the finished pass before; summing from v would mix in points
        // this pass has already replaced.
        for (int j = 0; j < n; ++j) work[j] = v[j];
        // Only points with a whole window change, so point j is altered by passes 1 to j at most:
        // point 0 never, point 1 in pass 1 alone.
        for (int j = h; j <= n - 1 - h; ++j) {
            double sum = 0.0;
            for (int i = j - h; i <= j + h; ++i) sum += work[i];
            v[j] = static_cast<float>(sum / (2 * h + 1));
        }
    }
}

// Absolute, in the units of the data, not relative; b must be at least as long as a.
double LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, static_cast<double>(std::fabs(a[i] - b[i])));
    return worst;
}

// Takes seconds and prints milliseconds; a ratio above 1 means ours is the faster.
void Row(const char* what, double ours, double plain, double difference) {
    std::printf("%-34s %10.3f ms %10.3f ms %8.1fx   %.2e\n", what, ours * 1e3, plain * 1e3, plain / ours, difference);
}

}  // namespace

int main() {
    std::printf("%-34s %13s %13s %9s   %s\n", "", "ours", "plain mean", "ratio", "largest difference");
    const int n = 262144;
    const std::vector<float> spectrum = Noise(n);
    for (int level : {1, 8}) {
        // Made anew and zeroed for each level, so bins a smoothing leaves unwritten hold no result
        // of the level before.
        std::vector<float> ours(static_cast<size_t>(n)), plain(static_cast<size_t>(n));
        const double tOurs = TimePerCall([&] { SmoothComplexComponent(spectrum.data(), ours.data(), n, level, false); });
        const double tPlain = TimePerCall([&] { PlainComplexSmoothing(spectrum.data(), plain.data(), n, level); }, 0.05, 3);
        char what[64];
        std::snprintf(what, sizeof what, "complex smoothing, level %d", level);
        Row(what, tOurs, tPlain, LargestDifference(ours, plain));
    }

    const int bins = Bin_Axis_Size;
    std::vector<float> curve(static_cast<size_t>(bins));
    for (int j = 0; j < bins; ++j) curve[static_cast<size_t>(j)] = 80.0f + 10.0f * std::sin(j / 500.0f);
    const std::vector<float> noisy = Noise(bins);
    for (int j = 0; j < bins; ++j) curve[static_cast<size_t>(j)] += noisy[static_cast<size_t>(j)];
    // The one work array serves both cascades in turn, which is possible because they never run at
    // the same time.
    std::vector<float> ours = curve, plain = curve, work(static_cast<size_t>(bins));
    const double tOurs = TimePerCall([&] {
        // The cascade works in place, so each call starts from the unsmoothed curve; otherwise
        // repeated calls would smooth their own result. Both sides pay for this copy, which draws
        // the printed ratio slightly toward 1.
        ours = curve;
        OctaveSmoothing(ours.data(), bins, 16, work.data());
    });
    const double tPlain = TimePerCall([&] {
        plain = curve;
        PlainCascade(plain.data(), bins, 16, work.data());
    });
    // The bin count in the label is plain text and does not follow Bin_Axis_Size.
    Row("\"1/6 oct\" cascade, 131,072 bins", tOurs, tPlain, LargestDifference(ours, plain));

    // One whole calculation: order 18 at 48 kHz into a 48 kHz project of 512-frame blocks,
    // complex level 8 and "1/6 oct".
    std::vector<int32_t> ip(Fft_Ip_Work_Ints);
    std::vector<float> w(Fft_W_Table_Floats);
    BuildTransformTables(FftArrays{ip.data(), w.data()});
    std::vector<float> ref(Impulse_Floats), meas(Impulse_Floats), refWindow(Impulse_Window_Span),
        measWindow(Impulse_Window_Span), binHz(Bin_Axis_Size), grid(Log_Grid_Points);
    std::vector<Cal_Pair> mike(Bin_Axis_Size), preamp(Bin_Axis_Size);
    BuildBinFrequency(binHz.data(), 1, 512);
    BuildPlotFrequencyGrid(grid.data(), 3, 7);
    ref[60] = 1000.0f;
    // A decaying tone from sample 190, 130 after the reference impulse. At k = 299 its envelope is
    // down to about 0.5 of 400, so cutting it there leaves hardly a step.
    for (int k = 0; k < 300; ++k) meas[static_cast<size_t>(190 + k)] = 400.0f * std::exp(-k / 45.0f) * std::sin(0.21f * k);
    FillImpulseWindows(refWindow.data(), measWindow.data(), 1, ImpulseWindowWidths("30000", 6, 18), 18);
    std::vector<float> fft(Mls_Fft_Span), re(Mls_Spectrum_Span), im(Mls_Spectrum_Span), source(Mls_Spectrum_Span),
        refPhase(Mls_Spectrum_Span), linear(Bin_Axis_Size), logSpl(Log_Grid_Points), logPhase(Log_Grid_Points),
        linSpl(Bin_Axis_Size), linPhase(Bin_Axis_Size), refGrid(2 * Log_Grid_Points), inGrid(2 * Log_Grid_Points),
        refGridCorrection(Log_Grid_Points), refCorrection(Bin_Axis_Size), refPhaseRad(Bin_Axis_Size);
    // Filled by position, so the order of the values matters. The 18 and 30000 repeat what the
    // windows above were made with and must be changed together. These structures point into the
    // vectors, which must not be resized before the timing ends.
    const Mls_Spl_Inputs in{{18, 1, 1, 30000.0f, 16383, 60, 0.0f, 8, 16, 0.0f, true, true},
                            ref.data(), meas.data(), Impulse_Floats, refWindow.data(), measWindow.data(),
                            mike.data(), preamp.data(), binHz.data(), grid.data(), FftArrays{ip.data(), w.data()}};
    const Mls_Spl_Work wk{fft.data(), re.data(), im.data(), source.data(), refPhase.data(), linear.data()};
    const Mls_Spl_Outputs out{logSpl.data(), logPhase.data(), linSpl.data(), linPhase.data(), refGrid.data(),
                              inGrid.data(), refGridCorrection.data(), refCorrection.data(), refPhaseRad.data()};
    const double whole = TimePerCall([&] { CalculateMlsSpl(in, wk, out); }, 0.2, 3);
    std::printf("one whole \"Calculate SPL\" (order 18, level 8, \"1/6 oct\", both curves): %.1f ms\n", whole * 1e3);
    // The differences and ratios are only printed, with no bound checked, so a poor figure does
    // not change the exit code.
    return 0;
}

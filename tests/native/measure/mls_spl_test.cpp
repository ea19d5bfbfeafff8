// "Calculate SPL": complex and fractional-octave smoothing, the grid and its gaps, the bin
// mapping, the rings, and whole calculations over simulated impulse responses.
#include "measure/mls_spl.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "measure/calibration.h"
#include "measure/impulse_windows.h"
#include "engine/real_transform.h"
#include "network/axes.h"
#include "shell/preferences.h"

namespace {

// The fixed seed makes every run draw the same numbers, so a failure can be repeated. The standard
// leaves the exact float mapping to the library, so tests must compare with means computed from
// the same vector and not with stored values.
std::vector<float> RandomValues(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = d(gen);
    return v;
}

// The mean of source[k-h .. k+h], samples beyond n read as 0, in the plainest way.
double DirectMean(const std::vector<float>& source, int k, int h) {
    // The divisor stays 2h+1 even where the window hangs over an end, so edge means shrink towards
    // zero. For {1, 5, 2} at k = 0 with h = 1 the result is (0 + 1 + 5) / 3 = 2. Summing in double
    // keeps this reference more exact than the floats it judges.
    double sum = 0;
    for (int j = k - h; j <= k + h; ++j) sum += j >= 0 && j < int(source.size()) ? source[size_t(j)] : 0.0f;
    return sum / (2 * h + 1);
}

// ---------------------------------------------------------------- complex smoothing

TEST(ComplexSmoothing, HalfWidthThresholds) {
    // Each row is level, bin and expected half width. Bins below 360 stay unsmoothed in the level
    // 1 and 2 rows, and the levels 9 and -1 must give 0 instead of being clamped to a neighbouring
    // level.
    struct Case {
        int level, k, h;
    } cases[] = {
        {0, 250000, 0}, {1, 359, 0}, {1, 360, 1},  {2, 360, 1},  {3, 360, 2},  {8, 360, 8},
        {1, 0, 0},      {8, 0, 0},   {9, 1000, 0}, {-1, 1000, 0}, {2, 359, 0}, {7, 255756, 3992},
    };
    for (const Case& c : cases) EXPECT_EQ(ComplexSmoothingHalfWidth(c.level, c.k), c.h) << c.level << "@" << c.k;
}

TEST(ComplexSmoothing, TopBinsOfAnOrder18Spectrum) {
    // 2^18 bins, the full length of an order 18 transform.
    const int n = 262144;
    const std::vector<float> source = RandomValues(n, 3);
    // The last bin is the highest one whose window still ends inside the spectrum: 262088 + 55 and
    // 255756 + 6387 both come to 262143, which is n - 1. Level 0 has no window to fit, so it
    // reaches n - 1 itself.
    struct Case {
        int level, lastBin, lastHalfWidth;
    } cases[] = {{1, 262088, 55}, {8, 255756, 6387}, {0, n - 1, 0}};
    for (const Case& c : cases) {
        // The source lies within -1 to 1 and so do its means. A 7 can therefore only be a bin that
        // was left alone.
        std::vector<float> out(static_cast<size_t>(n), 7.0f);
        // The return value is the number of bins written, one more than the last bin's index.
        EXPECT_EQ(SmoothComplexComponent(source.data(), out.data(), n, c.level, false), c.lastBin + 1) << c.level;
        EXPECT_EQ(ComplexSmoothingHalfWidth(c.level, c.lastBin), c.lastHalfWidth);
        // The plain mean costs a whole window per bin, so only a few bins are compared: the start,
        // the middle and both sides of the upper limit.
        for (int k : {0, 1000, 100000, c.lastBin / 2, c.lastBin - 1, c.lastBin})
            EXPECT_NEAR(out[size_t(k)], DirectMean(source, k, ComplexSmoothingHalfWidth(c.level, k)), 2e-6)
                << c.level << "@" << k;
        for (int k = c.lastBin + 1; k < n; ++k) ASSERT_EQ(out[size_t(k)], 7.0f) << "not reached: " << k;

        // With the last argument true, the bins past the limit repeat the last mean instead of
        // keeping what was there.
        std::vector<float> filled(static_cast<size_t>(n), 7.0f);
        SmoothComplexComponent(source.data(), filled.data(), n, c.level, true);
        for (int k = c.lastBin + 1; k < n; ++k) ASSERT_EQ(filled[size_t(k)], filled[size_t(c.lastBin)]) << k;
    }
}

TEST(ComplexSmoothing, EveryLevelEqualsThePlainMeanEverywhere) {
    const int n = 65536;
    const std::vector<float> source = RandomValues(n, 11);
    for (int level = 0; level < Complex_Smoothing_Levels; ++level) {
        std::vector<float> out(static_cast<size_t>(n));
        const int written = SmoothComplexComponent(source.data(), out.data(), n, level, false);
        double worst = 0;
        // Every bin up to 2000 is compared, where the half width starts to grow from 0, then every
        // 37th, because the cost of DirectMean grows with the window.
        for (int k = 0; k < written; k += k < 2000 ? 1 : 37)
            worst = std::max(worst, std::fabs(out[size_t(k)] - DirectMean(source, k, ComplexSmoothingHalfWidth(level, k))));
        EXPECT_LT(worst, 1e-6) << level;
        // Level 0 must be a plain copy to the last bit. Since out starts as zeros, this also shows
        // that all n bins were written.
        if (level == 0) {
            EXPECT_EQ(out, source);
        }
    }
}

TEST(ComplexSmoothing, AnImpulseSpreadsFlat) {
    const int n = 65536, at = 40000;
    std::vector<float> source(static_cast<size_t>(n), 0.0f), out(static_cast<size_t>(n));
    source[size_t(at)] = 1.0f;
    SmoothComplexComponent(source.data(), out.data(), n, 8, false);
    // The half width at the impulse only sets the range to inspect. The assertion makes sure that
    // the range is wide enough to mean something.
    const int h = ComplexSmoothingHalfWidth(8, at);
    ASSERT_GT(h, 100);
    for (int k = at - 2 * h; k <= at + 2 * h; ++k) {   // each window that covers it holds it once
        // The half width depends on the output bin and not on the impulse's bin, so the spread is
        // not symmetrical: a bin above the impulse has a window at least as wide as one the same
        // distance below.
        const int hk = ComplexSmoothingHalfWidth(8, k);
        const float want = std::abs(k - at) <= hk ? 1.0f / float(2 * hk + 1) : 0.0f;
        ASSERT_FLOAT_EQ(out[size_t(k)], want) << k;
    }
    // Three half widths away the result must be exactly zero. A sum carried from bin to bin may
    // not keep a remainder of the impulse after it has left the window.
    EXPECT_EQ(out[size_t(at - 3 * h)], 0.0f);
    EXPECT_EQ(out[size_t(at + 3 * h)], 0.0f);
}

// ---------------------------------------------------------------- fractional-octave smoothing

std::vector<float> DirectCascade(std::vector<float> v, int passes) {
    // Pass h averages over 2h+1 points and starts with h = 0, which changes nothing. The first and
    // last h points of each pass keep their earlier value, unlike the complex smoothing, which
    // reads zeros below bin 0. A pass whose window is longer than the curve has an empty loop.
    const int n = int(v.size());
    for (int h = 0; h < passes; ++h) {
        // Each pass needs the untouched result of the one before it. Averaging in place would mix
        // new points into the windows of later ones.
        const std::vector<float> prev = v;
        // The mean is rounded to float after every pass, so the exact comparisons below depend on
        // the tested code rounding at the same places.
        for (int j = h; j <= n - 1 - h; ++j) v[size_t(j)] = float(DirectMean(prev, j, h));
    }
    return v;
}

TEST(OctaveSmoothing, MatchesThePlainCascadeForEveryChoice) {
    const std::vector<float> source = RandomValues(3100, 5);
    // Counts 0 and 1 are both in the list because they must behave alike: the only pass they can
    // run has half width 0.
    for (int passes : {0, 1, 2, 4, 8, 16}) {
        std::vector<float> v = source, work(source.size());
        OctaveSmoothing(v.data(), int(v.size()), passes, work.data());
        const std::vector<float> want = DirectCascade(source, passes);
        for (size_t j = 0; j < v.size(); ++j) ASSERT_NEAR(v[j], want[j], 1e-6) << passes << "@" << j;
        if (passes <= 1) {
            EXPECT_EQ(v, source);
        }
    }
}

// Lengths around the split of a pass into segments, and curves of like magnitude: their
// window sums round nowhere, so every point is the plain window's mean to the last bit.
TEST(OctaveSmoothing, EveryLengthGivesThePlainMeansExactly) {
    // The short lengths also meet passes that no longer fit. With 5 points the pass with h = 2
    // changes only point 2, and h = 3 changes nothing.
    for (int n : {5, 8, 9, 10, 11, 12, 13, 19, 64, 3001}) {
        std::vector<float> source = RandomValues(n, 7 + n);
        // Values from 70 to 90 share one binary exponent, as they lie between 64 and 128. Sums of
        // such floats fit a double exactly, which is what allows a comparison for equality here
        // instead of a tolerance.
        for (float& x : source) x = 80.0f + 10.0f * x;
        for (int passes : {2, 3, 5, 16}) {
            std::vector<float> v = source, work(source.size());
            OctaveSmoothing(v.data(), n, passes, work.data());
            EXPECT_EQ(v, DirectCascade(source, passes)) << n << " points, " << passes << " passes";
        }
    }
}

TEST(OctaveSmoothing, KeepsTheSumOfAnImpulseAndLeavesARamp) {
    const int n = 131072;
    std::vector<float> impulse(static_cast<size_t>(n), 0.0f), ramp(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    // The impulse is far from both ends, so no pass leaves part of it in the points it skips and
    // the sum can be expected to stay 1.
    impulse[60000] = 1.0f;
    // The ramp climbs from -160 to about -28.9. A symmetrical window returns the middle value of a
    // straight line, and the skipped end points keep theirs, so the whole ramp should come back.
    for (int j = 0; j < n; ++j) ramp[size_t(j)] = -160.0f + 0.001f * float(j);
    const std::vector<float> rampBefore = ramp;
    OctaveSmoothing(impulse.data(), n, 16, work.data());
    OctaveSmoothing(ramp.data(), n, 16, work.data());
    double sum = 0;
    for (float x : impulse) sum += x;
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_GT(impulse[60000 + 100], 0.0f);   // spread over sum(h) = 120 points each side
    // Offset 121 is one point beyond the reach of 0 + 1 + ... + 15 = 120, so only a rounding
    // remainder may appear there.
    EXPECT_NEAR(impulse[60000 + 121], 0.0f, 1e-12f);
    for (int j = 0; j < n; j += 97) ASSERT_NEAR(ramp[size_t(j)], rampBefore[size_t(j)], 2e-4) << j;
}

TEST(OctaveSmoothing, TooShortForAPassLeavesThePoints) {
    // Four passes have half widths 0 to 3. Only h = 1 fits three points, and it changes just the
    // middle one: (1 + 5 + 2) / 3. The passes with h = 2 and 3 must neither touch the points nor
    // read outside them.
    std::vector<float> v = {1, 5, 2}, work(3);
    OctaveSmoothing(v.data(), 3, 4, work.data());
    EXPECT_EQ(v, (std::vector<float>{1, 8.0f / 3.0f, 2}));
}

// ---------------------------------------------------------------- the grid

// The rule as worded: the search for each bin starts at grid point 0.
void NaiveBinsToGrid(int n, double w, const float* grid, int points, double nyquist, float* out,
                     const std::vector<float>& values) {
    // Bins run upwards and later ones overwrite, so a point ends with the highest bin below it. At
    // 5.859 Hz per bin, bin 3 lies at 17.58 Hz: of two points at 18 and 19 Hz only the first gets
    // it, and the second stays a gap.
    for (int k = 0; k < n; ++k) {
        const double f = k * w;
        for (int i = 0; i < points; ++i)
            if (double(grid[i]) > f) {
                // The limit is tested after the point is found. A bin whose first higher point is
                // at or above the limit is dropped and not moved to a lower point.
                if (double(grid[i]) < nyquist) out[i] = values[size_t(k)];
                break;
            }
    }
}

TEST(PlotGridFilling, BinsGoToTheFirstPointAboveThem) {
    std::vector<float> grid(Log_Grid_Points);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);
    for (int order : {13, 16}) {
        const int n = 1 << order;
        const double w = 48000.0 / n;
        std::vector<float> values(static_cast<size_t>(n));
        // Each bin carries its own number as its value, so the filled grid tells which bin wrote
        // each point. Numbers up to 65535 are exact in a float.
        for (int k = 0; k < n; ++k) values[size_t(k)] = float(k);
        // -160 marks a point that no bin has written. It cannot be confused with a bin number, as
        // those start at 0.
        std::vector<float> fast(Log_Grid_Points, -160.0f), naive(Log_Grid_Points, -160.0f);
        BinsToGrid(n, w, grid.data(), Log_Grid_Points, 24000.0, fast.data(), 1, [&](int k) { return values[size_t(k)]; });
        NaiveBinsToGrid(n, w, grid.data(), Log_Grid_Points, 24000.0, naive.data(), values);
        EXPECT_EQ(fast, naive) << order;
        // This second check does not rely on the naive search: it tests the rule itself on each
        // written point, so a mistake shared by both searches would still show.
        for (int i = 0; i < Log_Grid_Points; ++i) {
            if (grid[size_t(i)] >= 24000.0f) {
                ASSERT_EQ(fast[size_t(i)], -160.0f) << i;
            }
            if (fast[size_t(i)] == -160.0f) continue;
            const int k = int(fast[size_t(i)]);   // the highest bin below the point
            // The bounds are strict below and inclusive above. A bin exactly on a point is not
            // below it and belongs to the next point up.
            ASSERT_LT(k * w, grid[size_t(i)]);
            ASSERT_GE((k + 1) * w, grid[size_t(i)]);
        }
    }
}

TEST(PlotGridFilling, GapsAreJoinedByStraightLines) {
    const float F = -160.0f;
    // A gap is -160 in a level curve and 0 in a phase curve. In the first row, -10 and -4 stand
    // three points apart, so the two between them become -8 and -6. Points after the last valid
    // value have no second end to join and stay as they are.
    struct Case {
        std::vector<float> in, want;
        bool degrees;
    } cases[] = {
        {{-10, F, F, -4, F, 6, F, F}, {-10, -8, -6, -4, 1, 6, F, F}, false},
        {{F, F, 0, F}, {F, -80, 0, F}, false},   // point 0 anchors even when invalid
        {{F, F, F}, {F, F, F}, false},
        {{0, 0, 30, 0, 0, 0, -30, 0}, {0, 15, 30, 15, 0, -15, -30, 0}, true},
        {{10, 0, 0, 0}, {10, 0, 0, 0}, true},
        {{-170, 0, 170}, {-170, 0, 170}, true},   // straight in index, no unwrapping
    };
    for (const Case& c : cases) {
        // The curve is laid into every second entry of a double-length array, which tests the
        // stride of 2. The entries between stay 0 and are checked below, so a filler that ignored
        // the stride would be caught.
        std::vector<float> v(c.in.size() * 2);
        for (size_t i = 0; i < c.in.size(); ++i) v[2 * i + 1] = c.in[i];   // the odd entries of pairs
        if (c.degrees)
            FillGridGapsDegrees(v.data() + 1, int(c.in.size()), 2);
        else
            FillGridGapsDb(v.data() + 1, int(c.in.size()), 2);
        for (size_t i = 0; i < c.in.size(); ++i) {
            EXPECT_FLOAT_EQ(v[2 * i + 1], c.want[i]) << i;
            EXPECT_EQ(v[2 * i], 0.0f);
        }
    }
}

// ---------------------------------------------------------------- the bin mapping

TEST(LinearBinMapping, EachRowOfTheTable) {
    // The step is how many measurement bins make up one project bin. For 48000 Hz, 512 frames and
    // order 18: 48000 / 4096 = 11.71875 Hz against 48000 / 262144 = 0.1831 Hz, which gives 64. A
    // step of 0 means refused, and that goes for pairs missing from the table even when they
    // divide evenly: 48000/512 at order 16 would be exactly 16.
    struct Case {
        int projectRate, blockFrames, measurementRate, order, step;
        double epsilon;
    } cases[] = {
        {44100, 512, 44100, 18, 64, 1e-16},  {44100, 1024, 44100, 18, 32, 1e-19},
        {44100, 2048, 44100, 18, 16, 1e-16}, {44100, 4096, 44100, 18, 8, 1e-16},
        {96000, 512, 96000, 18, 64, 1e-16},  {48000, 512, 48000, 18, 64, 1e-16},
        {48000, 512, 48000, 17, 32, 1e-16},  {96000, 1024, 96000, 18, 32, 1e-16},
        {48000, 1024, 48000, 18, 32, 1e-16}, {48000, 1024, 96000, 18, 16, 1e-16},
        {48000, 2048, 48000, 18, 16, 1e-16}, {48000, 2048, 96000, 18, 8, 1e-16},
        {48000, 4096, 48000, 18, 8, 1e-16},  {96000, 4096, 96000, 18, 8, 1e-16},
        {44100, 512, 48000, 18, 0, 1e-16},   {48000, 512, 44100, 18, 0, 1e-16},
        {48000, 512, 48000, 16, 0, 1e-16},   {44100, 512, 44100, 17, 0, 1e-16},
    };
    for (const Case& c : cases) {
        const double b = c.projectRate / (8.0 * c.blockFrames), w = double(c.measurementRate) / (1 << c.order);
        // The project spacing is passed as a float and the measurement spacing as a double, so the
        // lookup has to tolerate float rounding of the first.
        const Lin_Bin_Mapping m = LinearBinMapping(float(b), w);
        EXPECT_EQ(m.step, c.step) << c.projectRate << "/" << c.blockFrames << " from " << c.measurementRate;
        EXPECT_EQ(m.epsilon, c.epsilon);
        // Refused rows have no step to compare. For the others the ratio of the spacings confirms
        // that the expected value in the table was not mistyped.
        if (m.step) {
            EXPECT_NEAR(b / w, m.step, 0.1 * m.step);
        }
    }
}

TEST(LevelCorrection, RefersToTheLargestAndIgnoresLevelsBelowZero) {
    // Each entry becomes the largest level minus its own, so 4 below a largest of 10 gives 6. A
    // level below zero counts as 0.0001, so -20 gives 9.9999 and not 30. A curve with no level
    // above zero gets no correction at all.
    std::vector<float> a = {-30, -2, -50}, b = {10, 4, -20, 7};
    LevelCorrection(a.data(), 3);
    LevelCorrection(b.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(b, (std::vector<float>{0, 6, 10 - 0.0001f, 3}));
}

// ---------------------------------------------------------------- the rings

TEST(MeasuredRings, ElevenCalculationsOverwriteTheFirstSlotPair) {
    // Curves 0 to 9 are the SPL ring and 10 to 19 the phase ring, so one calculation fills curve n
    // and curve 10 + n.
    std::vector<std::vector<float>> store(20, std::vector<float>(Curve_Floats, 0.0f));
    std::vector<float*> curves;
    for (auto& c : store) curves.push_back(c.data());
    Pen_Entry pens[Pen_Count];
    // The first value, read back as red, equals the entry number, so the colour found in a curve
    // names the pen it was drawn from.
    for (int e = 0; e < Pen_Count; ++e) pens[e] = {e, 10 * e, 100 + e, 1 + e % 4, 1 + e % 3};
    std::vector<float> spl(Bin_Axis_Size), phase(Bin_Axis_Size);
    int splSlot = 0, phaseSlot = 0;
    for (int run = 1; run <= 11; ++run) {
        // SPL holds the run number and phase its negative, so each curve shows which run wrote it
        // last and whether the two were swapped.
        std::fill(spl.begin(), spl.end(), float(run));
        std::fill(phase.begin(), phase.end(), float(-run));
        WriteMeasuredRings(curves.data(), spl.data(), phase.data(), 2.5f, pens, splSlot, phaseSlot);
    }
    // Runs 1 to 10 fill slots 0 to 9, run 11 wraps round to slot 0, and the next one would use
    // slot 1.
    EXPECT_EQ(splSlot, 1);
    EXPECT_EQ(phaseSlot, 1);
    // The efficiency is subtracted from the SPL curve only: run 11 reads 11 - 2.5 = 8.5, while its
    // phase stays -11. Slot 1 still holds run 2, and curve 19 holds run 10.
    EXPECT_EQ(store[0][0], 11 - 2.5f);
    EXPECT_EQ(store[0][Bin_Axis_Size - 1], 11 - 2.5f);
    EXPECT_EQ(store[10][5], -11.0f);
    EXPECT_EQ(store[1][0], 2 - 2.5f);
    EXPECT_EQ(store[19][0], -10.0f);
    for (int slot = 0; slot < Mls_Ring_Slots; ++slot) {
        const Pen_Entry& s = pens[Mls_Spl_Ring_Pens[slot]];
        const Pen_Entry& p = pens[Mls_Phase_Ring_Pens[slot]];
        EXPECT_EQ(store[size_t(slot)][Curve_Visible_Field], 1.0f);
        EXPECT_EQ(store[size_t(slot)][Curve_Red_Field + 1], float(s.green));
        EXPECT_EQ(store[size_t(slot)][Curve_Style_Field], float(s.type));
        EXPECT_EQ(store[size_t(10 + slot)][Curve_Red_Field], float(p.red));
        EXPECT_EQ(store[size_t(10 + slot)][Curve_Width_Field], float(p.thickness));
    }
    EXPECT_EQ(store[0][Curve_Red_Field], 1.0f);    // SPL slot 0: entry 1
    EXPECT_EQ(store[19][Curve_Red_Field], 1.0f);   // phase slot 9: entry 1
    // A slot index outside the ring, above or below, restarts at 0. Both therefore come back as 1
    // after the write.
    int bad = 42, alsoBad = -3;
    WriteMeasuredRings(curves.data(), spl.data(), phase.data(), 0, pens, bad, alsoBad);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(alsoBad, 1);
}

// ---------------------------------------------------------------- whole calculations

using Wide = std::complex<double>;

constexpr double Period = 2 * Pi * 57.288;   // a full turn in the program's degrees

// A measurement as the page leaves it: the responses, their windows, the axes, and every
// array the calculation writes.
struct Spl_Run {
    // The vectors are set with = and a sized constructor because braces would make a list holding
    // one element. All of them start as zeros, so a response is silent until a test places samples
    // in it.
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats);
    std::vector<float> ref = std::vector<float>(Impulse_Floats), meas = std::vector<float>(Impulse_Floats);
    std::vector<float> refWindow = std::vector<float>(Impulse_Window_Span);
    std::vector<float> measWindow = std::vector<float>(Impulse_Window_Span);
    std::vector<Cal_Pair> mike = std::vector<Cal_Pair>(Bin_Axis_Size), preamp = std::vector<Cal_Pair>(Bin_Axis_Size);
    std::vector<float> binHz = std::vector<float>(Bin_Axis_Size), grid = std::vector<float>(Log_Grid_Points);
    std::vector<float> fft = std::vector<float>(Mls_Fft_Span);
    std::vector<float> re = std::vector<float>(Mls_Spectrum_Span), im = std::vector<float>(Mls_Spectrum_Span);
    std::vector<float> source = std::vector<float>(Mls_Spectrum_Span), refPhase = std::vector<float>(Mls_Spectrum_Span);
    std::vector<float> linear = std::vector<float>(Bin_Axis_Size);
    std::vector<float> logSpl = std::vector<float>(Log_Grid_Points), logPhase = std::vector<float>(Log_Grid_Points);
    std::vector<float> linSpl = std::vector<float>(Bin_Axis_Size), linPhase = std::vector<float>(Bin_Axis_Size);
    // These two hold pairs for each grid point, hence the double length. The tests read the level
    // from the even entries.
    std::vector<float> refGrid = std::vector<float>(2 * Log_Grid_Points), inGrid = std::vector<float>(2 * Log_Grid_Points);
    std::vector<float> refGridCorrection = std::vector<float>(Log_Grid_Points);
    std::vector<float> refCorrection = std::vector<float>(Bin_Axis_Size), refPhaseRad = std::vector<float>(Bin_Axis_Size);
    // The values follow the field order of Mls_Spl_Settings, so a field inserted there shifts
    // them. The defaults are order 17 at 48 kHz with marker 50, and smoothing, added level and
    // calibrations are all off.
    Mls_Spl_Settings settings{17, 1, 2, 600.0f, 0, 50, 0.0f, 0, 0, 0.0f, false, false};
    // The width exists twice, here as text for the window builder and as a number in the settings.
    // A test that changes one must change the other.
    const char* widthText = "600";

    // The project's rate and block size shape only the bin axis. The measurement rate comes from
    // settings.rateIndex, which a test may set differently. EXPECT is used because the ASSERT
    // macros return from the function and cannot be used in a constructor.
    Spl_Run(int projectRateIndex, int blockFrames) {
        BuildTransformTables(FftArrays{ip.data(), w.data()});
        EXPECT_EQ(BuildBinFrequency(binHz.data(), projectRateIndex, blockFrames), 0);
        EXPECT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 7), 0);
    }
    double Rate() const { return settings.rateIndex == 0 ? 44100.0 : settings.rateIndex == 1 ? 48000.0 : 96000.0; }
    double MlsBinHz() const { return Rate() / (1 << settings.order); }

    Mls_Spl_Status Run() {
        // The windows are built anew from the current settings on each call, so every setting has
        // to be in place before Run.
        const Impulse_Window_Widths widths = ImpulseWindowWidths(widthText, 11, settings.order);
        FillImpulseWindows(refWindow.data(), measWindow.data(), settings.windowType, widths, settings.order);
        // The window builder decides this width, so it must be stored before the settings go into
        // the inputs below.
        settings.twoSidedWidth = widths.twoSided;
        const Mls_Spl_Inputs in{settings,        ref.data(),  meas.data(),   Impulse_Floats, refWindow.data(),
                                measWindow.data(), mike.data(), preamp.data(), binHz.data(),   grid.data(),
                                FftArrays{ip.data(), w.data()}};
        const Mls_Spl_Work work{fft.data(), re.data(), im.data(), source.data(), refPhase.data(), linear.data()};
        const Mls_Spl_Outputs out{logSpl.data(), logPhase.data(), linSpl.data(), linPhase.data(), refGrid.data(),
                                  inGrid.data(), refGridCorrection.data(), refCorrection.data(), refPhaseRad.data()};
        return CalculateMlsSpl(in, work, out);
    }
};

// A driver with a direct sound and a decaying resonance, 300 taps.
std::vector<double> SimulatedDriver() {
    // The decay brings the response down to about 0.0006 by the last tap, so cutting it at 300
    // leaves almost no step.
    std::vector<double> h(300);
    for (int n = 0; n < 300; ++n) h[size_t(n)] = (n == 0 ? 0.6 : 0.0) + std::exp(-n / 40.0) * std::sin(0.13 * n + 0.3);
    return h;
}

// The transform's sum is worked out directly for one frequency, which keeps the expected values
// independent of the program's own tables. The delay must not be negative, as it is converted to
// an unsigned type. At 48 kHz a delay of 20 samples turns 1200 Hz by half a turn.
Wide ResponseAt(const std::vector<double>& h, int delay, double f, double fs) {
    Wide sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2 * Pi * f * double(n + size_t(delay)) / fs);
    return sum;
}

// The remainder lies within half a turn of zero, so angles on both sides of the wrap compare as
// neighbours: 179.9 against -179.9 gives about -0.15 and not 359.8.
double WrappedDifference(double a, double b) { return std::remainder(a - b, Period); }

// Ref a pulse at time zero, In the simulated driver 20 samples after it.
void PlaceDriver(Spl_Run& r, const std::vector<double>& h) {
    // The tests expect the driver's response itself, delayed by 20 samples. The position 50 common
    // to both impulses cancels in the phase, and the 0.8 of the flat reference does not enter the
    // level.
    r.ref[50] = 0.8f;
    for (size_t n = 0; n < h.size(); ++n) r.meas[50 + 20 + n] = float(h[n]);
}

TEST(CalculateMlsSpl, LinearAndGridResultsFollowTheSimulatedDriver) {
    Spl_Run r(1, 512);   // a 48 kHz project with 512-frame blocks, measured at 48 kHz, order 17
    const std::vector<double> h = SimulatedDriver();
    PlaceDriver(r, h);
    r.settings.addDb = 3.0f;
    ASSERT_EQ(r.Run(), Mls_Spl_Status::Done);

    // Project bins are 11.71875 Hz apart and measurement bins 0.3662 Hz, so project bin j
    // corresponds to measurement bin 32j.
    const int step = 32;
    double largest = -1e9;
    for (int j = 1; j < 4096; ++j)
        largest = std::max(largest, 20 * std::log10(std::abs(ResponseAt(h, 20, j * step * r.MlsBinHz(), r.Rate()))));
    double worstDb = 0, worstDeg = 0;
    for (int j = 1; j < 4096; ++j) {
        const double f = j * step * r.MlsBinHz();
        const Wide want = ResponseAt(h, 20, f, r.Rate());
        const double db = 20 * std::log10(std::abs(want));
        // Bins more than 20 dB below the peak are left out, since in a deep dip a tiny absolute
        // error becomes a large one in dB and degrees.
        if (db < largest - 20) continue;
        worstDb = std::max(worstDb, std::fabs(r.linSpl[size_t(j)] - (db + 3.0)));
        worstDeg = std::max(worstDeg, std::fabs(WrappedDifference(r.linPhase[size_t(j)], std::arg(want) * 57.288)));
    }
    EXPECT_LT(worstDb, 0.01);
    EXPECT_LT(worstDeg, 0.1);
    // 4096 x 32 = 131072 is the whole order 17 transform, so project bins from there on have no
    // data and must read the floor.
    for (int j = 4096; j < Bin_Axis_Size; j += 1111) EXPECT_EQ(r.linSpl[size_t(j)], -160.0f) << j;

    double worstGrid = 0, worstGridDeg = 0;
    int compared = 0;
    for (int i = 1; i < Log_Grid_Points; ++i) {
        if (r.grid[size_t(i)] >= 24000.0f) {
            EXPECT_EQ(r.refGridCorrection[size_t(i)], 0.0f);
            continue;
        }
        // The highest bin strictly below the point: a point 10.4 bins up gives bin 10, and one
        // exactly on bin 10 gives bin 9.
        const long k = long(std::ceil(r.grid[size_t(i)] / r.MlsBinHz())) - 1;
        if (k * r.MlsBinHz() < r.grid[size_t(i - 1)]) continue;   // no bin of its own: a filled gap
        // The expected value is taken at the bin's frequency and not at the point's, because the
        // grid takes over a bin's value without interpolating.
        const Wide want = ResponseAt(h, 20, k * r.MlsBinHz(), r.Rate());
        if (20 * std::log10(std::abs(want)) < largest - 20) continue;
        worstGrid = std::max(worstGrid, std::fabs(r.logSpl[size_t(i)] - (20 * std::log10(std::abs(want)) + 3.0)));
        worstGridDeg = std::max(worstGridDeg, std::fabs(WrappedDifference(r.logPhase[size_t(i)], std::arg(want) * 57.288)));
        ++compared;
    }
    // Without this count the test would also pass if the conditions above skipped every point.
    EXPECT_GT(compared, 500);
    EXPECT_LT(worstGrid, 0.01);
    EXPECT_LT(worstGridDeg, 0.1);
}

TEST(CalculateMlsSpl, CalibrationCurvesMoveTheResultByThemselves) {
    Spl_Run plain(1, 512), calibrated(1, 512);
    const std::vector<double> h = SimulatedDriver();
    PlaceDriver(plain, h);
    PlaceDriver(calibrated, h);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // The microphone curve varies along the axis, so an index shifted by some bins would show.
        // The preamplifier curve is constant and checks the sign and the sum of the two.
        calibrated.mike[size_t(k)] = {float(3 * std::sin(k / 900.0)), float(20 * std::cos(k / 700.0))};
        calibrated.preamp[size_t(k)] = {-1.5f, 5.0f};
    }
    calibrated.settings.useMike = calibrated.settings.usePreamp = true;
    ASSERT_EQ(plain.Run(), Mls_Spl_Status::Done);
    ASSERT_EQ(calibrated.Run(), Mls_Spl_Status::Done);
    for (int j = 1; j < 4096; j += 3) {
        const Cal_Pair& m = calibrated.mike[size_t(j)];
        // Calibrations are subtracted, so the preamplifier's -1.5 dB raises the result by 1.5.
        // Linear bin j uses entry j directly, as both lie on the project's bin axis.
        EXPECT_NEAR(calibrated.linSpl[size_t(j)], plain.linSpl[size_t(j)] - m.db + 1.5f, 1e-3) << j;
        EXPECT_NEAR(WrappedDifference(calibrated.linPhase[size_t(j)], plain.linPhase[size_t(j)] - m.degrees - 5.0f), 0,
                    2e-3)
            << j;
    }
    for (int i = 0; i < Log_Grid_Points; i += 7) {
        // Points near the -160 floor hold no measured level that a calibration could move.
        if (plain.logSpl[size_t(i)] <= -150.0f) continue;
        // Grid points lie between bins, so the expected correction is looked up at the point's own
        // frequency.
        const Cal_Pair m = CalibrationAtFrequency(calibrated.mike.data(), calibrated.binHz.data(), Bin_Axis_Size,
                                                  calibrated.grid[size_t(i)]);
        EXPECT_NEAR(calibrated.logSpl[size_t(i)], plain.logSpl[size_t(i)] - m.db + 1.5f, 1e-3) << i;
        EXPECT_NEAR(WrappedDifference(calibrated.logPhase[size_t(i)], plain.logPhase[size_t(i)] - m.degrees - 5.0f), 0,
                    2e-3)
            << i;
    }
}

TEST(CalculateMlsSpl, SmoothingKeepsAFlatResponseFlat) {
    Spl_Run r(1, 512);
    // Two pulses at the same sample with half the height give -6.02 dB and zero phase at every
    // frequency, which no averaging may change.
    r.ref[50] = 1.0f;
    r.meas[50] = 0.5f;
    r.settings.complexLevel = 8;
    r.settings.octavePasses = 16;
    ASSERT_EQ(r.Run(), Mls_Spl_Status::Done);
    // Sixteen passes reach 120 points, so stopping 130 below the edge leaves ten to spare.
    for (int j = 0; j < 4096 - 130; j += 13) {   // the cascade pulls the -160 dB beyond bin 4095 into the top
        EXPECT_NEAR(r.linSpl[size_t(j)], 20 * std::log10(0.5), 1e-3) << j;
        EXPECT_NEAR(r.linPhase[size_t(j)], 0.0f, 1e-3) << j;
    }
    for (int i = 0; i < Log_Grid_Points; ++i)
        if (r.grid[size_t(i)] > 20.0f && r.grid[size_t(i)] < 10000.0f) {   // clear of the edge the cascade pulls down
            ASSERT_NEAR(r.logSpl[size_t(i)], 20 * std::log10(0.5), 1e-3) << i;
        }
}

// In both rows that end as Done the written bins times the step come to 131072 transform bins:
// 2048 x 64 and 16384 x 8.
TEST(CalculateMlsSpl, ProjectAndMeasurementSpacings) {
    struct Case {
        int projectRateIndex, blockFrames, rateIndex, order;
        Mls_Spl_Status status;
        int writtenBins;   // Lin_Spl bins above -160 dB
    } cases[] = {
        {0, 512, 0, 18, Mls_Spl_Status::Done, 2048},                 // up to 2047 x 44100/4096 Hz
        {0, 512, 1, 18, Mls_Spl_Status::No_Linear_Mapping, 0},      // a 44.1 kHz project measured at 48
        {1, 2048, 2, 18, Mls_Spl_Status::Done, 16384},
    };
    for (const Case& c : cases) {
        Spl_Run r(c.projectRateIndex, c.blockFrames);
        r.settings.rateIndex = c.rateIndex;
        r.settings.order = c.order;
        r.ref[50] = 1.0f;
        // The In pulse comes 10 samples after the reference, which turns the phase but leaves the
        // level at 0 dB.
        r.meas[60] = 1.0f;
        EXPECT_EQ(r.Run(), c.status);
        int written = 0;
        for (float v : r.linSpl) written += v > -160.0f;
        EXPECT_EQ(written, c.writtenBins);
        for (int j = 0; j < c.writtenBins; ++j) ASSERT_NEAR(r.linSpl[size_t(j)], 0.0f, 1e-3) << j;
        // The grid must be filled in every row. A refused linear mapping costs only the linear
        // curves.
        int gridWritten = 0;
        for (float v : r.logSpl) gridWritten += v > -150.0f;
        EXPECT_GT(gridWritten, 1500);
    }
}

TEST(CalculateMlsSpl, TheEmptyBinOfTheFineRowSitsAt190DbBelow) {
    Spl_Run r(0, 1024);   // 5.38 Hz bins: the row whose floor is 1e-19
    r.settings.rateIndex = 0;
    r.settings.order = 18;
    r.ref[50] = 1.0f;   // the In response is silent
    ASSERT_EQ(r.Run(), Mls_Spl_Status::Done);
    // The floor is added to a power, so 10 x log10(1e-19) = -190. Bin 4096 is past the data and
    // keeps the usual -160.
    EXPECT_NEAR(r.linSpl[100], -190.0f, 1e-3);
    EXPECT_EQ(r.linSpl[4096], -160.0f);
}

TEST(CalculateMlsSpl, WindowWidthAndMarkerLimits) {
    // The first two rows bracket the longest window at order 18: 262143 fits and 262144, the full
    // length, does not. In the two-sided rows the marker has to exceed the half width, so 100 is
    // refused for a width of 100 and 101 passes. No_Linear_Mapping in the order 13 rows means the
    // window checks were passed.
    struct Case {
        int order, type;
        const char* width;
        int marker;
        Mls_Spl_Status status;
    } cases[] = {
        {18, 2, "262144", 50, Mls_Spl_Status::Window_Too_Long},
        {18, 2, "262143", 50, Mls_Spl_Status::Done},
        {13, 9, "4000", 2047, Mls_Spl_Status::Window_Off_Marker},   // Wi is capped at N/4 - 1 = 2047
        {13, 9, "4000", 2048, Mls_Spl_Status::No_Linear_Mapping},
        {13, 9, "100", 100, Mls_Spl_Status::Window_Off_Marker},
        {13, 9, "100", 101, Mls_Spl_Status::No_Linear_Mapping},
        {13, 4, "100", 0, Mls_Spl_Status::No_Linear_Mapping},
        {20, 2, "100", 50, Mls_Spl_Status::Bad_Settings},
    };
    for (const Case& c : cases) {
        Spl_Run r(1, 512);
        r.settings.order = c.order;
        r.settings.windowType = c.type;
        r.widthText = c.width;
        // The number is derived from the text so that the two forms of the width cannot differ.
        r.settings.windowWidth = std::strtof(c.width, nullptr);
        r.settings.marker = c.marker;
        r.ref[50] = 1.0f;
        r.meas[0] = 1.0f;   // only a segment starting at sample 0 sees it
        EXPECT_EQ(r.Run(), c.status) << c.order << "/" << c.width << "/" << c.marker;
        // The reference is worked out before the marker is checked, so a marker that is refused
        // still leaves a finished reference curve.
        const bool refDone = c.status != Mls_Spl_Status::Window_Too_Long && c.status != Mls_Spl_Status::Bad_Settings;
        EXPECT_EQ(r.refGrid[2 * 1500] > -160.0f, refDone);
        // The arrays start as zeros, so finding -160 shows that the calculation resets its outputs
        // even when it refuses the settings.
        if (c.status == Mls_Spl_Status::Window_Off_Marker || !refDone) {
            EXPECT_EQ(r.logSpl[1500], -160.0f);
            EXPECT_EQ(r.linSpl[10], -160.0f);
        }
    }
    // The two-sided segment starting exactly at sample 0 sees the pulse there: a flat 0 dB.
    Spl_Run r(1, 512);
    r.settings.order = 13;
    r.settings.windowType = 9;
    r.widthText = "4000";
    r.settings.windowWidth = 4000;
    // With the half width capped at 2047, marker 2048 is the smallest one accepted.
    r.settings.marker = 2048;
    r.ref[50] = 1.0f;
    r.meas[0] = 1.0f;
    // The status is not checked, since order 13 has no linear mapping. Only the grid matters here.
    r.Run();
    for (int i = 0; i < Log_Grid_Points; ++i)
        if (r.grid[size_t(i)] > 50.0f && r.grid[size_t(i)] < 20000.0f) {
            ASSERT_NEAR(r.logSpl[size_t(i)], 0.0f, 1e-3) << i;
        }
}

TEST(CalculateMlsSpl, PulseDelayTurnsThePhase) {
    Spl_Run r(1, 512);
    r.ref[50] = 1.0f;
    r.meas[50] = 1.0f;
    r.settings.pulseDelayMs = 0.5f;   // 24 samples at 48 kHz
    ASSERT_EQ(r.Run(), Mls_Spl_Status::Done);
    for (int j = 1; j < 400; j += 7) {
        // The delay turns the phase backwards in proportion to frequency: at bin 1, 11.72 Hz x
        // 0.0005 s is 0.00586 of a turn, or about -2.1 degrees.
        const double f = j * 32 * r.MlsBinHz();
        EXPECT_NEAR(WrappedDifference(r.linPhase[size_t(j)], -2 * Pi * f * 0.0005 * 57.288), 0, 0.01) << j;
    }
}

// The float transform holds an impulse up to some 5e36 summed over its window. Beyond that (a
// text of 24-bit counts, samples near the float limits) it is scaled down by a power of two,
// and the levels take the scale back: an impulse 2^126 times louder reads 126 x 6.02 dB
// higher, with the same phase.
TEST(CalculateMlsSpl, ImpulsesBeyondTheFloatTransformReadTheirOwnLevel) {
    Spl_Run plain(1, 512), loud(1, 512);
    const std::vector<double> h = SimulatedDriver();
    PlaceDriver(plain, h);
    PlaceDriver(loud, h);
    // ldexp changes only the exponent, so both impulses have the same digits and any difference
    // beyond the level comes from the calculation. Each sample still fits a float, but their sum
    // is beyond the transform's range. The reference is not scaled.
    for (int i = 0; i < Impulse_Floats; ++i) loud.meas[size_t(i)] = std::ldexp(loud.meas[size_t(i)], 126);
    ASSERT_EQ(plain.Run(), Mls_Spl_Status::Done);
    ASSERT_EQ(loud.Run(), Mls_Spl_Status::Done);
    // 126 x 6.0206 dB is about 758.6 dB.
    const double step = 126 * 20 * std::log10(2.0);
    for (int j = 1; j < 4096; j += 5) {
        ASSERT_NEAR(loud.linSpl[size_t(j)], plain.linSpl[size_t(j)] + step, 2e-3) << j;
        ASSERT_NEAR(WrappedDifference(loud.linPhase[size_t(j)], plain.linPhase[size_t(j)]), 0, 1e-3) << j;
    }
    for (int i = 0; i < Log_Grid_Points; i += 3)
        if (plain.logSpl[size_t(i)] > -150.0f) {
            ASSERT_NEAR(loud.logSpl[size_t(i)], plain.logSpl[size_t(i)] + step, 2e-3) << i;
        }
}

// The simulated driver through both calibrations synthesised from `Count` sections of `Type`
// and `Db` at 1 kHz (five Q-Parametric ones unless told), the rest by-passed: the microphone
// curve plain, the preamplifier curve inverted.
template <float Db, int Count = 5, int Type = Cal_Q_Parametric>
void SynthesisedCalibrations(Spl_Run& r) {
    // Being a template on its numbers, each instance is a plain function of Spl_Run and can stand
    // in the case table beside the lambdas.
    PlaceDriver(r, SimulatedDriver());
    Calibration_Settings peaks = DefaultCalSettings();
    for (int i = 0; i < Cal_Section_Count; ++i)
        peaks.sections[i] = {i < Count ? Type : Cal_By_Pass, 0, 1000.0f, 1.0f, Db};
    // The microphone curve has to be built before invert is set, because both curves come from the
    // same settings object.
    BuildCalibrationCurve(peaks, r.binHz.data(), Bin_Axis_Size, Mike_Cal_Epsilon, r.mike.data());
    peaks.invert = 1;
    BuildCalibrationCurve(peaks, r.binHz.data(), Bin_Axis_Size, Preamp_Cal_Epsilon, r.preamp.data());
    r.settings.useMike = r.settings.usePreamp = true;
    r.settings.octavePasses = 16;
}

// A capture that holds nothing, impulses far beyond any capture, Add dB and efficiency texts of
// any size, and calibrations synthesised far beyond any real one: every level, phase and
// correction the calculation stores is finite, and so are the rings made from them.
TEST(CalculateMlsSpl, EmptyAndHugeImpulsesGiveFiniteCurvesAndRings) {
    // Place is a plain function pointer, so the lambdas in the table may not capture anything.
    const struct {
        const char* name;
        void (*place)(Spl_Run&);
        float addDb, efficiency;
    } cases[] = {
        {"an all-zero capture", [](Spl_Run&) {}, 0.0f, 90.0f},
        {"an all-zero capture, two-sided window",
         [](Spl_Run& r) {
             r.settings.windowType = 7;
             // The marker is moved well away from the start so that the two-sided window fits in
             // front of it.
             r.settings.marker = 2000;
         },
         0.0f, 90.0f},
        {"a text of 24-bit counts",
         [](Spl_Run& r) {
             r.ref[52] = 32500.0f;
             // The samples alternate between about +3.36e12 and -3.36e12, so their energy gathers
             // near half the sample rate and largely cancels at zero frequency.
             for (int i = 0; i < 4000; ++i) r.meas[size_t(i)] = float((i % 2 ? -8388607.0 : 8388607.0) * 400000.0);
         },
         1001.0f, 8700.0f},
        {"samples at the float limits",
         [](Spl_Run& r) {
             r.ref[50] = FLT_MAX;
             // Single samples are still finite, but adding 350 of them in float would overflow
             // unless they are scaled down first.
             for (int i = 50; i < 400; ++i) r.meas[size_t(i)] = i % 3 ? FLT_MAX : -FLT_MAX;
         },
         -1001.0f, -1001.0f},
        {"the largest float to add, and as efficiency",
         [](Spl_Run& r) { PlaceDriver(r, SimulatedDriver()); }, FLT_MAX, -FLT_MAX},
        {"huge samples with both calibrations and smoothing",
         [](Spl_Run& r) {
             r.ref[50] = FLT_MAX;
             // All samples have the same sign here, so nothing cancels and the sum at zero
             // frequency is as large as it can get.
             for (int i = 50; i < 400; ++i) r.meas[size_t(i)] = -FLT_MAX;
             r.settings.useMike = r.settings.usePreamp = true;
             r.settings.complexLevel = 8;
             r.settings.octavePasses = 16;
             r.settings.pulseDelayMs = FLT_MAX;
             for (int k = 0; k < Bin_Axis_Size; ++k) {
                 // On even bins both curves hold -FLT_MAX, so subtracting them asks for twice the
                 // largest float even before Add dB. Neighbouring bins have opposite signs, which
                 // the smoothing then has to average.
                 r.mike[size_t(k)] = {k % 2 ? FLT_MAX : -FLT_MAX, 30.0f};
                 r.preamp[size_t(k)] = {-FLT_MAX, FLT_MAX};
             }
         },
         FLT_MAX, FLT_MAX},
        {"calibrations of five 621 dB peaks", SynthesisedCalibrations<621.0f>, 0.0f, 90.0f},
        {"calibrations of five 700 dB peaks", SynthesisedCalibrations<700.0f>, 0.0f, 90.0f},
        {"calibrations of five 760 dB peaks", SynthesisedCalibrations<760.0f>, 0.0f, 90.0f},
        {"calibrations of one 800 dB peak", SynthesisedCalibrations<800.0f, 1>, 0.0f, 90.0f},
        {"calibrations of five 772 dB peaks", SynthesisedCalibrations<772.0f>, 0.0f, 90.0f},
        {"calibrations of five 1000 dB peaks", SynthesisedCalibrations<1000.0f>, 0.0f, 90.0f},
        {"calibrations of a 1545 dB Shelving+12 section", SynthesisedCalibrations<1545.0f, 1, Cal_Shelving_Plus_12>,
         0.0f, 90.0f},
        {"calibrations of five -80 dB cuts", SynthesisedCalibrations<-80.0f>, 0.0f, 90.0f},
        {"calibrations of five -140 dB cuts", SynthesisedCalibrations<-140.0f>, 0.0f, 90.0f},
        {"calibrations of five -300 dB cuts", SynthesisedCalibrations<-300.0f>, 0.0f, 90.0f},
        {"calibrations of five peaks of the largest float", SynthesisedCalibrations<FLT_MAX>, 0.0f, 90.0f},
        {"calibrations of five cuts of the largest float", SynthesisedCalibrations<-FLT_MAX>, 0.0f, 90.0f},
        {"calibrations of a Shelving+12 section of the largest float",
         SynthesisedCalibrations<FLT_MAX, 1, Cal_Shelving_Plus_12>, 0.0f, 90.0f},
        {"calibrations of a Shelving+12 section of minus the largest float",
         SynthesisedCalibrations<-FLT_MAX, 1, Cal_Shelving_Plus_12>, 0.0f, 90.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Spl_Run r(1, 512);
        // Placing comes first because it may also change settings. The added level is set
        // afterwards from the table.
        c.place(r);
        r.settings.addDb = c.addDb;
        // Even a silent capture has to finish normally. It is not treated as an error.
        ASSERT_EQ(r.Run(), Mls_Spl_Status::Done);
        // isfinite rejects both infinities and NaN, and the loop covers all nine output arrays
        // from end to end.
        for (const std::vector<float>* v : {&r.logSpl, &r.logPhase, &r.linSpl, &r.linPhase, &r.refGrid, &r.inGrid,
                                            &r.refGridCorrection, &r.refCorrection, &r.refPhaseRad})
            for (size_t i = 0; i < v->size(); ++i) ASSERT_TRUE(std::isfinite((*v)[i])) << i;
        std::vector<std::vector<float>> curves(2 * Mls_Ring_Slots, std::vector<float>(Curve_Floats, 0.0f));
        std::vector<float*> rings;
        for (auto& curve : curves) rings.push_back(curve.data());
        const std::vector<Pen_Entry> pens(Pen_Count);
        int splSlot = 0, phaseSlot = 0;
        // The efficiency enters only here, so an extreme value tests the rings and not the
        // calculation itself.
        WriteMeasuredRings(rings.data(), r.linSpl.data(), r.linPhase.data(), c.efficiency, pens.data(), splSlot,
                           phaseSlot);
        // A single write starting from slot 0 fills curves 0 and 10 only, so the other curves need
        // no check.
        for (int k = 0; k < Bin_Axis_Size; ++k)
            ASSERT_TRUE(std::isfinite(curves[0][size_t(k)]) && std::isfinite(curves[10][size_t(k)])) << k;
    }
}

}  // namespace

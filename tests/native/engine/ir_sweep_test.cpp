// The export dialog's numbers: candidates, texts, the candidate analysis against the bin-by-bin
// search, the gap fills and the dialog's small steps.
#include "engine/ir_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ir_design.h"
#include "engine/ir_plot.h"
#include "engine_fixture.h"
#include "network/axes.h"

namespace {

// Method 0 has fixed lengths, 256 + 48 * 16 = 1024 at either block size. Any other method, 7
// included, starts at b / 2 and steps by b / 32, so candidate 48 is 2b: for 4096 that is 2048 + 48
// * 128 = 8192.
TEST(IrSweep, CandidateLengthsByMethod) {
    struct Case { int method; int b; int first; int step; int last; };
    for (const Case c : {Case{0, 512, 256, 16, 1024}, Case{0, 4096, 256, 16, 1024}, Case{1, 512, 256, 16, 1024},
                         Case{1, 4096, 2048, 128, 8192}, Case{7, 1024, 512, 32, 2048}}) {
        EXPECT_EQ(IrOptStartOf(c.method, c.b), c.first);
        EXPECT_EQ(IrOptStepOf(c.method, c.b), c.step);
        char text[64];
        IrCandidateText(IrOptStartOf(c.method, c.b), IrOptStepOf(c.method, c.b), 48, text, sizeof text);
        EXPECT_EQ(std::string(text), "Opt = " + std::to_string(c.last));
        EXPECT_EQ(IrCandidateLength(48, c.method, c.b), c.last);   // the legend says the same
    }
}

TEST(IrSweep, SummaryTextsInBothModes) {
    char text[128];
    // Output and method are counted from 0 but printed from 1. Unlike the legend from
    // IrSummaryLegend, this text names the method and has two spaces before the window type.
    IrSummaryText(2, 1, 0, 336, 6, 0, text, sizeof text);
    EXPECT_STREQ(text, "Out3, Met1, 336,  Hanning");
    IrSummaryText(15, 1, 1, 2048, 10, 0, text, sizeof text);
    EXPECT_STREQ(text, "Out16, Met2, 2048,  ?");
    IrSummaryText(0, 0, 1, 2048, 6, 1, text, sizeof text);
    EXPECT_STREQ(text, "Out1, Wide Window, L-P Mode");
    IrSummaryText(4, 0, 0, 2048, 6, 0, text, sizeof text);
    EXPECT_STREQ(text, "Out5, Blackman-Harris Window, L-P Mode");
}

TEST(IrSweep, DelaysPointsAndCandidateCounts) {
    EXPECT_EQ(IrAnalysisPoints(0), 131072);
    EXPECT_EQ(IrAnalysisPoints(1), 262144);
    // The delay to take out is 4b frames for a linear-phase design, and 128 or b / 4 frames for an
    // SPL-only one. These have to agree with the pre-delay the kernel builder puts in, or the
    // analysed phase would be left with a slope.
    EXPECT_DOUBLE_EQ(IrBulkDelay(0, 0, 1024, 48000.0f), 4096.0 / 48000);
    EXPECT_DOUBLE_EQ(IrBulkDelay(1, 0, 1024, 48000.0f), 128.0 / 48000);
    EXPECT_DOUBLE_EQ(IrBulkDelay(1, 1, 1024, 44100.0f), 256.0 / 44100);
    EXPECT_EQ(IrSweepCandidateCount(0), 1);
    EXPECT_EQ(IrSweepCandidateCount(1), 49);
    EXPECT_EQ(IrCandidatePenEntry(0), 1);
    // Pens repeat after 18 candidates and start at entry 1: candidate 48 gives 48 mod 18 + 1 = 13.
    EXPECT_EQ(IrCandidatePenEntry(17), 18);
    EXPECT_EQ(IrCandidatePenEntry(18), 1);   // candidate 18 has candidate 0's colour
    EXPECT_EQ(IrCandidatePenEntry(48), 13);
}

struct Placement_Case {
    int points;
    float rate;
    int start, stop;   // plot range indices
};

// PlaceIrSpectrumBinByBin is the plain reference for the single walk. Both get the same noise and
// start values, and the results are compared for equality, so the faster way may not differ even
// in rounding.
TEST(IrSweep, OneWalkPlacesTheSameBinsAsTheSearchFromTheStart) {
    for (const Placement_Case c : {Placement_Case{131072, 48000.0f, 3, 6}, Placement_Case{8192, 44100.0f, 0, 0},
                                   Placement_Case{4096, 96000.0f, 7, 7}}) {
        std::vector<float> grid(Log_Grid_Points);
        ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), c.start, c.stop), 0);
        const auto noise = RandomSignal(2 * c.points, 11);
        const Ir_Analysis analysis{c.points, c.rate, 128.0 / c.rate, grid.data()};
        std::vector<float> level(Log_Grid_Points, -160.0f), phase(Log_Grid_Points, 0.0f);
        std::vector<float> levelRef = level, phaseRef = phase;
        PlaceIrSpectrum(noise.data(), analysis, level.data(), phase.data());
        PlaceIrSpectrumBinByBin(noise.data(), analysis, levelRef.data(), phaseRef.data());
        int placed = 0;
        for (int i = 0; i < Log_Grid_Points; ++i) {
            ASSERT_EQ(level[i], levelRef[i]) << c.points << " " << i;
            ASSERT_EQ(phase[i], phaseRef[i]) << c.points << " " << i;
            // A point still at -160 received no bin. Counting the others keeps the test from
            // passing on two untouched curves.
            placed += level[i] != -160.0f;
        }
        EXPECT_GT(placed, 100) << c.points;
    }
}

TEST(IrSweep, EachGridPointKeepsTheLastBinBelowIt) {
    // Bin c holds the value c, so the level names the bin that was kept.
    const int points = 16384;
    std::vector<float> spectrum(2 * points);
    // With a real part of c and no imaginary part, bin c reads 20 log10(c) dB: 60 dB would mean
    // that bin 1000 was kept.
    for (int c = 0; c < points; ++c) spectrum[2 * c] = float(c);
    std::vector<float> grid(Log_Grid_Points);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);
    const float rate = 48000.0f, df = rate / points;
    const Ir_Analysis analysis{points, rate, 0.0, grid.data()};
    std::vector<float> level(Log_Grid_Points, -160.0f), phase(Log_Grid_Points, 0.0f);
    PlaceIrSpectrum(spectrum.data(), analysis, level.data(), phase.data());
    int checked = 0;
    // Starts at 1 because the range of a point begins at its lower neighbour.
    for (int i = 1; i < Log_Grid_Points; ++i) {
        if (!(grid[i] < rate / 2)) {
            ASSERT_EQ(level[i], -160.0f) << i;   // at or above Nyquist nothing lands
            continue;
        }
        int last = -1;
        // Plain search for the last bin with grid[i - 1] <= frequency < grid[i]. Bins are 48000 /
        // 16384 = 2.93 Hz apart, so several can share a range, and a narrow range may hold none.
        for (int c = 0; c < points && float(c) * df < grid[i]; ++c)
            if (!(float(c) * df < grid[i - 1])) last = c;
        // Skips ranges without a bin (-1) and bin 0, whose value 0 has no finite level.
        if (last < 1) continue;
        ASSERT_NEAR(level[i], 20 * std::log10(double(last)), 1e-4) << i;
        ++checked;
    }
    EXPECT_GT(checked, 500);
}

TEST(IrSweep, AnAnalysedImpulseIsFlatWithTheBulkDelayTakenOut) {
    FftWork fft;
    const int b = 512, points = 131072;
    std::vector<float> taps(2 * 16 * b, 0.0f), work(2 * points);
    taps[2 * 128] = 0.5f;   // the SPL-only pre-delay of Method 1
    taps[2 * 128 + 1] = 9.0f;   // imaginary floats are not read
    TransformIrTaps(taps.data(), 16 * b, points, work.data(), fft.arrays());
    std::vector<float> grid(Log_Grid_Points);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);
    // The same 128 frames as the impulse's position, so the phase turns cancel and leave 0 at each
    // bin.
    const Ir_Analysis analysis{points, 48000.0f, IrBulkDelay(1, 0, b, 48000.0f), grid.data()};
    std::vector<float> level(Log_Grid_Points, -160.0f), phase(Log_Grid_Points, 0.0f);
    PlaceIrSpectrum(work.data(), analysis, level.data(), phase.data());
    // Points that no bin reached still hold their start values, so both fills have to run before
    // the curves can be checked as flat.
    FillIrLevelGaps(level.data(), Log_Grid_Points);
    FillIrPhaseGaps(phase.data(), Log_Grid_Points);
    for (int i = 0; i < Log_Grid_Points; ++i) {
        if (grid[i] < 23000.0f) {
            ASSERT_NEAR(level[i], 20 * std::log10(0.5), 1e-3) << i;
            ASSERT_NEAR(phase[i], 0.0f, 0.05f) << i;
        } else if (grid[i] > 24000.0f) {
            // The level fill must not carry the last known value past Nyquist. The band from 23 to
            // 24 kHz is left unchecked.
            ASSERT_EQ(level[i], -160.0f) << i;
        }
    }
}

TEST(IrSweep, PhaseGapsSpreadOverTheUnknownSteps) {
    struct Case { std::vector<float> in, out; };
    // A zero means unknown. The difference is divided by the number of unknown points, not by one
    // more, so the last of them already has the next known value: from 30 to 60 over three points
    // the step is 10, giving 40, 50, 60. At the start index 0 counts as unknown too, so 30 / 2 =
    // 15. Zeros after the last known value stay.
    const Case cases[] = {
        {{0, 0, 30, 0, 0, 0, 60, 0}, {0, 15, 30, 40, 50, 60, 60, 0}},
        {{10, 20, 0, -40}, {10, 20, -40, -40}},
        {{0, 0, 0}, {0, 0, 0}},
        {{5, 0}, {5, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.in;
        FillIrPhaseGaps(v.data(), int(v.size()));
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.out[i], 1e-5) << i;
    }
}

TEST(IrSweep, ClearingLeavesTheDriverCurves) {
    std::vector<std::vector<float>> store(Ir_Curve_Count, std::vector<float>(Ir_Curve_Floats, 3.0f));
    std::vector<float*> curves;
    for (auto& curve : store) curves.push_back(curve.data());
    SetIrCurveLook(curves[5], 1, 2, 3, 2, 3);
    EXPECT_EQ(curves[5][Ir_Curve_Visible_Field], 1.0f);
    EXPECT_EQ(curves[5][Ir_Curve_Red_Field + 2], 3.0f);
    ClearIrCandidateCurves(curves.data());
    for (int c = 0; c < Ir_Curve_Count; ++c) {
        // Curves 0 to 135 lose their points and their visible flag but keep their colour, as the
        // red value 1 of curve 5 shows.
        const bool cleared = c <= 135;
        EXPECT_EQ(store[c][0], cleared ? -160.0f : 3.0f) << c;
        EXPECT_EQ(store[c][3099], cleared ? -160.0f : 3.0f) << c;
        EXPECT_EQ(store[c][Ir_Curve_Visible_Field], cleared ? 0.0f : 3.0f) << c;
        EXPECT_EQ(store[c][Ir_Curve_Red_Field], c == 5 ? 1.0f : 3.0f) << c;
    }
}

TEST(IrSweep, AdvancedSumReadsZeroBeyondTheSecondTable) {
    std::vector<float> first(Fir_Floats, 1.0f), second(Fir_Floats);
    // Frame n of the second table holds n, so each sum is 1 plus the frame that was read. Offset
    // 266239 reads the last frame and gives 266240; one frame further the table counts as zero and
    // the 1 from the first table remains.
    for (int n = 0; n < Fir_Floats / 2; ++n) second[2 * n] = float(n);
    std::vector<float> sum(4096);
    struct Case { long long offset; int n; float expected; };
    for (const Case c : {Case{0, 7, 8.0f}, Case{10, 0, 11.0f}, Case{266239, 0, 266240.0f}, Case{266239, 1, 1.0f},
                         Case{266240, 0, 1.0f}, Case{1LL << 40, 4095, 1.0f}}) {
        SumAdvancedTaps(first.data(), second.data(), 4096, c.offset, sum.data());
        EXPECT_EQ(sum[c.n], c.expected) << c.offset;
    }
    // Text is cut to a whole number, and text without a number reads as 0. Negative values are
    // refused, while -0 passes because its value is 0. An offset far past the table is accepted,
    // which is why SumAdvancedTaps has to cope with it.
    long long offset = -1;
    EXPECT_TRUE(ReadIrOffset("37.9", offset));
    EXPECT_EQ(offset, 37);
    EXPECT_TRUE(ReadIrOffset("abc", offset));
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(ReadIrOffset("999999999", offset));
    EXPECT_EQ(offset, 999999999);
    EXPECT_FALSE(ReadIrOffset("-1", offset));
    EXPECT_TRUE(ReadIrOffset("-0", offset));
}

}  // namespace

// The HBT editor's geometry and numbers: the level and phase mappings with their clamps, the
// frequency lines and labels, the title, the bins on the grid, the distance bar and the
// linear model as a calibration curve.
#include "driverdata/hbt_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "network/axes.h"

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The y is the pixel row expected for a value in a window of this height, the value being dB in
// one table and degrees in the other. The width stays 500 because these mappings are about rows.
struct Mapping_Case {
    int height;
    double value;
    int y;
};

// H = 400: a = 20, top line 20, bottom line 380, clamp 19 .. 379.
// H = 220: a = 10, division 7 at 90, division 9 at 110, bottom line 200, clamp 19 .. 199.
TEST(HbtPlotMapping, LevelsLandOnTheirLinesAndClamp) {
    // A division is 5 dB, so at H = 400 a level of 90 dB lies (125 - 90) / 5 = 7 divisions down:
    // 20 + 7 * 20 = 160. 35 dB would land on the bottom line at 380 and is held to 379, while 130
    // dB would reach 0 and is held to 19. NaN has to come out at the lower clamp, as a very low
    // level does.
    const Mapping_Case cases[] = {
        {400, 125.0, 20}, {400, 90.0, 160}, {400, 35.0, 379}, {400, 130.0, 19}, {400, 1e30, 19},
        {400, -1e30, 379}, {400, Inf, 19}, {400, -Inf, 379}, {400, NaN, 379},
        {220, 125.0, 20}, {220, 90.0, 90}, {220, 35.0, 199}, {220, 100.0, 70}, {220, NaN, 199},
    };
    for (const Mapping_Case& c : cases)
        EXPECT_EQ(HbtSplY(HbtPlotLayout(500, c.height), c.value), c.y) << "H " << c.height << " dB " << c.value;
}

TEST(HbtPlotMapping, PhasesLandOnTheirLinesAndClamp) {
    // A division is 20 degrees here. At H = 400 that makes one pixel per degree, so -90 lies 270
    // rows below the top line, at 290. At H = 220, 90 degrees is 4.5 divisions of 10 pixels: 20 +
    // 45 = 65.
    const Mapping_Case cases[] = {
        {400, 180.0, 20}, {400, 0.0, 200}, {400, -180.0, 379}, {400, -90.0, 290}, {400, 200.0, 19},
        {400, 1e30, 19}, {400, -Inf, 379}, {400, NaN, 379},
        {220, 180.0, 20}, {220, 0.0, 110}, {220, -180.0, 199}, {220, 90.0, 65}, {220, NaN, 199},
    };
    for (const Mapping_Case& c : cases)
        EXPECT_EQ(HbtPhaseY(HbtPlotLayout(500, c.height), c.value), c.y) << "H " << c.height << " deg " << c.value;
}

TEST(HbtPlotMapping, ModelValuesMapThroughTheirMagnitudeAndPhase) {
    const Hbt_Plot_Layout layout = HbtPlotLayout(500, 400);
    // Magnitude 1 sits at 90 dB; 10 at 110 dB; 0 far below the scale; a huge one above it.
    EXPECT_EQ(HbtModelSplY(layout, 1.0f, 0.0f), 160);
    // Only the magnitude counts: 10 gives 110 dB, three divisions below 125, so 20 + 3 * 20 = 80.
    EXPECT_EQ(HbtModelSplY(layout, 0.0f, -10.0f), 80);
    EXPECT_EQ(HbtModelSplY(layout, 0.0f, 0.0f), 379);
    // The squares of these parts exceed the float range, yet the result must still be the upper
    // clamp and not a NaN row.
    EXPECT_EQ(HbtModelSplY(layout, 3e38f, 3e38f), 19);
    EXPECT_EQ(HbtModelSplY(layout, Inf, 0.0f), 19);
    EXPECT_EQ(HbtModelSplY(layout, NaN, 1.0f), 379);
    // 1 + 0j at 0 degrees; re = 0 with im > 0 just under +90 (re taken as 1e-12).
    EXPECT_EQ(HbtModelPhaseY(layout, 1.0f, 0.0f), 200);
    EXPECT_NEAR(HbtModelDegrees(0.0f, 1.0f), 1.5707963267938966 * 57.288, 1e-9);
    // 57.288 stands where 180 / pi would be 57.2958, so the angle is about 89.988 degrees and the
    // row is 110.012, cut to 110.
    EXPECT_EQ(HbtModelPhaseY(layout, 0.0f, 1.0f), static_cast<int>(200.0 - 90.0 * 57.288 / 57.29577951308232));
    EXPECT_EQ(HbtModelPhaseY(layout, NaN, 0.0f), 379);
}

TEST(HbtPlotMapping, SmallWindowsDrawNothing) {
    EXPECT_TRUE(HbtPlotDrawable(HbtPlotLayout(500, 400)));
    // A width of 80 leaves W - 80 = 0 pixels for the plot, and a height of 42 leaves 2 pixels
    // between the top and bottom lines for 18 divisions. Zero and negative sizes must be turned
    // down as well.
    for (auto [w, h] : {std::pair{80, 400}, {500, 42}, {0, 0}, {10, 10}, {-5, 400}})
        EXPECT_FALSE(HbtPlotDrawable(HbtPlotLayout(w, h))) << w << " x " << h;
}

TEST(HbtPlotAxis, FixedFrequencyScaleAndGridColumns) {
    const Hbt_Plot_Layout layout = HbtPlotLayout(1080, 400);   // W - 80 = 1000
    EXPECT_EQ(HbtFrequencyX(layout, 0.51), 60);
    // The product is the right end of the scale, about 274,640 Hz. The last factor keeps the
    // frequency just inside it, so the column is cut to 1059 and does not hang on how the
    // logarithm rounds at 1060.
    EXPECT_EQ(HbtFrequencyX(layout, 0.51 * 538509.8039215687 * 0.999999), 1059);
    EXPECT_EQ(HbtGridX(layout, 0), 60);
    // 3100 is one past the last grid index, so it marks the right edge: 3,100 steps share 1,000
    // pixels, and index 1550 falls halfway, at 560.
    EXPECT_EQ(HbtGridX(layout, 3100), 1060);
    EXPECT_EQ(HbtGridX(layout, 1550), 560);
    // The 10 Hz .. 50 kHz range: grid index 699 (10 Hz) and 2699 (50 kHz) fall on the fixed
    // scale's own 10 Hz and 50 kHz lines, within a pixel.
    EXPECT_NEAR(HbtGridX(layout, 699), HbtFrequencyX(layout, 10.0), 1);
    EXPECT_NEAR(HbtGridX(layout, 2699), HbtFrequencyX(layout, 50000.0), 1);

    // The columns form two runs on either side of the 10 Hz to 50 kHz range checked above: the
    // first ends at 696, short of index 699, and the second starts at 2699. A change to the count
    // or step of either run moves one of these four entries.
    int shaded[Hbt_Shaded_Columns];
    HbtShadedColumns(shaded);
    EXPECT_EQ(shaded[0], 0);
    EXPECT_EQ(shaded[174], 696);
    EXPECT_EQ(shaded[175], 2699);
    EXPECT_EQ(shaded[Hbt_Shaded_Columns - 1], 3099);
}

TEST(HbtPlotAxis, FrequencyLinesAndTheirLabels) {
    Hbt_Frequency_Line lines[Hbt_Frequency_Lines];
    HbtFrequencyLines(lines);
    std::vector<std::string> labels;
    for (int i = 0; i < Hbt_Frequency_Lines; ++i) {
        if (i > 0) {
            // Strictly rising, so a line repeated where two decades meet would fail here.
            EXPECT_GT(lines[i].hz, lines[i - 1].hz);
        }
        EXPECT_LT(lines[i].hz, 274641.0);
        // An empty label marks a line drawn without text; only the others are compared below.
        if (lines[i].label[0]) labels.push_back(lines[i].label);
    }
    EXPECT_DOUBLE_EQ(lines[0].hz, 0.5);
    EXPECT_DOUBLE_EQ(lines[5].hz, 1.0);
    EXPECT_DOUBLE_EQ(lines[Hbt_Frequency_Lines - 1].hz, 200000.0);
    // The choice of labels is not the same in every decade: 5.0 and 50k are present, but 50, 500
    // and 5k are not.
    const std::vector<std::string> expected = {
        "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "8.0",
        "10",  "20",  "30",  "40",  "60",  "80",  "100", "200", "300", "400", "600",
        "1k",  "2k",  "3k",  "4k",  "6k",  "8k",  "10k", "20k", "30k", "40k", "50k",
        "60k", "80k", "100k", "200k"};
    EXPECT_EQ(labels, expected);

    // Five characters are just enough for "-180" and its terminator. The steps run from 0 to 18:
    // 125 - 18 * 5 = 35 dB, and 180 - 9 * 20 = 0 degrees.
    char text[5];
    HbtDbScaleLabel(0, text);
    EXPECT_STREQ(text, "125");
    HbtDbScaleLabel(18, text);
    EXPECT_STREQ(text, "35");
    HbtPhaseScaleLabel(0, text);
    EXPECT_STREQ(text, "180");
    HbtPhaseScaleLabel(9, text);
    EXPECT_STREQ(text, "0");
    HbtPhaseScaleLabel(18, text);
    EXPECT_STREQ(text, "-180");
}

TEST(HbtPlotAxis, TitleByCurveKind) {
    EXPECT_STREQ(HbtTitleOf(0).text, "SPL / Phase vs. Frequency");
    EXPECT_EQ(HbtTitleOf(0).offset, -80);
    EXPECT_STREQ(HbtTitleOf(1).text, "Impedance / Phase vs. Frequency");
    EXPECT_EQ(HbtTitleOf(1).offset, -100);
    // A kind without a title gives a null text, so the text must be checked before it is used.
    EXPECT_EQ(HbtTitleOf(7).text, nullptr);
    EXPECT_EQ(HbtTitleOf(-1).text, nullptr);
}

// The search as the window has always done it: from index 0 for every bin.
int SearchFromZero(const float* grid, float hz, int limit) {
    // The comparison is strict: a bin equal to a grid point gets the next index. NaN is greater or
    // less than nothing, so it runs to the end and gives -1.
    for (int j = 0; j < limit; ++j)
        if (grid[j] > hz) return j;
    return -1;
}

// For rising bins the first grid point above one bin is never before that of the previous bin, so
// a walk may go on from where it stopped. It must still give what a new search gives.
TEST(HbtBinGrid, WalkEqualsTheSearchFromZero) {
    auto bins = std::make_unique<float[]>(Bin_Axis_Size);
    std::vector<float> grid(Log_Grid_Points);
    std::vector<int> indices(Hbt_Drawn_Bins);
    // Start and stop indices of the plot range. A driver file may hold any value from 0 to 7 in
    // each, so equal and reversed pairs have to build a grid too.
    const int ranges[][2] = {{3, 5}, {0, 0}, {7, 7}, {4, 2}};
    const int axes[][2] = {{1, 512}, {2, 4096}};
    for (const auto& range : ranges)
        for (const auto& axis : axes) {
            ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), range[0], range[1]), 0);
            ASSERT_EQ(BuildBinFrequency(bins.get(), axis[0], axis[1]), 0);
            HbtBinGridIndices(bins.get(), Hbt_Drawn_Bins, grid.data(), indices.data());
            int beyondGrid = 0, beyondPhase = 0;
            for (int b = 0; b < Hbt_Drawn_Bins; ++b) {
                const int all = SearchFromZero(grid.data(), bins[b], Log_Grid_Points);
                ASSERT_EQ(indices[b], all) << "bin " << b;
                // The phase limit: the same index when it is below 2,860, none otherwise.
                const int phase = all < Hbt_Phase_Index_Limit ? all : -1;
                // Shows that cutting the full result is the same as searching a shorter grid: a
                // first match at 2,900 becomes -1 either way. Every fifth bin is sampled.
                if (b % 5 == 0) {
                    ASSERT_EQ(SearchFromZero(grid.data(), bins[b], Hbt_Phase_Index_Limit), phase);
                }
                beyondGrid += all < 0;
                beyondPhase += phase < 0;
            }
            EXPECT_EQ(indices[0], 0);   // 0.01 Hz lies below every grid point
            // At 96 kHz and 4,096 frames the bins reach 24 kHz, so the 100 kHz grid covers
            // them all; the narrow high ranges leave bins beyond the grid and the phase limit.
            if (range[1] <= 3) {
                EXPECT_GT(beyondGrid, 0);
            }
            if (range[1] <= 5) {
                // Strictly more, so some bins have an index from 2,860 up: they have a level but
                // no phase.
                EXPECT_GT(beyondPhase, beyondGrid);
            }
        }
}

TEST(HbtBinGrid, FallingAndNaNBinsAreSearchedAfresh) {
    std::vector<float> grid(Log_Grid_Points);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 5), 0);
    // Each value breaks the rising order or sits on an edge. 15 Hz after NaN must be found again,
    // the last grid point has nothing above it and gives -1, the one before gives 3099, and
    // grid[0] gives 1.
    std::vector<float> bins = {0.01f, 500.0f, 20.0f, NaN, 15.0f, grid[3099], grid[3098], 1e9f, 3.0f, -Inf, grid[0]};
    // A fixed seed, so a failure comes back with the same bins.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> hz(0.0f, 30000.0f);
    for (int i = 0; i < 500; ++i) bins.push_back(hz(random));
    std::vector<int> indices(bins.size());
    HbtBinGridIndices(bins.data(), static_cast<int>(bins.size()), grid.data(), indices.data());
    for (size_t b = 0; b < bins.size(); ++b)
        EXPECT_EQ(indices[b], SearchFromZero(grid.data(), bins[b], Log_Grid_Points)) << "bin " << b;
}

struct Cal_Case {
    float re, im;
    float db, degrees;
};

TEST(HbtCalibration, PointsWorkedByHand) {
    // Here magnitude 1 is 0 dB, not the 90 dB of the plot. 3 + 4j has magnitude 5, and 20 *
    // log10(5) = 13.9794. Zero gives 10 * log10(1e-16) = -160.
    const Cal_Case cases[] = {
        {1.0f, 0.0f, 0.0f, 0.0f},
        {3.0f, 4.0f, 13.979400f, 53.122888f},     // atan(4/3) = 0.9272952 rad, 57.288 per radian
        {0.0f, 1.0f, 0.0f, 89.987780f},            // re = 0 counts as 1e-12: pi/2
        {0.0f, -2.0f, 6.0206f, -89.987780f},
        {-1.0f, 0.0f, 0.0f, 179.975560f},
        {0.0f, 0.0f, -160.0f, 0.0f},               // the 1e-16 keeps log10 finite
        {0.1f, 0.0f, -20.0f, 0.0f},
        {1e20f, 1e20f, 403.010300f, 44.993890f},  // squares beyond the float range
    };
    for (const Cal_Case& c : cases) {
        const Cal_Pair point = HbtCalibrationPoint(c.re, c.im);
        // Near 403 dB neighbouring floats are about 3e-5 apart, so the tolerance cannot be made
        // much tighter.
        EXPECT_NEAR(point.db, c.db, 1e-4) << c.re << " " << c.im;
        EXPECT_NEAR(point.degrees, c.degrees, 1e-4) << c.re << " " << c.im;
    }
}

TEST(HbtCalibration, FillsWorkingCurveCopyAndPlotCurves) {
    // The record takes over 4 MB, too much to put on the stack without care.
    auto record = std::make_unique<Driver_Record>();
    std::memset(record.get(), 0, sizeof *record);
    // A flat 1 + 0j is 0 dB at 0 degrees, so bin 7 alone stands out.
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        record->Lin_Hbt_Re[k] = 1.0f;
        record->Lin_Hbt_Im[k] = 0.0f;
    }
    record->Lin_Hbt_Re[7] = 3.0f;
    record->Lin_Hbt_Im[7] = 4.0f;
    auto working = std::make_unique<Cal_Pair[]>(Bin_Axis_Size);
    // -7 is a value the conversion does not give for this model, so it shows which curves were
    // written. Index 28 is the highest one used, hence 29 curves.
    std::vector<std::vector<float>> curves(29, std::vector<float>(Bin_Axis_Size, -7.0f));
    std::vector<float*> table;
    for (auto& curve : curves) table.push_back(curve.data());

    UseLinearHbtAsCalibration(*record, Hbt_Cal_Target::Preamp, working.get(), table.data());
    EXPECT_NEAR(working[7].db, 13.9794f, 1e-4);
    EXPECT_EQ(record->Preamp_Cal_Copy[7].degrees, working[7].degrees);
    EXPECT_EQ(curves[27][7], working[7].db);
    EXPECT_EQ(curves[28][7], working[7].degrees);
    // The last bin must have lost its -7, which shows that the fill covers the whole axis.
    EXPECT_NEAR(curves[27][Bin_Axis_Size - 1], 0.0f, 1e-6);
    EXPECT_EQ(curves[25][7], -7.0f);   // the microphone's curves are left alone
    EXPECT_EQ(record->Mike_Cal_Copy[7].db, 0.0f);

    // Without a working curve and a plot table, the copy in the record is still filled.
    UseLinearHbtAsCalibration(*record, Hbt_Cal_Target::Mike, nullptr, nullptr);
    EXPECT_NEAR(record->Mike_Cal_Copy[7].db, 13.9794f, 1e-4);
}

TEST(HbtDistanceBar, ScrollStepsEndsAndTheSmallestDistance) {
    struct Step {
        int from;
        Hbt_Scroll request;
        int thumb;
        int to;
    };
    // A position is a thousandth of a metre, from 0 to 10000. A line moves by 1 and a page by 10,
    // and results are held to the ends. The thumb value counts for Thumb alone: End carries 77 and
    // the position stays 500.
    const Step steps[] = {
        {500, Hbt_Scroll::Line_Left, 0, 499},     {500, Hbt_Scroll::Line_Right, 0, 501},
        {500, Hbt_Scroll::Page_Left, 0, 490},     {500, Hbt_Scroll::Page_Right, 0, 510},
        {500, Hbt_Scroll::Thumb, 1234, 1234},     {500, Hbt_Scroll::Top, 0, 0},
        {500, Hbt_Scroll::Bottom, 0, 10000},      {500, Hbt_Scroll::End, 77, 500},
        {0, Hbt_Scroll::Line_Left, 0, 0},         {5, Hbt_Scroll::Page_Left, 0, 0},
        {10000, Hbt_Scroll::Line_Right, 0, 10000}, {9995, Hbt_Scroll::Page_Right, 0, 10000},
        {500, Hbt_Scroll::Thumb, 20000, 10000},   {500, Hbt_Scroll::Thumb, -3, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(HbtScrolledPosition(s.from, s.request, s.thumb), s.to) << s.from << " " << s.thumb;

    // Position 0 stands for a micrometre, not zero; with five decimals the label still shows
    // 0.00000.
    EXPECT_EQ(HbtDistanceOfPosition(0), 0.000001f);
    EXPECT_EQ(HbtDistanceOfPosition(1500), 1.5f);
    char label[128];
    HbtDistanceLabel(HbtDistanceOfPosition(0), label, sizeof label);
    EXPECT_STREQ(label, "Dist = 0.00000[m], Delay = 0.00000[ms]");
    // The delay follows from 344 m/s: 3.44 / 344 = 0.01 s, or 10 ms.
    HbtDistanceLabel(3.44f, label, sizeof label);
    EXPECT_STREQ(label, "Dist = 3.44000[m], Delay = 10.00000[ms]");
}

TEST(HbtDistanceBar, DistancesFromAFileGiveAPositionInRange) {
    // Values that are not finite fall back to 1 m, the distance of a fresh record, while finite
    // ones are clamped: 1e30 goes to 10000 but infinity to 1000. Fractions are cut, so 0.0123 m
    // gives 12.
    const std::pair<float, int> cases[] = {
        {1.0f, 1000}, {0.5f, 500}, {0.0123f, 12}, {10.0f, 10000}, {0.0f, 0},   {-2.0f, 0},
        {1e30f, 10000}, {Inf, 1000}, {-Inf, 1000}, {NaN, 1000},   {0.000001f, 0},
    };
    for (auto [metres, position] : cases) EXPECT_EQ(HbtDistancePosition(metres), position) << metres;
    // The label shows what the runs use.
    char label[128];
    HbtDistanceLabel(NaN, label, sizeof label);
    EXPECT_STREQ(label, "Dist = 1.00000[m], Delay = 2.90698[ms]");
    HbtDistanceLabel(-1.0f, label, sizeof label);
    EXPECT_STREQ(label, "Dist = 0.00000[m], Delay = 0.00000[ms]");
    // The label is not held to the bar's 10 m. The digits are those of the float nearest 1e30, and
    // only the start of the text is compared.
    HbtDistanceLabel(1e30f, label, sizeof label);
    EXPECT_EQ(std::string(label).rfind("Dist = 1000000015047466219876688855040.00000[m]", 0), 0u) << label;
}

}  // namespace

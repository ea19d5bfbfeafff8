// The frequency-domain pages' arithmetic: the value rules on a known dial, the scale and
// frequency labels, the column of a frequency and of a mouse position, the shading, the pick
// tolerance and its limits, the readout's bin, and the copies into the overlay store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "measure/mls_freq_pages_plot.h"
#include "network/axes.h"
#include "network/chart.h"

namespace {

// 680 x 400: sx = 600 columns, 20 px per division; 10 Hz .. 50 kHz.
Mls_Spl_Geometry Page(float top = 90.0f, float step = 5.0f) { return MlsSplGeometry(680, 400, 3, 6, top, step); }

std::string Label(void (*make)(const Mls_Spl_Geometry&, int, char*, size_t), const Mls_Spl_Geometry& g, int i) {
    char text[32];
    make(g, i, text, sizeof text);
    return text;
}

TEST(MlsValueRules, LevelsPhasesAndTheTemplateOnTheDefaultDial) {
    const Mls_Spl_Geometry g = Page();
    ASSERT_EQ(g.sx, 600);
    ASSERT_EQ(g.dy, 20);
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Level, 0.0f), 7 * 20 + 20);   // 90 dB on grid line 7
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Level, 5.0f), 6 * 20 + 20);   // one step per division
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Level, -2.5f), 170);
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Phase, 0.0f), 9 * 20 + 20);
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Phase, 180.0f), 20);
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Phase, -20.0f), 10 * 20 + 20);
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Difference, 0.0f), 400 - 20);   // the bottom edge
    EXPECT_EQ(MlsValueY(g, Mls_Value_Rule::Difference, 360.0f), 400 - 20 - 360);
    // Another dial: the top level still sits on grid line 7.
    const Mls_Spl_Geometry high = Page(100.0f, 10.0f);
    EXPECT_EQ(MlsValueY(high, Mls_Value_Rule::Level, 10.0f), 160);
    EXPECT_EQ(MlsValueY(high, Mls_Value_Rule::Level, 0.0f), 180);
    // A template of 90 - S lies where a measured level S lies.
    for (const Mls_Spl_Geometry& d : {g, high})
        for (float s : {60.0f, 87.5f, 112.0f})
            EXPECT_EQ(MlsValueY(d, Mls_Value_Rule::Template, 90.0f - s), MlsValueY(d, Mls_Value_Rule::Level, s - 90.0f))
                << s;
    EXPECT_EQ(MlsClampedY(g, -40), 19);
    EXPECT_EQ(MlsClampedY(g, 500), 379);
}

TEST(MlsValueRules, PostPairsAsLevelAndPhase) {
    EXPECT_NEAR(PostLevelValue(1.0f, 0.0f), 0.0f, 1e-6);
    EXPECT_NEAR(PostLevelValue(0.0f, 0.0f), -130.0f, 1e-4);
    EXPECT_NEAR(PostPhaseValue(0.0f, 1.0f), std::atan2(1.0, 1e-9) * 57.288, 1e-3);
    EXPECT_NEAR(PostPhaseValue(-1.0f, 0.0f), 3.14159265 * 57.288, 1e-3);
}

TEST(MlsScaleLabels, DbLabelsForSeveralDialsCutToFourCharacters) {
    struct Case {
        float top, step;
        int i;
        const char* text;
    };
    const Case cases[] = {
        {90, 5, 0, "125"}, {90, 5, 7, "90"},     {90, 5, 18, "35"},     {100, 10, 0, "170"},
        {100, 10, 18, "-10"}, {-40, 20, 18, "-260"}, {10000, 1000, 0, "1700"}, {0, 0.5f, 1, "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Label(MlsDbLabel, Page(c.top, c.step), c.i), c.text) << c.top << "/" << c.step;
    char text[16];
    MlsDegreeLabel(0, text, sizeof text);
    EXPECT_STREQ(text, "180");
    MlsDegreeLabel(9, text, sizeof text);
    EXPECT_STREQ(text, "0");
    MlsDegreeLabel(18, text, sizeof text);
    EXPECT_STREQ(text, "-180");
}

TEST(MlsScaleLabels, FrequencyLabelsLeaveOutTheValuesThatWouldCrowd) {
    std::set<std::string> labels;
    std::vector<float> steps;
    for (float f = 1.0f; f < 100001.0f; f = NextGridFrequency(f)) {
        steps.push_back(f);
        char text[16];
        MlsFrequencyLabel(f, text, sizeof text);
        if (text[0]) labels.insert(text);
    }
    const std::set<std::string> expected = {"1",  "2",  "3",  "4",  "5",   "6",   "8",   "10",  "20",  "30",
                                            "40", "60", "80", "100", "200", "300", "400", "600", "1k",  "2k",
                                            "3k", "4k", "6k", "8k", "10k", "20k", "30k", "40k", "60k", "80k"};
    EXPECT_EQ(labels, expected);
    for (float skipped : {7.f, 9.f, 50.f, 70.f, 90.f, 500.f, 700.f, 800.f, 900.f, 5e3f, 7e3f, 9e3f, 5e4f, 7e4f, 9e4f}) {
        char text[16] = "x";
        MlsFrequencyLabel(skipped, text, sizeof text);
        EXPECT_STREQ(text, "") << skipped;
    }
    // The grid itself steps through every value: 1..9, 10..90, .. then by 10 kHz.
    EXPECT_EQ(steps.size(), 9u + 9u + 9u + 9u + 10u);
    EXPECT_EQ(steps[9], 10.0f);
    EXPECT_EQ(steps.back(), 100000.0f);
}

TEST(MlsColumns, ScreenGridAndFrequencyAxisAgree) {
    const Mls_Spl_Geometry g = Page();
    std::vector<float> grid(Screen_Grid_Size);
    BuildMlsScreenGrid(g, grid.data());
    EXPECT_NEAR(grid[Screen_Grid_Size - 1], 50000.0f, 50.0f);
    EXPECT_NEAR(MlsFrequencyX(g, 10.0f), 60, 1);
    EXPECT_NEAR(MlsFrequencyX(g, 50000.0f), 660, 1);
    for (int i : {0, 1, 999, 1998})
        EXPECT_NEAR(MlsFrequencyX(g, grid[i]), 60 + (i + 1) * 0.3, 1.0) << i;
    EXPECT_EQ(MlsColumnOfFrequency(grid.data(), 5.0f), 0);
    EXPECT_EQ(MlsColumnOfFrequency(grid.data(), 60000.0f), -1);
    EXPECT_EQ(MlsColumnOfFrequency(grid.data(), grid[700]), 701);   // strictly above
}

TEST(MlsColumns, MouseColumnsTruncateTowardZero) {
    const Mls_Spl_Geometry g = Page();
    EXPECT_EQ(MlsColumnOfX(g, 60), 0);
    EXPECT_EQ(MlsColumnOfX(g, 61), 3);
    EXPECT_EQ(MlsColumnOfX(g, 659), 1996);
    EXPECT_EQ(MlsColumnOfX(g, 660), -1);
    EXPECT_EQ(MlsColumnOfX(g, 59), -1);
    // A page wider than 2000 columns: a pixel left of the plot still truncates to column 0.
    EXPECT_EQ(MlsColumnOfX(MlsSplGeometry(2580, 400, 3, 6, 90, 5), 59), 0);
    // No curve area at all.
    const Mls_Spl_Geometry narrow = MlsSplGeometry(80, 400, 3, 6, 90, 5);
    EXPECT_FALSE(MlsSplUsable(narrow));
    EXPECT_EQ(MlsColumnOfX(narrow, 60), -1);
    EXPECT_TRUE(MlsSplUsable(MlsSplGeometry(81, 400, 3, 6, 90, 5)));
}

TEST(MlsColumns, ShadingReachesTheWindowsResolution) {
    const Mls_Spl_Geometry g = Page();
    std::vector<float> grid(Screen_Grid_Size);
    BuildMlsScreenGrid(g, grid.data());
    const int n = MlsShadingColumns(grid.data(), 48000, 4800.0);   // 10 Hz
    EXPECT_GT(grid[n], 10.0f);
    if (n > 0) {
        EXPECT_LE(grid[n - 1], 10.0f);
    }
    EXPECT_EQ(MlsShadingColumns(grid.data(), 48000, 480.0), MlsColumnOfFrequency(grid.data(), 100.0f));
    EXPECT_EQ(MlsShadingColumns(grid.data(), 48000, 0.0), 1999);   // no width: the whole plot
    EXPECT_EQ(MlsShadingColumns(grid.data(), 48000, 0.5), 1999);   // beyond the plot
    EXPECT_TRUE(MlsBinMarkerShown(grid.data(), 20.0f));
    EXPECT_FALSE(MlsBinMarkerShown(grid.data(), grid[399]));
}

// Bins of a 48 kHz engine with 1024-frame blocks on the default page's columns.
struct Axes {
    std::vector<float> grid = std::vector<float>(Screen_Grid_Size);
    std::vector<float> bins = std::vector<float>(Bin_Axis_Size);
    Mls_Spl_Geometry g = Page();
    Axes() {
        BuildMlsScreenGrid(g, grid.data());
        BuildBinFrequency(bins.data(), 1, 1024);
    }
};

TEST(MlsReadout, TakesTheFirstBinReachingTheColumn) {
    Axes a;
    const int k = MlsReadoutBin(a.grid.data(), a.bins.data(), 8192, 1000);
    EXPECT_GE(a.bins[k], a.grid[1000]);
    EXPECT_LT(a.bins[k - 1], a.grid[1000]);
    EXPECT_EQ(MlsReadoutBin(a.grid.data(), a.bins.data(), 8192, 0), 2);   // 0.01 and 5.9 Hz lie below 10 Hz
    // Columns beyond the last drawn bin read that bin.
    EXPECT_EQ(MlsReadoutBin(a.grid.data(), a.bins.data(), 100, 1999), 100);
    // A bin exactly at the column's frequency is taken.
    std::vector<float> bins = a.bins;
    bins[k - 1] = a.grid[1000];
    EXPECT_EQ(MlsReadoutBin(a.grid.data(), bins.data(), 8192, 1000), k - 1);
}

TEST(MlsPick, WithinTwoPixelsTheLowerIndexWins) {
    const Mls_Spl_Geometry g = Page();
    std::vector<float> low(Curve_Floats, -10.0f), nearby(Curve_Floats, -9.5f), far(Curve_Floats, 20.0f);
    const Mls_Curve_Values curves[3] = {{Mls_Value_Rule::Level, far.data(), nullptr, false},
                                        {Mls_Value_Rule::Level, low.data(), nullptr, false},
                                        {Mls_Value_Rule::Level, nearby.data(), nullptr, false}};
    const int y = MlsValueY(g, Mls_Value_Rule::Level, -10.0f);   // 200; -9.5 dB lies on 198
    ASSERT_EQ(y, 200);
    EXPECT_EQ(MlsPickCandidate(g, y, 5, curves, 3), 1);
    EXPECT_EQ(MlsPickCandidate(g, y + 2, 5, curves, 3), 1);
    EXPECT_EQ(MlsPickCandidate(g, y - 3, 5, curves, 3), 2);   // 3 px from curve 1, 1 px from curve 2
    EXPECT_EQ(MlsPickCandidate(g, y + 3, 5, curves, 3), -1);
    EXPECT_EQ(MlsPickCandidate(g, y - 5, 5, curves, 3), -1);
    EXPECT_EQ(MlsPickCandidate(g, y - 4, 5, curves, 3), 2);
    // The test is unclamped: a curve far above the frame cannot be hit at its top.
    std::vector<float> loud(Curve_Floats, 200.0f);
    const Mls_Curve_Values above{Mls_Value_Rule::Level, loud.data(), nullptr, false};
    EXPECT_EQ(MlsPickCandidate(g, 20, 0, &above, 1), -1);
}

TEST(MlsPick, RoomColumnsAndRowsLimitTheClick) {
    const Mls_Spl_Geometry g = Page();
    EXPECT_TRUE(MlsPickAllowed(g, 0, 20, 0));
    EXPECT_TRUE(MlsPickAllowed(g, 1999, 379, 18));
    EXPECT_FALSE(MlsPickAllowed(g, 500, 200, 19));
    EXPECT_FALSE(MlsPickAllowed(g, 500, 200, 20));   // the eleventh copy
    EXPECT_FALSE(MlsPickAllowed(g, 500, 19, 0));
    EXPECT_FALSE(MlsPickAllowed(g, 500, 380, 0));
    EXPECT_FALSE(MlsPickAllowed(g, -1, 200, 0));
}

TEST(MlsCurvePoints, ColumnsClampsAndTheMoveAtColumnZero) {
    Axes a;
    std::vector<float> values(Curve_Floats);
    for (int k = 0; k < Bin_Axis_Size; ++k) values[k] = k < 3 ? 100.0f : -5.0f;
    std::vector<Mls_Plot_Point> points;
    MlsCurvePoints(a.g, a.grid.data(), a.bins.data(), 20000, {Mls_Value_Rule::Level, values.data(), nullptr, false}, points);
    // 48 kHz / 8192 per bin: bins reaching past 50 kHz are skipped.
    const int lastColumnBin = static_cast<int>(a.grid[Screen_Grid_Size - 1] / a.bins[1]);
    EXPECT_NEAR(static_cast<int>(points.size()), lastColumnBin + 1, 1);
    EXPECT_TRUE(points[0].move);
    EXPECT_TRUE(points[1].move);   // two bins below 10 Hz share column 0
    EXPECT_FALSE(points[3].move);
    EXPECT_EQ(points[0].x, 60);
    EXPECT_EQ(points[0].y, 19);    // 100 dB above the top is held at the frame
    EXPECT_EQ(points[10].y, 180);
    for (size_t i = 1; i < points.size(); ++i) ASSERT_GE(points[i].x, points[i - 1].x);
}

TEST(MlsCurvePoints, ThumbnailsTwoDbPerPixel) {
    Axes a;
    std::vector<float> re(Bin_Axis_Size, 1.0f), im(Bin_Axis_Size, 0.0f);
    re[4] = 0.0f;                     // silence: the bottom line
    re[5] = 1000.0f;                  // 150 dB: the top line
    re[6] = 3.5f;                     // 100.9 dB: 5.4 px up
    std::vector<Mls_Plot_Point> points;
    PostThumbnailPoints(a.grid.data(), a.bins.data(), 20000, re.data(), im.data(), points);
    EXPECT_EQ(points[3].y, 15);
    EXPECT_EQ(points[4].y, 45);
    EXPECT_EQ(points[5].y, 0);
    EXPECT_EQ(points[6].y, 9);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points.back().x, static_cast<int>(0.06 * 1999));
}

struct Overlay_Store {
    std::vector<std::vector<float>> curves = std::vector<std::vector<float>>(Mls_Curve_Count, std::vector<float>(Curve_Floats));
    float* pointers[Mls_Curve_Count];
    Overlay_Store() {
        for (int i = 0; i < Mls_Curve_Count; ++i) pointers[i] = curves[i].data();
    }
};

TEST(MlsOverlay, WholeCurvesAndConvertedPairsWithTheirTags) {
    Overlay_Store s;
    std::vector<float> level(Curve_Floats, -3.0f), phase(Curve_Floats, 45.0f);
    level[Curve_Visible_Field] = 1.0f;
    level[Curve_Red_Field] = 12.0f;
    level[Curve_Style_Field] = 2.0f;
    int count = 0;
    CopyCurvesToOverlay(s.pointers, count, level.data(), phase.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(s.curves[30][100], -3.0f);
    EXPECT_EQ(s.curves[30][Curve_Red_Field], 12.0f);
    EXPECT_EQ(s.curves[30][Mls_Curve_Tag_Field], 1.0f);
    EXPECT_EQ(s.curves[31][100], 45.0f);
    EXPECT_EQ(s.curves[31][Mls_Curve_Tag_Field], 2.0f);

    std::vector<float> re(Curve_Floats, 0.0f), im(Curve_Floats, 2.0f);
    re[Curve_Visible_Field] = 0.0f;
    re[Curve_Red_Field + 1] = 77.0f;
    im[Curve_Width_Field] = 3.0f;
    CopyPostPairToOverlay(s.pointers, count, re.data(), im.data());
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(s.curves[32][9], 10.0 * std::log10(4.0), 1e-5);
    EXPECT_NEAR(s.curves[33][9], std::atan2(2.0, 1e-9) * 57.288, 1e-3);
    EXPECT_EQ(s.curves[32][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(s.curves[32][Curve_Red_Field + 1], 77.0f);
    EXPECT_EQ(s.curves[33][Curve_Width_Field], 3.0f);
    EXPECT_EQ(s.curves[33][Mls_Curve_Tag_Field], 2.0f);

    count = 20;
    s.curves[50][0] = 8.0f;
    CopyCurvesToOverlay(s.pointers, count, level.data(), phase.data());
    EXPECT_EQ(count, 20);   // a full store takes nothing, and nothing beyond it is written
    EXPECT_EQ(s.curves[50][0], 8.0f);
}

TEST(MlsTitles, ReadoutIdleAndCopied) {
    char text[256];
    MlsReadoutTitle(87.256f, -12.5f, 1000.04f, text, sizeof text);
    EXPECT_STREQ(text, "MLS Frequency Domain, Ampl = 87.26 dB, Phase = -12.50 deg, Freq = 1000.0 Hz");
    MlsIdleTitle("mike.cal", text, sizeof text);
    EXPECT_STREQ(text, "MLS Frequency Domain  mike.cal");
    MlsCopiedTitle(2, 4, text, sizeof text);
    EXPECT_STREQ(text, "MLS Frequency Domain  Copied Curve 3, 16 Buffer(s) Left");
}

}  // namespace

// The frequency-response chart as numbers: rows and columns of values and bins, grid and
// labels, legends, pens and the move-to / line-to lists of the curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "network/axes.h"
#include "network/chart.h"

namespace {

// Checks the chart's arithmetic without drawing anything: rows, columns, grid, labels, legends and
// pens are compared as plain numbers and strings. MakeChartGeometry comes first, since the row,
// column, curve, grid and label functions all take its result. Curves also need a bin axis and a
// column grid from outside, which one test builds with the real axis functions and others replace
// with a simple synthetic grid. Several tests pick a client size that makes a row or a column a
// whole number of pixels, so that the expected positions can be worked out by hand.
constexpr int Default_Start = 3;   // 10 Hz
constexpr int Default_Stop = 6;    // 50 kHz

// Turns the first `count` labels into strings so that a whole row can be compared at once; entries
// past the count are not looked at.
std::vector<std::string> Texts(const Chart_Label* labels, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(labels[i].text);
    return texts;
}

// H = 400 gives rows of exactly 20 pixels: an SPL value v lies at 100 − 4v, a phase at 200 − v.
TEST(ChartRows, SplAndPhaseMapOntoTheRowsAndClampJustInsideTheFrame) {
    // The frame leaves 20 pixels above and below, and 18 rows fill the rest: (400 - 40) / 18 = 20.
    // With 5 dB to a row and 0 dB on row 4, y is 20 + 80 - 4v.
    const Chart_Geometry g = MakeChartGeometry(800, 400, Default_Start, Default_Stop);
    ASSERT_FLOAT_EQ(g.rowHeight, 20.0f);
    const struct {
        float db;
        int y;
    } spl[] = {
        {20.0f, 20},    // top edge
        {20.25f, 19},   // one pixel above: the clamp line itself
        {20.5f, 19},    // beyond it
        {1e30f, 19},
        {0.0f, 100},    // row 4
        {0.3f, 98},     // 98.8 truncates
        {-25.0f, 200},  // centre line
        {-69.5f, 378},
        {-69.75f, 379}, // H − 21
        {-70.0f, 379},  // the bottom edge H − 20 lies beyond the clamp
        {-1e30f, 379},
    };
    for (const auto& c : spl) EXPECT_EQ(SplToY(g, 5, c.db), c.y) << c.db;

    // A row covers 20 degrees and 0 degrees sits on row 9, so -178 gives 200 + 178 = 378, while
    // -179 and the values below it end at 379.
    const struct {
        float degrees;
        int y;
    } phase[] = {
        {180.0f, 20}, {181.0f, 19}, {500.0f, 19}, {0.5f, 199}, {0.0f, 200},
        {-178.0f, 378}, {-179.0f, 379}, {-180.0f, 379}, {-1e30f, 379},
    };
    for (const auto& c : phase) EXPECT_EQ(PhaseToY(g, c.degrees), c.y) << c.degrees;

    // A value that is not a number never reaches the integer conversion.
    EXPECT_EQ(SplToY(g, 5, std::numeric_limits<float>::quiet_NaN()), 19);
    EXPECT_EQ(PhaseToY(g, std::numeric_limits<float>::quiet_NaN()), 19);
}

TEST(ChartRows, AnUnevenRowHeightTruncatesTheRealRow) {
    const Chart_Geometry g = MakeChartGeometry(800, 301, Default_Start, Default_Stop);
    // A height of 301 makes the row 14.5 pixels. The level comes to 20 + 58 + 29 = 107 exactly,
    // the phase to 20 + 130.5 - 21.75 = 128.75, which must be cut to 128 and not rounded.
    const double r = (301.0 - 40.0) / 18.0;   // 14.5
    EXPECT_EQ(SplToY(g, 5, -10.0f), static_cast<int>(20 + 4 * r + 10 * r / 5));   // 107
    EXPECT_EQ(PhaseToY(g, 30.0f), static_cast<int>(20 + 9 * r - 0.05 * r * 30));   // 128
    EXPECT_EQ(ChartDbStep("5"), 5);
}

TEST(ChartColumns, ColumnsStretchOverThePlotWidth) {
    // The plot loses 60 pixels on the left and 20 on the right, so a width of 2080 leaves 2000
    // pixels, one for each column.
    const Chart_Geometry wide = MakeChartGeometry(2080, 400, Default_Start, Default_Stop);
    for (int column : {0, 1, 17, 1000, 1999}) EXPECT_EQ(ColumnToX(wide, column), 60 + column);
    const Chart_Geometry g = MakeChartGeometry(800, 400, Default_Start, Default_Stop);
    EXPECT_EQ(ColumnToX(g, 1000), 420);   // 60 + 1000 · 720 / 2000
    EXPECT_EQ(ColumnToX(g, 1999), 779);   // 779.64
}

// Bins of 44.1 kHz at B = 512 on the default range: the column is the first one whose
// frequency F0·(F1/F0)^(i/2000) lies above the bin, i.e. floor(2000·log(f/F0)/log(F1/F0)) + 1.
TEST(ChartColumns, BinsFallIntoTheFirstColumnAboveThem) {
    std::vector<float> binHz(Bin_Axis_Size);
    std::vector<float> grid(Screen_Grid_Size);
    ASSERT_EQ(BuildBinFrequency(binHz.data(), 0, 512), 0);
    ASSERT_EQ(BuildScreenFrequencyGrid(grid.data(), Default_Start, Default_Stop), 0);
    const Chart_Geometry g = MakeChartGeometry(2080, 400, Default_Start, Default_Stop);

    const int bins = 8 * 512 + 1;
    std::vector<float> values(bins, 0.0f);
    // A bin below the start takes two points and any other bin at most one, so twice the bin count
    // is enough for every case.
    std::vector<Chart_Point> points(2 * bins);
    const int count = TraceChartCurve(g, 5, false, values.data(), binHz.data(), bins, grid.data(), points.data(),
                                      static_cast<int>(points.size()));

    // The drawn points in bin order: bin 0 is the only one below 10 Hz (a move and a line),
    // bins 1.. follow one point each.
    ASSERT_GE(count, 3);
    EXPECT_TRUE(points[0].move);
    EXPECT_EQ(points[0].x, 60);
    EXPECT_FALSE(points[1].move);
    EXPECT_EQ(points[1].x, 60);
    for (int k : {1, 2, 10, 93, 464, 2000, 4095}) {
        const double f = k * 44100.0 / 4096.0;
        const double exact = 2000.0 * std::log(f / 10.0) / std::log(50000.0 / 10.0);
        // A bin very close to a column boundary could fall on either side through the rounding of
        // the float grid, so the test first makes sure that its samples keep clear of the
        // boundaries.
        ASSERT_GT(exact - std::floor(exact), 1e-3) << k;   // well inside a column
        ASSERT_LT(exact - std::floor(exact), 1 - 1e-3) << k;
        // For bin 1, f = 10.767 Hz gives exact = 17.35, and the first column above it is 18.
        const int column = static_cast<int>(std::floor(exact)) + 1;
        SCOPED_TRACE(k);
        ASSERT_LT(k + 1, count);
        EXPECT_EQ(points[k + 1].x, 60 + column);
        EXPECT_FALSE(points[k + 1].move);
    }
    // Bin 1 (10.77 Hz) lies in column 18, bin 4095 (44,089 Hz) in column 1,971.
    EXPECT_EQ(points[2].x, 60 + 18);
    EXPECT_EQ(points[4096].x, 60 + 1971);
    // Bin 4096 at 44,100 Hz lies below F1 too: every bin is drawn.
    EXPECT_EQ(count, bins + 1);
}

// A grid of columns at 100, 101, .. 2099 Hz makes every rule visible.
struct Synthetic_Axes {
    // Column i lies at 100 + i Hz, so the first column above a bin can be read off. The geometry
    // used with it still spans 10 Hz to 50 kHz: a curve's columns come from this grid and not from
    // the geometry's range.
    std::vector<float> grid = std::vector<float>(Screen_Grid_Size);
    Synthetic_Axes() {
        for (int i = 0; i < Screen_Grid_Size; ++i) grid[i] = 100.0f + i;
    }
};

TEST(ChartCurve, BinsBelowTheStartMoveTheBinsInOneColumnStrokeAndBinsAtTheEndAreLeftOut) {
    const Synthetic_Axes axes;
    const Chart_Geometry g = MakeChartGeometry(2080, 400, Default_Start, Default_Stop);
    // The bins run through the cases in order: three below column 0, one exactly on it, two more
    // under 101 Hz, one exactly on 101 Hz, one just under the last column, one on it and one
    // beyond. A column equal to the bin does not count as above it, hence 101 Hz goes to column 2.
    const std::vector<float> binHz = {0.01f, 50.0f, 99.9f, 100.0f, 100.5f, 100.7f, 101.0f, 2098.5f, 2099.0f, 3000.0f};
    const std::vector<float> db = {0.0f, -5.0f, -10.0f, -15.0f, -20.0f, -25.0f, 10.0f, 5.0f, 0.0f, 0.0f};
    std::vector<Chart_Point> points(32);
    const int count = TraceChartCurve(g, 5, false, db.data(), binHz.data(), static_cast<int>(binHz.size()),
                                      axes.grid.data(), points.data(), static_cast<int>(points.size()));
    const std::vector<Chart_Point> expected = {
        {60, 100, true},   {60, 100, false},   // 0.01 Hz: column 0, the pen only moves
        {60, 120, true},   {60, 120, false},
        {60, 140, true},   {60, 140, false},   // the curve starts at the last bin below F0
        {61, 160, false},                      // 100 Hz: the first column above it is 101 Hz
        {61, 180, false},  {61, 200, false},   // two more bins in column 1: a vertical stroke
        {62, 60, false},                       // 101 Hz in column 2
        {2059, 80, false},                     // 2098.5 Hz in column 1999
        // 2099 Hz and 3000 Hz: no column lies above them
    };
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].x, expected[i].x);
        EXPECT_EQ(points[i].y, expected[i].y);
        EXPECT_EQ(points[i].move, expected[i].move);
    }

    // Phase records take the phase scale.
    const std::vector<float> degrees(binHz.size(), 90.0f);
    // Only four bins are passed: the three below the start give points 0 to 5, and the 100 Hz bin
    // gives point 6. At 90 degrees y is 200 - 90 = 110.
    TraceChartCurve(g, 5, true, degrees.data(), binHz.data(), 4, axes.grid.data(), points.data(), 32);
    EXPECT_EQ(points[0].y, 110);
    EXPECT_EQ(points[6].y, 110);
}

TEST(ChartCurve, ABinBelowItsPredecessorStillFindsItsFirstColumn) {
    const Synthetic_Axes axes;
    const Chart_Geometry g = MakeChartGeometry(2080, 400, Default_Start, Default_Stop);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second bin lies below the first, so a search that only moves forward from column 401
    // would miss its column 101 (201 Hz). No column compares above a bin that is not a number, so
    // it adds no point and must not upset the bin after it.
    const std::vector<float> binHz = {500.0f, 200.5f, nan, 300.5f};
    const std::vector<float> db(binHz.size(), 0.0f);
    std::vector<Chart_Point> points(8);
    const int count = TraceChartCurve(g, 5, false, db.data(), binHz.data(), 4, axes.grid.data(), points.data(), 8);
    ASSERT_EQ(count, 3);   // the bin that is not a number has no column
    EXPECT_EQ(points[0].x, 60 + 401);
    EXPECT_EQ(points[1].x, 60 + 101);
    EXPECT_EQ(points[2].x, 60 + 201);
}

TEST(ChartCurve, TheListNeverOutgrowsItsCapacity) {
    const Synthetic_Axes axes;
    const Chart_Geometry g = MakeChartGeometry(2080, 400, Default_Start, Default_Stop);
    const std::vector<float> binHz = {1.0f, 2.0f, 3.0f};
    const std::vector<float> db(3, 0.0f);
    // Three bins below the start want six points, but the capacity passed is five. The sixth slot
    // holds -7 to show that nothing is written past the capacity, and the return value is the
    // number of points written.
    std::vector<Chart_Point> points(6, Chart_Point{-7, -7, false});
    EXPECT_EQ(TraceChartCurve(g, 5, false, db.data(), binHz.data(), 3, axes.grid.data(), points.data(), 5), 5);
    EXPECT_EQ(points[5].x, -7);
}

// The grid and the labels of the default range, 10 Hz .. 50 kHz, and of 1 Hz .. 500 Hz.
TEST(ChartGrid, LinesAndLabelsOfThePlotRange) {
    const struct {
        int start, stop;
        std::vector<float> lines;
        std::vector<std::string> labels;
    } cases[] = {
        {Default_Start, Default_Stop,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 4000,
          5000, 6000, 7000, 8000, 9000, 10000, 20000, 30000, 40000, 50000},
         {"10", "20", "30", "40", "60", "80", "100", "200", "300", "400", "600", "1k", "2k", "3k", "4k", "6k", "8k",
          "10k", "20k", "30k", "40k"}},
        {0, 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500},
         {"1", "2", "3", "4", "5", "6", "8", "10", "20", "30", "40", "60", "80", "100", "200", "300", "400"}},
        {0, 7, {}, {}},   // 1 Hz .. 100 kHz: counted below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start * 10 + c.stop);
        const int width = 1000, height = 580;
        const Chart_Geometry g = MakeChartGeometry(width, height, c.start, c.stop);
        Chart_Grid grid;
        BuildChartGrid(g, grid);
        Chart_Labels labels;
        BuildChartLabels(g, 5, labels);
        if (c.lines.empty()) {
            // Five decades from 1 Hz with nine lines each make 45, and the stop at 100 kHz adds
            // the last one.
            EXPECT_EQ(grid.lineCount, 46);   // nine per decade, then 10k .. 100k
            EXPECT_EQ(labels.frequencyCount, 30);
            continue;
        }
        const double f0 = PlotStartFrequency(c.start), f1 = PlotStopFrequency(c.stop);
        ASSERT_EQ(grid.lineCount, static_cast<int>(c.lines.size()));
        for (int i = 0; i < grid.lineCount; ++i) {
            // The expected place comes straight from the logarithm, without columns; the tolerance
            // of a pixel allows for positions held as whole pixels. On the default range 100 Hz
            // lies at 60 + 920 / 3.699 = 308.7.
            const double x = 60 + (width - 80) * std::log10(c.lines[i] / f0) / std::log10(f1 / f0);
            EXPECT_NEAR(grid.lineX[i], x, 1.0) << c.lines[i];
        }
        EXPECT_GE(grid.lineX[0], 59);
        EXPECT_LE(grid.lineX[0], 60);
        EXPECT_GE(grid.lineX[grid.lineCount - 1], width - 21);
        // Not every line has a label: 50, 70 and 90 Hz go without, and so does 800 Hz, though 80
        // Hz and 8 kHz have one. In these lists only the decade from 1 Hz labels its 5.
        EXPECT_EQ(Texts(labels.frequency, labels.frequencyCount), c.labels);
        for (int i = 0; i < labels.frequencyCount; ++i) EXPECT_EQ(labels.frequency[i].y, height - 15);
    }
}

TEST(ChartGrid, LevelRowsAndScaleLabels) {
    const Chart_Geometry g = MakeChartGeometry(1000, 580, Default_Start, Default_Stop);   // r = 30
    Chart_Grid grid;
    BuildChartGrid(g, grid);
    for (int row = 1; row <= 17; ++row) EXPECT_EQ(grid.rowY[row - 1], 20 + 30 * row);

    Chart_Labels labels;
    BuildChartLabels(g, 5, labels);
    const std::vector<std::string> levels = {"20",  "15",  "10",  "5",   "0",   "-5",  "-10", "-15", "-20", "-25",
                                             "-30", "-35", "-40", "-45", "-50", "-55", "-60", "-65", "-70"};
    const std::vector<std::string> phases = {"180",  "160",  "140",  "120",  "100",  "80",  "60",
                                             "40",   "20",   "0",    "-20",  "-40",  "-60", "-80",
                                             "-100", "-120", "-140", "-160", "-180"};
    EXPECT_EQ(Texts(labels.level, 19), levels);
    EXPECT_EQ(Texts(labels.phase, 19), phases);
    for (int i = 0; i <= 18; ++i) {
        EXPECT_EQ(labels.level[i].x, 3);
        EXPECT_EQ(labels.level[i].y, 10 + 30 * i);
        EXPECT_EQ(labels.phase[i].x, 30);
        EXPECT_EQ(labels.phase[i].y, 10 + 30 * i);
    }
    EXPECT_STREQ(labels.units[0].text, "Hz");
    EXPECT_EQ(labels.units[0].x, 980);
    EXPECT_STREQ(labels.units[1].text, "dB");
    EXPECT_STREQ(labels.units[2].text, "deg");
    EXPECT_EQ(labels.units[2].y, 565);

    // A larger step is cut to four characters: -100 stays, -1000 would lose a digit.
    BuildChartLabels(g, 250, labels);
    EXPECT_STREQ(labels.level[0].text, "1000");
    // Row 18 is 14 steps below zero: 14 · 250 = 3500, and "-3500" cut to four characters becomes
    // "-350".
    EXPECT_STREQ(labels.level[18].text, "-350");
}

TEST(ChartTexts, CaptionByOutputLayoutAndChannelNameByPane) {
    const struct {
        int layout;
        const char* caption;
    } captions[] = {
        {0, "Sorvanti Frequency Domain, 8 Outputs"},
        {1, "Sorvanti Frequency Domain, 16 Outputs"},
        {2, "Sorvanti Frequency Domain, 8 Outputs + SPDIF"},
        {3, "Sorvanti Frequency Domain"},
    };
    for (const auto& c : captions) {
        char caption[64];
        BuildPlotCaption(c.layout, caption, sizeof caption);
        EXPECT_STREQ(caption, c.caption);
    }
    // Ten bytes hold nine characters and the terminating zero, so the caption is cut after the
    // space.
    char tiny[10];
    BuildPlotCaption(2, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Sorvanti ");

    const char* const names[] = {"No Channel Selected", "Front-Left", "Center",      "Front-Right", "Rear-Left",
                                 "Subwoofer",           "Rear-Right", "Subwoofer 2", "Side-Left",   "Side-Right"};
    for (int pane = 0; pane <= 9; ++pane) EXPECT_STREQ(ChartChannelName(pane), names[pane]);
    EXPECT_STREQ(ChartChannelName(-1), "No Channel Selected");
    EXPECT_STREQ(ChartChannelName(10), "No Channel Selected");
}

// Within a column of the legend each record is 9 pixels lower than the one before: record 33 is at
// 25 + 9 · 33 = 322. The count starts again at 25 with records 64, 129, 133 and 149, and the
// swatch lies 5 pixels below the text position.
TEST(ChartLegend, EveryGroupHasItsColumnAndRow) {
    const int w = 1000;
    const struct {
        int record;
        const char* text;
        int textX, textY, x1, x2, y;
    } cases[] = {
        {0, "Filter 1 SPL", 890, 25, 950, 975, 30},
        {15, "Filter 16 SPL", 890, 160, 950, 975, 165},
        {16, "Driver 1 SPL", 890, 169, 950, 975, 174},
        {33, "HBT 2 SPL", 890, 322, 950, 975, 327},
        {63, "Final 16 SPL", 890, 592, 950, 975, 597},
        {64, "Filter 1 Phase", 790, 25, 855, 880, 30},
        {81, "Driver 2 Phase", 790, 178, 855, 880, 183},
        {96, "HBT 1 Phase", 790, 313, 855, 880, 318},
        {127, "Final 16 Phase", 790, 592, 855, 880, 597},
        {129, "System SPL", 690, 25, 755, 780, 30},
        {130, "System Phase", 690, 34, 755, 780, 39},
        {133, "HBT + Filter 1 SPL", 65, 25, 145, 170, 30},
        {148, "HBT + Filter 16 SPL", 65, 160, 145, 170, 165},
        {149, "HBT + Filter 1 Phase", 180, 25, 270, 295, 30},
        {164, "HBT + Filter 16 Phase", 180, 160, 270, 295, 165},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Chart_Legend legend;
        ASSERT_TRUE(ChartLegendOf(c.record, w, legend));
        EXPECT_STREQ(legend.text, c.text);
        EXPECT_EQ(legend.textX, c.textX);
        EXPECT_EQ(legend.textY, c.textY);
        EXPECT_EQ(legend.swatchX1, c.x1);
        EXPECT_EQ(legend.swatchX2, c.x2);
        EXPECT_EQ(legend.swatchY, c.y);
        ASSERT_NE(ChartGroupOf(c.record), nullptr);
    }
    // Records between and after the groups have no legend: ChartLegendOf returns false and
    // ChartGroupOf returns null, so a caller must test the pointer before using it.
    for (int record : {128, 131, 132, 165, 169, -1, 170}) {
        Chart_Legend legend;
        EXPECT_FALSE(ChartLegendOf(record, w, legend)) << record;
        EXPECT_EQ(ChartGroupOf(record), nullptr) << record;
    }
    EXPECT_TRUE(ChartGroupOf(70)->phase);
    EXPECT_FALSE(ChartGroupOf(140)->phase);
    EXPECT_TRUE(ChartGroupOf(130)->phase);
}

TEST(ChartPen, TrailerBecomesColourWidthAndStyle) {
    std::vector<float> record(131080, 0.0f);
    // Writes the five pen fields into an otherwise zero curve record and reads the pen back; green
    // and blue follow red directly.
    auto pen = [&](float red, float green, float blue, float width, float style) {
        record[Curve_Red_Field] = red;
        record[Curve_Red_Field + 1] = green;
        record[Curve_Red_Field + 2] = blue;
        record[Curve_Width_Field] = width;
        record[Curve_Style_Field] = style;
        return ChartPenOf(record.data());
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Red is the low byte and blue the third, so 255, 128, 0 becomes 0x0080FF. Colours are cut
    // toward zero and then reduced to 8 bits: 263 gives 7 and -1 gives 255. Numbers far beyond the
    // int range, and values that are not numbers, must end as 0 for colour and width. Styles 0 and
    // 1 both mean solid.
    const struct {
        float red, green, blue, width, style;
        uint32_t colour;
        int penWidth;
        Chart_Pen_Style penStyle;
    } cases[] = {
        {255, 128, 0, 2, 1, 0x0080FFu, 2, Chart_Pen_Style::Solid},
        {12.9f, 0, 1, 3.7f, 0, 0x01000Cu, 3, Chart_Pen_Style::Solid},   // truncated
        {263, 512, 0, 1, 2, 0x000007u, 1, Chart_Pen_Style::Dotted},    // low 8 bits
        {-1, 0, 0, 1, 3, 0x0000FFu, 1, Chart_Pen_Style::Dashed},
        // From a hostile preferences file: 2^31, INT_MIN and beyond the int range
        {2147483648.0f, -2147483648.0f, 1, 1, 1, 0x010000u, 1, Chart_Pen_Style::Solid},
        {8589934592.0f, 0, 0, 8589934592.0f, 8589934594.0f, 0, 0, Chart_Pen_Style::Solid},
        {1e30f, nan, -1e30f, 1e30f, nan, 0, 0, Chart_Pen_Style::Solid},
        {0, 0, 0, 1, 4, 0, 1, Chart_Pen_Style::Solid},    // a style outside 0..3 draws solid
        {0, 0, 0, 1, -2, 0, 1, Chart_Pen_Style::Solid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.red);
        const Chart_Pen p = pen(c.red, c.green, c.blue, c.width, c.style);
        EXPECT_EQ(p.colour, c.colour);
        EXPECT_EQ(p.width, c.penWidth);
        EXPECT_EQ(p.style, c.penStyle);
    }
}

TEST(ChartDegenerate, AOnePixelClientAndAnAllZeroStoreDrawNothingAndDoNotFault) {
    for (int size : {0, 1}) {
        const Chart_Geometry g = MakeChartGeometry(size, size, Default_Start, Default_Stop);
        Chart_Grid grid;
        BuildChartGrid(g, grid);
        Chart_Labels labels;
        BuildChartLabels(g, 5, labels);
        // With a client this small the two clamp limits cross: the top one is 19 and the bottom
        // one size - 21, which is -20 for one pixel. The bottom one wins, so a caller gets a
        // negative y and not 19.
        EXPECT_EQ(SplToY(g, 5, 0.0f), size - 21);
        EXPECT_EQ(PhaseToY(g, 0.0f), size - 21);
        const std::vector<float> zeros(131080, 0.0f);
        std::vector<Chart_Point> points(16);
        // Axes never built: every bin and column at 0 Hz, so no column lies above a bin.
        EXPECT_EQ(TraceChartCurve(g, 5, false, zeros.data(), zeros.data(), 4097, zeros.data(), points.data(), 16),
                  0);
        const Chart_Pen pen = ChartPenOf(zeros.data());
        EXPECT_EQ(pen.colour, 0u);
        EXPECT_EQ(pen.width, 0);
        EXPECT_EQ(pen.style, Chart_Pen_Style::Solid);
    }
    // A geometry for indexes the preferences never keep uses the start-up range.
    const Chart_Geometry g = MakeChartGeometry(800, 400, 9, -1);
    EXPECT_EQ(g.f0, 10.0f);
    EXPECT_EQ(g.f1, 50000.0f);
}

}  // namespace

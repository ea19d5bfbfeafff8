// Where the impulse-response windows put their curves, labels and legends, and the cursor.
#include "engine/ir_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/ir_design.h"

namespace {

// C++ leaves the cast of NaN, infinity or an oversized float to int undefined, so the clamp has to
// come first. A value of 1 stands 6 rows of 20 pixels above the centre line at 200, so 0.5 lands
// at 200 - 0.5 * 120 = 140.
TEST(IrPlot, CurvesAreClampedBeforeTruncation) {
    const Ir_Plot plot = MakeIrPlot(1080, 400, 1000, 6);   // r = 20, g = 120, sx = 1
    EXPECT_EQ(IrTapY(plot, 0.0f, 0), 200);
    EXPECT_EQ(IrTapY(plot, 0.5f, 0), 140);
    struct Case { float h; int log; int y; };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN fails every ordered comparison, so where it ends depends on how the clamp is written; it
    // has to join the huge negative values on the lower line.
    for (const Case c : {Case{1e30f, 0, 19}, Case{-1e30f, 0, 377}, Case{NAN, 0, 377}, Case{inf, 0, 19},
                         Case{1.0f, 1, 40}, Case{0.0f, 1, 377}, Case{NAN, 1, 377}, Case{1e30f, 1, 19}}) {
        EXPECT_EQ(IrTapY(plot, c.h, c.log), c.y) << c.h << " log " << c.log;
    }
    // Windows have their own lower line.
    EXPECT_EQ(IrWindowY(plot, 1.0f), 40);
    EXPECT_EQ(IrWindowY(plot, -5.0f), 379);
    EXPECT_EQ(IrWindowY(plot, NAN), 379);
    // 5000 / 120 times the gain of 120 is 5000, yet the curve moves by half a pixel: measured
    // values are drawn at 1/10000 of the tap scale. The 199.5 is cut to 199, not rounded.
    EXPECT_EQ(IrMeasuredY(plot, 5000.0f / 120.0f, 0), 199);   // 200 - 0.5
}

TEST(IrPlot, TimeAxisAndBlockMarks) {
    // With a time scale of 4,110 the mark of frame 4,096 lies at 60 + 4096 (W - 80)/4110.
    const Ir_Plot plot = MakeIrPlot(900, 500, 4110, 6);
    EXPECT_DOUBLE_EQ(IrFrameX(plot, 4096), 60 + 4096.0 * 820 / 4110);
    Ir_Label top{}, bottom{};
    // Mark 8 with blocks of 512 is frame 4096, and 4096 / 44100 s is 92.88 ms. The mark's x of
    // 877.2 is cut to 877 before the 2 pixels are added.
    IrBlockMarkLabels(plot, 8, 512, 44100.0f, top, bottom);
    EXPECT_STREQ(top.text, "P8");
    EXPECT_STREQ(bottom.text, "92.9ms");
    EXPECT_EQ(top.x, int(60 + 4096.0 * 820 / 4110) + 2);
    EXPECT_EQ(bottom.y, 460);
    // A time scale below 1 counts as 1; a window of 80 pixels or less draws nothing.
    EXPECT_DOUBLE_EQ(MakeIrPlot(900, 500, 0, 6).pixelsPerFrame, 820.0);
    EXPECT_TRUE(IrXDrawn(plot, 879.9));
    EXPECT_FALSE(IrXDrawn(plot, 880.0));
    // At width 80 the scale is 0 and all frames fall on x = 60, which is also the excluded right
    // edge W - 20. At width 50 the plain formula would put frame 100000 at 60 - 3000, left of the
    // edge at 30, so a test against the right edge alone would let it through.
    for (const int width : {80, 50}) {
        const Ir_Plot narrow = MakeIrPlot(width, 500, 1000, 6);
        for (const int n : {0, 1, 1000, 100000}) EXPECT_FALSE(IrXDrawn(narrow, IrFrameX(narrow, n))) << width;
    }
}

TEST(IrPlot, RowLabelsAreCutToFourCharacters) {
    const Ir_Plot plot = MakeIrPlot(900, 400, 1000, 6);   // r = 20
    Ir_Label label{};
    IrRowLabel(plot, 0, true, 30, label);
    EXPECT_STREQ(label.text, "90");
    EXPECT_EQ(label.y, 10);
    // Row 18 lies at 19 * 20 = 380, its label 10 pixels higher. With 10 dB a row, -170 here puts 0
    // dB on row 1 at y = 40, where IrTapY draws a log tap of 1.
    IrRowLabel(plot, 18, false, 5, label);
    EXPECT_STREQ(label.text, "-170");
    IrRowLabel(plot, 18, true, 30, label);
    EXPECT_STREQ(label.text, "-90");
    EXPECT_EQ(label.y, 370);
}

TEST(IrPlot, TemporalMaskCurves) {
    const Ir_Plot plot = MakeIrPlot(1080, 400, 1000, 6);
    Temporal_Mask mask{};
    ASSERT_TRUE(TemporalMaskOf(0, 1, mask));
    const double r = 20;
    // The exponent of curve 1 rises with the frame: at frame 1 it is about -10.75 and the last
    // term is 0.03 pixels, at frame 2048 it is +5.24 and the term is near 300,000. Curve 3 decays
    // instead.
    const double y1 = 21 + 6 * r - 80 * r * std::exp(-(2.69 * 512 - 1) * 4 / 512.0);
    EXPECT_EQ(IrMaskY(plot, mask, 1, 512, 1.0f), int(y1));
    const double y3 = 21 + 8 * r - 7 * r * std::exp(-100.0 / (512 * 1.8));
    EXPECT_EQ(IrMaskY(plot, mask, 3, 512, 100.0f), int(y3));
    // Far along curve 1 the exponential grows beyond the plot: the clamp line.
    EXPECT_EQ(IrMaskY(plot, mask, 1, 512, 2048.0f), 19);
}

TEST(IrPlot, CursorFollowsTheMouseAndTheArrowKeys) {
    const int b = 512;
    int index = 77;
    // x = 60 + 410 with W - 80 = 820 and a time scale of 1000: (410 * 2000) / 820 = 1000.
    EXPECT_TRUE(IrCursorFromMouse(470, 1000, 900, b, index));
    // The index advances by two per frame: x = 470 is the middle of the axis, frame 500 of 1000.
    EXPECT_EQ(index, 1000);
    EXPECT_FALSE(IrCursorFromMouse(20, 1000, 900, b, index));   // left of the plot: no read-out
    // A refused position still writes the index, here about -97. In the next case W - 80 is 0,
    // there is nothing to divide by, and the caller's value stays.
    EXPECT_LT(index, 0);
    index = 77;
    EXPECT_FALSE(IrCursorFromMouse(470, 1000, 80, b, index));   // no plot width: nothing at all
    EXPECT_EQ(index, 77);
    EXPECT_TRUE(IrCursorFromMouse(470, 0, 900, b, index));      // time scale 0 counts as 1
    EXPECT_EQ(index, 1);
    // Large positions do not overflow: 65,000 pixels at the largest time scale.
    EXPECT_FALSE(IrCursorFromMouse(65000, 33000, 900, b, index));
    // 64940 * 66000 is about 4.29e9, twice the largest 32-bit int, so the product needs 64 bits.
    EXPECT_EQ(index, int((65000LL - 60) * 2 * 33000 / 820));

    struct Step { int from, step, to; };
    // The step is added first, then the sum is held to 0..16 * b + 30, here 0..8222. So -40 + 1
    // gives 0: one key press brings back a cursor that was left of the plot.
    for (const Step s : {Step{0, -1, 0}, Step{-40, 1, 0}, Step{5, -1, 4}, Step{16 * b + 30, 1, 16 * b + 30},
                         Step{16 * b + 29, 1, 16 * b + 30}, Step{99999, 1, 16 * b + 30}}) {
        EXPECT_EQ(IrCursorStep(s.from, s.step, b), s.to) << s.from;
    }
}

TEST(IrPlot, SplAxisLabelsAndPlacement) {
    const Ir_Spl_Plot plot = MakeIrSplPlot(900, 400);
    Ir_Spl_Axis axis{};
    BuildIrSplAxis(plot, axis);
    EXPECT_EQ(axis.lineCount, 52);   // 0.5..0.9, five decades of nine, 100k and 200k
    std::string texts;
    for (int i = 0; i < axis.labelCount; ++i) texts += std::string(axis.labels[i].text) + " ";
    EXPECT_EQ(texts,
              "0.5 0.6 0.7 0.8 0.9 1.0 2.0 3.0 4.0 5.0 6.0 8.0 10 20 30 40 60 80 100 200 300 400 600 "
              "1k 2k 3k 4k 6k 8k 10k 20k 30k 40k 50k 60k 80k 100k 200k ");
    // 0.51 Hz sits at x = 60 and 0.51 x 538,509.8 Hz at W - 20.
    const double a = 820 / std::log10(538509.8039215687), c = 60 - a * std::log10(0.51);
    EXPECT_EQ(axis.lineX[14], int(a * std::log10(10.0) + c));      // the line of 10 Hz
    EXPECT_EQ(axis.labels[12].x, int(a * std::log10(10.0) + c - 1));
    EXPECT_EQ(axis.labels[12].y, 385);
    EXPECT_NEAR(a * std::log10(0.51 * 538509.8039215687) + c, 880.0, 1e-9);

    EXPECT_EQ(IrSplGridX(plot, 3100), 880);
    EXPECT_EQ(IrSplGridX(plot, 1550), 470);
    // Levels take 10 dB a row of 20 pixels, so -70 dB lies seven rows below 0 dB. Phase takes 20
    // degrees a row, from 180 on row 0 to -180 on row 18.
    EXPECT_EQ(IrSplLevelY(plot, 0.0f), 60);      // row 2
    EXPECT_EQ(IrSplLevelY(plot, -70.0f), 200);   // row 9
    EXPECT_EQ(IrSplLevelY(plot, NAN), 379);
    EXPECT_EQ(IrSplPhaseY(plot, 180.0f), 20);
    EXPECT_EQ(IrSplPhaseY(plot, 1e30f), 19);
    Ir_Label db{}, degrees{};
    IrSplRowLabels(plot, 18, db, degrees);
    EXPECT_STREQ(db.text, "-160");
    EXPECT_STREQ(degrees.text, "-180");
    EXPECT_EQ(degrees.x, 30);
}

TEST(IrPlot, HideLevelsNamesAndLegends) {
    EXPECT_FALSE(IrShowsPhase(0));
    EXPECT_TRUE(IrShowsPhase(7));
    EXPECT_EQ(IrHideLevel(0), -60.0f);   // the designer's driver phase
    EXPECT_EQ(IrHideLevel(1), -70.0f);
    EXPECT_EQ(IrHideLevel(7), -140.0f);
    EXPECT_EQ(IrHideLevel(8), -160.0f);
    // No level is less than minus infinity, so a comparison with this threshold hides nothing.
    EXPECT_EQ(IrHideLevel(9), -std::numeric_limits<float>::infinity());
    EXPECT_STREQ(Ir_Hide_Level_Names[0], "NONE");
    EXPECT_STREQ(Ir_Hide_Level_Names[7], "-140dB");
    EXPECT_STREQ(IrWindowTypeName(6), "Hanning");
    EXPECT_STREQ(IrWindowTypeName(9), "Cosine^9");
    EXPECT_STREQ(IrWindowTypeName(10), "?");
    EXPECT_STREQ(IrWindowTypeName(-1), "?");

    Ir_Legend legend{};
    // Candidate 48 of method 1 is 1024 / 2 + 48 * 1024 / 32 = 2048. Method 0 ignores the block
    // size: candidate 5 is 256 + 5 * 16 = 336.
    IrCandidateLegend(48, 1, 1024, 900, legend);
    EXPECT_STREQ(legend.text, "Opt = 2048 ");
    EXPECT_EQ(legend.textY, 553);
    EXPECT_EQ(legend.textX, 790);
    EXPECT_EQ(legend.lineY, 558);
    IrCandidateLegend(5, 0, 1024, 900, legend);
    EXPECT_STREQ(legend.text, "Opt = 336 ");
    IrSummaryLegend(2, 1, 336, 6, 1, 900, legend);
    EXPECT_STREQ(legend.text, "Out3, Window 336, Hanning");
    EXPECT_EQ(legend.textX, 350);
    IrSummaryLegend(2, 1, 336, 12, 1, 900, legend);
    EXPECT_STREQ(legend.text, "Out3, Window 336, ?");
    // With a second argument of 0 the length and window type drop out of the text, and the fifth
    // argument picks one of two fixed names.
    IrSummaryLegend(0, 0, 336, 6, 1, 900, legend);
    EXPECT_STREQ(legend.text, "Out1, Wide Window, L-P Mode");
    IrSummaryLegend(15, 0, 336, 6, 0, 900, legend);
    EXPECT_STREQ(legend.text, "Out16, Blackman-Harris Window, L-P Mode");

    char title[128];
    IrKeyTitle(0.5f, 12, 0.0f, title, sizeof title);
    EXPECT_STREQ(title, "Impulse Response Window, Window = 0.500000, Bin = 12, DR = 0.000000");
    IrMouseTitle(1.0f, 3, 7, title, sizeof title);
    EXPECT_STREQ(title, "Impulse Response Window, Window = 1.000000, Bin = 3, X = 7");
}

TEST(IrPlot, CurvePensComeFromTheRecord) {
    // Colours are cut to an integer and keep the low byte: 300.7 gives 300 - 256 = 44, and -1
    // gives 255. NaN and the style 1e20 have no defined cast to int, so they need a result of
    // their own, 0 and Solid.
    std::vector<float> record(Ir_Curve_Floats, 0.0f);
    record[Ir_Curve_Red_Field] = 300.7f;
    record[Ir_Curve_Red_Field + 1] = -1.0f;
    record[Ir_Curve_Red_Field + 2] = NAN;
    record[Ir_Curve_Width_Field] = 2.9f;
    struct Case { float style; Ir_Pen_Style expected; };
    for (const Case c : {Case{0, Ir_Pen_Style::Solid}, Case{1, Ir_Pen_Style::Solid}, Case{2, Ir_Pen_Style::Dotted},
                         Case{3, Ir_Pen_Style::Dashed}, Case{1e20f, Ir_Pen_Style::Solid}}) {
        record[Ir_Curve_Style_Field] = c.style;
        const Ir_Curve_Pen pen = IrCurvePenOf(record.data());
        EXPECT_EQ(pen.style, c.expected) << c.style;
        EXPECT_EQ(pen.red, 44);
        EXPECT_EQ(pen.green, 255);
        EXPECT_EQ(pen.blue, 0);
        EXPECT_EQ(pen.width, 2);
    }
}

}  // namespace

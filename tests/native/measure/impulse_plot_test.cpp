// The impulse-response plot's arithmetic: geometry and labels, the marker from clicks and
// keys, scrolling, the display copies of the view, the distance and the LED meter.
#include "measure/impulse_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ImpulsePlot, GeometryOfAThousandByFiveHundredClient) {
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(1000, 500);
    EXPECT_EQ(g.sx, 920);
    EXPECT_EQ(g.dy, 25);   // (500 - 40) / 18 = 25.5, truncated
    EXPECT_EQ(ImpulseGridRowY(g, 1), 45);
    EXPECT_EQ(ImpulseGridRowY(g, 17), 445);
    EXPECT_EQ(ImpulseZeroLineY(g), 245);
    EXPECT_EQ(ImpulseGridColumnX(g, 1), 83);    // 0.025 * 920 + 60
    EXPECT_EQ(ImpulseGridColumnX(g, 39), 957);  // 897 + 60
    EXPECT_EQ(ImpulseCurveX(g, 0), 60);
    EXPECT_EQ(ImpulseCurveX(g, 1999), 979);     // 919.54 + 60
    // The 41 time labels stand just left of each 50-sample grid line.
    EXPECT_EQ(ImpulseTimeLabelX(g, 0), 50);
    EXPECT_EQ(ImpulseTimeLabelX(g, 40), 970);   // 2001 * 0.46 + 50 = 970.46
}

TEST(ImpulsePlot, LabelsReadMillisecondsFromTimeZeroAndLevelsDownFrom180) {
    char text[32];
    const struct {
        int k, offset, rate;
        const char* expected;
    } cases[] = {
        {0, 0, 48000, "-1.0"},        // sample 0 lies 50 samples before time zero
        {1, 0, 48000, "0.0"},
        {40, 0, 96000, "20.3"},       // 1950 samples
        {0, 50000, 44100, "1132.7"},  // the end of the scroll range
    };
    for (const auto& c : cases) {
        ImpulseTimeLabelText(c.k, c.offset, c.rate, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.k << " " << c.offset;
    }
    ImpulseLevelLabelText(0, text, sizeof text);
    EXPECT_STREQ(text, "180");
    ImpulseLevelLabelText(9, text, sizeof text);
    EXPECT_STREQ(text, "0");
    ImpulseLevelLabelText(18, text, sizeof text);
    EXPECT_STREQ(text, "-180");
}

TEST(ImpulsePlot, CurvesAreHeldInsideTheFrame) {
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(1000, 500);
    EXPECT_EQ(ImpulseCurveY(g, 9, 1.0f, 0.0f), 245);     // In and window on the zero line
    EXPECT_EQ(ImpulseCurveY(g, 4, 1.0f, 20.0f), 95);     // one division is 20 units
    EXPECT_EQ(ImpulseCurveY(g, 9, 64.0f, 1.0f), 165);    // zoom 6: 64 x taller
    EXPECT_EQ(ImpulseCurveY(g, 9, 64.0f, 100.0f), 19);   // flattened at the top
    EXPECT_EQ(ImpulseCurveY(g, 9, 64.0f, -100.0f), 479); // and at H - 21
    EXPECT_EQ(ImpulseCurveY(g, 9, 1.0f, std::nanf("")), 479);
    EXPECT_EQ(ImpulseCurveY(g, 9, 1.0f, 1e30f), 19);
}

TEST(ImpulsePlot, NarrowWindowPlotsNothingAndIgnoresClicks) {
    for (int width : {80, 40, 0}) {
        const Impulse_Plot_Geometry g = ImpulsePlotGeometry(width, 400);
        EXPECT_FALSE(ImpulsePlotUsable(g)) << width;
        int marker = 77;
        EXPECT_FALSE(ImpulseMarkerFromClick(g, 0, 60, 100, marker)) << width;
        EXPECT_EQ(marker, 77);
    }
    EXPECT_TRUE(ImpulsePlotUsable(ImpulsePlotGeometry(81, 400)));
}

TEST(ImpulsePlot, ClickSetsTheMarkerInsideThePlotAreaOnly) {
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(1000, 500);
    const struct {
        int x, y;
        bool taken;
        int marker;
    } cases[] = {
        {60, 20, true, 300},      // top-left corner of the plot area
        {520, 200, true, 1300},   // 2000 * 460 / 920
        {981, 479, true, 2302},   // last pixel before the right edge: beyond offset + 2000
        {982, 200, false, 0},     // W - 18
        {59, 200, false, 0},
        {500, 19, false, 0},
        {500, 480, false, 0},     // H - 20
    };
    for (const auto& c : cases) {
        int marker = -5;
        EXPECT_EQ(ImpulseMarkerFromClick(g, 300, c.x, c.y, marker), c.taken) << c.x << "," << c.y;
        EXPECT_EQ(marker, c.taken ? c.marker : -5) << c.x << "," << c.y;
    }
    // Such a marker is not drawn, and the keys leave it until the view covers it.
    EXPECT_EQ(ImpulseMarkerX(g, 2302, 300), -1);
    int marker = 2302;
    EXPECT_FALSE(ImpulseMarkerFromKey(300, -1, marker));
    EXPECT_EQ(marker, 2302);
    EXPECT_TRUE(ImpulseMarkerFromKey(350, -1, marker));
    EXPECT_EQ(marker, 2301);
}

TEST(ImpulsePlot, ArrowKeysStopAtTheViewEdges) {
    const struct {
        int offset, marker, step, expected;
    } cases[] = {
        {100, 100, -1, 100}, {100, 101, -1, 100}, {100, 2100, +1, 2100},
        {100, 2099, +1, 2100}, {0, 50, +1, 51}, {0, 50, 0, 50},
    };
    for (const auto& c : cases) {
        int marker = c.marker;
        EXPECT_TRUE(ImpulseMarkerFromKey(c.offset, c.step, marker));
        EXPECT_EQ(marker, c.expected) << c.offset << " " << c.marker << " " << c.step;
    }
    int before = 99;
    EXPECT_FALSE(ImpulseMarkerFromKey(100, +1, before));
    EXPECT_EQ(before, 99);
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(1000, 500);
    EXPECT_EQ(ImpulseMarkerX(g, 100, 100), 60);
    EXPECT_EQ(ImpulseMarkerX(g, 2100, 100), 980);
}

TEST(ImpulsePlot, ScrollingIsHeldToTheRange) {
    const struct {
        int offset, code, thumb, expected;
    } cases[] = {
        {0, 0, 0, 0},           {100, 0, 0, 50},        {0, 1, 0, 50},
        {1000, 2, 0, 0},        {49000, 3, 0, 50000},   {50000, 1, 0, 50000},
        {7, 4, 31000, 31000},   {7, 5, 70000, 50000},   {7, 5, -3, 0},
        {1234, 8, 0, 1234},     // SB_ENDSCROLL keeps it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImpulseScrollOffset(c.offset, c.code, c.thumb), c.expected) << c.offset << " " << c.code;
}

TEST(ImpulsePlot, ZoomOutsideItsRangeCountsAsNone) {
    for (int z : {0, 3, 6}) EXPECT_EQ(UsableImpulseZoom(z), z);
    for (int z : {-1, 7, 1 << 30}) EXPECT_EQ(UsableImpulseZoom(z), 0);
}

TEST(ImpulsePlot, DisplayCurvesOfTheViewReadZeroOutsideTheArrays) {
    const int n = 3000;
    std::vector<float> ref(n), meas(n), window(n);
    for (int i = 0; i < n; ++i) {
        ref[i] = static_cast<float>(i);
        meas[i] = -static_cast<float>(i);
        window[i] = 1.0f + i;
    }
    std::vector<float> a(Impulse_View_Samples), b(Impulse_View_Samples), w(Impulse_View_Samples);

    // A window that starts inside the view.
    FillImpulseDisplayCurves({ref.data(), meas.data(), window.data(), n, 1500, 10}, a.data(), b.data(), w.data());
    EXPECT_FLOAT_EQ(a[0], 15.0f);
    EXPECT_FLOAT_EQ(b[1], -15.01f);
    EXPECT_FLOAT_EQ(a[1499], 29.99f);
    EXPECT_EQ(a[1500], 0.0f);   // beyond the arrays
    EXPECT_EQ(w[9], 0.0f);
    EXPECT_FLOAT_EQ(w[10], 145.0f);
    EXPECT_FLOAT_EQ(w[11], 290.0f);

    // A window that started before the view: the curve begins inside it.
    FillImpulseDisplayCurves({ref.data(), meas.data(), window.data(), n, 0, -100}, a.data(), b.data(), w.data());
    EXPECT_FLOAT_EQ(w[0], 145.0f * 101.0f);
    // A window start far beyond the arrays reads zeros, not memory past them.
    FillImpulseDisplayCurves({ref.data(), meas.data(), window.data(), n, 0, -2000000}, a.data(), b.data(), w.data());
    for (float v : w) ASSERT_EQ(v, 0.0f);
}

TEST(ImpulsePlot, AcousticDistance) {
    const char speed[11] = "344.00";
    const char none[11] = "0";
    const char delay[11] = "2.5";
    EXPECT_DOUBLE_EQ(AcousticDistanceCm(50, 48000, speed, sizeof speed, none, sizeof none), 0.0);
    // At sample 50 it is the pulse delay times the speed of sound.
    EXPECT_NEAR(AcousticDistanceCm(50, 48000, speed, sizeof speed, delay, sizeof delay), 86.0, 1e-9);
    // 480 samples at 48 kHz: 10 ms.
    EXPECT_NEAR(AcousticDistanceCm(530, 48000, speed, sizeof speed, none, sizeof none), 344.0, 1e-9);
    EXPECT_NEAR(AcousticDistanceCm(0, 96000, speed, sizeof speed, none, sizeof none), -50.0 / 96000 * 34400.0,
                1e-9);
    const char junk[11] = "fast";
    EXPECT_DOUBLE_EQ(AcousticDistanceCm(530, 48000, junk, sizeof junk, none, sizeof none), 0.0);
    char box[64];
    std::snprintf(box, sizeof box, "Acoustical Distance: %.3f cm",
                  AcousticDistanceCm(50, 44100, speed, sizeof speed, none, sizeof none));
    EXPECT_STREQ(box, "Acoustical Distance: 0.000 cm");
}

TEST(ImpulsePlot, LedsLightAtEvenSteps) {
    const struct {
        float level;
        int lit;
    } cases[] = {{-0.1f, 0}, {std::nanf(""), 0}, {0.0f, 1}, {1.99f, 1}, {2.0f, 2},
                 {33.9f, 17}, {34.0f, 18}, {1e9f, 18}};
    for (const auto& c : cases) EXPECT_EQ(LitMlsLeds(c.level), c.lit) << c.level;
}

TEST(ImpulsePlot, TitlesDifferByOneBlank) {
    char a[160], b[160];
    ImpulseWindowTitle(12.345f, -0.5f, 50, 0, false, a, sizeof a);
    ImpulseWindowTitle(12.345f, -0.5f, 50, 0, true, b, sizeof b);
    EXPECT_STREQ(a, "MLS Impulse Response  Ref=12.35, In=-0.50, Bin=50, Scroll [0 - 2000]");
    EXPECT_STREQ(b, "MLS Impulse Response  Ref=12.35, In=-0.50, Bin=50, Scroll[0 - 2000]");
}

}  // namespace

// Where the room equaliser's panes draw: the level scale against its grid, the frequency axis
// and its labels, the impulse pane's time labels, the clamps and the curve pens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "measure/room_eq_plot_geometry.h"

namespace {

// The panes are constants shared by the tests below and differ only in the height they are made
// from.
const Room_Eq_Pane Spl = RoomEqPaneOf(Room_Eq_Spl_Height);
const Room_Eq_Pane Impulse = RoomEqPaneOf(Room_Eq_Impulse_Height);
const Room_Eq_Pane Delay = RoomEqPaneOf(Room_Eq_Delay_Height);

TEST(RoomEqPlotGeometry, LevelScaleAgainstTheGrid) {
    // The threshold at position 70 (0 dB relative to 90 dB) on the 90 dB grid line 7.
    EXPECT_EQ(RoomEqLevelY(Spl, 0.0f), RoomEqGridRowY(Spl, 7));
    // A 10 dB cut two divisions below, 5 dB one.
    EXPECT_EQ(RoomEqLevelY(Spl, -10.0f), RoomEqGridRowY(Spl, 9));
    EXPECT_EQ(RoomEqLevelY(Spl, -5.0f), RoomEqGridRowY(Spl, 8));
    // One position step is 1 dB, a fifth of a division.
    for (int step = -3; step <= 3; ++step)
        EXPECT_EQ(RoomEqLevelY(Spl, static_cast<float>(-step)), static_cast<int>(20 + 7 * Spl.dy + step * Spl.dy / 5));
    // Degrees: 0 on line 9, 20 per division; the delay's 0 ms on line 17, 20 ms per division.
    EXPECT_EQ(RoomEqPhaseY(Spl, 0.0f), RoomEqGridRowY(Spl, 9));
    EXPECT_EQ(RoomEqPhaseY(Spl, 180.0f), RoomEqGridRowY(Spl, 0));
    EXPECT_EQ(RoomEqDelayY(Delay, 0.0f), RoomEqGridRowY(Delay, 17));
    EXPECT_EQ(RoomEqDelayY(Delay, 40.0f), RoomEqGridRowY(Delay, 15));
}

TEST(RoomEqPlotGeometry, ValuesBeyondThePlotAreFlattenedOnItsEdges) {
    // Rows count downwards, so large values stop at 19 and small ones at 339 or, in the lower
    // delay pane, 179. NaN fails ordinary comparisons and must still end on an edge, here the
    // bottom one.
    struct Case { const Room_Eq_Pane* pane; float v; int y; } cases[] = {
        {&Spl, 200.0f, 19}, {&Spl, -200.0f, 339}, {&Spl, NAN, 339},
        {&Delay, -100.0f, 179}, {&Delay, 1e9f, 19},
    };
    for (const Case& c : cases) {
        // The address of the pane chooses the scale, which is why the cases hold pointers and not
        // copies.
        const int y = c.pane == &Spl ? RoomEqLevelY(*c.pane, c.v) : RoomEqDelayY(*c.pane, c.v);
        EXPECT_EQ(y, c.y) << c.v;
    }
    EXPECT_EQ(RoomEqMeasuredY(Impulse, 6, 1000.0f), 19);
    EXPECT_EQ(RoomEqMeasuredY(Impulse, 6, -1000.0f), 179);
}

TEST(RoomEqPlotGeometry, FrequencyAxisGridAndLabels) {
    const Room_Eq_Frequency_Axis axis = RoomEqFrequencyAxis(3, 6);   // 10 Hz .. 50 kHz
    EXPECT_EQ(RoomEqFrequencyX(axis, 10.0), 60);
    // 1840 pixels cover the whole axis, so 280 Hz falls at 60 + 1840 * ln 28 / ln 5000, about
    // 779.9. The tolerance allows for either whole pixel.
    EXPECT_NEAR(RoomEqFrequencyX(axis, 280.0), 780, 1);

    double hz[64];
    const int count = RoomEqGridFrequencies(10.0, hz, 64);
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) {
        char text[16];
        // Lines at 50, 70 and 90 Hz exist in the grid but get no label, so the list of labels is
        // shorter than count.
        if (RoomEqFrequencyLabel(hz[i], text, sizeof text)) labels.push_back(text);
    }
    const std::vector<std::string> expected = {"10", "20", "30", "40", "60", "80", "100", "200"};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(hz[count - 1], 200.0);
    EXPECT_LT(RoomEqFrequencyX(axis, 200.0) - 1, Room_Eq_Plot_Width - 20);

    double fromOne[64];
    const int ones = RoomEqGridFrequencies(1.0, fromOne, 64);
    // 1 to 9, then 10 to 90, then 100 and 200: the step grows tenfold with each decade and the
    // grid stops at 200 Hz.
    EXPECT_EQ(ones, 9 + 9 + 2);
    char text[16];
    EXPECT_FALSE(RoomEqFrequencyLabel(7.0, text, sizeof text));
    EXPECT_FALSE(RoomEqFrequencyLabel(50.0, text, sizeof text));
}

TEST(RoomEqPlotGeometry, BinsLandOnTheFirstGridPointAboveThem) {
    std::vector<float> grid(2000);
    // The i + 1 puts point 0 one step above 10 Hz, at about 10.04 Hz.
    for (int i = 0; i < 2000; ++i) grid[i] = static_cast<float>(10.0 * std::pow(5000.0, (i + 1) / 2000.0));
    EXPECT_EQ(RoomEqPointOfBin(grid.data(), 0.01f), 0);
    EXPECT_EQ(RoomEqPointOfBin(grid.data(), 10.0f), 0);
    // A bin exactly on a point goes to the next one, unlike in RoomEqBinAtOrAbove, where an exact
    // hit counts. Point 781 is the last one given out; a bin that would need point 782 gets -1.
    EXPECT_EQ(RoomEqPointOfBin(grid.data(), grid[0]), 1);
    EXPECT_EQ(RoomEqPointOfBin(grid.data(), grid[780]), 781);
    EXPECT_EQ(RoomEqPointOfBin(grid.data(), grid[781]), -1);
    EXPECT_EQ(RoomEqPointX(0), 60);
    EXPECT_EQ(RoomEqPointX(500), 520);   // 0.92 px per point
}

TEST(RoomEqPlotGeometry, TimeLabelsStandOnePixelLeftOfTheirGridLines) {
    int x = 0;
    char text[16];
    EXPECT_FALSE(RoomEqTimeLabel(-150, 48000, x, text, sizeof text));
    EXPECT_FALSE(RoomEqTimeLabel(0, 48000, x, text, sizeof text));
    for (int s = 0; s <= 1950; s += 50) {
        // The label for sample s is asked for with s + 50, so 50 is the first position with a
        // label and 0 has none.
        ASSERT_TRUE(RoomEqTimeLabel(s + 50, 48000, x, text, sizeof text)) << s;
        EXPECT_EQ(x, RoomEqImpulseGridX(s / 50) - 1) << s;
    }
    RoomEqTimeLabel(1000, 48000, x, text, sizeof text);
    EXPECT_STREQ(text, "20");   // sample 950 at 48 kHz: 19.8 ms
    // Sample 1950 at 96 kHz is 20.3 ms, so the text is rounded to the nearest whole millisecond,
    // as 19.8 is above.
    RoomEqTimeLabel(2000, 96000, x, text, sizeof text);
    EXPECT_STREQ(text, "20");
}

TEST(RoomEqPlotGeometry, ScaleLabelsAreCutToFourCharacters) {
    // The minus sign counts towards the four characters, so -1234 loses its last digit while -180
    // just fits.
    struct Case { double v; const char* text; } cases[] = {{125, "125"}, {-180, "-180"}, {340, "340"}, {-1234, "-123"}};
    for (const Case& c : cases) {
        char text[16];
        RoomEqScaleLabel(c.v, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(RoomEqDelayLabelY(Delay, 0), 170);   // -20 ms at the bottom
    // The label starts 10 pixels above its grid line, which lies at 20 + 7 * dy.
    EXPECT_EQ(RoomEqScaleLabelY(Spl, 7), static_cast<int>(7 * Spl.dy + 10));
}

TEST(RoomEqPlotGeometry, PensFromCurveHeaders) {
    // Styles 0 and 1 both give a solid pen. Values outside 0 to 3, and NaN, give no pen, and the
    // kind in those rows is only a filler that is not compared.
    struct Case { float style; bool made; Room_Eq_Pen_Style kind; } cases[] = {
        {0, true, Room_Eq_Pen_Style::Solid}, {1, true, Room_Eq_Pen_Style::Solid}, {2, true, Room_Eq_Pen_Style::Dotted},
        {3, true, Room_Eq_Pen_Style::Dashed}, {4, false, {}}, {-1, false, {}}, {NAN, false, {}},
    };
    for (const Case& c : cases) {
        // Entries 1 to 3 are the colour parts, entry 4 is the width and entry 5 the style.
        const float header[6] = {1.0f, 10.0f, 20.0f, 30.0f, 2.0f, c.style};
        const Room_Eq_Pen pen = RoomEqPenOf(header);
        EXPECT_EQ(pen.made, c.made) << c.style;
        if (!c.made) continue;
        EXPECT_EQ(pen.style, c.kind);
        EXPECT_EQ(pen.width, 2);
        EXPECT_EQ(pen.red + pen.green + pen.blue, 60);
    }
}

}  // namespace

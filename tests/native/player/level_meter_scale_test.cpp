// Bar heights, overload levels and pens of the level meters.
#include <gtest/gtest.h>

#include <cmath>

#include "player/level_meter_scale.h"

namespace {

// Each threshold belongs to the higher bar: 25637 still gives 0, 25638 gives 5, and the bar grows
// in steps of 5 up to 165. The sign counts, so -5000000 draws no bar.
TEST(LevelMeterScale, InputStepsAtAndJustBelowEachThreshold) {
    const struct {
        float level;
        int height;
    } rows[] = {{0.0f, 0}, {-5000000.0f, 0}, {25637.0f, 0}, {25638.0f, 5}, {30604.0f, 5}, {30605.0f, 10},
                {6752777.0f, 160}, {6752778.0f, 165}, {8388607.0f, 165}};
    for (const auto& r : rows) EXPECT_EQ(InputBarHeight(r.level), r.height) << r.level;
}

TEST(LevelMeterScale, OutputStepsAtAndJustBelowEachThreshold) {
    // Near 1709030400 neighbouring floats lie 128 apart, so subtracting 1 would round back to the
    // threshold itself. nextafter gives the largest value below it, which has to drop one step of
    // 4, from 176 to 172.
    const float first = 1576752.0f, last = 1709030400.0f;
    EXPECT_EQ(OutputBarHeight(0.0f), 0);
    EXPECT_EQ(OutputBarHeight(-1.0f), 0);
    EXPECT_EQ(OutputBarHeight(first), 4);
    EXPECT_EQ(OutputBarHeight(std::nextafter(first, 0.0f)), 0);
    EXPECT_EQ(OutputBarHeight(last), 176);
    EXPECT_EQ(OutputBarHeight(std::nextafter(last, 0.0f)), 172);
    EXPECT_EQ(OutputBarHeight(2147483520.0f), 176);
    EXPECT_EQ(Input_Overload_Level, 7854000.0f);
    EXPECT_EQ(Output_Overload_Level, 2010624000.0f);
}

TEST(LevelMeterScale, PenPrecedenceLastMatchingRoleWins) {
    Output_Roles none{};
    EXPECT_EQ(OutputPen(3, none), Meter_Orange);
    EXPECT_EQ(OutputPen(4, none), Meter_Orange);
    EXPECT_EQ(OutputPen(9, none), Meter_Green);
    // Roles hold output numbers counted from 1, so a role left at 0 matches no output. Output 3 is
    // orange by default, then a bass-feed target, then a CABS sub, and the last of these decides
    // its pen.
    Output_Roles roles{};
    roles.bassFeedTarget1 = 5;
    roles.bassFeedTarget2 = 3;
    roles.cabsSub[0] = 3;
    roles.cabsSub[1] = 12;
    roles.rear[2] = 5;
    roles.rear[3] = 7;
    EXPECT_EQ(OutputPen(5, roles), Meter_Blue) << "bass-feed target and rear: rear";
    EXPECT_EQ(OutputPen(3, roles), Meter_Purple) << "orange, target, CABS sub: CABS sub";
    EXPECT_EQ(OutputPen(12, roles), Meter_Purple);
    EXPECT_EQ(OutputPen(7, roles), Meter_Blue);
    EXPECT_EQ(OutputPen(1, roles), Meter_Green);
    const Meter_Pen ports[8] = {Meter_Green, Meter_Orange, Meter_Green, Meter_Blue,
                                Meter_Magenta, Meter_Blue, Meter_Green, Meter_Green};
    for (int p = 1; p <= 8; ++p) EXPECT_EQ(InputPortPen(p), ports[p - 1]) << p;
}

}  // namespace

#include "platform/axis_labels.h"

#include <gtest/gtest.h>

namespace {

struct Meet_Case {
    Axis_Label_Box a, b;
    bool meet;
};

TEST(AxisLabels, BoxesMeetWhenTheyShareAPixelOrStandCloserThanTheGap) {
    const Meet_Case cases[] = {
        {{0, 0, 10, 6}, {5, 0, 15, 6}, true},     // overlapping
        {{0, 0, 10, 6}, {10, 0, 20, 6}, true},    // touching: "0.50.6"
        {{0, 0, 10, 6}, {11, 0, 20, 6}, true},    // one blank pixel only
        {{0, 0, 10, 6}, {12, 0, 20, 6}, false},   // the gap
        {{12, 0, 20, 6}, {0, 0, 10, 6}, false},   // either order
        {{0, 0, 10, 6}, {0, 6, 10, 12}, false},   // rows one above the other
        {{0, 0, 10, 6}, {3, 5, 8, 9}, true},      // one row of pixels shared
    };
    for (const Meet_Case& c : cases) {
        EXPECT_EQ(AxisLabelBoxesMeet(c.a, c.b, 2), c.meet) << c.b.left << "," << c.b.top;
        EXPECT_EQ(AxisLabelBoxesMeet(c.b, c.a, 2), c.meet) << c.b.left << "," << c.b.top;
    }
}

// A crowded log decade: labels of three 4-px characters every 5 px, then a unit at the right end.
TEST(AxisLabels, ACrowdedScaleDrawsEveryLabelThatClearsTheOnesBeforeIt) {
    Axis_Label_Row row;
    row.Keep({100, 50, 108, 56});   // "Hz"
    bool drawn[24];
    for (int i = 0; i < 24; ++i) drawn[i] = row.Admit({i * 5, 50, i * 5 + 12, 56}, 2);
    // 12 px wide plus a 2-px gap: every third label of a 5-px pitch, until "Hz" at 100..107
    // turns away those from 90 to 105; the one at 110 clears it again.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(drawn[i], (i < 18 && i % 3 == 0) || i == 22) << i;
    EXPECT_EQ(row.Count(), 1 + 6 + 1);
}

TEST(AxisLabels, ARefusedLabelLeavesRoomForTheNext) {
    Axis_Label_Row row;
    EXPECT_TRUE(row.Admit({0, 0, 20, 6}, 2));
    EXPECT_FALSE(row.Admit({10, 0, 30, 6}, 2));
    // measured against the drawn label only, not against the one left out
    EXPECT_TRUE(row.Admit({22, 0, 40, 6}, 2));
}

TEST(AxisLabels, AWiderGapThinsTheScaleFurtherButNeverBelowTheLeast) {
    Axis_Label_Row wide, narrow;
    EXPECT_TRUE(wide.Admit({0, 0, 12, 6}, 4));
    EXPECT_FALSE(wide.Admit({14, 0, 26, 6}, 4));
    EXPECT_TRUE(wide.Admit({16, 0, 28, 6}, 4));
    EXPECT_TRUE(narrow.Admit({0, 0, 12, 6}, 0));
    EXPECT_FALSE(narrow.Admit({13, 0, 25, 6}, 0));   // the least gap still holds
}

TEST(AxisLabels, AFullRowDrawsNothingMore) {
    Axis_Label_Row row;
    int admitted = 0;
    for (int i = 0; i < 200; ++i) admitted += row.Admit({i * 20, 0, i * 20 + 10, 6}, 2);
    EXPECT_EQ(admitted, 128);
    EXPECT_EQ(row.Count(), 128);
}

}  // namespace

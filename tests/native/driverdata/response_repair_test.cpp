// The curve repair after a load: the efficiency test, the level and phase fills and the wrap
// markers, on small curves and on a whole record.
#include "driverdata/response_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/message_box.h"
#include "platform/record_text.h"

namespace {

std::vector<float> Curve(int n, float fill, std::initializer_list<std::pair<int, float>> points) {
    std::vector<float> c(n, fill);
    for (auto [i, v] : points) c[i] = v;
    return c;
}

TEST(LevelRepair, GapsFillByIndexAndEndsHoldTheirValidValue) {
    // 80 at 10, gaps at 11..13, 84 at 14; 1.0 is a gap and 1.0001 is not.
    auto c = Curve(20, 1.0f, {{10, 80.0f}, {14, 84.0f}, {17, 1.0001f}});
    c[5] = 0.5f;
    FillLevelGaps(c.data(), 20);
    const std::vector<float> expected = {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 81, 82, 83, 84};
    for (int i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(c[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(c[15], 84.0f + (1.0001f - 84.0f) / 3.0f);
    EXPECT_FLOAT_EQ(c[17], 1.0001f);
    EXPECT_FLOAT_EQ(c[19], 1.0001f);
}

TEST(LevelRepair, SingleValidPointAndNone) {
    auto only5 = Curve(12, 1.0f, {{5, 70.0f}});
    FillLevelGaps(only5.data(), 12);
    for (float v : only5) EXPECT_EQ(v, 70.0f);
    // Index 0 alone: the trailing search stops at 1 and nothing lies between valid points.
    auto only0 = Curve(6, 1.0f, {{0, 70.0f}, {3, -4.0f}});
    FillLevelGaps(only0.data(), 6);
    EXPECT_EQ(only0, Curve(6, 1.0f, {{0, 70.0f}, {3, -4.0f}}));
    auto none = Curve(6, 1.0f, {{2, 0.25f}});
    FillLevelGaps(none.data(), 6);
    EXPECT_EQ(none, Curve(6, 1.0f, {{2, 0.25f}}));
}

// Offset times rise between ends near the float limits overflows a float.
TEST(LevelRepair, TheGapLineBetweenEndsNearTheFloatLimitsStaysFinite) {
    const float big = 3.4e38f;
    auto level = Curve(8, 1.0f, {{1, 2.0f}, {6, big}});
    FillLevelGaps(level.data(), 8);
    auto phase = Curve(8, 0.0f, {{1, big}, {6, -big}});
    FillPhaseGaps(phase.data(), 8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(std::isfinite(level[i]) && std::isfinite(phase[i])) << i;
        if (i > 1 && i < 7) {
            EXPECT_LT(level[i - 1], level[i]) << i;
            EXPECT_GT(phase[i - 1], phase[i]) << i;
        }
    }
    EXPECT_FLOAT_EQ(level[3], static_cast<float>(2.0 + 2.0 * (big - 2.0) / 5.0));
}

TEST(PhaseRepair, WrapMarkersLetTheGapRunThroughTheTurn) {
    auto c = Curve(16, 20.0f, {{10, -170.0f}, {11, 0.0f}, {12, 0.0f}, {13, 0.0f}, {14, 175.0f}});
    MarkPhaseWraps(c.data(), 16);
    FillPhaseGaps(c.data(), 16);
    EXPECT_EQ(c[10], -179.0f);
    EXPECT_EQ(c[11], 179.0f);
    EXPECT_NEAR(c[12], 177.667f, 1e-3);
    EXPECT_NEAR(c[13], 176.333f, 1e-3);
    EXPECT_EQ(c[14], 175.0f);
    EXPECT_EQ(c[9], 20.0f);

    // Only 150 at index 3: no point below -130 before it, so index 0 is marked.
    auto lone = Curve(8, 0.0f, {{3, 150.0f}});
    MarkPhaseWraps(lone.data(), 8);
    FillPhaseGaps(lone.data(), 8);
    EXPECT_EQ(lone[0], -179.0f);
    EXPECT_EQ(lone[1], 179.0f);
    EXPECT_FLOAT_EQ(lone[2], 164.5f);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(lone[i], 150.0f) << i;
}

TEST(PhaseRepair, MarkerLimitsAndAZeroBetweenValidPhases) {
    // Exactly 130 after a gap sets no marker; exactly -130 is passed over by the search, which
    // then marks the earlier -140 and the point after it.
    auto at130 = Curve(6, 0.0f, {{0, -150.0f}, {3, 130.0f}, {4, 10.0f}, {5, 10.0f}});
    MarkPhaseWraps(at130.data(), 6);
    EXPECT_EQ(at130, Curve(6, 0.0f, {{0, -150.0f}, {3, 130.0f}, {4, 10.0f}, {5, 10.0f}}));
    auto passed = Curve(7, 0.0f, {{1, -140.0f}, {2, -130.0f}, {3, 0.0f}, {4, 170.0f}, {5, 1.0f}, {6, 1.0f}});
    MarkPhaseWraps(passed.data(), 7);
    EXPECT_EQ(passed[1], -179.0f);
    EXPECT_EQ(passed[2], 179.0f);
    EXPECT_EQ(passed[3], 0.0f);
    // A single 0.0 between valid phases lies on their line.
    auto zero = Curve(5, 0.0f, {{0, 10.0f}, {1, 20.0f}, {3, 40.0f}, {4, 50.0f}});
    MarkPhaseWraps(zero.data(), 5);
    FillPhaseGaps(zero.data(), 5);
    EXPECT_EQ(zero[2], 30.0f);
}

class RecordRepair : public testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
        record_ = std::make_unique<Driver_Record>();
        std::memset(record_.get(), 0, sizeof *record_);
        for (float& v : record_->Log_Spl) v = 1.0f;
        for (float& v : record_->Lin_Spl) v = 1.0f;
        record_->Log_Spl[100] = 80.0f;
        record_->Log_Spl[104] = 84.0f;
        record_->Lin_Spl[50] = 90.0f;   // only the first bins came with data
        record_->Lin_Phase[50] = -20.0f;
        record_->Log_Phase[7] = 45.0f;
    }
    std::unique_ptr<Driver_Record> record_;
};

TEST_F(RecordRepair, EfficiencyMustExceedFifty) {
    const std::pair<const char*, int> cases[] = {
        {"50.0", 1}, {"50.01", 0}, {"", 1}, {"abc", 1}, {"90.0", 0}, {"nan", 1}, {"-60", 1},
    };
    for (auto [text, result] : cases) {
        SetUp();
        SetText(record_->Efficiency_Text, text);
        EXPECT_EQ(RepairDriverCurves(*record_, nullptr), result) << text;
        if (result == 1) {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << text;
            EXPECT_EQ(RecordedMessageBoxes()[0].text, "Efficiency Error");
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX MEssage");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
            EXPECT_EQ(record_->Log_Spl[0], 1.0f) << text;
            EXPECT_EQ(record_->Lin_Phase[0], 0.0f) << text;
        } else {
            EXPECT_TRUE(RecordedMessageBoxes().empty()) << text;
        }
    }
}

TEST_F(RecordRepair, AllFourCurvesBecomeCompleteOverTheirWholeLength) {
    SetText(record_->Efficiency_Text, "90.0");
    EXPECT_EQ(RepairDriverCurves(*record_, nullptr), 0);
    EXPECT_EQ(record_->Log_Spl[0], 80.0f);
    EXPECT_FLOAT_EQ(record_->Log_Spl[102], 82.0f);
    EXPECT_EQ(record_->Log_Spl[Log_Grid_Points - 1], 84.0f);
    EXPECT_EQ(record_->Lin_Spl[Bin_Axis_Size - 1], 90.0f);
    EXPECT_EQ(record_->Lin_Phase[Bin_Axis_Size - 1], -20.0f);
    EXPECT_EQ(record_->Log_Phase[Log_Grid_Points - 1], 45.0f);
    EXPECT_EQ(record_->Log_Phase[0], 45.0f);
}

}  // namespace

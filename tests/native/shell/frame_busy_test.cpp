// The busy rule of the menu commands and the start decision.
#include <gtest/gtest.h>

#include <climits>

#include "resources/resource_ids.h"
#include "shell/busy_rules.h"

namespace {

// These ids are refused as soon as either condition holds, a non-zero second argument or a true
// third one, so the test below sets each condition alone and then neither.
constexpr int Refused_While_Busy_Or_Player[] = {
    101, 102, 103, 104, 110, 113, 114, 233, 306, 308, 310, 401, 402, 403, 404, 501, 502, 1102, 1201,
    200, 201, 202, 210, 211, 212, 213, 214, 220, 221, 230, 231, 232, 235, 236, 237, 238, 239};
// For these ids the third argument alone refuses nothing: 106 with (0, true) goes through, while
// 106 with (1, false) is refused.
constexpr int Refused_While_Busy_Only[] = {106, 107, 234, 240, 250};
// Position IR Windows, the items without an action, and ids of MDI children in the window menu.
constexpr int Never_Refused[] = {503, 100, 105, 108, 109, IDM_FIRST_MDI_CHILD, 41, 0, 215, 241, 9999};

}  // namespace

TEST(FrameBusyRule, DesignFileAndToolCommandsWaitForAudioAndPlayers) {
    for (int command : Refused_While_Busy_Or_Player) {
        // The loop shares its checks among many ids, so the trace puts the id at fault into the
        // failure message.
        SCOPED_TRACE(command);
        EXPECT_EQ(CommandBusyRule(command), Busy_Rule::Engine_Or_Player);
        EXPECT_TRUE(CommandRefused(command, 1, false));
        EXPECT_TRUE(CommandRefused(command, 0, true));
        EXPECT_FALSE(CommandRefused(command, 0, false));
    }
}

TEST(FrameBusyRule, ExitAboutAndPlayerModesWaitOnlyForAudio) {
    for (int command : Refused_While_Busy_Only) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CommandBusyRule(command), Busy_Rule::Engine);
        EXPECT_TRUE(CommandRefused(command, 1, false));
        EXPECT_TRUE(CommandRefused(command, 1, true));
        EXPECT_FALSE(CommandRefused(command, 0, true));
    }
}

TEST(FrameBusyRule, OtherIdsAreNeverRefused) {
    // Both conditions are set at once, the strictest case there is. 215 and 241 sit right after
    // the refused ids 214 and 240, so a rule written as a range one id too wide fails here.
    for (int command : Never_Refused) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CommandBusyRule(command), Busy_Rule::None);
        EXPECT_FALSE(CommandRefused(command, 1, true));
    }
}

TEST(FrameStartBranch, AutostartMustBeExactlyOneAndWinsOverPlayerMode) {
    struct Case {
        int autostart, playerMode;
        Start_Branch expected;
    };
    // Autostart counts only at exactly 1, so 2 and -1 read as off. Player mode counts at any
    // non-zero value: {2, 7} and {0, -3} both end in Player, and {1, 1} shows which one wins.
    const Case cases[] = {
        {1, 0, Start_Branch::Autostart}, {1, 1, Start_Branch::Autostart},
        {0, 0, Start_Branch::Normal},    {2, 0, Start_Branch::Normal},
        {-1, 0, Start_Branch::Normal},   {0, 1, Start_Branch::Player},
        {2, 7, Start_Branch::Player},    {0, -3, Start_Branch::Player},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autostart << "/" << c.playerMode);
        EXPECT_EQ(ChooseStartBranch(c.autostart, c.playerMode), c.expected);
    }
}

TEST(FrameStartBranch, FrameFillsTheWorkAreaOrSitsAroundThePlayerDialog) {
    // With player mode 0 the position 400/300 is ignored and the frame gets the whole 1600 by 970
    // area.
    const Frame_Rect full = StartFrameRect(0, 400, 300, 1600, 970);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1600);
    EXPECT_EQ(full.height, 970);

    // Any non-zero mode, negative ones included, puts the frame 5 left of and 75 above the given
    // position: 400 - 5 = 395 and 300 - 75 = 225.
    for (int playerMode : {1, 5, -1}) {
        const Frame_Rect small = StartFrameRect(playerMode, 400, 300, 1600, 970);
        EXPECT_EQ(small.x, 395);
        EXPECT_EQ(small.y, 225);
        EXPECT_EQ(small.width, 290);
        EXPECT_EQ(small.height, 525);
    }
}

TEST(FrameStartBranch, ADamagedPlayerPositionNeverOverflows) {
    // The rows walk across the limit. INT_MIN + 5 less 5 is INT_MIN exactly, INT_MIN + 4 would
    // fall below it and stays at INT_MIN, and INT_MIN + 6 gives INT_MIN + 1. A plain int
    // subtraction would be undefined for the first two rows.
    const struct {
        int x, y, expectedX, expectedY;
    } cases[] = {
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MIN + 4, INT_MIN + 74, INT_MIN, INT_MIN},
        {INT_MIN + 5, INT_MIN + 75, INT_MIN, INT_MIN},
        {INT_MIN + 6, INT_MIN + 76, INT_MIN + 1, INT_MIN + 1},
        {INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX - 75},
        {0, 0, -5, -75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
        const Frame_Rect small = StartFrameRect(1, c.x, c.y, 1600, 970);
        EXPECT_EQ(small.x, c.expectedX);
        EXPECT_EQ(small.y, c.expectedY);
        EXPECT_EQ(small.width, Player_Frame_Width);
        EXPECT_EQ(small.height, Player_Frame_Height);
    }
}

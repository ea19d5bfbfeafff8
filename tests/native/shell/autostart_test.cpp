// The autostart chain's table walked as the frame walks it, and the name kept of a project path.
#include "shell/autostart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/play_protocol.h"
#include "resources/resource_ids.h"

namespace {

// The buttons pressed from the load on, Play included, as the frame's timers would press them.
std::vector<int> PressesOf(int32_t systemConfig) {
    std::vector<int> presses;
    // The load timer only leads into the chain and presses nothing itself, so the list starts with
    // the timer after it.
    int timer = NextAutostartTimer(Autostart_Load_Timer, systemConfig);
    // The limit of 20 keeps a chain that loops back from hanging the test. The longest one
    // expected below has 10 presses.
    while (timer != 0 && presses.size() < 20) {
        presses.push_back(AutostartButton(timer));
        timer = NextAutostartTimer(timer, systemConfig);
    }
    return presses;
}

constexpr int FL = IDC_FRONT_LEFT, C = IDC_CENTRE, FR = IDC_FRONT_RIGHT, RL = IDC_REAR_LEFT, RR = IDC_REAR_RIGHT,
              S = IDC_SUB, S2 = IDC_SUB_2, SL = IDC_SIDE_LEFT, SR = IDC_SIDE_RIGHT, P = IDC_PLAY;

TEST(AutostartChain, EveryConfigurationPressesItsChannelsInOrderThenPlay) {
    // Configurations outside 0 to 6 have no chain at all: not even Play is pressed.
    const struct {
        int32_t config;
        std::vector<int> presses;
    } cases[] = {
        {0, {FL, FR, P}},
        {1, {FL, C, FR, RL, S, RR, P}},
        {2, {FL, FR, RL, RR, P}},
        {3, {FL, C, FR, RL, S, S2, RR, P}},
        {4, {FL, C, FR, SL, SR, RL, S, S2, RR, P}},
        {5, {FL, C, FR, SL, SR, RL, S, S2, RR, P}},
        {6, {FL, FR, S, S2, P}},
        {7, {}},
        {-1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PressesOf(c.config), c.presses) << "System_Config " << c.config;
}

TEST(AutostartChain, PlayAndTimersOutsideTheChainEndIt) {
    for (int config = 0; config <= 6; ++config) {
        // A 0 means no further timer. Play ends each chain and an unknown timer starts none,
        // whatever the configuration, while the first press has a successor in each.
        EXPECT_EQ(NextAutostartTimer(Autostart_Play_Timer, config), 0);
        EXPECT_EQ(NextAutostartTimer(10099, config), 0);
        EXPECT_NE(NextAutostartTimer(Autostart_First_Press, config), 0);
    }
    // A button of 0 means there is nothing to press, for the load timer as for one outside the
    // chain.
    EXPECT_EQ(AutostartButton(Autostart_Load_Timer), 0);
    EXPECT_EQ(AutostartButton(10111), 0);
}

TEST(ProjectName, TakesWhatFollowsTheLastBackslashFromTheSecondCharacterOn) {
    // The result says whether a backslash was found, not whether a name follows it: a path ending
    // in one returns true and empties the name. When none counts, the earlier name is kept.
    const struct {
        const char* path;
        bool taken;
        const char* name;   // after the call, the name having held "before"
    } cases[] = {
        {"C:\\Projects\\Living Room.hif", true, "Living Room.hif"},
        {"**", false, "before"},
        {"Living.hif", false, "before"},
        {"\\Living.hif", false, "before"},   // a '\' at the first character does not count
        {"C:\\Projects\\", true, ""},
        {"a\\b\\", true, ""},
    };
    for (const auto& c : cases) {
        char name[32] = "before";
        EXPECT_EQ(ProjectNameOfPath(c.path, name, sizeof name), c.taken) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST(ProjectName, ALongNameIsCutToTheBuffer) {
    const std::string path = "C:\\" + std::string(40, 'x');
    char name[8];
    // No terminator is left in the buffer, so the one behind the seven characters has to come from
    // the call.
    std::memset(name, '#', sizeof name);
    ASSERT_TRUE(ProjectNameOfPath(path.c_str(), name, sizeof name));
    EXPECT_STREQ(name, "xxxxxxx");
}

}  // namespace

// The autostart chain's button presses and Play, on the real start-up, for loaded projects.
#include "project_frame_fixture.h"

#include <cstring>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "platform/record_text.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/autostart.h"

namespace {

// Each test saves a project to disk, names it in the preferences as the last project and runs the
// chain from a timer id. RunChain gives the timer ids that ran, g_presses the buttons they
// pressed; the two lists differ where a step runs without pressing. Records changed after the save
// must come back from the file, while those changed before it are part of the project.
TEST_F(AutostartTest, AStereoProjectPressesBothChannelsThenPlayAndTakesItsName) {
    const std::string path = SaveProject("Living Room.hif", 0);
    SetText(Pref_Data->Last_Project_File, path.c_str());
    Pane_Records[0]->Element_Count = 0;   // gone from the store, back from the file
    ClearPaneRecord(3);

    EXPECT_EQ(RunChain(Autostart_Load_Timer), (std::vector<int>{10100, 10101, 10103, 10110}));
    // Play's entry carries 3, the same number as the Front Right press before it.
    EXPECT_EQ(g_presses, (std::vector<Press>{{IDC_FRONT_LEFT, 1}, {IDC_FRONT_RIGHT, 3}, {IDC_PLAY, 3}}));
    EXPECT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
    EXPECT_NE(Layout_Windows[1], nullptr) << "the Stereo layout";
    EXPECT_EQ(OpenLayoutCount(), 1);
    EXPECT_STREQ(Loaded_Project_Name, "Living Room.hif");
    EXPECT_EQ(WindowText(Frame_Window), std::string(Base_Title) + " - " + path);
    DeleteFileA(path.c_str());
}

TEST_F(AutostartTest, AFiveTwoProjectPressesItsSevenChannelsInTheChainsOrder) {
    const std::string path = SaveProject("Five.hif", 3);
    SetText(Pref_Data->Last_Project_File, path.c_str());

    // The load, seven channel steps and the Play step: 10107 comes before 10106, so the second sub
    // is pressed ahead of Rear Right.
    EXPECT_EQ(RunChain(Autostart_Load_Timer),
              (std::vector<int>{10100, 10101, 10102, 10103, 10104, 10105, 10107, 10106, 10110}));
    ASSERT_NE(Design_Dialog, nullptr);
    // The index is not always the saved configuration number: 3 opens window 3, but 0 opens window
    // 1.
    EXPECT_NE(Layout_Windows[3], nullptr) << "the 5.2 layout";
    EXPECT_EQ(OpenLayoutCount(), 1);
    // Only the two stereo channels hold a network: the others refuse their check, so no Play.
    EXPECT_EQ(g_presses, (std::vector<Press>{{IDC_FRONT_LEFT, 1},
                                             {IDC_CENTRE, 2},
                                             {IDC_FRONT_RIGHT, 3},
                                             {IDC_REAR_LEFT, 4},
                                             {IDC_SUB, 5},
                                             {IDC_SUB_2, 7},
                                             {IDC_REAR_RIGHT, 6}}));
    EXPECT_EQ(RecordedMessageBoxes().size(), 5u) << "each empty channel said why";
    EXPECT_EQ(WindowText(Frame_Window), std::string(Base_Title) + " - " + path);
    DeleteFileA(path.c_str());
}

TEST_F(AutostartTest, AFailedChannelHoldsBackPlayUntilARunSucceeds) {
    // Cleared before the save, so the file itself holds the empty channel and loading cannot
    // restore it.
    ClearPaneRecord(3);
    const std::string path = SaveProject("Broken.hif", 0);
    SetText(Pref_Data->Last_Project_File, path.c_str());

    // Step 10110 still runs after a failure; only its press of Play is held back.
    EXPECT_EQ(RunChain(Autostart_Load_Timer), (std::vector<int>{10100, 10101, 10103, 10110}));
    EXPECT_EQ(Ids(g_presses), (std::vector<int>{IDC_FRONT_LEFT, IDC_FRONT_RIGHT}));
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u) << "Front Right said why";
    EXPECT_EQ(WindowText(Frame_Window), std::string(Base_Title) + " - " + path);

    // The next run (a profile switch starts at Front Left) with both channels sound plays.
    BuildDefaultStereoSystem();
    g_presses.clear();
    // Starting past 10100 skips the load, which would bring the empty Front Right back from the
    // file.
    EXPECT_EQ(RunChain(Autostart_First_Press), (std::vector<int>{10101, 10103, 10110}));
    EXPECT_EQ(Ids(g_presses), (std::vector<int>{IDC_FRONT_LEFT, IDC_FRONT_RIGHT, IDC_PLAY}));
    DeleteFileA(path.c_str());
}

}  // namespace

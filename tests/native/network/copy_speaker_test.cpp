// Copy Speaker's choices and its plan of loads and saves, played on a small model of the panes.
#include "network/copy_speaker.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Selection = int32_t[Copy_Speaker_Entries];

// Panes 1..9 each hold a network named by a number; the work holds one too.
struct Pane_Model {
    std::array<int, 10> panes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int work = 0;
    void Run(const Selection& selection) {
        Copy_Step steps[Copy_Plan_Room];
        const int count = PlanSpeakerCopy(selection, steps);
        for (int i = 0; i < count; ++i) {
            if (steps[i].save)
                panes[steps[i].pane] = work;
            else
                work = panes[steps[i].pane];
        }
    }
};

std::vector<Copy_Step> Plan(const Selection& selection) {
    Copy_Step steps[Copy_Plan_Room];
    return {steps, steps + PlanSpeakerCopy(selection, steps)};
}

TEST(CopySpeaker, BoxesFollowTheSpeakersNotThePaneNumbers) {
    Selection selection = {};
    selection[CopySpeakerEntryOfBox(4955)] = 1;   // source Subwoofer 2
    selection[CopySpeakerEntryOfBox(4966)] = 1;   // destination Rear Right
    EXPECT_EQ(Plan(selection), (std::vector<Copy_Step>{{false, 7}, {true, 6}}));
    Pane_Model model;
    model.Run(selection);
    EXPECT_EQ(model.panes[6], 7);
    EXPECT_EQ(model.work, 7) << "the source stays in the Work_Network";
}

TEST(CopySpeaker, ASourceIsNeverSavedOntoItselfAndNoSourceCopiesNothing) {
    Selection selection = {};
    selection[0] = selection[9] = 1;   // Front Left to Front Left, as the design dialog starts it
    EXPECT_EQ(Plan(selection), (std::vector<Copy_Step>{{false, 1}}));
    selection[0] = 0;
    EXPECT_TRUE(Plan(selection).empty());
}

TEST(CopySpeaker, WithTwoSourcesTheLaterWinsAndAnEarlierSourceChosenAsDestinationTakesIt) {
    Selection selection = {};
    selection[0] = selection[2] = 1;    // Front Left and Front Right
    selection[9] = selection[13] = 1;   // to Front Left and Subwoofer
    Pane_Model model;
    model.Run(selection);
    EXPECT_EQ(model.panes[5], 3);
    EXPECT_EQ(model.panes[1], 3);
    EXPECT_EQ(model.panes[3], 3);
}

TEST(CopySpeaker, AClickLeavesOneChoiceInItsGroupOnly) {
    Selection selection = {};
    selection[0] = selection[2] = 1;
    selection[9] = 1;
    ChooseCopySpeakerEntry(selection, CopySpeakerEntryOfBox(4958));
    ChooseCopySpeakerEntry(selection, CopySpeakerEntryOfBox(4962));
    ChooseCopySpeakerEntry(selection, CopySpeakerEntryOfBox(4962));   // checked again: stays
    const Selection expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int e = 0; e < Copy_Speaker_Entries; ++e) EXPECT_EQ(selection[e], expected[e]) << e;
    EXPECT_EQ(CopySpeakerEntryOfBox(4959), -1);
    EXPECT_EQ(CopySpeakerEntryOfBox(4969), -1);
    EXPECT_EQ(CopySpeakerEntryOfBox(1), -1);
}

}  // namespace

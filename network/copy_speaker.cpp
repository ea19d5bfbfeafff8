// network/copy_speaker.cpp — the Copy Speaker choices and copy plan.
#include "network/copy_speaker.h"

namespace {

// Holds each of the panes 1..9 once, so two positions never name the same pane and PlanSpeakerCopy
// can tell a source from its own destination by position alone.
constexpr int Box_Panes[Copy_Speaker_Boxes] = {1, 2, 3, 4, 5, 7, 6, 8, 9};

}  // namespace

int CopySpeakerBoxPane(int position) {
    return position >= 0 && position < Copy_Speaker_Boxes ? Box_Panes[position] : 0;
}

int CopySpeakerEntryOfBox(int controlId) {
    if (controlId >= First_Source_Box && controlId < First_Source_Box + Copy_Speaker_Boxes)
        return controlId - First_Source_Box;
    if (controlId >= First_Destination_Box && controlId < First_Destination_Box + Copy_Speaker_Boxes)
        return Copy_Speaker_Boxes + controlId - First_Destination_Box;
    return -1;
}

void ChooseCopySpeakerEntry(int32_t (&selection)[Copy_Speaker_Entries], int entry) {
    if (entry < 0 || entry >= Copy_Speaker_Entries) return;
    // Rounds down to the group's first entry: 12 gives 12 - 3 = 9, so only the destinations 9..17
    // are rewritten.
    const int group = entry - entry % Copy_Speaker_Boxes;
    for (int i = group; i < group + Copy_Speaker_Boxes; ++i) selection[i] = i == entry ? 1 : 0;
}

// With all boxes chosen the plan is 9 loads and 9 * 8 saves, 81 steps, which just fills
// Copy_Plan_Room; a source without another destination still gives its load.
int PlanSpeakerCopy(const int32_t (&selection)[Copy_Speaker_Entries], Copy_Step (&steps)[Copy_Plan_Room]) {
    int count = 0;
    for (int source = 0; source < Copy_Speaker_Boxes; ++source) {
        if (selection[source] != 1) continue;
        steps[count++] = {false, Box_Panes[source]};
        for (int destination = 0; destination < Copy_Speaker_Boxes; ++destination)
            if (selection[Copy_Speaker_Boxes + destination] == 1 && destination != source)
                steps[count++] = {true, Box_Panes[destination]};
    }
    return count;
}

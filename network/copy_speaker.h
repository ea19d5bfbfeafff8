// network/copy_speaker.h — what the Copy Speaker dialog does with its choices: one choice per
// group after a click, the backup that Cancel restores, and the order of loads and saves that
// copies one channel's whole network onto others. Pure.
#pragma once

#include <cstdint>

#include "resources/resource_ids.h"

constexpr int Copy_Speaker_Boxes = 9;                        // per group, in box order
constexpr int Copy_Speaker_Entries = 2 * Copy_Speaker_Boxes;  // sources 0..8, destinations 9..17
constexpr int First_Source_Box = IDC_COPY_FROM_FIRST;         // 4950..4958
constexpr int First_Destination_Box = IDC_COPY_TO_FIRST;      // 4960..4968

// The pane of box position 0..8: the boxes follow the front-to-back order of the speakers,
// not the pane numbers.
int CopySpeakerBoxPane(int position);

// The entry of a check box id, or -1.
int CopySpeakerEntryOfBox(int controlId);

// A click on entry `entry`: it becomes 1 and the other entries of its group 0.
void ChooseCopySpeakerEntry(int32_t (&selection)[Copy_Speaker_Entries], int entry);

struct Copy_Step {
    bool save;   // false: load the pane into the Work_Network; true: save the Work_Network into it
    int pane;    // 1..9
    bool operator==(const Copy_Step&) const = default;
};
constexpr int Copy_Plan_Room = Copy_Speaker_Boxes * Copy_Speaker_Boxes;

// For every chosen source in box order: its load, then a save into every chosen destination in
// box order except the source's own pane. Returns the number of steps.
int PlanSpeakerCopy(const int32_t (&selection)[Copy_Speaker_Entries], Copy_Step (&steps)[Copy_Plan_Room]);

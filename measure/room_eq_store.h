// measure/room_eq_store.h — the room equaliser's recalculation and its stored EQ on the
// working store: Room_Eq_Buffers, the element row of Work_Element_Table, Element_Correction,
// Bin_Axis and Complex_Scratch. Pure: no <windows.h>; the dialog paints afterwards.
#pragma once

// The minimum phase of the average (buffer 32) for work-network slot `element`: into
// Room_Eq_Level_Work and Complex_Scratch[0 .. 16·Block_Frames - 1]. Returns 0; a slot outside
// 0..31, a block outside 512..4096 or an unbuilt bin axis writes nothing.
int ComputeMeasuredMinimumPhase(int element);
// The minimum phase of the EQ (buffer 24) between the slot's From and To, the same way.
// Returns 1 without writing when From >= To, else 0.
int ComputeEqMinimumPhase(int element);

// Average, driver correction, cut, EQ phase, the room's excess phase and group delay into
// Room_Eq_Buffers 24..33 for the element Current_Element and the threshold position
// (threshold = 70 - position). A Current_Element outside 0..31 changes nothing.
void RecalculateRoomEqResults(int thresholdPos);

// "Done": the EQ of the last recalculation into Element_Correction[Current_Element], bins
// 0..65,535 (the magnitude alone when the element says "EQ Amplitude Only").
void StoreRoomEqCorrection();

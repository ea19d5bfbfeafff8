// driverdata/response_repair.h — the repair that follows every driver open and import: the
// four response curves of a record made gap-free, points without data taking the line between
// their valid neighbours (by index), the ends held at the first and last valid value, and
// phase wraps inside a gap marked so that the line does not run through 0. Pure.
#pragma once

#include "driverdata/driver_record.h"

// A level holds data when above 1.0; a phase when it is not exactly 0.0.
constexpr float No_Data_Level = 1.0f;
constexpr float No_Data_Phase = 0.0f;

// The three steps on one curve: leading fill, trailing fill (index 0 not examined) and the
// line across every gap. A curve without any valid point is left as it is.
void FillLevelGaps(float* level, int n);
void FillPhaseGaps(float* phase, int n);
// The wrap markers -179 / +179 written before the phase gaps are filled.
void MarkPhaseWraps(float* phase, int n);

// The whole repair on a record: 1 without touching it when its efficiency is not above 50 dB
// ("Efficiency Error", caption "SX MEssage", owned by `messageOwner`), else 0.
int RepairDriverCurves(Driver_Record& record, void* messageOwner);

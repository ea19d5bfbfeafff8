// measure/room_eq_compute.h — the room equaliser's arithmetic: the average of the measured
// locations, the driver correction folded into it, the cut of the peaks above the threshold,
// the minimum phase of a level curve on the bin axis, the room's excess phase and group
// delay, and the complex correction that "Done" stores. Pure: no <windows.h>; the curve
// stores, the element row and the axis come in as arguments.
#pragma once

#include <cstdint>

#include "driverdata/pane_record.h"
#include "measure/room_eq.h"
#include "platform/dimensions.h"

struct Pen_Entry;

// The degree factors of the room equaliser (rounded on purpose).
constexpr double Room_Eq_Degrees_Per_Radian = 57.288;
constexpr double Room_Eq_Radians_Per_Degree = 0.01745566261695294;
constexpr int Room_Eq_Corrected_Bins = Element_Bins;   // bins a driver correction and "Done" reach
constexpr int Room_Eq_No_Driver = 16;                  // element [7]: no driver correction

// The element's fields as the recalculation reads them (flags: exactly 1.0 is set).
struct Room_Eq_Params {
    float from, to;         // [2], [3] Hz
    int driverChoice;       // [7]: output port - 1 (0..15), or Room_Eq_No_Driver
    float lowSlopeDb;       // [10] projected slope below 12 Hz
    bool amplitudeOnly;     // [12]
    bool scalarAverage;     // [14]
};
// From a row of Work_Element_Table. A driver choice that is not a whole number 0..16 (it may
// come from a project file) counts as none.
Room_Eq_Params RoomEqParamsOf(const float* elementRow);

// The bin axis the integrals run on: its frequencies, the block length B (n = 16·B bins) and
// the block-size index that scales the projected slope.
struct Room_Eq_Axis {
    const float* binHz;   // Bin_Axis_Size entries
    int blockFrames;
    int sxBufferSize;
};
// The integrals need a block of 512..4096 frames (the high tail is fitted from bin n - 4096)
// and a built axis (an unbuilt one is all zeros).
bool RoomEqAxisUsable(const Room_Eq_Axis& axis);

// The last bin at or below `hz` among bins 0..n - 1 (0 when bin 0 already lies above it).
int RoomEqLastBinAtOrBelow(const float* binHz, int n, double hz);

// Average of the measured locations (RoomEqLocationMeasured) into `level`
// (dB - 90) and `phase` (degrees), Bin_Axis_Size entries each; with none they are left as
// they are. Returns how many locations were measured.
int AverageRoomEqLocations(const float* const* buffers, bool scalar, float* level, float* phase);

// The first output element (kind 1) whose port - 1 equals `driverChoice`, searching from slot
// 0 up to the first slot of kind 0 or less, or to the last slot; -1 when none.
int FindRoomEqDriverSlot(const int32_t (*layout)[Layout_Columns], const float (*params)[Element_Param_Count],
                         int driverChoice);
// The average times the driver's correction on bins 0..65,535.
void ApplyRoomEqDriverCorrection(const Complex* correction, float* level, float* phase);

// EQ[k] = T - A[k] where A[k] > T and from < f_k <= to, else 0; the equalised room A + EQ.
// All Bin_Axis_Size bins.
void CutRoomEqPeaks(const float* level, const float* binHz, int threshold, float from, float to, float* eq,
                    float* equalised);

// The minimum phase (radians) of the level curve `level` (dB) on bins 0..n - 1 by the Bode
// gain-phase integral: trapezoids between the bins, straight-line tails in ln ω below bin 0
// (through bins 0 and 10, plus `lowSlopeDb`/6 nepers per unit of ln ω) and above bin n - 1
// (through bins n - 4096 and n - 1). n must be 16·B of a usable axis.
void RoomEqMinimumPhase(const float* level, const float* binHz, int n, float lowSlopeDb, float* phases);

// The two integrals of a recalculation. Each fills `work` (the level curve with its ends
// extended, Curve_Floats entries) and scratch[0..n - 1] with 10^(W/20)·e^(jφ); later entries
// keep what the caller put there, and an unusable axis writes nothing.
// The average: projected below 12 Hz by `lowSlopeDb`, held flat from 498 Hz up. Returns 0.
int MeasuredMinimumPhase(const float* average, const Room_Eq_Axis& axis, float lowSlopeDb, float* work,
                         Complex* scratch);
// The EQ: held flat below `from` and above `to`. Returns 1 without writing when from >= to.
int EqMinimumPhase(const float* eq, const Room_Eq_Axis& axis, float from, float to, float* work, Complex* scratch);

// degrees[k] = the angle of 1 / c[k] in degrees (the negated phase of c).
void ReciprocalAngles(const Complex* c, int count, float* degrees);

// Unwraps `x` into `u`: a step of more than 270 degrees between neighbours moves the rest by
// 360, one turn per step at most.
void UnwrapExcessPhase(const float* x, int count, float* u);
// delay[k] = |9·(u[k+1] - u[k]) / (π·(f[k+1] - f[k]))| for k = 0..count - 2; the last entry is
// left as it is.
void ExcessGroupDelay(const float* u, const float* binHz, int count, float* delay);

// What "Done" stores: 10^(EQ/20) with the EQ phase, or the magnitude alone, on 65,536 bins.
void RoomEqCorrectionOf(const float* eqDb, const float* eqPhaseDegrees, bool amplitudeOnly, Complex* correction);

// One whole recalculation on the curve store, without the painting.
struct Room_Eq_Network {
    const int32_t (*layout)[Layout_Columns];
    const float (*params)[Element_Param_Count];
    const Complex (*correction)[Element_Bins];
};
struct Room_Eq_Recalculation {
    float* const* buffers;     // Room_Eq_Buffers
    Room_Eq_Params params;
    int thresholdPos;          // threshold = 70 - position, dB relative to 90 dB
    Room_Eq_Axis axis;
    Room_Eq_Network network;
    const Pen_Entry* pens;     // Curve_Pens
    float* levelWork;          // Room_Eq_Level_Work
    Complex* scratch;          // Complex_Scratch, Bin_Axis_Size entries at least
};
void RecalculateRoomEqCurves(const Room_Eq_Recalculation& r);

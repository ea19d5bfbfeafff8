// measure/mls_post.h — the "Processing" page's arithmetic on measured responses: five complex
// buffers and a Master Buffer in Post_Buffers, the signed sum, the merge at a frequency, a
// level or a delay added, the baffle diffraction applied, the phase difference of two
// buffers and the copies back into a buffer or the driver record. Every function works on
// the buffers and curves it is given; the page binds them to the working store. Pure.
#pragma once

#include <cstdint>

#include "driverdata/baffle.h"
#include "driverdata/diffraction.h"
#include "driverdata/driver_record.h"
#include "platform/dimensions.h"
#include "shell/preferences.h"

// Buffer numbers as the page's edits take them: 0 the driver record, 1..5 the buffers, 6 the
// Master Buffer. Buffer n lives in the arrays 2n - 2 (real parts) and 2n - 1 (imaginary).
constexpr int Post_Slot_Count = 5;
constexpr int Post_Master_Number = 6;
constexpr int Post_Unwrapped_Array = 12;   // unwrapped phase of the first source, degrees
constexpr int Post_Difference_Array = 13;  // the phase difference, degrees
constexpr int Post_Tag_Field = 131079;

inline int PostRealArray(int number) { return 2 * number - 2; }
inline int PostImagArray(int number) { return 2 * number - 1; }

// The {plus, minus} flags of buffers 1..5; at most one of a pair is 1.
extern int32_t Post_Buffer_Signs[Post_Slot_Count][2];
// The two buffer numbers of the phase difference; not kept with the preferences.
extern char Phase_Diff_First_Text[5];
extern char Phase_Diff_Second_Text[5];

// The refusals, as the page shows them.
extern const char* const Post_Save_Destination_Error;   // "Incorrect SAVE Destination"
extern const char* const Post_Merge1_Error;
extern const char* const Post_Merge2_Error;
extern const char* const Post_Phase1_Error;
extern const char* const Post_Phase2_Error;
extern const char* const Post_Add_Destination_Error;
extern const char* const Post_Baffle_Setup_Error;

// The driver record's curves and the newest measured pair that follows its changes. The two
// newest curves may be null (no measured curve store).
struct Post_Driver_View {
    float* linSpl;      // Bin_Axis_Size levels, dB SPL
    float* linPhase;    // Bin_Axis_Size phases, degrees
    float* logSpl;      // Log_Grid_Points levels on plotGrid
    float* logPhase;
    const float* plotGrid;   // Plot_Frequency_Grid
    float* newestSpl;   // Lin_Spl - 90
    float* newestPhase; // Lin_Phase
};

// Where the newest measured curves of the ring are in Mls_Curve_Buffers for the ring's next
// slots: SPL slot - 1 and phase 9 + slot, curves 0 and 10 while a slot is 0.
struct Newest_Measured_Pair {
    int spl, phase;
};
Newest_Measured_Pair NewestMeasuredPair(int splRingSlot, int phaseRingSlot);

// The driver record's level and phase as the complex pressure relative to 90 dB, and back.
Complex DriverValueToComplex(float linSpl, float linPhase);
void ComplexToDriverValue(Complex z, float& linSpl, float& linPhase);

// SPL = Lin_Spl - 90 and phase = Lin_Phase into the newest measured pair, headers untouched.
void RefreshNewestMeasuredPair(const Post_Driver_View& driver);

// The plus (column 0) or minus (column 1) box of buffer k (1..5): sets its flag and clears
// the other one, or clears its flag when it was set.
void TogglePostSign(int32_t (&signs)[Post_Slot_Count][2], int k, int column);

// "SPL -> Buffer k": the pens into the two headers, the driver record into buffer k (1..5).
void StoreDriverInPostBuffer(float* const* buffers, int k, const Post_Driver_View& driver, const Pen_Entry& splPen,
                             const Pen_Entry& phasePen);
// "Clear Buffer k": every value of both arrays 0, then a white level pen and a dark red
// phase pen.
void ClearPostBuffer(float* const* buffers, int k);
// Toggles the show flag of buffer `number` (1..6) between 1 and 0; true when now shown.
bool TogglePostShow(float* const* buffers, int number);

// "Execute Above -> Master Buffer": the pens into the master's headers and, per bin, the sum
// of (plus - minus) x buffer k as complex values.
void SumPostBuffers(float* const* buffers, const int32_t (&signs)[Post_Slot_Count][2], const Pen_Entry& splPen,
                    const Pen_Entry& phasePen);

// The split bin of a merge at f Hz (raised to 1 Hz when 1 or less).
int MergeSplitBin(float hz, const float* binHz);
// "Merge B": master bins below the split from buffer a, from the split on from buffer b.
const char* MergePostBuffers(float* const* buffers, int a, int b, float hz, const float* binHz);

// "Add dB": to Lin_Spl of the driver record (target 0), or a gain on buffer 1..5 or the
// master (6).
const char* AddPostDb(float* const* buffers, int target, float db, const Post_Driver_View& driver);
// "Add delay": each bin turned by -2 pi f T; the driver record keeps its level.
const char* AddPostDelay(float* const* buffers, int target, float ms, const float* binHz,
                         const Post_Driver_View& driver);
// "Copy Master Buffer To": into buffer 1..5 with the master's pens and shown, or (0) into the
// driver record with its log curves rebuilt on the plot grid.
const char* CopyMasterBuffer(float* const* buffers, int target, const Pen_Entry& splPen, const Pen_Entry& phasePen,
                             const float* binHz, const Post_Driver_View& driver);
// The log curves from the linear ones: each bin at the first grid point above its frequency
// (the last bin reaching a point wins), then the gaps filled by straight lines.
void RebuildDriverLogCurves(const float* binHz, const Post_Driver_View& driver);

// The phase of a complex array in degrees, unwrapped in steps of 360 wherever it jumps by
// more than 300 from one bin to the next.
void UnwrapPostPhase(const float* re, const float* im, float* degrees);
// "Show Phase Difference": array 12 the unwrapped phase of buffer a, array 13 that of a minus
// that of b, brought down by 360 while above 360 (ten times at most).
const char* ShowPostPhaseDifference(float* const* buffers, int a, int b, const Pen_Entry& differencePen);

// "Clear Screen": every buffer back to 1 + 0j with a white level pen, arrays 12..17 zero;
// show flags, widths and styles stay.
void ClearPostScreen(float* const* buffers);

// "Add Diffraction To": the target's own test, then the tests of the geometry in their order.
// A diameter or enclosure size that is not a finite number fails its own test; a driver mode
// outside 0..2 counts as one driver.
const char* CheckPostDiffractionTarget(int target);
int PostDiffractionDriverMode(int driverMode);
const char* CheckPostDiffraction(float diameterCm, float widthCm, float heightCm, int driverMode,
                                 const Baffle_Driver_Slot (&slots)[Baffle_Driver_Slot_Count]);
// Multiplies the target by the diffraction's complex pressure, bin by bin (the driver record
// without the 90 dB offset).
void ApplyPostDiffraction(float* const* buffers, int target, const Complex* pressure, const Post_Driver_View& driver);

// The whole "Add Diffraction To" on explicit inputs: the target's test, the baffle cut into
// edge elements (its own refusal box, then "Front Baffle Setup Error"), the geometry tests,
// then one sweep over the bin axis applied to the target. Each refusal is a box owned by
// `owner` and changes nothing. `busy` (may be null) is told when the long sweep starts (true)
// and ends (false). True when the target changed.
struct Post_Diffraction_Inputs {
    const Baffle_Record* baffle;
    const Driver_Record* driver;   // Diameter_Text, enclosure texts, Driver_Mode, mic distance
    Edge_Table_View tables;
    Diffraction_Settings settings;
    const float* binHz;
    float* driverPositions;        // Baffle_Driver_Positions, or null
    float* enclosureWidthCm;       // Enclosure_Width_Cm, or null
    float* enclosureHeightCm;      // Enclosure_Height_Cm, or null
    void* owner;
    void (*busy)(bool on);
};
bool AddPostDiffraction(const Post_Diffraction_Inputs& in, float* const* buffers, int target,
                        const Post_Driver_View& driver);

// Shows a refusal as the page does: caption "SX Message", warning icon. Null shows nothing.
void ReportPostRefusal(void* owner, const char* message);

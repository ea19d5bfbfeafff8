// measure/room_eq.h — the room equaliser's shared state: the layout of Room_Eq_Buffers, the
// dialog's settings that outlive it, the threshold line, the logarithmic grid of its panes and
// the level work array of the EQ integrals. The locations themselves live in Room_Eq_Buffers
// (measure/measure.h) and survive the dialog. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

constexpr int Room_Eq_Locations = 6;

// Room_Eq_Buffers entries. Curve entries hold one value per bin of Bin_Frequency, then the
// fields of platform/dimensions.h (Curve_Visible_Field .. Curve_Style_Field).
constexpr int Room_Eq_Ref_Ir = 0;          // + location: reference impulse, 3,100 samples x 0.01
constexpr int Room_Eq_Meas_Ir = 6;         // + location: microphone impulse, same scale
constexpr int Room_Eq_Level = 12;          // + location: level, dB - 90
constexpr int Room_Eq_Phase = 18;          // + location: phase, degrees
constexpr int Room_Eq_Eq_Level = 24;       // EQ level, dB (0 or negative)
constexpr int Room_Eq_Eq_Phase = 25;       // EQ phase, degrees
constexpr int Room_Eq_Equalized = 26;      // equalised room, dB - 90
constexpr int Room_Eq_Min_Phase = 27;      // phase of 1 / minimum-phase model of the average
constexpr int Room_Eq_Excess_Phase = 28;
constexpr int Room_Eq_Unwrapped = 29;
constexpr int Room_Eq_Unwrapped_Copy = 30;
constexpr int Room_Eq_Group_Delay = 31;    // excess group delay, ms
constexpr int Room_Eq_Average_Level = 32;  // dB - 90
constexpr int Room_Eq_Average_Phase = 33;  // degrees
constexpr int Room_Eq_Window_Curve = 34;   // the analysis window for display, 2,000 values
constexpr int Room_Eq_Cleared_On_Resize = 34;   // entries 0..33 go when the block size changes

constexpr int Room_Eq_Data_Field = 131079;      // level entries: 1.0 once the location is measured
constexpr int Room_Eq_Ir_Samples = 3100;        // an impulse entry's samples; its fields follow
constexpr int Room_Eq_Window_Samples = 2000;    // entry 34's samples; its show flag follows
constexpr float Room_Eq_Window_Display_Scale = 145.0f;

// True when location 0..5 holds a measurement (its level entry carries the data flag).
bool RoomEqLocationMeasured(const float* const* buffers, int location);

// Settings kept between openings (start-up values in brackets).
extern int Room_Eq_Location;            // 0..5, the location measured and shown [0]
extern int Room_Eq_Threshold_Pos;       // 35..125; threshold = 70 - position, dB re 90 dB [70]
extern int Show_Room_Eq_Phase;          // check boxes read by the SPL pane [1, 1, 1]
extern int Show_Room_Eq_Spl;
extern int Show_Equalized_Room;
extern int Room_Eq_Last_Buffer_Size;    // SX_Buffer_Size at the last opening [0]
extern int Room_Eq_Start_Freq_Index;    // log grid limits of the panes [3 = 10 Hz, 6 = 50 kHz]
extern int Room_Eq_Stop_Freq_Index;

// The threshold per bin, dB relative to 90 dB, refilled by the dialog.
extern int32_t Room_Eq_Threshold_Line[Bin_Axis_Size];
// The logarithmic grid of the SPL and delay panes: point i at 10 x 5000^((i + 1) / 2000) Hz.
constexpr int Room_Eq_Grid_Points = 2000;
extern float Room_Eq_Frequency_Grid[Room_Eq_Grid_Points];
// The level curve the EQ phase integrals work on; zeroed with the locations.
extern float Room_Eq_Level_Work[Curve_Floats];

// The layout width of the level pane, from which the pointer mapping derives.
constexpr int Room_Eq_Plot_Width = 800;

// The reference's correction (dB) and phase (radians) per spectral line of the last location.
extern float Ref_Correction_Db[Bin_Axis_Size];
extern float Ref_Phase_Rad[Bin_Axis_Size];

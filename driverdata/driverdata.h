// driverdata/driverdata.h — shared state of the driver and project data: the working
// variables of the project's moved settings, the edge-table counts kept with the baffle
// model, the records and curves in the working store, and the default fillers that
// start-up calls once each. Pure: no <windows.h>.
//
// The live settings of a project (SX_Sampling,
// System_Config, Volume_Position, SPL_Only_EQ, Hotkey_Output_Texts, KZR_Gain, the timing
// switches and the per-output windows) have no variables of their own: they are used in
// place, as pr_file->tail.<name>.
#pragma once

#include <atomic>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"
#include "resources/resource_ids.h"  // the ids the presets report to the dialog

// Moved settings that live only in projects (the other six, Output_Layout, Inputs_Mode,
// Sample_24Bit_Flag, Preferred_Capture_Device, Preferred_Render_Device and Spare_Device_Int,
// are preferences too: shell/preferences.h).
extern int Bass_Mode;        // 0 standard, 1 KZR, 2 summed, 3 KZR with the CABS bass feed
extern int Lp_Wide_Window;   // 1 wide window, 0 Blackman-Harris window in linear-phase mode
extern int SX_Buffer_Size;   // 0..3, Block_Frames = 512 << SX_Buffer_Size
extern int Ir_Opt_Method;    // 0 Method 1, 1 Method 2

// Counts of the diffraction engine's edge tables, set with the baffle model and carried
// in the driver file's baffle words.
extern int Edge_Element_Count;
extern int Baffle_Segment_Count;

// The diffraction calculator's settings: they last as long as the program and keep their
// values while the dialog is closed, but no file holds them.
extern int Edge_Type;                      // 0 Square, 1 Bevel, 2 Round
extern float Edge_Bevel_A, Edge_Bevel_B;   // bevel sizes a and b, cm
extern float Edge_Round_R;                 // round-over radius r, cm
extern int Directivity_Flag;               // 1: phases include the direct sound's delay
extern int Dipole_Flag;                    // 1: every edge source twice as strong
extern int Show_Phase_Flag;                // 1: the plot window draws the phase curves
extern int Piston_Model;                   // "Piston Model" index 0..12
extern int Picked_Node, Picked_Driver, Picked_Mic;   // what Move mode drags; -1 nothing
extern int Spl_Curve_Slot, Phase_Curve_Slot, Coupling_Curve_Slot;   // next record of each ring
// What the last Plot measured the drivers against: x, y of the four slots, and the enclosure.
extern float Baffle_Driver_Positions[2 * Baffle_Driver_Slot_Count];
extern float Enclosure_Width_Cm, Enclosure_Height_Cm;
// The HBT editor: whether its log curves show the measured phase (1) and the window's client
// size, from its last size message.
extern int Show_Reference_Phase;
extern int Hbt_Plot_Width;
extern int Hbt_Plot_Height;

// The level keys change KZR_Gain in the project while the convolution threads read it:
// both sides go through this reference.
inline std::atomic_ref<float> Live_KZR_Gain(Project_Record* record) {
    return std::atomic_ref<float>(record->tail.KZR_Gain);
}

// Default fillers. Start-up calls them once each, after the working store is allocated and
// Plot_Start_Freq_Index / Plot_Stop_Freq_Index are set, before the preferences file is read:
//   InitDriverRecord(SX_Driver_Data); InitDriverRecord(Current_Driver_Data);
//   InitDiffractionModel(); InitProjectSettings(pr_file);
// Each returns 0.
int InitDriverRecord(Driver_Record* record);
int InitProjectSettings(Project_Record* record);
int InitDiffractionModel();

// What the example presets change in the calculator dialog besides the model: label texts,
// the mode check boxes and the title. The dialog supplies the calls; a null call is skipped.
struct Baffle_Dialog_Sink {
    void* dialog;
    void (*SetLabel)(void* dialog, int controlId, const char* text);
    void (*SetCheck)(void* dialog, int controlId, int checked);
    void (*SetTitle)(void* dialog, const char* title);
};

// "Example 1": the default square with driver 1 at its centre, in Add mode.
// "Example 2": an empty outline to be drawn by hand. Both work on Baffle_Data and set
// Driver_Mode of Current_Driver_Data to 0; neither redraws. Each returns 0.
int LoadBaffleExample1(const Baffle_Dialog_Sink& dialog);
int LoadBaffleExample2(const Baffle_Dialog_Sink& dialog);

// The records and curves in the working store (store/store.h).
extern Project_Record* pr_file;
extern Driver_Record* SX_Driver_Data;
extern Driver_Record* Current_Driver_Data;
extern Baffle_Record* Baffle_Data;
extern float** Diffraction_Plot_Buffers;       // [15] x 131,080 floats
extern Cal_Pair* Mike_Cal_Data;                // 131,072 pairs
extern Cal_Pair* Preamp_Cal_Data;              // 131,072 pairs


// driverdata/record_validation.h — what the readers of project and driver files do with the
// values a file brings in. Values that index a table, size a buffer or are truncated to an
// int are range-checked, and a file that breaks such a rule is refused. The curves and the
// scalars are never refused for their values: every finite number is kept as it is, and a
// value that is not a number or infinite is replaced by the curve's empty data or the
// scalar's value in a fresh record. Pure: no <windows.h>.
//
// Each Check returns 0 when every rule holds, else the number (1, 2, ...) of the first rule
// that fails; the matching RuleName gives the field it checks.
#pragma once

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"

// The enumerated settings of the project tail that index or size something: SX_Sampling, Volume_Position,
// Bass_Mode, Lp_Wide_Window, Inputs_Mode, Output_Layout, Sample_24Bit_Flag, the two
// preferred devices (not negative), SX_Buffer_Size, the three timing settings, Ir_Opt_Method,
// then Output_Window_Type of outputs 1..16 (rules Project_Window_Type_Rule + 0..15).
int CheckProjectSettings(const Project_Settings_Tail& tail);
const char* ProjectSettingRuleName(int rule);
constexpr int Project_Window_Type_Rule = 15;

// Opened_Project_Path and the twenty Hotkey_Output_Texts end in a zero afterwards.
void TerminateProjectTexts(Project_Settings_Tail& tail);

// dr.Sampling 0..2, dr.Buffer_Size 0..3, Driver_Mode 0..3.
int CheckDriverSettings(const Driver_Record& record);
const char* DriverSettingRuleName(int rule);

// The baffle words of a driver record: node count 0..63, edge-element and segment counts
// within the edge tables, a closed flag of 0, 2, 3 or 4, the five nodes and the driver and
// microphone positions on the canvas grid (finite floats that truncate into it).
int CheckBaffleState(const Driver_Record& record);
const char* BaffleStateRuleName(int rule);

// The curves of a driver record with every value that is not a number or infinite replaced
// by empty data: a level of Log_Spl or Lin_Spl by 1.0 dB, a phase of Log_Phase or Lin_Phase
// by 0.0 degrees, an HBT model bin (Log_Hbt_Re/Im, Lin_Hbt_Re/Im) with either part not finite
// by 1 + 0j, a dB or degrees value of Mike_Cal_Copy or Preamp_Cal_Copy by 0.0. The scalars
// take a fresh record's value (InitDriverRecord): dr.Hbt_Distance Default_Hbt_Distance,
// Diffraction_Mic_Distance Default_Diffraction_Mic_Distance, a value of the spare float
// blocks (dr.spare_floats, enclosure_spare_floats, print_spare, plot_spare, mls_spare_floats,
// file_spare) 0.0. Finite values stay bit for bit. Returns how many values were replaced (a
// model bin counts once). Not to be confused with RepairDriverCurves of
// response_repair.h, which fills the gaps of a valid record.
int RepairDriverRecord(Driver_Record& record);

// The same for a pane record: a bin of a driver response or correction with either part not
// finite becomes 1 + 0j, a driver level that is not finite 0.0 dB, and an Element_Table
// parameter that is not finite its value in a cleared record (Cleared_Element_Params).
// Returns how many bins, levels and parameters were replaced.
int RepairPaneRecord(Pane_Record& record);

// The same for the settings tail: a KZR_Gain that is not finite becomes Default_KZR_Gain.
// Returns how many values were replaced.
int RepairProjectSettings(Project_Settings_Tail& tail);

// The one message of a load that repaired values: the path, a blank line, then
// Values_Repaired_Text (caption "SX Message", warning icon, owned by `owner`).
constexpr const char* Values_Repaired_Text = "Values in this file that were not numbers were replaced by empty data.";
void TellValuesRepaired(void* owner, const char* path);

// Every text field of a driver record ends in a zero afterwards.
void TerminateDriverTexts(Driver_Record& record);

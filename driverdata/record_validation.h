// driverdata/record_validation.h — range checks for the values that a project or driver
// file brings in. The file readers use them before a loaded value can index a table, size
// a buffer or be truncated to an int. Pure: no <windows.h>.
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

// The curves of a driver record: the levels (Log_Spl, Lin_Spl and the dB of both calibration
// copies) within Driver_Level_Limit_Db, every phase and HBT model value finite. Returns 1 for
// the first level rule broken, 2 for the first finite rule.
constexpr double Driver_Level_Limit_Db = 1000.0;
int CheckDriverCurves(const Driver_Record& record);

// The complex curves of a pane record: every driver response and correction value finite,
// every driver level within Driver_Level_Limit_Db. Returns 1 for a level, 2 for a curve.
int CheckPaneRecord(const Pane_Record& record);

// Every text field of a driver record ends in a zero afterwards.
void TerminateDriverTexts(Driver_Record& record);

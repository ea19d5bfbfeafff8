// network/network.h — shared state of channel network design: the Work_Network (the one
// working copy of a pane record that the editor, the check and the solver use), the element
// kinds and parameter meanings, and the pane editor's state. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "driverdata/pane_record.h"
#include "platform/dimensions.h"

// Element kinds, layout column [4]. A kind of 0 or less marks an empty slot and ends the list.
constexpr int32_t Kind_Output = 1;   // driver on a sound-card output; terminal 2 at (x, y + 40)
constexpr int32_t Kind_Input = 2;    // input terminal on a sound-card input port; one point
constexpr int32_t Kind_Filter = 3;   // filter or voicing element; terminal 2 at (x + 40, y)
constexpr int32_t Kind_Joint = 4;    // ties wires together; one point
constexpr int32_t Kind_Ground = 5;   // one point
constexpr int32_t Kind_Room_Eq = 6;  // room equaliser; terminal 2 at (x + 40, y)

// Columns of Work_Element_Layout.
constexpr int Layout_X1 = 0;
constexpr int Layout_Y1 = 1;
constexpr int Layout_X2 = 2;
constexpr int Layout_Y2 = 3;
constexpr int Layout_Kind = 4;
constexpr int Layout_Node1 = 5;      // node row of terminal 1, -1 for none
constexpr int Layout_Node2 = 6;      // node row of terminal 2, -1 for none
constexpr int Layout_X3 = 7;         // terminal 3: no kind places it, stays (0, 0)
constexpr int Layout_Y3 = 8;
constexpr int Layout_Move_Flag = 9;  // 1 while the element is being moved
constexpr int Layout_Node3 = 10;     // node row of terminal 3, -1 for none

// Columns of Work_Wires. A wire runs horizontally from (x1, y1) to (x2, y1), then to (x2, y2).
constexpr int Wire_X1 = 0;
constexpr int Wire_Y1 = 1;
constexpr int Wire_X2 = 2;
constexpr int Wire_Y2 = 3;
constexpr int Wire_Move_Code = 4;    // 0 none, 1 start on T1, 2 end on T1, 3 start on T2, 4 end on T2

// Element_Params indices. Ports are taken by truncation toward zero; family, slope and
// by-pass are compared with whole numbers; flags hold 1.0 or 0.0.
constexpr int Param_Input_Port = 0;        // input:  port 1..9 (9 = the KZR phantom port)
constexpr int Param_Output_Port = 1;       // output: port 1..16
constexpr int Param_F1 = 2;                // output, room EQ: lower edge of the EQ band, Hz
constexpr int Param_F2 = 3;                // output, room EQ: upper edge of the EQ band, Hz
constexpr int Param_Family = 4;            // filter: 0..11, Filter_Family_Names
constexpr int Param_Slope = 5;             // filter: 0..9, Filter_Slope_Names
constexpr int Param_Frequency = 6;         // filter: Fo or Fc, Hz
constexpr int Param_Include = 7;           // output: 1.0 = in the plots and the system sum
constexpr int Param_Eq_Driver = 7;         // room EQ: output port - 1 to correct with, 16 = none
constexpr int Param_Bypass = 8;            // filter, room EQ: 1.0 = by-passed
constexpr int Param_Cabs_Delay = 9;        // output: CABS delay, ms (> 0 enables it)
constexpr int Param_Q = 9;                 // filter: Q (family 3) or R (families 8..11)
constexpr int Param_Gain = 10;             // filter: gain in dB (families 3..7)
constexpr int Param_Eq_Low_Slope = 10;     // room EQ: projected slope below 10 Hz, dB
constexpr int Param_Delay = 11;            // output: channel delay; room EQ: added delay; ms
constexpr int Param_Polarity = 12;         // output: 1.0 in phase, -1.0 out of phase
constexpr int Param_Eq_Amplitude_Only = 12;// room EQ: 1.0 = equalise amplitude only
constexpr int Param_Channel_Gain = 13;     // output: channel gain, dB
constexpr int Param_Eq_Spl_Offset = 13;    // room EQ: dB added to the SPL
constexpr int Param_Input_Node = 14;       // input: node of the input terminal (pane painter)
constexpr int Param_Eq_Scalar_Average = 14;// room EQ: 1.0 = scalar average
constexpr int Param_Output_Node = 15;      // output: node of the non-ground terminal (painter)

// Editor_Tool_Mode values.
constexpr int32_t Tool_None = 0;
constexpr int32_t Tool_Draw = 1;
constexpr int32_t Tool_Move = 5;
constexpr int32_t Tool_Wipe_Comp = 6;
constexpr int32_t Tool_Wipe_Wire = 8;

extern const char* const Filter_Family_Names[12];
extern const char* const Filter_Slope_Names[10];

// The Work_Network: the fields of a Pane_Record as separate working variables of the same
// types and sizes. Every table has all 32 slots and all 65,536 bins whatever the counts say.
// A count loaded from a record is limited to 0..32 by the load; node columns and parameters
// come in as stored, so code that indexes with them checks them.
extern int32_t Work_Node_Count;
extern int32_t Work_Wire_Count;
extern int32_t Editor_Tool_Mode;  // 0 none, 1 Draw, 5 Move, 6 Wipe Comp, 8 Wipe Wire
extern int32_t Work_Element_Count;
extern float Work_Element_Table[Max_Elements][Element_Param_Count];
extern int32_t Work_Wires[Max_Wires][Wire_Columns];
extern int32_t Work_Reserved_Grid[32][32];
extern int32_t Work_Nodes[Max_Nodes][Max_Node_Points][2];
extern int32_t Work_Element_Layout[Max_Elements][Layout_Columns];
extern Complex Element_Correction[Max_Elements][Element_Bins];
extern Driver_Response Element_Driver_Response[Max_Elements];
extern char Element_Driver_Names[Max_Elements][Path_Text];
extern char Element_Driver_Paths[Max_Elements][Path_Text];

// The driver open dialog's file name, one for every output element: each Browse starts with
// the last name chosen.
extern char Driver_Browse_Path[Path_Text];

// Pane editor state, all on the UI thread.
extern int32_t Current_Pane;        // channel 1..9 that takes mouse edits, 0 = none
extern int32_t Work_Network_Channel;  // channel whose record the Work_Network holds, 0 = none
extern int32_t Current_Element;     // slot whose dialog is open / last toggled
extern int32_t Palette_Kind;        // kind 1..6 last chosen in the component palette
extern int32_t Placing_Flag;        // a palette element follows the mouse, or a move drag runs
extern int32_t Wiring_Flag;         // a wire is being drawn
extern int32_t Preview_Drawn_Flag;  // the current preview has been drawn once
extern int32_t Preview_Last_Point[2];  // x, y in pane pixels where the preview was last drawn
extern int32_t Wire_Start_Point[2];    // gx, gy in raster units where the wire being drawn starts
extern int32_t Show_Nodes;          // panes draw node numbers
extern int32_t Show_Raster;         // panes draw the 10-pixel raster

// Copy Speaker's choice: entries 0..8 the source channel, 9..17 the destination, 1 = chosen.
extern int32_t Copy_Speaker_Selection[18];

// Owner window of the connectivity warnings (an HWND on Windows); the frame sets it to
// itself when it is created, until then the boxes have no owner.
extern void* Network_Message_Owner;

// The nine pane records and the solver's results in the working store (store/store.h).
extern Pane_Record* Pane_Records[Channel_Count];     // the nine pane records, [pane - 1]
extern Complex* Output_Transfer_Spectra[Output_Spectrum_Slots];   // per output port, 262,144 bins
extern Complex* Output_Phase_Reference[Output_Spectrum_Slots];    // per output port, 262,144 bins
extern Complex* Complex_Scratch;               // 262,144
extern float** Plot_Curves;                    // [170] x 131,080 floats
extern Complex** Output_Filter_Response;       // [16] x 131,074
extern Complex** Output_Final_Response;        // [16] x 131,074


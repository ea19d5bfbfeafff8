// driverdata/globals.cpp — the shared state of driverdata/driverdata.h, at start-up values.
#include "driverdata/driverdata.h"

// These values hold until the preferences or a project overwrite them.
int Bass_Mode = 0;
int Lp_Wide_Window = 1;
// Index 1 stands for 512 << 1 = 1,024 frames.
int SX_Buffer_Size = 1;
int Ir_Opt_Method = 0;

int Show_Reference_Phase = 1;
int Hbt_Plot_Width = 0;
int Hbt_Plot_Height = 0;

int Edge_Element_Count = 0;
int Baffle_Segment_Count = 0;

int Edge_Type = 0;
float Edge_Bevel_A = 10.0f;
float Edge_Bevel_B = 10.0f;
float Edge_Round_R = 10.0f;
int Directivity_Flag = 0;
int Dipole_Flag = 0;
int Show_Phase_Flag = 0;
int Piston_Model = 0;
// The picks start at -1 because 0 would already name the first item.
int Picked_Node = -1;
int Picked_Driver = -1;
int Picked_Mic = -1;
int Spl_Curve_Slot = 0;
int Phase_Curve_Slot = 0;
int Coupling_Curve_Slot = 0;
// Zeroed as static storage, x before y for each slot.
float Baffle_Driver_Positions[2 * Baffle_Driver_Slot_Count];
float Enclosure_Width_Cm = 0.0f;
float Enclosure_Height_Cm = 0.0f;

// Blocks of the working store: store/store.cpp allocates and releases them.
Project_Record* pr_file;
// Null until the store allocates them, so the default fillers must run after that.
Driver_Record* SX_Driver_Data;
Driver_Record* Current_Driver_Data;
Baffle_Record* Baffle_Data;
// A table of row pointers: the rows need storage of their own.
float** Diffraction_Plot_Buffers;
Cal_Pair* Mike_Cal_Data;
Cal_Pair* Preamp_Cal_Data;

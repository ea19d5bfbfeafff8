// driverdata/globals.cpp — the shared state of driverdata/driverdata.h, at start-up values.
#include "driverdata/driverdata.h"

int Bass_Mode = 0;
int Lp_Wide_Window = 1;
int SX_Buffer_Size = 1;
int Ir_Opt_Method = 0;

int Show_Reference_Phase = 1;
int Hbt_Plot_Width = 0;
int Hbt_Plot_Height = 0;

int Edge_Element_Count = 0;
int Baffle_Segment_Count = 0;

// Blocks of the working store: store/store.cpp allocates and releases them.
Project_Record* pr_file;
Driver_Record* SX_Driver_Data;
Driver_Record* Current_Driver_Data;
Baffle_Record* Baffle_Data;
float** Diffraction_Plot_Buffers;
Cal_Pair* Mike_Cal_Data;
Cal_Pair* Preamp_Cal_Data;

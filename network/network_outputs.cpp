// network/network_outputs.cpp — definitions of the solver's per-output results.
#include "network/network_outputs.h"

// Static storage without initialisers, so the tables hold zeros until something writes them; the
// port tables are indexed by port minus 1.
int Output_Polarity[Output_Port_Count];
float Output_Kernel_Delay_Ms[Output_Port_Count];
int Output_Delay_Enabled[Output_Port_Count];
int Output_Delay_Frames[Output_Port_Count];
int Output_Element_Index[Output_Port_Count];
int32_t Input_Output_Routing[Routing_Inputs][Output_Port_Count];

// network/network_outputs.cpp — definitions of the solver's per-output results.
#include "network/network_outputs.h"

int Output_Polarity[16];
float Output_Kernel_Delay_Ms[16];
int Output_Delay_Enabled[16];
int Output_Delay_Frames[16];
int Output_Element_Index[16];
int32_t Input_Output_Routing[10][16];

// network/network_outputs.h — the per-output results of the network check and solver that
// the convolution engine turns into real-time filters. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

extern int Output_Polarity[Output_Port_Count];          // [port - 1]: +1 or -1; 0 until a solve writes it
extern float Output_Kernel_Delay_Ms[Output_Port_Count];  // [port - 1]: channel delay in milliseconds
extern int Output_Delay_Enabled[Output_Port_Count];     // [port - 1]: 1 = the output goes through its CABS delay
extern int Output_Delay_Frames[Output_Port_Count];      // [port - 1]: CABS delay in frames (48 per whole ms)
extern int Output_Element_Index[Output_Port_Count];     // [port - 1]: element slot driving that port, 0 = none
// [input port - 1][output port - 1] = 1 where a channel routes that input to that output;
// rows for ports 1..9, the tenth row always 0.
extern int32_t Input_Output_Routing[Routing_Inputs][Output_Port_Count];

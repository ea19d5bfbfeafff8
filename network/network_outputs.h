// network/network_outputs.h — the per-port results of the network check and the solver that
// the convolution engine reads while it plays. Written only on the UI thread while
// Engine_Running is 0, so the audio threads read them without a lock.
#pragma once

#include <cstdint>

extern int Output_Polarity[16];           // +1 or -1 per output port (index port - 1), 0 before any solve
extern float Output_Kernel_Delay_Ms[16];  // channel delay of the port's output element, ms
extern int Output_Delay_Enabled[16];      // 1 when the CABS delay path is in use
extern int Output_Delay_Frames[16];       // CABS delay in frames, 0..4B
extern int Output_Element_Index[16];      // slot of the element driving the port in the last solved channel
extern int32_t Input_Output_Routing[10][16];  // [input port - 1][output port - 1] = 1 when routed

// engine/globals.cpp — definitions of the engine's shared state (engine/engine.h).
#include "engine/engine.h"

int Block_Pad_Start = 1024;
int Fft_Float_Count = 2048;

std::atomic<float> Master_Gain{0.0f};
std::atomic<float> Output_Gain[Output_Port_Count] = {
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

int Bass_Feed_Source_1 = 1;
int Bass_Feed_Target_1 = 1;
int Bass_Feed_Source_2 = 2;
int Bass_Feed_Target_2 = 2;

std::atomic<int> Spectrum_Bank1_Busy{0};
std::atomic<int> Spectrum_Bank2_Busy{0};
std::atomic<int> Convolve_Bank1_Busy{0};
std::atomic<int> Convolve_Bank2_Busy{0};

int32_t Output_Delay_Fifo[Output_Port_Count][Delay_Fifo_Entries];

int32_t* Render_Block;

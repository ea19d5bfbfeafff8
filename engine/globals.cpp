// engine/globals.cpp — definitions of the engine's shared state (engine/engine.h).
#include "engine/engine.h"

// Gives the state shared across the engine its single definition and starting values. The
// initialisers are constants, so the values stand before any dynamic initialisation runs. Pointers
// start null: the store allocates its blocks, then the layout step aims the engine's arrays into
// the spaces, and those arrays are unusable until both have happened.
int Block_Pad_Start = 1024;
int Fft_Float_Count = 2048;

std::atomic<float> Master_Gain{0.0f};
// An entry missing from this list would not start at 1, so a larger Output_Port_Count needs more
// values here.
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

std::atomic<int> Engine_Running{0};
std::atomic<int> Render_Running{0};

// Blocks of the working store: store/store.cpp allocates and releases them.
float* Output_Kernel_Window[Output_Spectrum_Slots];
Complex* Ir_Work_Spectrum;
float** Ir_Curve_Store;
float** Output_Fir_Table;
float* Kernel_Shift_Buffer;
float* Main_Impulse_Window;
float* Output_Overlap_Tails[Output_Port_Count];
int32_t* Fft_Ip_Work;
// Holds the bit-reversed twiddles and, right behind them, the stage tables of the vectorised
// transform; Fft_Ip_Work[0] tells where the second part begins.
float* Fft_W_Table;
float* Input_Block_Space;
float* Spectrum_History_Space;
float* Block_Spectra_Space;
float* Kernel_Partition_Space;

// The engine's arrays inside the spaces: engine/block_layout.cpp lays them out.
float* Input_Block_Buffers[Input_Block_Count];
// PushInputSpectrum rotates the pointers within a row, so a slot's array changes with each block:
// read it from here rather than computing it from the space.
float* Input_Spectrum_History[Input_Port_Count][History_Row_Slots];
float* Output_Block_Spectra[Output_Port_Count];
float* Output_Kernel_Partitions[Output_Port_Count][Kernel_Partition_Count];
float* Kernel_Scratch;
float* Ir_Driver_Convolution;
float* Ir_Dr_Values;

int Ir_Output = 0;
int Ir_Second_Output = 0;
int Ir_Window_Type = 6;   // Hanning
int Ir_Opt_Start = 256;
int Ir_Opt_Step = 16;
int Ir_Opt_Index = 0;
int Ir_Shown_Candidate = 0;
int Ir_Summary_Output = 0;
int Ir_Curve_Index = 0;
int Ir_Export_Format = 0;
int Ir_Hide_Phase_Index = 0;
int Ir_Longer_Fft = 0;
int Ir_Show_Reference = 1;
int Ir_Time_Scale = 1000;
int Ir_Magnitude_Gain = 6;
int Ir_Show_Temporal_Mask = 0;
int Ir_Show_Minimum_Phase = 0;
int Ir_Log_Scale = 0;
int Ir_Convolve_Driver = 0;
int Ir_From_Mls = 0;
int Ir_Fine_Time_Scale = 0;
char Ir_Offset_Text[Ir_Offset_Chars] = "0";
// Static storage makes each text start empty; the 64 chars include the terminator.
char Ir_Candidate_Texts[Ir_Candidate_Count][64];
char Ir_Summary_Texts[Output_Port_Count][128];

int Ir_Window_Width;
int Ir_Window_Height;
int Ir_Spl_Width;
int Ir_Spl_Height;
int Ir_Cursor_Index;

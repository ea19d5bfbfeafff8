// engine/engine.h — shared state of the real-time convolution engine: block sizes, the
// workers' busy flags, the live gains, the bass-feed outputs, the CABS delay lines and the
// render block. Pure: no <windows.h>; the workers' events live in engine/win32/workers.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "network/axes.h"  // Block_Frames
#include "platform/dimensions.h"

// 2B and 4B, set by the player dialogs together with B (Block_Frames, network/axes.h)
// before the workers start.
extern int Block_Pad_Start;
extern int Fft_Float_Count;

// Live gains: written by the UI thread (volume bar, hot keys) while blocks run.
extern std::atomic<float> Master_Gain;                    // linear master volume
extern std::atomic<float> Output_Gain[Output_Port_Count];  // [output - 1]

// Output numbers 1..16 of the bass feed of Bass_Mode 3; fixed while blocks run.
extern int Bass_Feed_Source_1;
extern int Bass_Feed_Target_1;
extern int Bass_Feed_Source_2;
extern int Bass_Feed_Target_2;

// Completion flags of the four workers: the producer sets 1, the worker clears it (release)
// after its last write of the block, the producer spins on it (acquire).
extern std::atomic<int> Spectrum_Bank1_Busy;
extern std::atomic<int> Spectrum_Bank2_Busy;
extern std::atomic<int> Convolve_Bank1_Busy;
extern std::atomic<int> Convolve_Bank2_Busy;

// Per output the CABS delay line; entries [0, B) leave with the current block.
extern int32_t Output_Delay_Fifo[Output_Port_Count][Delay_Fifo_Entries];

// Interleaved 32-bit output block (24 valid bits); the player dialogs allocate it.
extern int32_t* Render_Block;

// Run flags shared with the audio and measurement threads.
extern std::atomic<int> Engine_Running;   // playback running; capture busy during a measurement
extern std::atomic<int> Render_Running;   // render busy during a measurement

// The engine's blocks in the working store (store/store.h).
extern float* Output_Kernel_Window[Output_Spectrum_Slots];        // 262,144 floats
extern Complex* Ir_Work_Spectrum;              // 262,144 complex
extern float** Ir_Curve_Store;                 // [138] x 3,110 floats
extern float** Output_Fir_Table;               // [16] x 532,480 floats
extern float* Kernel_Shift_Buffer;             // 2,144,000 floats
extern float* Main_Impulse_Window;             // 1,072,000 floats
extern float* Output_Overlap_Tails[Output_Port_Count];        // 1,048,576 floats
extern int32_t* Fft_Ip_Work;                   // 1,310,720 ints
extern float* Fft_W_Table;                     // 1,310,720 floats
// The spaces under the engine's per-block arrays (engine/block_layout.h), one block each, as
// large as the arrays of the kind once were together: 11 x 131,072, 144 x 32,768, 16 x 32,768
// and 128 x 32,768 floats.
extern float* Input_Block_Space;
extern float* Spectrum_History_Space;
extern float* Block_Spectra_Space;
extern float* Kernel_Partition_Space;
// The engine's per-block arrays, inside the spaces, each of 4B floats at least for the block size
// they are laid out for (LayOutEngineArrays).
extern float* Input_Block_Buffers[Input_Block_Count];
extern float* Input_Spectrum_History[Input_Port_Count][History_Row_Slots];
extern float* Output_Block_Spectra[Output_Port_Count];
extern float* Output_Kernel_Partitions[Output_Port_Count][Kernel_Partition_Count];
extern float* Kernel_Scratch;                  // 532,480 floats
extern float* Ir_Driver_Convolution;           // 532,480 floats
extern float* Ir_Dr_Values;                    // 532,480 floats

// The impulse-response designer, its windows and the Optimize / Export dialog: process-wide
// settings that outlive the dialog and reappear when it opens again. UI thread only.
extern int Ir_Output;              // output 0..15 designed and exported
extern int Ir_Second_Output;       // right channel of the two-output WAV
extern int Ir_Window_Type;         // candidate window type 0..9
extern int Ir_Opt_Start;           // candidate window length being designed
extern int Ir_Opt_Step;            // length step between candidates
extern int Ir_Opt_Index;           // candidate last double-clicked
extern int Ir_Shown_Candidate;     // curve the SPL window repaints
extern int Ir_Summary_Output;      // output of the summary design
extern int Ir_Curve_Index;         // curve being computed: 0..48, or 99
extern int Ir_Export_Format;       // 0..4, the file-format list
extern int Ir_Hide_Phase_Index;    // 0..8, "Hide Phase Below"
extern int Ir_Longer_Fft;          // analyse with 262,144 points instead of 131,072
extern int Ir_Show_Reference;      // draw curve 0 under a chosen candidate
extern int Ir_Time_Scale;          // frames across the plot, 1..33,000
extern int Ir_Magnitude_Gain;      // 1..10,000
extern int Ir_Show_Temporal_Mask;
extern int Ir_Show_Minimum_Phase;
extern int Ir_Log_Scale;
extern int Ir_Convolve_Driver;
extern int Ir_From_Mls;
extern int Ir_Fine_Time_Scale;
constexpr int Ir_Offset_Chars = 10;   // nine characters and the terminator
extern char Ir_Offset_Text[Ir_Offset_Chars];
constexpr int Ir_Candidate_Count = 49;
extern char Ir_Candidate_Texts[Ir_Candidate_Count][64];
extern char Ir_Summary_Texts[Output_Port_Count][128];

// The two impulse-response windows' client sizes from their last size message, and the
// cursor of the read-out in floats of the window array (two per frame).
extern int Ir_Window_Width;
extern int Ir_Window_Height;
extern int Ir_Spl_Width;
extern int Ir_Spl_Height;
extern int Ir_Cursor_Index;

// shell/store.h — the working store: every large record and buffer, allocated once at
// start-up and released once at exit. Pure: no <windows.h>, so the native tests share it.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/complex.h"

struct Project_Record;
struct Pane_Record;
struct Driver_Record;
struct Preferences_Record;
struct Baffle_Record;

// Sizes every other subsystem relies on (block sizes and counts of the store).
constexpr int Transfer_Bins = 262144;         // complex entries of a transfer / phase spectrum
constexpr int Curve_Floats = 131080;          // one plot curve: 131,073 values + header floats
constexpr int Plot_Curve_Count = 170;
constexpr int Response_Bins = 131074;         // Output_Filter_Response / Output_Final_Response
constexpr int Net_Dim = 64;                   // rows and columns of every solver matrix

// Records.
extern Project_Record* pr_file;
extern Pane_Record* Pane_Records[9];     // the nine pane records, [pane - 1]
extern Driver_Record* SX_Driver_Data;
extern Driver_Record* Current_Driver_Data;
extern Preferences_Record* Pref_Data;
extern Baffle_Record* Baffle_Data;

// Channel network design.
extern Complex* Output_Transfer_Spectra[17];   // per output port, 262,144 bins
extern Complex* Output_Phase_Reference[17];    // per output port, 262,144 bins
extern Complex* Complex_Scratch;               // 262,144
extern float** Plot_Curves;                    // [170] x 131,080 floats
extern Complex** Output_Filter_Response;       // [16] x 131,074
extern Complex** Output_Final_Response;        // [16] x 131,074

// The solver's fixed matrix set; matrices are tables of 64 row pointers.
struct Net_Matrix_Set {
    int32_t** Output_Incidence;      // [0]
    int32_t** Output_Incidence_T;    // [1]
    int32_t** Element_Incidence;     // [2]
    int32_t** Element_Incidence_T;   // [3]
    Complex** Branch_Impedance;      // [4]
    Complex** Branch_Coupling;       // [5]
    Complex** Node_Matrix;           // [6]
    Complex** Net_Product_1;         // [7]
    Complex** Net_Product_2;         // [8]
    Complex* Node_Voltages;          // [9]  64 complex
    Complex* Net_Vector_2;           // [10] 64 complex, spare
    Complex* Net_Vector_3;           // [11] 64 complex, spare
    Complex* Net_Vector_4;           // [12] 64 complex, spare
    Complex* Net_Vector_5;           // [13] 64 complex, spare
    Complex* Node_Injection;         // [14] room for 256 complex
    float* Branch_Source;            // [15] room for 256 floats
};
extern Net_Matrix_Set Net_Matrices;

// Convolution engine.
extern float* Output_Kernel_Window[17];        // 262,144 floats
extern Complex* Ir_Work_Spectrum;              // 262,144 complex
extern float** Ir_Curve_Store;                 // [138] x 3,110 floats
extern float** Output_Fir_Table;               // [16] x 532,480 floats
extern float* Kernel_Shift_Buffer;             // 2,144,000 floats
extern float* Main_Impulse_Window;             // 1,072,000 floats
extern float* Input_Block_Buffers[11];         // 131,072 floats
extern float* Output_Overlap_Tails[16];        // 1,048,576 floats
extern int32_t* Fft_Ip_Work;                   // 1,310,720 ints
extern float* Fft_W_Table;                     // 1,310,720 floats
extern float* Input_Spectrum_History[9][16];   // 32,768 floats
extern float* Output_Block_Spectra[16];        // 32,768 floats
extern float* Output_Kernel_Partitions[16][8]; // 32,768 floats
extern float* Kernel_Scratch;                  // 532,480 floats
extern float* Ir_Driver_Convolution;           // 532,480 floats
extern float* Ir_Dr_Values;                    // 532,480 floats

// Driver and project data.
extern float** Diffraction_Plot_Buffers;       // [15] x 131,080 floats
struct Cal_Pair { float db; float degrees; };
extern Cal_Pair* Mike_Cal_Data;                // 131,072 pairs
extern Cal_Pair* Preamp_Cal_Data;              // 131,072 pairs

// Measurement and room EQ.
extern float** Mls_Curve_Buffers;              // [53] x 131,080 floats
extern float** Room_Eq_Buffers;                // [40] x 131,080 floats
extern float** Post_Buffers;                   // [18] x 131,080 floats
extern float* Mls_Ref_Grid_Response;           // 3,100 pairs of floats
extern float* Mls_Spare_Grid_Response;         // 3,100 pairs of floats
extern float* Mls_In_Grid_Response;            // 3,100 pairs of floats
extern float* Room_Eq_Measurement;             // 131,080 pairs of floats
extern uint8_t* Resample_Work;                 // 17,156,096 bytes
extern float* Ref_Impulse;                     // 1,072,000 floats
extern float* Meas_Impulse;                    // 1,072,000 floats
extern int32_t* Mls_Input_Tags;                // 268,000 ints
extern int32_t* Mls_Output_Tags;               // 268,000 ints
extern float* Hadamard_Work;                   // 2,144,000 floats
extern float* Meas_Impulse_Window;             // 1,072,000 floats
extern uint8_t* Mls_Sequence_Bits;             // 8,576,000 bytes
extern uint8_t* Mls_Playback_Buffer;           // 4,288,000 bytes
extern float* Mls_Spectrum_Re;                 // 1,072,000 floats
extern float* Mls_Spectrum_Im;                 // 1,072,000 floats
extern float* Mls_Spectrum_Phase;              // 1,072,000 floats
extern float* Mls_Smoothing_Source;            // 1,072,000 floats

// Run flags shared with the audio and measurement threads.
extern std::atomic<int> Engine_Running;   // playback running; capture busy during a measurement
extern std::atomic<int> Render_Running;   // render busy during a measurement

int AllocateWorkBuffers1();
int AllocateWorkBuffers2();
int AllocateWorkBuffers3();
int FreeWorkBuffers1();
int FreeWorkBuffers2();
int FreeWorkBuffers3();

// Tests inject an allocation failure: the request with this 0-based ordinal fails (-1 = none).
void SetStoreAllocationFailure(int requestOrdinal);

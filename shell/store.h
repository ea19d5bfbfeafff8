// shell/store.h — the working store: every large record and buffer, allocated once at
// start-up and released once at exit. Pure: no <windows.h>, so the native tests share it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dimensions.h"
#include "shell/preferences.h"  // Pref_Data

struct Project_Record;
struct Pane_Record;
struct Driver_Record;
struct Cal_Pair;
struct Preferences_Record;
struct Baffle_Record;

// Records.
extern Project_Record* pr_file;
extern Pane_Record* Pane_Records[Channel_Count];     // the nine pane records, [pane - 1]
extern Driver_Record* SX_Driver_Data;
extern Driver_Record* Current_Driver_Data;
extern Baffle_Record* Baffle_Data;

// Channel network design.
extern Complex* Output_Transfer_Spectra[Output_Spectrum_Slots];   // per output port, 262,144 bins
extern Complex* Output_Phase_Reference[Output_Spectrum_Slots];    // per output port, 262,144 bins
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
extern float* Output_Kernel_Window[Output_Spectrum_Slots];        // 262,144 floats
extern Complex* Ir_Work_Spectrum;              // 262,144 complex
extern float** Ir_Curve_Store;                 // [138] x 3,110 floats
extern float** Output_Fir_Table;               // [16] x 532,480 floats
extern float* Kernel_Shift_Buffer;             // 2,144,000 floats
extern float* Main_Impulse_Window;             // 1,072,000 floats
extern float* Input_Block_Buffers[Input_Block_Count];         // 131,072 floats
extern float* Output_Overlap_Tails[Output_Port_Count];        // 1,048,576 floats
extern int32_t* Fft_Ip_Work;                   // 1,310,720 ints
extern float* Fft_W_Table;                     // 1,310,720 floats
extern float* Input_Spectrum_History[Input_Port_Count][History_Row_Slots];   // 32,768 floats
extern float* Output_Block_Spectra[Output_Port_Count];        // 32,768 floats
extern float* Output_Kernel_Partitions[Output_Port_Count][Kernel_Partition_Count]; // 32,768 floats
extern float* Kernel_Scratch;                  // 532,480 floats
extern float* Ir_Driver_Convolution;           // 532,480 floats
extern float* Ir_Dr_Values;                    // 532,480 floats

// Driver and project data.
extern float** Diffraction_Plot_Buffers;       // [15] x 131,080 floats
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

// The store as one table of blocks, walked in order by both the allocators and the release
// functions. An entry either fills `slotCount` fixed pointers with a block each, or (rows > 0)
// puts a table of `rows` row pointers into its one slot and a block into every row.
enum class Store_Fill {
    None,          // left as the allocator gives it
    Zero,
    Complex_One,   // every Complex 1 + 0j: a neutral transfer spectrum
    Complex_Floor, // every Complex 1e-7 + 0j: a phase reference that is never exactly 0
    Post_Master,   // Post_Buffers: the master buffers start as 1 + 0j with a white pen
};

struct Store_Block_Entry {
    const char* name;
    void** slots;          // the first of slotCount pointers (for a table: the table pointer)
    int slotCount;
    int rows;              // 0: fixed pointers; n: a table of n row pointers in slots[0]
    size_t count;          // elements of one block
    size_t elementSize;    // bytes of one element
    Store_Fill fill;
    int failureCode;       // returned when a block (or row) cannot be obtained
    int tableFailureCode;  // returned when the row table itself cannot be obtained
};

// The entries of allocator 1, 2 or 3 in request order; empty for any other number.
std::span<const Store_Block_Entry> StoreBlocks(int allocator);

// A second block for the entry whose slot is `slot` (&pr_file, &Baffle_Data, ...), of the
// same size and fill, from the store's own allocator. A reader fills it and takes it over by
// swapping the pointers; the release then frees whichever block is current, and the one
// swapped out goes back through FreeStoreBlock. Null when the request fails or `slot` is not
// a single-block entry of the table.
void* AllocateStoreBlock(const void* slot);
void FreeStoreBlock(void* block);

template <typename T>
T* AllocateStoreBlockLike(T* const& slot) {
    return static_cast<T*>(AllocateStoreBlock(&slot));
}

// shell/store.cpp — allocation and release of the working store.
//
// Each allocator stops at its first failed request and returns that request's code; the
// blocks already obtained stay allocated and every later pointer stays null, so the caller
// can release what exists and end the program before any buffer is used.
#include "shell/store.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"
#include "network/pane_record.h"
#include "shell/preferences.h"

// These globals have static storage and start as null, which is what lets a release function run
// after an allocator stopped halfway or never ran.
Project_Record* pr_file;
Pane_Record* Pane_Records[9];
Driver_Record* SX_Driver_Data;
Driver_Record* Current_Driver_Data;
Preferences_Record* Pref_Data;
Baffle_Record* Baffle_Data;

Complex* Output_Transfer_Spectra[17];
Complex* Output_Phase_Reference[17];
Complex* Complex_Scratch;
// A double pointer here is a table of row pointers with a separate block per row, so rows are not
// adjacent in memory and one row cannot be run into the next.
float** Plot_Curves;
Complex** Output_Filter_Response;
Complex** Output_Final_Response;
Net_Matrix_Set Net_Matrices;

float* Output_Kernel_Window[17];
Complex* Ir_Work_Spectrum;
float** Ir_Curve_Store;
float** Output_Fir_Table;
float* Kernel_Shift_Buffer;
float* Main_Impulse_Window;
float* Input_Block_Buffers[11];
float* Output_Overlap_Tails[16];
int32_t* Fft_Ip_Work;
float* Fft_W_Table;
float* Input_Spectrum_History[9][16];
float* Output_Block_Spectra[16];
float* Output_Kernel_Partitions[16][8];
float* Kernel_Scratch;
float* Ir_Driver_Convolution;
float* Ir_Dr_Values;

float** Diffraction_Plot_Buffers;
Cal_Pair* Mike_Cal_Data;
Cal_Pair* Preamp_Cal_Data;

float** Mls_Curve_Buffers;
float** Room_Eq_Buffers;
float** Post_Buffers;
float* Mls_Ref_Grid_Response;
float* Mls_Spare_Grid_Response;
float* Mls_In_Grid_Response;
float* Room_Eq_Measurement;
uint8_t* Resample_Work;
float* Ref_Impulse;
float* Meas_Impulse;
int32_t* Mls_Input_Tags;
int32_t* Mls_Output_Tags;
float* Hadamard_Work;
float* Meas_Impulse_Window;
uint8_t* Mls_Sequence_Bits;
uint8_t* Mls_Playback_Buffer;
float* Mls_Spectrum_Re;
float* Mls_Spectrum_Im;
float* Mls_Spectrum_Phase;
float* Mls_Smoothing_Source;

std::atomic<int> Engine_Running{0};
std::atomic<int> Render_Running{0};

namespace {

// Ordinals start at 0, so -1 matches no request and disables the hook.
int g_failAtRequest = -1;  // test hook: ordinal of the request that fails
// The count runs on across all three allocators; only SetStoreAllocationFailure sets it back to 0.
int g_requestCount = 0;

// Every request goes through here so that a test can make any one of them fail. Blocks
// are raw storage (the records are plain byte images), aligned to 64 bytes so that the
// vectorised transforms and multiply-accumulates never straddle a cache line; the
// pointer the C library gave is kept just below the block for the release.
constexpr size_t Block_Alignment = 64;

void* Request(size_t bytes, bool zeroed) {
    // The ordinal is taken before the failure test, so a request that is made to fail is counted
    // too.
    const int ordinal = g_requestCount++;
    if (ordinal == g_failAtRequest) return nullptr;
    // The extra 64 bytes cover both the shift to the boundary and the saved pointer.
    const size_t total = bytes + Block_Alignment;
    void* raw = zeroed ? std::calloc(1, total) : std::malloc(total);
    if (!raw) return nullptr;
    // Adding the full alignment before masking moves the block up by at least one byte, and the C
    // library's own alignment makes that gap wide enough for a pointer. A raw address of 0x1010
    // becomes 0x1050 and then 0x1040, leaving 48 bytes below the block; a raw address already on a
    // boundary moves up by 64.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + Block_Alignment) & ~uintptr_t(Block_Alignment - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

// Accepts only null or a pointer that came from Request, because it frees the address stored just
// below the block and not the block address itself.
void Discard(void* block) {
    if (block) std::free(static_cast<void**>(block)[-1]);
}

// Takes the element size from the pointer's type and runs no constructors, so without zeroing the
// contents are indeterminate. The target is overwritten even on failure, so an old block must be
// released before its pointer is allocated again.
template <typename T>
bool Get(T*& out, size_t count, bool zeroed = false) {
    out = static_cast<T*>(Request(sizeof(T) * count, zeroed));
    return out != nullptr;
}

template <typename T>
void FillAll(T* block, size_t count, T value) {
    for (size_t i = 0; i < count; ++i) block[i] = value;
}

// A table of `count` pointers, each to its own block of `each` elements.
template <typename T>
int GetTable(T**& table, int count, size_t each, bool zeroed, int tableCode, int entryCode) {
    // The table itself is zeroed whatever `zeroed` says about the rows: after a failure partway,
    // the rows not reached are null and FreeTable can walk the full count.
    if (!Get(table, count, true)) return tableCode;
    for (int i = 0; i < count; ++i)
        if (!Get(table[i], each, zeroed)) return entryCode;
    return 0;
}

// Releases the rows first, since their addresses are held only in the table. It leaves the
// caller's pointer unchanged, so each caller sets it to null afterwards.
template <typename T>
void FreeTable(T**& table, int count) {
    if (!table) return;
    for (int i = 0; i < count; ++i) Discard(table[i]);
    Discard(table);
}

constexpr size_t Mls_Grid_Floats = 3100 * 2;
constexpr size_t Impulse_Floats = 1072000;
constexpr size_t Fir_Floats = 532480;

}  // namespace

// Restarting the count makes the ordinal relative to the next request. Before
// AllocateWorkBuffers1, ordinal 0 fails pr_file and ordinal 2 fails the first pane record.
void SetStoreAllocationFailure(int requestOrdinal) {
    g_failAtRequest = requestOrdinal;
    g_requestCount = 0;
}

// Returns 0 on success or the code of the failed request. Codes repeat between the three
// allocators, and some within one, so a code identifies a block only roughly and only together
// with the allocator that returned it.
int AllocateWorkBuffers1() {
    if (!Get(pr_file, 1)) return 1;
    if (!Get(SX_Driver_Data, 1)) return 1;
    for (auto& pane : Pane_Records)
        if (!Get(pane, 1)) return 1;
    for (auto& spectrum : Output_Transfer_Spectra) {
        if (!Get(spectrum, Transfer_Bins)) return 1;
        // The block was requested without zeroing because this fill writes every element; until it
        // has run the spectrum holds indeterminate values.
        FillAll(spectrum, Transfer_Bins, Complex{1.0f, 0.0f});
    }
    if (!Get(Ir_Work_Spectrum, Transfer_Bins, true)) return 1;
    if (!Get(Complex_Scratch, Transfer_Bins, true)) return 1;
    for (auto& reference : Output_Phase_Reference) {
        if (!Get(reference, Transfer_Bins)) return 1;
        FillAll(reference, Transfer_Bins, Complex{1.0e-7f, 0.0f});
    }
    for (auto& window : Output_Kernel_Window)
        if (!Get(window, Transfer_Bins, true)) return 1;
    if (int code = GetTable(Plot_Curves, Plot_Curve_Count, Curve_Floats, true, 7, 8)) return code;

    // Matrices [0..8]: codes in (table, row) pairs; [4] and [5] share the pair 15/16.
    int32_t*** intMatrices[4] = {&Net_Matrices.Output_Incidence, &Net_Matrices.Output_Incidence_T,
                                 &Net_Matrices.Element_Incidence, &Net_Matrices.Element_Incidence_T};
    // Each entry is the code for a failed pointer table, and the next number up is the code for a
    // failed row: Element_Incidence returns 11 or 12.
    const int intCodes[4] = {7, 9, 11, 13};
    // The arrays hold the addresses of the struct's members, so GetTable stores into Net_Matrices
    // itself. The cells are not zeroed and must be written before they are read.
    for (int m = 0; m < 4; ++m)
        if (int code = GetTable(*intMatrices[m], Net_Dim, Net_Dim, false, intCodes[m], intCodes[m] + 1))
            return code;
    Complex*** complexMatrices[5] = {&Net_Matrices.Branch_Impedance, &Net_Matrices.Branch_Coupling,
                                     &Net_Matrices.Node_Matrix, &Net_Matrices.Net_Product_1,
                                     &Net_Matrices.Net_Product_2};
    const int complexCodes[5] = {15, 15, 17, 19, 21};
    for (int m = 0; m < 5; ++m)
        if (int code = GetTable(*complexMatrices[m], Net_Dim, Net_Dim, false, complexCodes[m],
                                complexCodes[m] + 1))
            return code;
    Complex** vectors[5] = {&Net_Matrices.Node_Voltages, &Net_Matrices.Net_Vector_2, &Net_Matrices.Net_Vector_3,
                            &Net_Matrices.Net_Vector_4, &Net_Matrices.Net_Vector_5};
    // The five vectors return 23 to 27 in order; the two larger blocks after them do not continue
    // that run but use 35 and 36.
    for (int v = 0; v < 5; ++v)
        if (!Get(*vectors[v], Net_Dim)) return 23 + v;
    if (!Get(Net_Matrices.Node_Injection, 256)) return 35;
    if (!Get(Net_Matrices.Branch_Source, 256)) return 36;

    // Table and row failures share code 28 here, so any nonzero result can be returned as the
    // constant.
    if (GetTable(Output_Filter_Response, 16, Response_Bins, true, 28, 28)) return 28;
    if (GetTable(Output_Final_Response, 16, Response_Bins, true, 28, 28)) return 28;
    return 0;
}

// Same contract as AllocateWorkBuffers1. The curve tables come first and are zeroed, which the
// partial fill of Post_Buffers below relies on.
int AllocateWorkBuffers2() {
    if (int code = GetTable(Diffraction_Plot_Buffers, 15, Curve_Floats, true, 7, 8)) return code;
    if (int code = GetTable(Mls_Curve_Buffers, 53, Curve_Floats, true, 7, 8)) return code;
    if (int code = GetTable(Room_Eq_Buffers, 40, Curve_Floats, true, 7, 8)) return code;
    // These rows hold 3110 floats, not Curve_Floats, so code written for the other curve tables
    // would run past their end.
    if (int code = GetTable(Ir_Curve_Store, 138, 3110, true, 7, 8)) return code;
    if (int code = GetTable(Post_Buffers, 18, Curve_Floats, true, 7, 8)) return code;
    // Five complex buffers and a master buffer holding 1 + 0j, each with a white pen.
    for (int b = 0; b < 12; ++b) {
        // Real and imaginary parts sit in alternating rows: 0, 2, 4 and so on hold 1 and the odd
        // rows hold 0, which makes six pairs. Rows 12 to 17 keep the zeros of the allocation.
        FillAll(Post_Buffers[b], Curve_Floats, (b % 2 == 0) ? 1.0f : 0.0f);
        // The three pen values lie in the tail of the same row, so they must be set after the
        // fill, which would otherwise overwrite them.
        Post_Buffers[b][131074] = Post_Buffers[b][131075] = Post_Buffers[b][131076] = 255.0f;
    }
    if (!Get(Pref_Data, 1)) return 1;
    if (!Get(Current_Driver_Data, 1)) return 1;
    if (!Get(Mls_Ref_Grid_Response, Mls_Grid_Floats)) return 28;
    if (!Get(Mls_Spare_Grid_Response, Mls_Grid_Floats)) return 29;
    if (!Get(Mls_In_Grid_Response, Mls_Grid_Floats, true)) return 30;
    // The factor 2 is for pairs of floats. This block is not zeroed, unlike the two calibration
    // blocks that share its failure code.
    if (!Get(Room_Eq_Measurement, 131080 * 2)) return 31;
    if (!Get(Mike_Cal_Data, 131072, true)) return 31;
    if (!Get(Preamp_Cal_Data, 131072, true)) return 31;
    if (!Get(Baffle_Data, 1)) return 1;
    return 0;
}

// Same contract as the other two allocators. The blocks requested before the Input_Block_Buffers
// loop are left unfilled, so their users must write them before reading; from that loop on,
// everything starts at zero.
int AllocateWorkBuffers3() {
    if (int code = GetTable(Output_Fir_Table, 16, Fir_Floats, false, 7, 8)) return code;
    if (!Get(Resample_Work, 17156096)) return 1;
    if (!Get(Ref_Impulse, Impulse_Floats)) return 1;
    if (!Get(Meas_Impulse, Impulse_Floats)) return 2;
    if (!Get(Mls_Input_Tags, 268000)) return 3;
    if (!Get(Mls_Output_Tags, 268000)) return 4;
    if (!Get(Hadamard_Work, 2144000)) return 5;
    // Both impulse windows return 6. The 7 of Kernel_Shift_Buffer below is also the code for a
    // failed Output_Fir_Table pointer table.
    if (!Get(Main_Impulse_Window, Impulse_Floats)) return 6;
    if (!Get(Meas_Impulse_Window, Impulse_Floats)) return 6;
    if (!Get(Kernel_Shift_Buffer, 2144000)) return 7;
    if (!Get(Mls_Sequence_Bits, 8576000)) return 12;
    if (!Get(Mls_Playback_Buffer, 4288000)) return 11;
    // The list holds the addresses of the four globals, so Get stores each block in the global and
    // not in a copy of its pointer.
    for (float** spectrum : {&Mls_Spectrum_Re, &Mls_Spectrum_Im, &Mls_Spectrum_Phase, &Mls_Smoothing_Source})
        if (!Get(*spectrum, Impulse_Floats)) return 11;

    // Zero-filled blocks: code 9 is not used by any other request of this allocator.
    for (auto& block : Input_Block_Buffers)
        if (!Get(block, 131072, true)) return 9;
    for (auto& tail : Output_Overlap_Tails)
        if (!Get(tail, 1048576, true)) return 9;
    if (!Get(Fft_Ip_Work, 1310720, true)) return 9;
    if (!Get(Fft_W_Table, 1310720, true)) return 9;
    // This makes 9 x 16 = 144 separate requests of 32768 floats, 131072 bytes each, so about 18
    // MiB in total.
    for (auto& row : Input_Spectrum_History)
        for (auto& slot : row)
            if (!Get(slot, 32768, true)) return 9;
    for (auto& spectrum : Output_Block_Spectra)
        if (!Get(spectrum, 32768, true)) return 9;
    for (auto& output : Output_Kernel_Partitions)
        for (auto& partition : output)
            if (!Get(partition, 32768, true)) return 9;
    if (!Get(Kernel_Scratch, Fir_Floats, true)) return 9;
    if (!Get(Ir_Driver_Convolution, Fir_Floats, true)) return 9;
    if (!Get(Ir_Dr_Values, Fir_Floats, true)) return 9;
    return 0;
}

// The release functions also clear the pointers: a test allocates and frees the store
// several times in one process, and a cleared pointer can never be freed twice.
template <typename T>
static void Release(T*& block) {
    // The block must be discarded before the pointer is cleared, as the pointer is the only record
    // of where the block is.
    Discard(block);
    block = nullptr;
}

// May be called after a complete, partial or failed allocation, and again after a release, since
// null pointers are skipped. The result is 0 in every case.
int FreeWorkBuffers1() {
    Release(pr_file);
    Release(SX_Driver_Data);
    for (auto& pane : Pane_Records) Release(pane);
    // Tables go through FreeTable and not Release: Release would compile for them but free only
    // the row pointers and lose every row.
    FreeTable(Plot_Curves, Plot_Curve_Count);
    Plot_Curves = nullptr;
    for (auto& spectrum : Output_Transfer_Spectra) Release(spectrum);
    Release(Ir_Work_Spectrum);
    Release(Complex_Scratch);
    for (auto& reference : Output_Phase_Reference) Release(reference);
    for (auto& window : Output_Kernel_Window) Release(window);
    for (int32_t*** m : {&Net_Matrices.Output_Incidence, &Net_Matrices.Output_Incidence_T,
                         &Net_Matrices.Element_Incidence, &Net_Matrices.Element_Incidence_T}) {
        // The count must equal the one used in the allocation: a smaller one would leak rows and a
        // larger one would read past the table.
        FreeTable(*m, Net_Dim);
        *m = nullptr;
    }
    for (Complex*** m : {&Net_Matrices.Branch_Impedance, &Net_Matrices.Branch_Coupling, &Net_Matrices.Node_Matrix,
                         &Net_Matrices.Net_Product_1, &Net_Matrices.Net_Product_2}) {
        FreeTable(*m, Net_Dim);
        *m = nullptr;
    }
    // Node_Injection can join this loop because it is also a Complex pointer, whatever its length;
    // Branch_Source points to floats and is released on its own.
    for (Complex** v : {&Net_Matrices.Node_Voltages, &Net_Matrices.Net_Vector_2, &Net_Matrices.Net_Vector_3,
                        &Net_Matrices.Net_Vector_4, &Net_Matrices.Net_Vector_5, &Net_Matrices.Node_Injection})
        Release(*v);
    Release(Net_Matrices.Branch_Source);
    FreeTable(Output_Filter_Response, 16);
    Output_Filter_Response = nullptr;
    FreeTable(Output_Final_Response, 16);
    Output_Final_Response = nullptr;
    return 0;
}

int FreeWorkBuffers2() {
    // These counts repeat the literals in AllocateWorkBuffers2, so a table resized there must be
    // changed here as well.
    const struct { float*** table; int count; } curveStores[] = {
        {&Diffraction_Plot_Buffers, 15}, {&Mls_Curve_Buffers, 53}, {&Room_Eq_Buffers, 40},
        {&Ir_Curve_Store, 138}, {&Post_Buffers, 18}};
    for (const auto& store : curveStores) {
        // The entry holds the address of the global, so the assignment that follows clears the
        // global pointer itself.
        FreeTable(*store.table, store.count);
        *store.table = nullptr;
    }
    Release(Pref_Data);
    Release(Current_Driver_Data);
    Release(Mls_Ref_Grid_Response);
    Release(Mls_Spare_Grid_Response);
    Release(Mls_In_Grid_Response);
    Release(Room_Eq_Measurement);
    Release(Mike_Cal_Data);
    Release(Preamp_Cal_Data);
    Release(Baffle_Data);
    return 0;
}

// Mirrors AllocateWorkBuffers3: a buffer added there needs its release here. The order of the
// releases is free, since no block holds the address of another except the FIR table, whose rows
// FreeTable handles.
int FreeWorkBuffers3() {
    FreeTable(Output_Fir_Table, 16);
    Output_Fir_Table = nullptr;
    Release(Resample_Work);
    Release(Ref_Impulse);
    Release(Meas_Impulse);
    Release(Mls_Input_Tags);
    Release(Mls_Output_Tags);
    Release(Hadamard_Work);
    Release(Main_Impulse_Window);
    Release(Meas_Impulse_Window);
    Release(Kernel_Shift_Buffer);
    Release(Mls_Sequence_Bits);
    Release(Mls_Playback_Buffer);
    for (float** spectrum : {&Mls_Spectrum_Re, &Mls_Spectrum_Im, &Mls_Spectrum_Phase, &Mls_Smoothing_Source})
        Release(*spectrum);
    for (auto& block : Input_Block_Buffers) Release(block);
    for (auto& tail : Output_Overlap_Tails) Release(tail);
    Release(Fft_Ip_Work);
    Release(Fft_W_Table);
    // If the allocation stopped inside this grid, the remaining slots are still null and the loop
    // passes over them.
    for (auto& row : Input_Spectrum_History)
        for (auto& slot : row) Release(slot);
    for (auto& spectrum : Output_Block_Spectra) Release(spectrum);
    for (auto& output : Output_Kernel_Partitions)
        for (auto& partition : output) Release(partition);
    Release(Kernel_Scratch);
    Release(Ir_Driver_Convolution);
    Release(Ir_Dr_Values);
    return 0;
}

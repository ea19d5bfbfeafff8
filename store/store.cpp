// store/store.cpp — allocation and release of the working store.
//
// Each allocator stops at its first failed request and returns that request's code; the
// blocks already obtained stay allocated and every later pointer stays null, so the caller
// can release what exists and end the program before any buffer is used.
#include "store/store.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/pane_record.h"
#include "driverdata/project_record.h"
#include "engine/block_layout.h"
#include "shell/preferences.h"

namespace {

int g_failAtRequest = -1;  // test hook: ordinal of the request that fails
int g_requestCount = 0;

// Every request goes through here so that a test can make any one of them fail. Blocks
// are raw storage (the records are plain byte images), aligned to 64 bytes so that the
// vectorised transforms and multiply-accumulates never straddle a cache line; the
// pointer the C library gave is kept just below the block for the release.
constexpr size_t Block_Alignment = 64;
constexpr size_t Page_Bytes = Store_Page_Lines * Block_Alignment;

// `line`: the cache line of a page the block starts on (-1: any). Such a block asks for a
// page more and takes the first place on that line, so where it lands in its page is ours,
// not the C library's.
void* Request(size_t bytes, bool zeroed, int line) {
    const int ordinal = g_requestCount++;
    if (ordinal == g_failAtRequest) return nullptr;
    const size_t total = bytes + Block_Alignment + (line < 0 ? 0 : Page_Bytes);
    void* raw = zeroed ? std::calloc(1, total) : std::malloc(total);
    if (!raw) return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + Block_Alignment) & ~uintptr_t(Block_Alignment - 1);
    if (line >= 0) aligned += (line * Block_Alignment - aligned) & (Page_Bytes - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void Discard(void* block) {
    if (block) std::free(static_cast<void**>(block)[-1]);
}

template <typename T>
void FillAll(void* block, size_t count, T value) {
    T* values = static_cast<T*>(block);
    for (size_t i = 0; i < count; ++i) values[i] = value;
}

// Post_Buffers: five complex buffers and a master buffer, each a real and an imaginary
// record, start as 1 + 0j and are drawn with a white pen.
void FillPostBuffer(float* curve, int row) {
    if (row >= Post_Master_Buffers) return;
    FillAll(curve, Curve_Floats, (row % 2 == 0) ? 1.0f : 0.0f);
    curve[Curve_Red_Field] = curve[Curve_Red_Field + 1] = curve[Curve_Red_Field + 2] = 255.0f;
}

// One block of an entry, filled as the entry says; `index` is its slot, or its row in a table.
void* RequestBlock(const Store_Block_Entry& entry, int index) {
    const bool zeroed = entry.fill == Store_Fill::Zero || entry.fill == Store_Fill::Post_Master;
    void* block = Request(entry.count * entry.elementSize, zeroed, StoreBlockLine(entry, index));
    if (!block) return nullptr;
    switch (entry.fill) {
    case Store_Fill::Complex_One: FillAll(block, entry.count, Complex{1.0f, 0.0f}); break;
    case Store_Fill::Complex_Floor: FillAll(block, entry.count, Complex{1.0e-7f, 0.0f}); break;
    case Store_Fill::Post_Master: FillPostBuffer(static_cast<float*>(block), index); break;
    case Store_Fill::None:
    case Store_Fill::Zero: break;
    }
    return block;
}

// Stops at the first failed request: the blocks already obtained stay, every later pointer
// stays null.
int AllocateEntries(std::span<const Store_Block_Entry> entries) {
    for (const Store_Block_Entry& entry : entries) {
        if (entry.rows > 0) {
            void** table = static_cast<void**>(Request(sizeof(void*) * entry.rows, true, -1));
            *entry.slots = table;
            if (!table) return entry.tableFailureCode;
            for (int r = 0; r < entry.rows; ++r)
                if (!(table[r] = RequestBlock(entry, r))) return entry.failureCode;
            continue;
        }
        for (int s = 0; s < entry.slotCount; ++s)
            if (!(entry.slots[s] = RequestBlock(entry, s))) return entry.failureCode;
    }
    return 0;
}

// The release also clears the pointers: a test allocates and frees the store several times
// in one process, and a cleared pointer can never be freed twice. Freeing cannot fail, so
// the release has no code to give.
void ReleaseEntries(std::span<const Store_Block_Entry> entries) {
    for (const Store_Block_Entry& entry : entries) {
        if (entry.rows > 0) {
            void** table = static_cast<void**>(*entry.slots);
            if (table)
                for (int r = 0; r < entry.rows; ++r) Discard(table[r]);
            Discard(table);
            *entry.slots = nullptr;
            continue;
        }
        for (int s = 0; s < entry.slotCount; ++s) {
            Discard(entry.slots[s]);
            entry.slots[s] = nullptr;
        }
    }
}

template <typename T>
void** Slot(T** pointer) {
    return reinterpret_cast<void**>(pointer);
}

// One block, fixed pointers each with a block, and a table of rows. The engine's entries
// add the lanes of their blocks.
#define STORE_ONE(p, n, fill, code, ...) \
    {#p, Slot(&p), 1, 0, size_t(n), sizeof(*p), Store_Fill::fill, code, code, __VA_ARGS__}
#define STORE_EACH(a, n, fill, code, ...) \
    {#a, Slot(&a[0]), int(sizeof(a) / sizeof(a[0])), 0, size_t(n), sizeof(*a[0]), Store_Fill::fill, code, code, __VA_ARGS__}
#define STORE_GRID(a, n, fill, code, ...) \
    {#a, Slot(&a[0][0]), int(sizeof(a) / sizeof(a[0][0])), 0, size_t(n), sizeof(*a[0][0]), Store_Fill::fill, code, code, __VA_ARGS__}
#define STORE_TABLE(p, rows, n, fill, rowCode, tableCode) \
    {#p, Slot(&p), 1, rows, size_t(n), sizeof(**p), Store_Fill::fill, rowCode, tableCode}

// Codes are the ones the start-up reports; several blocks share one. The matrices' codes
// come in (table, row) pairs, and Branch_Impedance and Branch_Coupling share theirs.
const Store_Block_Entry Store_Blocks_1[] = {
    STORE_ONE(pr_file, 1, None, 1),
    STORE_ONE(SX_Driver_Data, 1, None, 1),
    STORE_EACH(Pane_Records, 1, None, 1),
    STORE_EACH(Output_Transfer_Spectra, Transfer_Bins, Complex_One, 1),
    STORE_ONE(Ir_Work_Spectrum, Transfer_Bins, Zero, 1),
    STORE_ONE(Complex_Scratch, Transfer_Bins, Zero, 1),
    STORE_EACH(Output_Phase_Reference, Transfer_Bins, Complex_Floor, 1),
    STORE_EACH(Output_Kernel_Window, Output_Kernel_Window_Floats, Zero, 1),
    STORE_TABLE(Plot_Curves, Plot_Curve_Count, Curve_Floats, Zero, 8, 7),
    STORE_TABLE(Net_Matrices.Output_Incidence, Net_Dim, Net_Dim, None, 8, 7),
    STORE_TABLE(Net_Matrices.Output_Incidence_T, Net_Dim, Net_Dim, None, 10, 9),
    STORE_TABLE(Net_Matrices.Element_Incidence, Net_Dim, Net_Dim, None, 12, 11),
    STORE_TABLE(Net_Matrices.Element_Incidence_T, Net_Dim, Net_Dim, None, 14, 13),
    STORE_TABLE(Net_Matrices.Branch_Impedance, Net_Dim, Net_Dim, None, 16, 15),
    STORE_TABLE(Net_Matrices.Branch_Coupling, Net_Dim, Net_Dim, None, 16, 15),
    STORE_TABLE(Net_Matrices.Node_Matrix, Net_Dim, Net_Dim, None, 18, 17),
    STORE_TABLE(Net_Matrices.Net_Product_1, Net_Dim, Net_Dim, None, 20, 19),
    STORE_TABLE(Net_Matrices.Net_Product_2, Net_Dim, Net_Dim, None, 22, 21),
    STORE_ONE(Net_Matrices.Node_Voltages, Net_Dim, None, 23),
    STORE_ONE(Net_Matrices.Net_Vector_2, Net_Dim, None, 24),
    STORE_ONE(Net_Matrices.Net_Vector_3, Net_Dim, None, 25),
    STORE_ONE(Net_Matrices.Net_Vector_4, Net_Dim, None, 26),
    STORE_ONE(Net_Matrices.Net_Vector_5, Net_Dim, None, 27),
    STORE_ONE(Net_Matrices.Node_Injection, Net_Long_Vector, None, 35),
    STORE_ONE(Net_Matrices.Branch_Source, Net_Long_Vector, None, 36),
    STORE_TABLE(Output_Filter_Response, Output_Port_Count, Response_Bins, Zero, 28, 28),
    STORE_TABLE(Output_Final_Response, Output_Port_Count, Response_Bins, Zero, 28, 28),
};

const Store_Block_Entry Store_Blocks_2[] = {
    STORE_TABLE(Diffraction_Plot_Buffers, Diffraction_Curve_Count, Curve_Floats, Zero, 8, 7),
    STORE_TABLE(Mls_Curve_Buffers, Mls_Curve_Count, Curve_Floats, Zero, 8, 7),
    STORE_TABLE(Room_Eq_Buffers, Room_Eq_Curve_Count, Curve_Floats, Zero, 8, 7),
    STORE_TABLE(Ir_Curve_Store, Ir_Curve_Count, Ir_Curve_Floats, Zero, 8, 7),
    STORE_TABLE(Post_Buffers, Post_Buffer_Count, Curve_Floats, Post_Master, 8, 7),
    STORE_ONE(Pref_Data, 1, None, 1),
    STORE_ONE(Current_Driver_Data, 1, None, 1),
    STORE_ONE(Mls_Ref_Grid_Response, 2 * Log_Grid_Points, None, 28),
    STORE_ONE(Mls_Spare_Grid_Response, 2 * Log_Grid_Points, None, 29),
    STORE_ONE(Mls_In_Grid_Response, 2 * Log_Grid_Points, Zero, 30),
    STORE_ONE(Room_Eq_Measurement, 2 * Curve_Floats, None, 31),
    STORE_ONE(Mike_Cal_Data, Bin_Axis_Size, Zero, 31),
    STORE_ONE(Preamp_Cal_Data, Bin_Axis_Size, Zero, 31),
    STORE_ONE(Baffle_Data, 1, None, 1),
};

// The engine's large blocks take lanes (engine/block_layout.h), each lane a line of a page,
// whatever the C library's placement: the tails and the transform's tables start on their lanes'
// lines, and each space of the engine's per-block arrays on a page, its arrays on their lanes'
// lines from there.
int OnItsPage(int) { return 0; }
int OnTwiddleTableLane(int) { return TwiddleTableLane(); }
int OnIndexTableLane(int) { return IndexTableLane(); }

// Code 9 is used by the zero-filled blocks only.
const Store_Block_Entry Store_Blocks_3[] = {
    STORE_TABLE(Output_Fir_Table, Output_Port_Count, Fir_Floats, None, 8, 7),
    STORE_ONE(Resample_Work, Resample_Work_Bytes, None, 1),
    STORE_ONE(Ref_Impulse, Impulse_Floats, None, 1),
    STORE_ONE(Meas_Impulse, Impulse_Floats, None, 2),
    STORE_ONE(Mls_Input_Tags, Mls_Tag_Ints, None, 3),
    STORE_ONE(Mls_Output_Tags, Mls_Tag_Ints, None, 4),
    STORE_ONE(Hadamard_Work, Long_Work_Floats, None, 5),
    STORE_ONE(Main_Impulse_Window, Impulse_Floats, None, 6),
    STORE_ONE(Meas_Impulse_Window, Impulse_Floats, None, 6),
    STORE_ONE(Kernel_Shift_Buffer, Long_Work_Floats, None, 7),
    STORE_ONE(Mls_Sequence_Bits, Mls_Sequence_Bytes, None, 12),
    STORE_ONE(Mls_Playback_Buffer, Mls_Playback_Bytes, None, 11),
    STORE_ONE(Mls_Spectrum_Re, Impulse_Floats, None, 11),
    STORE_ONE(Mls_Spectrum_Im, Impulse_Floats, None, 11),
    STORE_ONE(Mls_Spectrum_Phase, Impulse_Floats, None, 11),
    STORE_ONE(Mls_Smoothing_Source, Impulse_Floats, None, 11),
    STORE_ONE(Input_Block_Space, EngineSpaceFloats(Engine_Array_Kind::Input_Blocks), Zero, 9, OnItsPage),
    STORE_EACH(Output_Overlap_Tails, Overlap_Tail_Floats, Zero, 9, TailLane),
    STORE_ONE(Fft_Ip_Work, Fft_Ip_Work_Ints, Zero, 9, OnIndexTableLane),
    STORE_ONE(Fft_W_Table, Fft_W_Table_Floats, Zero, 9, OnTwiddleTableLane),
    STORE_ONE(Spectrum_History_Space, EngineSpaceFloats(Engine_Array_Kind::History), Zero, 9, OnItsPage),
    STORE_ONE(Block_Spectra_Space, EngineSpaceFloats(Engine_Array_Kind::Accumulators), Zero, 9, OnItsPage),
    STORE_ONE(Kernel_Partition_Space, EngineSpaceFloats(Engine_Array_Kind::Partitions), Zero, 9, OnItsPage),
    STORE_ONE(Kernel_Scratch, Fir_Floats, Zero, 9),
    STORE_ONE(Ir_Driver_Convolution, Fir_Floats, Zero, 9),
    STORE_ONE(Ir_Dr_Values, Fir_Floats, Zero, 9),
};

#undef STORE_ONE
#undef STORE_EACH
#undef STORE_GRID
#undef STORE_TABLE

}  // namespace

void SetStoreAllocationFailure(int requestOrdinal) {
    g_failAtRequest = requestOrdinal;
    g_requestCount = 0;
}

int StoreBlockLine(const Store_Block_Entry& entry, int index) {
    return entry.lane ? LaneLine(entry.lane(index)) : -1;
}

std::span<const Store_Block_Entry> StoreBlocks(int allocator) {
    switch (allocator) {
    case 1: return Store_Blocks_1;
    case 2: return Store_Blocks_2;
    case 3: return Store_Blocks_3;
    }
    return {};
}

int AllocateWorkBuffers1() { return AllocateEntries(Store_Blocks_1); }
int AllocateWorkBuffers2() { return AllocateEntries(Store_Blocks_2); }
// The engine's arrays lie in their spaces as for the largest block, which holds every block
// size, until a run lays them out for its own; a release leaves them null with the spaces.
int AllocateWorkBuffers3() {
    const int code = AllocateEntries(Store_Blocks_3);
    LayOutEngineArrays(Max_Block_Frames);
    return code;
}
// Each release returns 0, as a release cannot fail.
int FreeWorkBuffers1() {
    ReleaseEntries(Store_Blocks_1);
    return 0;
}
int FreeWorkBuffers2() {
    ReleaseEntries(Store_Blocks_2);
    return 0;
}
int FreeWorkBuffers3() {
    ReleaseEntries(Store_Blocks_3);
    LayOutEngineArrays(Max_Block_Frames);
    return 0;
}

void* AllocateStoreBlock(const void* slot) {
    for (int allocator = 1; allocator <= 3; ++allocator)
        for (const Store_Block_Entry& entry : StoreBlocks(allocator))
            if (entry.rows == 0 && slot >= entry.slots && slot < entry.slots + entry.slotCount)
                return RequestBlock(entry, int(static_cast<void* const*>(slot) - entry.slots));
    return nullptr;
}

void FreeStoreBlock(void* block) { Discard(block); }

// engine/block_layout.cpp — the engine's arrays laid out in their spaces for the block size.
#include "engine/block_layout.h"

#include "engine/engine.h"

namespace {

// Places the engine's arrays inside four float spaces and points the engine's pointer tables at
// them, with a spacing that depends on the block size. LayOutEngineArrays walks the kinds and
// array numbers, computes each address from a stride and a lane offset, and stores it in the
// matching table slot. The block size is published last, so a reader that sees it can use the
// pointers.
std::atomic<int> Laid_Out_Frames{0};

float* SpaceOf(Engine_Array_Kind kind) {
    switch (kind) {
    case Engine_Array_Kind::Input_Blocks: return Input_Block_Space;
    case Engine_Array_Kind::History: return Spectrum_History_Space;
    case Engine_Array_Kind::Accumulators: return Block_Spectra_Space;
    case Engine_Array_Kind::Partitions: return Kernel_Partition_Space;
    }
    return nullptr;
}

// History arrays below this number fill the first History_Slot_Count columns of the ports' rows;
// the rest fill the columns after them.
constexpr int Used_History_Slots = Input_Port_Count * History_Slot_Count;

}  // namespace

int LaneLine(int lane) {
    const int pair = lane % 16;  // 0, 3, 4, 7, ... for lanes 0 to 15; 1, 2, 5, 6, ... for 16 to 31
    // Lane 1 gives 2 + 1 = 3 and lane 17 gives 2 + 0 = 2, so lanes 0 to 31 each get a line of
    // their own.
    return 2 * pair + (lane < 16 ? pair % 2 : 1 - pair % 2);
}

int EngineArrayCount(Engine_Array_Kind kind) {
    switch (kind) {
    case Engine_Array_Kind::Input_Blocks: return Input_Block_Count;
    case Engine_Array_Kind::History: return Input_Port_Count * History_Row_Slots;
    case Engine_Array_Kind::Accumulators: return Output_Port_Count;
    case Engine_Array_Kind::Partitions: return Output_Port_Count * Kernel_Partition_Count;
    }
    return 0;
}

size_t EngineSpaceFloats(Engine_Array_Kind kind) {
    const size_t arrays = static_cast<size_t>(EngineArrayCount(kind));
    return arrays * (kind == Engine_Array_Kind::Input_Blocks ? Input_Block_Floats : Block_Spectrum_Floats);
}

float* EngineArrayIn(float* space, Engine_Array_Kind kind, int k, int b) {
    // A missing space gives null, which clears its table slots instead of leaving old addresses.
    if (!space) return nullptr;
    return space + static_cast<size_t>(k) * EngineArrayStride(b) +
           static_cast<size_t>(LaneLine(EngineArrayLane(kind, k))) * (Floats_Per_Page / Store_Page_Lines);
}

int EngineArrayLane(Engine_Array_Kind kind, int k) {
    switch (kind) {
    case Engine_Array_Kind::Input_Blocks: return InputBlockLane(k);
    case Engine_Array_Kind::History: return HistorySlotLane(k % History_Slot_Count);
    case Engine_Array_Kind::Accumulators: return AccumulatorLane(k);
    case Engine_Array_Kind::Partitions: return PartitionLane(k % Kernel_Partition_Count);
    }
    return 0;
}

float** EngineArraySlot(Engine_Array_Kind kind, int k) {
    switch (kind) {
    case Engine_Array_Kind::Input_Blocks: return &Input_Block_Buffers[k];
    case Engine_Array_Kind::History: {
        const bool used = k < Used_History_Slots;
        // The first array past the used ones becomes i = 0: row 0, column History_Slot_Count.
        const int i = used ? k : k - Used_History_Slots;
        return &Input_Spectrum_History[i / History_Slot_Count][(used ? 0 : History_Slot_Count) + i % History_Slot_Count];
    }
    case Engine_Array_Kind::Accumulators: return &Output_Block_Spectra[k];
    case Engine_Array_Kind::Partitions: return &Output_Kernel_Partitions[k / Kernel_Partition_Count][k % Kernel_Partition_Count];
    }
    return nullptr;
}

void LayOutEngineArrays(int b) {
    // A size the engine does not accept leaves the previous layout in place.
    if (!IsEngineBlockSize(b)) return;
    bool any = false;
    for (Engine_Array_Kind kind : {Engine_Array_Kind::Input_Blocks, Engine_Array_Kind::History,
                                   Engine_Array_Kind::Accumulators, Engine_Array_Kind::Partitions}) {
        float* space = SpaceOf(kind);
        any = any || space;
        for (int k = 0; k < EngineArrayCount(kind); ++k) *EngineArraySlot(kind, k) = EngineArrayIn(space, kind, k, b);
    }
    // The release store pairs with the acquire load in EngineArraysFrames. With no space present
    // at all it publishes 0.
    Laid_Out_Frames.store(any ? b : 0, std::memory_order_release);
}

int EngineArraysFrames() { return Laid_Out_Frames.load(std::memory_order_acquire); }

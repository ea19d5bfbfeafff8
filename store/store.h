// store/store.h — the working store: every large record and buffer, allocated once at
// start-up and released once at exit. Each subsystem declares its own blocks in its own
// header; the store's table sits above them all and includes them, so including this header
// gives every block. Pure: no <windows.h>, so the native tests share it.
#pragma once

#include <cstddef>
#include <span>

#include "driverdata/driverdata.h"
#include "engine/block_layout.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "network/net_matrix.h"
#include "network/network.h"
#include "platform/dimensions.h"
#include "shell/preferences.h"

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

// The engine's entries say where in a page each of their blocks starts (their lanes,
// engine/block_layout.h).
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
    int (*lane)(int index) = nullptr;  // the engine's blocks: the lane of block `index` (StoreBlockLine)
};

// The entries of allocator 1, 2 or 3 in request order; empty for any other number.
std::span<const Store_Block_Entry> StoreBlocks(int allocator);

// The cache line of a page (0..63) where block `index` of an entry starts (in slot order; a
// grid row by row), whatever the C library's own placement; -1: at any cache line.
int StoreBlockLine(const Store_Block_Entry& entry, int index);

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

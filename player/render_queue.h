// player/render_queue.h — the two ways a live block reaches the render thread: the output
// queue (a ring of six blocks, one producer and one consumer) and the direct hand-over of the
// latest block. Pure: no <windows.h>; no locks, no allocation after set-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int Render_Queue_Blocks = 6;  // N + 2 with a pre-roll of at most four blocks

// The output queue. The capture thread appends, the render thread removes; each side moves
// only its own index, and a block's bytes are published by the index store that follows them.
struct Render_Queue {
    uint8_t* storage = nullptr;          // Render_Queue_Blocks blocks of blockBytes
    size_t blockBytes = 0;               // S = 4 W B
    std::atomic<int64_t> appended{0};    // blocks ever appended (capture thread)
    std::atomic<int64_t> removed{0};     // blocks ever removed (render thread)
    std::atomic<int64_t> dropped{0};     // blocks that found the queue full
    std::atomic<int> ranDry{0};          // the render thread found no block
};

// Empties the queue for a run of `blockBytes` blocks in `storage` (at least 6 blocks).
void ResetRenderQueue(Render_Queue& q, uint8_t* storage, size_t blockBytes);
// Capture side: copies one block in. A full queue drops the block (counted) and returns false.
bool AppendRenderBlock(Render_Queue& q, const void* block);
// Render side: copies the oldest block out and returns the whole blocks that were queued
// before the removal; with nothing queued it marks the queue dry and returns -1.
int RemoveRenderBlock(Render_Queue& q, void* out);
// Blocks queued now (either side; a moment's view).
int QueuedRenderBlocks(const Render_Queue& q);

// The direct hand-over: three blocks, so that the render thread always copies a whole block
// that the capture thread is not writing. The capture thread fills its back block and swaps it
// with the middle one; the render thread takes the middle one when it is newer than its own.
struct Direct_Render_Handover {
    uint8_t* blocks[3] = {};            // three blocks of blockBytes
    size_t blockBytes = 0;
    int back = 0;                        // capture thread's block
    int front = 2;                       // render thread's block
    std::atomic<int> middle{1};          // the block in between; Fresh_Block when newer than front
    std::atomic<int64_t> published{0};   // blocks published (capture thread)
    static constexpr int Fresh_Block = 4;
};

// Clears the three blocks (silence until the first publication) and the counts.
void ResetDirectHandover(Direct_Render_Handover& h, uint8_t* storage, size_t blockBytes);
// Capture side: copies `block` in and makes it the latest.
void PublishRenderBlock(Direct_Render_Handover& h, const void* block);
// Render side: copies the latest published block out (the previous one again when nothing
// newer came, silence before the first).
void CopyLatestRenderBlock(Direct_Render_Handover& h, void* out);

// player/render_queue.cpp — the output queue and the direct hand-over of live blocks.
#include "player/render_queue.h"

#include <cstring>

void ResetRenderQueue(Render_Queue& q, uint8_t* storage, size_t blockBytes) {
    q.storage = storage;
    q.blockBytes = blockBytes;
    q.appended.store(0, std::memory_order_relaxed);
    q.removed.store(0, std::memory_order_relaxed);
    q.dropped.store(0, std::memory_order_relaxed);
    q.ranDry.store(0, std::memory_order_release);
}

bool AppendRenderBlock(Render_Queue& q, const void* block) {
    const int64_t tail = q.appended.load(std::memory_order_relaxed);
    const int64_t head = q.removed.load(std::memory_order_acquire);
    // Both counters only grow during a run, so their difference is the fill level: 9 appended and
    // 3 removed leave 6 queued, and the new block is refused.
    if (tail - head >= Render_Queue_Blocks) {
        q.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // With tail 8 the block goes to slot 2. The copy must precede the release store, or the render
    // thread could read a half-written block.
    memcpy(q.storage + static_cast<size_t>(tail % Render_Queue_Blocks) * q.blockBytes, block, q.blockBytes);
    q.appended.store(tail + 1, std::memory_order_release);
    return true;
}

int RemoveRenderBlock(Render_Queue& q, void* out) {
    const int64_t head = q.removed.load(std::memory_order_relaxed);
    const int64_t tail = q.appended.load(std::memory_order_acquire);
    if (tail <= head) {
        q.ranDry.store(1, std::memory_order_release);
        return -1;
    }
    memcpy(out, q.storage + static_cast<size_t>(head % Render_Queue_Blocks) * q.blockBytes, q.blockBytes);
    // Stored only after the copy, because this frees the slot for the capture thread to overwrite.
    q.removed.store(head + 1, std::memory_order_release);
    return static_cast<int>(tail - head);
}

int QueuedRenderBlocks(const Render_Queue& q) {
    // Reading removed first keeps a concurrent removal from making the later appended value look
    // smaller.
    const int64_t head = q.removed.load(std::memory_order_acquire);
    const int64_t tail = q.appended.load(std::memory_order_acquire);
    return tail > head ? static_cast<int>(tail - head) : 0;
}

void ResetDirectHandover(Direct_Render_Handover& h, uint8_t* storage, size_t blockBytes) {
    h.blockBytes = blockBytes;
    for (int i = 0; i < 3; ++i) h.blocks[i] = storage + static_cast<size_t>(i) * blockBytes;
    memset(storage, 0, 3 * blockBytes);
    // back, middle and front start as 0, 1 and 2; later steps only swap them, so no two roles
    // share a block.
    h.back = 0;
    h.front = 2;
    h.middle.store(1, std::memory_order_relaxed);
    h.published.store(0, std::memory_order_release);
}

void PublishRenderBlock(Direct_Render_Handover& h, const void* block) {
    memcpy(h.blocks[h.back], block, h.blockBytes);
    // The first publication puts 0 | 4 = 4 in middle and takes back block 1; the mask strips the
    // flag.
    const int previous = h.middle.exchange(h.back | Direct_Render_Handover::Fresh_Block, std::memory_order_acq_rel);
    h.back = previous & 3;
    h.published.fetch_add(1, std::memory_order_release);
}

void CopyLatestRenderBlock(Direct_Render_Handover& h, void* out) {
    // front goes back without the flag, so the next call repeats its block unless a publication
    // came between.
    if (h.middle.load(std::memory_order_acquire) & Direct_Render_Handover::Fresh_Block)
        h.front = h.middle.exchange(h.front, std::memory_order_acq_rel) & 3;
    memcpy(out, h.blocks[h.front], h.blockBytes);
}

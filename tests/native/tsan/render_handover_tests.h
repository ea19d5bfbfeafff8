// The output queue and the direct hand-over on two real threads, with blocks of the largest
// size a live block has, in the queue storage laid out as a live run lays it. Two programs
// include these tests: native_player runs them under AddressSanitizer (a copy past its storage,
// a block torn by a copy that overlaps the other thread's), native_tsan under ThreadSanitizer,
// which reports every access to a block that the hand-over's own index stores do not order
// against the other thread's, however the threads happen to meet in a run. So the threads pace
// each other only through relaxed counters, which order nothing: the pacing chooses when each
// side acts, and every order a copy relies on must come from the hand-over itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dimensions.h"
#include "player/live_block.h"
#include "player/play_protocol.h"
#include "player/render_queue.h"

namespace render_handover {

// The largest live block: the widest render frame at the largest block, sized as the start of
// a live run sizes its blocks (W int32 samples a frame).
inline size_t LargestBlockBytes() {
    int widest = 0;
    for (int layout = 0; RenderFrameWidth(layout) > 0; ++layout) widest = std::max(widest, RenderFrameWidth(layout));
    return sizeof(int32_t) * static_cast<size_t>(widest) * Max_Block_Frames;
}

// Block n (from 1) is n in every word, so a block torn between two copies is not uniform, and
// the silence before the first block is block 0.
inline bool Whole(const std::vector<uint32_t>& block) {
    return memcmp(block.data(), block.data() + 1, (block.size() - 1) * sizeof(uint32_t)) == 0;
}

// Spins until `ready()` holds; false once either thread has given up. It yields only now and
// then, so that on a busy machine a waiting thread still tends to hold its core and act the
// moment the other thread lets it. The bound only ends a run that a fault has stopped (the
// tallies then fall short); it decides nothing.
class Spin_Bound {
public:
    template <class Ready>
    bool Until(Ready ready) {
        for (unsigned tries = 1; !ready(); ++tries) {
            if (gaveUp_.load(std::memory_order_relaxed)) return false;
            if (std::chrono::steady_clock::now() > end_) {
                gaveUp_.store(true, std::memory_order_relaxed);
                return false;
            }
            if (tries % 64 == 0) std::this_thread::yield();
        }
        return true;
    }

private:
    const std::chrono::steady_clock::time_point end_ = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::atomic<bool> gaveUp_{false};
};

// The queue storage of a live run (Render_Fifo_Storage): the queue's blocks from its start,
// the direct hand-over's three from Direct_Handover_Offset.
struct Fifo_Storage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(Render_Fifo_Bytes);
    uint8_t* Queue() { return bytes.data(); }
    uint8_t* Direct() { return bytes.data() + Direct_Handover_Offset; }
};

// Queue runs: the first half of the blocks with the render side waiting for each block (the
// capture side appends the next only once every block before it was removed), so that each
// removal follows its block's append at once; the second half with the capture side ahead
// (the render side removes only from a full queue), so that each append follows the removal
// that freed its slot at once.
constexpr int Queue_Blocks = 16 * Render_Queue_Blocks;

struct Queue_Tally {
    int removed = 0;         // blocks the render side removed
    int torn = 0;            // ... that held words of two blocks
    int misplaced = 0;       // ... that were whole but not the next block
    uint32_t firstExpected = 0, firstGot = 0;  // the first misplaced block
};

inline Queue_Tally MoveBlocksThroughTheQueue(uint8_t* storage, size_t blockBytes) {
    Render_Queue q;
    ResetRenderQueue(q, storage, blockBytes);
    std::atomic<int> appendedBlocks{0}, removedBlocks{0};  // pacing only
    Spin_Bound spin;
    std::thread capture([&] {
        std::vector<uint32_t> block(blockBytes / sizeof(uint32_t));
        for (int n = 1; n <= Queue_Blocks; ++n) {
            if (n <= Queue_Blocks / 2 && !spin.Until([&] { return removedBlocks.load(std::memory_order_relaxed) >= n - 1; }))
                return;
            std::fill(block.begin(), block.end(), static_cast<uint32_t>(n));
            if (!spin.Until([&] { return AppendRenderBlock(q, block.data()); })) return;
            appendedBlocks.store(n, std::memory_order_relaxed);
        }
    });
    Queue_Tally t;
    std::vector<uint32_t> out(blockBytes / sizeof(uint32_t));
    for (int n = 1; n <= Queue_Blocks; ++n) {
        const int full = std::min(Queue_Blocks, n - 1 + Render_Queue_Blocks);
        if (n > Queue_Blocks / 2 && !spin.Until([&] { return appendedBlocks.load(std::memory_order_relaxed) >= full; }))
            break;
        if (!spin.Until([&] { return RemoveRenderBlock(q, out.data()) >= 0; })) break;
        ++t.removed;
        removedBlocks.store(n, std::memory_order_relaxed);
        if (!Whole(out)) {
            ++t.torn;
        } else if (out[0] != static_cast<uint32_t>(n) && t.misplaced++ == 0) {
            t.firstExpected = static_cast<uint32_t>(n);
            t.firstGot = out[0];
        }
    }
    capture.join();
    return t;
}

// Direct runs: the first blocks one at a time, each published once the render side has copied
// out the one before, so that the render side takes every block as soon as it is published and
// the capture side then fills the block the render side gave back; the rest as fast as the
// capture side can publish them, while the render side copies as fast as it can.
constexpr uint32_t Direct_Paced_Blocks = 64;
constexpr uint32_t Direct_Blocks = 192;

struct Direct_Tally {
    int copies = 0;          // blocks the render side copied out
    int torn = 0;            // ... that held words of two blocks
    int older = 0;           // ... that were whole but older than one copied out before
    uint32_t latest = 0;     // the newest whole block copied out
};

inline Direct_Tally HandOverBlocksDirectly(uint8_t* storage, size_t blockBytes) {
    Direct_Render_Handover h;
    ResetDirectHandover(h, storage, blockBytes);
    std::atomic<uint32_t> latestCopied{0};  // pacing only
    Spin_Bound spin;
    std::thread capture([&] {
        std::vector<uint32_t> block(blockBytes / sizeof(uint32_t));
        for (uint32_t n = 1; n <= Direct_Blocks; ++n) {
            if (n <= Direct_Paced_Blocks && !spin.Until([&] { return latestCopied.load(std::memory_order_relaxed) >= n - 1; }))
                return;
            std::fill(block.begin(), block.end(), n);
            PublishRenderBlock(h, block.data());
        }
    });
    Direct_Tally t;
    std::vector<uint32_t> out(blockBytes / sizeof(uint32_t));
    spin.Until([&] {
        CopyLatestRenderBlock(h, out.data());
        ++t.copies;
        if (!Whole(out)) {
            ++t.torn;
            return false;
        }
        if (out[0] < t.latest) ++t.older;
        t.latest = std::max(t.latest, out[0]);
        latestCopied.store(t.latest, std::memory_order_relaxed);
        return t.latest == Direct_Blocks;
    });
    capture.join();
    return t;
}

TEST(RenderQueue, TwoThreadsMoveEveryLargestBlockWholeAndInOrder) {
    Fifo_Storage storage;
    const Queue_Tally t = MoveBlocksThroughTheQueue(storage.Queue(), LargestBlockBytes());
    EXPECT_EQ(t.removed, Queue_Blocks) << "blocks the render side removed";
    EXPECT_EQ(t.torn, 0) << "removed blocks that held words of two blocks";
    EXPECT_EQ(t.misplaced, 0) << "whole blocks removed out of order; the first: block " << t.firstGot
                              << " where block " << t.firstExpected << " was due";
}

TEST(DirectHandover, TwoThreadsHandOverLargestBlocksWholeAndNeverOlder) {
    Fifo_Storage storage;
    const Direct_Tally t = HandOverBlocksDirectly(storage.Direct(), LargestBlockBytes());
    EXPECT_EQ(t.latest, Direct_Blocks) << "the newest whole block copied out is the last one published";
    EXPECT_EQ(t.torn, 0) << "blocks copied out that held words of two blocks, of " << t.copies;
    EXPECT_EQ(t.older, 0) << "whole blocks copied out older than one copied out before them, of " << t.copies;
}

}  // namespace render_handover

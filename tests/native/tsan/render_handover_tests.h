// The output queue and the direct hand-over on two real threads, through two playbacks on one
// object, reset between them as a live start resets it. Two programs include these tests:
// native_player runs them under AddressSanitizer (a copy past its storage), native_tsan under
// ThreadSanitizer, which reports every access to a block that the hand-over's own index stores
// do not order against the other thread's, however the threads happen to meet in a run. So the
// threads pace each other only through relaxed counters, which order nothing: the pacing
// chooses when each side acts, and every order a copy relies on must come from the hand-over
// itself. Under either sanitizer the tests count what the hand-over does to the blocks: a block
// torn, out of order or older than one before it; a block that the receiving side waited for
// and never got (the direct hand-over's render side may pass over blocks only while the capture
// side runs ahead); and, once a playback's threads are joined, the direct hand-over's three
// blocks held as fewer than three. A take or a publication split into a load and a store leaves
// two sides owning one block, and no later step mends that before the next reset.
//
// Each test runs at two block sizes. The largest live block, in the queue storage as a live run
// lays it out, is the size the program moves. Blocks of one cache line make the copies short, so
// that the threads meet between the steps of a take, a publication, an append or a removal
// millions of times in a run, as long as they run at once on two cores: a step that two threads
// can split (a load and a store where one exchange belongs, an index moved before its copy) then
// tears, misplaces or loses blocks, or leaves two sides on one block, under either sanitizer in
// every run. On one core the threads meet only where the system switches between them, mostly
// at the test's own waits, and a split step goes unseen by both. At the largest block a copy of
// 262,144 bytes leaves it to chance whether the other thread lands between two such steps, and
// whether two copies that race meet for the torn-block check to see.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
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

inline size_t SmallBlockBytes() { return 64; }

// Block n (from 1, counted on across the playbacks of a test) is n in every word, so a block
// torn between two copies is not uniform, a block of the playback before is numbered below the
// playback's first, and the silence before a playback's first block is block 0.
inline bool Whole(const std::vector<uint32_t>& block) {
    return memcmp(block.data(), block.data() + 1, (block.size() - 1) * sizeof(uint32_t)) == 0;
}

// Spins until `ready()` holds; false once either thread has given up. A thread yields only once
// it has waited far longer than the other thread takes to act while both run (microseconds):
// until then it holds its core and acts the moment the other thread lets it, so that the two
// threads meet between a hand-over's steps even on a busy machine, where a yield hands the core
// to another program for a whole time slice; after that it yields now and then, for a thread it
// waits for that shares its core. The bound only ends a run that a fault has stopped (the
// tallies then fall short); it decides nothing.
class Spin_Bound {
public:
    using Clock = std::chrono::steady_clock;

    template <class Ready>
    bool Until(Ready ready) {
        const Clock::time_point since = Clock::now();
        for (unsigned tries = 1; !ready(); ++tries)
            if (!Pause(since, tries)) return false;
        return true;
    }

    // One turn of a wait that began at `since`; false once either thread has given up.
    bool Pause(Clock::time_point since, unsigned tries) {
        if (gaveUp_.load(std::memory_order_relaxed)) return false;
        const Clock::time_point now = Clock::now();
        if (now > end_) {
            gaveUp_.store(true, std::memory_order_relaxed);
            return false;
        }
        if (tries % 64 == 0 && now - since > Wait_Before_Yielding) std::this_thread::yield();
        return true;
    }

private:
    static constexpr std::chrono::microseconds Wait_Before_Yielding{200};
    const Clock::time_point end_ = Clock::now() + std::chrono::seconds(30);
    std::atomic<bool> gaveUp_{false};
};

// The queue storage of a live run (Render_Fifo_Storage): the queue's blocks from its start,
// the direct hand-over's three from Direct_Handover_Offset.
struct Fifo_Storage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(Render_Fifo_Bytes);
    uint8_t* Queue() { return bytes.data(); }
    uint8_t* Direct() { return bytes.data() + Direct_Handover_Offset; }
};

// One row of the tests: the block size, and how long a playback runs. A playback hands over
// blocks until it has handed over `blocks`, or until `seconds` have passed, and then one more
// where its count would have the wrong parity: the first playback of a row ends after an odd
// number of hand-overs, or an even one, so that the object is reset from either kind of state.
// The time bounds only the small blocks' runs, which hand over as many as they can.
struct Handover_Case {
    const char* name;
    size_t (*blockBytes)();
    uint32_t blocks;
    double seconds;   // 0: no time bound
    int firstParity;  // the first playback's hand-overs: 1 odd, 0 even
};

const Handover_Case Handover_Cases[] = {
    {"LargestBlocksFirstPlaybackOdd", LargestBlockBytes, 97, 0.0, 1},
    {"LargestBlocksFirstPlaybackEven", LargestBlockBytes, 96, 0.0, 0},
    {"SmallBlocksFirstPlaybackOdd", SmallBlockBytes, 4000000, 1.0, 1},
    {"SmallBlocksFirstPlaybackEven", SmallBlockBytes, 4000000, 1.0, 0},
};

inline std::string CaseName(const testing::TestParamInfo<Handover_Case>& info) { return info.param.name; }
inline void PrintTo(const Handover_Case& c, std::ostream* os) { *os << c.name; }

// Whether a playback's capture side, having handed over `handed` blocks, stops there.
class Playback_End {
public:
    Playback_End(const Handover_Case& c, int parity)
        : blocks_(c.blocks), parity_(parity),
          end_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(c.seconds))),
          timed_(c.seconds > 0.0) {}
    bool After(uint32_t handed) const {
        if (handed % 2 != static_cast<uint32_t>(parity_)) return false;
        return handed >= blocks_ || (timed_ && handed % 1024 < 2 && std::chrono::steady_clock::now() > end_);
    }

private:
    uint32_t blocks_;
    int parity_;
    std::chrono::steady_clock::time_point end_;
    bool timed_;
};

// The hand-overs run in phases of this many blocks, taking turns: in one the receiving side
// waits for each block (it then copies a block out the moment it is handed over, and the
// sending side fills the block just given back), in the other the sending side runs ahead.
constexpr uint32_t Phase_Blocks = 8 * Render_Queue_Blocks;
inline bool ReceiverWaits(uint32_t n) { return (n - 1) / Phase_Blocks % 2 == 0; }
inline uint32_t LastOfPhase(uint32_t n) { return ((n - 1) / Phase_Blocks + 1) * Phase_Blocks; }

// Two playbacks on one object, reset before each as a live start resets it and its state
// checked: `play(parity, first)` runs one playback of blocks first + 1, first + 2, ... that
// ends after a count of hand-overs of that parity, checks it and returns the count.
template <class ResetAndCheck, class Play>
void RunTwoPlaybacks(const Handover_Case& c, ResetAndCheck resetAndCheck, Play play) {
    uint32_t first = 0;  // blocks of the playbacks before
    for (int playback = 1; playback <= 2; ++playback) {
        SCOPED_TRACE("playback " + std::to_string(playback));
        resetAndCheck();
        if (testing::Test::HasFailure()) return;
        first += play(playback == 1 ? c.firstParity : 0, first);
        if (testing::Test::HasFailure()) return;
    }
}

// ------------------------------------------------------------------------------ output queue

// What one playback of the queue moved. It ends as a Stop ends a live run: the render side
// stops first, and the capture side appends the last Queue_Left_Behind blocks behind it, which
// the next start must throw away.
constexpr uint32_t Queue_Left_Behind = 2;

struct Queue_Tally {
    uint32_t appended = 0;   // blocks the capture side appended
    uint32_t removed = 0;    // blocks the render side removed
    uint32_t torn = 0;       // ... that held words of two blocks
    uint32_t newer = 0;      // ... that were whole but newer than the block due, which never came out
    uint32_t older = 0;      // ... that were whole but older: a slot copied out before its block was in it
    uint32_t firstExpected = 0, firstGot = 0;  // the first whole block out of order
    bool foundEmpty = false; // the render side's removal before the first append found nothing
};

// One playback on a queue just reset: blocks first + 1, first + 2, ...
inline Queue_Tally RunQueuePlayback(Render_Queue& q, const Handover_Case& c, int parity, uint32_t first) {
    const size_t words = q.blockBytes / sizeof(uint32_t);
    const Playback_End end(c, parity);
    std::atomic<uint32_t> appendedBlocks{0}, removedBlocks{0};  // pacing only
    std::atomic<int64_t> lastToRemove{-1};                      // the render side's last block, once known
    std::atomic<bool> renderLooked{false}, renderStopped{false};
    Queue_Tally t;
    Spin_Bound spin;
    std::thread capture([&] {
        std::vector<uint32_t> block(words);
        if (!spin.Until([&] { return renderLooked.load(std::memory_order_relaxed); })) return;
        auto Append = [&](uint32_t n) {
            std::fill(block.begin(), block.end(), first + n);
            if (!spin.Until([&] { return AppendRenderBlock(q, block.data()); })) return false;
            appendedBlocks.store(n, std::memory_order_relaxed);
            return true;
        };
        uint32_t n = 0;
        while (!end.After(n + Queue_Left_Behind)) {
            ++n;
            if (ReceiverWaits(n) && !spin.Until([&] { return removedBlocks.load(std::memory_order_relaxed) >= n - 1; }))
                return;
            if (!Append(n)) return;
        }
        lastToRemove.store(n, std::memory_order_relaxed);
        if (!spin.Until([&] { return renderStopped.load(std::memory_order_relaxed); })) return;
        for (uint32_t k = 1; k <= Queue_Left_Behind; ++k)
            if (!Append(n + k)) return;
        t.appended = n + Queue_Left_Behind;
    });
    std::vector<uint32_t> out(words);
    t.foundEmpty = RemoveRenderBlock(q, out.data()) < 0;
    renderLooked.store(true, std::memory_order_relaxed);
    auto Finished = [&](uint32_t n) {
        const int64_t last = lastToRemove.load(std::memory_order_relaxed);
        return last >= 0 && n > last;
    };
    for (uint32_t n = 1;; ++n) {
        // Running ahead, the capture side fills the queue before each removal, as far as its
        // phase goes, until it stops.
        const uint32_t full = std::min(n - 1 + Render_Queue_Blocks, LastOfPhase(n));
        if (!ReceiverWaits(n) && !spin.Until([&] {
                return appendedBlocks.load(std::memory_order_relaxed) >= full ||
                       lastToRemove.load(std::memory_order_relaxed) >= 0;
            }))
            break;
        bool removed = false;
        if (!spin.Until([&] { return Finished(n) || (removed = RemoveRenderBlock(q, out.data()) >= 0); })) break;
        if (!removed) break;
        ++t.removed;
        removedBlocks.store(n, std::memory_order_relaxed);
        if (!Whole(out)) {
            ++t.torn;
        } else if (out[0] != first + n) {
            if (t.newer + t.older == 0) {
                t.firstExpected = first + n;
                t.firstGot = out[0];
            }
            ++(out[0] > first + n ? t.newer : t.older);
        }
    }
    renderStopped.store(true, std::memory_order_relaxed);
    capture.join();
    return t;
}

// The queue as a live start leaves it: empty, on the storage and block size given.
inline void ExpectQueueReset(const Render_Queue& q, const uint8_t* storage, size_t blockBytes) {
    EXPECT_EQ(q.storage, storage);
    EXPECT_EQ(q.blockBytes, blockBytes);
    EXPECT_EQ(q.appended.load(), 0) << "blocks appended";
    EXPECT_EQ(q.removed.load(), 0) << "blocks removed";
    EXPECT_EQ(q.dropped.load(), 0) << "blocks dropped";
    EXPECT_EQ(q.ranDry.load(), 0) << "the dry mark";
}

class RenderQueueThreads : public testing::TestWithParam<Handover_Case> {};

TEST_P(RenderQueueThreads, TwoPlaybacksMoveEveryBlockWholeAndInOrder) {
    const Handover_Case& c = GetParam();
    Fifo_Storage storage;
    const size_t blockBytes = c.blockBytes();
    Render_Queue q;
    RunTwoPlaybacks(
        c,
        [&] {
            ResetRenderQueue(q, storage.Queue(), blockBytes);
            ExpectQueueReset(q, storage.Queue(), blockBytes);
        },
        [&](int parity, uint32_t first) {
            const Queue_Tally t = RunQueuePlayback(q, c, parity, first);
            EXPECT_TRUE(t.foundEmpty) << "the render side's removal before the first append found a block";
            EXPECT_GT(t.appended, Queue_Left_Behind) << "blocks the capture side appended";
            EXPECT_EQ(t.removed + Queue_Left_Behind, t.appended) << "blocks the render side removed, against those appended";
            EXPECT_EQ(t.torn, 0u) << "removed blocks that held words of two blocks";
            EXPECT_EQ(t.newer, 0u) << "whole blocks removed in place of an older one, which was lost or written over "
                                      "while queued; the first out of order: block "
                                   << t.firstGot << " where block " << t.firstExpected << " was due";
            EXPECT_EQ(t.older, 0u) << "whole blocks removed older than the one due, from a slot the capture side had not "
                                      "yet filled; the first out of order: block "
                                   << t.firstGot << " where block " << t.firstExpected << " was due";
            EXPECT_EQ(QueuedRenderBlocks(q), static_cast<int>(Queue_Left_Behind)) << "blocks left queued at the stop";
            return t.appended;
        });
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderQueueThreads, testing::ValuesIn(Handover_Cases), CaseName);

// ---------------------------------------------------------------------------- direct hand-over

// Copies the render side makes after a publication before the capture side, or the render side
// at the end, stops waiting for it to be taken: far more than it takes a correct hand-over.
constexpr uint32_t Copies_To_Take_A_Block = 4096;

// What one playback of the direct hand-over copied out. It ends as a Stop ends a live run: the
// render side stops at the block before the last, and the capture side publishes the last one
// behind it, so that the next start finds a block newer than the render side's.
struct Direct_Tally {
    uint32_t published = 0;  // blocks the capture side published
    uint32_t gaveUp = 0;     // ... that it waited for the render side to copy out, and gave up on
    uint32_t copies = 0;     // blocks the render side copied out
    uint32_t torn = 0;       // ... that held words of two blocks
    uint32_t older = 0;      // ... that were whole but older than one copied out before
    uint32_t skipped = 0;    // blocks the capture side waited for that the render side never copied out
    uint32_t latest = 0;     // the newest whole block copied out
    uint32_t silenceFirst = ~0u;  // the block copied out before the first publication
};

// Blocks 1 .. n-1 of a playback for which the capture side waits, before it publishes the next,
// until the render side has copied them out.
inline uint32_t WaitedForBefore(uint32_t n) {
    const uint32_t cycle = 2 * Phase_Blocks;
    const uint32_t fromZero = n / cycle * Phase_Blocks + std::min(n % cycle, Phase_Blocks);  // 0 .. n-1
    return fromZero - 1;  // block 0 is not published
}

// One playback on a direct hand-over just reset: blocks first + 1, first + 2, ...
inline Direct_Tally RunDirectPlayback(Direct_Render_Handover& h, const Handover_Case& c, int parity, uint32_t first) {
    const size_t words = h.blockBytes / sizeof(uint32_t);
    const Playback_End end(c, parity);
    // Pacing only: the newest block copied out (from 1 in this playback), and the copies made.
    std::atomic<uint32_t> latestCopied{0}, copiesMade{0};
    std::atomic<int64_t> lastToCopy{-1};     // the render side's last block, once known
    std::atomic<bool> renderLooked{false}, renderStopped{false};
    Direct_Tally t;
    Spin_Bound spin;
    std::thread capture([&] {
        std::vector<uint32_t> block(words);
        if (!spin.Until([&] { return renderLooked.load(std::memory_order_relaxed); })) return;
        uint32_t n = 0, copiesAtPublication = 0;
        while (!end.After(n + 1)) {
            ++n;
            // Waiting for the render side, the capture side also goes on once the render side
            // has copied out enough blocks to have taken the last one: one that a fault lost
            // never comes, and is counted.
            if (ReceiverWaits(n)) {
                if (!spin.Until([&] {
                        return latestCopied.load(std::memory_order_relaxed) >= n - 1 ||
                               copiesMade.load(std::memory_order_relaxed) - copiesAtPublication >= Copies_To_Take_A_Block;
                    }))
                    return;
                if (latestCopied.load(std::memory_order_relaxed) < n - 1) ++t.gaveUp;
            }
            std::fill(block.begin(), block.end(), first + n);
            PublishRenderBlock(h, block.data());
            copiesAtPublication = copiesMade.load(std::memory_order_relaxed);
        }
        lastToCopy.store(first + n, std::memory_order_relaxed);
        if (!spin.Until([&] { return renderStopped.load(std::memory_order_relaxed); })) return;
        std::fill(block.begin(), block.end(), first + n + 1);
        PublishRenderBlock(h, block.data());
        t.published = n + 1;
    });
    std::vector<uint32_t> out(words);
    CopyLatestRenderBlock(h, out.data());
    t.silenceFirst = Whole(out) ? out[0] : ~0u;
    renderLooked.store(true, std::memory_order_relaxed);
    uint32_t copiesAtTheEnd = 0;  // copies made once the last block was known
    // The render side copies out without a pause, and waits (yielding in time) only between
    // blocks newer than the last.
    Spin_Bound::Clock::time_point since = Spin_Bound::Clock::now();
    for (unsigned tries = 1;; ++tries) {
        const int64_t last = lastToCopy.load(std::memory_order_relaxed);
        if (last >= 0 && (t.latest >= last || ++copiesAtTheEnd > Copies_To_Take_A_Block)) break;
        CopyLatestRenderBlock(h, out.data());
        copiesMade.store(++t.copies, std::memory_order_relaxed);
        if (!Whole(out)) {
            ++t.torn;
        } else if (out[0] < t.latest) {
            ++t.older;
        } else if (out[0] > t.latest) {
            // Passing over blocks is the render side's right where the capture side runs ahead,
            // but not over one that the capture side waited for.
            const uint32_t seen = t.latest > first ? t.latest - first : 0, now = out[0] > first ? out[0] - first : 0;
            if (now > seen + 1) t.skipped += WaitedForBefore(now) - WaitedForBefore(seen + 1);
            t.latest = out[0];
            latestCopied.store(now, std::memory_order_relaxed);
            since = Spin_Bound::Clock::now();
            tries = 0;
        }
        if (!spin.Pause(since, tries)) break;
    }
    renderStopped.store(true, std::memory_order_relaxed);
    capture.join();
    return t;
}

// Whether the capture side's block, the render side's and the middle one are three blocks: a
// publication or a take split in two leaves two sides on one block, and every later
// publication then writes a block that the render side may be copying out.
inline bool ThreeBlocksApart(const Direct_Render_Handover& h) {
    const int held[3] = {h.back, h.front, h.middle.load() & 3};
    const int blocks[3] = {0, 1, 2};
    return std::is_permutation(std::begin(held), std::end(held), std::begin(blocks));
}

// The direct hand-over as a live start leaves it: its three blocks on the storage given and
// silent, the capture side's first, the render side's last, the middle one holding nothing
// newer, nothing published.
inline void ExpectDirectReset(const Direct_Render_Handover& h, const uint8_t* storage, size_t blockBytes) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.blocks[i], storage + i * blockBytes) << "block " << i;
    EXPECT_EQ(h.blockBytes, blockBytes);
    EXPECT_EQ(h.back, 0) << "the capture side's block";
    EXPECT_EQ(h.front, 2) << "the render side's block";
    EXPECT_EQ(h.middle.load(), 1) << "the block in between, without the mark of a newer one";
    EXPECT_EQ(h.published.load(), 0) << "blocks published";
    EXPECT_EQ(std::count(storage, storage + 3 * blockBytes, 0), static_cast<std::ptrdiff_t>(3 * blockBytes))
        << "the three blocks are silent";
}

class DirectHandoverThreads : public testing::TestWithParam<Handover_Case> {};

TEST_P(DirectHandoverThreads, TwoPlaybacksHandOverWholeBlocksNeverOlder) {
    const Handover_Case& c = GetParam();
    Fifo_Storage storage;
    const size_t blockBytes = c.blockBytes();
    Direct_Render_Handover h;
    RunTwoPlaybacks(
        c,
        [&] {
            ResetDirectHandover(h, storage.Direct(), blockBytes);
            ExpectDirectReset(h, storage.Direct(), blockBytes);
        },
        [&](int parity, uint32_t first) {
            const Direct_Tally t = RunDirectPlayback(h, c, parity, first);
            EXPECT_EQ(t.silenceFirst, 0u) << "the block copied out before the first publication: silence";
            EXPECT_GT(t.published, 1u) << "blocks the capture side published";
            EXPECT_EQ(t.latest, first + t.published - 1) << "the newest whole block copied out: the last before the stop";
            EXPECT_EQ(h.published.load(), t.published) << "the hand-over's own count of its publications";
            EXPECT_EQ(t.torn, 0u) << "blocks copied out that held words of two blocks, of " << t.copies;
            EXPECT_EQ(t.older, 0u) << "whole blocks copied out older than one copied out before them, of " << t.copies;
            EXPECT_EQ(t.skipped, 0u) << "blocks the capture side waited for that the render side never copied out";
            EXPECT_EQ(t.gaveUp, 0u) << "blocks the capture side waited for and gave up on, the render side having made "
                                    << Copies_To_Take_A_Block << " copies without it";
            EXPECT_TRUE(ThreeBlocksApart(h)) << "the capture side's block " << h.back << ", the render side's " << h.front
                                             << " and the middle one " << (h.middle.load() & 3)
                                             << " after the playback: three blocks, none owned by two sides";
            return t.published;
        });
}

INSTANTIATE_TEST_SUITE_P(Sizes, DirectHandoverThreads, testing::ValuesIn(Handover_Cases), CaseName);

}  // namespace render_handover

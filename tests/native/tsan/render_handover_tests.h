// The output queue and the direct hand-over on two real threads, through two playbacks on one
// object, reset between them as a live start resets it. Two programs include these tests:
// native_player runs them under AddressSanitizer (a copy past its storage), native_tsan under
// ThreadSanitizer, which reports every access to a block that the hand-over's own index stores
// do not order against the other thread's, however the threads happen to meet in a run. So the
// threads pace each other only through relaxed counters, which order nothing: the pacing
// chooses when each side acts, and every order a copy relies on must come from the hand-over
// itself. Under either sanitizer each test checks, before each playback, the state a reset
// leaves, and of each playback:
// - that it completed. A side that waits gives up, for both, once the other side has taken no
//   step for a second while it looked (Progress_Watch), and the test fails naming the side that
//   stood still and what the other waited for: a block lost, never handed over or never taken
//   ends the playback about a second after the last step.
// - the output queue: every block removed whole and in order, none newer than the block due (one
//   lost or written over) or older (copied out before it was in), as many removed as appended but
//   the two appended behind the stop, which stay queued; and no removal before which the capture
//   side had appended a seventh block ahead of it. In each phase in which the capture side runs
//   ahead, the render side removes only once the queue, holding six blocks, has refused the
//   seventh, so that a full queue is offered a seventh block in every run.
// - the direct hand-over: every block copied out whole, never older than one copied out before
//   it nor than the newest published before the copy began; the newest copied out is the last
//   before the stop, and the hand-over counts its publications. In a phase in which the capture
//   side waits, it publishes a block only once the render side has taken the one before (the
//   render side may pass over blocks only while the capture side runs ahead); at the start of a
//   phase in which it runs ahead, the render side copies only once a block has been published
//   over one it has not taken. Once the threads are joined, its three blocks are held as three:
//   a take or a publication split into a load and a store leaves two sides owning one block, and
//   no later step mends that before the next reset.
//
// Each test runs at two block sizes. The largest live block, in the queue storage as a live run
// lays it out, is the size the program moves. Blocks of one cache line make the copies short, so
// that the threads meet between the steps of a take, a publication, an append or a removal
// millions of times in a run, as long as they run at once on two cores: a step that two threads
// can split (a load and a store where one exchange belongs, an index moved before its copy) then
// tears, misplaces or loses blocks, or leaves two sides on one block, under either sanitizer in
// every run. On one core the threads meet only where the system switches between them, mostly
// at the test's own waits, and a split step goes unseen by both. At the largest block the pacing
// alone brings about a full queue offered a seventh block and a publication over a block not
// taken, in every run; but a copy of 262,144 bytes leaves it to chance whether the other thread
// lands between two steps of a take or a publication, and whether two copies that race meet for
// the torn-block check to see. A small-block case takes about a second per playback, a
// largest-block case a fraction of one; a fault that stops a side adds a second.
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

// The two sides of a hand-over: the capture side hands blocks over, the render side takes them.
enum class Side { Capture = 0, Render = 1 };

inline const char* SideName(Side side) { return side == Side::Capture ? "the capture side" : "the render side"; }

// Each side notes its steps (a block handed over, taken or refused, a look, a stop): whatever the
// other side may be waiting for. A side that waits watches the other's steps, and once they have
// stood still for Stand_Still it gives up, for both sides, and notes what stood still and what it
// waited for. A fault that loses a block, or a take that never comes, stops the other side's
// steps, and the run ends within a second of it; a correct run never stands still that long,
// however slowly a busy machine runs it. Only the time the waiting side spends looking counts,
// up to Look_Gap_Counted between two looks, so that a waiting thread that the system held off
// its core does not count the other thread's turn as its standing still.
//
// A waiting thread yields only once the other thread has taken no step for far longer than it
// takes to act while both run (microseconds): until then it holds its core and acts the moment
// the other thread lets it, so that the two threads meet between a hand-over's steps even on a
// busy machine, where a yield hands the core to another program for a whole time slice; after
// that it yields now and then, for a thread it waits for that shares its core.
class Progress_Watch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Stand_Still{1000};

    void Stepped(Side side) {
        std::atomic<uint64_t>& steps = steps_[static_cast<int>(side)].count;
        steps.store(steps.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // One wait of one side, across its looks.
    struct Look {
        Side waiter;
        uint64_t seen;           // the other side's steps at the last look
        Clock::time_point at;    // the last look
        Clock::duration still;   // the time looked without a step of the other side
        unsigned tries;
    };
    Look Begin(Side waiter) const { return Look{waiter, OtherSteps(waiter), Clock::now(), Clock::duration::zero(), 0}; }

    // One look of a wait; false once either side has given up. `what()` names what the waiter
    // waits for.
    template <class What>
    bool Pause(Look& look, What what) {
        if (gaveUp_.load(std::memory_order_relaxed)) return false;
        const Clock::time_point now = Clock::now();
        const uint64_t steps = OtherSteps(look.waiter);
        if (steps != look.seen) {
            look.seen = steps;
            look.still = Clock::duration::zero();
            look.tries = 0;
        } else {
            look.still += std::min<Clock::duration>(now - look.at, Look_Gap_Counted);
        }
        look.at = now;
        if (look.still >= Stand_Still) {
            GiveUp(look.waiter, what());
            return false;
        }
        if (++look.tries % 64 == 0 && look.still > Wait_Before_Yielding) std::this_thread::yield();
        return true;
    }

    // Spins until `ready()` holds; false once either side has given up.
    template <class Ready, class What>
    bool Until(Side waiter, Ready ready, What what) {
        Look look = Begin(waiter);
        while (!ready())
            if (!Pause(look, what)) return false;
        return true;
    }

    // What stood still, once a side gave up; read once both threads are joined.
    const std::string& Stall() const { return stall_; }

private:
    static constexpr std::chrono::microseconds Wait_Before_Yielding{200};
    static constexpr std::chrono::milliseconds Look_Gap_Counted{50};

    uint64_t OtherSteps(Side waiter) const {
        return steps_[waiter == Side::Capture ? 1 : 0].count.load(std::memory_order_relaxed);
    }
    void GiveUp(Side waiter, const std::string& what) {
        bool first = false;
        if (!gaveUp_.compare_exchange_strong(first, true, std::memory_order_relaxed)) return;
        stall_ = std::string(SideName(waiter == Side::Capture ? Side::Render : Side::Capture)) +
                 " took no step for 1 s while " + SideName(waiter) + " waited for " + what;
    }

    struct alignas(64) Steps {
        std::atomic<uint64_t> count{0};
    };
    Steps steps_[2];
    std::atomic<bool> gaveUp_{false};
    std::string stall_;  // written by the side that gave up first
};

inline std::string BlockText(uint64_t block) { return "block " + std::to_string(block); }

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
    uint32_t overfull = 0;   // removals before which the capture side had appended a seventh block
    uint32_t overfullBlock = 0, overfullDue = 0;  // the first such block, and the oldest block queued then
    bool foundEmpty = false; // the render side's removal before the first append found nothing
    std::string stall;       // what stood still, where a side gave up
};

// One playback on a queue just reset: blocks first + 1, first + 2, ...
inline Queue_Tally RunQueuePlayback(Render_Queue& q, const Handover_Case& c, int parity, uint32_t first) {
    const size_t words = q.blockBytes / sizeof(uint32_t);
    const Playback_End end(c, parity);
    // Pacing only: the last block appended, the last the queue refused at least once, the last
    // removed (from 1 in this playback).
    std::atomic<uint32_t> appendedBlocks{0}, refusedBlock{0}, removedBlocks{0};
    std::atomic<int64_t> lastToRemove{-1};                      // the render side's last block, once known
    std::atomic<bool> renderLooked{false}, renderStopped{false};
    Queue_Tally t;
    Progress_Watch watch;
    auto removed = [&] { return " (removed: " + std::to_string(removedBlocks.load(std::memory_order_relaxed)) + ")"; };
    auto appended = [&] { return " (appended: " + std::to_string(appendedBlocks.load(std::memory_order_relaxed)) + ")"; };
    std::thread capture([&] {
        std::vector<uint32_t> block(words);
        if (!watch.Until(Side::Capture, [&] { return renderLooked.load(std::memory_order_relaxed); },
                         [] { return std::string("the render side's first look into the queue"); }))
            return;
        auto Append = [&](uint32_t n) {
            std::fill(block.begin(), block.end(), first + n);
            bool refused = false;
            if (!watch.Until(
                    Side::Capture,
                    [&] {
                        if (AppendRenderBlock(q, block.data())) return true;
                        if (!refused) {
                            refused = true;
                            refusedBlock.store(n, std::memory_order_relaxed);
                            watch.Stepped(Side::Capture);
                        }
                        return false;
                    },
                    [&] { return "room in the queue for " + BlockText(first + n) + removed(); }))
                return false;
            appendedBlocks.store(n, std::memory_order_relaxed);
            t.appended = n;
            watch.Stepped(Side::Capture);
            return true;
        };
        uint32_t n = 0;
        while (!end.After(n + Queue_Left_Behind)) {
            ++n;
            if (ReceiverWaits(n) &&
                !watch.Until(Side::Capture, [&] { return removedBlocks.load(std::memory_order_relaxed) >= n - 1; },
                             [&] { return "the removal of " + BlockText(first + n - 1) + removed(); }))
                return;
            if (!Append(n)) return;
        }
        lastToRemove.store(n, std::memory_order_relaxed);
        watch.Stepped(Side::Capture);
        if (!watch.Until(Side::Capture, [&] { return renderStopped.load(std::memory_order_relaxed); },
                         [&] { return "the render side's stop after " + BlockText(first + n) + removed(); }))
            return;
        for (uint32_t k = 1; k <= Queue_Left_Behind; ++k)
            if (!Append(n + k)) return;
    });
    std::vector<uint32_t> out(words);
    t.foundEmpty = RemoveRenderBlock(q, out.data()) < 0;
    renderLooked.store(true, std::memory_order_relaxed);
    watch.Stepped(Side::Render);
    auto Finished = [&](uint32_t n) {
        const int64_t last = lastToRemove.load(std::memory_order_relaxed);
        return last >= 0 && n > last;
    };
    for (uint32_t n = 1;; ++n) {
        // Running ahead, the capture side fills the queue before each removal, as far as its
        // phase goes, until it stops; where its phase goes on, the render side removes only once
        // the queue has refused the block after the six queued, so that every run offers a
        // full queue a seventh block.
        const uint32_t sixQueued = n - 1 + Render_Queue_Blocks;
        const uint32_t full = std::min(sixQueued, LastOfPhase(n));
        const bool seventhOffered = full == sixQueued && full < LastOfPhase(n);
        if (!ReceiverWaits(n) &&
            !watch.Until(
                Side::Render,
                [&] {
                    const uint32_t a = appendedBlocks.load(std::memory_order_relaxed);
                    return a > sixQueued || lastToRemove.load(std::memory_order_relaxed) >= 0 ||
                           (a >= full && (!seventhOffered || refusedBlock.load(std::memory_order_relaxed) > full));
                },
                [&] {
                    return BlockText(first + full) + " appended" +
                           (seventhOffered ? " and " + BlockText(first + full + 1) + " refused" : std::string()) + appended();
                }))
            break;
        // Blocks n .. n + 5 may be queued before removal n, never a seventh.
        const uint32_t a = appendedBlocks.load(std::memory_order_relaxed);
        if (a > sixQueued && t.overfull++ == 0) {
            t.overfullBlock = first + a;
            t.overfullDue = first + n;
        }
        bool took = false;
        if (!watch.Until(Side::Render, [&] { return Finished(n) || (took = RemoveRenderBlock(q, out.data()) >= 0); },
                         [&] { return BlockText(first + n) + " to come out of the queue" + appended(); }))
            break;
        if (!took) break;
        ++t.removed;
        removedBlocks.store(n, std::memory_order_relaxed);
        watch.Stepped(Side::Render);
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
    watch.Stepped(Side::Render);
    capture.join();
    t.stall = watch.Stall();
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
            EXPECT_TRUE(t.stall.empty()) << "the run completed: " << t.stall;
            EXPECT_TRUE(t.foundEmpty) << "the render side's removal before the first append found a block";
            EXPECT_EQ(t.overfull, 0u) << "removals before which the queue had taken a seventh block; the first: block "
                                      << t.overfullDue << " still to come out, block " << t.overfullBlock << " appended";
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

// What one playback of the direct hand-over copied out. It ends as a Stop ends a live run: the
// render side stops at the block before the last, and the capture side publishes the last one
// behind it, so that the next start finds a block newer than the render side's.
struct Direct_Tally {
    uint32_t published = 0;  // blocks the capture side published
    uint32_t copies = 0;     // blocks the render side copied out
    uint32_t torn = 0;       // ... that held words of two blocks
    uint32_t older = 0;      // ... that were whole but older than one copied out before
    uint32_t behind = 0;     // ... that were whole but older than the last published before the copy began
    uint32_t behindGot = 0, behindDue = 0;  // the first such copy, and the block it should have been at least
    uint32_t latest = 0;     // the newest whole block copied out
    uint32_t silenceFirst = ~0u;  // the block copied out before the first publication
    std::string stall;       // what stood still, where a side gave up
};

// One playback on a direct hand-over just reset: blocks first + 1, first + 2, ...
inline Direct_Tally RunDirectPlayback(Direct_Render_Handover& h, const Handover_Case& c, int parity, uint32_t first) {
    const size_t words = h.blockBytes / sizeof(uint32_t);
    const Playback_End end(c, parity);
    // Pacing only: the last block published and the newest taken (from 1 in this playback).
    std::atomic<uint32_t> publishedBlocks{0}, latestTaken{0};
    std::atomic<int64_t> lastToTake{-1};     // the render side's last block, once known
    std::atomic<bool> renderLooked{false}, renderStopped{false};
    Direct_Tally t;
    Progress_Watch watch;
    auto newestTaken = [&] { return " (the newest taken: block " + std::to_string(t.latest) + ")"; };
    std::thread capture([&] {
        std::vector<uint32_t> block(words);
        if (!watch.Until(Side::Capture, [&] { return renderLooked.load(std::memory_order_relaxed); },
                         [] { return std::string("the render side's first copy"); }))
            return;
        auto Publish = [&](uint32_t n) {
            std::fill(block.begin(), block.end(), first + n);
            PublishRenderBlock(h, block.data());
            publishedBlocks.store(n, std::memory_order_relaxed);
            t.published = n;
            watch.Stepped(Side::Capture);
        };
        uint32_t n = 0;
        while (!end.After(n + 1)) {
            ++n;
            // Waiting for the render side, the capture side publishes the next block only once
            // the render side has taken the one before: it may pass over none of them. It waits
            // so before the first block of a phase in which it runs ahead as well, so that the
            // render side starts that phase from the block before.
            if ((ReceiverWaits(n) || (n - 1) % Phase_Blocks == 0) &&
                !watch.Until(Side::Capture, [&] { return latestTaken.load(std::memory_order_relaxed) >= n - 1; },
                             [&] {
                                 return "the render side to take " + BlockText(first + n - 1) + " (the newest it took: block " +
                                        std::to_string(first + latestTaken.load(std::memory_order_relaxed)) + ")";
                             }))
                return;
            Publish(n);
        }
        lastToTake.store(n, std::memory_order_relaxed);
        watch.Stepped(Side::Capture);
        if (!watch.Until(Side::Capture, [&] { return renderStopped.load(std::memory_order_relaxed); },
                         [&] { return "the render side's stop after " + BlockText(first + n); }))
            return;
        Publish(n + 1);
    });
    std::vector<uint32_t> out(words);
    CopyLatestRenderBlock(h, out.data());
    t.silenceFirst = Whole(out) ? out[0] : ~0u;
    renderLooked.store(true, std::memory_order_relaxed);
    watch.Stepped(Side::Render);
    // The render side copies out without a pause, but at the start of each phase in which the
    // capture side runs ahead, where it first waits for two blocks: the second is published over
    // one that the render side has not taken, and the copy after must be the second.
    auto waitedFor = [&] {
        const int64_t last = lastToTake.load(std::memory_order_relaxed);
        const uint32_t published = publishedBlocks.load(std::memory_order_relaxed);
        return last >= 0 ? BlockText(first + last) + ", the last before the stop, to be taken" + newestTaken()
                         : "a block newer than block " + std::to_string(t.latest) + " (the newest published: block " +
                               std::to_string(first + published) + ")";
    };
    uint32_t taken = 0;  // the newest block taken, from 1 in this playback
    Progress_Watch::Look look = watch.Begin(Side::Render);
    for (;;) {
        const int64_t last = lastToTake.load(std::memory_order_relaxed);
        if (last >= 0 && taken >= last) break;
        if (taken % Phase_Blocks == 0 && !ReceiverWaits(taken + 1) &&
            !watch.Until(
                Side::Render,
                [&] {
                    return publishedBlocks.load(std::memory_order_relaxed) >= taken + 2 ||
                           lastToTake.load(std::memory_order_relaxed) >= 0;
                },
                [&] { return BlockText(first + taken + 1) + " and " + BlockText(first + taken + 2) + " published" + newestTaken(); }))
            break;
        // The newest block published before the copy begins is there to be taken: the count is
        // stored after the publication, and this machine keeps stores in order.
        const uint32_t publishedBefore = publishedBlocks.load(std::memory_order_acquire);
        CopyLatestRenderBlock(h, out.data());
        ++t.copies;
        if (!Whole(out)) {
            ++t.torn;
        } else {
            if (out[0] < t.latest) ++t.older;
            if (publishedBefore > 0 && out[0] < first + publishedBefore && t.behind++ == 0) {
                t.behindGot = out[0];
                t.behindDue = first + publishedBefore;
            }
            if (out[0] > t.latest) {
                t.latest = out[0];
                taken = out[0] > first ? out[0] - first : 0;
                latestTaken.store(taken, std::memory_order_relaxed);
                watch.Stepped(Side::Render);
            }
        }
        if (!watch.Pause(look, waitedFor)) break;
    }
    renderStopped.store(true, std::memory_order_relaxed);
    watch.Stepped(Side::Render);
    capture.join();
    t.stall = watch.Stall();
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
            EXPECT_TRUE(t.stall.empty()) << "the run completed: " << t.stall;
            EXPECT_EQ(t.silenceFirst, 0u) << "the block copied out before the first publication: silence";
            EXPECT_EQ(t.latest, first + t.published - 1) << "the newest whole block copied out: the last before the stop";
            EXPECT_EQ(h.published.load(), t.published) << "the hand-over's own count of its publications";
            EXPECT_EQ(t.torn, 0u) << "blocks copied out that held words of two blocks, of " << t.copies;
            EXPECT_EQ(t.older, 0u) << "whole blocks copied out older than one copied out before them, of " << t.copies;
            EXPECT_EQ(t.behind, 0u) << "whole blocks copied out older than the last published before the copy began, of "
                                    << t.copies << "; the first: block " << t.behindGot << " after block " << t.behindDue
                                    << " was published";
            EXPECT_TRUE(ThreeBlocksApart(h)) << "the capture side's block " << h.back << ", the render side's " << h.front
                                             << " and the middle one " << (h.middle.load() & 3)
                                             << " after the playback: three blocks, none owned by two sides";
            return t.published;
        });
}

INSTANTIATE_TEST_SUITE_P(Sizes, DirectHandoverThreads, testing::ValuesIn(Handover_Cases), CaseName);

}  // namespace render_handover

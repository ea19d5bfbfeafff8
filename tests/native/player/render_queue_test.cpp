// The output queue and the direct hand-over of live blocks.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "player/play_protocol.h"
#include "player/render_queue.h"
// The two-thread tests, shared with the ThreadSanitizer program.
#include "tsan/render_handover_tests.h"

namespace {

constexpr size_t Block = 64;

std::vector<uint8_t> Filled(uint8_t v) { return std::vector<uint8_t>(Block, v); }

TEST(RenderQueue, KeepsOrderDropsWhenFullAndRunsDry) {
    // The 16 bytes past the queue's blocks are a guard strip: they must still read 0xEE after the
    // refused seventh append, which shows that neither it nor the six before it wrote past the
    // storage.
    std::vector<uint8_t> storage(Render_Queue_Blocks * Block + 16, 0xEE);
    Render_Queue q;
    ResetRenderQueue(q, storage.data(), Block);
    for (uint8_t v = 1; v <= 6; ++v) EXPECT_TRUE(AppendRenderBlock(q, Filled(v).data()));
    EXPECT_FALSE(AppendRenderBlock(q, Filled(7).data())) << "a seventh block is dropped";
    EXPECT_EQ(q.dropped.load(), 1);
    for (size_t i = Render_Queue_Blocks * Block; i < storage.size(); ++i) EXPECT_EQ(storage[i], 0xEE);
    std::vector<uint8_t> out(Block);
    // The result counts the block being removed, so a full queue gives 6 and the last block would
    // give 1.
    EXPECT_EQ(RemoveRenderBlock(q, out.data()), 6) << "blocks queued before the removal";
    EXPECT_EQ(out, Filled(1));
    // One removal frees one place, so block 8 goes in behind 6. Block 7 does not turn up below,
    // since a refused block is lost and not kept for later.
    EXPECT_TRUE(AppendRenderBlock(q, Filled(8).data()));
    for (uint8_t v : {2, 3, 4, 5, 6, 8}) {
        ASSERT_GT(RemoveRenderBlock(q, out.data()), 0);
        EXPECT_EQ(out, Filled(v));
    }
    EXPECT_EQ(q.ranDry.load(), 0);
    // An empty queue answers -1, not 0, and only this removal raises ranDry: the seven that found
    // a block left it at 0.
    EXPECT_EQ(RemoveRenderBlock(q, out.data()), -1);
    EXPECT_EQ(q.ranDry.load(), 1);
    EXPECT_EQ(QueuedRenderBlocks(q), 0);
}

TEST(DirectHandover, SilenceFirstThenTheLatestWholeBlock) {
    // The 0x77 fill stands for stale storage, so the silence read before the first publish cannot
    // come from zeroed memory.
    std::vector<uint8_t> storage(3 * Block, 0x77);
    Direct_Render_Handover h;
    ResetDirectHandover(h, storage.data(), Block);
    std::vector<uint8_t> out(Block, 1);
    CopyLatestRenderBlock(h, out.data());
    EXPECT_EQ(out, Filled(0));
    PublishRenderBlock(h, Filled(5).data());
    PublishRenderBlock(h, Filled(6).data());
    CopyLatestRenderBlock(h, out.data());
    EXPECT_EQ(out, Filled(6)) << "the latest, not the first";
    CopyLatestRenderBlock(h, out.data());
    EXPECT_EQ(out, Filled(6)) << "nothing newer: the same again";
    PublishRenderBlock(h, Filled(7).data());
    CopyLatestRenderBlock(h, out.data());
    EXPECT_EQ(out, Filled(7));
    // Counts publishes, not copies: three blocks were published and four copies made.
    EXPECT_EQ(h.published.load(), 3);
}

// A live run keeps the queue's blocks and the direct hand-over's in one storage: at the largest
// block neither reaches into the other or past the storage's end.
TEST(RenderQueue, LargestBlocksFitTheQueueStorage) {
    const size_t largest = render_handover::LargestBlockBytes();
    EXPECT_LE(Render_Queue_Blocks * largest, Direct_Handover_Offset) << "the queue's blocks end at or before the direct hand-over's first";
    EXPECT_LE(Direct_Handover_Offset + std::size(Direct_Render_Handover{}.blocks) * largest, Render_Fifo_Bytes)
        << "the direct hand-over's blocks end inside the storage";
}

}  // namespace

// The output queue and the direct hand-over of live blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "player/render_queue.h"

namespace {

constexpr size_t Block = 64;

std::vector<uint8_t> Filled(uint8_t v) { return std::vector<uint8_t>(Block, v); }

TEST(RenderQueue, KeepsOrderDropsWhenFullAndRunsDry) {
    std::vector<uint8_t> storage(Render_Queue_Blocks * Block + 16, 0xEE);
    Render_Queue q;
    ResetRenderQueue(q, storage.data(), Block);
    for (uint8_t v = 1; v <= 6; ++v) EXPECT_TRUE(AppendRenderBlock(q, Filled(v).data()));
    EXPECT_FALSE(AppendRenderBlock(q, Filled(7).data())) << "a seventh block is dropped";
    EXPECT_EQ(q.dropped.load(), 1);
    for (size_t i = Render_Queue_Blocks * Block; i < storage.size(); ++i) EXPECT_EQ(storage[i], 0xEE);
    std::vector<uint8_t> out(Block);
    EXPECT_EQ(RemoveRenderBlock(q, out.data()), 6) << "blocks queued before the removal";
    EXPECT_EQ(out, Filled(1));
    EXPECT_TRUE(AppendRenderBlock(q, Filled(8).data()));
    for (uint8_t v : {2, 3, 4, 5, 6, 8}) {
        ASSERT_GT(RemoveRenderBlock(q, out.data()), 0);
        EXPECT_EQ(out, Filled(v));
    }
    EXPECT_EQ(q.ranDry.load(), 0);
    EXPECT_EQ(RemoveRenderBlock(q, out.data()), -1);
    EXPECT_EQ(q.ranDry.load(), 1);
    EXPECT_EQ(QueuedRenderBlocks(q), 0);
}

TEST(RenderQueue, TwoThreadsMoveEveryBlockInOrder) {
    std::vector<uint8_t> storage(Render_Queue_Blocks * Block);
    Render_Queue q;
    ResetRenderQueue(q, storage.data(), Block);
    constexpr int Blocks = 20000;
    std::thread producer([&] {
        for (int n = 0; n < Blocks; ++n) {
            std::vector<uint8_t> b(Block, static_cast<uint8_t>(n));
            while (!AppendRenderBlock(q, b.data())) std::this_thread::yield();
        }
    });
    int bad = 0;
    std::vector<uint8_t> out(Block);
    for (int n = 0; n < Blocks; ++n) {
        while (RemoveRenderBlock(q, out.data()) < 0) std::this_thread::yield();
        for (uint8_t v : out) bad += v != static_cast<uint8_t>(n);
    }
    producer.join();
    EXPECT_EQ(bad, 0);
}

TEST(DirectHandover, SilenceFirstThenTheLatestWholeBlock) {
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
    EXPECT_EQ(h.published.load(), 3);
}

TEST(DirectHandover, ReaderNeverSeesAHalfWrittenBlock) {
    std::vector<uint8_t> storage(3 * Block);
    Direct_Render_Handover h;
    ResetDirectHandover(h, storage.data(), Block);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int n = 1; n < 50000; ++n) PublishRenderBlock(h, Filled(static_cast<uint8_t>(n)).data());
        done = true;
    });
    int torn = 0;
    std::vector<uint8_t> out(Block);
    while (!done) {
        CopyLatestRenderBlock(h, out.data());
        for (uint8_t v : out) torn += v != out[0];
    }
    producer.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace

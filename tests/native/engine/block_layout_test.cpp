// The engine's per-block arrays laid out in the store's spaces for each block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/block_layout.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "store/store.h"

namespace {

constexpr int Block_Sizes[] = {512, 1024, 2048, 4096};

// One kind's arrays as the test reads them from the pointer tables, and its space.
struct Kind_Arrays {
    std::string what;
    const float* space;
    size_t spaceFloats;
    std::vector<const float*> used;    // the arrays a block reads or writes
    std::vector<const float*> unused;  // the history's slots 8..15
};

std::vector<Kind_Arrays> TablesNow() {
    std::vector<Kind_Arrays> kinds;
    Kind_Arrays inputs{"input blocks", Input_Block_Space, Input_Block_Count * size_t(Input_Block_Floats), {}, {}};
    for (int e = 0; e < Input_Block_Count; ++e) inputs.used.push_back(Input_Block_Buffers[e]);
    Kind_Arrays history{"history", Spectrum_History_Space, Input_Port_Count * History_Row_Slots * size_t(Block_Spectrum_Floats), {}, {}};
    for (int r = 0; r < Input_Port_Count; ++r)
        for (int s = 0; s < History_Row_Slots; ++s)
            (s < History_Slot_Count ? history.used : history.unused).push_back(Input_Spectrum_History[r][s]);
    Kind_Arrays spectra{"accumulators", Block_Spectra_Space, Output_Port_Count * size_t(Block_Spectrum_Floats), {}, {}};
    for (int o = 0; o < Output_Port_Count; ++o) spectra.used.push_back(Output_Block_Spectra[o]);
    Kind_Arrays partitions{"partitions", Kernel_Partition_Space,
                           Output_Port_Count * Kernel_Partition_Count * size_t(Block_Spectrum_Floats), {}, {}};
    for (int o = 0; o < Output_Port_Count; ++o)
        for (int p = 0; p < Kernel_Partition_Count; ++p) partitions.used.push_back(Output_Kernel_Partitions[o][p]);
    kinds = {inputs, history, spectra, partitions};
    return kinds;
}

class BlockLayout : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AllocateWorkBuffers3(), 0); }
    void TearDown() override { FreeWorkBuffers3(); }
};

// At every block size each array holds its 4B floats inside its kind's space, no two arrays
// share a float, and the arrays a block uses lie together at the front of their space: each
// takes its 4B floats and at most a page more, where an array sized for the largest block took
// 32,768 floats (131,072 for an input block).
TEST_F(BlockLayout, EachBlockSizesArraysLieTogetherInTheirSpacesApart) {
    for (int b : Block_Sizes) {
        SCOPED_TRACE("B = " + std::to_string(b));
        LayOutEngineArrays(b);
        EXPECT_EQ(EngineArraysFrames(), b);
        const size_t floats = 4 * size_t(b);
        struct Extent {
            const float* begin;
            std::string what;
        };
        std::vector<Extent> all;
        for (const Kind_Arrays& kind : TablesNow()) {
            ASSERT_NE(kind.space, nullptr) << kind.what;
            const float* usedEnd = kind.space;
            for (const auto* group : {&kind.used, &kind.unused})
                for (size_t k = 0; k < group->size(); ++k) {
                    const float* a = (*group)[k];
                    const std::string what = kind.what + " array " + std::to_string(k) + (group == &kind.unused ? " (unused)" : "");
                    ASSERT_NE(a, nullptr) << what;
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u) << what << ": on a cache line";
                    ASSERT_GE(a, kind.space) << what;
                    ASSERT_LE(static_cast<size_t>(a - kind.space) + floats, kind.spaceFloats) << what << ": inside its space";
                    if (group == &kind.used) usedEnd = std::max(usedEnd, a + floats);
                    all.push_back({a, what});
                }
            EXPECT_LE(static_cast<size_t>(usedEnd - kind.space), kind.used.size() * (floats + 1024))
                << kind.what << ": the arrays a block uses, 4B floats and a page at most each, from the space's start";
        }
        std::sort(all.begin(), all.end(), [](const Extent& x, const Extent& y) { return x.begin < y.begin; });
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_GE(all[i].begin, all[i - 1].begin + floats) << all[i - 1].what << " runs into " << all[i].what;
    }
}

// A block larger than the arrays were laid out for would run past them into the next array: the
// workers do nothing then, from a block one size above the layout on. The clear before a run lays
// them out for the run's size.
TEST_F(BlockLayout, AWorkerLeavesABlockLargerThanTheLayoutAlone) {
    struct Case {
        int laidOut, block;
    };
    for (const Case c : {Case{512, 1024}, Case{1024, 2048}, Case{2048, 4096}, Case{1024, 4096}}) {
        SCOPED_TRACE("a block of " + std::to_string(c.block) + " on arrays laid out for " + std::to_string(c.laidOut));
        LayOutEngineArrays(c.laidOut);
        for (float* block : Input_Block_Buffers)
            for (int i = 0; i < 2 * c.block; ++i) block[i] = 1.0f + i % 7;
        const size_t historyFloats = EngineSpaceFloats(Engine_Array_Kind::History);
        std::vector<float> spaceBefore(Spectrum_History_Space, Spectrum_History_Space + historyFloats);
        float* slotsBefore[Input_Port_Count][History_Row_Slots];
        std::memcpy(slotsBefore, Input_Spectrum_History, sizeof slotsBefore);
        Block_Frames = c.block;
        InputSpectrumBank1Work();
        InputSpectrumBank2Work();
        EXPECT_EQ(std::memcmp(slotsBefore, Input_Spectrum_History, sizeof slotsBefore), 0) << "no history moved on";
        EXPECT_TRUE(std::equal(spaceBefore.begin(), spaceBefore.end(), Spectrum_History_Space)) << "no spectrum written";
        std::vector<int32_t> render(Render_Block_Ints, 0x5A5A5A5A);
        Render_Block = render.data();
        // The kernels are all zero here, so a bank that ran would leave zeros: the accumulators hold
        // something else before.
        const size_t spectraFloats = EngineSpaceFloats(Engine_Array_Kind::Accumulators);
        std::fill(Block_Spectra_Space, Block_Spectra_Space + spectraFloats, 7.0f);
        ConvolveOutputBankWork(1, 1, 0, 0.0f);
        ConvolveOutputBankWork(2, 1, 0, 0.0f);
        EXPECT_EQ(std::count(Block_Spectra_Space, Block_Spectra_Space + spectraFloats, 7.0f),
                  static_cast<std::ptrdiff_t>(spectraFloats))
            << "no accumulator written";
        EXPECT_EQ(std::count(render.begin(), render.end(), 0x5A5A5A5A), static_cast<std::ptrdiff_t>(render.size()))
            << "nothing staged";
        Block_Frames = c.laidOut;
        InputSpectrumBank1Work();
        EXPECT_NE(std::memcmp(slotsBefore, Input_Spectrum_History, sizeof slotsBefore), 0) << "at its own size the block runs";
        ConvolveOutputBankWork(1, 1, 0, 0.0f);
        EXPECT_NE(std::count(render.begin(), render.end(), 0x5A5A5A5A), static_cast<std::ptrdiff_t>(render.size()))
            << "at its own size the bank stages its outputs";
        Render_Block = nullptr;
    }
    Block_Frames = 512;
}

}  // namespace

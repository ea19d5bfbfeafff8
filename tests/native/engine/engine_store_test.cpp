// The store-facing wrappers on the real working store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "network/network_outputs.h"
#include "store/store.h"

namespace {

// Gives each test a freshly allocated store set to 512-frame blocks, with polarity, delays and
// routing zeroed, so a test switches on only the outputs it names. The tests then build the
// kernels and read the store's arrays directly, or push one block through the spectrum and
// convolution steps into a render buffer of their own.
struct StoreTest : testing::Test {
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        ASSERT_EQ(AllocateWorkBuffers3(), 0);
        InitProjectSettings(pr_file);
        Block_Frames = 512;
        // These two follow the block length B and change with it: 2B floats hold B complex frames,
        // and 4B floats hold the 2B points of a padded block.
        Block_Pad_Start = 1024;
        Fft_Float_Count = 2048;
        std::memset(Output_Polarity, 0, sizeof Output_Polarity);
        std::memset(Output_Kernel_Delay_Ms, 0, sizeof Output_Kernel_Delay_Ms);
        std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
        std::memset(Output_Delay_Enabled, 0, sizeof Output_Delay_Enabled);
        Bass_Mode = 0;
        Ir_Opt_Method = 0;
    }
    void TearDown() override {
        FreeWorkBuffers1();
        FreeWorkBuffers3();
    }
};

TEST_F(StoreTest, KernelsOfSolvedOutputsOnlyAndTheSameOnEveryBuild) {
    pr_file->tail.SPL_Only_EQ = 1;
    Lp_Wide_Window = 0;
    Output_Polarity[2] = 1;    // output 3: flat response, one tap at frame 128
    Output_Polarity[9] = -1;   // output 10: 1 ms later and negated
    Output_Kernel_Delay_Ms[9] = 1.0f;
    // The 5.0 fill makes stale data visible: an output with zero polarity sums to 0 below only if
    // the build clears its partition.
    for (int o = 0; o < 16; ++o)
        for (int p = 0; p < 8; ++p) std::fill(Output_Kernel_Partitions[o][p], Output_Kernel_Partitions[o][p] + 2048, 5.0f);

    BuildConvolutionKernels(nullptr);
    // Fft_Ip_Work[0] holds a quarter of the floats the table was built for, and the kernel's 8B =
    // 4096 complex points take 8192 floats.
    EXPECT_GE(4 * Fft_Ip_Work[0], 16 * 512) << "the table serves the kernel's transform";
    for (int o = 0; o < 16; ++o) {
        const bool solved = o == 2 || o == 9;
        float energy = 0.0f;
        // Partition 0 is enough, as both taps (frames 128 and 176) fall within the first 512.
        for (int i = 0; i < 2048; ++i) energy += std::fabs(Output_Kernel_Partitions[o][0][i]);
        EXPECT_EQ(energy > 0.0f, solved) << "output " << o + 1;
    }
    // Output 3's partition 0 is a tap at frame 128: bin k = w e^(-2 pi i k 128 / 1024).
    const float* p0 = Output_Kernel_Partitions[2][0];
    // The windows are indexed by float, two to a frame, so frame 128 is read at 256.
    const float w = Main_Impulse_Window[256] * Output_Kernel_Window[2][256];
    EXPECT_NEAR(p0[0], w, 1e-5f);
    EXPECT_NEAR(SplitRe(p0, 2), 0.0f, 1e-5f);       // bin 2: e^(-i pi/2) * w
    EXPECT_NEAR(SplitIm(p0, Block_Frames, 2), -w, 1e-5f);
    // Output 10: the tap at frame 128 + 48, negated.
    const float w10 = Main_Impulse_Window[2 * 176] * Output_Kernel_Window[9][2 * 176];
    // Bin 0 is the plain sum of the taps, so the 48-frame shift shows here only through the window
    // value at frame 176.
    EXPECT_NEAR(Output_Kernel_Partitions[9][0][0], -w10, 1e-4f);

    // Copied because the second build writes into the same partition.
    std::vector<float> first(Output_Kernel_Partitions[9][0], Output_Kernel_Partitions[9][0] + 2048);
    BuildConvolutionKernels(nullptr);
    EXPECT_EQ(first, std::vector<float>(Output_Kernel_Partitions[9][0], Output_Kernel_Partitions[9][0] + 2048));
    for (int k = 0; k <= 2048; ++k) {
        ASSERT_EQ(Output_Transfer_Spectra[2][k].re, 1.0f);
        ASSERT_EQ(Output_Transfer_Spectra[2][k].im, 0.0f);
    }
}

TEST_F(StoreTest, OneBlockThroughTheStoreFacingStagesReachesTheRenderBlock) {
    // The -1 fill marks the ints that no stage has written.
    std::vector<int32_t> render(Render_Block_Ints, -1);
    Render_Block = render.data();
    pr_file->tail.SPL_Only_EQ = 1;
    Output_Polarity[4] = 1;
    Input_Output_Routing[8][4] = 1;   // the phantom port 9 feeds output 5
    BuildConvolutionKernels(nullptr);
    Master_Gain.store(1.0f);
    for (auto& g : Output_Gain) g.store(1.0f);
    std::memset(Output_Delay_Fifo, 0, sizeof Output_Delay_Fifo);
    float* block = Input_Block_Buffers[Input_Port_Buffer_Entry[8]];
    for (int j = 0; j < 512; ++j) block[2 * j] = j == 0 ? 1.0e6f : 0.0f;
    InputSpectrumBank1Work();
    InputSpectrumBank2Work();
    ConvolveOutputBankWork(1, 0, 0, 0.5f);
    const float w = Main_Impulse_Window[256] * Output_Kernel_Window[4][256];
    for (int j = 0; j < 512; ++j)
        for (int ch = 0; ch < 8; ++ch) {
            // The impulse at frame 0 leaves at the tap's frame, 128, on channel index 4, which is
            // output 5.
            const int32_t expected = ch == 4 && j == 128 ? int32_t(1.0e6 * w) : 0;
            // Dividing by 256 brings the 32-bit render value down to 24-bit units.
            ASSERT_NEAR(render[8 * j + ch] / 256, expected, 1) << j << " " << ch;
        }
    // Eight channels of 512 frames end at int 4095, so the next one must be untouched.
    EXPECT_EQ(render[8 * 512], -1);
    Render_Block = nullptr;
}

}  // namespace

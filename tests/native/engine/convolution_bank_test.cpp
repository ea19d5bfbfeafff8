/*
 * Checks the convolution bank against results worked out by simpler means: a direct
 * double-precision convolution, hand-computed feed sums and a plain scalar multiply-accumulate.
 * Most tests fill an EngineTables with routing, kernels and settings, set the inputs of a block,
 * run it and read the interleaved render buffer. Inputs must be set before each run, because the
 * tables carry the history from block to block. Other tests call the bass feed, the port lookup
 * and the vector kernels directly. Ports and outputs count from 1 while table rows and render
 * channels count from 0, hence the many - 1 offsets.
 */
#include "engine/convolution_bank.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "engine_fixture.h"

namespace {

TEST(ConvolutionBank, EveryRoutedPairEqualsADirectConvolutionAndTheRestIsSilent) {
    constexpr int B = 512, Blocks = 12;
    EngineTables t(B);
    struct Route { int port, output; };
    // Nine ports feed nine outputs spread over both halves of the sixteen; the outputs not named
    // here must stay exactly zero.
    const Route routes[] = {{1, 1}, {3, 2}, {9, 5}, {2, 8}, {4, 9}, {5, 10}, {8, 16}, {6, 12}, {7, 13}};
    std::vector<std::vector<float>> kernels(17);
    for (const Route& r : routes) {
        t.routing[r.port - 1][r.output - 1] = 1;
        auto taps = RandomSignal(8 * B, 100 + r.output);
        for (int n = 0; n < 8 * B; ++n) taps[n] *= std::exp(-3.0f * n / (8 * B));
        t.SetKernel(r.output, taps);
        kernels[r.output] = taps;
    }
    std::vector<std::vector<float>> inputs(10);
    for (int port = 1; port <= 9; ++port) inputs[port] = RandomSignal(size_t(B) * Blocks, port, 20000.0f);

    std::vector<int32_t> out(size_t(16) * B * Blocks);
    for (int block = 0; block < Blocks; ++block) {
        for (int port = 1; port <= 9; ++port) t.SetInput(port, inputs[port].data() + block * B);
        t.RunBlock();
        // The blocks are joined into one long signal, so the comparison below also covers the
        // seams between blocks, where a wrong tail or history slot would show.
        std::copy(t.render.begin(), t.render.begin() + 16 * B, out.begin() + size_t(16) * B * block);
    }
    for (int o = 1; o <= 16; ++o) {
        const Route* route = nullptr;
        for (const Route& r : routes)
            if (r.output == o) route = &r;
        int worst = 0;
        for (int n = 0; n < B * Blocks; ++n) {
            const int32_t got = out[size_t(16) * n + o - 1];
            if (!route) {
                ASSERT_EQ(got, 0) << "output " << o;
                continue;
            }
            double exact = 0.0;
            // The sum stops at m = n because nothing was played before the first sample. From n =
            // 8B - 1 on, all the taps take part.
            for (int m = 0; m < 8 * B && m <= n; ++m)
                exact += double(kernels[o][m]) * double(inputs[route->port][n - m]);
            // Both sides are in 24-bit steps, the exact sum truncated towards zero; the few steps
            // allowed below cover single-precision rounding in the transforms.
            const int diff = std::abs(got / 256 - int32_t(exact));
            worst = std::max(worst, diff);
        }
        EXPECT_LE(worst, 3) << "output " << o;
        if (route) RecordProperty("worst_lsb_output_" + std::to_string(o), worst);
    }
}

// A kernel built from a spectrum at the largest float, fed with samples up to the 2^31 that the
// kernel limit allows for: the blocks stay finite through every transform and sum, and the staged
// output is full scale with the input's sign, never NaN turned into silence.
TEST(ConvolutionBank, ASaturatedKernelGivesFullScaleNotSilence) {
    constexpr int B = 512;
    EngineTables t(B);
    t.settings.outputLayout = 0;
    t.routing[0][0] = 1;   // port 1 -> output 1
    // A flat real spectrum is a single impulse at time 0, and method 0 moves it to frame 128. At
    // FLT_MAX in each bin, an unscaled inverse transform would overflow.
    const std::vector<Complex> transfer(4 * B + 1, Complex{FLT_MAX, 0.0f});   // one tap, SPL-only: frame 128
    std::vector<float> window(2 * 8 * B, 1.0f), scratch(8 * B + 2), shift(8 * B);
    BuildOutputKernel(KernelBuildSettings{B, 48000.0f, 1, 0},
                      OutputKernelInputs{transfer.data(), transfer.data(), 1, 0.0f, window.data()}, window.data(),
                      KernelWork{scratch.data(), shift.data()}, t.partitions[0], t.fft.arrays());
    for (float peak : {8388607.0f, 2147483648.0f}) {
        SCOPED_TRACE(peak);
        // Every sample at least half the peak, so that the one large tap decides each output's sign.
        std::vector<float> x = RandomSignal(2 * B, 11);
        for (float& v : x) v = std::copysign(peak * (0.5f + 0.5f * std::fabs(v)), v);
        for (int block = 0; block < 2; ++block) {
            t.SetInput(1, x.data() + block * B);
            t.RunBlock();
            // The tap delays the input by 128 frames, so the first block is checked from there on.
            // In the second block, frame 0 answers to x[512 - 128] = x[384], a sample of the first
            // block, so the history is checked too.
            for (int j = block == 0 ? 128 : 0; j < B; ++j) {
                const int32_t full = (x[block * B + j - 128] > 0 ? 1 : -1) * Sample_24Bit_Limit * 256;
                ASSERT_EQ(t.render[8 * j], full) << "block " << block << " frame " << j;
            }
        }
    }
}

TEST(ConvolutionBank, LayoutsWriteTheirChannelsAndNothingElse) {
    struct Case { int layout, bank, width, firstChannel, count; };
    // The columns are layout, bank, frame width, first channel and count. In layouts 0 and 2 the
    // second bank has no outputs and must write nothing at all.
    const Case table[] = {{0, 1, 8, 0, 8},  {0, 2, 8, 0, 0},  {1, 1, 16, 0, 8},
                          {1, 2, 16, 8, 8}, {2, 1, 10, 0, 10}, {2, 2, 10, 0, 0}};
    for (const Case& c : table) {
        EngineTables t(512);
        t.settings.outputLayout = c.layout;
        // No port is routed, so the bank's own channels become 0 while -1 marks what it did not
        // touch.
        std::fill(t.render.begin(), t.render.end(), -1);
        RunConvolutionBank(c.bank, t.Tables(), t.settings, 512, t.fft.arrays());
        // Eight frames past the block are checked as well, to catch a write beyond its end.
        for (int j = 0; j < 512 + 8; ++j)
            for (int ch = 0; ch < c.width; ++ch) {
                const bool ours = j < 512 && ch >= c.firstChannel && ch < c.firstChannel + c.count;
                ASSERT_EQ(t.render[size_t(c.width) * j + ch], ours ? 0 : -1)
                    << "layout " << c.layout << " bank " << c.bank << " frame " << j << " ch " << ch;
            }
        const BankOutputs outs = BankOutputsFor(c.bank, c.layout);
        EXPECT_EQ(outs.count, c.count);
    }
}

TEST(ConvolutionBank, BassFeedAddsSourcesToTargetsWithinOneBank) {
    constexpr int B = 4;
    struct Case { int bank, s1, t1, s2, t2; float expected[17]; };
    // Output o holds o at every sample; KZR gain 0.5 makes a feed add at unit gain.
    const Case table[] = {
        {1, 3, 5, 4, 7, {0, 1, 2, 3, 4, 5 + 3, 6, 7 + 4, 8}},
        {1, 1, 1, 2, 2, {0, 2, 4, 3, 4, 5, 6, 7, 8}},
        {1, 1, 2, 2, 3, {0, 1, 2 + 1, 3 + 3, 4, 5, 6, 7, 8}},  // source 2 sees target 1's feed
        {1, 3, 12, 12, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},          // the other bank's output
        {2, 3, 12, 9, 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15, 16 + 9}},
    };
    for (const Case& c : table) {
        std::vector<std::vector<float>> acc(17, std::vector<float>(2 * B, 0.0f));
        // Outputs of the other bank keep a null pointer, which is how ApplyBassFeed learns that
        // they are absent. In the case with 3 into 12 and 12 into 3, both feeds must therefore be
        // dropped without touching output 3.
        float* samples[17] = {};
        const int first = c.bank == 1 ? 1 : 9;
        for (int o = first; o < first + 8; ++o) {
            std::fill(acc[o].begin(), acc[o].end(), float(o));
            samples[o] = acc[o].data();
        }
        // The feeds run in order. With 1 into 2 and then 2 into 3, output 2 becomes 3 and output 3
        // becomes 3 + 3 = 6. An output fed into itself doubles.
        ApplyBassFeed(samples, BassFeed{c.s1, c.t1, c.s2, c.t2, 0.5f}, B);
        for (int o = first; o < first + 8; ++o)
            for (int j = 0; j < 2 * B; ++j) ASSERT_EQ(acc[o][j], c.expected[o]) << c.s1 << c.t1 << " o " << o;
    }
    // A bass gain at the largest float saturates its target rather than making it infinite.
    std::vector<float> source(2 * B, -3.0f), target(2 * B, 5.0f);
    float* samples[17] = {};
    samples[3] = source.data();
    samples[5] = target.data();
    // Both feeds go from 3 to 5, so the saturated value is added twice: limiting only the product
    // would still let the second sum reach infinity.
    ApplyBassFeed(samples, BassFeed{3, 5, 3, 5, FLT_MAX}, B);
    for (int j = 0; j < 2 * B; ++j) ASSERT_EQ(target[j], -FLT_MAX) << j;
}

TEST(ConvolutionBank, BassFeedOnlyInBassMode3AndWithTheLiveGain) {
    constexpr int B = 512;
    for (int mode : {0, 1, 2, 3}) {
        EngineTables t(B);
        t.settings.outputLayout = 0;
        t.settings.bassMode = mode;
        // The feed is scaled by twice the gain, so 0.25 turns 1000 on output 3 into 500 on output
        // 5. Output 4 has no port, so its feed leaves output 7 at zero.
        t.settings.feed = BassFeed{3, 5, 4, 7, 0.25f};
        t.routing[0][2] = 1;  // port 1 -> output 3, a unit kernel
        std::vector<float> unit(8 * B, 0.0f);
        unit[0] = 1.0f;
        t.SetKernel(3, unit);
        std::vector<float> x(B, 1000.0f);
        t.SetInput(1, x.data());
        t.RunBlock();
        for (int j = 0; j < B; j += 97) {
            // One step of tolerance is needed because output is truncated: 999.9999 after the
            // transforms becomes 999.
            EXPECT_NEAR(t.render[8 * j + 2] / 256, 1000, 1);
            EXPECT_NEAR(t.render[8 * j + 4] / 256, mode == 3 ? 500 : 0, 1) << "mode " << mode;
            EXPECT_EQ(t.render[8 * j + 6], 0);
        }
    }
}

TEST(ConvolutionBank, BassFeedOutputsComeFromHotkeyEntries8To11) {
    char texts[20][20] = {};
    const char* values[20] = {"3", "4", "5", "6", "7", "8", "9", "10", "5", "6", "7", "8",
                              "0", "0", "0", "0", "0", "0", "0", "0"};
    for (int i = 0; i < 20; ++i) std::strcpy(texts[i], values[i]);
    BassFeed f = BassFeedFromHotkeyTexts(texts);
    // Entries 8 and 9 are the two sources and 10 and 11 the two targets, which differs from the
    // order of BassFeed's initializer, where each source is followed by its target.
    EXPECT_EQ(f.source1, 5);
    EXPECT_EQ(f.source2, 6);
    EXPECT_EQ(f.target1, 7);
    EXPECT_EQ(f.target2, 8);
    // Clamped to 1..16; an unterminated text is read within its 20 bytes only.
    std::strcpy(texts[8], "0");
    std::strcpy(texts[9], "99");
    std::strcpy(texts[10], "x");
    // Twenty digits leave no terminator and are far too large for an int, yet the result must
    // still be the upper limit of 16.
    std::memset(texts[11], '9', 20);
    f = BassFeedFromHotkeyTexts(texts);
    EXPECT_EQ(f.source1, 1);
    EXPECT_EQ(f.source2, 16);
    EXPECT_EQ(f.target1, 1);
    EXPECT_EQ(f.target2, 16);
}

TEST(ConvolutionBank, RoutedPortIsTheHighestMarkedOne) {
    int32_t routing[10][16] = {};
    // 0 means that no port feeds the output; otherwise the answer is the row plus one, so row 2 is
    // port 3.
    EXPECT_EQ(RoutedInputPort(routing, 4), 0);
    routing[2][3] = 1;
    EXPECT_EQ(RoutedInputPort(routing, 4), 3);
    routing[8][3] = 1;
    routing[9][3] = 1;  // the tenth row is never a port
    routing[5][3] = 2;  // only exactly 1 routes
    EXPECT_EQ(RoutedInputPort(routing, 4), 9);
}

}  // namespace

#include "engine/convolution_mac.h"

namespace {

TEST(ConvolutionBank, VectorMultiplyAccumulateIsThePlainDoubleSumExactly) {
    constexpr int B = 512;
    // Spectra in the split layout; bins 0 and B are real.
    std::vector<std::vector<float>> slots(8), parts(8);
    float* slotPtrs[8];
    float* partPtrs[8];
    for (int p = 0; p < 8; ++p) {
        slots[p] = RandomSignal(4 * B, 50 + p, 3000.0f);
        parts[p] = RandomSignal(4 * B, 70 + p, 1.0f);
        slotPtrs[p] = slots[p].data();
        partPtrs[p] = parts[p].data();
    }
    std::vector<float> expected(4 * B, 0.0f);
    for (int k = 0; k <= B; ++k) {
        double re = 0.0, im = 0.0;
        for (int p = 0; p < 8; ++p) {
            // Slot 7 holds the newest block, so partition p meets the block from p blocks ago.
            const double xr = SplitRe(slotPtrs[7 - p], k), xi = SplitIm(slotPtrs[7 - p], B, k);
            const double hr = SplitRe(partPtrs[p], k), hi = SplitIm(partPtrs[p], B, k);
            // Four separate additions in this order: the comparison is for exact equality, and
            // double sums round differently when regrouped.
            re += xr * hr;
            re -= xi * hi;
            im += xr * hi;
            im += xi * hr;
        }
        expected[2 * k] = float(re);
        expected[2 * k + 1] = float(im);
    }
    std::vector<float> y(4 * B, 0.0f);
    MultiplyAccumulate(slotPtrs, partPtrs, y.data(), B);
    // Bins 0 to B give B + 1 pairs, hence 2B + 2 floats.
    for (int i = 0; i < 2 * B + 2; ++i) ASSERT_EQ(y[i], expected[i]) << i;

    // The SSE2 form on its own, at an odd count and offset.
    SpectrumPlanes x[8], h[8];
    for (int p = 0; p < 8; ++p) {
        // The real part of bin k is at k and its imaginary part at B + k. Starting three bins in
        // makes the pointers unaligned, and the results line up with expected[6] onwards.
        x[p] = SpectrumPlanes{slotPtrs[7 - p] + 3, slotPtrs[7 - p] + B + 3};
        h[p] = SpectrumPlanes{partPtrs[p] + 3, partPtrs[p] + B + 3};
    }
    std::vector<float> z(4 * B, 0.0f);
    MultiplyAccumulateSse2(x, h, z.data(), 301);
    for (int i = 0; i < 2 * 301; ++i) ASSERT_EQ(z[i], expected[6 + i]) << i;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        std::vector<float> v(4 * B, 0.0f);
        // The AVX2 form handles whole groups only and returns how many bins it did: 288 of 301,
        // with 13 left to the caller. Fused multiply-add can still match exactly, because the
        // product of two floats fits in a double without rounding.
        EXPECT_EQ(MultiplyAccumulateAvx2(x, h, v.data(), 301), 288);
        for (int i = 0; i < 2 * 288; ++i) ASSERT_EQ(v[i], expected[6 + i]) << i;
    }
}

}  // namespace

/*
 * Exercises the last stage of output: overlap-add, gain, conversion to clipped integers, delay,
 * and writing into one channel of an interleaved block. The fixture keeps the tail and delay line
 * between calls, so the order of Stage calls matters: each block's upper half is added to the next
 * block. Samples are limited to ±8388607 and then multiplied by 256, which leaves the low byte
 * zero.
 */
#include "engine/staging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(Staging, ConversionTruncatesAndClipsSymmetricallyWithNaNSilent) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double a; int32_t v; };
    const Case table[] = {
        {8388607.9, 8388607},   {8388606.9, 8388606},  {8388608.0, 8388607},
        {2.0e7, 8388607},       {-2.0e7, -8388607},    {-8388607.9, -8388607},
        {-8388608.5, -8388607}, {1e300, 8388607},      {-1e300, -8388607},
        {inf, 8388607},         {-inf, -8388607},      {2.9, 2},
        {-2.9, -2},             {-0.9, 0},             {0.4, 0},
        {std::nan(""), 0},      {-std::nan(""), 0},
    };
    for (const Case& c : table) EXPECT_EQ(SampleFromGainedValue(c.a), c.v) << c.a;
}

// The limit is four blocks, so 2049 frames at b = 512 become 2048 and 30000 at b = 4096 become
// 16384. Enabled must be exactly 1; a value of 2 gives no delay.
TEST(Staging, DelayIsClampedIntoTheLine) {
    struct Case { int enabled, frames, b, expected; };
    const Case table[] = {{0, 48, 512, 0},     {1, 0, 512, 0},       {1, 48, 512, 48},
                          {1, 2048, 512, 2048}, {1, 2049, 512, 2048}, {1, 30000, 4096, 16384},
                          {1, -5, 512, 0},      {2, 48, 512, 0}};
    for (const Case& c : table)
        EXPECT_EQ(EffectiveDelayFrames(c.enabled, c.frames, c.b), c.expected) << c.frames;
}

constexpr int B = 64;

// One output staged block after block into a W-channel render block.
struct StageFixture {
    std::vector<float> samples = std::vector<float>(2 * B);
    std::vector<float> tail = std::vector<float>(B, 0.0f);
    std::vector<int32_t> line = std::vector<int32_t>(32768, 0);
    std::vector<int32_t> render;
    int width, channel;
    // The render block starts at -1, which no staged sample can equal because staged samples are
    // multiples of 256. Untouched channels therefore stay recognisable.
    StageFixture(int w, int c) : render(size_t(w) * B, -1), width(w), channel(c) {}
    std::vector<int32_t> Stage(float master, float gain, int delay) {
        // The struct is rebuilt on each call and merely points at the fixture's vectors, so tail
        // and line carry the history from block to block.
        StagedOutput out{samples.data(), tail.data(), line.data(), gain, delay};
        StageOutputs(&out, 1, B, master, width, channel, render.data());
        std::vector<int32_t> column(B);
        for (int j = 0; j < B; ++j) column[j] = render[size_t(width) * j + channel];
        return column;
    }
};

TEST(Staging, OverlapAddsTheTailAndAppliesBothGains) {
    StageFixture f(8, 3);
    for (int j = 0; j < 2 * B; ++j) f.samples[j] = float(1000 * j);
    // The gains multiply to 1, so the expected values are the plain samples times 256.
    auto first = f.Stage(0.5f, 2.0f, 0);
    for (int j = 0; j < B; ++j) EXPECT_EQ(first[j], 1000 * j * 256) << j;
    // The second block adds the first one's upper half.
    for (int j = 0; j < 2 * B; ++j) f.samples[j] = 1.0f;
    auto second = f.Stage(0.25f, 4.0f, 0);
    // Frame 0 expects 1 from the new block plus 64000 from the old tail, times 256.
    for (int j = 0; j < B; ++j) EXPECT_EQ(second[j], (1 + 1000 * (B + j)) * 256) << j;
    // Master gain 0: silent, yet the tail moves on.
    for (int j = 0; j < 2 * B; ++j) f.samples[j] = 3.0f;
    auto silent = f.Stage(0.0f, 1.0f, 0);
    for (int j = 0; j < B; ++j) EXPECT_EQ(silent[j], 0);
    // The tail holds 3, not 0, so it is stored before the master gain is applied. Otherwise
    // raising the gain again would lose half a block of overlap.
    for (int j = 0; j < B; ++j) EXPECT_EQ(f.tail[j], 3.0f);
    // Only the output's own channel was written.
    for (size_t i = 0; i < f.render.size(); ++i)
        if (int(i % 8) != 3) {
            EXPECT_EQ(f.render[i], -1) << i;
        }
}

TEST(Staging, DelayShiftsTheChannelByExactlyThatManyFrames) {
    // The delays cover none, part of a block, exactly one block, 199 frames across several blocks,
    // and the four-block maximum of 256. Seven blocks give 448 frames, leaving 192 to compare at
    // the longest delay.
    for (int d : {0, 5, 48, B, 3 * B + 7, 4 * B}) {
        StageFixture plain(2, 0), delayed(2, 1);
        std::vector<int32_t> plainOut, delayedOut;
        for (int block = 0; block < 7; ++block) {
            for (int j = 0; j < 2 * B; ++j) {
                plain.samples[j] = delayed.samples[j] = float((block * B + j) % 997) - 400.0f;
            }
            auto a = plain.Stage(1.0f, 1.0f, 0);
            auto b = delayed.Stage(1.0f, 1.0f, d);
            plainOut.insert(plainOut.end(), a.begin(), a.end());
            delayedOut.insert(delayedOut.end(), b.begin(), b.end());
        }
        for (size_t j = 0; j < delayedOut.size(); ++j) {
            // The line starts silent, so the first d frames are zero before the undelayed signal
            // appears.
            const int32_t expected = j < size_t(d) ? 0 : plainOut[j - d];
            ASSERT_EQ(delayedOut[j], expected) << "d = " << d << " frame " << j;
        }
    }
}

TEST(Staging, NonFiniteAndHugeSamplesNeverWrapAround) {
    StageFixture f(1, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // As a float, 8388607.9 rounds to 8388608, so this entry tests the clip rather than
    // truncation.
    const float values[] = {nan, inf, -inf, 3.0e38f, -3.0e38f, 8388607.9f, -0.5f};
    for (int j = 0; j < 7; ++j) f.samples[j] = values[j];
    auto out = f.Stage(1.0f, 1.0f, 0);
    // The clip leaves room for the factor: 8388607 * 256 = 2147483392 fits in 32 bits, whereas
    // 8388608 * 256 would be 2^31 and overflow.
    const int32_t expected[] = {0, 8388607 * 256, -8388607 * 256, 8388607 * 256,
                                -8388607 * 256, 8388607 * 256, 0};
    for (int j = 0; j < 7; ++j) EXPECT_EQ(out[j], expected[j]) << j;
    for (int j = 0; j < B; ++j) EXPECT_EQ(out[j] & 0xFF, 0);
}

}  // namespace

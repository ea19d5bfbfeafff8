// The pure steps of a live block: conversion into ports, peaks, bass feeds, test tone and
// the timing texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/kernel_builder.h"
#include "engine/staging.h"
#include "player/live_block.h"
#include "player/player.h"
#include "player/wav_block.h"

namespace {

constexpr int B = 8;

// Ports 1..9 of one block, B {re, im} pairs each, filled with a marker first.
struct Ports {
    // None of the tests expects the value -77, so a port or an imaginary part that a conversion
    // fails to write shows up instead of passing as silence.
    std::vector<float> data = std::vector<float>(9 * 2 * B, -77.0f);
    // These pointers lead into data of the same object, so a copied Ports would still write into
    // the original. The tests build each one in place.
    float* table[9];
    Ports() {
        for (int p = 0; p < 9; ++p) table[p] = &data[p * 2 * B];
    }
    // Ports count from 1 here while the table counts from 0: the real part of port 3, frame 2 lies
    // at 2 * 16 + 4 = 36, its imaginary part at 37.
    float Re(int port, int frame) const { return data[(port - 1) * 2 * B + 2 * frame]; }
    float Im(int port, int frame) const { return data[(port - 1) * 2 * B + 2 * frame + 1]; }
};

// A capture block of B frames of `channels` 32-bit containers, sample (j, ch) = f(j, ch).
template <class F>
std::vector<uint8_t> Block32(int channels, F f) {
    std::vector<uint8_t> block(static_cast<size_t>(B) * channels * 4);
    for (int j = 0; j < B; ++j)
        for (int ch = 0; ch < channels; ++ch) {
            const int32_t v = f(j, ch);
            // The block is a byte vector, so samples go in by memcpy; writing through an int32_t
            // pointer would break the aliasing rules.
            memcpy(&block[(static_cast<size_t>(j) * channels + ch) * 4], &v, 4);
        }
    return block;
}

Live_Block_Config Config(int inputsMode, int bits24, int bassMode = 0, int systemConfig = 0) {
    Live_Block_Config c;
    c.inputsMode = inputsMode;
    c.sample24Bit = bits24;
    c.blockFrames = B;
    c.bassMode = bassMode;
    c.systemConfig = systemConfig;
    return c;
}

// A right shift by 8 would round downwards and turn -1 and -255 into -1 where 0 is wanted.
// Division by 256 drops the fraction instead: -257 gives -1, where the shift would give -2.
TEST(LiveBlockConversion, ThirtyTwoBitSamplesDivideTowardZero) {
    const struct {
        int32_t s32;
        int32_t expected;
    } rows[] = {{256, 1}, {255, 0}, {-1, 0}, {-255, 0}, {-256, -1}, {-257, -1}, {-511, -1},
                {-512, -2}, {INT32_MIN, -8388608}, {INT32_MAX, 8388607}};
    for (const auto& r : rows) EXPECT_EQ(Container24(r.s32), r.expected) << r.s32;
}

TEST(LiveBlockConversion, StereoFeedsPortsOneAndThreeAndKeepsSignedMaxima) {
    for (int bits24 : {0, 1}) {
        std::vector<uint8_t> block;
        if (bits24) {
            // The -7 puts something into the low byte, so the conversion really has to cut: in
            // frame 0 the left sample 255993 becomes 999, and the right one, -256007, becomes
            // -1000.
            block = Block32(2, [](int j, int ch) { return (ch ? -1000 : 1000) * (j + 1) * 256 - 7; });
        } else {
            block.resize(B * 2 * 2);
            for (int j = 0; j < B; ++j) {
                // The right channel runs from 120 down to -230, so its signed maximum differs from
                // its largest magnitude. A peak taken from absolute values would fail below.
                const int16_t l = static_cast<int16_t>(100 * (j + 1)), r = static_cast<int16_t>(-50 * j + 120);
                memcpy(&block[j * 4], &l, 2);
                memcpy(&block[j * 4 + 2], &r, 2);
            }
        }
        Ports ports;
        float peaks[8];
        // Bass mode 0 feeds nothing, so the gain of 0.5 must leave ports 5 and 9 at 0. 16-bit
        // samples come out multiplied by 256, which puts them on the same 24-bit scale as the
        // other format.
        ConvertCaptureBlock(block.data(), Config(0, bits24), 0.5f, ports.table, peaks);
        for (int j = 0; j < B; ++j) {
            const float left = bits24 ? static_cast<float>(Container24(1000 * (j + 1) * 256 - 7)) : 100.0f * (j + 1) * 256;
            const float right = bits24 ? static_cast<float>(Container24(-1000 * (j + 1) * 256 - 7)) : (-50.0f * j + 120) * 256;
            EXPECT_EQ(ports.Re(1, j), left);
            EXPECT_EQ(ports.Re(3, j), right);
            for (int p : {2, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(ports.Re(p, j), 0.0f) << "port " << p;
            for (int p = 1; p <= 9; ++p) EXPECT_EQ(ports.Im(p, j), 0.0f);
        }
        // Peaks are indexed from 0, so entry 0 is port 1 and entry 2 is port 3; port 9 has no
        // entry. The 24-bit left peak comes from the last frame, where 2047993 / 256 gives 7999.
        EXPECT_EQ(peaks[0], bits24 ? static_cast<float>(Container24(1000 * B * 256 - 7)) : 100.0f * B * 256);
        EXPECT_EQ(peaks[2], bits24 ? 0.0f : 120.0f * 256) << "an all-negative channel keeps 0";
        for (int p : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(peaks[p], 0.0f);
    }
}

TEST(LiveBlockConversion, MultichannelTableAndPortNineCopiesPortFive) {
    // Channel ch (0-based) of frame j carries (ch + 1) * 1000 + j, as 24-bit values.
    const auto block = Block32(12, [](int j, int ch) { return ((ch + 1) * 1000 + j) * 256; });
    // Channels count from 1 in this table. Ports 2 and 3 take channels 3 and 2, and port 9 repeats
    // channel 5, so frame 7 of port 2 holds 3007.
    const int channelOfPort[9] = {1, 3, 2, 4, 5, 6, 7, 8, 5};
    for (int mode : {1, 2, 3}) {
        // Mode 2 opens 8 channels: the block is read with that frame size.
        const auto eight = Block32(8, [](int j, int ch) { return ((ch + 1) * 1000 + j) * 256; });
        Ports ports;
        float peaks[8];
        // The frame size has to fit the mode. Read in steps of eight channels, the twelve-channel
        // block would give frame 1 of port 1 the value 9000, which is channel 9 of frame 0.
        ConvertCaptureBlock(mode == 2 ? eight.data() : block.data(), Config(mode, 1), 0.5f, ports.table, peaks);
        for (int port = 1; port <= 9; ++port) {
            const int ch = channelOfPort[port - 1];
            // Mode 3 still steps over frames of twelve channels but uses the first six, so ports 7
            // and 8 and their peaks are 0.
            const bool read = mode != 3 || ch <= 6;
            for (int j = 0; j < B; ++j)
                EXPECT_EQ(ports.Re(port, j), read ? static_cast<float>(ch * 1000 + j) : 0.0f)
                    << "mode " << mode << " port " << port;
            if (port <= 8) {
                EXPECT_EQ(peaks[port - 1], read ? static_cast<float>(ch * 1000 + B - 1) : 0.0f);
            }
        }
    }
}

TEST(LiveBlockConversion, SixteenBitMultichannelGivesSilenceNotTheLastBlock) {
    std::vector<uint8_t> block(B * 12 * 2, 0x11);
    for (int mode : {1, 2, 3}) {
        Ports ports;
        float peaks[8] = {5, 5, 5, 5, 5, 5, 5, 5};
        // The samples are 0x1111 and the peaks start at 5, so neither can pass for silence by
        // accident. Bass mode 1 with configuration 3 is a pair that feeds ports 5 and 9 from
        // 24-bit input, so the feeds are covered as well.
        ConvertCaptureBlock(block.data(), Config(mode, 0, 1, 3), 1.0f, ports.table, peaks);
        for (int p = 1; p <= 9; ++p)
            for (int j = 0; j < B; ++j) EXPECT_EQ(ports.Re(p, j), 0.0f);
        for (float peak : peaks) EXPECT_EQ(peak, 0.0f);
    }
}

TEST(LiveBlockConversion, BassFeedRows) {
    // Frame 0 carries channel ch = 10 * (ch + 1) (24-bit): ports p1 = 10, p2 = 30 (ch 3),
    // p3 = 20, p4 = 40, p5 = 50, p6 = 60, p7 = 70, p8 = 80.
    const auto multi = Block32(12, [](int, int ch) { return 10 * (ch + 1) * 256; });
    const auto stereo = Block32(2, [](int, int ch) { return 10 * (ch + 1) * 256; });
    // Gains far beyond the keys' ceiling (only a project file holds one) stop the fed ports at
    // the input limit the kernels were sized for.
    const float g = 0.5f, huge = 1e30f, largest = FLT_MAX, limit = float(Kernel_Input_Limit);
    struct Row {
        int mode, bassMode, systemConfig;
        // Rows with five values take the default gain of 0.5. Bass mode 1 adds the feed to the
        // port's own signal: mode 1 with configuration 3 gives port 5 (10 + 30 + 40) * 0.5 + 50 =
        // 90. Bass mode 2 puts the feed in its place: (10 + 20) * 0.5 = 15, with the 50 gone.
        float p5, p9, gain = 0.5f;
    } rows[] = {
        {0, 0, 0, 0, 0},
        {0, 1, 0, g * 10, g * 20},
        {0, 2, 0, (10 + 20) * g, (10 + 20) * g},
        {0, 3, 3, 0, 0},
        {1, 1, 3, (10 + 30 + 40) * g + 50, (20 + 30 + 60) * g + 50},
        {1, 1, 4, (10 + 30 + 40 + 70) * g + 50, (20 + 30 + 60 + 80) * g + 50},
        {2, 1, 5, (10 + 30 + 40 + 70) * g + 50, (20 + 30 + 60 + 80) * g + 50},
        {3, 1, 3, (10 + 30 + 40) * g + 50, (20 + 30 + 60) * g + 50},
        {3, 1, 4, (10 + 30 + 40 + 0) * g + 50, (20 + 30 + 60 + 0) * g + 50},
        {1, 1, 1, 50, 50},
        {1, 2, 1, (10 + 20) * g, (10 + 20) * g},
        {1, 3, 4, 50, 50},
        {0, 1, 0, limit, limit, huge},
        {0, 2, 0, limit, limit, largest},
        {1, 1, 3, limit, limit, huge},
        {2, 1, 5, limit, limit, largest},
        {1, 2, 1, limit, limit, huge},
        {1, 3, 4, 50, 50, largest},
        {0, 1, 0, 0, 0, NAN},   // a gain that is not a number feeds nothing
        {1, 1, 3, 50, 50, NAN},
    };
    // Configuration 4 adds ports 7 and 8 to the sums of configuration 3. Mode 3 does not read
    // those ports, so there both configurations give 90 on port 5. The frames of a block are all
    // alike, which is why looking at frame 0 is enough.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gain);
        Ports ports;
        float peaks[8];
        const auto eight = Block32(8, [](int, int ch) { return 10 * (ch + 1) * 256; });
        const uint8_t* block = r.mode == 0 ? stereo.data() : r.mode == 2 ? eight.data() : multi.data();
        ConvertCaptureBlock(block, Config(r.mode, 1, r.bassMode, r.systemConfig), r.gain, ports.table, peaks);
        EXPECT_EQ(ports.Re(5, 0), r.p5) << "mode " << r.mode << " bass " << r.bassMode << " config " << r.systemConfig;
        EXPECT_EQ(ports.Re(9, 0), r.p9) << "mode " << r.mode << " bass " << r.bassMode << " config " << r.systemConfig;
        // Peaks are taken before the feeds.
        EXPECT_EQ(peaks[4], r.mode == 0 ? 0.0f : 50.0f);
    }
}

// Bass ports fed with a KZR gain of 1e30 or the largest float, live and from a song, through the
// engine with a one-tap kernel: the spectra, accumulators and tails stay finite and the bass
// outputs play full scale with the feed's sign, where an overflowing feed made them NaN and
// then silent.
TEST(LiveBlockConversion, HugeKzrGainsGiveFullScaleBassOutputsLiveAndFromASong) {
    constexpr int Frames = 512;
    const int32_t full = Sample_24Bit_Limit * 256;
    for (bool song : {false, true})
        for (float gain : {1e30f, FLT_MAX}) {
            SCOPED_TRACE(testing::Message() << (song ? "WAV" : "live") << ", gain " << gain);
            // Stereo 24-bit: left +4,000,000 + j, right -4,000,000 - j.
            std::vector<uint8_t> block;
            for (int j = 0; j < Frames; ++j)
                for (int32_t v : {4000000 + j, -4000000 - j}) {
                    // A song packs a sample into three bytes, while a live container holds it in
                    // the upper three of four, hence the factor 256. In little-endian order the
                    // first three bytes of v are its low 24 bits, which keep the sign because
                    // 4000511 is below 2^23.
                    const int32_t sample = song ? v : v * 256;
                    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&sample);
                    block.insert(block.end(), bytes, bytes + (song ? 3 : 4));   // 24-bit song, 32-bit container
                }
            Live_Block_Config c = Config(0, 1, 1);
            c.blockFrames = Frames;
            std::vector<float> portData(9 * 2 * Frames);
            float* ports[9];
            for (int p = 0; p < 9; ++p) ports[p] = &portData[size_t(p) * 2 * Frames];
            float peaks[8];
            if (song)
                ConvertWavBlock(block.data(), c, gain, ports, peaks);
            else
                ConvertCaptureBlock(block.data(), c, gain, ports, peaks);

            EngineTables t(Frames);
            t.settings.outputLayout = 0;
            t.routing[4][0] = 1;   // port 5 -> output 1
            t.routing[8][1] = 1;   // port 9 -> output 2
            std::vector<float> taps(8 * Frames, 0.0f), samples(Frames);
            // A kernel with 1 in its first tap and 0 elsewhere passes its input on unchanged, so
            // the output level comes from the limited feed and the final clipping alone.
            taps[0] = 1.0f;
            t.SetKernel(1, taps);
            t.SetKernel(2, taps);
            for (int p = 1; p <= 9; ++p) {
                // The ports hold {re, im} pairs and the engine's input takes plain samples, so the
                // imaginary parts are left out here.
                for (int j = 0; j < Frames; ++j) samples[size_t(j)] = ports[p - 1][2 * j];
                t.SetInput(p, samples.data());
            }
            t.RunBlock();
            for (int o : {0, 1}) {
                // The floats are checked apart from the samples, because the integers in render
                // cannot hold a NaN and so could not show one.
                for (float v : t.accumulators[size_t(o)]) ASSERT_TRUE(std::isfinite(v)) << "output " << o + 1;
                for (float v : t.tails[size_t(o)]) ASSERT_TRUE(std::isfinite(v)) << "output " << o + 1;
            }
            for (int j = 0; j < Frames; ++j) {
                // Layout 0 renders frames of eight channels, so 8 * j is output 1, fed from the
                // positive left side, and 8 * j + 1 is output 2, fed from the negative right side.
                ASSERT_EQ(t.render[size_t(8 * j)], full) << j;
                ASSERT_EQ(t.render[size_t(8 * j + 1)], -full) << j;
            }
        }
}

TEST(LiveBlockPacket, TakesTheFramesReportedAndZerosTheRest) {
    const int frameBytes = 8;
    // The block starts as 0xCD, so bytes left over from an earlier packet would show. Three frames
    // of 8 bytes fill bytes 0 to 23, and bytes 24 to 63 must become 0.
    std::vector<uint8_t> packet(B * frameBytes, 0xAB), block(B * frameBytes, 0xCD);
    EXPECT_EQ(TakeCapturePacket(packet.data(), 3, frameBytes, B, block.data()), 3);
    for (int i = 0; i < B * frameBytes; ++i) EXPECT_EQ(block[i], i < 3 * frameBytes ? 0xAB : 0) << i;
    // More than a block: one block only.
    std::vector<uint8_t> big(2 * B * frameBytes, 0x5A), out(B * frameBytes + 4, 0xEE);
    EXPECT_EQ(TakeCapturePacket(big.data(), 2 * B, frameBytes, B, out.data()), B);
    EXPECT_EQ(out[B * frameBytes - 1], 0x5A);
    EXPECT_EQ(out[B * frameBytes], 0xEE) << "nothing past the block";
    // Bytes per frame are channels times sample size: modes 1 and 3 have twelve channels (12 * 2 =
    // 24 and 12 * 4 = 48), mode 2 has eight and mode 0 has two.
    EXPECT_EQ(CaptureFrameBytes(1, 0), 24);
    EXPECT_EQ(CaptureFrameBytes(2, 1), 32);
    EXPECT_EQ(CaptureFrameBytes(3, 1), 48);
    EXPECT_EQ(CaptureFrameBytes(0, 1), 8);
}

TEST(LiveBlockPeaks, OutputPeaksAreSignedMaximaOfTheLayoutsChannels) {
    const int W = 10;
    std::vector<int32_t> render(W * B);
    for (int j = 0; j < B; ++j)
        for (int c = 0; c < W; ++c) render[j * W + c] = (c % 2 ? -1 : 1) * (j + 1) * (c + 1) * 256;
    float peaks[16];
    std::fill(peaks, peaks + 16, 9.0f);
    // Odd channel indices carry negative samples and keep a peak of 0, while channel 8 ends at 8 *
    // 9 * 256 = 18432, not scaled down to 24 bits. Entries 10 to 15 lie beyond the layout and must
    // lose their 9.
    MeasureOutputPeaks(render.data(), W, B, peaks);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(peaks[c], c < W && c % 2 == 0 ? static_cast<float>(B * (c + 1) * 256) : 0.0f) << c;
}

// ---------------------------------------------------------------- the test tone

struct ToneCase {
    int frameWidth;
    int port;
};

TEST(TestTone, ReachesOnlyItsChannels) {
    // Port 17 sounds on each channel of the frame. Port 0 and the other ports above the frame
    // width, such as 12 in a frame of 8, reach no channel and leave silence.
    const ToneCase cases[] = {{8, 1}, {8, 8}, {16, 16}, {10, 9}, {8, 17}, {16, 17}, {10, 17}, {8, 12}, {10, 16}, {16, 0}};
    for (const ToneCase& t : cases) {
        std::vector<int32_t> render(34 * B + 5, 123);
        // With a phase of 0 the first sample would be sin(0) = 0 and look like a silent channel.
        // From 0.3 the eight frames reach about 1.22, short of the next zero at pi.
        double phase = 0.3;
        GenerateTestTone(render.data(), t.frameWidth, B, t.port, 1000.0f, 48000, 51, phase);
        for (int j = 0; j < B; ++j)
            for (int c = 0; c < t.frameWidth; ++c) {
                const bool sounds = t.port == 17 || t.port == c + 1;
                EXPECT_EQ(render[j * t.frameWidth + c] != 0, sounds)
                    << "W " << t.frameWidth << " port " << t.port << " frame " << j << " channel " << c;
            }
        for (int i = t.frameWidth * B; i < 34 * B; ++i) ASSERT_EQ(render[i], 0) << "the whole 136 B bytes are cleared";
        EXPECT_EQ(render[34 * B], 123) << "and no more";
    }
}

TEST(TestTone, SamplesFollowTheFormulaAndThePhaseCarriesOver) {
    const int rate = 48000;
    const float f = 997.0f;
    double phase = 0.0, reference = 0.0;
    std::vector<int32_t> render(34 * B);
    const double peak = 4560000.0 * static_cast<double>(TestToneScale(51));
    EXPECT_EQ(TestToneScale(51), 100.0f);
    // Several calls, as several blocks (and runs) would make them.
    for (int call = 0; call < 40; ++call) {
        GenerateTestTone(render.data(), 8, B, 17, f, rate, 51, phase);
        for (int j = 0; j < B; ++j) {
            const int32_t expected = static_cast<int32_t>(std::sin(reference) * peak);
            ASSERT_EQ(render[j * 8 + 3], expected) << "call " << call << " frame " << j;
            // The reference must add and wrap just as the generator does, because samples and
            // phase are compared for exact equality. The 320 frames cover about 6.6 periods, so
            // the wrap is taken six times.
            reference += 6.283185307179586 * f / rate;
            if (reference > 6.283185307179586) reference -= 6.283185307179586;
        }
    }
    EXPECT_EQ(phase, reference);
    EXPECT_GT(phase, 0.0);
    // The wrap uses a strict greater-than, so a phase of exactly one full turn may stand; hence
    // the check allows equality.
    EXPECT_LE(phase, 6.283185307179586);
}

TEST(TestTone, HighVolumePositionsClipInsteadOfOverflowing) {
    for (int position : {64, 65, 66}) {
        std::vector<int32_t> render(34 * 256);
        double phase = 0.0;
        GenerateTestTone(render.data(), 8, 256, 1, 187.5f, 48000, position, phase);  // 256 frames = one period
        int32_t high = 0, low = 0;
        for (int j = 0; j < 256; ++j) {
            high = std::max(high, render[j * 8]);
            low = std::min(low, render[j * 8]);
        }
        // Converting a double beyond the int32_t range is undefined, so the tone has to be limited
        // before the cast, and to the same magnitude on both sides. The computed peak, not the
        // position, chooses the expectation; an unclipped tone must still come above 2000000000.
        const double unclipped = 4560000.0 * static_cast<double>(TestToneScale(position));
        if (unclipped > Test_Tone_Limit) {
            EXPECT_EQ(high, 8388607 * 256) << position;
            EXPECT_EQ(low, -8388607 * 256) << position;
        } else {
            EXPECT_GT(high, 2000000000) << position;
            EXPECT_LT(high, 8388607 * 256) << position;
        }
    }
}

// ---------------------------------------------------------------- timing texts

TEST(TimingTexts, WholeAndHundredthsWithoutLeadingZeroAndNeverNegative) {
    // Hundredths are written as a plain number: 5.07 becomes 5 and 7 and reads 5.7, while 12.5
    // reads 12.50. A negative value, a NaN and a value as large as 1e12 read 0.0.
    const struct {
        float ms;
        const char* text;
    } rows[] = {{5.07f, "Pt=5.7  "}, {0.0f, "Pt=0.0  "}, {12.5f, "Pt=12.50  "}, {-3.2f, "Pt=0.0  "},
                {std::nanf(""), "Pt=0.0  "}, {1e12f, "Pt=0.0  "}};
    for (const auto& r : rows) {
        char text[32];
        FormatMsText(text, sizeof text, "Pt=", r.ms, "  ");
        EXPECT_STREQ(text, r.text) << r.ms;
    }
    // Unsigned subtraction wraps: 5 - 0xFFFFFFFB is 10 ticks, and at 0.5 ms each that is 5 ms. The
    // reverse difference has to be read as signed, -10 ticks, or it would become a huge positive
    // time.
    EXPECT_FLOAT_EQ(TickDifferenceMs(5u, 0xFFFFFFFBu, 0.5f), 5.0f) << "across the wrap of the low 32 bits";
    EXPECT_FLOAT_EQ(TickDifferenceMs(0xFFFFFFFBu, 5u, 0.5f), -5.0f);

    Live_Timing_Readout r;
    r.processingMs = 3.25f;
    r.loopMs = 10.67f;
    r.blockCount = 42;
    r.lagMs[0] = 1.5f;
    r.lagMs[1] = -0.5f;
    r.queuedBlocks = 4;
    const Live_Timing_Texts t = LiveTimingTexts(r);
    EXPECT_STREQ(t.processing, "Pt=3.25  ");
    EXPECT_STREQ(t.loop, "Lt=10.67");
    EXPECT_STREQ(t.blocks, "Fr=42");
    EXPECT_STREQ(t.lag[0], "D1=1.50  ");
    EXPECT_STREQ(t.lag[1], "D1=0.0  ");
    EXPECT_STREQ(t.queue, "Buffers=4 ");
}

}  // namespace

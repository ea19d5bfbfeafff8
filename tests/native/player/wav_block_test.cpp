// One WAV block: bytes per block, the song's end, the conversion into ports with peaks and
// bass feeds, the played text and the song loader's decisions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "engine/kernel_builder.h"
#include "player/wav_block.h"

namespace {

TEST(WavBlock, BytesPerBlockBySampleFormat) {
    // Bytes are frames * channels * bytes per sample: 1024 * 2 * 3 = 6144 for 24-bit stereo and
    // 4096 * 6 * 3 = 73728 for six channels. A 24-bit song in mode 1 or 2 has no block layout and
    // gives 0.
    const struct {
        int wide, mode, frames, bytes;
    } cases[] = {
        {0, 0, 512, 2048}, {0, 3, 512, 2048},   // 16-bit is always read as stereo
        {1, 0, 1024, 6144}, {1, 3, 4096, 73728},
        {1, 1, 512, 0},     {1, 2, 512, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WavBlockBytes(c.wide, c.mode, c.frames), c.bytes) << c.wide << c.mode;
}

// Blocks taken until none is left, as the render thread's loop takes them.
int BlocksPlayed(const std::vector<uint8_t>& song, int want, std::vector<uint8_t>& last) {
    // Filled with 0xEE so that padding has to be written; bytes left untouched would show up as
    // 0xEE in the last block.
    std::vector<uint8_t> block(want, 0xEE);
    int position = 0, blocks = 0;
    while (int(song.size()) - position > 0) {
        // The call moves position forward itself through the reference, by what it took from the
        // song. The loop depends on that to end.
        TakeWavBlock(song.data(), int(song.size()), position, want, block.data());
        ++blocks;
    }
    last = block;
    return blocks;
}

TEST(WavBlock, ASongOfWholeBlocksPlaysEachOnceAndAPartialLastBlockIsPaddedWithSilence) {
    const int want = 4 * 512;
    std::vector<uint8_t> last;
    std::vector<uint8_t> song(3 * want, 0x11);
    EXPECT_EQ(BlocksPlayed(song, want, last), 3);
    EXPECT_EQ(last, std::vector<uint8_t>(want, 0x11));

    // Ten bytes over three whole blocks make a fourth, with 10 song bytes and 2038 zeros.
    song.assign(3 * want + 10, 0x22);
    EXPECT_EQ(BlocksPlayed(song, want, last), 4);
    for (int i = 0; i < want; ++i) ASSERT_EQ(last[i], i < 10 ? 0x22 : 0) << i;

    // An empty song yields no block at all, not one block of silence.
    song.clear();
    EXPECT_EQ(BlocksPlayed(song, want, last), 0);
}

TEST(WavBlock, TakingPastTheEndTakesNothingAndLeavesSilence) {
    std::vector<uint8_t> song(8, 1), block(16, 0xEE);
    // Already at the song's end: the call returns 0 and keeps the position, yet still clears the
    // whole block, so old samples are not played again.
    int position = 8;
    EXPECT_EQ(TakeWavBlock(song.data(), 8, position, 16, block.data()), 0);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(block, std::vector<uint8_t>(16, 0));
}

// Nine port buffers of B complex values each, stored as real, imaginary, real, imaginary. The -1
// fill exposes a value the conversion did not write. Do not copy a Ports: the copied pointers
// would still lead into the first one's storage.
struct Ports {
    static constexpr int B = 4;
    std::vector<float> storage = std::vector<float>(9 * 2 * B, -1.0f);
    float* ports[9];
    float peaks[8];
    Ports() {
        for (int p = 0; p < 9; ++p) ports[p] = &storage[p * 2 * B];
    }
    // Ports are counted from 1 here, as in the test names, while the arrays start at 0: port 9 is
    // ports[8], and the peak of port 3 is peaks[2].
    float Re(int port, int frame) const { return ports[port - 1][2 * frame]; }
    float Im(int port, int frame) const { return ports[port - 1][2 * frame + 1]; }
};

// Appends the low three bytes, lowest first, as WAV stores them. Negative values need no special
// case: -8388608 becomes 00 00 80.
void Put24(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v >> 16));
}

TEST(WavBlock, SixChannelsSwapChannelsFourAndFiveFeedPortNineAndMeterPortThreeByMagnitude) {
    Ports out;
    std::vector<uint8_t> block;
    // Frame j, channel ch: (ch + 1) * 1000 + j, negative in frame 2, and a large negative
    // sample on channel 2 (port 3) in frame 3.
    for (int j = 0; j < Ports::B; ++j)
        for (int ch = 0; ch < 6; ++ch) {
            int32_t v = (ch + 1) * 1000 + j;
            if (j == 2) v = -v;
            if (j == 3 && ch == 1) v = -8388608;
            Put24(block, v);
        }
    Live_Block_Config c;
    c.sample24Bit = 1;
    c.inputsMode = 3;
    c.blockFrames = Ports::B;
    // With bass mode 0 the gain of 0.5 passed below must have no effect: port 5 carries channel 4
    // unscaled.
    c.bassMode = 0;
    ConvertWavBlock(block.data(), c, 0.5f, out.ports, out.peaks);
    // Indexed by channel from 0. Channels 2 and 3 trade places as well as 4 and 5: channel 2 goes
    // to port 3 and channel 3 to port 2.
    const int portOfChannel[6] = {1, 3, 2, 5, 4, 6};
    for (int j = 0; j < Ports::B; ++j) {
        for (int ch = 0; ch < 6; ++ch) {
            float v = float((ch + 1) * 1000 + j);
            if (j == 2) v = -v;
            if (j == 3 && ch == 1) v = -8388608.0f;
            EXPECT_EQ(out.Re(portOfChannel[ch], j), v) << "channel " << ch + 1 << " frame " << j;
        }
        EXPECT_EQ(out.Re(7, j), 0.0f);
        EXPECT_EQ(out.Re(8, j), 0.0f);
        // Without bass management port 9 is a plain copy of port 5, and the imaginary half of each
        // port is zero.
        EXPECT_EQ(out.Re(9, j), out.Re(5, j));
        for (int p = 1; p <= 9; ++p) EXPECT_EQ(out.Im(p, j), 0.0f);
    }
    // Signed maxima (frame 3), except port 3: the magnitude of the negative full-scale sample.
    EXPECT_EQ(out.peaks[0], 1003.0f);
    EXPECT_EQ(out.peaks[1], 3003.0f);
    // A signed maximum would give 2001 here, from frame 1; the magnitude gives 8388608.
    EXPECT_EQ(out.peaks[2], 8388608.0f);
    EXPECT_EQ(out.peaks[3], 5003.0f);
    EXPECT_EQ(out.peaks[4], 4003.0f);
    EXPECT_EQ(out.peaks[5], 6003.0f);
    EXPECT_EQ(out.peaks[6], 0.0f);
}

TEST(WavBlock, StereoSongsFeedPortsOneAndThreeOnTheTwentyFourBitScale) {
    const struct {
        const char* name;
        int wide, mode;
    } cases[] = {{"16-bit", 0, 0}, {"16-bit while six channels are set", 0, 3}, {"24-bit", 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Ports out;
        std::vector<uint8_t> block;
        for (int j = 0; j < Ports::B; ++j)
            for (int ch = 0; ch < 2; ++ch) {
                // The first channel is positive and the second negative, so a swap of the two
                // would change the signs. In frame 3 they hold 301 and -308.
                const int v = (ch ? -1 : 1) * (100 * j + 7 * ch + 1);
                if (k.wide) {
                    Put24(block, v);
                } else {
                    block.push_back(uint8_t(v));
                    block.push_back(uint8_t(v >> 8));
                }
            }
        Live_Block_Config c;
        c.sample24Bit = k.wide;
        c.inputsMode = k.mode;
        c.blockFrames = Ports::B;
        ConvertWavBlock(block.data(), c, 0.5f, out.ports, out.peaks);
        // 16-bit samples are raised to the 24-bit range by 256, so 301 arrives as 77056 and both
        // widths meet the kernels at one level.
        const float scale = k.wide ? 1.0f : 256.0f;
        for (int j = 0; j < Ports::B; ++j) {
            EXPECT_EQ(out.Re(1, j), scale * (100 * j + 1));
            EXPECT_EQ(out.Re(3, j), -scale * (100 * j + 8));
            for (int p : {2, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(out.Re(p, j), 0.0f) << p;
        }
        // The second channel has only negative samples. Unlike the six-channel case, port 3 is
        // metered here by its signed maximum, which stays at 0.
        EXPECT_EQ(out.peaks[0], scale * 301);
        EXPECT_EQ(out.peaks[2], 0.0f) << "a signed maximum from 0: negative samples leave it";
    }
}

// A KZR gain far beyond the keys' ceiling (only a project file holds one) saturates the fed
// ports at the input limit the kernels were sized for, with the sign of the feed.
TEST(WavBlock, BassFeedsTakeTheStereoRowForStereoSongsAndTheMultichannelRowsForSix) {
    constexpr float Limit = float(Kernel_Input_Limit);
    // A stereo song feeds port 5 from the first channel and port 9 from the second, each times the
    // gain: 500 and 1500. With six channels the gain applies to a sum of three ports and port 5's
    // own 40 is added unscaled: 90 * 0.5 + 40 = 85 for port 5 and 110 * 0.5 + 40 = 95 for port 9.
    const struct {
        bool six;
        int sign;   // of every sample
        float g, p5, p9;
    } rows[] = {
        {false, 1, 0.5f, 0.5f * 1000, 0.5f * 3000},
        {true, 1, 0.5f, (10 + 30 + 50) * 0.5f + 40, (20 + 30 + 60) * 0.5f + 40},   // ports 1..6: 10, 30, 20, 50, 40, 60
        {false, 1, 1e30f, Limit, Limit},
        {false, -1, FLT_MAX, -Limit, -Limit},
        {true, 1, 1e30f, Limit, Limit},
        {true, -1, FLT_MAX, -Limit, -Limit},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.six ? "six channels" : "stereo") << ", gain " << r.g << ", sign "
                                        << r.sign);
        Live_Block_Config c;
        c.blockFrames = Ports::B;
        c.bassMode = 1;
        c.systemConfig = 3;
        c.sample24Bit = 1;
        c.inputsMode = r.six ? 3 : 0;
        Ports out;
        std::vector<uint8_t> block;
        for (int j = 0; j < Ports::B; ++j) {
            if (r.six)
                for (int ch = 0; ch < 6; ++ch) Put24(block, r.sign * (ch + 1) * 10);
            else {
                Put24(block, r.sign * 1000);
                Put24(block, r.sign * 3000);
            }
        }
        ConvertWavBlock(block.data(), c, r.g, out.ports, out.peaks);
        // FLT_MAX times a sample of 1000 is beyond the range of a float, so the limit must hold
        // for an infinite product too. The first frame is enough, as each frame holds the same
        // samples.
        EXPECT_EQ(out.Re(5, 0), r.p5);
        EXPECT_EQ(out.Re(9, 0), r.p9);
    }
}

TEST(WavBlock, PlayedText) {
    // The share is shown to one decimal, so 1234 of 10000 gives 12.3. The largest int for both
    // values catches a percentage multiplied out in 32 bits, and a total of 0 must give 0.0%
    // instead of a division by zero.
    const struct {
        int position, total;
        const char* text;
    } cases[] = {
        {2048, 204800, "Played=1.0%"},       // the first of 100 blocks
        {204800, 204800, "Played=100.0%"},
        {0, 1000, "Played=0.0%"},
        {1234, 10000, "Played=12.3%"},
        {2147483647, 2147483647, "Played=100.0%"},
        {5, 0, "Played=0.0%"},
    };
    for (const auto& c : cases) {
        char text[32];
        FormatPlayedText(text, sizeof text, c.position, c.total);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(WavBlock, SongLoaderDecisions) {
    // The index is judged before the name: outside 0 to count - 1 the list has ended, even with a
    // playable name.
    EXPECT_EQ(DecideSongLoad(0, 0, "a.wav"), Song_Load_Step::End_Of_List);
    EXPECT_EQ(DecideSongLoad(2, 2, "a.wav"), Song_Load_Step::End_Of_List);
    EXPECT_EQ(DecideSongLoad(-1, 2, "a.wav"), Song_Load_Step::End_Of_List);
    // The extension is compared without regard to case.
    EXPECT_EQ(DecideSongLoad(1, 2, "C:\\m\\a.WAV"), Song_Load_Step::Load);
    EXPECT_EQ(DecideSongLoad(1, 2, "C:\\m\\a.Wav"), Song_Load_Step::Load);
    EXPECT_EQ(DecideSongLoad(0, 1, "C:\\m\\a.m4a"), Song_Load_Step::Not_Wav);
    // A name shorter than the extension itself must be refused without reading in front of its
    // start.
    EXPECT_EQ(DecideSongLoad(0, 1, "av"), Song_Load_Step::Not_Wav);
}

}  // namespace

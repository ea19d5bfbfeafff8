// The impulse-response exports read back through the program's own importers: a raw text
// file through the impulse-text reader of the MLS page, a WAV file through the RIFF walk and
// the 24-bit sample unpacker. Every tap carries a value of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driverdata/file_test_support.h"
#include "engine/ir_file.h"
#include "measure/mls_files.h"
#include "player/wav_chunks.h"

namespace {

// Complex frames whose real floats are distinct multiples of 2^-13 within +-1, which the
// text's twelve decimals of the exponent form hold exactly; `shift` makes a second output's.
std::vector<float> Taps(int frames, int shift) {
    std::vector<float> taps(2 * frames, 0.5f);
    for (long long n = 0; n < frames; ++n)
        taps[2 * n] = static_cast<float>(((n + shift) * 7919 % 16001 - 8000) / 8192.0);
    return taps;
}

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

class IrFileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { RecordMessageBoxes(); }
    void TearDown() override { SetMessageBoxFunction(nullptr); }
    Test_Folder folder;
};

// The raw text form, in both modes: the MLS page's reader takes every tap back, times its
// scale of 400,000, in file order.
TEST_F(IrFileRoundTrip, ARawTextExportReadsBackAsEveryTap) {
    const struct { int blockFrames, splOnly, taps; } cases[] = {{512, 1, 2048}, {1024, 0, 8192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps");
        const std::vector<float> taps = Taps(8 * c.blockFrames, 0);
        const std::string path = folder.File("taps.txt");
        const Ir_File_Request request{nullptr, path.c_str(), Ir_Format_Raw_Text, taps.data(), nullptr,
                                      c.blockFrames, c.splOnly, 48000};
        ASSERT_EQ(WriteIrFile(request), 1);
        const std::vector<uint8_t> file = ReadBytes(path, 0, 1 << 20);
        std::vector<float> read(Impulse_Text_Max_Numbers, -1.0f);
        ASSERT_EQ(ReadImpulseNumbers(reinterpret_cast<const char*>(file.data()), file.size(), read.data(),
                                     Impulse_Text_Max_Numbers),
                  c.taps);
        for (int n = 0; n < c.taps; ++n)
            ASSERT_EQ(read[n], static_cast<float>(double(taps[2 * n]) * 400000.0)) << "tap " << n;
        EXPECT_EQ(read[c.taps], -1.0f) << "nothing past the last tap";
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Each WAV form at each rate: the header's fields at their offsets, the walk's format and data
// chunk, and every sample of each channel as the unpacker gives it, trunc(tap x 8,388,000) / 256.
TEST_F(IrFileRoundTrip, AWavExportReadsBackWithItsFormatAndEverySample) {
    const struct { int format, rate, blockFrames, channels; bool secondOutput; } cases[] = {
        {Ir_Format_Wav_Mono, 44100, 512, 1, false},
        {Ir_Format_Wav_Same, 48000, 1024, 2, false},
        {Ir_Format_Wav_Two, 96000, 512, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.format));
        const int frames = 8 * c.blockFrames;
        const std::vector<float> first = Taps(frames, 0), second = Taps(frames, 5000);
        const std::string path = folder.File("taps.wav");
        const Ir_File_Request request{nullptr, path.c_str(), c.format, first.data(), second.data(),
                                      c.blockFrames, 0, c.rate};
        ASSERT_EQ(WriteIrFile(request), 1);
        const uint32_t dataBytes = uint32_t(frames) * 3u * uint32_t(c.channels);
        const std::vector<uint8_t> file = ReadBytes(path, 0, 1 << 20);
        ASSERT_EQ(file.size(), 46u + dataBytes);
        const struct { const char* name; size_t offset; int bytes; uint32_t value; } header[] = {
            {"RIFF size", 4, 4, dataBytes + 38},
            {"fmt size", 16, 4, 18},
            {"format tag", 20, 2, 1},
            {"channels", 22, 2, uint32_t(c.channels)},
            {"rate", 24, 4, uint32_t(c.rate)},
            {"bytes per second", 28, 4, uint32_t(c.rate) * 3u * uint32_t(c.channels)},
            {"block align", 32, 2, 3u * uint32_t(c.channels)},
            {"bits", 34, 2, 24},
            {"extra size", 36, 2, 0},
            {"data size", 42, 4, dataBytes},
        };
        for (const auto& h : header) EXPECT_EQ(Le(file, h.offset, h.bytes), h.value) << h.name;
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4) + std::string(file.begin() + 8, file.begin() + 16) +
                      std::string(file.begin() + 38, file.begin() + 42),
                  "RIFFWAVEfmt data");

        Wav_Memory memory{file.data(), file.size()};
        const Wav_Walk walk = WalkWavChunks(MemoryWavSource(memory));
        ASSERT_EQ(walk.failure, Wav_Walk_Failure::None);
        EXPECT_EQ(walk.format.formatTag, 1);
        EXPECT_EQ(walk.format.channels, c.channels);
        EXPECT_EQ(walk.format.samplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(walk.format.blockAlign, 3 * c.channels);
        EXPECT_EQ(walk.format.bitsPerSample, 24);
        EXPECT_EQ(walk.dataOffset, 46u);
        EXPECT_EQ(walk.dataHeld, dataBytes);

        for (int channel = 0; channel < c.channels; ++channel) {
            const std::vector<float>& taps = channel == 1 && c.secondOutput ? second : first;
            std::vector<float> samples(frames + 1, -1.0f);
            ASSERT_EQ(UnpackWavImpulse(file.data() + walk.dataOffset, walk.dataHeld, c.channels, channel == 0,
                                       samples.data(), frames + 1),
                      frames);
            for (int n = 0; n < frames; ++n) {
                const float expected = static_cast<float>(std::trunc(double(taps[2 * n]) * 8388000.0)) / 256.0f;
                ASSERT_EQ(samples[n], expected) << "channel " << channel << ", frame " << n;
            }
        }
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

}  // namespace

// CheckWavFile on real files: the settings each passing field applies, each refusal's text and
// icon, the caller's open message, hostile files, and the data that a kept file yields.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "platform/message_box.h"
#include "player/player.h"
#include "player/win32/wav_check.h"
#include "shell/preferences.h"
#include "store/store.h"
#include "support/wav_builder.h"

namespace {

using namespace wav_builder;

// Builds WAV files in memory, writes them to a fresh temporary directory and runs the checker on
// them. The outcome is read from the return value, from three global settings and from the
// recorded message boxes, which are answered with OK so that no real box blocks the run. A check
// given a Wav_File_Check leaves a passing file open in it, and the test must close it before
// deleting the file. Without one, the checker closes the file itself.
struct WavCheck : testing::Test {
    std::string dir;
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        InitProjectSettings(pr_file);
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
        char temp[MAX_PATH], name[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        GetTempFileNameA(temp, "sxw", 0, name);
        // GetTempFileNameA with 0 creates an empty file to reserve the name; it has to go before a
        // directory can take that name.
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        dir = name;
    }
    std::string Write(const char* name, const Bytes& bytes) {
        const std::string path = dir + "\\" + name;
        // Binary mode matters: in text mode each byte 0x0A would be written as two, shifting the
        // chunks that follow.
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
    void SetSettings(int sampling, int inputs, int wide) {
        pr_file->tail.SX_Sampling = sampling;
        Inputs_Mode = inputs;
        Wav_24Bit = wide;
    }
};

struct Case {
    const char* name;
    Bytes file;
    const char* message;   // nullptr: passes
    int sampling, inputs, wide;   // after the check, from 7, 7, 7
};

// The rows fix the order of the tests: sampling, channels, bits, then the format tag. The mono row
// has its sampling applied (1) before the channels are refused, while the float row applies all
// three settings and is refused only then. Sampling maps 44100, 48000, 96000 to 0, 1, 2; two
// channels give inputs 0 and six give 3; wide is 1 for 24 bits and 0 for 16.
TEST_F(WavCheck, AppliesPassingFieldsOneByOneAndShowsTheRefusal) {
    // The body begins with fields that would pass and is padded with zeros to 70000 bytes, so only
    // its length can cause the refusal, and that comes before any setting is applied.
    Bytes big = FormatBody(1, 2, 44100, 16);
    big.resize(70000);
    const Case cases[] = {
        {"stereo24.wav", PcmWav(2, 44100, 24, Bytes(60, 1)), nullptr, 0, 0, 1},
        {"six.wav", PcmWav(6, 96000, 24, Bytes(180, 1)), nullptr, 2, 3, 1},
        {"ext.wav", Riff({Chunk("fmt ", ExtensibleBody(2, 48000, 16, true)), Chunk("data", Bytes(8, 0))}), nullptr,
         1, 0, 0},
        {"mono.wav", PcmWav(1, 48000, 16, Bytes(8, 0)), "Channels = 1", 1, 7, 7},
        {"88k.wav", PcmWav(2, 88200, 16, Bytes(8, 0)), "Sampling = 88200", 7, 7, 7},
        {"32bit.wav", PcmWav(2, 48000, 32, Bytes(8, 0)), "Bits Per Channel = 32", 1, 0, 7},
        {"float.wav", Riff({Chunk("fmt ", FormatBody(3, 2, 48000, 24)), Chunk("data", Bytes(6, 0))}),
         "Error reading 'fmt' chunk", 1, 0, 1},
        {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, "Not a WAV-audio file", 7, 7, 7},
        {"nofmt.wav", Riff({Chunk("data", Bytes(8, 0))}), "Unable to locate 'fmt' chunk", 7, 7, 7},
        {"fmt4.wav", Riff({Chunk("fmt ", Bytes(4, 0)), Chunk("data", Bytes(8, 0))}), "Error reading 'fmt' chunk", 7, 7,
         7},
        {"bigfmt.wav", Riff({Chunk("fmt ", big), Chunk("data", Bytes(8, 0))}), "Error reading 'fmt' chunk", 7, 7, 7},
        // The fields are tested before the data chunk is looked for.
        {"nodata.wav", Riff({Chunk("fmt ", FormatBody(1, 2, 48000, 16))}), "Unable to locate 'data' chunk", 1, 0, 0},
        {"empty.wav", Bytes{}, "Not a WAV-audio file", 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is a value that no passing field applies, so a setting still at 7 was not touched.
        // Setting it anew for each row keeps one row's results out of the next.
        SetSettings(7, 7, 7);
        ClearRecordedMessageBoxes();
        const std::string path = Write(c.name, c.file);
        EXPECT_EQ(CheckWavFile(path.c_str(), true, "Failed to open file"), c.message == nullptr);
        EXPECT_EQ(pr_file->tail.SX_Sampling, c.sampling);
        EXPECT_EQ(Inputs_Mode, c.inputs);
        EXPECT_EQ(Wav_24Bit, c.wide);
        const auto& boxes = RecordedMessageBoxes();
        if (!c.message) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // Stops here on a wrong count, since the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "SX Message");
        EXPECT_EQ(boxes[0].flags, Sx_Mb_Ok);
        // The refused file was closed: it can be deleted at once.
        EXPECT_TRUE(DeleteFileA(path.c_str()));
    }
}

TEST_F(WavCheck, WithoutApplyingNothingChangesAndTheOpenFailureIsTheCallers) {
    SetSettings(7, 7, 7);
    const std::string path = Write("ok.wav", PcmWav(2, 48000, 16, Bytes(16, 3)));
    EXPECT_TRUE(CheckWavFile(path.c_str(), false, "unused"));
    EXPECT_EQ(pr_file->tail.SX_Sampling, 7);
    EXPECT_EQ(Inputs_Mode, 7);
    EXPECT_EQ(Wav_24Bit, 7);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "a passing file without a keeper is closed";

    Wav_File_Check kept{};
    // The file does not exist, so the caller's own text is shown, with a warning icon that the
    // format refusals lack, and fileBytes is -1.
    EXPECT_FALSE(CheckWavFile((dir + "\\missing.wav").c_str(), true, "Failed to open WAV file 4", &kept));
    EXPECT_EQ(kept.fileBytes, -1);
    // The boxes were last cleared in SetUp, so a count of one also shows that the passing check
    // above was silent.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Failed to open WAV file 4");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

TEST_F(WavCheck, AKeptFileYieldsItsDataAndADataChunkPastTheEndIsCut) {
    Bytes samples;
    // Steps of 7 wrap at 256 (i = 37 gives 259, stored as 3) but do not repeat within 40 bytes, so
    // data read from a shifted position would not match.
    for (int i = 0; i < 40; ++i) samples.push_back(uint8_t(i * 7));
    // The data chunk claims 0x80000000 bytes, 2147483648, while only 40 follow; dataBytes must
    // come out as the 40 that exist.
    Bytes file = Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", samples, 0x80000000u)});
    const std::string path = Write("long.wav", file);
    Wav_File_Check kept{};
    ASSERT_TRUE(CheckWavFile(path.c_str(), true, "x", &kept));
    EXPECT_EQ(kept.fileBytes, long(file.size()));
    EXPECT_EQ(kept.dataBytes, 40u);
    // The buffer is larger than the data and filled with 0xEE, so byte 40 shows whether the read
    // went past the 40 bytes asked for.
    std::vector<uint8_t> read(100, 0xEE);
    EXPECT_EQ(ReadWavData(kept, read.data(), kept.dataBytes), 40u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), read.begin()));
    EXPECT_EQ(read[40], 0xEE);
    CloseWavFile(kept);
    EXPECT_EQ(kept.file, nullptr);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

// A mono file, which CheckWavFile refuses with "Channels = 1", passes WalkWavFile: the format is
// reported in the kept record for the caller to judge, and the sampling setting stays at 7. The 9
// data bytes are three 24-bit frames.
TEST_F(WavCheck, TheImportWalkSkipsTheFieldTests) {
    SetSettings(7, 7, 7);
    const std::string path = Write("mono.wav", PcmWav(1, 22050, 24, Bytes(9, 5)));
    Wav_File_Check kept{};
    ASSERT_TRUE(WalkWavFile(path.c_str(), "Failed to open WAV file 3", kept));
    EXPECT_EQ(kept.format.channels, 1);
    EXPECT_EQ(kept.format.samplesPerSec, 22050u);
    EXPECT_EQ(kept.dataBytes, 9u);
    EXPECT_EQ(pr_file->tail.SX_Sampling, 7);
    CloseWavFile(kept);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

}  // namespace

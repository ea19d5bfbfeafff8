// The impulse-response file writer: text and 24-bit WAV bytes against bytes built here from
// the file layout, the range check and the path rules.
#include "engine/ir_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dimensions.h"
#include "platform/message_box.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and records message boxes instead of showing them, so
// a test can check both the files written and the messages raised.
class IrFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time in separate processes
        // out of each other's folders.
        dir_ = fs::temp_directory_path() / ("ir_file_test_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The recorder answers every box with OK, so an export that warns does not wait for a
        // user.
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static std::vector<uint8_t> ReadAll(const std::string& path) {
        // Binary mode keeps the CR LF pairs as they are. A file that can't be opened reads as
        // empty, so the comparison fails instead of the helper.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Taps as the designer leaves them: complex frames with 0 in the imaginary floats.
    static std::vector<float> Taps(int frames, float scale, float phase) {
        // The first four frames get fixed values after the sine is written, so frames must be at
        // least 4. The sine stays within the given scale, which keeps the other samples in range.
        std::vector<float> taps(2 * frames + 2, 0.0f);
        for (int n = 0; n < frames; ++n) taps[2 * n] = scale * std::sin(0.37f * n + phase);
        taps[0] = 1.0f;    // the full-scale value 8,388,000
        taps[2] = -1.0f;
        taps[4] = 0.0f;
        taps[6] = 0x1p-24f;   // 0.4999: truncated to 0
        return taps;
    }

    fs::path dir_;
};

// Little-endian pieces of the expected file, written out as the layout table gives them.
void Le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Lowest byte first. With three bytes the top byte is dropped, which leaves the 24-bit two's
    // complement of a negative sample.
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t((value >> (8 * i)) & 0xFF));
}
void Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> ExpectedWav(int channels, int rate, int frames, const std::vector<float>& left,
                                 const std::vector<float>& right) {
    const uint32_t data = uint32_t(frames) * 3 * channels;
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    // The RIFF size leaves out its own eight leading bytes: 46 header bytes + data - 8 = data +
    // 38.
    Le(out, data + 38, 4);
    Tag(out, "WAVE");
    Tag(out, "fmt ");
    // The format chunk is 18 bytes long because it ends with a two-byte extra size, written as 0
    // below. This puts the samples at offset 46.
    Le(out, 18, 4);
    Le(out, 1, 2);
    Le(out, channels, 2);
    Le(out, rate, 4);
    Le(out, rate * 3 * channels, 4);
    Le(out, 3 * channels, 2);
    Le(out, 24, 2);
    Le(out, 0, 2);
    Tag(out, "data");
    Le(out, data, 4);
    for (int n = 0; n < frames; ++n) {
        // The product is formed in double and cut towards zero, not rounded. Going through int32_t
        // first keeps the bit pattern of negative samples.
        Le(out, uint32_t(int32_t(std::trunc(double(left[2 * n]) * 8388000.0))), 3);
        if (channels == 2) Le(out, uint32_t(int32_t(std::trunc(double(right[2 * n]) * 8388000.0))), 3);
    }
    return out;
}

TEST_F(IrFileTest, WavFilesByteForByte) {
    struct Case { int format; int rate; int b; int splOnly; };
    for (const Case c : {Case{2, 48000, 512, 0}, Case{2, 44100, 1024, 1}, Case{3, 96000, 512, 1},
                         Case{3, 48000, 1024, 0}, Case{4, 44100, 512, 0}, Case{4, 96000, 1024, 1}}) {
        const int frames = 8 * c.b;   // WAV files hold 8B frames in both modes
        const auto left = Taps(frames, 0.9f, 0.0f);
        const auto right = Taps(frames, 0.3f, 1.0f);
        // Cases with the same format share a name, so the second export also has to replace the
        // shorter file left by the first.
        const std::string path = Path("out" + std::to_string(c.format) + ".wav");
        const Ir_File_Request request{nullptr, path.c_str(), c.format, left.data(), right.data(), c.b, c.splOnly, c.rate};
        ASSERT_EQ(WriteIrFile(request), 1);
        const int channels = c.format == 2 ? 1 : 2;
        // Format 2 writes the left taps once, format 3 writes them to both channels, and format 4
        // puts the second set in the right channel.
        const auto expected = ExpectedWav(channels, c.rate, frames, left, c.format == 4 ? right : left);
        EXPECT_EQ(ReadAll(path), expected) << c.format << " " << c.rate << " " << c.b;
        EXPECT_TRUE(RecordedMessageBoxes().empty());
    }
    // Mono, B = 512 at 48 kHz: 12,288 data bytes, RIFF size 12,326, 12,334 bytes in all, and
    // the first samples 1.0 -> 8,388,000 (0x7FFDA0) and -1.0 -> its two's complement.
    const auto taps = Taps(4096, 0.9f, 0.0f);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildIrWav(2, taps.data(), taps.data(), 4096, 48000, bytes));
    ASSERT_EQ(bytes.size(), 12334u);
    // Three of the four size bytes are enough here, since the values lie below 2^24.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16, 12326);
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16, 12288);
    EXPECT_EQ(bytes[28] | bytes[29] << 8 | bytes[30] << 16, 144000);
    // The first four samples, three bytes each: 1.0, -1.0, 0, and 2^-24, which scales to 0.49996
    // and is cut to 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 46, bytes.begin() + 58),
              (std::vector<uint8_t>{0xA0, 0xFD, 0x7F, 0x60, 0x02, 0x80, 0, 0, 0, 0, 0, 0}));
}

TEST_F(IrFileTest, TextFormsNumberFromZeroWithCrLf) {
    struct Case { int format; int splOnly; int lines; const char* first; const char* second; };
    // Format 0 writes 4B lines in the SPL-only mode and 8B otherwise. The second set of taps is
    // null, because the text forms write one output only.
    for (const Case c : {Case{0, 1, 4 * 512, "1.000000000000e+00\r\n", "-1.000000000000e+00\r\n"},
                         Case{0, 0, 8 * 512, "1.000000000000e+00\r\n", "-1.000000000000e+00\r\n"},
                         Case{1, 0, 8 * 512, "b0 = 1.0000000000e+00,\r\n", "b1 = -1.0000000000e+00,\r\n"}}) {
        const auto taps = Taps(8 * 512, 0.25f, 0.5f);
        const std::string path = Path("taps.txt");
        const Ir_File_Request request{nullptr, path.c_str(), c.format, taps.data(), nullptr, 512, c.splOnly, 48000};
        ASSERT_EQ(WriteIrFile(request), 1);
        const auto bytes = ReadAll(path);
        const std::string text(bytes.begin(), bytes.end());
        std::string expected;
        char line[64];
        for (int n = 0; n < c.lines; ++n) {
            if (c.format == 0) {
                std::snprintf(line, sizeof line, "%.12e\r\n", double(taps[2 * n]));
            } else {
                std::snprintf(line, sizeof line, "b%d = %1.10e,\r\n", n, double(taps[2 * n]));
            }
            expected += line;
        }
        EXPECT_EQ(text, expected);
        // Searching backwards from position 0 can only match at the start, so this tests the first
        // line. The next check wants the second line to follow it directly.
        EXPECT_EQ(text.rfind(c.first, 0), 0u);
        EXPECT_EQ(text.find(c.second), std::string(c.first).size());
        if (c.format == 1) {
            EXPECT_NE(text.find("b4095 = "), std::string::npos);
        }
        // This is the tap of 2^-24 with twelve decimals. Format 1 prints ten decimals and a comma,
        // so the same text must not appear there.
        EXPECT_EQ(text.find("5.960464477539e-08\r\n") != std::string::npos, c.format == 0);   // two-digit exponents
    }
}

TEST_F(IrFileTest, SamplesJustBeyondTheRangeRefuseTheExportWithoutAFile) {
    // The largest accepted tap and the next float up, in both directions, and a NaN.
    float accepted = 1.0f;
    // Floats just above 1 are 2^-23 apart, a little under one sample step after scaling, so the
    // search takes about 500 steps. The highest sample accepted, 8,388,500, is still below the
    // 24-bit maximum of 8,388,607.
    while (std::trunc(double(std::nextafter(accepted, 2.0f)) * 8388000.0) <= 8388500.0)
        accepted = std::nextafter(accepted, 2.0f);
    const float refused = std::nextafter(accepted, 2.0f);
    int32_t sample = 0;
    EXPECT_TRUE(IrWavSample(accepted, sample));
    EXPECT_LE(sample, 8388500);
    EXPECT_TRUE(IrWavSample(-accepted, sample));
    // NaN fails every ordered comparison, so a check written only as "too large" or "too small"
    // would let it through.
    for (const float bad : {refused, -refused, NAN, INFINITY}) {
        EXPECT_FALSE(IrWavSample(bad, sample)) << bad;
        for (const int format : {2, 3, 4}) {
            auto left = Taps(4096, 0.5f, 0.0f), right = Taps(4096, 0.5f, 0.0f);
            (format == 4 ? right : left)[2 * 4095] = bad;   // the last frame, the right channel for 4
            const std::string path = Path("refused.wav");
            const Ir_File_Request request{nullptr, path.c_str(), format, left.data(), right.data(), 512, 0, 48000};
            // Cleared on each pass, so the count of one below belongs to this export alone.
            ClearRecordedMessageBoxes();
            EXPECT_EQ(WriteIrFile(request), 0);
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, "Impulse Response exceeds 24bit Dynamic Range of WAV File");
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
            EXPECT_FALSE(fs::exists(path)) << format;
        }
    }
}

// A file of the user's, 25 bytes, standing where an export is asked to go.
constexpr char Users_File[] = "notes kept by the user.\r\n";
// The size is taken without the terminating zero, which streaming the text does not write either.
static_assert(sizeof Users_File - 1 == 25);

TEST_F(IrFileTest, AFormIsWrittenOnlyUnderANameWithItsEnding) {
    const auto taps = Taps(4096, 0.5f, 0.0f);
    const std::string wavWanted = "Please Choose A .wav File Name For A WAV Format";
    const std::string textWanted = "Please Choose A .txt File Name For A Text Format";
    // The message is a reference to one of the two strings above, so those must outlive the table.
    struct Case { const char* name; int format; const std::string& message; };
    // The cases cover the other form's ending in either letter case, an unknown ending, no ending,
    // and a name too short to have one.
    const Case refused[] = {{"empty.txt", 3, wavWanted},  {"mono.TXT", 2, wavWanted},   {"pair.txt", 4, wavWanted},
                            {"ab", 2, wavWanted},         {"taps.dat", 2, wavWanted},   {"upper0.WAV", 0, textWanted},
                            {"csv.wav", 1, textWanted},   {"taps.dat", 0, textWanted},  {"noext", 1, textWanted}};
    for (const Case& c : refused) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(c.format) + (existing ? " over a file" : ""));
            const std::string path = Path(c.name);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the export runs.
            if (existing) std::ofstream(path, std::ios::binary) << Users_File;
            ClearRecordedMessageBoxes();
            const Ir_File_Request request{nullptr, path.c_str(), c.format, taps.data(), taps.data(), 512, 0, 48000};
            EXPECT_EQ(WriteIrFile(request), 0);
            if (existing) {
                const auto kept = ReadAll(path);
                EXPECT_EQ(std::string(kept.begin(), kept.end()), Users_File) << "the user's file byte for byte";
            } else {
                EXPECT_FALSE(fs::exists(path));
            }
            // Nothing else was left in the folder (a temporary file of a save, say).
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), existing ? 1 : 0);
            // Clears the folder for the next pass, whose count starts from nothing; removing a
            // file that isn't there does no harm.
            fs::remove(path);
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message);
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        }
    }

    // A name with the form's ending, in any case, replaces the user's file with the whole export:
    // mono WAV of 8 x 512 frames is 46 + 12,288 bytes; the text form 4,096 lines from "b0 = ".
    ClearRecordedMessageBoxes();
    const std::string wav = Path("upper.WAV"), text = Path("mixed.TxT");
    std::ofstream(wav, std::ios::binary) << Users_File;
    std::ofstream(text, std::ios::binary) << Users_File;
    EXPECT_EQ(WriteIrFile({nullptr, wav.c_str(), 2, taps.data(), taps.data(), 512, 0, 48000}), 1);
    EXPECT_EQ(WriteIrFile({nullptr, text.c_str(), 1, taps.data(), taps.data(), 512, 0, 48000}), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(fs::file_size(wav), 12334u);
    const auto written = ReadAll(text);
    const std::string lines(written.begin(), written.end());
    EXPECT_EQ(lines.rfind("b0 = 1.0000000000e+00,\r\n", 0), 0u);
    EXPECT_NE(lines.find("\r\nb4095 = "), std::string::npos);
    EXPECT_EQ(lines.find("b4096 = "), std::string::npos);

    // The three letters alone are enough, without a dot; anything shorter counts as another kind.
    EXPECT_EQ(IrFileKindOf("wav"), Ir_File_Kind::Wav);
    EXPECT_EQ(IrFileKindOf("av"), Ir_File_Kind::Other);
    EXPECT_EQ(IrFileKindOf(""), Ir_File_Kind::Other);
}

TEST_F(IrFileTest, AFailedWriteShowsItsMessageAndKeepsTheOldFile) {
    const auto taps = Taps(4096, 0.5f, 0.0f);
    struct Case { const char* name; int format; const char* message; };
    // A failed text export shows the path itself as its message, marked here by the null.
    for (const Case c : {Case{"folder.wav", 2, "Failed To Open WAV File"}, Case{"folder.txt", 0, nullptr}}) {
        // A folder stands where the file would go: the replace cannot happen.
        const std::string path = Path(c.name);
        fs::create_directories(path);
        // A file inside makes the folder non-empty, and its three bytes must still be there after
        // the failed export.
        std::ofstream(path + "/kept") << "old";
        const Ir_File_Request request{nullptr, path.c_str(), c.format, taps.data(), taps.data(), 512, 0, 48000};
        ClearRecordedMessageBoxes();
        EXPECT_EQ(WriteIrFile(request), 0);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message ? c.message : path);
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_EQ(ReadAll(path + "/kept").size(), 3u);
        // A missing folder: the same message, nothing made.
        const std::string missing = Path(std::string("nowhere/") + c.name);
        const Ir_File_Request lost{nullptr, missing.c_str(), c.format, taps.data(), taps.data(), 512, 0, 48000};
        EXPECT_EQ(WriteIrFile(lost), 0);
        // The list was not cleared after the first failure, so the newest message is the one to
        // check.
        EXPECT_EQ(RecordedMessageBoxes().back().text, c.message ? c.message : missing);
        EXPECT_FALSE(fs::exists(missing));
    }
    // An old file stays whole when the new export is refused.
    const std::string path = Path("old.wav");
    std::ofstream(path) << "previous";
    auto bad = Taps(4096, 0.5f, 0.0f);
    // Float 100 is the real value of frame 50, well inside the data. The refusal must come before
    // the old file is touched, so its eight bytes remain.
    bad[100] = NAN;
    const Ir_File_Request request{nullptr, path.c_str(), 2, bad.data(), bad.data(), 512, 0, 48000};
    EXPECT_EQ(WriteIrFile(request), 0);
    EXPECT_EQ(ReadAll(path).size(), 8u);
}

}  // namespace

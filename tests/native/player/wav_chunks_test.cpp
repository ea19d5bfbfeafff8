// The RIFF walk over hostile files and the playable-format tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/wav_chunks.h"
#include "../../win32/support/wav_builder.h"

namespace {

using namespace wav_builder;

Wav_Walk Walk(const Bytes& file) {
    // An exact-size copy, so that a read past the end is caught by the address sanitizer.
    std::vector<uint8_t> exact(file);
    Wav_Memory memory{exact.data(), exact.size()};
    return WalkWavChunks(MemoryWavSource(memory));
}

const Bytes Samples = Bytes(400, 0x11);

TEST(WavWalk, FindsTheChunksOfAPlainFileAndSkipsOthers) {
    // LIST has an odd length of 7, so a pad byte follows it. A walk that forgot the pad would look
    // for the next chunk one byte early and miss fmt.
    const Bytes file = Riff({Chunk("LIST", Bytes(7, 'x')), Chunk("fmt ", FormatBody(1, 2, 48000, 16)),
                             Chunk("fact", Bytes(4, 0)), Chunk("data", Samples)});
    const Wav_Walk w = Walk(file);
    ASSERT_EQ(w.failure, Wav_Walk_Failure::None);
    EXPECT_EQ(w.format.channels, 2);
    EXPECT_EQ(w.format.samplesPerSec, 48000u);
    EXPECT_EQ(w.format.bitsPerSample, 16);
    EXPECT_EQ(w.format.blockAlign, 4);
    EXPECT_EQ(w.dataDeclared, 400u);
    EXPECT_EQ(w.dataHeld, 400u);
    // RIFF head 12, LIST 8 + 7 + pad, fmt 8 + 16, fact 8 + 4, data head 8.
    EXPECT_EQ(w.dataOffset, 12u + 16 + 24 + 12 + 8);
    // The offset comes to 72 and must point at the first sample byte, not at the data chunk's
    // head.
    EXPECT_EQ(file[w.dataOffset], 0x11);
}

struct Hostile_Case {
    const char* name;
    Bytes file;
    Wav_Walk_Failure failure;
};

Bytes WithData(uint32_t declared, size_t held) {
    // The third argument of Chunk sets the size written in its head, apart from the bytes that
    // follow, so a file can claim more data than it holds.
    Bytes file = Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", Bytes(held, 0x22), declared)});
    if (held & 1) file.pop_back();   // a cut-off chunk has no pad byte
    return file;
}

Bytes CutBy(Bytes file, size_t bytes) {
    // Needs a file of at least that many bytes; with fewer, the unsigned subtraction would wrap to
    // a huge size.
    file.resize(file.size() - bytes);
    return file;
}

TEST(WavWalk, RefusesHostileFilesWithoutReadingPastThem) {
    Bytes bigFormat = FormatBody(1, 2, 44100, 16);
    // The first 16 bytes stay a valid format, so only the length, above 65536, can be the reason
    // for the refusal.
    bigFormat.resize(70000, 0);
    // The rows follow the order of the walk: RIFF head, fmt, then data. A data chunk in front of
    // fmt does not count, so that file ends as No_Data. The fmt chunk claiming 0xFFFFFFF0 bytes
    // tests the arithmetic: its body starts at 20, and in 32 bits the sum would wrap to 4, back
    // inside the file. The junk chunk hides the real data chunk behind it, as its size leads past
    // the end.
    const Hostile_Case cases[] = {
        {"empty", {}, Wav_Walk_Failure::Not_Wave},
        {"seven bytes", Bytes{'R', 'I', 'F', 'F', 4, 0, 0}, Wav_Walk_Failure::Not_Wave},
        {"RIFF without form", Chunk("RIFF", {}), Wav_Walk_Failure::Not_Wave},
        {"other form", Chunk("RIFF", Bytes{'A', 'V', 'I', ' '}), Wav_Walk_Failure::Not_Wave},
        {"no fmt", Riff({Chunk("data", Samples)}), Wav_Walk_Failure::No_Format},
        {"fmt of 4 bytes", Riff({Chunk("fmt ", Bytes(4, 1)), Chunk("data", Samples)}),
         Wav_Walk_Failure::Format_Unreadable},
        {"fmt of 15 bytes", Riff({Chunk("fmt ", Bytes(15, 1)), Chunk("data", Samples)}),
         Wav_Walk_Failure::Format_Unreadable},
        {"fmt over 64 KiB", Riff({Chunk("fmt ", bigFormat), Chunk("data", Samples)}),
         Wav_Walk_Failure::Format_Unreadable},
        {"fmt claiming 4 GB", Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16), 0xFFFFFFF0u)}),
         Wav_Walk_Failure::Format_Unreadable},
        {"fmt cut by the end", CutBy(Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16))}), 3),
         Wav_Walk_Failure::Format_Unreadable},
        {"no data", Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16))}), Wav_Walk_Failure::No_Data},
        {"data before fmt only", Riff({Chunk("data", Samples), Chunk("fmt ", FormatBody(1, 2, 44100, 16))}),
         Wav_Walk_Failure::No_Data},
        {"chunk size jumping past the end", Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16)),
                                                  Chunk("junk", Bytes(8, 0), 0x7FFFFFFFu), Chunk("data", Samples)}),
         Wav_Walk_Failure::No_Data},
    };
    for (const Hostile_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wav_Walk w = Walk(c.file);
        EXPECT_EQ(w.failure, c.failure);
    }
}

TEST(WavWalk, DataLongerThanTheFileIsCutToWhatItHolds) {
    // The declared size is reported as the file states it, while the held size is the smaller of
    // the claim and the bytes present. 0x80000000 would turn negative in a signed 32-bit int, and
    // 10 declared with 0 held is still a data chunk, just an empty one.
    const struct {
        uint32_t declared;
        size_t held;
        uint32_t expected;
    } cases[] = {
        {0x80000000u, 1000, 1000},   // claims 2 GB
        {0xFFFFFFFFu, 7, 7},
        {1000, 1000, 1000},
        {0, 0, 0},
        {10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        const Wav_Walk w = Walk(WithData(c.declared, c.held));
        ASSERT_EQ(w.failure, Wav_Walk_Failure::None);
        EXPECT_EQ(w.dataDeclared, c.declared);
        EXPECT_EQ(w.dataHeld, c.expected);
    }
}

TEST(WavWalk, ARiffSizeBeyondTheFileStillWalksWhatItHolds) {
    // The last argument overstates the size in the RIFF head. The walk goes by the bytes really
    // there, so the 400 sample bytes are still found.
    const Wav_Walk w = Walk(Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", Samples)}, 100000));
    EXPECT_EQ(w.failure, Wav_Walk_Failure::None);
    EXPECT_EQ(w.dataHeld, 400u);
}

TEST(WavWalk, MessagesOfEachFailure) {
    // Success has no message but a null pointer, so a caller must check the failure before
    // printing the text.
    EXPECT_EQ(WavWalkMessage(Wav_Walk_Failure::None), nullptr);
    EXPECT_STREQ(WavWalkMessage(Wav_Walk_Failure::Not_Wave), "Not a WAV-audio file");
    EXPECT_STREQ(WavWalkMessage(Wav_Walk_Failure::No_Format), "Unable to locate 'fmt' chunk");
    EXPECT_STREQ(WavWalkMessage(Wav_Walk_Failure::Format_Unreadable), "Error reading 'fmt' chunk");
    EXPECT_STREQ(WavWalkMessage(Wav_Walk_Failure::No_Data), "Unable to locate 'data' chunk");
}

Wav_Format_Fields FieldsOf(const Bytes& body) {
    const Wav_Walk w = Walk(Riff({Chunk("fmt ", body), Chunk("data", Samples)}));
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a function
    // with a result cannot do.
    EXPECT_EQ(w.failure, Wav_Walk_Failure::None);
    return w.format;
}

struct Field_Case {
    const char* name;
    Bytes format;
    const char* message;    // nullptr: passes
    int32_t sampling, inputs, wide;   // settings afterwards, starting from 7, 7, 7
};

TEST(WavFields, OnlyPlayableFormatsPassAndPassingFieldsApplyOneByOne) {
    // Checks run in the order rate, channels, bits, then the rest, and each one that passes is
    // stored at once. So a refused file can leave some settings changed: the 32-bit row has stored
    // rate 2 and inputs 0 when the bits are refused, and wide stays 7. The float and alignment
    // rows fail last, after three stores. 16 bits pass for stereo but not for six channels. The
    // rate of 0xFFFFFFFF must be printed unsigned, not as -1.
    const Field_Case cases[] = {
        {"16-bit stereo 44.1", FormatBody(1, 2, 44100, 16), nullptr, 0, 0, 0},
        {"24-bit stereo 44.1", FormatBody(1, 2, 44100, 24), nullptr, 0, 0, 1},
        {"24-bit six 96", FormatBody(1, 6, 96000, 24), nullptr, 2, 3, 1},
        {"extensible PCM 48", ExtensibleBody(2, 48000, 24, true), nullptr, 1, 0, 1},
        {"extensible float", ExtensibleBody(2, 48000, 24, false), "Error reading 'fmt' chunk", 1, 0, 1},
        {"22.05 kHz", FormatBody(1, 2, 22050, 16), "Sampling = 22050", 7, 7, 7},
        {"88.2 kHz", FormatBody(1, 2, 88200, 16), "Sampling = 88200", 7, 7, 7},
        {"rate above int", FormatBody(1, 2, 0xFFFFFFFFu, 16, 4), "Sampling = 4294967295", 7, 7, 7},
        {"mono", FormatBody(1, 1, 48000, 16), "Channels = 1", 1, 7, 7},
        {"four channels", FormatBody(1, 4, 48000, 24), "Channels = 4", 1, 7, 7},
        {"32-bit", FormatBody(1, 2, 96000, 32), "Bits Per Channel = 32", 2, 0, 7},
        {"20-bit", FormatBody(1, 2, 44100, 20, 6), "Bits Per Channel = 20", 0, 0, 7},
        {"16-bit six", FormatBody(1, 6, 48000, 16), "Bits Per Channel = 16", 1, 3, 7},
        {"float tag", FormatBody(3, 2, 48000, 24), "Error reading 'fmt' chunk", 1, 0, 1},
        {"alignment wrong", FormatBody(1, 2, 48000, 24, 8), "Error reading 'fmt' chunk", 1, 0, 1},
    };
    for (const Field_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is not a value the check stores in any row, so a 7 left afterwards means the setting
        // was not touched.
        int32_t sampling = 7, inputs = 7, wide = 7;
        // The old text must go even when the format passes: the message is then empty, not "junk".
        char message[64] = "junk";
        const bool passed = CheckWavFields(FieldsOf(c.format), {&sampling, &inputs, &wide}, message, sizeof message);
        EXPECT_EQ(passed, c.message == nullptr);
        EXPECT_STREQ(message, c.message ? c.message : "");
        EXPECT_EQ(sampling, c.sampling);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(wide, c.wide);
    }
}

TEST(WavFields, WithoutSettingsNothingIsWritten) {
    char message[8];
    // Null pointers ask for the check alone; the verdict and the message do not depend on having
    // somewhere to store the settings.
    EXPECT_TRUE(CheckWavFields(FieldsOf(FormatBody(1, 2, 48000, 16)), {nullptr, nullptr, nullptr}, message, sizeof message));
    // A message longer than the buffer is cut, not overrun.
    EXPECT_FALSE(CheckWavFields(FieldsOf(FormatBody(1, 2, 22050, 16)), {nullptr, nullptr, nullptr}, message, sizeof message));
    // Seven characters and the terminator fill the 8 bytes.
    EXPECT_STREQ(message, "Samplin");
}

}  // namespace

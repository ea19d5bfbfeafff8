// RES images, the names "Save IR" proposes, impulse texts, WAV impulse samples, the window
// width and time texts and the clearing of the measured curves.
#include "measure/mls_files.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/file_test_support.h"

namespace {

// Builds and reads measurement files byte by byte and checks the text helpers that go with them:
// proposed names, impulse numbers, and window widths and times. A RES image is a raw capture
// followed by short digit fields for rate and length, and its exact size tells the sample width
// and the number of fields. The tests write an image, parse it and compare the bytes, then go
// through tables of sizes and texts at the limits. Output buffers are often filled with a marker
// or given a bound, so that a write too many shows up.
std::vector<uint8_t> PatternCapture() {
    std::vector<uint8_t> capture(Res_Capture_Bytes_24Bit + 1);
    // i * 7 alone repeats every 256 bytes. The added term changes every 512 bytes, so a block
    // copied from the wrong place is likely to differ.
    for (size_t i = 0; i < capture.size(); ++i) capture[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return capture;
}

TEST(ResImage, WriteThenParseIsByteExactAtBothWidths) {
    const std::vector<uint8_t> capture = PatternCapture();
    for (int width : {0, 1}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> image(Res_Max_File_Bytes, 0xEE);
        const int written = BuildResImage(capture.data(), width, 1, 5, image.data());
        // The capture takes 2107999 or 1053999 bytes, and two fields of four bytes add 8.
        ASSERT_EQ(written, width ? 2108007 : 1054007);
        EXPECT_EQ(std::memcmp(image.data(), capture.data(), ResCaptureBytes(width)), 0);
        const uint8_t fields[8] = {'1', 0, 0, 0, '5', 0, 0, 0};
        EXPECT_EQ(std::memcmp(image.data() + ResCaptureBytes(width), fields, 8), 0);
        EXPECT_EQ(image[written], 0xEE);   // nothing past the file

        Res_Fields read{};
        ASSERT_EQ(ParseResImage(image.data(), written, width, read), Res_Kind::Recognised);
        EXPECT_EQ(read.sample24Bit, width);
        EXPECT_EQ(read.captureBytes, ResCaptureBytes(width));
        EXPECT_EQ(read.rateIndex, 1);
        EXPECT_EQ(read.lengthIndex, 5);
        // Written again from what was read, the file is the same.
        std::vector<uint8_t> again(Res_Max_File_Bytes, 0xEE);
        // The capture lies at the start of the image, so the image itself can serve as the capture
        // argument. Only the bytes before the fields are taken from it.
        ASSERT_EQ(BuildResImage(image.data(), read.sample24Bit, read.rateIndex, read.lengthIndex, again.data()),
                  written);
        EXPECT_EQ(std::memcmp(again.data(), image.data(), written), 0);
    }
    std::vector<uint8_t> image(Res_Max_File_Bytes);
    // Rates run from 0 to 2 and lengths from 0 to 5. One step beyond either range builds nothing,
    // and the size returned is 0.
    EXPECT_EQ(BuildResImage(capture.data(), 0, 3, 0, image.data()), 0);
    EXPECT_EQ(BuildResImage(capture.data(), 0, 0, 6, image.data()), 0);
}

TEST(ResImage, SizesAndFieldsDecide) {
    // Two fields add 8 bytes to the capture and the form with a third adds 28, so 1053999 becomes
    // 1054007 or 1054027. Rates 4 to 6 are accepted as 0 to 2, but 3 and 7 are not. A valid file
    // of the other width gets a kind of its own, which tells the caller what was found, while any
    // other size is unrecognised.
    const struct {
        const char* name;
        size_t size;
        int pageWidth;
        const char rate[4], length[4], width[4];
        Res_Kind kind;
        int rateIndex;
    } cases[] = {
        {"16-bit two fields", 1054007, 0, "2", "0", "", Res_Kind::Recognised, 2},
        {"rate 4 is 0", 1054007, 0, "4", "3", "", Res_Kind::Recognised, 0},
        {"rate 6 is 2", 2108007, 1, "6", "3", "", Res_Kind::Recognised, 2},
        {"24-bit three fields", 2108027, 1, "5", "5", "1", Res_Kind::Recognised, 1},
        {"rate 3", 1054007, 0, "3", "0", "", Res_Kind::Unrecognised, 0},
        {"rate 7", 1054007, 0, "7", "0", "", Res_Kind::Unrecognised, 0},
        {"rate not a number", 1054007, 0, "x", "0", "", Res_Kind::Unrecognised, 0},
        {"length 6", 1054007, 0, "1", "6", "", Res_Kind::Unrecognised, 0},
        {"negative length", 1054007, 0, "1", "-1", "", Res_Kind::Unrecognised, 0},
        {"width field 1 in a 16-bit file", 1054027, 0, "1", "2", "1", Res_Kind::Unrecognised, 0},
        {"width field junk", 2108027, 1, "1", "2", "zz", Res_Kind::Unrecognised, 0},
        {"unterminated fields", 1054007, 0, {'1', '1', '1', '1'}, {'2', '2', '2', '2'}, "", Res_Kind::Unrecognised, 0},
        {"16-bit file, page at 24", 1054007, 1, "1", "2", "", Res_Kind::Is_16Bit_Two_Fields, 0},
        {"16-bit three fields, page at 24", 1054027, 1, "1", "2", "0", Res_Kind::Is_16Bit_Three_Fields, 0},
        {"24-bit file, page at 16", 2108027, 0, "1", "2", "1", Res_Kind::Is_24Bit, 0},
        {"truncated", 1054006, 0, "1", "2", "", Res_Kind::Unrecognised, 0},
        {"one byte more", 2108008, 1, "1", "2", "", Res_Kind::Unrecognised, 0},
        {"empty", 0, 0, "1", "2", "", Res_Kind::Unrecognised, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the file's bytes, so that a read past them shows under AddressSanitizer.
        std::vector<uint8_t> file(c.size, 0x41);
        // The size alone selects where the fields begin, which also works for the rows with one
        // byte too few or too many.
        const int r = c.size > 2000000 ? Res_Capture_Bytes_24Bit : Res_Capture_Bytes_16Bit;
        // The truncated and empty rows are too small for both fields, and copying them would write
        // past the vector's end.
        if (c.size >= static_cast<size_t>(r) + 8) {
            std::memcpy(&file[r], c.rate, 4);
            std::memcpy(&file[r + 4], c.length, 4);
        }
        if (c.size == static_cast<size_t>(r) + 28) std::memcpy(&file[r + 8], c.width, 4);
        // Starting at -1, which no recognised file yields, makes a field that was written before a
        // refusal visible.
        Res_Fields read{-1, -1, -1, -1};
        EXPECT_EQ(ParseResImage(file.data(), file.size(), c.pageWidth, read), c.kind);
        if (c.kind == Res_Kind::Recognised) {
            EXPECT_EQ(read.rateIndex, c.rateIndex);
        } else {
            EXPECT_EQ(read.rateIndex, -1);   // untouched
        }
    }
}

// Every rate and length the page can save, at both widths, through a file: the capture at
// offset 0, the rate's digit at the capture's end and the length's four bytes on, each field
// padded with zeros; read back, the file gives the same width, rate and length.
TEST(ResImage, EveryRateAndLengthRoundTripsThroughAFileAtItsOffsets) {
    // The folder must live as long as the path is in use, so it is declared first and kept for all
    // the combinations.
    Test_Folder folder;
    const std::string path = folder.File("every.res");
    for (int width : {0, 1}) {
        // A capture of bytes of its own for each width.
        std::vector<uint8_t> capture(Res_Capture_Bytes_24Bit + 1);
        for (size_t i = 0; i < capture.size(); ++i)
            capture[i] = static_cast<uint8_t>((i * 2654435761u) >> (13 + width));
        // Written out as numbers instead of calling ResCaptureBytes, so a changed constant in the
        // header fails here and does not move the expectation along with it.
        const size_t r = width ? 2107999 : 1053999;
        for (int rate = 0; rate <= 2; ++rate) {
            for (int length = 0; length <= 5; ++length) {
                SCOPED_TRACE("width " + std::to_string(width) + ", rate " + std::to_string(rate) + ", length " +
                             std::to_string(length));
                std::vector<uint8_t> image(Res_Max_File_Bytes);
                const int bytes = BuildResImage(capture.data(), width, rate, length, image.data());
                ASSERT_EQ(bytes, static_cast<int>(r + 8));
                ASSERT_TRUE(WriteRecordFile(path.c_str(), image.data(), static_cast<size_t>(bytes)));
                // The limit is larger than any valid image, so surplus bytes in the file would be
                // read too and fail the size check below.
                const std::vector<uint8_t> file = ReadBytes(path, 0, Res_Max_File_Bytes);
                ASSERT_EQ(file.size(), r + 8);
                EXPECT_EQ(std::memcmp(file.data(), capture.data(), r), 0) << "the capture";
                const uint8_t fields[8] = {uint8_t('0' + rate), 0, 0, 0, uint8_t('0' + length), 0, 0, 0};
                EXPECT_EQ(std::memcmp(file.data() + r, fields, 8), 0) << "the rate and length fields";

                Res_Fields read{-1, -1, -1, -1};
                ASSERT_EQ(ParseResImage(file.data(), file.size(), width, read), Res_Kind::Recognised);
                EXPECT_EQ(read.sample24Bit, width);
                EXPECT_EQ(read.captureBytes, static_cast<int>(r));
                EXPECT_EQ(read.rateIndex, rate);
                EXPECT_EQ(read.lengthIndex, length);
            }
        }
    }
}

// Each field fills its four bytes with no terminator, the next field's digits right behind it:
// each is read from its own four bytes alone.
TEST(ResImage, FieldsThatFillTheirFourBytesAreReadAlone) {
    // Read across its end, a rate of "0002" followed by "0005" would become 20005. Leading zeros
    // are accepted, and "0004" and "0006" still map to rates 0 and 2.
    const struct {
        const char* name;
        size_t size;
        int width;
        char rate[4], length[4], widthField[4];
        int rateIndex, lengthIndex;
    } cases[] = {
        {"16-bit two fields", 1054007, 0, {'0', '0', '0', '2'}, {'0', '0', '0', '5'}, {}, 2, 5},
        {"16-bit three fields", 1054027, 0, {'0', '0', '0', '4'}, {'0', '0', '0', '3'}, {'0', '0', '0', '0'}, 0, 3},
        {"24-bit two fields", 2108007, 1, {'0', '0', '0', '1'}, {'0', '0', '0', '4'}, {}, 1, 4},
        {"24-bit three fields", 2108027, 1, {'0', '0', '0', '6'}, {'0', '0', '0', '1'}, {'0', '0', '0', '1'}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler is a digit, so a last field read past its four bytes would pick up sevens,
        // unlike the zero padding that BuildResImage writes.
        std::vector<uint8_t> file(c.size, '7');
        const size_t r = c.width ? 2107999 : 1053999;
        std::memcpy(&file[r], c.rate, 4);
        std::memcpy(&file[r + 4], c.length, 4);
        if (c.size == r + 28) std::memcpy(&file[r + 8], c.widthField, 4);
        Res_Fields read{-1, -1, -1, -1};
        ASSERT_EQ(ParseResImage(file.data(), file.size(), c.width, read), Res_Kind::Recognised);
        EXPECT_EQ(read.rateIndex, c.rateIndex);
        EXPECT_EQ(read.lengthIndex, c.lengthIndex);
    }
}

TEST(SaveIrName, CutsAtTheLastDotAndAppendsTheRate) {
    // The text is cut at its last dot, whatever that dot belongs to, and the rate indices 0, 1 and
    // 2 append 44k, 48k and 96k. Without a usable dot nothing of the old name is kept.
    const struct {
        const char* before;
        int rate;
        const char* after;
    } cases[] = {
        {"meas.res", 1, "meas_48k"},
        {"C:\\m\\meas.res", 2, "C:\\m\\meas_96k"},
        {"meas", 0, "_44k"},                       // no dot: the suffix alone
        {"C:\\my.dir\\meas", 1, "C:\\my_48k"},      // the dot of a folder
        {".res", 1, "_48k"},                       // a dot at the first character does not count
        {"a.b.c", 0, "a.b_44k"},
        {"", 2, "_96k"},
    };
    for (const auto& c : cases) {
        char buffer[2048];
        std::strcpy(buffer, c.before);
        ProposeMeasurementName(buffer, sizeof buffer, c.rate);
        EXPECT_STREQ(buffer, c.after) << c.before;
    }
    // A full buffer of 2047 characters without a terminator in reach keeps to its size.
    char full[2048];
    std::memset(full, 'x', sizeof full);
    // The dot at index 10 leaves the ten characters before it. As there is no terminator, the
    // search for it has to stop at the size passed in.
    full[10] = '.';
    ProposeMeasurementName(full, sizeof full, 1);
    EXPECT_STREQ(full, "xxxxxxxxxx_48k");
    std::memset(full, 'x', sizeof full);
    ProposeMeasurementName(full, sizeof full, 1);
    EXPECT_STREQ(full, "_48k");
    // A suffix that does not fit is cut, never written past the buffer.
    char tiny[3] = "ab";
    // "_44k" needs five bytes with its terminator. Three bytes hold "_4" and the terminator, so
    // the result is still a valid string.
    ProposeMeasurementName(tiny, sizeof tiny, 0);
    EXPECT_STREQ(tiny, "_4");
}

TEST(ImpulseText, ReadsNumbersInFileOrderUpToTheLast18Bytes) {
    std::vector<float> out(16, -1.0f);
    // Values are multiplied by 400000, so 0.25 becomes 100000 and 2e-6 becomes 0.8. The first
    // number is read even from a text shorter than 18 bytes, but later ones must start before the
    // last 18. In the third row, 37 bytes long, the 7 at index 18 is just inside and the 9 at the
    // end is not.
    const struct {
        const char* name;
        std::string text;
        std::vector<float> values;
    } cases[] = {
        {"17 bytes, three numbers", "0.25 0.5 0.75 1.0", {100000.0f}},
        {"columns and lines", "1 2e-6\n-0.5\t3\n                    ", {400000.0f, 0.8f, -200000.0f, 1200000.0f}},
        {"a digit in the last byte", std::string(18, ' ') + "7" + std::string(17, ' ') + "9", {2800000.0f}},
        {"nothing but text", "sound of a woofing dog", {}},
        {"shorter than the tail", "1 2 3", {400000.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = ReadImpulseNumbers(c.text.data(), c.text.size(), out.data(), static_cast<int>(out.size()));
        ASSERT_EQ(n, static_cast<int>(c.values.size()));
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(out[i], c.values[i]) << i;
    }
    // The count is bounded by the room given.
    std::string spaced;
    for (int i = 0; i < 100; ++i) spaced += "1 ";
    // The text has more numbers than the 16 elements of the output, so the returned count is the
    // room and not the number found.
    EXPECT_EQ(ReadImpulseNumbers(spaced.data(), spaced.size(), out.data(), 16), 16);
    // One long number: read from its first characters, never past the text.
    std::string longNumber(100000, '9');
    // With the prefix the number is 0.999..., which rounds to 1 and is stored as 400000. Without
    // it, the value would be far beyond the float range.
    longNumber.insert(0, "0.");
    longNumber += std::string(20, ' ');
    EXPECT_EQ(ReadImpulseNumbers(longNumber.data(), longNumber.size(), out.data(), 16), 1);
    EXPECT_FLOAT_EQ(out[0], 400000.0f);
}

// Every number is taken: scaled in double and rounded once, so a text of 24-bit counts keeps
// each count's value; a sample beyond the float range stops at the largest float.
TEST(ImpulseText, EverySampleIsTakenAndStoredFinite) {
    std::vector<float> out(8, -1.0f);
    // Twenty blanks are more than the 18 bytes at the end in which no further number is started,
    // so each number before them counts.
    const std::string tail(20, ' ');
    // The clamp applies after scaling: 1E33 fits a float, but 4E38 does not and becomes FLT_MAX.
    // 1E20 gives 4E25 and is kept. Likewise 1e39 is too large for a float before scaling, so it
    // must be parsed as a double to keep its sign and reach the clamp as a finite value.
    const struct {
        const char* name;
        std::string text;
        std::vector<float> values;
    } cases[] = {
        {"24-bit counts", "8388607\r\n-8388607\r\n-8388608\r\n1\r\n" + tail,
         {static_cast<float>(8388607.0 * 400000.0), static_cast<float>(-8388607.0 * 400000.0),
          static_cast<float>(-8388608.0 * 400000.0), 400000.0f}},
        {"beyond a capture", "53898 1E20" + tail, {static_cast<float>(53898.0 * 400000.0), 4e25f}},
        {"the six bytes 1E33", "1E33\r\n", {FLT_MAX}},
        {"a negative one after good ones", "1 2 3 -4E35" + tail, {400000.0f, 800000.0f, 1200000.0f, -FLT_MAX}},
        {"64 digits", std::string(64, '9') + tail, {FLT_MAX}},
        {"1e39 either way", "1e39 -1e39" + tail, {FLT_MAX, -FLT_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = ReadImpulseNumbers(c.text.data(), c.text.size(), out.data(), static_cast<int>(out.size()));
        ASSERT_EQ(n, static_cast<int>(c.values.size()));
        // Compared exactly, since scaling in float or rounding twice could miss by one step, which
        // a tolerant comparison would let through.
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.values[i]) << i;
    }
}

TEST(WavImpulse, UnpacksThreeByteSamplesOfEitherChannel) {
    // Frames: left 0x7FFFFF, right -1; left -0x800000, right 0x000100.
    const uint8_t stereo[12] = {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x01, 0x00};
    float out[8] = {};
    ASSERT_EQ(UnpackWavImpulse(stereo, sizeof stereo, 2, true, out, 8), 2);
    // Dividing by 256 brings 24-bit values to the 16-bit scale, with the low byte as the fraction:
    // 8388607 becomes just under 32768, and 0x000100 becomes 1.
    EXPECT_FLOAT_EQ(out[0], 8388607.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[1], -32768.0f);
    ASSERT_EQ(UnpackWavImpulse(stereo, sizeof stereo, 2, false, out, 8), 2);
    EXPECT_FLOAT_EQ(out[0], -1.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // Read as mono, the same 12 bytes are four samples in a row, and the last is the 256 that
    // belonged to the right channel.
    ASSERT_EQ(UnpackWavImpulse(stereo, sizeof stereo, 1, true, out, 8), 4);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    EXPECT_EQ(UnpackWavImpulse(stereo, sizeof stereo, 1, true, out, 3), 3);   // room
    EXPECT_EQ(UnpackWavImpulse(stereo, 11, 2, false, out, 8), 1);             // a cut frame
    // A frame of six channels would take 18 bytes, so these 12 do not hold one.
    EXPECT_EQ(UnpackWavImpulse(stereo, sizeof stereo, 6, true, out, 8), 0);
}

TEST(WindowTexts, WidthAndTimeAreCutToSevenCharacters) {
    // A time is printed with three decimals and a width with one, and both are then cut, not
    // rounded, to seven characters. 30000 samples at 48000 are 625 ms. 1e38 ms at 96000 is 9.6e39
    // samples, of which only the leading digits 9599999 remain.
    const struct {
        const char* in;
        int rate;
        bool fromWidth;
        const char* out;
    } cases[] = {
        {"30000", 48000, true, "625.000"},
        {"625.000", 48000, false, "30000.0"},
        {"48000", 48000, true, "1000.00"},   // the 8th character is cut
        {"1e30", 48000, true, "2083333"},
        {"1e38", 96000, false, "9599999"},   // "%f" of a huge value overflows no buffer
        {"-300", 44100, true, "-6.803"},
        {"", 48000, true, "0.000"},
        {"12", 48000, false, "576.0"},
    };
    for (const auto& c : cases) {
        char text[11];
        // The marker leaves no zero in the buffer beforehand, so the comparison holds only if the
        // function wrote the terminator itself.
        std::memset(text, '#', sizeof text);
        if (c.fromWidth)
            WindowTimeText(c.in, std::strlen(c.in) + 1, c.rate, text);
        else
            WindowWidthText(c.in, std::strlen(c.in) + 1, c.rate, text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(MeasuredCurves, ClearingEmptiesTheRingsCalibrationAndOverlaysOnly) {
    // Every curve is filled with 3, so a slot that was cleared by mistake differs from one left
    // alone.
    std::vector<std::vector<float>> store(53, std::vector<float>(Mls_Curve_Floats, 3.0f));
    std::vector<float*> curves;
    // The reference matters: a copy in the loop would be destroyed at once and leave a dangling
    // pointer. The store must not grow afterwards either.
    for (auto& c : store) curves.push_back(c.data());
    int spl = 7, phase = 9;
    ClearMeasuredCurves(curves.data(), spl, phase);
    EXPECT_EQ(spl, 0);
    EXPECT_EQ(phase, 0);
    for (int slot = 0; slot < 53; ++slot) {
        // Slots 20 to 24 and the last two, 51 and 52, must keep their contents; the range around
        // each border is what this condition pins down.
        const bool cleared = slot <= 19 || (slot >= 25 && slot <= 50);
        EXPECT_EQ(store[slot][0], cleared ? 0.0f : 3.0f) << slot;
        // Together with the first element, the last one shows that clearing covers the full length
        // of a curve and not just its beginning.
        EXPECT_EQ(store[slot][Mls_Curve_Floats - 1], cleared ? 0.0f : 3.0f) << slot;
    }
}

}  // namespace

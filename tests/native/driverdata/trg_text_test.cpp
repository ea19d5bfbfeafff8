// TRG text: the SPL/phase and calibration exports, the calibration reader and its files.
#include "driverdata/trg_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "driverdata/driverdata.h"
#include "line_ends.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "platform/message_box.h"
#include "record_test_support.h"
#include "trg_fixture.h"

namespace {

// The default arguments give steps of 5.859375 Hz: bin 1 prints as 5.86 and bin 2 as 11.72, while
// bin 0 prints as 0.01 rather than 0. The check is an EXPECT because gtest's ASSERT macros need a
// function that returns void.
std::vector<float> Bins(int sampling = 1, int frames = 1024) {
    std::vector<float> hz(Bin_Axis_Size);
    EXPECT_EQ(BuildBinFrequency(hz.data(), sampling, frames), 0);
    return hz;
}

// Splits at CR LF pairs alone, so a lone CR or LF stays inside its line and shows up in a
// comparison. Text ending in CR LF adds no empty last line, and a tail without a line end is kept
// as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Named for this process, so that a second test run beside this one writes files of its own.
std::string TempPath(const char* name) {
    return std::string(testing::TempDir()) + "sx_trg_" + std::to_string(::getpid()) + "_" + name;
}

// Binary mode keeps each CR LF as it is on disk, so the result can be compared byte for byte. A
// file that can't be opened reads as an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is written out before
// a reader opens the path.
void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

TEST(TrgExport, DefaultDriverWritesFlatZeroLinesWithCrLf) {
    auto record = PatternRecord<Driver_Record>();
    InitDriverRecord(record.get());
    const std::vector<float> hz = Bins();
    const std::string text = FormatSplPhaseExport(hz.data(), record->Lin_Hbt_Re, record->Lin_Hbt_Im);
    // Four spaces divide the columns and two follow the last: 4 + 4 + 4 + 4 + 4 + 2 characters and
    // the CR LF make 24. A level of 0.00 dB is a magnitude of 1, not silence.
    EXPECT_EQ(text.substr(0, 24), "0.01    0.00    0.00  \r\n");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), static_cast<size_t>(Bin_Axis_Size));
    // Lines() accepts a last line without an end, so the closing CR LF needs a check of its own.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t crlf = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) crlf += text[i] == '\r' && text[i + 1] == '\n';
    EXPECT_EQ(crlf, static_cast<size_t>(Bin_Axis_Size));
    char expected[64];
    // The last index is written out, so it has to follow Bin_Axis_Size if that changes.
    std::snprintf(expected, sizeof expected, "%.2f    0.00    0.00  ", hz[131071]);
    EXPECT_EQ(lines.back(), expected);
    for (const std::string& line : lines) ASSERT_NE(line.find("    0.00    0.00  "), std::string::npos) << line;
}

TEST(TrgExport, LevelAndPhaseOfTheModel) {
    const std::vector<float> hz = Bins();
    std::vector<float> re(Bin_Axis_Size, 1.0f), im(Bin_Axis_Size, 0.0f);
    re[1] = 0.0f, im[1] = 0.0f;       // no signal: -160 dB, and x = 1e-12 makes the phase 0
    re[2] = 0.0f, im[2] = 2.0f;       // +90 degrees, +6.02 dB
    // With atan2 the sign of the tiny imaginary part picks the side: -1e-30 gives -180.00, where
    // +0 would give 180.00. It is too small to move the level from 0.00 dB.
    re[3] = -1.0f, im[3] = -1e-30f;   // just below -180 degrees
    re[4] = 10.0f, im[4] = -10.0f;    // -45 degrees, 23.01 dB
    const std::vector<std::string> lines = Lines(FormatSplPhaseExport(hz.data(), re.data(), im.data()));
    EXPECT_EQ(lines[1], "5.86    -160.00    0.00  ");
    EXPECT_EQ(lines[2], "11.72    6.02    90.00  ");
    EXPECT_EQ(lines[3], "17.58    0.00    -180.00  ");
    EXPECT_EQ(lines[4], "23.44    23.01    -45.00  ");
}

TEST(TrgExport, SameBytesInEveryBuild) {
    // The Win32 suite checks the same fingerprint: both builds write these bytes.
    const std::string text = TrgFixtureExport();
    // Comparing the size as well tells a change of length from a change of digits alone.
    EXPECT_EQ(text.size(), Trg_Fixture_Size);
    EXPECT_EQ(Fnv1a(text), Trg_Fixture_Fingerprint);
}

// A box counts as used at exactly 1: the pair 2, 1 selects the preamplifier alone, and 1, -1 the
// microphone alone.
TEST(TrgExport, CalibrationChoiceByTheUseBoxes) {
    struct Case {
        int mike, preamp;
        Cal_Export_Choice choice;
    } cases[] = {{1, 1, Cal_Export_Choice::Both},   {1, 0, Cal_Export_Choice::Mike},
                 {0, 1, Cal_Export_Choice::Preamp}, {0, 0, Cal_Export_Choice::Neither},
                 {2, 1, Cal_Export_Choice::Preamp}, {1, -1, Cal_Export_Choice::Mike}};
    for (const Case& c : cases) EXPECT_EQ(CalExportChoiceOf(c.mike, c.preamp), c.choice) << c.mike << c.preamp;

    const std::vector<float> hz = Bins();
    // Each copy has values of its own, so an exported line shows which copy it came from.
    std::vector<Cal_Pair> mike(Bin_Axis_Size, Cal_Pair{1.5f, -20.0f}), preamp(Bin_Axis_Size, Cal_Pair{-0.25f, 3.0f});
    // Using both gives no text at all, while using neither gives a full-length export of zeros.
    EXPECT_TRUE(FormatCalibrationExport(hz.data(), mike.data(), preamp.data(), Cal_Export_Choice::Both).empty());
    const auto m = Lines(FormatCalibrationExport(hz.data(), mike.data(), preamp.data(), Cal_Export_Choice::Mike));
    const auto p = Lines(FormatCalibrationExport(hz.data(), mike.data(), preamp.data(), Cal_Export_Choice::Preamp));
    const auto z = Lines(FormatCalibrationExport(hz.data(), mike.data(), preamp.data(), Cal_Export_Choice::Neither));
    ASSERT_EQ(m.size(), static_cast<size_t>(Bin_Axis_Size));
    ASSERT_EQ(z.size(), static_cast<size_t>(Bin_Axis_Size));
    // The export writes levels as they are stored; the shift to 0 dB happens when a file is read.
    EXPECT_EQ(m[0], "0.01    1.50    -20.00  ");
    EXPECT_EQ(p[2], "11.72    -0.25    3.00  ");
    EXPECT_EQ(z[5], "29.30    0.00    0.00  ");
}

TEST(TrgReader, ExportReadBackGivesTheCopyToTwoDecimalsAtZeroDbAbove1kHz) {
    const std::vector<float> hz = Bins();
    std::vector<Cal_Pair> copy(Bin_Axis_Size);
    // Levels run from about -4.23 to 1.77 and phases stay within 179 degrees of zero, so the
    // reader's phase limit doesn't alter them.
    for (int k = 0; k < Bin_Axis_Size; ++k)
        copy[k] = Cal_Pair{static_cast<float>(3.0 * std::sin(k * 0.0007) - 1.234),
                           static_cast<float>(179.0 * std::cos(k * 0.0011))};
    const std::string text = FormatCalibrationExport(hz.data(), copy.data(), nullptr, Cal_Export_Choice::Mike);
    std::vector<Cal_Pair> curve(Bin_Axis_Size);
    ParseTrgCalibration(text.data(), text.size(), Mike_Cal_Token_Chars, hz.data(), curve.data());
    // Finds the bin whose level the reader takes as 0 dB. Bin 170 lies at 996.09 Hz and bin 171 at
    // 1001.95 Hz, so the search stops at 171. It has no upper bound and needs an axis that passes
    // 1 kHz.
    int reference = 0;
    while (hz[reference] <= 1000.0f) ++reference;
    EXPECT_EQ(curve[reference].db, 0.0f);
    // Each printed value is within half a hundredth; the level carries the reference's too.
    for (int k = 0; k < Bin_Axis_Size - 1; ++k) {
        // The small extra terms allow for float rounding. The phase is not shifted, so it carries
        // one decimal rounding where the level carries two.
        ASSERT_NEAR(curve[k].db, copy[k].db - copy[reference].db, 0.01 + 1e-5) << k;
        ASSERT_NEAR(curve[k].degrees, copy[k].degrees, 0.005 + 1e-4) << k;
    }
    // The file has a line for the last bin too, but the reader puts the pair before it there.
    EXPECT_EQ(curve[Bin_Axis_Size - 1].db, curve[Bin_Axis_Size - 2].db);
    EXPECT_EQ(curve[Bin_Axis_Size - 1].degrees, curve[Bin_Axis_Size - 2].degrees);
}

TEST(TrgReader, TokensPhasesAndShortFiles) {
    // No bin lies above 1 kHz on this axis, so the levels are read as they stand.
    const std::vector<float> low(Bin_Axis_Size, 10.0f);
    // Starts at 9 so that an entry the parser failed to write would show; entries past the end of
    // the text must become zero.
    std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{9.0f, 9.0f});
    struct Case {
        const char* name;
        std::string text;
        std::vector<Cal_Pair> first;  // entries 0.. expected
    };
    // Numbers are taken in threes wherever the line ends fall. In the lower-case case the e only
    // separates, so the tokens are 1.0, 1, 2.0, then 3.0, 4.0, 5.0, then a lone 6.0: the pairs are
    // {1, 2} and {4, 5}, and the leftover gives none. Signs, a point or a capital E standing alone
    // still count as tokens of value 0, so "E 7 8" gives {7, 8}. A phase beyond 180 is limited to
    // 179.9 with its sign, not wrapped: 200 does not become -160. Exactly 180 is kept.
    const Case cases[] = {
        {"capital exponent", "1.0E1  2.5E1  -3E1\r\n", {{25.0f, -30.0f}, {0.0f, 0.0f}}},
        {"lower-case e splits", "1.0e1 2.0 3.0\r\n4.0 5.0 6.0\r\n", {{1.0f, 2.0f}, {4.0f, 5.0f}, {0.0f, 0.0f}}},
        {"no final line end", "1 2 3\r\n4 5 6", {{2.0f, 3.0f}, {5.0f, 6.0f}, {0.0f, 0.0f}}},
        {"phase beyond 180", "1 0 200\n2 0 -200\n3 0 180\n4 0 -180\n5 0 180.01\n",
         {{0.0f, 179.9f}, {0.0f, -179.9f}, {0.0f, 180.0f}, {0.0f, -180.0f}, {0.0f, 179.9f}}},
        {"words and blanks", "freq dB deg\r\n1;-2;x3\r\n", {{-2.0f, 3.0f}, {0.0f, 0.0f}}},
        {"no number in a token", "+ - . E 7 8 9", {{0.0f, 0.0f}, {7.0f, 8.0f}, {0.0f, 0.0f}}},
        {"empty", "", {{0.0f, 0.0f}, {0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The curve is shared by the cases, so each parse must also clear what the one before it
        // left.
        ParseTrgCalibration(c.text.data(), c.text.size(), Mike_Cal_Token_Chars, low.data(), curve.data());
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(curve[i].db, c.first[i].db) << i;
            EXPECT_EQ(curve[i].degrees, c.first[i].degrees) << i;
        }
        EXPECT_EQ(curve[100000].db, 0.0f);
        EXPECT_EQ(curve[Bin_Axis_Size - 1].degrees, 0.0f);
    }
}

// A calibration ends in CR, in LF, in CR LF or in its last number: its last phase is read
// all the same.
TEST(TrgReader, TheLastNumberReadsTheSameWithEveryLineEnd) {
    const std::vector<float> low(Bin_Axis_Size, 10.0f);   // no bin above 1 kHz: no shift
    for (const Line_End_Case& end : Line_End_Cases) {
        SCOPED_TRACE(end.name);
        // Pairs are stored in file order: 100, 200 and 300 go to entries 0, 1 and 2 whatever
        // frequencies the axis holds. The last phase has no blanks after it, so only the line end
        // or the end of the text closes it.
        const std::string text = std::string("100.00    1.50    10.00  ") + end.between + "200.00    2.50    -20.00  " +
                                 end.between + "300.00    3.50    -33.25" + end.last;
        std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{9.0f, 9.0f});
        ParseTrgCalibration(text.data(), text.size(), Mike_Cal_Token_Chars, low.data(), curve.data());
        EXPECT_EQ(curve[0].db, 1.5f);
        EXPECT_EQ(curve[0].degrees, 10.0f);
        EXPECT_EQ(curve[1].degrees, -20.0f);
        EXPECT_EQ(curve[2].db, 3.5f);
        EXPECT_EQ(curve[2].degrees, -33.25f);
        // A final line end must not start a further entry.
        EXPECT_EQ(curve[3].db, 0.0f);
        EXPECT_EQ(curve[3].degrees, 0.0f);
    }
}

TEST(TrgReader, LongTokensAreCutToTheReadersLimit) {
    const std::vector<float> low(Bin_Axis_Size, 10.0f);
    const std::string digits(10000, '7');
    // 41 characters: the microphone reader stops before the exponent, the preamplifier's not.
    const std::string level = "0.5" + std::string(36, '0') + "E2";
    // The part of a token beyond the limit has to be skipped. If it were read as the next token,
    // the level's tail would take the place of the phase and every later number would move by one.
    const std::string text = "1 " + level + " -" + digits + "\n1 " + level + " " + digits + "." + digits + "\n";
    std::vector<Cal_Pair> mike(Bin_Axis_Size), preamp(Bin_Axis_Size);
    ParseTrgCalibration(text.data(), text.size(), Mike_Cal_Token_Chars, low.data(), mike.data());
    ParseTrgCalibration(text.data(), text.size(), Preamp_Cal_Token_Chars, low.data(), preamp.data());
    // Cut before E2 the level reads 0.5; with the exponent it is 0.5 * 100 = 50.
    EXPECT_EQ(mike[0].db, 0.5f);
    EXPECT_EQ(preamp[0].db, 50.0f);
    // Even the shortened run of sevens is far beyond 180, so the phase limit applies and the sign
    // survives.
    EXPECT_EQ(mike[0].degrees, -179.9f);
    EXPECT_EQ(mike[1].degrees, 179.9f);
    EXPECT_EQ(preamp[1].degrees, 179.9f);
}

// Every level is taken. The shift to 0 dB at the first bin above 1 kHz is exact where the
// difference fits a float and stops at the largest float where it does not.
TEST(TrgReader, EveryLevelIsTakenAndShiftedWithinTheFloatRange) {
    const std::vector<float> hz = Bins();
    int reference = 0;
    while (hz[reference] <= 1000.0f) ++reference;
    // Lines 0 and 1 hold `low` and `high`, every other line up to the reference bin `atReference`.
    auto text = [&](const char* low, const char* high, const char* atReference) {
        std::string t = std::string("1 ") + low + " 0\n2 " + high + " 0\n";
        // Runs up to and including the reference bin, so that entry holds the chosen level.
        // Repeating the frequency 3 does no harm, as position in the text decides the entry.
        for (int i = 2; i <= reference; ++i) t += std::string("3 ") + atReference + " 0\n";
        return t;
    };
    // The expected value is the level less the reference level. 900 - (-900) = 1800 and -900 -
    // (-900) = 0 are exact, but 3.4E38 - (-3.4E38) = 6.8E38 is beyond a float and becomes FLT_MAX.
    // Forty nines are beyond a float before any shift and are also held at FLT_MAX.
    const struct {
        const char* name;
        std::string text;
        float low, high;   // entries 0 and 1 after the shift
    } cases[] = {
        {"a thousand dB either way", text("1000", "-1000", "0"), 1000.0f, -1000.0f},
        {"900 dB either way", text("900", "-900", "0"), 900.0f, -900.0f},
        {"900 dB less a reference of -900", text("900", "-900", "-900"), 1800.0f, 0.0f},
        {"7000 dB", text("7000", "7000", "7000"), 0.0f, 0.0f},
        {"3e38 either way", text("3E38", "-3E38", "0"), 3e38f, -3e38f},
        {"levels near the largest float, reference of the other sign", text("3.4E38", "-3.4E38", "-3.4E38"),
         FLT_MAX, 0.0f},
        {"the other way", text("3.4E38", "-3.4E38", "3.4E38"), 0.0f, -FLT_MAX},
        {"a long run of digits", text(std::string(40, '9').c_str(), "0", "0"), FLT_MAX, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Cal_Pair> curve(Bin_Axis_Size);
        ParseTrgCalibration(c.text.data(), c.text.size(), Preamp_Cal_Token_Chars, hz.data(), curve.data());
        EXPECT_EQ(curve[0].db, c.low);
        EXPECT_EQ(curve[1].db, c.high);
        EXPECT_EQ(curve[reference].db, 0.0f);
        // Catches a level left at infinity, and the NaN that infinity less infinity would give.
        for (const Cal_Pair& pair : curve) ASSERT_TRUE(std::isfinite(pair.db) && std::isfinite(pair.degrees));
    }

    // Through the file: the curve is taken whole.
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
    const std::string path = TempPath("trg_hostile_levels.trg");
    WriteWhole(path, "1 7000 0\r\n2 7000 0\r\n");
    std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{5.0f, 6.0f});
    EXPECT_EQ(ReadTrgCalibrationFile(nullptr, path.c_str(), Mike_Cal_Token_Chars, hz.data(), curve.data()), 1);
    // Two lines do not reach the reference bin, whose level is therefore 0, so 7000 stays
    // unshifted.
    EXPECT_EQ(curve[0].db, 7000.0f);
    EXPECT_EQ(curve[1].db, 7000.0f);
    EXPECT_EQ(curve[2].db, 0.0f);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    std::remove(path.c_str());
}

TEST(TrgFiles, SaveAndReadThroughFiles) {
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
    const std::vector<float> hz = Bins();
    const std::string path = TempPath("trg_save_test.trg");
    std::vector<Cal_Pair> copy(Bin_Axis_Size, Cal_Pair{2.0f, 45.0f});
    // The reference bin holds 2 dB, so bin 0 must read back as -4 - 2 = -6 and the others as 0,
    // with phases untouched.
    copy[0] = Cal_Pair{-4.0f, 10.0f};
    const std::string text = FormatCalibrationExport(hz.data(), copy.data(), nullptr, Cal_Export_Choice::Mike);
    ASSERT_EQ(SaveTrgText(nullptr, path.c_str(), text), 1);
    EXPECT_EQ(ReadWhole(path), text);
    std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{5.0f, 5.0f});
    ASSERT_EQ(ReadTrgCalibrationFile(nullptr, path.c_str(), Preamp_Cal_Token_Chars, hz.data(), curve.data()), 1);
    EXPECT_EQ(curve[0].db, -6.0f);
    EXPECT_EQ(curve[1].db, 0.0f);
    EXPECT_EQ(curve[1].degrees, 45.0f);
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    // A 0-byte file: every pair {0, 0}.
    WriteWhole(path, "");
    // An empty file is a successful read, not a failure: it returns 1 and overwrites the curve
    // left by the read above.
    ASSERT_EQ(ReadTrgCalibrationFile(nullptr, path.c_str(), Mike_Cal_Token_Chars, hz.data(), curve.data()), 1);
    for (const Cal_Pair& pair : curve) ASSERT_TRUE(pair.db == 0.0f && pair.degrees == 0.0f);
    std::remove(path.c_str());
}

TEST(TrgFiles, FailuresShowThePathAndChangeNothing) {
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
    const std::vector<float> hz = Bins();
    // The slash in the name puts the file in a folder that was not created, so opening it fails
    // for reading and for writing alike.
    const std::string missing = TempPath("no_such_folder_for_trg/cal.trg");
    std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{5.0f, 6.0f});
    EXPECT_EQ(ReadTrgCalibrationFile(nullptr, missing.c_str(), Mike_Cal_Token_Chars, hz.data(), curve.data()), 0);
    // On failure the caller's curve keeps its old values, unlike the empty file, which zeroes it.
    EXPECT_EQ(curve[7].db, 5.0f);
    EXPECT_EQ(SaveTrgText(nullptr, missing.c_str(), "1    2    3  \r\n"), 0);
    // One box from the read and one from the save. The ASSERT matters because the loop below would
    // pass on an empty list.
    ASSERT_EQ(RecordedMessageBoxes().size(), 2u);
    for (const Recorded_Message_Box& box : RecordedMessageBoxes()) {
        EXPECT_EQ(box.text, missing);
        EXPECT_EQ(box.caption, "SX Message");
        EXPECT_EQ(box.flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    }
}

// A calibration copy of a level and a phase of its own in every bin, in hundredths so that the
// two decimals of the file hold them exactly, through the export's file and the reader of each
// curve: the file holds one line per bin as the format gives it, and every bin reads back as
// the copy, its level shifted to 0 dB at the first bin above 1 kHz, the last bin repeating the
// one before.
TEST(TrgFiles, EveryBinOfACalibrationCopyRoundTripsThroughItsFile) {
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
    const std::vector<float> hz = Bins();
    std::vector<Cal_Pair> copy(Bin_Axis_Size);
    // The counter is long long because 131071 * 104729 is about 1.37e10, too large for a 32-bit
    // int. Levels span -100.00 to 100.00 and phases -179.99 to 179.99, inside the reader's limit.
    // Bin 1, for example, gets (7919 - 10000) / 100 = -20.81 dB and (32731 - 17999) / 100 = 147.32
    // degrees.
    for (long long k = 0; k < Bin_Axis_Size; ++k)
        copy[k] = Cal_Pair{static_cast<float>((k * 7919 % 20001 - 10000) / 100.0),
                           static_cast<float>((k * 104729 % 35999 - 17999) / 100.0)};
    std::string expectedText;
    char line[96];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // The expected file is built here without the exporter, so a change to its columns, blanks
        // or line ends shows up.
        std::snprintf(line, sizeof line, "%.2f    %.2f    %.2f  \r\n", hz[k], copy[k].db, copy[k].degrees);
        expectedText += line;
    }
    int reference = 0;
    while (hz[reference] <= 1000.0f) ++reference;

    const struct {
        const char* name;
        Cal_Export_Choice choice;
        size_t tokenChars;
    } curves[] = {{"microphone", Cal_Export_Choice::Mike, Mike_Cal_Token_Chars},
                  {"preamplifier", Cal_Export_Choice::Preamp, Preamp_Cal_Token_Chars}};
    // Fills the copy that is not chosen, so exporting the wrong one cannot match the expected
    // text.
    const std::vector<Cal_Pair> other(Bin_Axis_Size, Cal_Pair{-7.0f, 7.0f});
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        const bool mike = c.choice == Cal_Export_Choice::Mike;
        const std::string path = TempPath("trg_every_bin.trg");
        const std::string text = FormatCalibrationExport(hz.data(), mike ? copy.data() : other.data(),
                                                         mike ? other.data() : copy.data(), c.choice);
        ASSERT_EQ(SaveTrgText(nullptr, path.c_str(), text), 1);
        // A plain true/false check keeps a failure from printing two texts of 131,072 lines.
        EXPECT_TRUE(ReadWhole(path) == expectedText) << "the file is not one line per bin of the copy";

        std::vector<Cal_Pair> curve(Bin_Axis_Size, Cal_Pair{5.0f, 5.0f});
        ASSERT_EQ(ReadTrgCalibrationFile(nullptr, path.c_str(), c.tokenChars, hz.data(), curve.data()), 1);
        for (int k = 0; k < Bin_Axis_Size; ++k) {
            // The last bin is compared with the copy's entry before it, which the reader repeats
            // there.
            const Cal_Pair& from = copy[k < Bin_Axis_Size - 1 ? k : k - 1];
            // The difference is taken in double and rounded once to float, so equality can be
            // exact. The reference, bin 171, holds 40.82 dB, so bin 1 must read -20.81 - 40.82 =
            // -61.63.
            const float db = static_cast<float>(static_cast<double>(from.db) - copy[reference].db);
            ASSERT_EQ(curve[k].db, db) << "bin " << k;
            ASSERT_EQ(curve[k].degrees, from.degrees) << "bin " << k;
        }
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        std::remove(path.c_str());
    }
}

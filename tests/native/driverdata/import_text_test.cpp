// Response texts of other measurement programs: data start, preview, number stream and
// records, brackets and point values, the whole conversion, hostile texts, and the fast
// conversion against the scan from the data start for every point.
#include "driverdata/import_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "import_literal.h"
#include "line_ends.h"
#include "network/axes.h"

namespace {

// The text as the converter holds it: exactly the file's bytes, no terminator, so that a
// read past the end is caught.
struct Text {
    explicit Text(const std::string& s) : bytes(s.begin(), s.end()) {}
    // An empty text is handed over as a null pointer with size 0, so the conversion has to look at
    // the length before it touches the pointer.
    const char* data() const { return bytes.empty() ? nullptr : bytes.data(); }
    size_t size() const { return bytes.size(); }
    std::vector<char> bytes;
};

// The members are the ticked columns, the header lines to erase and the numbers in one record.
// Here frequency, level and phase stand in columns 1 to 3, no line is erased and three numbers
// make a record.
Import_Settings Defaults() { return {{1, 1, 1, 0, 0}, 0, 3}; }

// Runs the data start and the record reader in the order a conversion needs them. Of each number
// at most numberBuffer - 2 characters are read, so the default of 128 reads 126.
std::vector<Import_Record> Records(const std::string& s, Import_Settings settings = Defaults(),
                                   size_t numberBuffer = 128) {
    const Text text(s);
    const size_t start = ImportDataStart(text.data(), text.size(), settings.eraseLines);
    return ReadImportRecords(text.data(), text.size(), start, settings, numberBuffer);
}

const std::string Pad(40, ' ');   // keeps the records away from the last 18 bytes

TEST(ImportDataStart, HeaderLinesAreSkippedByTheirCrLf) {
    // 130 characters are just over the 128 that a header line may have, so the skipping stops in
    // front of this line.
    const std::string longLine(130, 'x');
    struct Case {
        std::string text;
        int erase;
        size_t start;
    };
    // The start is a byte offset: two lines of two characters with CR LF make 2 * 4 = 8. With an
    // empty line between, 4 + 2 + 4 = 10 bytes go for only two erased lines. A negative count
    // erases nothing, and a count beyond the header stops behind the last line end, so "H1 CR LF
    // H2" with 5 starts at 4.
    const Case cases[] = {
        {"H1\r\nH2\r\n1 2 3", 0, 0},
        {"H1\r\nH2\r\n1 2 3", -4, 0},
        {"H1\r\nH2\r\n1 2 3", 2, 8},
        {"H1\r\n\r\nH3\r\n1 2 3", 2, 10},                  // the empty line goes with the next
        {"ab\r\n" + longLine + "\r\n1 2 3", 2, 4},          // a line over 128 characters ends it
        {"H1\r\nH2", 5, 4},                                 // the text ends inside the header
        {"H1\r\n", 1, 4},
        {"", 3, 0},
        {"\r\n\r\n", 1000000000, 4},
    };
    for (const Case& c : cases) {
        const Text text(c.text);
        EXPECT_EQ(ImportDataStart(text.data(), text.size(), c.erase), c.start) << c.text << " / " << c.erase;
    }
}

// Texts written on other systems end their lines with LF alone, or CR alone.
TEST(ImportDataStart, LfAndLoneCrEndLinesAsCrLfDoes) {
    struct Case {
        std::string text;
        int erase;
        size_t start;
    };
    // A lone LF or CR counts one byte, so two lines of two characters end at 2 * 3 = 6. The mixed
    // header adds 3 + 4 + 3 = 10, and LF followed by an empty CR LF line gives 3 + 2 + 3 = 8 for
    // two erased lines.
    const Case cases[] = {
        {"H1\nH2\n1 2 3", 2, 6},
        {"H1\rH2\r1 2 3", 2, 6},
        {"H1\nH2\r\nH3\r1 2 3", 3, 10},
        {"H1\n\nH3\n1 2 3", 2, 7},     // the empty line goes with the next, as with CR LF
        {"H1\n\r\nH3\n1 2 3", 2, 8},
        {"H1\n", 1, 3},
        {"H1\r", 1, 3},
        {"\n\n", 1000000000, 2},
    };
    for (const Case& c : cases) {
        const Text text(c.text);
        EXPECT_EQ(ImportDataStart(text.data(), text.size(), c.erase), c.start) << c.erase;
    }
    // The preview has to split lines as the data start does. LF ends row 0 and CR ends row 1,
    // which leaves two drawn characters in each of three rows, at indexes 0 and 1, 2 and 3, 4 and
    // 5.
    const Text lf("ab\ncd\rxy");
    const Import_Preview preview = BuildImportPreview(lf.data(), lf.size());
    ASSERT_EQ(preview.characters.size(), 6u);
    EXPECT_EQ(preview.characters[2].character, 'c');
    EXPECT_EQ(preview.characters[2].row, 1);
    EXPECT_EQ(preview.characters[4].character, 'x');
    EXPECT_EQ(preview.characters[4].row, 2);
    EXPECT_EQ(preview.markRow, 2);
}

TEST(ImportPreview, CharactersByRowAndTheMark) {
    const Text text("ab\r\ncd");
    const Import_Preview preview = BuildImportPreview(text.data(), text.size());
    ASSERT_EQ(preview.characters.size(), 4u);   // the CR LF that ends a line is not drawn
    EXPECT_EQ(preview.characters[0].character, 'a');
    EXPECT_EQ(preview.characters[1].character, 'b');
    EXPECT_EQ(preview.characters[2].character, 'c');
    EXPECT_EQ(preview.characters[2].row, 1);
    EXPECT_EQ(preview.characters[2].column, 0);
    // A text that ends before the preview is full has its mark on the row of its last line, here
    // row 1.
    EXPECT_EQ(preview.markRow, 1);

    std::string many;
    // Thirty lines are more than the preview shows. Rows 0 to 20 take one x each, which gives the
    // 21 characters, and the mark stands on row 21 below them.
    for (int i = 0; i < 30; ++i) many += "x\r\n";
    const Text lines(many);
    const Import_Preview full = BuildImportPreview(lines.data(), lines.size());
    EXPECT_EQ(full.markRow, 21);
    EXPECT_EQ(full.characters.size(), 21u);
    const Text empty("");
    EXPECT_TRUE(BuildImportPreview(empty.data(), empty.size()).characters.empty());
    const Text blankLine("a\r\n\r\nb");   // CR LF of an empty line are drawn and the row goes on
    const Import_Preview blank = BuildImportPreview(blankLine.data(), blankLine.size());
    EXPECT_EQ(blank.characters.back().character, 'b');
    EXPECT_EQ(blank.characters.back().row, 1);
    // The CR and LF of the empty line take columns 0 and 1 of row 1, so b follows in column 2
    // instead of opening a row of its own.
    EXPECT_EQ(blank.characters.back().column, 2);
}

// Whatever is not a digit, sign, point, E or e separates numbers. A header is therefore not
// skipped by itself: "Freq dB deg" holds two lone e, each a number of value 0, and these fill the
// first two columns of a record.
TEST(ImportRecords, NumbersColumnsAndRecords) {
    struct Case {
        const char* what;
        std::string text;
        // The first ticked column among the first three is the frequency, and the two columns
        // right after it are level and phase if they are ticked. Without such a first column all
        // three values stay 0, but the records are still counted.
        Import_Settings settings;
        // The expected f, a and p of each record, in this order; an empty list expects no record
        // at all.
        std::vector<std::array<float, 3>> records;
    };
    // A decimal comma splits a number: "1000,5 80 10 20 30" reads as six numbers and so as two
    // records. A column that is unticked or lies beyond the count leaves its value at 0, while
    // numbers beyond the ticked columns are read and dropped. A record counts only once all its
    // numbers are there, so a column count of 10^9 gives none, and neither does a count of 0 or
    // below.
    const Case cases[] = {
        {"defaults, blanks and tabs", "1000 85.0\t-45.0\r\n" + Pad, Defaults(), {{1000, 85, -45}}},
        {"header read as numbers", "Freq dB deg\r\n1000 85 -45\r\n" + Pad, Defaults(), {{0, 0, 1000}}},
        {"header skipped", "Freq dB deg\r\n1000 85 -45\r\n" + Pad, {{1, 1, 1, 0, 0}, 1, 3}, {{1000, 85, -45}}},
        {"decimal comma", "1000,5 80 10 20 30\r\n" + Pad, Defaults(), {{1000, 5, 80}, {10, 20, 30}}},
        {"columns 1 and 3", "1000 85 -45\r\n" + Pad, {{1, 0, 1, 0, 0}, 0, 3}, {{1000, 0, -45}}},
        {"from column 2", "7 1000 85 -45\r\n" + Pad, {{0, 1, 1, 1, 0}, 0, 4}, {{1000, 85, -45}}},
        {"from column 3", "7 8 1000 85 -45\r\n" + Pad, {{0, 0, 1, 1, 1}, 0, 5}, {{1000, 85, -45}}},
        {"no frequency column", "1000 85 -45\r\n" + Pad, {{0, 0, 0, 1, 1}, 0, 3}, {{0, 0, 0}}},
        {"count beyond the ticks", "1 2 3 4 1 2 3 4\r\n" + Pad, {{1, 1, 1, 0, 0}, 0, 4}, {{1, 2, 3}, {1, 2, 3}}},
        {"ticked column beyond count", "1000 85 1001 86\r\n" + Pad, {{1, 1, 1, 0, 0}, 0, 2}, {{1000, 85, 0}, {1001, 86, 0}}},
        {"lone e, sign and exponent", "e - 1e3\r\n" + Pad, Defaults(), {{0, 0, 1000}}},
        {"incomplete record", "1 2 3 4 5" + Pad, Defaults(), {{1, 2, 3}}},
        {"count 0", "1 2 3" + Pad, {{1, 1, 1, 0, 0}, 0, 0}, {}},
        {"count -1", "1 2 3" + Pad, {{1, 1, 1, 0, 0}, 0, -1}, {}},
        {"count 10^9", "1 2 3" + Pad, {{1, 1, 1, 0, 0}, 0, 1000000000}, {}},
        {"no numbers", "abc xyz" + Pad, Defaults(), {}},
        {"empty", "", Defaults(), {}},
        {"ends inside a number", "1 2 3 4 5 6.5", Defaults(), {{1, 2, 3}, {4, 5, 6.5f}}},
        {"records in the last 18 bytes", "1 2 3 4 5 6 7 8 9", Defaults(), {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
    };
    for (const Case& c : cases) {
        const auto records = Records(c.text, c.settings);
        // The loop below indexes both lists with the same r, so a difference in length has to end
        // the test here.
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(records[r].f, c.records[r][0]) << c.what << " record " << r;
            EXPECT_EQ(records[r].a, c.records[r][1]) << c.what << " record " << r;
            EXPECT_EQ(records[r].p, c.records[r][2]) << c.what << " record " << r;
        }
    }
}

TEST(ImportRecords, LongNumbersAreReadFromTheirBufferLength) {
    // 300 digits: the 126, 30 or 254 characters that fit each converter's buffer are read.
    const std::string longNumber = "1" + std::string(299, '0');
    const std::string text = longNumber + " 2 3\r\n" + Pad;
    // The 126 characters kept are a 1 and 125 zeros. The value stops at the largest float and does
    // not become infinity.
    EXPECT_EQ(Records(text, Defaults(), 128)[0].f, 3.4028234663852886e38f);   // 1e125 is beyond float
    const std::string dashes(40, '-');
    // A buffer of 32 reads 30 of the 40 dashes. The other ten must be skipped with them: taken as
    // a number of their own they would put another 0 where 1000 is expected. The four numbers 0,
    // 1000, 85 and -45 then make one record and one left over.
    const auto lms = Records(dashes + " 1000 85 -45\r\n" + Pad, {{1, 1, 1, 0, 0}, 0, 3}, 32);
    ASSERT_EQ(lms.size(), 1u);
    EXPECT_EQ(lms[0].f, 0.0f);     // the separator line is a number of value 0
    EXPECT_EQ(lms[0].a, 1000.0f);
    const std::string thirtyOne = "1234567890123456789012345678901";
    // The 31st digit, the closing 1, is cut off, so the value read has 30 digits and is about a
    // tenth of the number in the text.
    EXPECT_EQ(Records(thirtyOne + " 2 3\r\n" + Pad, Defaults(), 32)[0].f, 123456789012345678901234567890.0f);
}

TEST(ImportBrackets, MeanLevelLastPhaseSharedEdgesAndFallingRecords) {
    // Three numbers each make f, a and p. The closing 1001 behind 1100 breaks the rising order,
    // and that is what shows where a search stops.
    const auto records = Records("999 70 5 1000 80 10 1001 82 20 1002 84 30 1100 60 40 1001 99 99" + Pad);
    Import_Bracket_Finder finder(records);
    const Import_Bracket middle = finder.Find(1000.0f, 1002.0f);
    EXPECT_EQ(middle.count, 3);
    // The bracket holds the sum, 80 + 82 + 84, and not the mean; ImportPointOf divides it by the
    // count.
    EXPECT_EQ(middle.levelSum, 246.0);
    EXPECT_EQ(middle.lastPhase, 30.0f);
    // 1000 lies on the edge of two brackets and counts for both.
    EXPECT_EQ(finder.Find(999.0f, 1000.0f).count, 2);
    // The scan stops at 1100: the later 1001 is never seen.
    EXPECT_EQ(finder.Find(1001.0f, 1050.0f).count, 2);
    EXPECT_EQ(finder.Find(1001.0f, 1050.0f).lastPhase, 30.0f);
    EXPECT_EQ(finder.Find(1001.0f, 1200.0f).count, 4);   // 1001, 1002, 1100 and the last 1001
    // No record lies above 1200, so the search runs to the end of the list. The phase is that of
    // the last match in file order, 99 from the late 1001, and not that of the highest frequency,
    // 1100.
    EXPECT_EQ(finder.Find(1001.0f, 1200.0f).lastPhase, 99.0f);
    EXPECT_EQ(finder.Find(2000.0f, 3000.0f).count, 0);
}

TEST(ImportPoints, LevelsCorrectionsAndThePhaseWrap) {
    const Import_Corrections none{0.0f, 0.0f, 0.0f};
    struct Case {
        float phase;
        float stored;
    };
    // A phase above 180 wraps to the negative side, so 190 comes out near -170. The stored values
    // are slightly smaller than the plain ones, 90 becoming 89.98775, a factor of about 0.99986;
    // the tolerance of 1e-4 is tight enough to tell the two apart.
    for (const Case& c : {Case{90.0f, 89.98775f}, {180.0f, 179.97549f}, {190.0f, -169.97699f}, {360.0f, -0.00013f},
                          {0.0f, 0.0f}, {-45.0f, -44.99388f}})
        EXPECT_NEAR(ImportPointOf({1, 80.0f, c.phase}, 1000.0f, none, false).phase, c.stored, 1e-4) << c.phase;
    // Compared without a tolerance: with no phase and no delay the result has to be exactly 0.
    EXPECT_EQ(ImportPointOf({1, 80.0f, 0.0f}, 1000.0f, none, false).phase, 0.0f);
    // 0.5 ms at 1 kHz adds 180 degrees.
    EXPECT_NEAR(ImportPointOf({1, 80.0f, 0.0f}, 1000.0f, {0.0f, 0.5f, 0.0f}, false).phase, 179.97549f, 1e-3);

    // The corrections are efficiency, delay in ms and a level offset. The mean is 160 / 2 = 80 and
    // the offset makes it 82; only a converter that adds the efficiency gets to 82 + 3 = 85.
    EXPECT_EQ(ImportPointOf({2, 160.0f, 0.0f}, 1.0f, {3.0f, 0.0f, 2.0f}, false).level, 82.0f);
    EXPECT_EQ(ImportPointOf({2, 160.0f, 0.0f}, 1.0f, {3.0f, 0.0f, 2.0f}, true).level, 85.0f);
    // 0 + 0.5 stays below 1 and is raised to it, which is also the level of a point without data.
    EXPECT_EQ(ImportPointOf({1, 0.0f, 0.0f}, 1.0f, {0.5f, 0.0f, 0.0f}, true).level, 1.0f);   // raised to 1
    // A record without a level column has level 0 but still counts as data, so the offset alone
    // makes its level.
    EXPECT_EQ(ImportPointOf({1, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 6.0f}, false).level, 6.0f);  // columns 1, 3
    // With a count of 0 there is no mean to correct. Level 1 and phase 0 mark the point as empty,
    // and none of the three corrections of 9 may reach it.
    const Import_Point empty = ImportPointOf({0, 0.0f, 0.0f}, 1.0f, {9.0f, 9.0f, 9.0f}, true);
    EXPECT_EQ(empty.level, 1.0f);
    EXPECT_EQ(empty.phase, 0.0f);
}

// Holds the two axes that each conversion reads. A test lets Curves prepare its four vectors,
// converts into them and then looks at the vectors.
class ImportConversion : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no conversion works on an
        // axis that was not built.
        ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 5), 0);
        ASSERT_EQ(BuildBinFrequency(bins.data(), 1, 512), 0);   // 48 kHz, bins 11.72 Hz apart
    }
    // Returns pointers into the caller's vectors in the order log level, log phase, bin level, bin
    // phase. The vectors must outlive the conversion and keep their size until it is done. The
    // fill of -5 is neither the empty level 1 nor the empty phase 0, so a point that was never
    // written shows.
    Import_Curves Curves(std::vector<float> (&c)[4]) {
        c[0].assign(Log_Grid_Points, -5.0f);
        c[1].assign(Log_Grid_Points, -5.0f);
        c[2].assign(Bin_Axis_Size, -5.0f);
        c[3].assign(Bin_Axis_Size, -5.0f);
        return {c[0].data(), c[1].data(), c[2].data(), c[3].data()};
    }
    std::vector<float> grid = std::vector<float>(Log_Grid_Points);
    std::vector<float> bins = std::vector<float>(Bin_Axis_Size);
};

// A rising file of `lines` records from 20 Hz to 20 kHz, optionally shuffled.
std::string RisingFile(int lines, bool shuffled, unsigned seed) {
    std::vector<std::string> rows;
    // The fixed seed gives the same rows on each call, so both converter kinds are tested with the
    // same text.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(60.0f, 100.0f), phase(-180.0f, 180.0f);
    for (int i = 0; i < lines; ++i) {
        // Equal ratios between the rows: i = 0 gives 20 Hz and i = lines - 1 gives 20 * 1000 =
        // 20000 Hz. At least two lines are needed, since one line would divide 0 by 0.
        const double f = 20.0 * std::pow(1000.0, i / (lines - 1.0));
        char row[96];
        std::snprintf(row, sizeof row, "%.4f\t%.3f\t%.2f\r\n", f, level(random), phase(random));
        rows.push_back(row);
    }
    if (shuffled) std::shuffle(rows.begin(), rows.end(), random);
    // This heading contains the letter e, which reads as a number, so a conversion of the text has
    // to erase one line.
    std::string text = "Frequency  Level  Phase\r\n";
    for (const auto& row : rows) text += row;
    return text;
}

TEST_F(ImportConversion, FastConversionEqualsTheScanFromTheStartBitForBit) {
    for (bool shuffled : {false, true})
        for (Import_Kind kind : {Import_Kind::Imp, Import_Kind::Lms}) {
            const Text text(RisingFile(shuffled ? 300 : 2000, shuffled, 11));
            const Import_Settings settings{{1, 1, 1, 0, 0}, 1, 3};
            // All three corrections differ from 0, so each takes part in the comparison; the
            // efficiency is added for Imp and not for Lms.
            const Import_Corrections corrections{3.0f, 0.25f, -1.5f};
            std::vector<float> fast[4], slow[4];
            ConvertImportText(text.data(), text.size(), settings, corrections, kind, grid.data(), bins.data(), 512,
                              Curves(fast), nullptr, nullptr);
            // The yardstick starts anew at the data start for each of 3099 grid points and 8 * 512
            // + 1 = 4097 bins, so its time grows with the points times the records it passes.
            import_literal::Convert(text.data(), text.size(), settings, corrections, kind, grid.data(), bins.data(),
                                    512, Curves(slow));
            for (int c = 0; c < 4; ++c) ASSERT_EQ(fast[c], slow[c]) << "curve " << c << " shuffled " << shuffled;
            // Two conversions that both found nothing would agree as well. Counting the bins whose
            // level is not 1 shows that there was data to compare.
            int withData = 0;
            for (float v : fast[2]) withData += v != 1.0f;
            EXPECT_GT(withData, shuffled ? 0 : 200);   // a shuffled file's early high record ends most scans
        }
}

TEST_F(ImportConversion, EndsOfBothPassesHoldNoData) {
    // One record per grid frequency over the whole axis, so every bracket has data.
    std::vector<float> frequencies = {bins[4096] + 1.0f, bins[4097] + 1.0f};
    for (int i = 0; i < Log_Grid_Points; i += 2) frequencies.push_back(grid[i]);
    // A search ends at the first record above its bracket. Left at the front, the two high
    // frequencies would end the searches of the lower brackets before their own records came up.
    std::sort(frequencies.begin(), frequencies.end());
    std::string file;
    for (float f : frequencies) {
        char row[64];
        // Nine significant digits identify a float, so the records lie on the grid frequencies
        // themselves. Each such record counts for the two brackets that share it, which is why
        // every second grid frequency is enough.
        std::snprintf(row, sizeof row, "%.9g 80 45\r\n", f);
        file += row;
    }
    const Text text(file + Pad);
    std::vector<float> c[4];
    ConvertImportText(text.data(), text.size(), Defaults(), {0.0f, 0.0f, 0.0f}, Import_Kind::Clio, grid.data(),
                      bins.data(), 512, Curves(c), nullptr, nullptr);
    // Each point needs the next axis value as its upper edge, so 3098 is the last point converted
    // on the grid and 3099 stays empty.
    EXPECT_EQ(c[0][3098], 80.0f);
    EXPECT_EQ(c[0][3099], 1.0f);
    EXPECT_EQ(c[1][3099], 0.0f);
    EXPECT_NEAR(c[1][1000], 44.99388f, 1e-4);
    // The pass over the bins ends with 8 * 512 = 4096, that bin included. Bin 4097 has a record of
    // its own, 1 Hz above its lower edge, and must still stay empty.
    EXPECT_EQ(c[2][4096], 80.0f);
    EXPECT_EQ(c[2][4097], 1.0f);
    EXPECT_EQ(c[3][4097], 0.0f);
    EXPECT_EQ(c[2][Bin_Axis_Size - 1], 1.0f);
}

// Four header lines with stray numbers: skipped by their LF ends they give the CR LF curves.
TEST_F(ImportConversion, LfAndCrLfTextsBehindFourHeaderLinesGiveIdenticalCurves) {
    std::string crlf = "Measured 2024-05-17 at 1 m\r\nSweep 20 20000 Hz, 48000 Hz\r\nOutput -6 dB\r\n"
                       "Freq  dB  Deg\r\n";
    for (int i = 0; i < 400; ++i) {
        char row[64];
        std::snprintf(row, sizeof row, "%.3f %.2f %.2f\r\n", 20.0 * std::pow(1000.0, i / 399.0), 80.0 + (i % 7),
                      -170.0 + (i % 340));
        crlf += row;
    }
    crlf += Pad;
    // The second text is the first without its CR characters, so header, numbers and padding are
    // the same and only the line ends differ.
    std::string lf;
    for (char ch : crlf)
        if (ch != '\r') lf += ch;
    // Had one text lost fewer than four lines, header numbers such as 20 and 48000 would enter its
    // records, and the curves would differ.
    const Import_Settings settings{{1, 1, 1, 0, 0}, 4, 3};
    std::vector<float> a[4], b[4];
    const Text crlfText(crlf), lfText(lf);
    ASSERT_EQ(ConvertImportText(crlfText.data(), crlfText.size(), settings, {0.0f, 0.0f, 0.0f}, Import_Kind::Clio,
                                grid.data(), bins.data(), 512, Curves(a), nullptr, nullptr),
              Import_Result::Converted);
    ASSERT_EQ(ConvertImportText(lfText.data(), lfText.size(), settings, {0.0f, 0.0f, 0.0f}, Import_Kind::Clio,
                                grid.data(), bins.data(), 512, Curves(b), nullptr, nullptr),
              Import_Result::Converted);
    int withData = 0;
    for (float v : a[0]) withData += v != 1.0f;
    EXPECT_GT(withData, 300);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a[c], b[c]) << "curve " << c;
}

// A text ends in CR, in LF, in CR LF or in its last number: every converter reads its last
// record all the same, however short its lines.
TEST_F(ImportConversion, TheLastRecordCountsWithEveryLineEnd) {
    // Bins 11.71875 Hz apart: 100 Hz lies in bin 8, 1000 Hz in bin 85, 5000 Hz in bin 426.
    const Import_Settings settings{{1, 1, 1, 0, 0}, 1, 3};
    for (const Import_Kind kind : {Import_Kind::Imp, Import_Kind::Lms, Import_Kind::Clio}) {
        const float efficiency = kind == Import_Kind::Imp ? 3.0f : 0.0f;   // only IMP adds it
        for (const Line_End_Case& end : Line_End_Cases) {
            SCOPED_TRACE(std::string(ImportConverterOf(kind).caption) + ", " + end.name);
            // The last record is followed by end.last alone, without padding, so in two of the
            // cases the text stops right behind the 5 of 33.5.
            const std::string text = std::string("Hz dB deg") + end.between + "100 80 10" + end.between + "1000 85 -45" +
                                     end.between + "5000 90 33.5" + end.last;
            const Text bytes(text);
            const auto records = Records(text, settings);
            ASSERT_EQ(records.size(), 3u);
            EXPECT_EQ(records[2].f, 5000.0f);
            EXPECT_EQ(records[2].a, 90.0f);
            EXPECT_EQ(records[2].p, 33.5f);
            std::vector<float> c[4];
            ASSERT_EQ(ConvertImportText(bytes.data(), bytes.size(), settings, {3.0f, 0.0f, 0.0f}, kind, grid.data(),
                                        bins.data(), 512, Curves(c), nullptr, nullptr),
                      Import_Result::Converted);
            EXPECT_EQ(c[2][8], 80.0f + efficiency);
            EXPECT_EQ(c[2][85], 85.0f + efficiency);
            EXPECT_EQ(c[2][426], 90.0f + efficiency);
            // A phase other than 0 shows that the third number was read too, the one the text may
            // end in.
            EXPECT_NE(c[3][426], 0.0f);
            // Bin 427 begins at 427 * 11.71875 = 5003.9 Hz, above the last record, so the record
            // must not spill into it.
            EXPECT_EQ(c[2][427], 1.0f);
        }
    }
}

// Every finite level and correction converts: a sum within the float range is stored as it
// is, one beyond it stops at the largest float, one below 1 dB is no data. Only the IMP
// converter's efficiency not above 0 is refused, before any curve changes.
TEST_F(ImportConversion, LevelsAndCorrectionsOfAnySizeGiveFiniteCurves) {
    auto twoRecords = [](const char* level) {
        return std::string("1000 ") + level + " 10\r\n2000 " + level + " 20\r\n" + Pad;
    };
    struct Case {
        const char* name;
        std::string text;
        Import_Corrections corrections;
        Import_Kind kind;
        Import_Result result;
        float highest;   // the largest level of the converted log curve
    };
    // A refused conversion expects -5, the fill from Curves. 3e38 + 3e38 = 6e38 is beyond a float
    // and stops at FLT_MAX, about 3.4e38, while 80 - 3e38 falls below 1 and becomes the empty
    // level 1. Lms does not add the efficiency, so 3e38 leaves its level at 80.
    const Case cases[] = {
        {"E = 0", twoRecords("80"), {0.0f, 0.0f, 0.0f}, Import_Kind::Imp, Import_Result::Efficiency_Refused, -5.0f},
        {"E = -3e38", twoRecords("80"), {-3e38f, 0.0f, 0.0f}, Import_Kind::Imp, Import_Result::Efficiency_Refused,
         -5.0f},
        {"E = 3e38 only stored", twoRecords("80"), {3e38f, 0.0f, 0.0f}, Import_Kind::Lms, Import_Result::Converted,
         80.0f},
        {"level + E + S of 3,000 dB", twoRecords("1000"), {1000.0f, 0.0f, 1000.0f}, Import_Kind::Imp,
         Import_Result::Converted, 3000.0f},
        {"E = 3e38 added", twoRecords("80"), {3e38f, 0.0f, 0.0f}, Import_Kind::Imp, Import_Result::Converted, 3e38f},
        {"3e38 + 3e38", twoRecords("3E38"), {3e38f, 0.0f, 0.0f}, Import_Kind::Imp, Import_Result::Converted,
         FLT_MAX},
        {"level and S of 3.4e38", twoRecords("3.4E38"), {90.0f, 0.0f, 3.4e38f}, Import_Kind::Clio,
         Import_Result::Converted, FLT_MAX},
        {"S = -3e38: no data", twoRecords("80"), {90.0f, 0.0f, -3e38f}, Import_Kind::Imp, Import_Result::Converted,
         1.0f},
        {"levels of -3.4e38: no data", twoRecords("-3.4E38"), {0.0f, 0.0f, 0.0f}, Import_Kind::Lms,
         Import_Result::Converted, 1.0f},
        {"a delay of 3e38 ms", twoRecords("80"), {90.0f, 3e38f, 0.0f}, Import_Kind::Clio, Import_Result::Converted,
         80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text text(c.text);
        std::vector<float> curves[4];
        EXPECT_EQ(ConvertImportText(text.data(), text.size(), Defaults(), c.corrections, c.kind, grid.data(),
                                    bins.data(), 512, Curves(curves), nullptr, nullptr),
                  c.result);
        // This covers the phase curves as well, where a delay of 3e38 ms could otherwise lead to
        // infinity or to a value that is not a number.
        for (const auto& curve : curves)
            for (float v : curve) {
                ASSERT_TRUE(std::isfinite(v));
                if (c.result != Import_Result::Converted) {
                    ASSERT_EQ(v, -5.0f);
                }
            }
        EXPECT_EQ(*std::max_element(curves[0].begin(), curves[0].end()), c.highest);
        EXPECT_EQ(*std::max_element(curves[2].begin(), curves[2].end()), c.highest);
    }
    // The mean of a bracket of many records, in double.
    EXPECT_EQ(ImportPointOf({1000000, 1000.0 * 1000000, 0.0f}, 1.0f, {1000.0f, 0.0f, 1000.0f}, true).level, 3000.0f);
    // The sum of 3.4e44 fits a double but not a float. Its mean is 3.4e38 again, and only the
    // corrections carry it beyond the float range, where it stops at FLT_MAX.
    EXPECT_EQ(ImportPointOf({1000000, 3.4e38 * 1000000, 0.0f}, 1.0f, {3.4e38f, 0.0f, 3.4e38f}, true).level, FLT_MAX);
}

TEST_F(ImportConversion, HostileTextsFinishInBoundsWithNoData) {
    const std::string hostile[] = {"",
                                   "no line ends and no numbers at all",
                                   "1000 80 10" + std::string(200, ' '),
                                   std::string(300, '9'),
                                   "\r\n\r\n\r\n",
                                   "1000 80 1",
                                   std::string(5000, 'e')};
    // Each text meets column counts of 0, -1 and 10^9 and a header of 2 * 10^9 lines, so the loops
    // have to end with the text and not with these counts.
    const Import_Settings settings[] = {Defaults(), {{1, 1, 1, 0, 0}, 0, 0}, {{1, 1, 1, 0, 0}, 0, -1},
                                        {{1, 1, 1, 0, 0}, 0, 1000000000}, {{1, 1, 1, 0, 0}, 2000000000, 3}};
    for (const std::string& s : hostile)
        for (const Import_Settings& setting : settings) {
            const Text text(s);
            std::vector<float> c[4];
            // Lms accepts an efficiency of 0, which Imp would refuse, leaving the fill of -5. The
            // result is not compared because some pairs do hold a complete record, such as "1000
            // 80 10" with the defaults.
            ConvertImportText(text.data(), text.size(), setting, {0.0f, 0.0f, 0.0f}, Import_Kind::Lms, grid.data(),
                              bins.data(), 512, Curves(c), nullptr, nullptr);
            // The last entry of each curve lies behind its pass, so level 1 there shows that the
            // whole curve was reset.
            EXPECT_EQ(c[0][3099], 1.0f);
            EXPECT_EQ(c[2][Bin_Axis_Size - 1], 1.0f);
        }
}

}  // namespace

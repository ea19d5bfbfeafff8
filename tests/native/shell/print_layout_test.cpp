// The arithmetic of the print-out: page placement, clipped stretches, packed-bitmap sizes, the
// profile's printer entry and the capture's colour counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/print_layout.h"

namespace {

// The tests pin down number work done before anything is drawn, so they need no printer, window or
// bitmap. Text settings become a page rectangle, and that rectangle with a clip gives the part of
// a bitmap to stretch. The packed-bitmap checks build on each other: planes and bits choose a bit
// count, which sets the row length and colour table, and rows give the image size. The remaining
// tests cover splitting a printer entry and reading or writing colour counts in fields of limited
// size.
void ExpectRect(const Page_Rect& got, int left, int top, int right, int bottom) {
    EXPECT_EQ(got.left, left);
    EXPECT_EQ(got.top, top);
    EXPECT_EQ(got.right, right);
    EXPECT_EQ(got.bottom, bottom);
}

// Width is page x scale / 100. Height is the same in landscape but half of it in portrait, and
// landscape also moves the left edge by 100. At 30 % portrait, 4800 gives 1440 and 6600 gives 990,
// so with offsets of 200 the edges are 1640 and 1190.
TEST(PrintPageRect, EveryScaleInBothOrientations) {
    // The top has no column, because it is 200 in every case.
    struct Case {
        int scale, landscape;
        int left, right, bottom;
    };
    // A page of 4800 x 6600 printer pixels, offsets 200/200.
    const Case cases[] = {
        {100, 0, 200, 200 + 4800, 200 + 6600 * 10 / 20},
        {100, 1, 300, 300 + 4800, 200 + 6600},
        {30, 0, 200, 1640, 1190},
        {30, 1, 300, 1740, 2180},
        {50, 0, 200, 200 + 2400, 200 + 6600 * 5 / 20},
        {50, 1, 300, 300 + 2400, 200 + 3300},
        {80, 0, 200, 200 + 3840, 200 + 2640},
        {80, 1, 300, 300 + 3840, 200 + 5280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " % landscape " << c.landscape);
        ExpectRect(PrintPageRect(c.scale, c.landscape, "200", "200", 4800, 6600), c.left, 200, c.right, c.bottom);
    }
}

TEST(PrintPageRect, MultipliesBeforeDividing) {
    // 19 x 3 / 10 = 5 and 19 x 3 / 20 = 2, where dividing first would give 3 and 0.
    ExpectRect(PrintPageRect(30, 0, "0", "0", 19, 19), 0, 0, 5, 2);   // 57 / 10, 57 / 20
    // 19 x 5 / 10 = 9 on both axes, where dividing first would give 5. The left edge is 100 from
    // landscape alone.
    ExpectRect(PrintPageRect(50, 1, "0", "0", 19, 19), 100, 0, 109, 9);
}

// An offset is read as leading blanks, a sign and digits, stopping at the first other character.
// So " 12.9mm" gives 12, and "x1", an empty text and null give 0. Negative offsets are kept: -40 +
// 990 = 950.
TEST(PrintPageRect, OffsetsThatAreNotNumbersPrintAtZero) {
    ExpectRect(PrintPageRect(30, 0, "abc", "", 4800, 6600), 0, 0, 1440, 990);
    ExpectRect(PrintPageRect(30, 1, "x1", nullptr, 4800, 6600), 100, 0, 1540, 1980);
    ExpectRect(PrintPageRect(30, 0, " 12.9mm", "-40", 4800, 6600), 12, -40, 1452, 950);
}

// Both the products and the sums exceed 32 bits here, since landscape adds 100 to an offset
// already at the maximum. The results must stop at the limit and not wrap to negative numbers.
TEST(PrintPageRect, HugeOffsetsAndPagesStayWithinTheIntRange) {
    const Page_Rect page = PrintPageRect(100, 1, "2147483647", "2147483647", INT32_MAX, INT32_MAX);
    EXPECT_EQ(page.left, INT32_MAX);
    EXPECT_EQ(page.right, INT32_MAX);
    EXPECT_EQ(page.bottom, INT32_MAX);
}

TEST(StretchPart, AClipInsideTheDestinationDrawsOnlyItsPart) {
    // A 100 x 50 bitmap stretched to 400 x 100 (sx 4, sy 2); the clip keeps 200..300 by 20..60.
    const Page_Rect destination{100, 10, 500, 110};
    const Stretch_Part part = StretchPart(destination, {300, 30, 400, 70}, 100, 50);
    // Fatal, because the other members are worth checking only when there is something to draw.
    ASSERT_TRUE(part.draw);
    EXPECT_EQ(part.left, 300);
    EXPECT_EQ(part.top, 30);
    EXPECT_EQ(part.width, 100);
    EXPECT_EQ(part.height, 40);
    EXPECT_EQ(part.sourceX, 50);       // (300 - 100) / 4
    EXPECT_EQ(part.sourceWidth, 25);   // 100 / 4
    EXPECT_EQ(part.sourceHeight, 20);  // rows 10..30 from the top
    // The clip starts 20 pixels down, which is source row 10, and covers 20 rows. The part
    // therefore ends at row 30 from the top, leaving 20 rows below it.
    EXPECT_EQ(part.sourceY, 50 - 30);  // counted from the bottom row
}

// The scales are uneven, 1440 / 640 = 2.25 and 990 / 480 = 2.0625, yet rounding must not lose a
// row or column of the source.
TEST(StretchPart, TheSameClipDrawsTheWholeBitmap) {
    const Page_Rect page{200, 200, 1640, 1190};
    const Stretch_Part part = StretchPart(page, page, 640, 480);
    ASSERT_TRUE(part.draw);
    EXPECT_EQ(part.left, 200);
    EXPECT_EQ(part.width, 1440);
    EXPECT_EQ(part.height, 990);
    EXPECT_EQ(part.sourceX, 0);
    EXPECT_EQ(part.sourceY, 0);
    EXPECT_EQ(part.sourceWidth, 640);
    EXPECT_EQ(part.sourceHeight, 480);
}

// Right and bottom edges are exclusive, so a clip starting at 100 does not touch a page ending at
// 100. Empty bitmaps and destinations must be refused before a scale is worked out, as it would
// divide by zero.
TEST(StretchPart, NothingToDrawWhenThereIsNoArea) {
    const Page_Rect page{0, 0, 100, 100};
    EXPECT_FALSE(StretchPart(page, {100, 0, 200, 100}, 10, 10).draw);   // clip beside it
    EXPECT_FALSE(StretchPart(page, {50, 50, 50, 80}, 10, 10).draw);     // empty clip
    EXPECT_FALSE(StretchPart(page, page, 0, 10).draw);                  // no bitmap
    EXPECT_FALSE(StretchPart(page, page, 10, -1).draw);
    EXPECT_FALSE(StretchPart({0, 0, 0, 100}, page, 10, 10).draw);       // no destination
    EXPECT_FALSE(StretchPart({0, 100, 100, 0}, page, 10, 10).draw);
}

// The product of planes and bits is rounded up to 1, 4, 8 or 24: 1 x 2 gives 4 and 1 x 15 gives
// 24. Nothing goes above 24, so 32 gives 24 too, and a product of 0 counts as 1.
TEST(DibLayout, BitCountFollowsPlanesTimesBits) {
    const int cases[][3] = {{1, 1, 1}, {1, 0, 1}, {4, 1, 4}, {1, 2, 4}, {1, 4, 4}, {2, 4, 8},
                            {1, 8, 8}, {1, 15, 24}, {1, 16, 24}, {1, 24, 24}, {1, 32, 24}};
    for (const auto& c : cases) EXPECT_EQ(DibBitCountFor(c[0], c[1]), c[2]) << c[0] << " x " << c[1];
}

TEST(DibLayout, RowsAndTablesAtEveryBitCount) {
    struct Case {
        int bits, width;
        int64_t row;
        uint64_t table;
    };
    // Rows are padded to a multiple of four bytes: 33 pixels of 1 bit need 8 bytes, and 5 pixels
    // of 24 bits need 15, padded to 16. A table entry takes four bytes, so 16 colours need 64.
    const Case cases[] = {
        {1, 1, 4, 8},     {1, 32, 4, 8},     {1, 33, 8, 8},
        {4, 7, 4, 64},    {4, 9, 8, 64},
        {8, 3, 4, 1024},  {8, 5, 8, 1024},
        {24, 1, 4, 0},    {24, 5, 16, 0},    {24, 1024, 3072, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width);
        EXPECT_EQ(DibRowBytes(c.bits, c.width), c.row);
        EXPECT_EQ(DibTableBytes(c.bits, 0), c.table);
    }
    EXPECT_EQ(DibRowBytes(24, 0), 0);
    // The row has 2,400,000,000 bits, more than a signed 32-bit integer can hold.
    EXPECT_EQ(DibRowBytes(24, 100000000), int64_t{300000000});   // beyond 32-bit products
}

// A stated number of used colours wins, even at 24 bits. With 0 the bit count decides: 2, 16 or
// 256 entries up to 8 bits, none above.
TEST(DibLayout, ColoursUsedComeFirst) {
    EXPECT_EQ(DibTableEntries(8, 20), 20u);
    EXPECT_EQ(DibTableBytes(8, 20), 80u);
    EXPECT_EQ(DibTableEntries(24, 3), 3u);
    EXPECT_EQ(DibTableEntries(1, 0), 2u);
    EXPECT_EQ(DibTableEntries(4, 0), 16u);
    EXPECT_EQ(DibTableEntries(8, 0), 256u);
    EXPECT_EQ(DibTableEntries(16, 0), 0u);
}

TEST(DibLayout, ImageSizeFallsBackToRowsTimesRowBytes) {
    // A stated size is taken as it is, although rows times row bytes would give 112.
    EXPECT_EQ(DibImageBytes(1234, 24, 5, 7), 1234u);
    EXPECT_EQ(DibImageBytes(0, 24, 5, 7), 7u * 16);
    EXPECT_EQ(DibImageBytes(0, 8, 5, -7), 7u * 8);   // a top-down height counts its rows too
    EXPECT_EQ(DibImageBytes(0, 1, 1920, 1080), 1080u * 240);
}

// Blanks after a comma are skipped, so a field of only blanks comes out empty. Missing fields are
// empty as well, and anything after a third comma is dropped.
TEST(PrinterDevice, FieldsSplitAtCommasWithBlanksSkipped) {
    struct Case {
        const char* device;
        const char* name;
        const char* driver;
        const char* port;
    };
    const Case cases[] = {
        {"Office Laser,winspool,LPT1:", "Office Laser", "winspool", "LPT1:"},
        {"Office Laser,  winspool,   LPT1:", "Office Laser", "winspool", "LPT1:"},
        {"Office Laser, winspool", "Office Laser", "winspool", ""},
        {"Office Laser", "Office Laser", "", ""},
        {"", "", "", ""},
        {",,", "", "", ""},
        {"A, , C", "A", "", "C"},
        {"A,B,C,D", "A", "B", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const Printer_Description printer = SplitPrinterDevice(c.device);
        EXPECT_STREQ(printer.name, c.name);
        EXPECT_STREQ(printer.driver, c.driver);
        EXPECT_STREQ(printer.port, c.port);
    }
    const Printer_Description none = SplitPrinterDevice(nullptr);
    EXPECT_STREQ(none.name, "");
}

TEST(PrinterDevice, OnlyTheFirstEightyCharactersAreLookedAt) {
    // 78 characters and the comma make 79, which leaves room for just one character of the driver.
    const std::string name(78, 'n');
    const Printer_Description printer = SplitPrinterDevice((name + ",driver,port").c_str());
    EXPECT_EQ(std::string(printer.name), name);
    EXPECT_STREQ(printer.driver, "d");   // the 80th character; the rest is not looked at
    EXPECT_STREQ(printer.port, "");
    const std::string longName(200, 'x');
    // The name must hold all 80 characters plus a terminator.
    EXPECT_EQ(std::string(SplitPrinterDevice(longName.c_str()).name), longName.substr(0, 80));
}

TEST(ColourCounts, ThePaletteTakesOneToTwoHundredFiftySixEntries) {
    struct Case {
        const char* typed;
        int entries;
    };
    const Case cases[] = {{"-5", 1}, {"0", 1}, {"", 1}, {"abc", 1}, {"1", 1}, {"16", 16},
                          {"256", 256}, {"257", 256}, {"65536", 256}, {"999999999", 256},
                          {"-999999999", 1}};
    // The typed number is limited to 1 to 256, and text without a number counts as 0 and so gives
    // 1.
    for (const auto& c : cases) EXPECT_EQ(CapturePaletteEntries(c.typed, 11), c.entries) << c.typed;

    char unterminated[4];
    std::memcpy(unterminated, "1234", 4);   // read no further than the field
    // The size passed is the only thing that ends the reading here. 1234 is then limited to 256.
    EXPECT_EQ(CapturePaletteEntries(unterminated, sizeof unterminated), 256);
    EXPECT_EQ(CapturePaletteEntries(nullptr, 11), 1);
}

// The count is 2 to the power of planes x bits. 32 bits already exceed a 32-bit integer, and 2 x
// 32 would exceed 64 bits, so such products give the largest count instead.
TEST(ColourCounts, TheDisplayCountIsTakenInSixtyFourBits) {
    EXPECT_EQ(DisplayColourCountOf(1, 8), 256);
    EXPECT_EQ(DisplayColourCountOf(1, 16), 65536);
    EXPECT_EQ(DisplayColourCountOf(1, 24), 16777216);
    EXPECT_EQ(DisplayColourCountOf(1, 32), int64_t{4294967296});
    EXPECT_EQ(DisplayColourCountOf(1, 0), 1);
    EXPECT_EQ(DisplayColourCountOf(2, 32), Largest_Colour_Count);

    char field[11];
    // Filled with letters, so the comparison succeeds only if the writer adds its own terminator.
    // Eleven bytes hold the ten digits of the largest count exactly.
    std::memset(field, 'x', sizeof field);
    WriteColourCountText(DisplayColourCountOf(1, 32), field, sizeof field);
    EXPECT_STREQ(field, "4294967296");
    WriteColourCountText(DisplayColourCountOf(4, 32), field, sizeof field);
    EXPECT_STREQ(field, "9999999999");
    char small[6];
    WriteColourCountText(DisplayColourCountOf(1, 24), small, sizeof small);
    // A field that is too small keeps the leading digits: six bytes hold five of the eight in
    // 16777216, and the terminator.
    EXPECT_STREQ(small, "16777");
}

}  // namespace

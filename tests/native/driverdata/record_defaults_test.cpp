// Default fillers of the driver record and the project settings tail, checked at the file
// offsets: what they write, what they copy from the settings in force, what they leave.
#include <gtest/gtest.h>

#include <vector>

#include "record_test_support.h"

namespace {

// Runs the two default fillers over memory that holds the pattern byte and then reads the result
// back by offset, so a field that moved, was missed or was written too widely shows up as a wrong
// byte. ExpectPatternExactlyIn settles which bytes were touched, and the value helpers then
// compare what was written. The tests of the defaults need the globals at their start-up values,
// while the snapshot tests change the globals first and call the filler afterwards. A
// Globals_Guard opens every test because those globals outlive it.
struct Byte_Range {
    size_t offset;
    size_t size;
};

// Every byte still holding the pattern must lie in one of the ranges, and every byte of
// the ranges must still hold it.
void ExpectPatternExactlyIn(const void* record, size_t size, const std::vector<Byte_Range>& kept) {
    // One flag per byte of the record. The ranges index it without a bounds check, so each must
    // end at or before size; {1308, 11} marks bytes 1308 to 1318.
    std::vector<bool> inKept(size, false);
    for (const Byte_Range& range : kept)
        for (size_t i = 0; i < range.size; ++i) inKept[range.offset + i] = true;
    const auto* bytes = static_cast<const unsigned char*>(record);
    int mismatches = 0;
    // Five mismatches end the scan, since one misplaced block could otherwise report thousands of
    // bytes.
    for (size_t i = 0; i < size && mismatches < 5; ++i) {
        // The comparison works both ways: a kept byte that changed and an unlisted byte that did
        // not are both failures. A filler that wrote the value 0xA5 itself would look like one
        // that wrote nothing.
        if ((bytes[i] == Pattern) != inKept[i]) {
            ADD_FAILURE() << "byte " << i << (inKept[i] ? " was overwritten" : " was not written");
            ++mismatches;
        }
    }
}

struct Text_Default {
    size_t offset;
    size_t size;
    const char* text;
};

struct Int_Default {
    size_t offset;
    int32_t value;
};

// TextAt stops at the first zero, so bytes behind the terminator are not compared here. The
// pattern check covers them: for "0.0" in the 11 bytes at 1024, bytes 1028 to 1034 must have been
// overwritten too.
void ExpectTexts(const void* record, const std::vector<Text_Default>& texts) {
    for (const Text_Default& t : texts) EXPECT_EQ(TextAt(record, t.offset, t.size), t.text) << "at " << t.offset;
}

void ExpectInts(const void* record, const std::vector<Int_Default>& ints) {
    for (const Int_Default& d : ints) EXPECT_EQ(ValueAt<int32_t>(record, d.offset), d.value) << "at " << d.offset;
}

// Equality is exact, which suits the values passed in (90, 0 and 1), as a float holds them without
// rounding. The first difference ends the check, so a wrong curve gives one failure instead of
// 131072.
void ExpectFloats(const void* record, size_t offset, size_t count, float value) {
    for (size_t i = 0; i < count; ++i) {
        const float actual = ValueAt<float>(record, offset + 4 * i);
        if (actual != value) {
            ADD_FAILURE() << "float " << i << " at " << offset << " is " << actual << ", not " << value;
            return;
        }
    }
}

void ExpectZeroBytes(const void* record, const Byte_Range& range) {
    const auto* bytes = static_cast<const unsigned char*>(record) + range.offset;
    for (size_t i = 0; i < range.size; ++i) {
        if (bytes[i] != 0) {
            ADD_FAILURE() << "byte " << range.offset + i << " is not zero";
            return;
        }
    }
}

TEST(InitDriverRecord, WritesEveryDefaultAndLeavesReservedAndBaffleWords) {
    Globals_Guard guard;
    auto record = PatternRecord<Driver_Record>();
    EXPECT_EQ(InitDriverRecord(record.get()), 0);
    const Driver_Record* r = record.get();

    // Three kinds of bytes stay untouched: gaps that bring the next field to its offset, such as
    // 1513 to 1515 before the floats at 1516; larger reserved stretches such as 10 to 1023; and
    // fields that the filler leaves alone, namely the text at 1308 and the baffle words at 2149332
    // and 2149512.
    ExpectPatternExactlyIn(r, sizeof(Driver_Record),
                           {{10, 1014}, {1308, 11}, {1513, 3}, {2148498, 2}, {2148681, 3}, {2148918, 2},
                            {2148962, 2}, {2149072, 220}, {2149325, 3}, {2149332, 16}, {2149511, 1},
                            {2149512, 80}, {2149592, 12}, {2149658, 2}, {2149740, 160}});

    // All ten header bytes are characters with no terminator behind them, so the string is built
    // with an explicit length.
    EXPECT_EQ(std::string(r->Driver_Header, 10), "##########");
    ExpectTexts(r, {{1024, 11, "0.0"}, {1035, 11, "0.0"}, {1046, 11, "0.0"}, {1057, 11, "0.0"},
                    {1068, 11, "0.0"}, {1079, 11, "60.0"}, {1090, 11, "0.0"}, {1101, 11, "90.0"},
                    {1112, 11, "0.0"}, {1123, 11, "0.0"}, {1134, 11, "25.0"}, {1145, 11, "0.0"},
                    {1156, 11, "0.0"}, {1167, 11, "0.0"}, {1178, 11, "0.0"}, {1189, 11, "0.0"},
                    {1200, 11, "0.0"}, {1211, 11, "0.0"}, {1222, 11, "1.00"},
                    {1233, 11, "0.280"}, {1244, 11, "1.280"}, {1255, 11, "0.00393"}, {1266, 20, "Alnico 5"},
                    {1286, 11, "8.0"}, {1297, 11, "1.0"}, {1319, 11, "0.0"}, {1330, 11, "0.0"},
                    {1341, 11, "0.0"}, {1352, 11, "0.0"}, {1363, 20, "Woofer"},
                    {1383, 20, " "}, {1403, 11, "48.0"}, {1414, 11, "2650.0"}, {1425, 11, "24.0"},
                    {1436, 11, "10.00"}, {1447, 11, "-3.20"}, {1458, 11, "10000.0"}, {1469, 11, "0.0"},
                    {1480, 11, "5.10"}, {1491, 11, "0.0"}, {1502, 11, "0.0"}});
    // Eight curves lie back to back: 3100 floats take 12400 bytes, so the one at 1516 ends at
    // 13916, where the next begins. The same four start values repeat for the 131072-float curves
    // from 51116 on.
    ExpectFloats(r, 1516, 3100, 90.0f);
    ExpectFloats(r, 13916, 3100, 0.0f);
    ExpectFloats(r, 26316, 3100, 1.0f);
    ExpectFloats(r, 38716, 3100, 0.0f);
    ExpectFloats(r, 51116, 131072, 90.0f);
    ExpectFloats(r, 575404, 131072, 0.0f);
    ExpectFloats(r, 1099692, 131072, 1.0f);
    ExpectFloats(r, 1623980, 131072, 0.0f);

    // dr, enclosure, plot settings.
    ExpectInts(r, {{2148268, 0}, {2148272, 0}, {2148276, 1}, {2148280, 1}, {2148376, 0}, {2148380, 0},
                   {2148384, 0}, {2148572, 0}, {2148920, 1}, {2148924, 1}, {2148928, 1}, {2148932, 0},
                   {2148936, 0}, {2148964, 3}, {2148968, 6}});
    EXPECT_EQ(ValueAt<float>(r, 2148284), 1.0f);
    EXPECT_EQ(ValueAt<float>(r, 2148500), 100.0f);
    ExpectTexts(r, {{2148288, 20, "0.00"}, {2148388, 11, "80.0"}, {2148399, 11, "80.0"}, {2148410, 11, "22.5"},
                    {2148421, 11, "22.5"}, {2148432, 11, "22.5"}, {2148443, 11, "55.0"}, {2148454, 11, "55.0"},
                    {2148465, 11, "22.5"}, {2148476, 11, "55.0"}, {2148487, 11, "55.0"}, {2148508, 20, "0.0"},
                    {2148764, 11, "90"}, {2148775, 11, "5"}, {2148786, 11, "1.0"}, {2148797, 11, "10"},
                    {2148808, 11, "0.5"}, {2148819, 11, "2"}, {2148830, 11, "1"}, {2148841, 11, "1"},
                    {2148852, 11, "0"}, {2148863, 11, "1"}, {2148874, 11, "2"}, {2148885, 11, "50"},
                    {2148896, 11, "0.2"}, {2148907, 11, "60.00"}, {2148940, 11, "10.00"}, {2148951, 11, "1.0"},
                    {2148972, 20, "0.00"}});
    // The spare numbers of every block are zero.
    for (const Byte_Range& spare : {Byte_Range{2148308, 68}, Byte_Range{2148504, 4}, Byte_Range{2148528, 44},
                                    Byte_Range{2148576, 32}, Byte_Range{2148684, 80}, Byte_Range{2148992, 80},
                                    Byte_Range{2149660, 40}, Byte_Range{4251168, 80}})
        ExpectZeroBytes(r, spare);

    // Print and measurement snapshots with the start-up settings.
    ExpectTexts(r, {{2148608, 12, "80 %"}, {2148628, 11, "200"}, {2148639, 11, "200"}, {2148650, 11, "65536"},
                    {2148661, 20, "0.00"}, {2149292, 11, "1000.0"}, {2149303, 11, "100.0"},
                    {2149314, 11, "1000.0"}, {2149348, 11, "180.0"}, {2149359, 11, "0.00"},
                    {2149370, 11, "6.10"}, {2149381, 11, "5.00"}, {2149392, 11, "4.00"}, {2149403, 11, "0.0"},
                    {2149414, 11, "0.0"}, {2149425, 11, "500.0"}, {2149436, 11, "121"}, {2149447, 11, "131"},
                    {2149458, 11, "151"}, {2149469, 11, "161"}, {2149480, 11, "0.0"}, {2149491, 20, "0.0"},
                    {2149616, 11, "30000"}, {2149627, 11, "0.0"}, {2149638, 20, "0.0"}});
    ExpectInts(r, {{2148620, 80}, {2148624, 0}, {2149328, 10}, {2149604, 2}, {2149608, 2}, {2149612, 1}});
    // Word 6, at 2149700 + 4 * 6 = 2149724, is the copy of Complex_Smoothing_Index, as the next
    // test shows by setting it to 8.
    const int32_t words[10] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ValueAt<int32_t>(r, 2149700 + 4 * i), words[i]) << "word " << i;

    // Calibration copies, file texts and the closing spare text.
    ExpectFloats(r, 2149900, 2 * 2 * 131072, 0.0f);
    ExpectTexts(r, {{4247052, 2048, ""}, {4249100, 2048, ""}, {4251148, 20, "0.0"}});
}

TEST(InitDriverRecord, SnapshotsTakeTheSettingsInForce) {
    Globals_Guard guard;
    // The copied values set here differ from the start-up ones expected in the test above, so a
    // filler that wrote constants instead of reading the globals would fail.
    Plot_Start_Freq_Index = 1;
    Plot_Stop_Freq_Index = 7;
    SX_Buffer_Size = 3;
    Print_Scale_Percent = 30;
    Print_Landscape = 1;
    std::strcpy(Print_Scale_Text, "30 %");
    std::strcpy(Print_Offset_X, "123");
    std::strcpy(Print_Offset_Y, "456");
    std::strcpy(Print_Colour_Count, "256");
    std::strcpy(Mls_Spare_Texts_0[0], "first");
    // This text has no copy in the record: the three 11-byte slots from 2149292 take entries 0, 2
    // and 3, so "third" lands at 2149303.
    std::strcpy(Mls_Spare_Texts_0[1], "second");
    std::strcpy(Mls_Spare_Texts_0[2], "third");
    std::strcpy(Mls_Spare_Texts_0[3], "fourth");
    Mls_Output_Level = 55;
    std::strcpy(Mls_Spare_Texts_1[5], "9.9");
    std::strcpy(Add_Db_To_Spl_Text, "3.5");
    std::strcpy(Merge_Frequency_Text, "750.0");
    std::strcpy(Mls_Spare_Texts_2[0], "7");
    Mls_Length_Index = 5;
    Spl_Smoothing_Index = 4;
    Mls_Window_Type = 7;
    std::strcpy(Mls_Window_Width_Text, "1234");
    std::strcpy(Pulse_Delay_Text, "0.5");
    Complex_Smoothing_Index = 8;

    auto record = PatternRecord<Driver_Record>();
    InitDriverRecord(record.get());
    const Driver_Record* r = record.get();

    ExpectInts(r, {{2148280, 3}, {2148620, 30}, {2148624, 1}, {2148964, 1}, {2148968, 7}, {2149328, 55},
                   {2149604, 5}, {2149608, 4}, {2149612, 7}, {2149724, 8}});
    ExpectTexts(r, {{2148608, 12, "30 %"}, {2148628, 11, "123"}, {2148639, 11, "456"}, {2148650, 11, "256"},
                    {2149292, 11, "first"}, {2149303, 11, "third"}, {2149314, 11, "fourth"},
                    {2149403, 11, "9.9"}, {2149414, 11, "3.5"}, {2149425, 11, "750.0"}, {2149436, 11, "7"}, {2149616, 11, "1234"},
                    {2149627, 11, "0.5"}});
}

TEST(InitDriverRecord, CutsAnOverlongSourceTextToItsField) {
    Globals_Guard guard;
    std::memset(Print_Scale_Text, 'x', sizeof Print_Scale_Text);   // no terminator at all
    auto record = PatternRecord<Driver_Record>();
    InitDriverRecord(record.get());
    // The 12-byte field takes eleven characters and a terminator; without the terminator TextAt
    // would return twelve.
    EXPECT_EQ(TextAt(record.get(), 2148608, 12), std::string(11, 'x'));
    EXPECT_EQ(ValueAt<int32_t>(record.get(), 2148620), 80);   // the next field is intact
}

TEST(InitProjectSettings, WritesTheTailDefaultsAndLeavesPathAndReservedWords) {
    Globals_Guard guard;
    auto record = PatternProjectRecord();
    EXPECT_EQ(InitProjectSettings(record.get()), 0);
    const Project_Settings_Tail* t = &record->tail;

    std::vector<Byte_Range> kept = {{0, 2048}, {2048, 3180}, {5276, 4}, {5296, 8}};
    // Each of the 32 window entries takes 32 bytes, and the filler writes just the first two
    // words: entry 0 keeps bytes 5856 to 5879, and entry 1 starts at 5880.
    for (size_t o = 0; o < 32; ++o) kept.push_back({5848 + 32 * o + 8, 24});
    // Zeroed runs are sampled below by their first and last word, as with 5308 and 5332. For the
    // words between, this check shows that they were overwritten but not with what.
    ExpectPatternExactlyIn(t, sizeof *t, kept);

    // Live fields, reserved words with a value, and the moved fields at their start-up values.
    ExpectInts(t, {{5228, 0}, {5232, 0}, {5236, 0}, {5240, 0}, {5244, 1}, {5248, 0}, {5252, 0}, {5256, 1},
                   {5260, 9}, {5264, 0}, {5268, 0}, {5272, 0}, {5280, 1}, {5284, 0}, {5288, 1}, {5292, 1},
                   {5304, 0}, {5308, 0}, {5332, 0}, {5336, 0}, {5340, 0}, {5344, 0}, {5364, 0}, {5768, 1},
                   {5772, 0}, {5776, 0}, {5780, 0}, {5784, 0}, {5804, 0}, {5812, 0}, {5844, 0}});
    EXPECT_EQ(ValueAt<float>(t, 5808), 0.5f);

    const char* hotkeys[20] = {"3", "4", "5", "6", "7", "8", "9", "10", "1", "2",
                               "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"};
    for (size_t k = 0; k < 20; ++k) EXPECT_EQ(TextAt(t, 5368 + 20 * k, 20), hotkeys[k]) << "slot " << k;

    for (size_t o = 0; o < 32; ++o) {
        // Word 0 of entry 17 lies at 5848 + 32 * 17 = 6392 and holds Ir_Opt_Method, which starts
        // at 0, instead of the 256 of its neighbours.
        EXPECT_EQ(ValueAt<int32_t>(t, 5848 + 32 * o), o == 17 ? 0 : 256) << "entry " << o;
        EXPECT_EQ(ValueAt<int32_t>(t, 5848 + 32 * o + 4), 6) << "entry " << o;
    }
}

TEST(InitProjectSettings, MovedFieldsTakeTheirWorkingVariables) {
    Globals_Guard guard;
    // Again the values differ from the start-up ones; Lp_Wide_Window, Output_Layout and
    // Sample_24Bit_Flag are set to 0 because they start at 1.
    Bass_Mode = 3;
    Lp_Wide_Window = 0;
    Inputs_Mode = 2;
    Output_Layout = 0;
    Sample_24Bit_Flag = 0;
    Preferred_Capture_Device = 4;
    Preferred_Render_Device = 5;
    Spare_Device_Int = 6;
    SX_Buffer_Size = 2;
    Ir_Opt_Method = 1;

    auto record = PatternProjectRecord();
    InitProjectSettings(record.get());
    const Project_Settings_Tail* t = &record->tail;
    ExpectInts(t, {{5272, 3}, {5280, 0}, {5284, 2}, {5288, 0}, {5292, 0}, {5304, 4}, {5336, 5}, {5340, 6},
                   {5768, 2}, {6392, 1}});
    // Ir_Opt_Method and the window settings of its neighbours do not overwrite each other.
    ExpectInts(t, {{6396, 6}, {5848 + 32 * 16, 256}, {5848 + 32 * 18, 256}});
}

}  // namespace

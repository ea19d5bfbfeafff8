// Driver files: the checked read with its repair of values that are not numbers, the save
// through a temporary file, and the exchange of the baffle model with the record's
// Baffle_State words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "damaged_values.h"
#include "driver_file_records.h"

namespace {

// A driver file is the bare record, so its length is the record's size. Resizing a field changes
// this number and the file format with it.
constexpr size_t Driver_Bytes = sizeof(Driver_Record);

// Compares raw memory, padding included, so T must be trivially copyable. It is stricter than ==:
// 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The fixture owns the records, the baffle model and the curves, and Work() hands out the
// addresses of the driver and spare pointers. A successful read or save therefore changes which
// record driver points to: go through driver again after each call and don't keep an older pointer
// to its fields.
class DriverFile : public ::testing::Test, protected Driver_File_Records {
protected:
    void SetUp() override {
        // Messages are recorded instead of shown, so a refusal can be checked by its text and the
        // run doesn't stop at a dialog.
        RecordMessageBoxes();
        InitDriverRecord(driver);
        // Curves and texts that differ from bin to bin, so a shifted or partial copy shows.
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            driver->Lin_Spl[i] = 60.0f + 0.001f * i;
            driver->Lin_Phase[i] = -180.0f + 0.002f * i;
            driver->Lin_Hbt_Im[i] = std::sin(0.01f * i);
        }
        for (int i = 0; i < Log_Grid_Points; ++i) driver->Log_Spl[i] = 70.0f + 0.01f * i;
        SetText(driver->Param_Text_1308, "");   // the one text the defaults leave alone
        SetText(driver->Efficiency_Text, "88.5");
        // The highest index the read takes: RefusedReadsChangeNothing shows 3 refused.
        driver->dr.Sampling = 2;
        driver->Driver_Mode = 1;

        SetUpBaffle(*baffle);
        // These two counts are globals outside the baffle model, yet they travel in the file with
        // it. They differ by two so that a mix-up between them shows.
        Edge_Element_Count = 160;
        Baffle_Segment_Count = 158;
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            // The four periods 7, 11, 5 and 3 keep the curves apart. At bin 8 mike holds {0.5, 8}
            // and preamp {-0.75, 4}, so exchanged curves or exchanged halves of a pair are
            // noticed.
            mike[i] = {0.5f * (i % 7), 1.0f * (i % 11)};
            preamp[i] = {-0.25f * (i % 5), 2.0f * (i % 3)};
        }
    }
    // Runs even when an ASSERT leaves the test early, so a read limit or the recording of messages
    // doesn't reach the next test.
    void TearDown() override {
        SetRecordReadLimit(-1);
        SetMessageBoxFunction(nullptr);
    }

    // A closed five-node outline with a sixth node beyond what the file keeps, both drivers
    // placed, positions off the whole grid units.
    static void SetUpBaffle(Baffle_Record& b) {
        // Clears padding and unused nodes too; the tests compare whole models byte by byte, and
        // stray bytes would make that meaningless.
        std::memset(&b, 0, sizeof b);
        const Baffle_Node nodes[7] = {{0, 0}, {60, 0}, {70, 40}, {60, 90}, {0, 90}, {-5, 45}, {0, 0}};
        for (int i = 0; i < 7; ++i) b.Baffle_Nodes[i] = nodes[i];
        // The count is 6 although seven nodes are filled: the seventh repeats the first and closes
        // the outline.
        b.Baffle_Node_Count = 6;
        b.Baffle_Closed_Flag = Baffle_Outline_Closed;
        b.Baffle_Driver_Slots[0] = {30.7f, 45.2f, 1};
        b.Baffle_Driver_Slots[1] = {0.4f, 50.9f, 1};
        b.Baffle_Driver_Slots[2] = {12.0f, 0.0f, 0};
        b.Baffle_Driver_Slots[3] = {99.99f, 115.5f, 1};
        b.Baffle_Mic_Position = {0.9f, 44.0f};
        SetText(b.Baffle_Raster_Text, "1.0");
        // Add and 5 differ from the Move and 1 that a read leaves behind, so
        // ReadRestoresTheBaffleWordsAsTheFileKeepsThem can see the reset.
        b.Baffle_Edit_Mode = Baffle_Mode_Add;
        b.Baffle_Insert_Index = 5;
    }

};

// Positions the read would raise (below 1.0 outside driver 1) are kept out of this one.
TEST_F(DriverFile, SaveReadSaveIsByteIdentical) {
    Plot_Start_Freq_Index = 2;
    Plot_Stop_Freq_Index = 7;
    // Replaces the three positions that would not survive a round trip. The x of slot 2, for
    // instance, is 0.4: the first save would write 0, the read would raise it to 1.0, and the
    // second save would write 1, so the files would differ.
    const auto setBaffle = [](Baffle_Record& b) {
        SetUpBaffle(b);
        b.Baffle_Driver_Slots[1].x = 3.0f;
        b.Baffle_Driver_Slots[2].y = 1.0f;
        b.Baffle_Mic_Position.x = 2.0f;
    };
    setBaffle(*baffle);
    const std::string first = folder.File("Woofer.WFR");
    const std::string second = folder.File("Again.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, first.c_str(), Work()), 1);
    // A literal and not Driver_Bytes, so that a record whose size has changed fails here instead
    // of moving the expectation along with it.
    EXPECT_EQ(std::filesystem::file_size(first), 4251248u);
    // Copied after the save, because the save fills in plot range, calibration and baffle words
    // and makes that record the current one.
    const auto saved = std::make_unique<Driver_Record>(*driver);

    // Another driver in memory; the read must bring back every byte of the file.
    InitDriverRecord(driver);
    setBaffle(*baffle);
    ASSERT_EQ(LoadDriverFile(nullptr, first.c_str(), Work()), 1);
    EXPECT_TRUE(SameBytes(*driver, *saved));
    ASSERT_EQ(StoreDriverFile(nullptr, second.c_str(), Work()), 1);
    EXPECT_TRUE(SameFileBytes(first, second));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(folder.EntryCount(), 2u) << "no temporary file stays behind";
}

// The save collects values that live outside the record, namely the plot indices, both calibration
// curves, the baffle model and the edge counts, and writes them into the record that becomes
// current. The test checks these fields in memory first and then compares the file with the whole
// record.
TEST_F(DriverFile, SaveBringsTheRecordUpToDate) {
    Plot_Start_Freq_Index = 1;
    Plot_Stop_Freq_Index = 5;
    const std::string path = folder.File("Tweeter.TWE");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);

    EXPECT_EQ(driver->Saved_Plot_Start_Index, 1);
    EXPECT_EQ(driver->Saved_Plot_Stop_Index, 5);
    EXPECT_EQ(std::memcmp(driver->Mike_Cal_Copy, mike.data(), sizeof driver->Mike_Cal_Copy), 0);
    EXPECT_EQ(std::memcmp(driver->Preamp_Cal_Copy, preamp.data(), sizeof driver->Preamp_Cal_Copy), 0);
    // Five nodes as x, y pairs; the sixth node at (-5, 45) has no place in the file.
    const float nodes[10] = {0, 0, 60, 0, 70, 40, 60, 90, 0, 90};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(driver->Baffle_State_Nodes[i], nodes[i]) << i;
    // Four driver slots and then the microphone, as x, y pairs cut to whole units, not rounded:
    // 99.99 becomes 99 and the microphone's 0.9 becomes 0.
    const int32_t positions[10] = {30, 45, 0, 50, 12, 0, 99, 115, 0, 44};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(driver->Baffle_State_Positions[i], positions[i]) << i;
    // The count stays 6 even though five nodes are stored.
    EXPECT_EQ(driver->Baffle_State_Node_Count, 6);
    EXPECT_EQ(driver->Baffle_State_Edge_Element_Count, 160);
    EXPECT_EQ(driver->Baffle_State_Segment_Count, 158);
    EXPECT_EQ(driver->Baffle_State_Closed_Flag, 2.0f);

    // The file is the record as brought up to date.
    const auto file = ReadBytes(path, 0, Driver_Bytes);
    // Must stop the test on a short file, since the comparison below reads Driver_Bytes from the
    // vector.
    ASSERT_EQ(file.size(), Driver_Bytes);
    EXPECT_EQ(std::memcmp(file.data(), driver, Driver_Bytes), 0);
}

// Saves, overwrites the model and the edge counts, and loads again. What returns is the reduced
// form the file holds, not the model as it was before the save.
TEST_F(DriverFile, ReadRestoresTheBaffleWordsAsTheFileKeepsThem) {
    baffle->Baffle_Driver_Slots[0].placed = 0;
    const std::string path = folder.File("Midrange.MRD");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_EQ(baffle->Baffle_Driver_Slots[0].placed, 1) << "the save places driver 1";

    // Changed after the save: nodes beyond the fifth, counts, modes and positions.
    baffle->Baffle_Nodes[5] = {11, 12};
    baffle->Baffle_Nodes[6] = {13, 14};
    baffle->Baffle_Node_Count = 2;
    baffle->Baffle_Closed_Flag = 0;
    baffle->Baffle_Driver_Slots[1] = {77.0f, 77.0f, 1};
    Edge_Element_Count = 0;
    Baffle_Segment_Count = 0;
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);

    const Baffle_Node first[5] = {{0, 0}, {60, 0}, {70, 40}, {60, 90}, {0, 90}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(baffle->Baffle_Nodes[i].x, first[i].x) << i;
        EXPECT_EQ(baffle->Baffle_Nodes[i].y, first[i].y) << i;
    }
    EXPECT_EQ(baffle->Baffle_Nodes[5].x, 11) << "nodes after the fifth keep what the model held";
    EXPECT_EQ(baffle->Baffle_Nodes[6].y, 14);
    EXPECT_EQ(baffle->Baffle_Node_Count, 6);
    EXPECT_EQ(baffle->Baffle_Closed_Flag, Baffle_Outline_Closed);
    EXPECT_EQ(Edge_Element_Count, 160);
    EXPECT_EQ(Baffle_Segment_Count, 158);
    // Loading also resets the editing state: the fixture had Add and 5, and the model comes back
    // with Move and 1.
    EXPECT_EQ(baffle->Baffle_Edit_Mode, Baffle_Mode_Move);
    EXPECT_EQ(baffle->Baffle_Insert_Index, 1);

    // Whole grid units; below 1.0 raised to 1.0 except for driver 1; only driver 1 placed.
    const struct { float x, y; int placed; } slots[4] = {
        {30.0f, 45.0f, 1}, {1.0f, 50.0f, 0}, {12.0f, 1.0f, 0}, {99.0f, 115.0f, 0}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("driver slot " + std::to_string(s + 1));
        EXPECT_EQ(baffle->Baffle_Driver_Slots[s].x, slots[s].x);
        EXPECT_EQ(baffle->Baffle_Driver_Slots[s].y, slots[s].y);
        EXPECT_EQ(baffle->Baffle_Driver_Slots[s].placed, slots[s].placed);
    }
    // 0.9 was stored as 0, and the read raises it to 1.0 like the positions of drivers 2 to 4.
    EXPECT_EQ(baffle->Baffle_Mic_Position.x, 1.0f);
    EXPECT_EQ(baffle->Baffle_Mic_Position.y, 44.0f);
}

// Slots 1 and 2 start with the same x of 0.4 and both are stored as 0. Only the read tells them
// apart: driver 1 keeps 0, driver 2 is raised to 1.0.
TEST_F(DriverFile, DriverOneBelowOneGridUnitComesBackAsZero) {
    baffle->Baffle_Driver_Slots[0].x = 0.4f;
    baffle->Baffle_Driver_Slots[1].x = 0.4f;
    const std::string path = folder.File("Sub.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_EQ(driver->Baffle_State_Positions[0], 0);
    EXPECT_EQ(driver->Baffle_State_Positions[2], 0);
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_EQ(baffle->Baffle_Driver_Slots[0].x, 0.0f);
    EXPECT_EQ(baffle->Baffle_Driver_Slots[1].x, 1.0f);
}

// The curves in force belong to the session and the copies to the file. A read fills the record's
// copies and leaves the session's curves alone; the next save replaces the copies with the curves
// in force.
TEST_F(DriverFile, ReadingKeepsTheCalibrationInForceAndSavingWritesIt) {
    const std::string path = folder.File("Calibrated.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);

    // In a later session other calibration curves are in force.
    std::vector<Cal_Pair> mikeNow(Bin_Axis_Size, Cal_Pair{3.0f, -3.0f});
    std::vector<Cal_Pair> preampNow(Bin_Axis_Size, Cal_Pair{-1.0f, 1.0f});
    const std::vector<Cal_Pair> mikeBefore = mikeNow;
    // A copy of the work structure with other curves. It still holds the addresses of the
    // fixture's driver and spare, so swaps made through it reach the fixture.
    Driver_File_Work now = Work();
    now.mikeCal = mikeNow.data();
    now.preampCal = preampNow.data();
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), now), 1);
    EXPECT_EQ(std::memcmp(mikeNow.data(), mikeBefore.data(), sizeof(Cal_Pair) * Bin_Axis_Size), 0);
    EXPECT_EQ(std::memcmp(driver->Mike_Cal_Copy, mike.data(), sizeof driver->Mike_Cal_Copy), 0)
        << "the record keeps the file's copies";

    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), now), 1);
    // Both copies are read in one piece, which relies on Preamp_Cal_Copy lying directly behind
    // Mike_Cal_Copy in the record.
    const auto copies = ReadBytes(path, offsetof(Driver_Record, Mike_Cal_Copy), 2 * sizeof driver->Mike_Cal_Copy);
    ASSERT_EQ(copies.size(), 2 * sizeof driver->Mike_Cal_Copy);
    EXPECT_EQ(std::memcmp(copies.data(), mikeNow.data(), sizeof driver->Mike_Cal_Copy), 0);
    EXPECT_EQ(std::memcmp(copies.data() + sizeof driver->Mike_Cal_Copy, preampNow.data(),
                          sizeof driver->Preamp_Cal_Copy), 0);
}

TEST_F(DriverFile, TextsOfARecordAreTerminatedAfterTheRead) {
    const std::string path = folder.File("Texts.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    // Update mode overwrites in place; a mode that truncates would change the length, and the read
    // would refuse the file.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, offsetof(Driver_Record, Efficiency_Text), SEEK_SET);
    // Eleven digits fill the field to its last byte and leave no terminator in the file. The read
    // puts one over the last digit, so ten nines remain.
    std::fwrite("99999999999", 1, 11, file);
    std::fclose(file);
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_STREQ(driver->Efficiency_Text, "9999999999");
    EXPECT_STREQ(driver->Param_Texts_1112[0], "0.0") << "the next field is untouched";
}

// Every refusal: its message, and neither the record, the baffle nor the edge counts change.
TEST_F(DriverFile, RefusedReadsChangeNothing) {
    const std::string good = folder.File("Good.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, good.c_str(), Work()), 1);
    const auto goodBytes = ReadBytes(good, 0, Driver_Bytes);
    // The record in memory now differs from every file below.
    SetText(driver->Efficiency_Text, "70.0");
    // The files built from the good bytes hold a count of 6, so a refused read that had already
    // touched the model would show.
    baffle->Baffle_Node_Count = 3;

    // Makes a copy of the good file with one value replaced. The type of the argument decides how
    // many bytes are overwritten, which is why the cases spell out int32_t and float values.
    const auto withValue = [&](const char* name, size_t offset, auto value) {
        auto bytes = goodBytes;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        const std::string path = folder.File(name);
        MakeSparseFile(path, Driver_Bytes, 0, bytes.data(), bytes.size());
        return path;
    };
    // For the cases where the length alone must lead to the refusal, so no content is given.
    const auto ofLength = [&](const char* name, unsigned long long length) {
        const std::string path = folder.File(name);
        MakeSparseFile(path, length);
        return path;
    };
    const std::string missing = folder.File("Missing.WFR");
    // The offsets are literal positions in the file. When the record's layout moves, they hit
    // other fields and have to be worked out again. A readLimit of -1 sets no limit, and a missing
    // file is expected to be reported by its path, not by the general text.
    const struct {
        const char* what;
        std::string path;
        long long readLimit;
        std::string message;
    } cases[] = {
        {"no such file", missing, -1, missing},
        {"one byte short", ofLength("Short.WFR", Driver_Bytes - 1), -1, Driver_Not_Recognized_Text},
        {"one byte long", ofLength("Long.UBA", Driver_Bytes + 1), -1, Driver_Not_Recognized_Text},
        {"empty", ofLength("Empty.STW", 0), -1, Driver_Not_Recognized_Text},
        {"read stops early", good, static_cast<long long>(Driver_Bytes) - 4096, Driver_Not_Recognized_Text},
        {"sampling index 3", withValue("Rate.WFR", 2148276, int32_t{3}), -1, Driver_Not_Recognized_Text},
        {"driver mode 4", withValue("Mode.WFR", 2148572, int32_t{4}), -1, Driver_Not_Recognized_Text},
        {"64 baffle nodes", withValue("Nodes.WFR", 2149336, int32_t{64}), -1, Driver_Not_Recognized_Text},
        {"closed flag 1", withValue("Closed.WFR", 2149344, 1.0f), -1, Driver_Not_Recognized_Text},
        {"node x not a number", withValue("Nan.WFR", 2149512, std::nanf("")), -1, Driver_Not_Recognized_Text},
        {"microphone off the grid", withValue("Mic.WFR", 2149588, int32_t{117}), -1, Driver_Not_Recognized_Text},
    };
    const auto driverBefore = std::make_unique<Driver_Record>(*driver);
    // Remembers the address as well as the contents, since a swap of the two records is an error
    // even if their bytes agree.
    const Driver_Record* const current = driver;
    const Baffle_Record baffleBefore = *baffle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecordedMessageBoxes();
        // In force for this one load and lifted right after it, so that later cases read their
        // files whole.
        SetRecordReadLimit(c.readLimit);
        EXPECT_EQ(LoadDriverFile(nullptr, c.path.c_str(), Work()), 0);
        SetRecordReadLimit(-1);
        ExpectOneWarning(c.message);
        EXPECT_EQ(driver, current) << "the records were not swapped";
        EXPECT_TRUE(SameBytes(*driver, *driverBefore));
        EXPECT_TRUE(SameBytes(*baffle, baffleBefore));
        EXPECT_EQ(Edge_Element_Count, 160);
        EXPECT_EQ(Baffle_Segment_Count, 158);
    }
}

// No curve value refuses a file: a finite one loads bit for bit, however large, and one that
// is not a number or infinite becomes the field's empty data, with one message naming the
// file; the rest of the file loads as it is.
TEST_F(DriverFile, CurveValuesAreKeptOrRepairedNeverRefused) {
    const std::string good = folder.File("Good.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, good.c_str(), Work()), 1);
    const auto goodBytes = ReadBytes(good, 0, Driver_Bytes);
    ASSERT_EQ(goodBytes.size(), Driver_Bytes);
    // The first pass writes finite values and expects silence; the second adds the damaged ones
    // and expects a single message for the file, however many fields were repaired.
    for (const bool finiteOnly : {true, false}) {
        SCOPED_TRACE(finiteOnly ? "finite values only" : "every value");
        const std::string path = folder.File(finiteOnly ? "Extreme.WFR" : "Damaged.WFR");
        auto bytes = goodBytes;
        for (const Damaged_Field& field : Driver_Fields) Damage(bytes.data(), field, finiteOnly);
        MakeSparseFile(path, Driver_Bytes, 0, bytes.data(), bytes.size());
        // The buffer is already on disk, so it can now be turned into the expected record. Doing
        // this before MakeSparseFile would write the repaired values and leave the read nothing to
        // repair.
        for (const Damaged_Field& field : Driver_Fields) Damage(bytes.data(), field, finiteOnly, true);
        ClearRecordedMessageBoxes();
        ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
        for (const Damaged_Field& field : Driver_Fields) ExpectFieldLoaded(driver, field, finiteOnly);
        // Beyond the fields checked one by one, this shows that the repair changed no neighbouring
        // byte.
        EXPECT_EQ(std::memcmp(driver, bytes.data(), Driver_Bytes), 0);
        if (finiteOnly)
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        else
            ExpectOneWarning(RepairMessage(path));
    }
}

// The same for the scalars that are one float, one loaded value at a time: a value that is
// not a number or infinite becomes a fresh record's, and the repaired driver, saved again,
// opens with nothing to repair.
TEST_F(DriverFile, ScalarsAreKeptOrRepairedNeverRefused) {
    const std::string path = folder.File("Scalars.WFR");
    const std::string again = folder.File("Again.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    const auto goodBytes = ReadBytes(path, 0, Driver_Bytes);
    ASSERT_EQ(goodBytes.size(), Driver_Bytes);
    for (const Loaded_Value& loaded : Loaded_Values) {
        SCOPED_TRACE(loaded.name);
        auto bytes = goodBytes;
        // All listed scalars get the same value at once, so a single load covers them.
        for (const Scalar_Field& field : Driver_Scalars) PutFloat(bytes.data(), field.offset, loaded.value);
        MakeSparseFile(path, Driver_Bytes, 0, bytes.data(), bytes.size());
        const bool finite = std::isfinite(loaded.value);
        // From here the buffer is the expected result: a finite value stays, any other becomes the
        // field's own fresh value.
        for (const Scalar_Field& field : Driver_Scalars)
            PutFloat(bytes.data(), field.offset, finite ? loaded.value : field.fresh);
        ClearRecordedMessageBoxes();
        ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
        // Compares bits because == fails for NaN and does not tell 0.0 from -0.0; the field's name
        // appears on failure, which the whole-record comparison below can't give.
        for (const Scalar_Field& field : Driver_Scalars)
            EXPECT_EQ(BitsAt(driver, field.offset), BitsAt(bytes.data(), field.offset)) << field.name;
        EXPECT_EQ(std::memcmp(driver, bytes.data(), Driver_Bytes), 0);
        if (finite)
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        else
            ExpectOneWarning(RepairMessage(path));

        ClearRecordedMessageBoxes();
        ASSERT_EQ(StoreDriverFile(nullptr, again.c_str(), Work()), 1);
        // Taken after the save, since the load must match the record as written.
        const auto saved = std::make_unique<Driver_Record>(*driver);
        ASSERT_EQ(LoadDriverFile(nullptr, again.c_str(), Work()), 1);
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the repaired driver saved again needs no repair";
        EXPECT_TRUE(SameBytes(*driver, *saved));
    }
}

// Levels no speaker has, but which the program's dialogs and calibrations can write: the
// saved file opens again as it was saved.
TEST_F(DriverFile, ASavedDriverWithExtremeLevelsOpensAgain) {
    driver->Lin_Spl[0] = 3000.0f;
    driver->Log_Spl[Log_Grid_Points - 1] = -1001.0f;
    // Close to the largest float, about 3.4e38, but still finite, so no repair may touch it.
    driver->Lin_Hbt_Re[7] = -3e38f;
    // These two reach the file through the save, which copies the curves in force into the record.
    mike[1].db = 3000.0f;
    preamp[Bin_Axis_Size - 1].db = -1001.0f;
    const std::string path = folder.File("Loud.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    const auto saved = std::make_unique<Driver_Record>(*driver);
    // Wipes the levels from memory, so that equality below can come only from the file.
    InitDriverRecord(driver);
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_TRUE(SameBytes(*driver, *saved));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Values whose handling is defined load as they are.
TEST_F(DriverFile, AllFourDriversAndTheOtherClosedFlagsLoad) {
    // Mode 3 is the neighbour of the refused 4. The closed flag 4 passes through the file as a
    // float and must come back as the same whole number.
    driver->Driver_Mode = 3;
    baffle->Baffle_Closed_Flag = 4;
    const std::string path = folder.File("Four.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    // Both are changed after the save, so the values checked below must come from the read.
    driver->Driver_Mode = 0;
    baffle->Baffle_Closed_Flag = 0;
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_EQ(driver->Driver_Mode, 3);
    EXPECT_EQ(baffle->Baffle_Closed_Flag, 4);
}

TEST_F(DriverFile, AFailedSaveKeepsTheOldFileAndTheRecord) {
    const std::string path = folder.File("Kept.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    const auto oldFile = ReadBytes(path, 0, Driver_Bytes);

    // This and the next three changes are things a successful save would carry into the record or,
    // for the placed flag, set in the model. A failed save must leave no trace of them, hence the
    // snapshots are taken after the changes.
    Plot_Start_Freq_Index = 0;
    mike[0] = {42.0f, 42.0f};
    baffle->Baffle_Driver_Slots[0].placed = 0;
    baffle->Baffle_Nodes[0] = {5, 5};
    const auto driverBefore = std::make_unique<Driver_Record>(*driver);
    const Baffle_Record baffleBefore = *baffle;
    {
        // 1 << 20 is 1048576 bytes, less than the 4251248 a driver needs, so writing fails
        // partway. The braces end the limit before the old file is read again.
        File_Size_Limit limit(1 << 20);
        EXPECT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 0);
    }
    ExpectOneWarning(path);
    EXPECT_EQ(ReadBytes(path, 0, Driver_Bytes), oldFile);
    EXPECT_EQ(folder.EntryCount(), 1u) << "the temporary file is gone";
    EXPECT_TRUE(SameBytes(*driver, *driverBefore));
    EXPECT_TRUE(SameBytes(*baffle, baffleBefore));
}

// Without a spare record there is no room to read into or to prepare a save in.
TEST_F(DriverFile, WithoutASpareRecordNothingIsReadOrWritten) {
    const std::string path = folder.File("Woofer.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    const auto oldFile = ReadBytes(path, 0, Driver_Bytes);
    const auto driverBefore = std::make_unique<Driver_Record>(*driver);
    // Work() is called anew for each attempt and passes the address of spare, so both calls find a
    // null record there.
    spare = nullptr;
    // Differs from the value in the saved file, so a save that went ahead regardless could show in
    // the file or in the record.
    Plot_Start_Freq_Index = 0;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        ClearRecordedMessageBoxes();
        // Both directions must return 0 and name the path, although the file itself exists and is
        // valid.
        EXPECT_EQ(save ? StoreDriverFile(nullptr, path.c_str(), Work()) : LoadDriverFile(nullptr, path.c_str(), Work()),
                  0);
        ExpectOneWarning(path);
        EXPECT_TRUE(SameBytes(*driver, *driverBefore));
        EXPECT_EQ(ReadBytes(path, 0, Driver_Bytes), oldFile);
    }
}

// The folder in the path does not exist, so the save can't create a file there; it must return 0
// and show the full path once.
TEST_F(DriverFile, ASaveIntoAMissingFolderShowsThePath) {
    const std::string path = folder.File("no such folder") + "/Woofer.WFR";
    EXPECT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 0);
    ExpectOneWarning(path);
}

}  // namespace

// Range checks for loaded project tails and driver records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driverdata/record_validation.h"
#include "record_test_support.h"

namespace {

// Feeds the range checks with records that pass as a whole and differ in one field, and expects
// the number of the broken rule plus the field name that goes with it. The fixtures build a
// passing record before each test; the table tests copy it for every case, write one value with
// PutAt at a raw offset and hand the copy to the check. The tests of text termination change the
// fixture's own record instead, which stays local because each test gets a new fixture. Rule 0
// stands for acceptance throughout.
template <typename T>
void PutAt(void* record, size_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

// The check's answer for one changed field: the rule that failed and the field it names.
void ExpectRule(int rule, int expectedRule, const char* (*ruleName)(int), const char* field) {
    EXPECT_EQ(rule, expectedRule);
    if (expectedRule != 0) {
        EXPECT_STREQ(ruleName(rule), field);
    }
}

struct Int_Case {
    const char* field;
    size_t offset;   // in the record under test
    int32_t value;
    int expectedRule;   // 0: accepted
};

// Members are built in declaration order, so the guard has stored the globals before SetUp runs
// the filler, and at the end the record is freed before the globals go back. The pane slots ahead
// of the tail are uninitialised memory, so tests here must read the tail alone.
class ProjectSettingsCheck : public ::testing::Test {
protected:
    void SetUp() override { InitProjectSettings(record.get()); }
    Globals_Guard guard;
    std::unique_ptr<Project_Record, Free_Deleter> record = PatternProjectRecord();
};

TEST_F(ProjectSettingsCheck, DefaultsPass) {
    EXPECT_EQ(CheckProjectSettings(record->tail), 0);
    EXPECT_STREQ(ProjectSettingRuleName(0), "");
}

TEST_F(ProjectSettingsCheck, EachEnumeratedSettingHasItsRange) {
    // Several limits are tested from both sides, such as 66 accepted and 67 refused for
    // Volume_Position. Offset 6392 is word 0 of window entry 17; the other entries hold 256 there
    // by default, but as an Ir_Opt_Method 256 must be refused. The window type rules are numbered
    // by output: entry 15 breaks Project_Window_Type_Rule + 15, yet its name is the same as for
    // entry 0.
    const Int_Case cases[] = {
        {"SX_Sampling", 5244, 2, 0},          {"SX_Sampling", 5244, 3, 1},
        {"SX_Sampling", 5244, -1, 1},
        // A configuration the program does not know loads and opens no layout.
        {"System_Config", 5252, 6, 0},        {"System_Config", 5252, 7, 0},
        {"System_Config", 5252, -5, 0},       {"Volume_Position", 5260, 66, 0},
        {"Volume_Position", 5260, 67, 2},     {"Bass_Mode", 5272, 3, 0},
        {"Bass_Mode", 5272, 4, 3},            {"Lp_Wide_Window", 5280, 2, 4},
        {"Inputs_Mode", 5284, 3, 0},          {"Inputs_Mode", 5284, 4, 5},
        {"Output_Layout", 5288, 2, 0},        {"Output_Layout", 5288, 3, 6},
        {"Sample_24Bit_Flag", 5292, -1, 7},   {"Preferred_Capture_Device", 5304, 12, 0},
        {"Preferred_Capture_Device", 5304, -1, 8},
        {"Preferred_Render_Device", 5336, std::numeric_limits<int32_t>::min(), 9},
        {"SX_Buffer_Size", 5768, 3, 0},       {"SX_Buffer_Size", 5768, 4, 10},
        {"Render_Waits_First_Block", 5772, 2, 11},
        {"Fifo_Preroll_Blocks", 5776, 4, 0},  {"Fifo_Preroll_Blocks", 5776, 5, 12},
        {"Capture_Waits_Render_Ready", 5780, 2, 13},
        {"Ir_Opt_Method", 6392, 1, 0},        {"Ir_Opt_Method", 6392, 256, 14},
        {"Output_Window_Type", 5848 + 4, 9, 0},
        {"Output_Window_Type", 5848 + 4, 10, Project_Window_Type_Rule},
        {"Output_Window_Type", 5848 + 15 * 32 + 4, -1, Project_Window_Type_Rule + 15},
        // Entries 16..31 are not any output's window.
        {"Output_Window_Type", 5848 + 16 * 32 + 4, 99, 0},
    };
    for (const Int_Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        Project_Settings_Tail tail = record->tail;
        PutAt(&tail, c.offset, c.value);
        ExpectRule(CheckProjectSettings(tail), c.expectedRule, ProjectSettingRuleName, c.field);
    }
}

TEST_F(ProjectSettingsCheck, TextsAreTerminated) {
    std::memset(record->tail.Opened_Project_Path, 'p', sizeof record->tail.Opened_Project_Path);
    std::memset(record->tail.Hotkey_Output_Texts, '7', sizeof record->tail.Hotkey_Output_Texts);
    TerminateProjectTexts(record->tail);
    EXPECT_EQ(std::strlen(record->tail.Opened_Project_Path), 2047u);
    // Each of the 20 slots needs its own zero in its last byte; with one at the end of the whole
    // table alone, the first text would run to 399 characters.
    for (const auto& text : record->tail.Hotkey_Output_Texts) EXPECT_EQ(std::strlen(text), 19u);
}

// A driver record with the default baffle's words, as a save of the default model writes them.
class DriverRecordCheck : public ::testing::Test {
protected:
    // InitDriverRecord leaves the baffle words untouched, so they still hold the pattern, which
    // reads as a negative count, and have to be filled by hand here.
    void SetUp() override {
        InitDriverRecord(record.get());
        Driver_Record& r = *record;
        r.Baffle_State_Edge_Element_Count = 160;
        r.Baffle_State_Node_Count = 4;
        r.Baffle_State_Segment_Count = 160;
        r.Baffle_State_Closed_Flag = 2.0f;
        // Five x, y pairs trace a square of 80 by 80 and come back to the start, so the count of 4
        // leaves out the closing point.
        const float nodes[10] = {0, 0, 80, 0, 80, 80, 0, 80, 0, 0};
        std::copy(nodes, nodes + 10, r.Baffle_State_Nodes);
        const int32_t positions[10] = {40, 40, 45, 50, 40, 45, 35, 40, 40, 40};
        std::copy(positions, positions + 10, r.Baffle_State_Positions);
    }
    Globals_Guard guard;
    std::unique_ptr<Driver_Record, Free_Deleter> record = PatternRecord<Driver_Record>();
};

TEST_F(DriverRecordCheck, DefaultsAndTheDefaultBafflePass) {
    EXPECT_EQ(CheckDriverSettings(*record), 0);
    EXPECT_EQ(CheckBaffleState(*record), 0);
}

TEST_F(DriverRecordCheck, DriverSettingsHaveTheirRanges) {
    const Int_Case cases[] = {
        {"Sampling", 2148276, 2, 0},    {"Sampling", 2148276, 3, 1},    {"Buffer_Size", 2148280, 3, 0},
        {"Buffer_Size", 2148280, -1, 2}, {"Driver_Mode", 2148572, 1, 0}, {"Driver_Mode", 2148572, 3, 0},
        {"Driver_Mode", 2148572, 4, 3},  {"Driver_Mode", 2148572, -1, 3},
    };
    for (const Int_Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        // The record is over 4 MB, so the copy goes on the heap rather than the stack.
        auto copy = std::make_unique<Driver_Record>(*record);
        PutAt(copy.get(), c.offset, c.value);
        ExpectRule(CheckDriverSettings(*copy), c.expectedRule, DriverSettingRuleName, c.field);
    }
}

TEST_F(DriverRecordCheck, BaffleCountsAndPositionsStayInTheirTables) {
    // Even words of the positions are x, up to 101, and odd words are y, up to 116, hence the
    // different limits at 2149552 and 2149552 + 4. A node count of 63 passes although the record
    // stores five pairs, so the count is not compared with the coordinates.
    const Int_Case cases[] = {
        {"Baffle_Node_Count", 2149336, 63, 0},    {"Baffle_Node_Count", 2149336, 64, 1},
        {"Baffle_Node_Count", 2149336, -1, 1},    {"Edge_Element_Count", 2149332, 300, 0},
        {"Edge_Element_Count", 2149332, 301, 2},  {"Baffle_Segment_Count", 2149340, 0, 0},
        {"Baffle_Segment_Count", 2149340, 1000, 3},
        {"Baffle_Positions", 2149552, 101, 0},    {"Baffle_Positions", 2149552, 102, 6},
        {"Baffle_Positions", 2149552 + 4, 116, 0}, {"Baffle_Positions", 2149552 + 4, 117, 6},
        {"Baffle_Positions", 2149552 + 36, -1, 6},   // the microphone's y
    };
    for (const Int_Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        auto copy = std::make_unique<Driver_Record>(*record);
        PutAt(copy.get(), c.offset, c.value);
        ExpectRule(CheckBaffleState(*copy), c.expectedRule, BaffleStateRuleName, c.field);
    }
}

TEST_F(DriverRecordCheck, BaffleFloatsMustTruncateOntoTheGrid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values are judged as if cut toward zero: 101.9 counts as 101 and -0.5 as 0, while -1.0 is
    // off the grid. For the closed flag 2.5 counts as 2, and 4.9 passes where 5.0 does not. NaN,
    // infinity and 3.0e9 do not fit an int32_t, and converting them would be undefined, so they
    // must be refused before any conversion.
    const struct {
        const char* field;
        size_t offset;
        float value;
        int expectedRule;
    } cases[] = {
        {"Baffle_Closed_Flag", 2149344, 0.0f, 0}, {"Baffle_Closed_Flag", 2149344, 2.5f, 0},
        {"Baffle_Closed_Flag", 2149344, 1.0f, 4}, {"Baffle_Closed_Flag", 2149344, 3.0f, 0},
        {"Baffle_Closed_Flag", 2149344, 4.9f, 0}, {"Baffle_Closed_Flag", 2149344, 5.0f, 4},
        {"Baffle_Closed_Flag", 2149344, nan, 4},  {"Baffle_Nodes", 2149512, 101.9f, 0},
        {"Baffle_Nodes", 2149512, 102.0f, 5},     {"Baffle_Nodes", 2149512, -0.5f, 0},
        {"Baffle_Nodes", 2149512, -1.0f, 5},      {"Baffle_Nodes", 2149512 + 4, 116.0f, 0},
        {"Baffle_Nodes", 2149512 + 4, 117.0f, 5}, {"Baffle_Nodes", 2149512 + 36, inf, 5},
        {"Baffle_Nodes", 2149512 + 32, 3.0e9f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        auto copy = std::make_unique<Driver_Record>(*record);
        PutAt(copy.get(), c.offset, c.value);
        ExpectRule(CheckBaffleState(*copy), c.expectedRule, BaffleStateRuleName, c.field);
    }
}

TEST_F(DriverRecordCheck, TextsAreTerminatedAndTheirNeighboursKept) {
    std::memset(record->Efficiency_Text, '9', sizeof record->Efficiency_Text);
    std::memset(record->File_Text_4249100, 'f', sizeof record->File_Text_4249100);
    std::memset(record->Snap_Mls_Spare_Texts_2, '1', sizeof record->Snap_Mls_Spare_Texts_2);
    TerminateDriverTexts(*record);
    EXPECT_EQ(std::strlen(record->Efficiency_Text), 10u);
    EXPECT_EQ(std::strlen(record->File_Text_4249100), 2047u);
    for (const auto& text : record->Snap_Mls_Spare_Texts_2) EXPECT_EQ(std::strlen(text), 10u);
    EXPECT_STREQ(record->Diameter_Text, "25.0");
    // A zero written into the last header byte would cost the tenth character and fail this
    // comparison.
    EXPECT_EQ(std::string(record->Driver_Header, 10), "##########");   // a marker, not a text
}

}  // namespace

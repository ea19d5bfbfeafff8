// The default baffle and the two example presets of the diffraction calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_test_support.h"

namespace {

// What a preset told the dialog, in order: "label 140: ...", "check 7025: 1", "title: ...".
struct Dialog_Log {
    // One string for each call, in order, so comparing the whole vector checks the texts, the
    // sequence and that no extra call was made.
    std::vector<std::string> calls;
};

// The sink keeps a plain pointer to `log`, so the log must outlive it. The callbacks capture
// nothing and find the log again through the pointer they are handed. They copy the text into a
// string, so the caller's buffer may be reused after the call.
Baffle_Dialog_Sink RecordingSink(Dialog_Log& log) {
    Baffle_Dialog_Sink sink{};
    sink.dialog = &log;
    sink.SetLabel = [](void* d, int id, const char* text) {
        static_cast<Dialog_Log*>(d)->calls.push_back("label " + std::to_string(id) + ": " + text);
    };
    sink.SetCheck = [](void* d, int id, int checked) {
        static_cast<Dialog_Log*>(d)->calls.push_back("check " + std::to_string(id) + ": " + std::to_string(checked));
    };
    sink.SetTitle = [](void* d, const char* title) {
        static_cast<Dialog_Log*>(d)->calls.push_back(std::string("title: ") + title);
    };
    return sink;
}

class BaffleModel : public ::testing::Test {
protected:
    // The code under test works on the global record pointers, so they are set to this fixture's
    // own records before each test.
    void SetUp() override {
        Baffle_Data = baffle.get();
        Current_Driver_Data = driver.get();
        driver->Driver_Mode = 1;   // two drivers selected before a preset
    }

    // Checks five slots but a count of 4: the closing copy of node 0 has to be in the table
    // without being counted.
    void ExpectDefaultSquare() const {
        const Baffle_Node square[5] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(baffle->Baffle_Nodes[i].x, square[i].x) << "node " << i;
            EXPECT_EQ(baffle->Baffle_Nodes[i].y, square[i].y) << "node " << i;
        }
        EXPECT_EQ(baffle->Baffle_Node_Count, 4);
        EXPECT_EQ(baffle->Baffle_Closed_Flag, Baffle_Outline_Closed);
    }

    // The records start filled with a pattern, so a zero here means that the slot was really
    // cleared, up to the end of the table.
    void ExpectNodesFromZero(int first) const {
        for (int i = first; i < Baffle_Node_Slots; ++i) {
            EXPECT_EQ(baffle->Baffle_Nodes[i].x, 0) << "node " << i;
            EXPECT_EQ(baffle->Baffle_Nodes[i].y, 0) << "node " << i;
        }
    }

    // `slot` counts from 1 as in the driver labels, while the array starts at 0.
    void ExpectSlot(int slot, float x, float y, int placed) const {
        const Baffle_Driver_Slot& s = baffle->Baffle_Driver_Slots[slot - 1];
        EXPECT_EQ(s.x, x) << "slot " << slot;
        EXPECT_EQ(s.y, y) << "slot " << slot;
        EXPECT_EQ(s.placed, placed) << "slot " << slot;
    }

    // Slots 2 to 4 have positions although they are not placed, so the flag and not the
    // coordinates tells whether a driver is there.
    void ExpectDefaultSlots() const {
        ExpectSlot(1, 40, 40, 1);
        ExpectSlot(2, 45, 50, 0);
        ExpectSlot(3, 40, 45, 0);
        ExpectSlot(4, 35, 40, 0);
    }

    // Declared before the two records, so it is destroyed after them.
    Globals_Guard guard;
    std::unique_ptr<Baffle_Record, Free_Deleter> baffle = PatternRecord<Baffle_Record>();
    std::unique_ptr<Driver_Record, Free_Deleter> driver = PatternRecord<Driver_Record>();
};

TEST_F(BaffleModel, DefaultIsAClosedCounterClockwiseSquareReadyToPlot) {
    EXPECT_EQ(InitDiffractionModel(), 0);
    ExpectDefaultSquare();
    ExpectNodesFromZero(5);
    // Node 0 must lie to the left of node 1, here 0 < 80; listing the same square from another
    // corner could break this.
    EXPECT_LT(baffle->Baffle_Nodes[0].x, baffle->Baffle_Nodes[1].x);   // the edge builder's orientation test
    // Compares the four counted nodes with one another, six pairs in all. Slot 4 is left out
    // because it repeats node 0 on purpose.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_FALSE(baffle->Baffle_Nodes[i].x == baffle->Baffle_Nodes[j].x &&
                         baffle->Baffle_Nodes[i].y == baffle->Baffle_Nodes[j].y);
    ExpectDefaultSlots();
    EXPECT_EQ(baffle->Baffle_Mic_Position.x, 40.0f);
    EXPECT_EQ(baffle->Baffle_Mic_Position.y, 40.0f);
    EXPECT_STREQ(baffle->Baffle_Raster_Text, "1.0");
    EXPECT_EQ(baffle->Baffle_Edit_Mode, Baffle_Mode_Move);
    EXPECT_EQ(baffle->Baffle_Insert_Index, 1);
    EXPECT_EQ(Edge_Element_Count, 4);
    EXPECT_EQ(Baffle_Segment_Count, 0);
    // An ASSERT ends the test at the first changed byte, so one overwrite does not print a failure
    // for each byte of the block.
    for (uint8_t byte : baffle->reserved_596) ASSERT_EQ(byte, Pattern);   // never cleared
    EXPECT_EQ(driver->Driver_Mode, 1);   // the default model leaves the driver alone
}

TEST_F(BaffleModel, ExampleOneIsTheSquareInAddModeWithOneDriver) {
    Dialog_Log log;
    EXPECT_EQ(LoadBaffleExample1(RecordingSink(log)), 0);
    ExpectDefaultSquare();
    ExpectNodesFromZero(5);
    ExpectSlot(1, 40, 40, 1);
    // Unlike the default model, this preset sets the unused slots to zero and does not give them
    // positions.
    ExpectSlot(2, 0, 0, 0);
    ExpectSlot(3, 0, 0, 0);
    ExpectSlot(4, 0, 0, 0);
    EXPECT_EQ(baffle->Baffle_Edit_Mode, Baffle_Mode_Add);
    EXPECT_EQ(baffle->Baffle_Insert_Index, 1);
    EXPECT_EQ(baffle->Baffle_Mic_Position.x, 40.0f);
    EXPECT_EQ(Edge_Element_Count, 4);
    EXPECT_EQ(Baffle_Segment_Count, 0);
    // The fixture set the mode to 1, so 0 shows that the preset itself went back to one driver.
    EXPECT_EQ(driver->Driver_Mode, 0);
    const std::vector<std::string> expected = {
        "label 140: Driver 1 X=40.0, Y=40.0 [cm]", "check 7025: 1", "check 7026: 0", "check 7027: 0",
        "check 7009: 0", "title: ADDING NODE", "label 102: MK X=40.0,  Y=40.0 [cm]"};
    // The order matters as well: the driver label first, then the four check boxes, the title, and
    // the microphone label last.
    EXPECT_EQ(log.calls, expected);
}

TEST_F(BaffleModel, ExampleTwoLeavesAnEmptyOutlineAndTheDialogsModeBoxes) {
    // Loads the closed square first, so the checks below show that the preset removes an existing
    // outline.
    InitDiffractionModel();
    Dialog_Log log;
    EXPECT_EQ(LoadBaffleExample2(RecordingSink(log)), 0);
    // Starts at slot 0, so the square's nodes and its closing copy must be gone too.
    ExpectNodesFromZero(0);
    EXPECT_EQ(baffle->Baffle_Node_Count, 0);
    EXPECT_EQ(baffle->Baffle_Closed_Flag, Baffle_Outline_Open);   // Plot refuses until one is drawn
    EXPECT_EQ(baffle->Baffle_Edit_Mode, Baffle_Mode_Add);
    EXPECT_EQ(Edge_Element_Count, 0);
    EXPECT_EQ(Baffle_Segment_Count, 0);
    EXPECT_EQ(driver->Driver_Mode, 0);
    ExpectDefaultSlots();
    const std::vector<std::string> expected = {"label 102: MK X=40.0,  Y=40.0 [cm]",
                                               "label 140: Driver 1 X=40.0, Y=40.0 [cm]"};
    // Two labels and nothing else: a check or title call would make the log longer and fail here.
    // The microphone comes first, the reverse of the first example.
    EXPECT_EQ(log.calls, expected);
}

TEST_F(BaffleModel, PresetsRunWithoutADialog) {
    // No callback is set, so the presets must test each one before calling it. The counts of 4 and
    // then 0 show that the record is still filled without a dialog.
    const Baffle_Dialog_Sink none{};
    EXPECT_EQ(LoadBaffleExample1(none), 0);
    EXPECT_EQ(baffle->Baffle_Node_Count, 4);
    EXPECT_EQ(LoadBaffleExample2(none), 0);
    EXPECT_EQ(baffle->Baffle_Node_Count, 0);
}

}  // namespace

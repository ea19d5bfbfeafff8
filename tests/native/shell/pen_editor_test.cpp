// The curve-pen editor both pen windows share: the bar steps, the selection and what the
// bars and lists write into the pens.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/pen_editor.h"

namespace {

struct Scroll_Case {
    int value, code, thumb, expected;
};

TEST(PenEditor, ScrollCodesStepAndClampTheComponent) {
    // Line codes step by 1 and page codes by 10, held within 0 to 255, so 250 plus a page gives
    // 255. The thumb codes take the thumb value, also clamped. Scroll_End and the unknown code 42
    // keep the old value and ignore the thumb's 7.
    const Scroll_Case cases[] = {
        {100, Scroll_Line_Left, 0, 99},     {100, Scroll_Line_Right, 0, 101},
        {0, Scroll_Line_Left, 0, 0},        {255, Scroll_Line_Right, 0, 255},
        {100, Scroll_Page_Left, 0, 90},     {100, Scroll_Page_Right, 0, 110},
        {250, Scroll_Page_Right, 0, 255},   {5, Scroll_Page_Left, 0, 0},
        {10, Scroll_Thumb_Position, 200, 200}, {10, Scroll_Thumb_Track, 37, 37},
        {10, Scroll_Thumb_Track, 400, 255}, {128, Scroll_Left, 0, 0},
        {128, Scroll_Right, 0, 255},        {128, Scroll_End, 7, 128},
        {128, 42, 7, 128},
    };
    for (const Scroll_Case& c : cases)
        EXPECT_EQ(ScrolledColour(c.value, c.code, c.thumb), c.expected)
            << "value " << c.value << " code " << c.code << " thumb " << c.thumb;
}

class PenSelection : public testing::Test {
protected:
    void SetUp() override {
        // The colours depend on the index, so an entry copied from the wrong place is noticed.
        // Thickness runs from 1 to 4 and type from 1 to 3.
        for (int k = 0; k < Pen_Count; ++k) pens[k] = {10 * k, 10 * k + 1, 10 * k + 2, 1 + k % 4, 1 + k % 3};
    }
    int flags[Pen_Count] = {};
    Pen_Entry pens[Pen_Count];
    // Red 7 matches none of the pens, whose red values are multiples of 10, so a load into the
    // edited pen can be told from no load.
    Pen_Entry edit{7, 8, 9, 2, 3};
};

TEST_F(PenSelection, LoadingTakesTheLastSelectedEntryOfTheRange) {
    // With two flags set the higher index wins, 16 over 3.
    flags[3] = flags[16] = 1;
    EXPECT_EQ(LoadEditPen(edit, flags, pens, All_Pens), 16);
    EXPECT_EQ(std::memcmp(&edit, &pens[16], sizeof edit), 0);

    // The Pen Colours window opens over entries 1..18: entry 0 alone loads nothing.
    SelectSinglePen(flags, 0);
    // The copy proves that a result of -1 leaves the edited pen as it was.
    const Pen_Entry before = edit;
    EXPECT_EQ(LoadEditPen(edit, flags, pens, {1, Pen_Count - 1}), -1);
    EXPECT_EQ(std::memcmp(&edit, &before, sizeof edit), 0);
    EXPECT_EQ(LoadEditPen(edit, flags, pens, All_Pens), 0);
    EXPECT_EQ(edit.red, pens[0].red);
}

TEST_F(PenSelection, ChoosingAPenLeavesExactlyOneFlag) {
    // Starting with each flag set makes sure that the call clears the others and doesn't merely
    // set its own.
    for (int& flag : flags) flag = 1;
    SelectSinglePen(flags, 14);
    for (int k = 0; k < Pen_Count; ++k) EXPECT_EQ(flags[k], k == 14 ? 1 : 0) << k;
}

TEST_F(PenSelection, ListRowsSetEveryFlaggedEntryAndTheEditedPen) {
    flags[0] = 1;   // entry 0: the lists of both windows set it
    // List rows count from 0 and the stored values from 1, so row 3 becomes thickness 4 and row 1
    // becomes type 2.
    SetSelectedPenStyle(edit, flags, pens, Pen_Style_Field::Thickness, 3);
    SetSelectedPenStyle(edit, flags, pens, Pen_Style_Field::Type, 1);
    EXPECT_EQ(pens[0].thickness, 4);
    EXPECT_EQ(pens[0].type, 2);
    EXPECT_EQ(edit.thickness, 4);
    EXPECT_EQ(edit.type, 2);
    // Entry 1 carries no flag and keeps its thickness of 1 + 1 % 4 = 2.
    EXPECT_EQ(pens[1].thickness, 2);
}

TEST_F(PenSelection, WithoutSelectionOnlyTheEditedPenChanges) {
    Pen_Entry untouched[Pen_Count];
    std::memcpy(untouched, pens, sizeof pens);
    SetSelectedPenStyle(edit, flags, pens, Pen_Style_Field::Type, 2);
    edit.red = 200;
    // The result is a bit mask of the entries written, so 0 means that no pen took the colour.
    EXPECT_EQ(StoreEditColour(edit, flags, pens, All_Pens), 0u);
    EXPECT_EQ(edit.type, 3);
    EXPECT_EQ(std::memcmp(untouched, pens, sizeof pens), 0);
}

TEST_F(PenSelection, ColourGoesOnlyToSelectedEntriesInsideTheRange) {
    SelectSinglePen(flags, 0);
    edit = {200, 100, 50, 1, 1};
    // The Pen Colours window's bars leave entry 0 alone; the preferences window's set it.
    EXPECT_EQ(StoreEditColour(edit, flags, pens, {1, Pen_Count - 1}), 0u);
    EXPECT_EQ(pens[0].red, 0);
    EXPECT_EQ(StoreEditColour(edit, flags, pens, All_Pens), 1u);
    EXPECT_EQ(pens[0].red, 200);
    EXPECT_EQ(pens[0].blue, 50);
    EXPECT_EQ(pens[0].thickness, 1);   // colour only

    SelectSinglePen(flags, 18);
    // Bit k stands for entry k, and the last entry still belongs to the window's range.
    EXPECT_EQ(StoreEditColour(edit, flags, pens, {1, Pen_Count - 1}), 1u << 18);
    EXPECT_EQ(pens[18].green, 100);
}

TEST(PenEditor, CheckBoxesMapToEntriesAndRows) {
    // The ids form two runs, 10008 to 10022 for entries 0 to 14 and 10038 to 10041 for 15 to 18.
    // Ids in the gap between them give -1.
    EXPECT_EQ(PenEntryOfCheckBox(10008), 0);
    EXPECT_EQ(PenEntryOfCheckBox(10022), 14);
    EXPECT_EQ(PenEntryOfCheckBox(10038), 15);
    EXPECT_EQ(PenEntryOfCheckBox(10041), 18);
    EXPECT_EQ(PenEntryOfCheckBox(10023), -1);
    EXPECT_EQ(PenEntryOfCheckBox(10037), -1);

    // Rows are 20 pixels apart, counted from the first entry shown: 150 + (18 - 1) * 20 = 490. The
    // swatch begins 4 pixels below and is 10 high.
    const Pen_Row colours = PenRowOf({1, 150}, 18);   // the Pen Colours window's last row
    EXPECT_EQ(colours.checkBoxY, 490);
    EXPECT_EQ(colours.swatchTop, 494);
    EXPECT_EQ(colours.swatchBottom, 504);
    const Pen_Row prefs = PenRowOf({0, 300}, 15);
    EXPECT_EQ(prefs.checkBoxY, 600);
    EXPECT_EQ(prefs.swatchTop, 604);
}

}  // namespace

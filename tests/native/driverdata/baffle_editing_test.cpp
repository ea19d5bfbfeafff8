// Mouse editing of the baffle in the diffraction calculator: clicks to grid points, the node
// edits of the three drawing modes, picking and dragging, the raster field and the labels.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "driverdata/baffle_editing.h"

// Found by argument lookup, so they stay beside Baffle_Node in the global namespace.
bool operator==(const Baffle_Node& a, const Baffle_Node& b) { return a.x == b.x && a.y == b.y; }
// GoogleTest calls this to print a node in a failure message; without it a mismatch would show the
// raw bytes of the struct.
void PrintTo(const Baffle_Node& node, std::ostream* out) { *out << "(" << node.x << ", " << node.y << ")"; }

namespace {

using Nodes = std::vector<Baffle_Node>;

// A baffle whose table holds `nodes` (count = their number, unless `count` says otherwise).
Baffle_Record BaffleWith(const Nodes& nodes, int closedFlag, int count = -1) {
    // The slots after `nodes` stay (0, 0). Expected tables that reach past the given nodes rely on
    // it, as in the fourth entry of DeleteStepsPastTheNodeMovedIntoPlace.
    Baffle_Record b{};
    for (size_t i = 0; i < nodes.size(); ++i) b.Baffle_Nodes[i] = nodes[i];
    // A count below the number of nodes leaves the last ones in the table but uncounted, which is
    // how a closing copy is set up. Any negative count means the size of `nodes`.
    b.Baffle_Node_Count = count >= 0 ? count : static_cast<int>(nodes.size());
    b.Baffle_Closed_Flag = closedFlag;
    std::strcpy(b.Baffle_Raster_Text, "1.0");
    return b;
}

// Copies raw slots without regard to the node count, so a test can also see the closing copy and
// what an edit leaves behind the last node. `entries` must not exceed the table.
Nodes TableOf(const Baffle_Record& b, int entries) {
    return Nodes(b.Baffle_Nodes, b.Baffle_Nodes + entries);
}

// Constructing a std::string from a null pointer is undefined, so null becomes the empty text. The
// comparison therefore goes by content and not by address.
std::string Message(const char* message) { return message ? message : ""; }

// A square outline, closed, with its closing copy in slot 4.
const Nodes Square = {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {0, 0}};

// The x values run from 0 to count − 1, so no two nodes coincide. The clicks used with it, (99,
// 99) and (5, 5), hit none of them: node 5 is (5, 1).
Nodes Full(int count) {
    Nodes nodes;
    for (int i = 0; i < count; ++i) nodes.push_back({i, i % 2});
    return nodes;
}

// `expected` may be longer than `count`: the entries after the count show where the closing copy
// went or which old values stayed in the table.
struct Edit_Case {
    const char* name;
    Nodes nodes;          // table before; the count is its size minus `closingCopies`
    int closingCopies;
    int closedFlag;
    int mode;             // Baffle_Mode_Add, _Insert, _Delete
    int insertAfter;
    Grid_Point click;
    const char* message;  // expected, null for none
    Nodes expected;       // the first entries of the table afterwards
    int count;
    int flag;
};

class BaffleEditTable : public testing::TestWithParam<Edit_Case> {};

TEST_P(BaffleEditTable, EditsTheOutline) {
    const Edit_Case& c = GetParam();
    // The closing copies are in the table but not in the count: Square has five entries and one
    // copy, so the edit starts with a count of 4.
    Baffle_Record b = BaffleWith(c.nodes, c.closedFlag, static_cast<int>(c.nodes.size()) - c.closingCopies);
    b.Baffle_Insert_Index = c.insertAfter;
    // Deleting reports nothing, so the pointer stays null in that mode and matches a case whose
    // message is null.
    const char* message = nullptr;
    switch (c.mode) {
    case Baffle_Mode_Add: message = AddBaffleNode(b, c.click).message; break;
    case Baffle_Mode_Insert: message = InsertBaffleNode(b, c.click).message; break;
    case Baffle_Mode_Delete: DeleteBaffleNodes(b, c.click); break;
    }
    EXPECT_EQ(Message(message), Message(c.message));
    // Compares as many slots as the case lists, which may go past the new count.
    EXPECT_EQ(TableOf(b, static_cast<int>(c.expected.size())), c.expected);
    EXPECT_EQ(b.Baffle_Node_Count, c.count);
    EXPECT_EQ(b.Baffle_Closed_Flag, c.flag);
}

// Takes the nodes by value, so the caller's list is not changed by the append.
Nodes With(Nodes nodes, std::initializer_list<Baffle_Node> more) {
    nodes.insert(nodes.end(), more);
    return nodes;
}

// Must stay below Square and Full: objects in one source file are initialised in order, and these
// rows copy from both. With Square's count of 4, insertion accepts −1 (before node 0) to 3 (after
// the last node) and refuses −2 and 4. It moves the closing copy along, while deletion shifts only
// counted nodes: removing (80, 0) leaves the old (0, 80) in slot 3 and the copy in slot 4. A count
// of 63 is the most an edit lets stand, as the closing copy then takes slot 63.
const Edit_Case Edit_Cases[] = {
    {"AddFirstNode", {}, 0, 0, Baffle_Mode_Add, 1, {10, 20}, nullptr, {{10, 20}}, 1, 0},
    {"AddClosesOnNodeZero", {{0, 0}, {10, 0}, {10, 10}}, 0, 0, Baffle_Mode_Add, 1, {0, 0}, "SLPG Closed",
     {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 3, 2},
    {"AddOnAnotherNodeIsRefused", {{0, 0}, {10, 0}, {10, 10}}, 0, 0, Baffle_Mode_Add, 1, {10, 0},
     "SLPG Closed Incorrectly", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 3, 0},
    {"AddAfterClosingKeepsAdding", Square, 1, 2, Baffle_Mode_Add, 1, {40, 90}, nullptr,
     {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {40, 90}}, 5, 2},
    {"The64thNodeIsRefused", Full(63), 0, 0, Baffle_Mode_Add, 1, {99, 99}, "SLPG Size Exceeded",
     With(Full(63), {{99, 99}}), 63, 0},
    {"InsertBelowMinusOneIsRefused", Square, 1, 2, Baffle_Mode_Insert, -2, {5, 5},
     "Unable To Execute\nRequested Insertion Point\nIs Beyond The End-Point", Square, 4, 2},
    {"InsertBeforeNodeZero", Square, 1, 2, Baffle_Mode_Insert, -1, {5, 5}, nullptr,
     {{5, 5}, {0, 0}, {80, 0}, {80, 80}, {0, 80}, {0, 0}}, 5, 2},
    {"InsertAfterTheLastNodeKeepsTheClosingCopyLast", Square, 1, 2, Baffle_Mode_Insert, 3, {5, 5}, nullptr,
     {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {5, 5}, {0, 0}}, 5, 2},
    {"InsertAfterTheCountIsRefused", Square, 1, 2, Baffle_Mode_Insert, 4, {5, 5},
     "Unable To Execute\nRequested Insertion Point\nIs Beyond The End-Point", Square, 4, 2},
    {"InsertAtCount63IsRefusedBeforeAnythingMoves", With(Full(63), {{0, 1}}), 1, 2, Baffle_Mode_Insert, 10,
     {5, 5}, "SLPG Size Exceeded", With(Full(63), {{0, 1}}), 63, 2},
    {"DeleteFromAClosedOutlineKeepsItClosed", Square, 1, 2, Baffle_Mode_Delete, 1, {80, 0}, nullptr,
     {{0, 0}, {80, 80}, {0, 80}, {0, 80}, {0, 0}}, 3, 2},
    {"DeleteDownToOneNodeOpensTheOutline", {{0, 0}, {10, 0}, {0, 0}}, 1, 2, Baffle_Mode_Delete, 1, {10, 0},
     nullptr, {{0, 0}, {10, 0}, {0, 0}}, 1, 0},
    {"DeleteStepsPastTheNodeMovedIntoPlace", {{3, 3}, {3, 3}, {7, 7}}, 0, 0, Baffle_Mode_Delete, 1, {3, 3},
     nullptr, {{3, 3}, {7, 7}, {7, 7}, {0, 0}}, 2, 0},
    {"DeleteMissesNothingThere", Square, 1, 2, Baffle_Mode_Delete, 1, {1, 1}, nullptr, Square, 4, 2},
};

// The name becomes part of the test's name, so each row needs a unique one made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Clicks, BaffleEditTable, testing::ValuesIn(Edit_Cases),
                         [](const testing::TestParamInfo<Edit_Case>& info) { return info.param.name; });

TEST(BaffleCanvasClicks, HitTheGridPointsTheCanvasDraws) {
    // The canvas at (2, 2) draws grid point (x, y) at its own (4x + 4, 468 − 4y).
    for (const Grid_Point point : {Grid_Point{0, 0}, Grid_Point{101, 116}, Grid_Point{40, 55}, Grid_Point{7, 3}}) {
        // The 2 is the canvas's position and the rest is the drawing formula, so this checks that
        // clicking is the inverse of drawing. Point (7, 3) is at pixel 2 + 28 + 4 = 34 across and
        // 2 + 468 − 12 = 458 down.
        const int px = 2 + 4 * point.x + 4, py = 2 + 468 - 4 * point.y;
        // Starts at a point that is not among the tested ones, so a call that returns true without
        // writing the result fails.
        Grid_Point hit{-1, -1};
        ASSERT_TRUE(CanvasGridPoint(px, py, hit)) << px << ", " << py;
        EXPECT_EQ(hit.x, point.x);
        EXPECT_EQ(hit.y, point.y);
        const Grid_Point cursor = GridCursorPixel(static_cast<float>(point.x), static_cast<float>(point.y));
        EXPECT_EQ(cursor.x, px);
        EXPECT_EQ(cursor.y, py);
    }
    Grid_Point hit{};
    EXPECT_TRUE(CanvasGridPoint(2, 2, hit));
    EXPECT_EQ(hit.x, 0);   // (2 − 4) ÷ 4 truncates toward zero
    EXPECT_EQ(hit.y, 116);
    // One pixel outside each side. The canvas starts at 2, so 1 misses on the left and at the top;
    // 412 and 471 are already past the right and bottom sides.
    for (const Grid_Point pixel : {Grid_Point{1, 100}, Grid_Point{412, 100}, Grid_Point{100, 1}, Grid_Point{100, 471}})
        EXPECT_FALSE(CanvasGridPoint(pixel.x, pixel.y, hit)) << pixel.x << ", " << pixel.y;
}

class BafflePicking : public testing::Test {
protected:
    void SetUp() override {
        // Everything the ties depend on lies on y = 10, so distances can be read off the x values.
        // The third entry is the closing copy of node 0 and is left out of the count of 2.
        b = BaffleWith({{10, 10}, {30, 10}, {10, 10}}, 2, 2);
        b.Baffle_Driver_Slots[0] = {14.0f, 10.0f, 1};
        b.Baffle_Driver_Slots[1] = {50.0f, 50.0f, 0};
        b.Baffle_Driver_Slots[2] = {18.0f, 10.0f, 0};   // not placed, still picked
        b.Baffle_Driver_Slots[3] = {14.0f, 10.0f, 0};   // as near as slot 0: the first wins
        b.Baffle_Mic_Position = {22.0f, 10.0f};
    }
    Baffle_Record b;
};

TEST_F(BafflePicking, TiesGoToTheNodeThenTheDriver) {
    // The order node, driver, microphone decides only between equal distances. Click (16, 10) is 2
    // away from driver slots 0, 2 and 3, and the lowest slot wins; click (22, 10) is on the
    // microphone, which beats the driver 4 away.
    struct Case {
        Grid_Point click;
        Baffle_Item item;
        int number;
    } cases[] = {
        {{12, 10}, Baffle_Item::Node, 0},        // node and driver 2 away
        {{16, 10}, Baffle_Item::Driver, 0},      // driver slots 0 and 2 and 3: the first
        {{20, 10}, Baffle_Item::Driver, 2},      // slot 2 (not placed) and microphone 2 away
        {{22, 10}, Baffle_Item::Microphone, 1},
        {{30, 12}, Baffle_Item::Node, 1},
    };
    for (const Case& c : cases) {
        const Baffle_Pick pick = PickBaffleItem(b, c.click);
        EXPECT_EQ(pick.item, c.item) << c.click.x;
        // Nodes and driver slots are numbered from 0, while the microphone reports 1.
        EXPECT_EQ(pick.number, c.number) << c.click.x;
    }
    char title[128];
    // The title gives centimetres: grid point (22, 10) on a raster of 2.0 becomes 44.00 and 20.00.
    // The N value is the pick's number.
    PickTitleText(title, sizeof title, PickBaffleItem(b, {22, 10}), 2.0);
    EXPECT_STREQ(title, "ClOSEST DISTANCE IS N 1  X=44.00, Y=20.00");
}

TEST_F(BafflePicking, AMouseMoveDragsTheFirstPickAndTheButtonUpDropsAll) {
    Baffle_Picks picks;
    // Each kind of item has its own place in the picks, so keeping the microphone next does not
    // displace node 1.
    KeepBafflePick(PickBaffleItem(b, {30, 10}), picks);
    KeepBafflePick(PickBaffleItem(b, {22, 10}), picks);
    EXPECT_EQ(picks.node, 1);
    EXPECT_EQ(picks.mic, 1);
    EXPECT_EQ(DragBafflePick(b, picks, {40, 40}, 25.0f, 1.0f), Baffle_Item::Node);
    EXPECT_EQ(b.Baffle_Nodes[1], (Baffle_Node{40, 40}));
    EXPECT_EQ(b.Baffle_Mic_Position.x, 22.0f);   // only the first pick moves while dragging

    // The drop moves each kept item to the final point, so the microphone jumps from (22, 10) to
    // (41, 42) here although it stood still during the drag. Then it resets the picks to −1.
    DropBafflePicks(b, picks, {41, 42}, 25.0f, 1.0f);
    EXPECT_EQ(b.Baffle_Nodes[1], (Baffle_Node{41, 42}));
    EXPECT_EQ(b.Baffle_Mic_Position.x, 41.0f);
    EXPECT_EQ(b.Baffle_Mic_Position.y, 42.0f);
    EXPECT_EQ(picks.node, -1);
    EXPECT_EQ(picks.driver, -1);
    EXPECT_EQ(picks.mic, -1);
    // With the picks cleared, a further mouse move has nothing to move and says so.
    EXPECT_EQ(DragBafflePick(b, picks, {5, 5}, 25.0f, 1.0f), Baffle_Item::Nothing);
}

TEST(BaffleDriverDrag, KeepsTheRadiusMarginInsideTheCanvas) {
    // Diameter 25 cm on a 1 cm raster: margin 13.75 grid steps.
    struct Case {
        Grid_Point to;
        float x, y;   // where the driver, from (50, 50), ends
    } cases[] = {
        {{16, 17}, 16.0f, 17.0f},   // 16 − 13.75 > 2
        {{15, 15}, 50.0f, 50.0f},   // 15 − 13.75 is not above 2
        {{86, 101}, 86.0f, 101.0f}, // 99.75 < 100, 114.75 < 115
        {{87, 102}, 50.0f, 50.0f},
        {{87, 60}, 50.0f, 60.0f},   // each coordinate on its own
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh slot at (50, 50), so a refused coordinate shows as 50. It
        // keeps its old value and is not moved to the nearest allowed one.
        Baffle_Driver_Slot slot{50.0f, 50.0f, 1};
        DragDriver(slot, c.to, 25.0f, 1.0f);
        EXPECT_EQ(slot.x, c.x) << c.to.x << ", " << c.to.y;
        EXPECT_EQ(slot.y, c.y) << c.to.x << ", " << c.to.y;
    }
    Baffle_Driver_Slot slot{50.0f, 50.0f, 1};
    DragDriver(slot, {16, 17}, 25.0f, 2.0f);   // a coarser raster halves the margin
    EXPECT_EQ(slot.x, 16.0f);
    // The margin is now 6.875 steps, and 9 − 6.875 = 2.125 is above 2. On the 1 cm raster the same
    // point would be refused.
    DragDriver(slot, {9, 9}, 25.0f, 2.0f);
    EXPECT_EQ(slot.x, 9.0f);
}

TEST(BaffleRasterField, AValueThatIsNotPositiveIsStoredAsOneHundredth) {
    struct Case {
        const char* typed;
        const char* stored;
        bool kept;
    } cases[] = {
        {"2.5", "2.5", true}, {"0", "0.01", false},   {"-1", "0.01", false},
        {"nan", "0.01", false}, {"", "0.01", false}, {"1234567890", "123456789", true},
    };
    for (const Case& c : cases) {
        Baffle_Record b{};
        // The result tells whether the typed value was accepted, not whether the text is
        // unchanged: ten digits are cut to nine and still count as kept. "nan" shows why the test
        // must ask for a value above zero, since NaN would also pass a check that only rejects
        // values of zero or less.
        EXPECT_EQ(StoreRasterText(b, c.typed), c.kept) << c.typed;
        EXPECT_STREQ(b.Baffle_Raster_Text, c.stored) << c.typed;
    }
}

TEST(BaffleLabels, GivePositionsInCentimetresInTheirOwnFormats) {
    struct Case {
        const char* format;
        double raster;
        const char* text;
    } cases[] = {
        {Mic_Label_Format, 1.0, "MK X=40.0,  Y=55.0 [cm]"},
        {Driver1_Label_Format, 2.0, "Driver 1 X=80.0, Y=110.0 [cm]"},
        {Driver2_Opening_Format, 1.0, "Driver 2 X=40.0, Y=55.0"},
        {Driver2_Label_Format, 0.5, "Driver 2 X=20.0, Y=27.5 [cm]"},
        {Driver2_Raster_Format, 1.5, "Driver 2 X=60.00, Y=82.50"},
    };
    for (const Case& c : cases) {
        char text[64];
        // Grid steps times the raster give the centimetres: 40 · 1.5 = 60 and 55 · 1.5 = 82.5. The
        // formats differ in spacing, decimals and unit, and the exact text is compared.
        PositionText(text, sizeof text, c.format, 40.0f, 55.0f, c.raster);
        EXPECT_STREQ(text, c.text);
    }
    char text[64];
    // Only the two coordinates are scaled by the raster of 2.0; the count 160 is printed as
    // passed.
    PositionCountText(text, sizeof text, "PLACING NODE AT X=%.2f, Y=%.2f, Ns=%d", 3.0f, 4.0f, 2.0, 160);
    EXPECT_STREQ(text, "PLACING NODE AT X=6.00, Y=8.00, Ns=160");
}

}  // namespace

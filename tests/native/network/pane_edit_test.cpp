// Mouse edits of the Work_Network: placing and its refusals, wires, moves, both wipes, the
// double-click toggle, and which channel the Work_Network holds.
#include <cstring>
#include <string>

#include "network/pane_edit.h"
#include "network_fixture.h"

namespace {

using Pane_Edit_Test = Network_Test;

// Places at a pixel position on the raster; returns the warning or "".
std::string Place(int32_t kind, int x, int y) {
    // Dividing by 10 turns pixels into raster indexes, so (100, 50) becomes (10, 5); the tests
    // therefore pass multiples of 10. Save and repaint are expected on refused placements too,
    // since the refusal tests also come through here.
    const Pane_Edit edit = PlaceElement(kind, x / 10, y / 10);
    EXPECT_TRUE(edit.save);
    EXPECT_TRUE(edit.repaint);
    return edit.warning ? edit.warning : "";
}

bool Wire(int x1, int y1, int x2, int y2) {
    // A dropped wire is reported like an accepted one, with save set and no warning, so only the
    // growth of Work_Wire_Count tells the two apart.
    const int before = Work_Wire_Count;
    const Pane_Edit edit = FinishWire(x1 / 10, y1 / 10, x2 / 10, y2 / 10);
    EXPECT_TRUE(edit.save);
    EXPECT_EQ(edit.warning, nullptr);
    return Work_Wire_Count == before + 1;
}

void ExpectTerminals(int slot, int x1, int y1, int x2, int y2) {
    const int32_t* l = Work_Element_Layout[slot];
    EXPECT_EQ(l[Layout_X1], x1);
    EXPECT_EQ(l[Layout_Y1], y1);
    EXPECT_EQ(l[Layout_X2], x2);
    EXPECT_EQ(l[Layout_Y2], y2);
}

// SnapPixel gives a pixel position and GridPoint the raster index. Halves round up: 104 goes to
// 100 or index 10, while 105 already goes to index 11.
TEST(PaneEditRounding, SnapsToTheNearestRasterPoint) {
    EXPECT_EQ(SnapPixel(0), 0);
    EXPECT_EQ(SnapPixel(4), 0);
    EXPECT_EQ(SnapPixel(5), 10);
    EXPECT_EQ(SnapPixel(104), 100);
    EXPECT_EQ(GridPoint(104), 10);
    EXPECT_EQ(GridPoint(105), 11);
}

// Slots are handed out in placing order. A filter's second terminal lies 40 pixels to the right of
// its first, an output's 40 pixels below, and the point kinds store the same position twice.
TEST_F(Pane_Edit_Test, PlacesEachKindWithItsSecondTerminal) {
    EXPECT_EQ(Place(Kind_Filter, 100, 50), "");
    EXPECT_EQ(Place(Kind_Output, 200, 50), "");
    EXPECT_EQ(Place(Kind_Input, 30, 50), "");
    EXPECT_EQ(Place(Kind_Joint, 150, 80), "");
    EXPECT_EQ(Work_Element_Count, 4);
    ExpectTerminals(0, 100, 50, 140, 50);
    ExpectTerminals(1, 200, 50, 200, 90);
    ExpectTerminals(2, 30, 50, 30, 50);
    ExpectTerminals(3, 150, 80, 150, 80);
    EXPECT_EQ(Work_Element_Layout[1][Layout_Kind], Kind_Output);
    // Nodes wait for the next wire edit.
    EXPECT_EQ(Work_Element_Layout[0][Layout_Node1], -1);
}

// One row of the refusal table: an optional first element at (fx, fy), then the element that must
// be refused. A firstKind of 0 leaves the pane empty.
struct Refusal_Case {
    const char* name;
    int32_t firstKind;
    int fx, fy;
    int32_t kind;
    int x, y;
    const char* warning;
};

class Placement_Refusals : public Pane_Edit_Test, public ::testing::WithParamInterface<Refusal_Case> {};

TEST_P(Placement_Refusals, RefusesWithItsWarningAndPlacesNothing) {
    const Refusal_Case& c = GetParam();
    if (c.firstKind) {
        ASSERT_EQ(Place(c.firstKind, c.fx, c.fy), "");
    }
    const int before = Work_Element_Count;
    EXPECT_EQ(Place(c.kind, c.x, c.y), c.warning);
    EXPECT_EQ(Work_Element_Count, before);
    // The row at index before is the first free one. Its kind must still be 0, which shows that a
    // refused element leaves no kind behind in the row it would have taken.
    EXPECT_EQ(Work_Element_Layout[before][Layout_Kind], 0);
}

// The overlap rows meet at a second terminal. The filter at (100, 50) ends at (140, 50), where the
// next filter starts; the output at (100, 50) ends at (100, 90), where the filter starts. The two
// origin rows show that filters and outputs are refused at (0, 0) even on an empty pane.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement_Refusals,
    ::testing::Values(
        Refusal_Case{"SecondInput", Kind_Input, 30, 30, Kind_Input, 300, 300, "Input Node Exists"},
        Refusal_Case{"SecondRoomEq", Kind_Room_Eq, 30, 30, Kind_Room_Eq, 300, 300, "Room EQ Exists"},
        Refusal_Case{"FilterOnFilterEnd", Kind_Filter, 100, 50, Kind_Filter, 140, 50, "Overlapped Terminal Detected"},
        Refusal_Case{"OutputEndOnFilter", Kind_Filter, 100, 90, Kind_Output, 100, 50, "Overlapped Terminal Detected"},
        Refusal_Case{"FilterAtTheOrigin", 0, 0, 0, Kind_Filter, 0, 0, "Overlapped Terminal Detected"},
        Refusal_Case{"OutputAtTheOrigin", 0, 0, 0, Kind_Output, 0, 0, "Overlapped Terminal Detected"}),
    [](const auto& info) { return std::string(info.param.name); });

// Joint and ground share one point, and that point is the origin, where a filter would be refused.
// The kinds 0 and 7 give no warning either, so the unchanged count is the only sign that nothing
// was placed.
TEST_F(Pane_Edit_Test, PointElementsMakeNoOverlapTestAndUnknownKindsPlaceNothing) {
    EXPECT_EQ(Place(Kind_Joint, 0, 0), "");
    EXPECT_EQ(Place(Kind_Ground, 0, 0), "");
    EXPECT_EQ(Work_Element_Count, 2);
    EXPECT_EQ(Place(0, 300, 300), "");
    EXPECT_EQ(Place(7, 300, 300), "");
    EXPECT_EQ(Work_Element_Count, 2);
}

TEST_F(Pane_Edit_Test, TheThirtyThirdElementIsRefusedSilently) {
    // The joints occupy x 10 to 320 along y 10, so the filter at (500, 500) below touches none of
    // them and can be turned away only because the table is full.
    for (int i = 0; i < Max_Elements; ++i) ASSERT_EQ(Place(Kind_Joint, 10 + 10 * i, 10), "");
    ASSERT_EQ(Work_Element_Count, Max_Elements);
    // Comparing the whole table also catches a write to some other row, which the count alone
    // would not show.
    int32_t before[Max_Elements][Layout_Columns];
    std::memcpy(before, Work_Element_Layout, sizeof(before));
    EXPECT_EQ(Place(Kind_Filter, 500, 500), "");
    EXPECT_EQ(Work_Element_Count, Max_Elements);
    EXPECT_EQ(std::memcmp(before, Work_Element_Layout, sizeof(before)), 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// An input at (30, 50) and a filter from (100, 50) to (140, 50).
class Wired_Test : public Pane_Edit_Test {
protected:
    // Derived tests rely on the slots fixed here: the input is slot 0 and the filter slot 1.
    void SetUp() override {
        Pane_Edit_Test::SetUp();
        ASSERT_EQ(Place(Kind_Input, 30, 50), "");
        ASSERT_EQ(Place(Kind_Filter, 100, 50), "");
    }
};

// The input and the filter's first terminal become one net, node 0. The node count is 1 although
// the filter's second terminal is still open, so an open terminal gets no node of its own.
TEST_F(Wired_Test, AcceptsAWireBetweenTerminalsAndRebuildsTheNodes) {
    EXPECT_TRUE(Wire(30, 50, 100, 50));
    EXPECT_EQ(Work_Wires[0][Wire_X1], 30);
    EXPECT_EQ(Work_Wires[0][Wire_X2], 100);
    EXPECT_EQ(Work_Node_Count, 1);
    EXPECT_EQ(Work_Element_Layout[0][Layout_Node1], 0);
    EXPECT_EQ(Work_Element_Layout[1][Layout_Node1], 0);
}

TEST_F(Wired_Test, DropsZeroLengthDuplicateAndOffTerminalWiresButNotReversedOnes) {
    EXPECT_FALSE(Wire(30, 50, 30, 50));       // zero length
    EXPECT_FALSE(Wire(30, 50, 60, 50));       // an end on no terminal
    EXPECT_TRUE(Wire(30, 50, 100, 50));
    EXPECT_FALSE(Wire(30, 50, 100, 50));      // the same wire again
    EXPECT_TRUE(Wire(100, 50, 30, 50));       // the other direction is another wire
    EXPECT_EQ(Work_Wire_Count, 2);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Wired_Test, TheThirtyThirdWireIsRefusedSilently) {
    // The table is filled directly, with x values from 1000 up that match no terminal. The wire
    // tried below joins two real terminals and repeats none of these rows, so the full table is
    // the only reason to drop it.
    Work_Wire_Count = Max_Wires;
    for (int w = 0; w < Max_Wires; ++w) {
        Work_Wires[w][Wire_X1] = 1000 + w;
        Work_Wires[w][Wire_X2] = 2000 + w;
    }
    int32_t before[Max_Wires][Wire_Columns];
    std::memcpy(before, Work_Wires, sizeof(before));
    EXPECT_FALSE(Wire(30, 50, 100, 50));
    EXPECT_EQ(Work_Wire_Count, Max_Wires);
    EXPECT_EQ(std::memcmp(before, Work_Wires, sizeof(before)), 0);
}

// Here the input is slot 0, the filter slot 1 and the output slot 2, which runs from (200, 100) to
// (200, 140). Wire 1 joins the filter's second terminal to the output's first, so it is attached
// to slots 1 and 2 but not to the input.
TEST_F(Wired_Test, HitRulesForElementsAndWires) {
    ASSERT_TRUE(Wire(30, 50, 100, 50));
    ASSERT_EQ(Place(Kind_Output, 200, 100), "");
    ASSERT_TRUE(Wire(140, 50, 200, 100));     // right along y 50, then down x 200
    EXPECT_EQ(ElementUnder(120, 50), 1);      // on the filter's segment
    EXPECT_EQ(ElementUnder(30, 50), 0);       // the input's point
    EXPECT_EQ(ElementUnder(200, 130), 2);     // on the output's vertical segment
    EXPECT_EQ(ElementUnder(40, 50), -1);
    EXPECT_TRUE(WireUnder(1, 170, 50));
    EXPECT_TRUE(WireUnder(1, 200, 80));
    EXPECT_TRUE(WireUnder(1, 140, 80));       // the start's x counts too, without a leg there
    EXPECT_FALSE(WireUnder(1, 170, 80));
    EXPECT_TRUE(WireAttached(1, 1));
    EXPECT_TRUE(WireAttached(1, 2));
    EXPECT_FALSE(WireAttached(1, 0));
}

// A wipe that hits nothing asks for no save. The hit at (60, 50) lies on wire 0, so wire 1 moves
// into row 0, recognised by its y2 of 150, and the row it leaves is zeroed.
TEST_F(Wired_Test, WipeWireRemovesTheWireAndMovesTheRestDown) {
    ASSERT_TRUE(Wire(30, 50, 100, 50));
    ASSERT_EQ(Place(Kind_Joint, 140, 150), "");
    ASSERT_TRUE(Wire(140, 50, 140, 150));
    EXPECT_FALSE(WipeWiresAt(500, 500).save);
    EXPECT_TRUE(WipeWiresAt(60, 50).save);
    EXPECT_EQ(Work_Wire_Count, 1);
    EXPECT_EQ(Work_Wires[0][Wire_Y2], 150);
    EXPECT_EQ(Work_Wires[1][Wire_X1], 0);
    EXPECT_EQ(Work_Wires[Max_Wires - 1][Wire_X2], 0);
}

TEST_F(Wired_Test, WipeCompRemovesAttachedWiresAndClosesTheGapWithEveryTable) {
    ASSERT_EQ(Place(Kind_Output, 200, 50), "");   // slot 2, moves into slot 1
    ASSERT_TRUE(Wire(30, 50, 100, 50));
    ASSERT_TRUE(Wire(140, 50, 200, 50));
    // This wire passes (120, 50) on its way right along y 50, but neither end lies on the filter.
    // Wiping the filter must keep it, because only wires that end on a terminal of the wiped
    // element go with it.
    ASSERT_TRUE(Wire(30, 50, 200, 90));
    // Slot 2 gets a distinct value in each parallel table. All of them have to move down to slot 1
    // together, or the output would end up with the settings of the wiped filter.
    Work_Element_Table[2][Param_Output_Port] = 7.0f;
    std::strcpy(Element_Driver_Names[2], "woofer");
    Element_Correction[2][123] = Complex{0.5f, -0.25f};
    Element_Driver_Response[2].level = 84.0f;

    EXPECT_TRUE(WipeElementsAt(120, 50).save);
    EXPECT_EQ(Work_Element_Count, 2);
    EXPECT_EQ(Work_Wire_Count, 1);                 // only the input-to-output wire is left
    EXPECT_EQ(Work_Wires[0][Wire_X2], 200);
    EXPECT_EQ(Work_Wires[0][Wire_Y2], 90);
    EXPECT_EQ(Work_Element_Layout[1][Layout_Kind], Kind_Output);
    EXPECT_EQ(Work_Element_Table[1][Param_Output_Port], 7.0f);
    EXPECT_STREQ(Element_Driver_Names[1], "woofer");
    EXPECT_EQ(Element_Correction[1][123].re, 0.5f);
    EXPECT_EQ(Element_Driver_Response[1].level, 84.0f);
    EXPECT_EQ(Work_Element_Layout[Max_Elements - 1][Layout_Kind], 0);
}

// Both elements sit on the wiped point. The joint in slot 0 goes and the ground moves down into
// that slot, where the same call does not test it again, so one wipe leaves one element.
TEST_F(Pane_Edit_Test, WipeCompSparesTheElementThatMovesIntoTheSlot) {
    ASSERT_EQ(Place(Kind_Joint, 50, 50), "");
    ASSERT_EQ(Place(Kind_Ground, 50, 50), "");
    EXPECT_TRUE(WipeElementsAt(50, 50).save);
    EXPECT_EQ(Work_Element_Count, 1);
    EXPECT_EQ(Work_Element_Layout[0][Layout_Kind], Kind_Ground);
}

// The rule of one input per pane looks at the elements present now, so wiping the input lifts it.
TEST_F(Pane_Edit_Test, AWipedInputCanBePlacedAgain) {
    ASSERT_EQ(Place(Kind_Input, 50, 50), "");
    ASSERT_TRUE(WipeElementsAt(50, 50).save);
    EXPECT_EQ(Place(Kind_Input, 80, 80), "");
}

// The click at (120, 50) is on the middle of the filter, yet the move puts terminal 1 at the
// snapped mouse position and terminal 2 40 pixels to its right; the distance from the click does
// not count. Each wire's code says which of its ends follows, and the other end stays where it
// was.
TEST_F(Wired_Test, MoveCodesFollowTheTerminalsTheWiresEndOn) {
    ASSERT_EQ(Place(Kind_Joint, 100, 150), "");
    ASSERT_TRUE(Wire(30, 50, 100, 50));     // end on the filter's T1: 2
    ASSERT_TRUE(Wire(140, 50, 100, 150));   // start on T2: 3
    ASSERT_TRUE(Wire(30, 50, 100, 150));    // off the filter: 0
    EXPECT_EQ(SelectForMove(120, 50), 1);
    EXPECT_EQ(Work_Element_Layout[1][Layout_Move_Flag], 1);
    EXPECT_EQ(Work_Wires[0][Wire_Move_Code], 2);
    EXPECT_EQ(Work_Wires[1][Wire_Move_Code], 3);
    EXPECT_EQ(Work_Wires[2][Wire_Move_Code], 0);

    EXPECT_TRUE(FinishMove(203, 96).save);   // snapped to (200, 100)
    ExpectTerminals(1, 200, 100, 240, 100);
    EXPECT_EQ(Work_Wires[0][Wire_X2], 200);
    EXPECT_EQ(Work_Wires[0][Wire_X1], 30);
    EXPECT_EQ(Work_Wires[1][Wire_X1], 240);
    EXPECT_EQ(Work_Wires[1][Wire_X2], 100);
    // Finishing the move clears the flag and the codes, so no later move drags this filter or its
    // wires along.
    EXPECT_EQ(Work_Element_Layout[1][Layout_Move_Flag], 0);
    EXPECT_EQ(Work_Wires[0][Wire_Move_Code], 0);
}

// Both terminals of the input lie on (30, 50), so a wire there matches either one, and the code
// for terminal 2 is what remains: 3 for a wire that starts there, 4 for one that ends there.
TEST_F(Wired_Test, PointElementWiresGetTheSecondTerminalsCodes) {
    ASSERT_TRUE(Wire(30, 50, 100, 50));
    ASSERT_TRUE(Wire(140, 50, 30, 50));
    EXPECT_EQ(SelectForMove(30, 50), 0);
    EXPECT_EQ(Work_Wires[0][Wire_Move_Code], 3);
    EXPECT_EQ(Work_Wires[1][Wire_Move_Code], 4);
    PlaceSelection(60, 80);
    EXPECT_EQ(Work_Wires[0][Wire_X1], 60);
    EXPECT_EQ(Work_Wires[1][Wire_Y2], 80);
    ExpectTerminals(0, 60, 80, 60, 80);
}

// With nothing selected, finishing the move asks for no save and leaves the filter in place.
TEST_F(Wired_Test, AMoveOnEmptySpaceChangesNothing) {
    EXPECT_EQ(SelectForMove(500, 500), -1);
    const Pane_Edit edit = FinishMove(300, 300);
    EXPECT_FALSE(edit.save);
    ExpectTerminals(1, 100, 50, 140, 50);
}

// A filter toggles its bypass and an output its include flag, both between 0.0 and 1.0. A joint
// has neither, and the slots -1 and Max_Elements lie outside the table; those calls must leave the
// joint's flag as it was.
TEST_F(Pane_Edit_Test, DoubleClickTogglesByPassAndPlotFlags) {
    ASSERT_EQ(Place(Kind_Filter, 100, 50), "");
    ASSERT_EQ(Place(Kind_Output, 200, 50), "");
    ASSERT_EQ(Place(Kind_Joint, 300, 50), "");
    Work_Element_Table[0][Param_Bypass] = 0.5f;   // anything but 1.0 becomes 1.0
    ToggleElementFlag(0);
    EXPECT_EQ(Work_Element_Table[0][Param_Bypass], 1.0f);
    ToggleElementFlag(0);
    EXPECT_EQ(Work_Element_Table[0][Param_Bypass], 0.0f);
    ToggleElementFlag(1);
    EXPECT_EQ(Work_Element_Table[1][Param_Include], 0.0f);   // the working default is 1.0
    const float before = Work_Element_Table[2][Param_Include];
    ToggleElementFlag(2);
    ToggleElementFlag(-1);
    ToggleElementFlag(Max_Elements);
    EXPECT_EQ(Work_Element_Table[2][Param_Include], before);
}

// Which channel the Work_Network holds.
TEST_F(Pane_Edit_Test, TracksTheChannelTheWorkNetworkHolds) {
    Allocated_Panes panes({1, 3, 4});
    // Allocated_Panes fills the records with a junk byte, so they are cleared before
    // LoadPaneRecord may read one.
    ClearAllPanes();
    EXPECT_EQ(Work_Network_Channel, 0);
    ClearWorkNetwork();
    ASSERT_EQ(Place(Kind_Joint, 10, 10), "");
    SavePaneRecord(1);
    EXPECT_EQ(Work_Network_Channel, 1);
    LoadPaneRecord(3);
    EXPECT_EQ(Work_Network_Channel, 3);
    SavePaneRecord(4);
    EXPECT_EQ(Work_Network_Channel, 4);

    // An edit in pane 1 starts from pane 1's network, not from what pane 4 got.
    LoadPaneRecordUnlessHeld(1);
    EXPECT_EQ(Work_Network_Channel, 1);
    EXPECT_EQ(Work_Element_Count, 1);
    // Pane 1 was saved with one element, so a count of 5 survives only if the next call really
    // skips the load.
    Work_Element_Count = 5;   // held: a second call must not reload
    LoadPaneRecordUnlessHeld(1);
    EXPECT_EQ(Work_Element_Count, 5);

    // The unary plus turns each lambda into a plain function pointer, which gives the list a
    // single element type. Clearing record 3 releases the claim on channel 1 as well.
    for (auto clear : {+[] { ClearPaneRecord(3); }, +[] { ClearAllPanes(); }, +[] { ClearWorkNetwork(); }}) {
        // Loading channel 1 again makes the held channel nonzero before each clear; without it the
        // second and third rounds would pass on the 0 left by the round before.
        LoadPaneRecord(1);
        clear();
        EXPECT_EQ(Work_Network_Channel, 0);
    }
    SavePaneRecord(0);   // no such channel: nothing written, nothing claimed
    EXPECT_EQ(Work_Network_Channel, 0);
}

}  // namespace

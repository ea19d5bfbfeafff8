// Wires into nodes: merging, terminal nodes, the two warnings, and full tables (run under
// ASan, which sees any read or write past the 32 slots, rows or places).
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "network/connectivity.h"
#include "network_fixture.h"

namespace {

using Connectivity = Network_Test;
using Point = std::array<int32_t, 2>;

void PlaceElement(int slot, int32_t kind, int32_t x, int32_t y) {
    int32_t* e = Work_Element_Layout[slot];
    e[Layout_X1] = x;
    e[Layout_Y1] = y;
    e[Layout_X2] = x + (kind == Kind_Filter || kind == Kind_Room_Eq ? 40 : 0);
    e[Layout_Y2] = y + (kind == Kind_Output ? 40 : 0);
    e[Layout_Kind] = kind;
    Work_Element_Count = slot + 1;
}

void AddWire(Point a, Point b) {
    int32_t* w = Work_Wires[Work_Wire_Count++];
    w[Wire_X1] = a[0];
    w[Wire_Y1] = a[1];
    w[Wire_X2] = b[0];
    w[Wire_Y2] = b[1];
}

std::vector<Point> Row(int row) {
    std::vector<Point> points;
    for (const auto& place : Work_Nodes[row])
        if (place[0] != 0) points.push_back({place[0], place[1]});
    return points;
}

int32_t Node1(int slot) { return Work_Element_Layout[slot][Layout_Node1]; }
int32_t Node2(int slot) { return Work_Element_Layout[slot][Layout_Node2]; }

const std::string Parallel_Text = "Parallel Connection of Outputs Is NOT Permitted\nPlease Disconnect This Link";
const std::string Joints_Text = "Unable to proceed, too many joints !";

TEST_F(Connectivity, NoWiresClearsTheRowsAndLeavesTerminalNodes) {
    PlaceElement(0, Kind_Input, 20, 90);
    Work_Element_Layout[0][Layout_Node1] = 4;
    Work_Nodes[3][5][0] = 70;
    Work_Node_Count = 6;
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 0);
    EXPECT_EQ(Work_Nodes[3][5][0], 0);
    EXPECT_EQ(Node1(0), 4);
}

TEST_F(Connectivity, OneWireMakesOneNodeOfTwoPoints) {
    PlaceElement(0, Kind_Input, 20, 90);
    PlaceElement(1, Kind_Filter, 30, 90);
    AddWire({20, 90}, {30, 90});
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 1);
    EXPECT_EQ(Row(0), (std::vector<Point>{{20, 90}, {30, 90}}));
    EXPECT_EQ(Node1(0), 0);
    EXPECT_EQ(Node2(0), 0);
    EXPECT_EQ(Node1(1), 0);
    EXPECT_EQ(Node2(1), -1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Connectivity, ChainedWiresMergeIntoOneNode) {
    const Point a{100, 10}, b{110, 10}, c{120, 10}, d{130, 10};
    PlaceElement(0, Kind_Joint, a[0], a[1]);
    PlaceElement(1, Kind_Joint, b[0], b[1]);
    PlaceElement(2, Kind_Joint, c[0], c[1]);
    PlaceElement(3, Kind_Joint, d[0], d[1]);
    AddWire(a, b);
    AddWire(c, d);
    AddWire(b, c);
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 1);
    EXPECT_EQ(Row(0), (std::vector<Point>{a, b, c, d}));
    EXPECT_TRUE(Row(1).empty());
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Node1(slot), 0) << slot;
}

TEST_F(Connectivity, AWireBackOverTheSameTerminalsKeepsTheRepeatUntilAMerge) {
    const Point a{100, 10}, b{110, 10};
    AddWire(a, b);
    AddWire(b, a);
    RebuildNetworkNodes();
    EXPECT_EQ(Row(0), (std::vector<Point>{a, b, a}));
    EXPECT_EQ(Work_Node_Count, 1);
    RemoveDuplicatePoints();
    EXPECT_EQ(Row(0), (std::vector<Point>{a, b}));
}

TEST_F(Connectivity, WireEndsMustBothBeTerminals) {
    PlaceElement(0, Kind_Filter, 100, 50);
    PlaceElement(1, Kind_Output, 200, 50);
    EXPECT_EQ(PointsAreTerminals(100, 50, 200, 90), 1);  // 0.1 - 1.2
    EXPECT_EQ(PointsAreTerminals(140, 50, 200, 50), 1);  // 0.2 - 1.1
    EXPECT_EQ(PointsAreTerminals(140, 50, 200, 70), 0);
    EXPECT_EQ(PointsAreTerminals(110, 50, 140, 50), 0);
    // Both ends on one filter are accepted, and put its terminals on one node.
    EXPECT_EQ(PointsAreTerminals(100, 50, 140, 50), 1);
    AddWire({100, 50}, {140, 50});
    RebuildNetworkNodes();
    EXPECT_EQ(Node1(0), 0);
    EXPECT_EQ(Node2(0), 0);
}

TEST_F(Connectivity, ParallelFilterOutputsAreRefusedButTheWireStays) {
    PlaceElement(0, Kind_Filter, 30, 30);
    PlaceElement(1, Kind_Filter, 30, 130);
    PlaceElement(2, Kind_Joint, 100, 80);
    AddWire({70, 30}, {100, 80});
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    AddWire({70, 130}, {100, 80});
    EXPECT_EQ(RebuildNetworkNodes(), 1);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Parallel_Text);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "Splitter Window");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    EXPECT_EQ(Work_Wire_Count, 2);
    EXPECT_EQ(Node2(0), Node2(1));
}

TEST_F(Connectivity, OutputsAndRoomEqOnOneNodeAreNoParallelFilters) {
    PlaceElement(0, Kind_Filter, 30, 30);
    PlaceElement(1, Kind_Room_Eq, 30, 130);
    PlaceElement(2, Kind_Output, 100, 30);
    AddWire({70, 30}, {70, 130});
    AddWire({70, 30}, {100, 30});
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A star of `spokes` wires from `hub`, spoke points on their own line y.
void AddStar(Point hub, int spokes, int32_t y) {
    for (int i = 0; i < spokes; ++i) AddWire(hub, {10 + 10 * i, y});
}

TEST_F(Connectivity, AMergedRowOfThirtyTwoPointsIsRefused) {
    const Point hub1{500, 10}, hub2{600, 20};
    AddStar(hub1, 20, 100);  // row 0: hub1 and 20 spokes
    AddStar(hub2, 10, 200);  // row 1: hub2 and 10 spokes
    AddWire(hub1, hub2);     // hub2 joins row 0 as its 22nd point, then row 1 has to follow
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Joints_Text);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "Splitter Window");
    // Left as they stood: row 0 full, row 1 still there.
    EXPECT_EQ(Row(0).size(), 32u);
    EXPECT_EQ(Row(1).size(), 11u);
}

TEST_F(Connectivity, AMergedRowOfThirtyOnePlacesIsAccepted) {
    const Point hub1{500, 10}, hub2{600, 20};
    AddStar(hub1, 20, 100);
    AddStar(hub2, 8, 200);  // 22 + 9 places written: the last place stays free
    AddWire(hub1, hub2);
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Work_Node_Count, 1);
    EXPECT_EQ(Row(0).size(), 30u);  // hub2 once
}

TEST_F(Connectivity, ARowFilledByWiresAloneHoldsThirtyTwoPoints) {
    AddStar({500, 10}, 31, 100);
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Row(0).size(), 32u);
    EXPECT_EQ(Work_Node_Count, 1);
    // A further spoke finds no free place and is left out without a message.
    EXPECT_EQ(AddWireToNodes(500, 10, 900, 900), 0);
    EXPECT_EQ(Row(0).size(), 32u);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Connectivity, ThirtyTwoSeparateWiresFillEveryRow) {
    for (int i = 0; i < Max_Wires; ++i) AddWire({10, 10 + 10 * i}, {20, 10 + 10 * i});
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 32);
    EXPECT_EQ(Row(31), (std::vector<Point>{{10, 320}, {20, 320}}));
    // No row can take a wire that touches none of them.
    EXPECT_EQ(AddWireToNodes(300, 300, 310, 300), 0);
    EXPECT_EQ(Work_Node_Count, 32);
    for (int row = 0; row < Max_Nodes; ++row) EXPECT_EQ(Row(row).size(), 2u);
}

TEST_F(Connectivity, AWireCountBeyondTheTableReadsOnlyItsThirtyTwoWires) {
    for (int i = 0; i < Max_Wires; ++i) AddWire({10, 10 + 10 * i}, {20, 10 + 10 * i});
    Work_Wire_Count = 40;
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 32);
    Work_Wire_Count = -3;
    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_EQ(Work_Node_Count, 0);
}

// 32 elements in series: input, 30 filters, ground, and 32 wires (the last one drawn back
// over the first). Every walk reaches slot 31 and must stop there.
TEST_F(Connectivity, AFullNetworkOfThirtyTwoElementsStaysInsideTheTables) {
    PlaceElement(0, Kind_Input, 10, 10);
    for (int k = 1; k <= 30; ++k) PlaceElement(k, Kind_Filter, 30, 10 + 20 * k);
    PlaceElement(31, Kind_Ground, 100, 700);
    AddWire({10, 10}, {30, 30});
    for (int k = 1; k < 30; ++k) AddWire({70, 10 + 20 * k}, {30, 10 + 20 * (k + 1)});
    AddWire({70, 610}, {100, 700});
    AddWire({30, 30}, {10, 10});
    ASSERT_EQ(Work_Wire_Count, Max_Wires);
    ASSERT_EQ(Work_Element_Count, Max_Elements);

    EXPECT_EQ(RebuildNetworkNodes(), 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Work_Node_Count, 31);
    EXPECT_EQ(Node1(0), 0);
    for (int k = 1; k <= 30; ++k) {
        EXPECT_EQ(Node1(k), k - 1) << k;
        EXPECT_EQ(Node2(k), k) << k;
    }
    EXPECT_EQ(Node1(31), 30);
    for (int x1 : {10, 30, 70, 100})
        EXPECT_EQ(PointsAreTerminals(x1, 10, 100, 700), x1 == 10 ? 1 : 0);

    // The last filter's output moved onto the one before it: the parallel test reaches slot 31.
    Work_Wires[30][Wire_X1] = 70;
    Work_Wires[30][Wire_Y1] = 590;
    Work_Wires[30][Wire_X2] = 70;
    Work_Wires[30][Wire_Y2] = 610;
    EXPECT_EQ(RebuildNetworkNodes(), 1);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Parallel_Text);
}

TEST_F(Connectivity, RepeatsAreRemovedInOrderOfFirstAppearance) {
    const int32_t row[][2] = {{10, 10}, {20, 10}, {10, 10}, {30, 10}, {20, 10}, {20, 10}};
    std::memcpy(Work_Nodes[1], row, sizeof row);
    Work_Nodes[0][0][0] = 5;  // row 0 in use, so the walk reaches row 1
    Work_Nodes[0][0][1] = 5;
    for (int p = 0; p < Max_Node_Points; ++p) {  // a full row of one point repeated
        Work_Nodes[2][p][0] = 40;
        Work_Nodes[2][p][1] = 40;
    }
    RemoveDuplicatePoints();
    EXPECT_EQ(Row(1), (std::vector<Point>{{10, 10}, {20, 10}, {30, 10}}));
    EXPECT_EQ(Row(2), (std::vector<Point>{{40, 40}}));
}

}  // namespace

// Templates and two-way presets: the shape of every template, that its wires produce
// exactly its own node numbering, the preset parameters, and the default stereo system.
#include <array>
#include <cstring>
#include <vector>

#include "network/connectivity.h"
#include "network/templates.h"
#include "network_fixture.h"

namespace {

using Templates = Network_Test;

// A builder and the counts it must leave in the working network. The counts also bound the loops
// in the tests, so a wrong one stops the case early.
struct Template_Case {
    const char* name;
    int (*build)();
    int elements;
    int wires;
    int nodes;
};

// Each template has one wire fewer than it has elements, as in the two-way's 12 elements and 11
// wires.
const Template_Case Template_Cases[] = {
    {"four-way", BuildFourWayTemplate, 20, 19, 15},
    {"three-way", BuildThreeWayTemplate, 16, 15, 12},
    {"two-way", BuildTwoWayTemplate, 12, 11, 9},
    {"one-way", BuildOneWayTemplate, 7, 6, 6},
    {"subwoofer", BuildSubwooferTemplate, 5, 4, 4},
    {"subwoofer CABS", BuildSubwooferCabsTemplate, 9, 8, 7},
};

// Terminal 1 and 2 node of every listed slot, in slot order.
std::vector<std::array<int32_t, 2>> TerminalNodes(int elements) {
    std::vector<std::array<int32_t, 2>> nodes;
    for (int slot = 0; slot < elements; ++slot)
        nodes.push_back({Work_Element_Layout[slot][Layout_Node1], Work_Element_Layout[slot][Layout_Node2]});
    return nodes;
}

// The first half checks the numbering that the template writes itself; the second rebuilds it from
// the wires and compares the two.
TEST_F(Templates, EachTemplateIsAWiredNetworkWithItsOwnNodeNumbering) {
    for (const Template_Case& t : Template_Cases) {
        SCOPED_TRACE(t.name);
        ClearWorkNetwork();
        t.build();
        ASSERT_EQ(Work_Element_Count, t.elements);
        ASSERT_EQ(Work_Wire_Count, t.wires);
        ASSERT_EQ(Work_Node_Count, t.nodes);
        EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
        // Slots count from 0, so this is the first row past the template, and it must still be
        // unused.
        EXPECT_EQ(Work_Element_Layout[t.elements][Layout_Kind], 0);
        EXPECT_EQ(Work_Nodes[0][0][0], 0);  // the rows are left for the first edit to build

        // Every number from 0 up to the node count must turn up on some terminal, which rules out
        // gaps in the numbering.
        std::vector<bool> nodeUsed(t.nodes, false);
        int inputs = 0;
        for (int slot = 0; slot < t.elements; ++slot) {
            SCOPED_TRACE(slot);
            const int32_t* e = Work_Element_Layout[slot];
            // A filter reaches 40 to the right and an output 40 down, so a filter starting at 180,
            // 340 ends at 220, 340. Other kinds have both terminals on one point and therefore
            // share one node.
            const int32_t dx = e[Layout_Kind] == Kind_Filter ? 40 : 0;
            const int32_t dy = e[Layout_Kind] == Kind_Output ? 40 : 0;
            EXPECT_EQ(e[Layout_X2], e[Layout_X1] + dx);
            EXPECT_EQ(e[Layout_Y2], e[Layout_Y1] + dy);
            EXPECT_EQ(e[Layout_Node3], -1);
            if (dx == 0 && dy == 0) {
                EXPECT_EQ(e[Layout_Node1], e[Layout_Node2]);
            }
            for (int32_t node : {e[Layout_Node1], e[Layout_Node2]}) {
                // This has to be fatal, because the node is used as an index into nodeUsed on the
                // next line.
                ASSERT_TRUE(node >= 0 && node < t.nodes);
                nodeUsed[node] = true;
            }
            inputs += e[Layout_Kind] == Kind_Input;
        }
        EXPECT_EQ(inputs, 1);
        for (int n = 0; n < t.nodes; ++n) EXPECT_TRUE(nodeUsed[n]) << "node " << n;
        for (int w = 0; w < t.wires; ++w) {
            const int32_t* wire = Work_Wires[w];
            EXPECT_EQ(PointsAreTerminals(wire[0], wire[1], wire[2], wire[3]), 1) << "wire " << w;
        }

        // Rebuilding from the wires gives every terminal a node, and the same partition.
        const auto own = TerminalNodes(t.elements);
        // The rebuild overwrites the node columns, so the template's own nodes must be read before
        // this call.
        EXPECT_EQ(RebuildNetworkNodes(), 0);
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        EXPECT_EQ(Work_Node_Count, t.nodes);
        const auto rebuilt = TerminalNodes(t.elements);
        // The rebuild may number the nodes differently, so the test compares which terminals share
        // a node, pair by pair, and not the numbers. Both terminals of a slot are flattened into
        // one index: 7 is slot 3, terminal 2.
        for (size_t a = 0; a < own.size() * 2; ++a) {
            const int32_t ownA = own[a / 2][a % 2];
            const int32_t builtA = rebuilt[a / 2][a % 2];
            // Two terminals without a node would both hold -1 and look connected in the comparison
            // below, so that is excluded first.
            ASSERT_GE(builtA, 0) << "terminal " << a / 2 << "." << a % 2 + 1;
            for (size_t b = 0; b < own.size() * 2; ++b)
                ASSERT_EQ(ownA == own[b / 2][b % 2], builtA == rebuilt[b / 2][b % 2])
                    << "terminals " << a / 2 << "." << a % 2 + 1 << " and " << b / 2 << "." << b % 2 + 1;
        }
    }
}

// The columns stand in the order of the layout row itself, so the test can compare them by index.
struct Layout_Row {
    int (*build)();
    int slot;
    std::array<int32_t, 7> columns;  // x1, y1, x2, y2, kind, node 1, node 2
};

TEST_F(Templates, LayoutRowsAsDrawn) {
    const Layout_Row rows[] = {
        {BuildTwoWayTemplate, 8, {330, 30, 330, 70, Kind_Output, 7, 5}},
        {BuildTwoWayTemplate, 3, {170, 90, 170, 90, Kind_Joint, 2, 2}},
        {BuildThreeWayTemplate, 12, {330, 40, 330, 80, Kind_Output, 9, 6}},
        {BuildFourWayTemplate, 16, {180, 340, 220, 340, Kind_Filter, 2, 10}},
        {BuildFourWayTemplate, 19, {330, 400, 330, 400, Kind_Ground, 11, 11}},
        {BuildOneWayTemplate, 4, {250, 70, 290, 70, Kind_Filter, 3, 5}},
        {BuildSubwooferTemplate, 3, {130, 100, 130, 140, Kind_Output, 2, 3}},
        {BuildSubwooferCabsTemplate, 5, {30, 270, 70, 270, Kind_Filter, 0, 4}},
    };
    for (const Layout_Row& row : rows) {
        ClearWorkNetwork();
        row.build();
        for (int c = 0; c < 7; ++c) EXPECT_EQ(Work_Element_Layout[row.slot][c], row.columns[c]) << "slot " << row.slot << " column " << c;
    }
    ClearWorkNetwork();
    BuildSubwooferCabsTemplate();
    // The wire starts at 30, 270, the left end of the filter in slot 5.
    const int32_t wire4[4] = {30, 270, 20, 30};  // runs left from the lower path, then up
    EXPECT_EQ(std::memcmp(Work_Wires[4], wire4, sizeof wire4), 0);
}

struct Preset_Case {
    int (*preset)();
    float input, crossover, upper, lower;
};

// The expected table is a copy of what the template left, with the preset's entries changed by
// hand. Comparing all slots and parameters then catches a write anywhere else.
TEST_F(Templates, TwoWayPresetsWriteTheirEntriesAndNothingElse) {
    const Preset_Case presets[] = {
        {SetTwoWayChannel1, 1, 1000, 1, 2},  {SetTwoWayChannel2, 2, 2000, 3, 4},
        {SetTwoWayChannel3, 3, 1000, 5, 6},  {SetTwoWayChannel4, 4, 5000, 7, 8},
        {SetTwoWayChannel5, 5, 500, 9, 10},  {SetTwoWayChannel6, 6, 6000, 11, 12},
    };
    for (const Preset_Case& p : presets) {
        SCOPED_TRACE(p.input);
        // Building afresh for each case keeps one preset's values from standing in for entries
        // that the next one fails to write.
        ClearWorkNetwork();
        BuildTwoWayTemplate();
        float expected[Max_Elements][Element_Param_Count];
        std::memcpy(expected, Work_Element_Table, sizeof expected);
        expected[0][Param_Input_Port] = p.input;
        for (int slot : {1, 2}) {
            expected[slot][Param_Family] = 3;
            expected[slot][Param_Q] = 0;
            expected[slot][Param_Gain] = 0;
        }
        // All four slots share the crossover frequency, so channel 4 puts 5000 in each. Only the
        // slope separates them: 5 in slots 4 and 6, 0 in slots 5 and 7.
        for (int slot : {4, 5, 6, 7}) {
            expected[slot][Param_Family] = 1;
            expected[slot][Param_Slope] = (slot == 4 || slot == 6) ? 5 : 0;
            expected[slot][Param_Frequency] = p.crossover;
        }
        // Slot 8 is the upper output and slot 9 the lower, each with its own F1 and F2. Channel 3
        // gives port 5 with 500 and 15000, then port 6 with 100 and 5000.
        const float outputs[2][3] = {{p.upper, 500, 15000}, {p.lower, 100, 5000}};
        for (int k = 0; k < 2; ++k) {
            expected[8 + k][Param_Output_Port] = outputs[k][0];
            expected[8 + k][Param_F1] = outputs[k][1];
            expected[8 + k][Param_F2] = outputs[k][2];
        }
        p.preset();
        for (int slot = 0; slot < Max_Elements; ++slot)
            for (int i = 0; i < Element_Param_Count; ++i)
                EXPECT_EQ(Work_Element_Table[slot][i], expected[slot][i]) << "slot " << slot << " [" << i << "]";
        // A preset changes parameters only, so the template's counts must still stand.
        EXPECT_EQ(Work_Element_Count, 12);
        EXPECT_EQ(Work_Wire_Count, 11);
        EXPECT_EQ(Work_Node_Count, 9);
    }
}

// Ports are left to whoever calls the builder. The unused slots are scanned too, so a stray write
// past the template would show.
TEST_F(Templates, ATemplateAloneLeavesEveryPortAtZero) {
    for (const Template_Case& t : Template_Cases) {
        ClearWorkNetwork();
        t.build();
        for (int slot = 0; slot < Max_Elements; ++slot) {
            EXPECT_EQ(Work_Element_Table[slot][Param_Input_Port], 0.0f) << t.name;
            EXPECT_EQ(Work_Element_Table[slot][Param_Output_Port], 0.0f) << t.name;
        }
    }
}

TEST_F(Templates, DefaultStereoSystemFillsPanesOneAndThree) {
    Allocated_Panes panes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    BuildDefaultStereoSystem();
    // Channel 3 keeps its own two-way entries here, input 3 and outputs 5 and 6, whereas the
    // IDM_STEREO_2X2 preset gives the same pane input 2.
    const struct {
        int channel;
        float input, upper, lower;
    } built[] = {{1, 1, 1, 2}, {3, 3, 5, 6}};
    for (const auto& b : built) {
        const Pane_Record& r = *Pane_Records[b.channel - 1];
        SCOPED_TRACE(b.channel);
        EXPECT_EQ(r.Element_Count, 12);
        EXPECT_EQ(r.Wire_Count, 11);
        EXPECT_EQ(r.Node_Count, 9);
        EXPECT_EQ(r.Tool_Mode, Tool_Draw);
        EXPECT_EQ(r.Element_Table[0][Param_Input_Port], b.input);
        EXPECT_EQ(r.Element_Table[8][Param_Output_Port], b.upper);
        EXPECT_EQ(r.Element_Table[9][Param_Output_Port], b.lower);
        // One value serves both panes because the presets for channels 1 and 3 have the same
        // crossover.
        EXPECT_EQ(r.Element_Table[4][Param_Frequency], 1000.0f);
        EXPECT_EQ(r.Element_Table[20][Param_F2], 200.0f);  // working defaults in unused slots
        EXPECT_STREQ(r.Driver_Names[8], "No File Loaded");
    }
    for (int channel : {2, 4, 5, 6, 7, 8, 9}) {
        EXPECT_EQ(Pane_Records[channel - 1]->Element_Count, 0) << channel;
        EXPECT_EQ(Pane_Records[channel - 1]->Element_Table[0][Param_F2], 10000.0f) << channel;
    }
    // The double space is intended: an untouched record holds this spelling, while a pane saved
    // from the working network holds the one with a single space.
    EXPECT_STREQ(Pane_Records[3]->Driver_Names[0], "No  File Loaded");
    EXPECT_EQ(Work_Element_Table[0][Param_Input_Port], 3.0f);  // channel 3 was built last
}

}  // namespace

// The network check: its rules and messages, the routing of all nine channels and the
// visible flags of the plot curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "network/check.h"
#include "network/network.h"
#include "platform/message_box.h"
#include "store/store.h"

namespace {

// One channel's element tables, built element by element.
struct Channel {
    // Both tables start zeroed, so slots past count are all-zero rows.
    int32_t layout[Max_Elements][Layout_Columns] = {};
    float params[Max_Elements][Element_Param_Count] = {};
    int count = 0;

    // Fills the slot at count and returns its index, so Input and Output can add their port to the
    // same row. An element starts as included. The caller has to keep count below Max_Elements.
    int Add(int32_t kind, int32_t node1, int32_t node2) {
        layout[count][Layout_Kind] = kind;
        layout[count][Layout_Node1] = node1;
        layout[count][Layout_Node2] = node2;
        params[count][Param_Include] = 1.0f;
        return count++;
    }
    void Input(float port, int32_t node) { params[Add(Kind_Input, node, node)][Param_Input_Port] = port; }
    // Writing include after Add replaces the 1.0 that Add stored, so a test can build an output
    // that is wired and has a port but is not included.
    void Output(float port, int32_t node, int32_t ground, float include = 1.0f) {
        int slot = Add(Kind_Output, node, ground);
        params[slot][Param_Output_Port] = port;
        params[slot][Param_Include] = include;
    }
    void Filter(int32_t in, int32_t out) { Add(Kind_Filter, in, out); }
    void Ground(int32_t node) { Add(Kind_Ground, node, node); }
    Channel_Elements View() const { return {layout, params}; }
};

// A channel: input port `in` on node 0, one filter per output feeding it, all on ground 1.
Channel Speaker(float in, std::initializer_list<float> outputs) {
    // Later tests patch elements by slot number, so this order matters: input in slot 0, ground in
    // slot 1, then a filter and an output per port. Output i, counted from 0, sits in slot 3 + 2i
    // on node 2 + i; Speaker(1, {3, 5}) has port 3 in slot 3 and port 5 in slot 5.
    Channel c;
    c.Input(in, 0);
    c.Ground(1);
    int32_t node = 2;
    for (float port : outputs) {
        c.Filter(0, node);
        c.Output(port, node, 1);
        ++node;
    }
    return c;
}

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
        // The vectors get their full size before their addresses are taken. Resizing one later
        // would leave its pointer in curves dangling.
        curveStore.assign(Plot_Curve_Count, std::vector<float>(Curve_Floats, 0.0f));
        for (int i = 0; i < Plot_Curve_Count; ++i) curves[i] = curveStore[i].data();
        for (auto& row : routing)
            for (auto& cell : row) cell = 7;   // anything the check must clear
        flags[0] = 1;
    }

    // Checks channels[current] as the Work_Network, with every channel in its record.
    int Check(int current, int nodeCount = 8) {
        Check_Inputs in{};
        in.nodeCount = nodeCount;
        in.current = channels[current].View();
        // A channel without elements keeps the value-initialised view, so a test fills just the
        // channels it is about.
        for (int k = 0; k < Channel_Count; ++k)
            if (channels[k].count > 0) in.channels[k] = channels[k].View();
        in.outputLayout = outputLayout;
        in.plotControlFlags = flags;
        return CheckNetwork(in, {routing, curves});
    }
    std::string LastMessage() const {
        const auto& boxes = RecordedMessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    // Adds the cell values instead of counting non-zero cells, so a single 7 left over from SetUp
    // spoils the total. The sum equals the number of routes only after a check that cleared the
    // matrix.
    int Routes() const {
        int sum = 0;
        for (auto& row : routing)
            for (int cell : row) sum += cell;
        return sum;
    }
    bool Visible(int curve) const { return curves[curve][Curve_Visible_Field] == 1.0f; }

    Channel channels[Channel_Count];
    int outputLayout = 1;
    int flags[12] = {};
    int32_t routing[Routing_Inputs][Output_Port_Count];
    std::vector<std::vector<float>> curveStore;
    float* curves[Plot_Curve_Count];
};

// Each case breaks one rule in channel 0 while the other channels stay empty. Code 1 is shared by
// the wiring rules and the output range rule, so the message is what tells those cases apart.
TEST_F(CheckTest, RulesReturnTheirCodeAndMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Channel channel;
        int nodeCount;
        int code;
        const char* message;
    };
    Channel unwiredInput = Speaker(1, {1});
    // Slot 0 is the input element; -1 on both terminals marks it as joined to no node.
    unwiredInput.layout[0][Layout_Node1] = unwiredInput.layout[0][Layout_Node2] = -1;
    Channel nodeBeyondCount = Speaker(1, {1});
    // Slot 1 is the ground. Node 40 is far past the node count of 8, which is reported like a
    // missing wire.
    nodeBeyondCount.layout[1][Layout_Node2] = 40;
    Channel noInput;
    noInput.Ground(1);
    noInput.Filter(0, 2);
    noInput.Output(1, 2, 1);
    Channel twoInputs = Speaker(1, {1});
    twoInputs.Input(2, 0);
    Channel noGround;
    noGround.Input(1, 0);
    noGround.Filter(0, 2);
    noGround.Output(1, 2, 3);
    // Port 0 occurs once here, yet the expected answer is the duplicate code 4 and not the range
    // message.
    Channel portNeverSet = Speaker(1, {1, 0});
    Channel inputZero = Speaker(0, {1});
    // 9.5 would truncate to the valid port 9, so this case fails if the range is tested on the
    // whole number instead of the stored float.
    Channel inputAboveNine = Speaker(9.5f, {1});
    Channel inputNan = Speaker(nan, {1});
    Channel outputAbove16 = Speaker(1, {1, 17});
    Channel outputNan = Speaker(1, {nan});
    // Input 9 with outputs 1 and 16 puts each port on a limit, which shows that these limits are
    // inclusive.
    Channel good = Speaker(9, {1, 16});
    Case cases[] = {
        {"no nodes", Speaker(1, {1}), 0, 1, "System Not Recognized"},
        {"unwired input", unwiredInput, 8, 1, "Network Disjoined"},
        {"node beyond count", nodeBeyondCount, 8, 1, "Network Disjoined"},
        {"no input", noInput, 8, 1, "Input Terminal Not Connected"},
        {"two inputs", twoInputs, 8, 1, "Too Many Input Terminals"},
        {"no ground", noGround, 8, 1, "There must be at least one GROUND node"},
        {"port never set", portNeverSet, 8, 4, "Duplicate OUTPUT Ports Found"},
        {"input 0", inputZero, 8, 2, "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR"},
        {"input 9.5", inputAboveNine, 8, 2, "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR"},
        {"input NaN", inputNan, 8, 2, "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR"},
        {"output 17", outputAbove16, 8, 1, "Sound Card OUTPUT Port Is Out Of Range (1.....16)"},
        {"output NaN", outputNan, 8, 1, "Sound Card OUTPUT Port Is Out Of Range (1.....16)"},
        {"good", good, 8, 0, ""},
    };
    for (Case& c : cases) {
        channels[0] = c.channel;
        // Without this, boxes from the previous case would count in the size test below, and the
        // good case would see an old message.
        ClearRecordedMessageBoxes();
        EXPECT_EQ(Check(0, c.nodeCount), c.code) << c.name;
        EXPECT_EQ(LastMessage(), c.message) << c.name;
        if (c.code != 0) {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << c.name;
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        }
    }
}

// The input count is tested before any shared result is touched, so the 7 from SetUp and the flag
// of curve 5 must both survive the refusal.
TEST_F(CheckTest, EarlyRulesLeaveSharedResultsAlone) {
    channels[0] = Speaker(1, {1});
    channels[0].Input(2, 0);
    curves[5][Curve_Visible_Field] = 1.0f;
    EXPECT_EQ(Check(0), 1);
    EXPECT_EQ(routing[0][0], 7);
    EXPECT_TRUE(Visible(5));
}

TEST_F(CheckTest, DuplicatePortsAcrossChannelsWhicheverIsCompiled) {
    // Port 2 is in both channels. Compiling either one must find it, since the comparison covers
    // all the channels and not just the current one.
    channels[0] = Speaker(1, {1, 2});
    channels[2] = Speaker(2, {2, 3});
    EXPECT_EQ(Check(0), 4);
    EXPECT_EQ(Check(2), 4);
    EXPECT_EQ(LastMessage(), "Duplicate OUTPUT Ports Found");
    EXPECT_EQ(Routes(), 0);   // cleared, not rebuilt
    // A port never set in a channel that is not being compiled is a duplicate too.
    channels[2] = Speaker(2, {3, 0});
    EXPECT_EQ(Check(0), 4);
}

TEST_F(CheckTest, RoutesEveryChannelAndCountsForTheEightOutputLayout) {
    // Stereo three-way (6 routes) and a subwoofer with two outputs that no layout shows.
    channels[0] = Speaker(1, {1, 2, 3});
    channels[2] = Speaker(2, {4, 5, 6});
    channels[4] = Speaker(9, {7, 8});
    // Layout 0 is the one limited to eight outputs. The three channels give 3 + 3 + 2 = 8 routes,
    // which is still accepted.
    outputLayout = 0;
    EXPECT_EQ(Check(0), 0);
    EXPECT_EQ(Routes(), 8);
    // A route sits at [input port - 1][output port - 1]: input 9 to output 7 is routing[8][6].
    EXPECT_EQ(routing[0][0], 1);
    EXPECT_EQ(routing[0][2], 1);
    EXPECT_EQ(routing[1][3], 1);
    EXPECT_EQ(routing[8][6], 1);
    EXPECT_EQ(routing[8][7], 1);
    EXPECT_EQ(routing[9][0], 0);   // the tenth row is only cleared
    EXPECT_EQ(routing[0][3], 0);

    // Port 9 adds a ninth route, one more than layout 0 takes; the same channels pass under
    // layouts 1 and 2.
    channels[4] = Speaker(9, {7, 8, 9});
    EXPECT_EQ(Check(2), 5);
    EXPECT_EQ(LastMessage(), "Sound Card Is Selected For 8 Outputs");
    EXPECT_EQ(Routes(), 9);   // the routing stays rebuilt
    for (int layout : {1, 2}) {
        outputLayout = layout;
        EXPECT_EQ(Check(2), 0) << layout;
    }
}

TEST_F(CheckTest, PortsOutsideTheMatrixRouteNothing) {
    // Only this current channel is held to the port ranges. The output ports 1, 2, 40, -2 and 5
    // all differ, so the duplicate rule stays quiet and the one route left is input 1 to output 1.
    channels[0] = Speaker(1, {1});
    channels[3] = Speaker(12, {2});          // input port beyond the matrix
    channels[5] = Speaker(3, {40, -2});      // outputs beyond it; no range rule for other channels
    channels[6] = Speaker(0, {5});           // an input never given a port
    EXPECT_EQ(Check(0), 0);
    EXPECT_EQ(Routes(), 1);
    EXPECT_EQ(routing[0][0], 1);
}

TEST_F(CheckTest, ManyOutputElementsAcrossChannelsAreAllGathered) {
    // Nine channels of 32 output elements: 288 ports; all must be compared, none written past.
    for (int k = 0; k < Channel_Count; ++k) {
        // Slots 0 and 1 hold the input and the ground, so the outputs fill slots 2 to 31 with
        // ports 100k + 2 to 100k + 31. No port repeats within or between channels.
        Channel& c = channels[k];
        c.Input(1, 0);
        c.Ground(1);
        while (c.count < Max_Elements) c.Output(static_cast<float>(100 * k + c.count), 2, 1);
    }
    // The last outputs of channels 3 and 9 share port 200.
    channels[8].params[31][Param_Output_Port] = 200.0f;
    channels[2].params[31][Param_Output_Port] = 200.0f;
    // Channel 0 also has ports above 16 at this point, so code 4 shows that duplicates are looked
    // for before the output range.
    EXPECT_EQ(Check(0), 4);
    channels[2].params[31][Param_Output_Port] = 231.0f;
    channels[8].params[31][Param_Output_Port] = 931.0f;
    // No duplicate now; the current channel's outputs 2..31 are out of range.
    EXPECT_EQ(Check(0), 1);
}

TEST_F(CheckTest, VisibleFlagsFollowPlotControlAndIncludeFlags) {
    channels[0] = Speaker(1, {3, 5});
    channels[0].params[5][Param_Include] = 0.0f;   // the output on port 5
    for (int entry = 0; entry < 12; ++entry) flags[entry] = 1;
    // Set beforehand to prove that the check clears this curve even with all twelve entries on.
    curves[128][Curve_Visible_Field] = 1.0f;
    EXPECT_EQ(Check(0), 0);
    // Each base starts a group of curves indexed by output port - 1, so port 3 is base + 2 and
    // port 5 is base + 4. The last two groups start at 133 and 149, which are not multiples of 16.
    for (int base : {0, 16, 32, 48, 64, 80, 96, 112, 133, 149}) {
        EXPECT_TRUE(Visible(base + 2)) << base;
        EXPECT_FALSE(Visible(base + 4)) << base;   // routed, but not included
    }
    EXPECT_TRUE(Visible(129));
    EXPECT_TRUE(Visible(130));
    EXPECT_FALSE(Visible(128));
    EXPECT_EQ(routing[0][4], 1);

    for (int& flag : flags) flag = 0;
    // Two entries on must give two curves: 66, which is 64 + 2 for port 3, and the single curve
    // 130. Port 5 adds none because it is not included.
    flags[9] = 1;
    flags[4] = 1;
    EXPECT_EQ(Check(0), 0);
    int visible = 0;
    for (int curve = 0; curve < Plot_Curve_Count; ++curve) visible += Visible(curve);
    EXPECT_EQ(visible, 2);
    EXPECT_TRUE(Visible(66));
    EXPECT_TRUE(Visible(130));

    for (int& flag : flags) flag = 0;
    EXPECT_EQ(Check(0), 0);
    for (int curve = 0; curve < Plot_Curve_Count; ++curve) EXPECT_FALSE(Visible(curve));
}

// Converting a float with no int value is undefined in C++, so NaN, infinity and 3e9, which is
// above 2147483647, must return the marker instead.
TEST(TruncParam, TruncatesTowardZeroAndRefusesWhatHasNoInteger) {
    EXPECT_EQ(TruncParam(2.9f), 2);
    EXPECT_EQ(TruncParam(-1.9f), -1);
    EXPECT_EQ(TruncParam(std::numeric_limits<float>::quiet_NaN()), Invalid_Param_Int);
    EXPECT_EQ(TruncParam(3e9f), Invalid_Param_Int);
    EXPECT_EQ(TruncParam(-std::numeric_limits<float>::infinity()), Invalid_Param_Int);
}

}  // namespace

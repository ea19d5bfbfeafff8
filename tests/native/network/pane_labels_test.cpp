// What a pane shows of its record: titles, raster, element labels, node numbers and the node
// parameters [14] and [15] that painting stores; and that a record straight from a damaged
// file goes through all of it within its tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "network/network.h"
#include "network/output_node.h"
#include "network/pane_labels.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "network_fixture.h"

namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Max_Float = std::numeric_limits<float>::max();

// A record of its own, cleared to zero, on the heap (it is 33 MB).
std::unique_ptr<Pane_Record> EmptyRecord() {
    auto record = std::make_unique<Pane_Record>();
    std::memset(record.get(), 0, sizeof(Pane_Record));
    return record;
}

// Writes a layout row directly, without any placement rule, so tests can build records no mouse
// edit would make. The second terminal gets the usual offset of 40 pixels, and a node of -1 stands
// for an unconnected terminal.
void Place(Pane_Record& r, int slot, int32_t kind, int32_t x1, int32_t y1, int32_t node1 = -1, int32_t node2 = -1) {
    int32_t* e = r.Element_Layout[slot];
    e[Layout_Kind] = kind;
    e[Layout_X1] = x1;
    e[Layout_Y1] = y1;
    e[Layout_X2] = x1 + (kind == Kind_Filter || kind == Kind_Room_Eq ? 40 : 0);
    e[Layout_Y2] = y1 + (kind == Kind_Output ? 40 : 0);
    e[Layout_Node1] = node1;
    e[Layout_Node2] = node2;
}

struct Expected_Label {
    std::string text;
    Label_Font font;
    Label_Colour colour;
    int dx, dy;
};

// Positions are taken relative to terminal 1, so the expected tables hold just the offsets of the
// drawing. This suits ordinary coordinates only; tests at the integer limits read the labels
// directly.
std::vector<Expected_Label> LabelsOf(const Pane_Record& r, int slot) {
    Pane_Label labels[Max_Element_Labels];
    const int count = ElementLabels(r, slot, labels);
    std::vector<Expected_Label> list;
    for (int i = 0; i < count; ++i)
        list.push_back({labels[i].text, labels[i].font, labels[i].colour,
                        labels[i].x - r.Element_Layout[slot][Layout_X1], labels[i].y - r.Element_Layout[slot][Layout_Y1]});
    return list;
}

std::vector<std::string> TextsOf(const Pane_Record& r, int slot) {
    std::vector<std::string> texts;
    for (const Expected_Label& label : LabelsOf(r, slot)) texts.push_back(label.text);
    return texts;
}

void ExpectLabels(const std::vector<Expected_Label>& actual, const std::vector<Expected_Label>& expected) {
    // The loop indexes both lists, so a size mismatch has to stop here. ASSERT leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].font, expected[i].font);
        EXPECT_EQ(actual[i].colour, expected[i].colour);
        EXPECT_EQ(actual[i].dx, expected[i].dx);
        EXPECT_EQ(actual[i].dy, expected[i].dy);
    }
}

constexpr Label_Colour Dark_Red = {128, 0, 0};
constexpr Label_Colour Green = {0, 128, 0};
constexpr Label_Colour Navy = {0, 0, 128};

// The list is compared in the order the labels are produced, not from top to bottom: the phase
// line comes last although its y of 80 lies between the delay and the gain. A delay takes two
// labels, caption and value, on the same line.
TEST(PaneLabels, OutputElementShowsPortDriverFlagsBandDelaysGainAndPhase) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Output, 300, 40);
    float* p = r->Element_Table[0];
    p[Param_Output_Port] = 5;
    p[Param_Include] = 1.0f;
    p[Param_F1] = 100;
    // This value is exact in binary, so one decimal is a true tie, and it goes to the even digit:
    // 15000.2, not 15000.3.
    p[Param_F2] = 15000.25f;
    p[Param_Delay] = 0.5f;
    p[Param_Channel_Gain] = -3;
    p[Param_Cabs_Delay] = 2;
    p[Param_Polarity] = -1.0f;
    std::strcpy(r->Driver_Names[0], "Woofer.frd");
    ExpectLabels(LabelsOf(*r, 0), {
                                      {"Out5", Label_Font::Title, {164, 0, 0}, 15, 8},
                                      {"Woofer.frd", Label_Font::Small, Dark_Red, 5, 30},
                                      {"OK To Plot", Label_Font::Label, Green, 15, 40},
                                      {"F1: 100.0 Hz", Label_Font::Label, Green, 15, 50},
                                      {"F2: 15000.2 Hz", Label_Font::Label, Green, 15, 60},
                                      {"Del:", Label_Font::Label, Green, 15, 70},
                                      {"0.500 ms", Label_Font::Label, Green, 35, 70},
                                      {"Gain: -3.0 dB", Label_Font::Label, Green, 15, 90},
                                      {"CABS:", Label_Font::Label, Green, 15, 100},
                                      {"2.000 ms", Label_Font::Label, Green, 45, 100},
                                      {"OUT of Phase", Label_Font::Label, Dark_Red, 15, 80},
                                  });
    // Only exactly 1.0 counts as set.
    p[Param_Include] = 0.999f;
    p[Param_Polarity] = 1.0f;
    const auto texts = TextsOf(*r, 0);
    // Index 2 is the plot flag and index 10 the phase, the last of the eleven labels.
    EXPECT_EQ(texts[2], "Do NOT Plot");
    EXPECT_EQ(texts[10], "IN Phase");
}

TEST(PaneLabels, InputTerminalShowsItsPortAboveIt) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Input, 30, 60);
    r->Element_Table[0][Param_Input_Port] = 9;
    ExpectLabels(LabelsOf(*r, 0), {{"In9", Label_Font::Title, {0, 164, 0}, -20, -30}});
}

struct Filter_Case {
    float family, slope;
    std::vector<std::string> texts;
};

// Families 0 to 2 show a slope line, family 3 its Q and its gain with two decimals, families 4 and
// 7 a gain with one decimal, and families 8 and 11 the Q value under the letter R. The last line
// gives the frequency, as Fo or Fc depending on the family.
TEST(PaneLabels, FilterLinesFollowItsFamily) {
    // Family and slope are stored as floats but pick a name from a list. Fractions, NaN and values
    // out of range therefore have to be refused before any conversion to an index; converting NaN
    // or 1e30 to int is undefined in C++.
    const Filter_Case cases[] = {
        {0, 1, {"Bessel", "LP -12dB/oct", "Fo: 1000.0 Hz"}},
        {1, 9, {"Butterworth", "HP +48dB/oct", "Fo: 1000.0 Hz"}},
        {2, 5, {"Linkwitz", "HP +6dB/oct", "Fo: 1000.0 Hz"}},
        {3, 0, {"Q-Parametric", "Q: 0.707", "Gain: -6.50", "Fo: 1000.0 Hz"}},
        {4, 0, {"Shelving-6dB", "Gain: -6.5", "Fc: 1000.0 Hz"}},
        {7, 0, {"Shelving+12dB", "Gain: -6.5", "Fc: 1000.0 Hz"}},
        {8, 0, {"Keele LP-W", "R: 0.7", "Fc: 1000.0 Hz"}},
        {11, 0, {"Keele TWE", "R: 0.7", "Fc: 1000.0 Hz"}},
        // A family no name stands for shows nothing at all.
        {12, 0, {}},
        {-1, 0, {}},
        {1.5f, 0, {}},
        {Nan, 0, {}},
        // A slope no name stands for leaves out only its own line.
        {1, 10, {"Butterworth", "Fo: 1000.0 Hz"}},
        {1, -1, {"Butterworth", "Fo: 1000.0 Hz"}},
        {1, 2.5f, {"Butterworth", "Fo: 1000.0 Hz"}},
        {2, Nan, {"Linkwitz", "Fo: 1000.0 Hz"}},
        {0, 1e30f, {"Bessel", "Fo: 1000.0 Hz"}},
    };
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Filter, 100, 100);
    float* p = r->Element_Table[0];
    p[Param_Frequency] = 1000;
    p[Param_Q] = 0.7071f;
    p[Param_Gain] = -6.5f;
    for (const Filter_Case& c : cases) {
        // Names the failing row, since all cases run in one test and share one record.
        SCOPED_TRACE(testing::Message() << "family " << c.family << " slope " << c.slope);
        p[Param_Family] = c.family;
        p[Param_Slope] = c.slope;
        EXPECT_EQ(TextsOf(*r, 0), c.texts);
    }
    // Checks the layout once, for a family with four lines: the name at y offset 17, then the
    // values from 30 down in steps of 10.
    p[Param_Family] = 3;
    ExpectLabels(LabelsOf(*r, 0), {
                                      {"Q-Parametric", Label_Font::Small, Dark_Red, -5, 17},
                                      {"Q: 0.707", Label_Font::Label, Navy, 5, 30},
                                      {"Gain: -6.50", Label_Font::Label, Navy, 5, 40},
                                      {"Fo: 1000.0 Hz", Label_Font::Label, Navy, 5, 50},
                                  });
}

// Bypass hides the other lines without touching the parameters behind them, so clearing the flag
// is enough to bring the same labels back. Filter and room EQ share the By-Passed label and its
// position.
TEST(PaneLabels, ByPassedFilterAndRoomEqShowOnlyThatAndSwitchingItOffBringsTheLinesBack) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Filter, 100, 100);
    Place(*r, 1, Kind_Room_Eq, 200, 100);
    r->Element_Table[0][Param_Family] = 1;
    r->Element_Table[1][Param_F1] = 20;
    r->Element_Table[1][Param_F2] = 200;
    for (int slot : {0, 1}) {
        r->Element_Table[slot][Param_Bypass] = 1.0f;
        ExpectLabels(LabelsOf(*r, slot), {{"By-Passed", Label_Font::Small, Dark_Red, -5, 17}});
        r->Element_Table[slot][Param_Bypass] = 0.0f;
    }
    EXPECT_EQ(TextsOf(*r, 0).front(), "Butterworth");
    ExpectLabels(LabelsOf(*r, 1), {
                                      {"RoomEQ", Label_Font::Label, Dark_Red, -5, 18},
                                      {"F1: 20.0 Hz", Label_Font::Label, Navy, 5, 30},
                                      {"F2: 200.0 Hz", Label_Font::Label, Navy, 5, 40},
                                  });
}

// Apart from the two kinds without labels, 99 and -4 stand for kinds read from a bad record, which
// must give an empty list.
TEST(PaneLabels, JointsGroundsAndUnknownKindsHaveNoLabels) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Joint, 10, 10);
    Place(*r, 1, Kind_Ground, 10, 10);
    Place(*r, 2, 99, 10, 10);
    Place(*r, 3, -4, 10, 10);
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(TextsOf(*r, slot).empty()) << slot;
}

TEST(PaneLabels, HugeValuesAreWrittenWholeAndPositionsDoNotWrap) {
    auto r = EmptyRecord();
    // The smallest label offset is 5, so adding it to INT_MAX - 3 in plain int arithmetic would
    // already overflow. The labels have to end at the coordinate limit instead of wrapping round
    // to the other side.
    Place(*r, 0, Kind_Output, INT_MAX - 3, INT_MIN + 2);
    float* p = r->Element_Table[0];
    // Even with every parameter at the largest negative float an output has its usual eleven
    // labels; label 6 is the delay value and needs 47 characters.
    for (int i = 0; i < Element_Param_Count; ++i) p[i] = -Max_Float;
    Pane_Label labels[Max_Element_Labels];
    const int count = ElementLabels(*r, 0, labels);
    ASSERT_EQ(count, 11);
    // "%.3f" of the largest float: 39 digits, sign and three decimals.
    EXPECT_EQ(std::string(labels[6].text), "-340282346638528859811704183484516925440.000 ms");
    EXPECT_EQ(std::string(labels[0].text), "Out-340282346638528859811704183484516925440");
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(labels[i].x, Gdi_Coordinate_Limit);
        EXPECT_EQ(labels[i].y, -Gdi_Coordinate_Limit);
    }
}

TEST(PaneLabels, DriverNameIsReadToTheEndOfItsFieldWhenUnterminated) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Output, 10, 10);
    std::memset(r->Driver_Names[0], 'A', Path_Text);
    std::memset(r->Driver_Names[1], 'B', Path_Text);   // the next field follows
    Pane_Label labels[Max_Element_Labels];
    ElementLabels(*r, 0, labels);
    // A result one character short of the field shows that the last byte is not part of the name,
    // and the absence of any B shows that reading stopped inside the field.
    EXPECT_EQ(std::string(labels[1].text), std::string(Path_Text - 1, 'A'));
}

TEST(PaneLabels, TitlesByChannelAndBassMode) {
    // The gaps at 5 and 7 are the two subwoofer channels, whose titles depend on the bass mode and
    // are checked further down.
    const char* fixed[9] = {"Front-Left", "Center", "Front-Right", "Rear-Left", nullptr,
                            "Rear-Right", nullptr, "Side Left", "Side Right"};
    for (int k = 1; k <= 9; ++k)
        if (fixed[k - 1]) {
            // Mode 7 is none of the four bass modes, so this also shows that the mode does not
            // matter for the other channels.
            EXPECT_STREQ(PaneTitle(k, 7), fixed[k - 1]) << k;
        }
    const char* subs[4][2] = {{"Subwoofer 1", "Subwoofer 2"}, {"Sub 1 KZR", "Sub 2 KZR"},
                              {"Sub 1 SUM", "Sub 2 SUM"}, {"S1 CABS+KZR", "S2 CABS+KZR"}};
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_STREQ(PaneTitle(5, mode), subs[mode][0]);
        EXPECT_STREQ(PaneTitle(7, mode), subs[mode][1]);
    }
    // A subwoofer channel with an unknown mode has no title, and neither has a channel outside 1
    // to 9. Callers have to be ready for a null pointer.
    for (int mode : {-1, 4, INT_MAX}) {
        EXPECT_EQ(PaneTitle(5, mode), nullptr);
        EXPECT_EQ(PaneTitle(7, mode), nullptr);
    }
    EXPECT_EQ(PaneTitle(0, 0), nullptr);
    EXPECT_EQ(PaneTitle(10, 0), nullptr);
}

// The last dot is the last multiple of 10 that is at least 10 pixels short of the size: a width of
// 400 or 409 ends at 390, which is column 39. With dots starting at index 1, a last index of 0 or
// less means none are drawn, as for a pane of zero or negative height.
TEST(PaneLabels, RasterLeavesTheBorderRowsAndColumnsFree) {
    EXPECT_EQ(RasterGrid(400, 300).lastColumn, 39);   // dots at 10 .. 390
    EXPECT_EQ(RasterGrid(400, 300).lastRow, 29);
    EXPECT_EQ(RasterGrid(409, 305).lastColumn, 39);
    EXPECT_EQ(RasterGrid(19, 20).lastColumn, 0);
    EXPECT_EQ(RasterGrid(19, 20).lastRow, 1);
    EXPECT_LE(RasterGrid(0, -30).lastColumn, 0);
    EXPECT_LE(RasterGrid(0, -30).lastRow, 0);
}

// Terminal 1 decides: the filter at x 999 reaches to 1039 and still has its glyph.
TEST(PaneLabels, GlyphsOnlyLeftOfX1000) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Filter, 999, 10);
    Place(*r, 1, Kind_Filter, 1000, 10);
    EXPECT_TRUE(ElementHasGlyph(*r, 0));
    EXPECT_FALSE(ElementHasGlyph(*r, 1));
    EXPECT_FALSE(TextsOf(*r, 1).empty());   // labels stay
}

// Counts come from the record as they are, so they are clamped to 0 to 32 before anything loops
// over a table with them.
TEST(PaneLabels, CountsAreBoundedToTheTables) {
    EXPECT_EQ(BoundedCount(-5), 0);
    EXPECT_EQ(BoundedCount(0), 0);
    EXPECT_EQ(BoundedCount(17), 17);
    EXPECT_EQ(BoundedCount(32), 32);
    EXPECT_EQ(BoundedCount(1000), 32);
    EXPECT_EQ(BoundedCount(INT_MIN), 0);
}

// ---- node parameters ----

class PaneNodeParams : public Network_Test {};

struct Template_Case {
    const char* name;
    int (*build)();
};

// Every template's [14] is the input's node and [15] of each output the node of its terminal
// that is not on the ground, computed here from the ground's node.
TEST_F(PaneNodeParams, EveryTemplateGetsItsInputAndOutputNodes) {
    const Template_Case templates[] = {
        {"two-way", BuildTwoWayTemplate},     {"three-way", BuildThreeWayTemplate},
        {"four-way", BuildFourWayTemplate},   {"one-way", BuildOneWayTemplate},
        {"subwoofer", BuildSubwooferTemplate}, {"subwoofer CABS", BuildSubwooferCabsTemplate},
    };
    Allocated_Panes panes({1});
    for (const Template_Case& t : templates) {
        SCOPED_TRACE(t.name);
        ClearWorkNetwork();
        t.build();
        // The sentinel -77 is no valid node, so a parameter that is never written cannot pass for
        // a correct one.
        for (int slot = 0; slot < Max_Elements; ++slot) {
            Work_Element_Table[slot][Param_Input_Node] = -77;
            Work_Element_Table[slot][Param_Output_Node] = -77;
        }
        // The node parameters are written into the saved record, not into the work tables, so the
        // template has to be saved before the call.
        SavePaneRecord(1);
        Pane_Record& r = *Pane_Records[0];
        WritePaneNodeParams(r);
        int32_t groundNode = -1;
        for (int slot = 0; slot < Work_Element_Count; ++slot)
            if (r.Element_Layout[slot][Layout_Kind] == Kind_Ground) groundNode = r.Element_Layout[slot][Layout_Node1];
        // Without a ground the choice below would compare against -1 and mean nothing, so the test
        // stops here.
        ASSERT_GE(groundNode, 0);
        int outputs = 0;
        for (int slot = 0; slot < Work_Element_Count; ++slot) {
            const int32_t* e = r.Element_Layout[slot];
            const float* p = r.Element_Table[slot];
            if (e[Layout_Kind] == Kind_Input) {
                EXPECT_EQ(p[Param_Input_Node], static_cast<float>(e[Layout_Node1]));
            }
            if (e[Layout_Kind] != Kind_Output) continue;
            ++outputs;
            const int32_t live = e[Layout_Node1] == groundNode ? e[Layout_Node2] : e[Layout_Node1];
            EXPECT_EQ(p[Param_Output_Node], static_cast<float>(live)) << "slot " << slot;
            // The solver reads the same node once the channel is loaded.
            int32_t solverNode = -5;
            EXPECT_TRUE(OutputElementNode(r.Element_Layout, slot, solverNode));
            EXPECT_EQ(static_cast<float>(solverNode), p[Param_Output_Node]);
        }
        // Keeps a template without outputs from passing with none of the checks above having run.
        EXPECT_GT(outputs, 0);
    }
}

// Slot 1 has nodes 3 and 4, and 4 is the ground of slot 5, so its output node is 3. Slot 2 touches
// no ground and keeps its 66. Slot 3 has an open terminal, whose -1 equals the -1 of the open
// ground in slot 6, so it counts as grounded and node 7 is taken.
TEST_F(PaneNodeParams, GroundsDecideAndUnconnectedTerminalsShareTheirNoNode) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Input, 10, 10, 0, 0);
    Place(*r, 1, Kind_Output, 50, 10, 3, 4);   // terminal 2 on the second ground
    Place(*r, 2, Kind_Output, 90, 10, 6, 5);   // shares nothing with any ground
    Place(*r, 3, Kind_Output, 130, 10, 7, -1); // unconnected terminal 2, unconnected ground
    Place(*r, 4, Kind_Ground, 170, 10, 9, 9);
    Place(*r, 5, Kind_Ground, 210, 10, 4, 4);
    Place(*r, 6, Kind_Ground, 250, 10, -1, -1);
    Place(*r, 7, Kind_Input, 290, 10, 8, 8);   // a second input terminal, only from a file
    for (int slot = 0; slot < 8; ++slot) {
        r->Element_Table[slot][Param_Input_Node] = 55;
        r->Element_Table[slot][Param_Output_Node] = 66;
    }
    WritePaneNodeParams(*r);
    EXPECT_EQ(r->Element_Table[0][Param_Input_Node], 0.0f);
    // Only the first input gets its node; the second keeps the 55 set above.
    EXPECT_EQ(r->Element_Table[7][Param_Input_Node], 55.0f);
    EXPECT_EQ(r->Element_Table[1][Param_Output_Node], 3.0f);
    EXPECT_EQ(r->Element_Table[2][Param_Output_Node], 66.0f);
    EXPECT_EQ(r->Element_Table[3][Param_Output_Node], 7.0f);

    // An output whose terminal 1 lies on the ground drives terminal 2's node.
    r->Element_Layout[2][Layout_Node1] = 9;
    WritePaneNodeParams(*r);
    EXPECT_EQ(r->Element_Table[2][Param_Output_Node], 5.0f);
}

// Slot 1 is empty and ends the walk. Otherwise slot 2, with terminal 1 on ground node 2, would
// have received node 5 in place of its 66.
TEST_F(PaneNodeParams, OnlyTheSlotsBeforeTheFirstEmptyOneAreVisited) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Ground, 10, 10, 2, 2);
    Place(*r, 2, Kind_Output, 50, 10, 2, 5);   // after the empty slot 1
    r->Element_Table[2][Param_Output_Node] = 66;
    WritePaneNodeParams(*r);
    EXPECT_EQ(r->Element_Table[2][Param_Output_Node], 66.0f);
    EXPECT_EQ(LabelledSlotCount(*r), 1);
}

// ---- node numbers ----

TEST(PaneNodeNumbers, PositionsPerKind) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Output, 100, 100, 1, 2);
    Place(*r, 1, Kind_Input, 20, 30, 3, 3);
    Place(*r, 2, Kind_Filter, 200, 50, 4, 5);
    Place(*r, 3, Kind_Room_Eq, 300, 50, 6, 7);
    Place(*r, 4, Kind_Joint, 400, 60, 8, 8);
    Place(*r, 5, Kind_Ground, 500, 70, 0, 0);
    Place(*r, 6, Kind_Filter, 600, 80, -1, 9);   // an unconnected terminal has no number
    Node_Number numbers[Max_Node_Numbers];
    const int count = PaneNodeNumbers(*r, numbers);
    const Node_Number expected[] = {
        {1, 104, 95},  {2, 88, 134},             // output: (x1 + 4, y1 - 5), (x2 - 12, y2 - 6)
        {3, 20, 30},   {3, 20, 30},              // input: both at the point
        {4, 192, 38},  {5, 235, 38},             // filter: (x1 - 8, y1 - 12), (x2 - 5, y2 - 12)
        {6, 292, 38},  {7, 335, 38},             // room EQ as a filter
        {8, 402, 60},                            // joint: terminal 1 only, (x1 + 2, y1)
        {0, 488, 70},  {0, 488, 70},             // ground: (x - 12, y) twice
        {9, 635, 68},
    };
    // The loop reads expected up to count, so a wrong count must end the test first.
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(numbers[i].node, expected[i].node) << i;
        EXPECT_EQ(numbers[i].x, expected[i].x) << i;
        EXPECT_EQ(numbers[i].y, expected[i].y) << i;
    }
}

// An x of 0 serves as the end mark, as in a cleared row. Slot 2 stops the walk, so the joint in
// slot 3 gets no number although its x is 40; slot 0 is numbered even at x 0.
TEST(PaneNodeNumbers, AnElementAtXZeroEndsTheWalkExceptInSlotZero) {
    auto r = EmptyRecord();
    Place(*r, 0, Kind_Joint, 0, 50, 1, 1);
    Place(*r, 1, Kind_Joint, 20, 50, 2, 2);
    Place(*r, 2, Kind_Joint, 0, 70, 3, 3);
    Place(*r, 3, Kind_Joint, 40, 50, 4, 4);
    Node_Number numbers[Max_Node_Numbers];
    ASSERT_EQ(PaneNodeNumbers(*r, numbers), 2);
    EXPECT_EQ(numbers[0].node, 1);
    EXPECT_EQ(numbers[1].node, 2);
}

// ---- a record straight from a damaged file ----

TEST(PaneLabels, HostileRecordStaysInsideItsTables) {
    auto r = EmptyRecord();
    // As an int this pattern is 2139062143 and as a float about 3.4e38, so counts, nodes and
    // coordinates all start far out of range. Stopping at Correction leaves the tables from there
    // on at zero.
    std::memset(r.get(), 0x7F, offsetof(Pane_Record, Correction));   // counts, tables, nodes
    r->Wire_Count = 1000;
    r->Element_Count = 1000;
    r->Node_Count = -1000;
    std::memset(r->Driver_Names, 'N', sizeof r->Driver_Names);   // not one name terminated
    // With seven kinds in rotation, the patterns below that repeat every 2 or 3 slots fall
    // differently on each round, so each kind meets several of the extreme values.
    const int32_t kinds[] = {Kind_Output, Kind_Input, Kind_Filter, 99, Kind_Room_Eq, Kind_Ground, Kind_Joint};
    for (int slot = 0; slot < Max_Elements; ++slot) {
        int32_t* e = r->Element_Layout[slot];
        e[Layout_Kind] = kinds[slot % std::size(kinds)];
        e[Layout_X1] = slot % 2 ? INT_MAX : INT_MAX - 1;
        e[Layout_Y1] = slot % 3 ? INT_MIN : INT_MAX;
        e[Layout_X2] = INT_MIN;
        e[Layout_Y2] = INT_MAX;
        e[Layout_Node1] = slot % 2 ? INT_MAX : -1;
        e[Layout_Node2] = slot % 5 ? INT_MIN : 1000;
        // Consecutive parameters cycle through NaN, the largest float and -1e20, shifted by one
        // from slot to slot, so a given parameter takes all three values over the slots.
        for (int i = 0; i < Element_Param_Count; ++i)
            r->Element_Table[slot][i] = (i + slot) % 3 == 0 ? Nan : (i + slot) % 3 == 1 ? Max_Float : -1e20f;
    }
    EXPECT_EQ(BoundedCount(r->Element_Count), 32);
    EXPECT_EQ(BoundedCount(r->Wire_Count), 32);
    // None of the kinds above is 0, so no slot ends the walk early and all of them are visited;
    // the inflated Element_Count plays no part in this.
    EXPECT_EQ(LabelledSlotCount(*r), Max_Elements);
    int labelled = 0;
    for (int slot = 0; slot < LabelledSlotCount(*r); ++slot) {
        Pane_Label labels[Max_Element_Labels];
        const int count = ElementLabels(*r, slot, labels);
        ASSERT_LE(count, Max_Element_Labels);
        for (int i = 0; i < count; ++i) {
            // A length below the buffer size means that the text was terminated inside its own
            // buffer, even for the unterminated driver names.
            EXPECT_LT(std::strlen(labels[i].text), sizeof labels[i].text);
            // The value is widened before abs because the absolute value of INT_MIN does not fit
            // in an int.
            EXPECT_LE(std::abs(static_cast<int64_t>(labels[i].x)), Gdi_Coordinate_Limit);
            EXPECT_LE(std::abs(static_cast<int64_t>(labels[i].y)), Gdi_Coordinate_Limit);
        }
        labelled += count > 0;
        (void)ElementHasGlyph(*r, slot);
    }
    // Makes sure the checks in the loop above saw at least one label.
    EXPECT_GT(labelled, 0);
    // Nothing is expected of the values written here; the call only has to get through nodes such
    // as INT_MAX and INT_MIN, which must not be used as table indexes.
    WritePaneNodeParams(*r);
    Node_Number numbers[Max_Node_Numbers];
    const int count = PaneNodeNumbers(*r, numbers);
    EXPECT_LE(count, Max_Node_Numbers);
    // Negative nodes, here -1 and INT_MIN, count as unconnected and get no number.
    for (int i = 0; i < count; ++i) EXPECT_GE(numbers[i].node, 0);
}

}  // namespace

// Clearing, saving and loading pane records: the defaults of both kinds of clear, and that a
// record travels through the Work_Network byte for byte.
#include <cstdint>
#include <cstring>

#include "network_fixture.h"

namespace {

using Pane_Store = Network_Test;

// Holds the defaults that differ between the two kinds of clear. ExpectCleared hardcodes the
// values both kinds share.
struct Expected_Defaults {
    float f1, f2, gain;
    const char* name;
};

// Checks every slot of a cleared network, given as the fields of a record.
void ExpectCleared(const Pane_Record& r, const Expected_Defaults& d) {
    EXPECT_EQ(r.Node_Count, 0);
    EXPECT_EQ(r.Wire_Count, 0);
    EXPECT_EQ(r.Tool_Mode, 0);
    EXPECT_EQ(r.Element_Count, 0);
    for (int slot = 0; slot < Max_Elements; ++slot) {
        SCOPED_TRACE(slot);
        const float* p = r.Element_Table[slot];
        for (int i = 0; i < Element_Param_Count; ++i) {
            float expected = 0.0f;
            // Starts from 0 and lets the few parameters with another default override it, so a
            // parameter not named here must be 0.
            if (i == Param_F1) expected = d.f1;
            if (i == Param_F2) expected = d.f2;
            if (i == Param_Frequency) expected = 1000.0f;
            if (i == Param_Include || i == Param_Polarity) expected = 1.0f;
            if (i == Param_Gain) expected = d.gain;
            EXPECT_EQ(p[i], expected) << "param " << i;
        }
        for (int c = 0; c < Layout_Columns; ++c) {
            // Node columns clear to -1 because 0 is a real node number; a cleared slot must not
            // look wired to node 0.
            const bool nodeColumn = c == Layout_Node1 || c == Layout_Node2 || c == Layout_Node3;
            EXPECT_EQ(r.Element_Layout[slot][c], nodeColumn ? -1 : 0) << "column " << c;
        }
        for (int c = 0; c < Wire_Columns; ++c) EXPECT_EQ(r.Wires[slot][c], 0);
        EXPECT_STREQ(r.Driver_Names[slot], d.name);
        // ASSERT in the byte and bin loops leaves this function at the first mismatch, so one bad
        // block gives one failure instead of thousands. The caller still goes on to its next
        // channel.
        for (int b = 0; b < Path_Text; ++b) ASSERT_EQ(r.Driver_Paths[slot][b], 0);
        // EXPECT_STREQ stops at the terminator, so the tail is checked separately: for "No File
        // Loaded", 14 characters, bytes 14 to Path_Text - 1 must all be 0.
        for (int b = static_cast<int>(std::strlen(d.name)); b < Path_Text; ++b)
            ASSERT_EQ(r.Driver_Names[slot][b], 0);
        for (int b = 0; b < Element_Bins; ++b) {
            // 1 + 0j is the neutral factor: a cleared slot's correction and driver leave a
            // response unchanged when multiplied in.
            ASSERT_EQ(r.Correction[slot][b].re, 1.0f);
            ASSERT_EQ(r.Correction[slot][b].im, 0.0f);
            ASSERT_EQ(r.Driver_Responses[slot].re[b], 1.0f);
            ASSERT_EQ(r.Driver_Responses[slot].im[b], 0.0f);
        }
        EXPECT_EQ(r.Driver_Responses[slot].level, 90.0f);
    }
    for (const auto& row : r.Reserved_Grid)
        for (int32_t v : row) ASSERT_EQ(v, 0);
    for (const auto& row : r.Nodes)
        for (const auto& point : row) ASSERT_TRUE(point[0] == 0 && point[1] == 0);
}

TEST_F(Pane_Store, ClearAllPanesWritesRecordDefaultsWithChannelFoursOwnName) {
    Allocated_Panes panes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ClearAllPanes();
    for (int channel = 1; channel <= 9; ++channel) {
        SCOPED_TRACE(channel);
        // Records are indexed from 0 and channels from 1. Channel 4's name has two spaces after
        // "No", and the comparison is exact.
        ExpectCleared(*Pane_Records[channel - 1],
                      {100.0f, 10000.0f, 0.0f, channel == 4 ? "No  File Loaded" : "No File Loaded"});
    }
}

TEST_F(Pane_Store, ClearWorkNetworkWritesWorkingDefaults) {
    Allocated_Panes panes({2});
    // Dirties a scalar, a count, a grid cell and a text first, so that the clear has to reset them
    // rather than find them already at their defaults.
    Editor_Tool_Mode = Tool_Move;
    Work_Element_Count = 7;
    Work_Reserved_Grid[31][31] = 9;
    Element_Driver_Paths[3][0] = 'C';
    ClearWorkNetwork();
    SavePaneRecord(2);  // view the working copy through the record's fields
    ExpectCleared(*Pane_Records[1], {20.0f, 200.0f, 10.0f, "No File Loaded"});
}

// Fills a record with a byte pattern that differs at every offset, with valid counts and
// terminated texts, so that any field left out or shifted by a copy shows.
void FillPatterned(Pane_Record& r, uint32_t seed) {
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    uint32_t state = seed;
    for (size_t i = 0; i < sizeof(Pane_Record); ++i) {
        // Unsigned arithmetic wraps modulo 2^32. The top byte is used because the low bits of such
        // a generator repeat after short periods. Seed 12345 gives state 87628868, so the first
        // byte is 5.
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
    // These overrides must follow the byte fill. A load bounds counts and terminates texts, so raw
    // pattern values there could come back changed and break the byte comparison.
    r.Node_Count = 7;
    r.Wire_Count = 11;
    r.Tool_Mode = Tool_Wipe_Wire;
    r.Element_Count = 12;
    for (int slot = 0; slot < Max_Elements; ++slot) {
        r.Driver_Names[slot][Path_Text - 1] = '\0';
        r.Driver_Paths[slot][Path_Text - 1] = '\0';
        // Cycles through 0 to 4, so slot 3 holds 3, the value the round-trip test looks for.
        r.Wires[slot][Wire_Move_Code] = slot % 5;
        r.Element_Layout[slot][Layout_Move_Flag] = slot % 2;
    }
}

TEST_F(Pane_Store, LoadThenSaveReproducesTheRecordByteForByte) {
    Allocated_Panes panes({2, 6});
    FillPatterned(*Pane_Records[1], 12345u);
    LoadPaneRecord2();
    const Pane_Record& r = *Pane_Records[1];
    EXPECT_EQ(Editor_Tool_Mode, Tool_Wipe_Wire);  // the tool travels with the record
    EXPECT_EQ(Work_Node_Count, 7);
    EXPECT_EQ(Work_Wire_Count, 11);
    EXPECT_EQ(Work_Element_Count, 12);
    EXPECT_EQ(std::memcmp(Work_Element_Layout, r.Element_Layout, sizeof Work_Element_Layout), 0);
    EXPECT_EQ(std::memcmp(Work_Nodes, r.Nodes, sizeof Work_Nodes), 0);
    EXPECT_EQ(std::memcmp(Element_Driver_Paths, r.Driver_Paths, sizeof Element_Driver_Paths), 0);
    EXPECT_EQ(Work_Wires[3][Wire_Move_Code], 3);
    EXPECT_EQ(Work_Reserved_Grid[17][5], r.Reserved_Grid[17][5]);
    // Record 6 was never given the pattern, so a match with record 2 can only have come through
    // the working copy.
    SavePaneRecord6();
    EXPECT_EQ(std::memcmp(Pane_Records[1], Pane_Records[5], sizeof(Pane_Record)), 0);
}

TEST_F(Pane_Store, LoadOfAClearedRecordSetsNoTool) {
    Allocated_Panes panes({8});
    ClearPaneRecord8();
    // Selects a tool first, so Tool_None afterwards must come from the record's Tool_Mode of 0.
    Editor_Tool_Mode = Tool_Draw;
    LoadPaneRecord8();
    EXPECT_EQ(Editor_Tool_Mode, Tool_None);
    // 10000 is the record default; a working clear would have left 200 here.
    EXPECT_EQ(Work_Element_Table[0][Param_F2], 10000.0f);
}

TEST_F(Pane_Store, LoadBoundsCountsAndTerminatesTextsFromAForeignRecord) {
    Allocated_Panes panes({5});
    Pane_Record& r = *Pane_Records[4];
    ClearPaneRecord5();
    // One count below the range and two above it: -4 must load as 0, 1000 as Max_Wires and 33 as
    // Max_Elements.
    r.Node_Count = -4;
    r.Wire_Count = 1000;
    r.Element_Count = 33;
    // Fills all Path_Text bytes, leaving no terminator. The load must give up the last character
    // for one, hence the expected length of Path_Text - 1.
    std::memset(r.Driver_Names[31], 'x', Path_Text);
    std::memset(r.Driver_Paths[0], 'y', Path_Text);
    LoadPaneRecord5();
    EXPECT_EQ(Work_Node_Count, 0);
    EXPECT_EQ(Work_Wire_Count, Max_Wires);
    EXPECT_EQ(Work_Element_Count, Max_Elements);
    EXPECT_EQ(std::strlen(Element_Driver_Names[31]), size_t(Path_Text - 1));
    EXPECT_EQ(std::strlen(Element_Driver_Paths[0]), size_t(Path_Text - 1));
}

TEST_F(Pane_Store, ChannelsOutsideOneToNineAndMissingRecordsAreLeftAlone) {
    Allocated_Panes panes({1});
    ClearPaneRecord1();
    // A marker that differs from the working count of 0: a stray save would overwrite the 3, and a
    // stray load would bring it into the working copy.
    Pane_Records[0]->Element_Count = 3;
    // 0 and 10 are the nearest channels outside the range; with the channel - 1 indexing they
    // would reach entries -1 and 9.
    for (int channel : {0, -1, 10}) {
        ClearPaneRecord(channel);
        SavePaneRecord(channel);
        LoadPaneRecord(channel);
    }
    LoadPaneRecord(2);  // not allocated
    EXPECT_EQ(Work_Element_Count, 0);
    EXPECT_EQ(Pane_Records[0]->Element_Count, 3);
}

}  // namespace

// The System Design presets applied to the store: every preset's configuration and ports by
// pane, the panes it leaves alone, the defaults of its empty panes and the switches it sets.
#include "network/system_presets.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "driverdata/driverdata.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "resources/resource_ids.h"
#include "store/store.h"

namespace {

// An in of 0 marks a pane saved with no elements. The ports in use start at 1, so 0 can't clash
// with a real one, and outputs stays unread for such a pane.
struct Expected_Pane {
    int in;                                    // input port of element 0; 0 = an empty pane
    std::vector<std::pair<int, int>> outputs;  // slot:port
};

// Leaving a channel out of the map and mapping it to an empty pane are different expectations.
// Both mean no elements, but the defaults left in the record differ.
struct Expected_Preset {
    int command;
    int32_t config;
    std::map<int, Expected_Pane> panes;   // by channel; channels not named stay cleared
};

// Outputs are numbered straight through the channels: channel 4 takes input 4 and sends slot 8 to
// port 7 and slot 9 to port 8, and channel 6 ends at port 12.
std::map<int, Expected_Pane> TwoWayChannels() {
    std::map<int, Expected_Pane> panes;
    for (int k = 1; k <= 6; ++k) panes[k] = {k, {{8, 2 * k - 1}, {9, 2 * k}}};
    return panes;
}

std::map<int, Expected_Pane> EmptyPanes(std::vector<int> channels) {
    std::map<int, Expected_Pane> panes;
    for (int k : channels) panes[k] = {0, {}};
    return panes;
}

// Within a row each output port occurs once, while an input may feed two panes: in 239, panes 1
// and 5 both read input 1. The map sorts by channel, so the order of panes in a row has no effect.
const std::vector<Expected_Preset>& Expected_Presets() {
    static const std::vector<Expected_Preset> presets = {
        {202, 0, {{1, {1, {{8, 1}, {9, 2}}}}, {3, {2, {{8, 3}, {9, 4}}}}}},
        {200, 0, {{1, {1, {{12, 1}, {6, 2}, {9, 3}}}}, {3, {2, {{12, 4}, {6, 5}, {9, 6}}}}}},
        {201, 0, {{1, {1, {{12, 1}, {6, 2}, {9, 3}, {18, 4}}}}, {3, {2, {{12, 5}, {6, 6}, {9, 7}, {18, 8}}}}}},
        {239, 6, {{1, {1, {{8, 1}, {9, 2}}}}, {3, {3, {{8, 3}, {9, 4}}}}, {5, {1, {{3, 7}}}}, {7, {3, {{3, 8}}}}}},
        {210, 1, {{1, {1, {{8, 1}, {9, 2}}}}, {3, {3, {{8, 3}, {9, 4}}}}, {2, {2, {{5, 5}}}}, {4, {4, {{5, 6}}}},
                  {5, {5, {{5, 7}}}}, {6, {6, {{5, 8}}}}}},
        {211, 1, {{1, {1, {{8, 1}, {9, 2}}}}, {2, {2, {{8, 3}, {9, 4}}}}, {3, {3, {{8, 5}, {9, 6}}}},
                  {4, {4, {{8, 7}, {9, 8}}}}, {6, {6, {{8, 10}, {9, 11}}}}, {5, {5, {{5, 9}}}}}},
        {212, 1, {{1, {1, {{12, 1}, {6, 2}, {9, 3}}}}, {2, {2, {{12, 4}, {6, 5}, {9, 6}}}},
                  {3, {3, {{12, 7}, {6, 8}, {9, 9}}}}, {4, {4, {{8, 10}, {9, 11}}}}, {6, {6, {{8, 13}, {9, 14}}}},
                  {5, {5, {{5, 12}}}}}},
        {213, 1, {{1, {1, {{12, 1}, {6, 2}, {9, 3}}}}, {2, {2, {{12, 4}, {6, 5}, {9, 6}}}},
                  {3, {3, {{12, 7}, {6, 8}, {9, 9}}}}, {4, {4, {{12, 10}, {6, 11}, {9, 12}}}},
                  {6, {6, {{12, 14}, {6, 15}, {9, 16}}}}, {5, {5, {{5, 13}}}}}},
        {214, 1, {{1, {1, {{12, 1}, {6, 2}, {9, 3}, {18, 4}}}}, {3, {3, {{12, 8}, {6, 9}, {9, 10}, {18, 11}}}},
                  {2, {2, {{12, 5}, {6, 6}, {9, 7}}}}, {4, {4, {{8, 12}, {9, 13}}}}, {6, {6, {{8, 15}, {9, 16}}}},
                  {5, {5, {{5, 14}}}}}},
        {220, 1, {{1, {1, {{5, 1}}}}, {2, {2, {{5, 2}}}}, {3, {3, {{5, 3}}}}, {4, {4, {{5, 4}}}},
                  {5, {5, {{5, 5}}}}, {6, {6, {{5, 6}}}}}},
        {221, 1, TwoWayChannels()},
        {236, 3, {{1, {1, {{8, 1}, {9, 2}}}}, {2, {2, {{8, 3}, {9, 4}}}}, {3, {3, {{8, 5}, {9, 6}}}},
                  {4, {4, {{8, 7}, {9, 8}}}}, {6, {6, {{8, 11}, {9, 12}}}}, {5, {5, {{3, 9}}}}, {7, {5, {{3, 10}}}}}},
        {237, 4, {{1, {1, {{8, 1}, {9, 2}}}}, {2, {2, {{8, 3}, {9, 4}}}}, {3, {3, {{8, 5}, {9, 6}}}},
                  {8, {4, {{8, 7}, {9, 8}}}}, {9, {6, {{8, 9}, {9, 10}}}}, {4, {7, {{8, 11}, {9, 12}}}},
                  {6, {8, {{8, 13}, {9, 14}}}}, {5, {5, {{3, 15}}}}, {7, {5, {{3, 16}}}}}},
        {238, 5, {{1, {1, {{8, 1}, {9, 2}}}}, {2, {2, {{8, 3}, {9, 4}}}}, {3, {3, {{8, 5}, {9, 6}}}},
                  {8, {4, {{3, 7}}}}, {9, {6, {{3, 8}}}}, {4, {7, {{8, 9}, {9, 10}}}}, {6, {8, {{8, 11}, {9, 12}}}},
                  {5, {5, {{3, 13}, {7, 14}}}}, {7, {5, {{3, 15}, {7, 16}}}}}},
        {230, 0, EmptyPanes({1, 3})},
        {231, 1, EmptyPanes({1, 2, 3, 4, 5, 6})},
        {232, 2, EmptyPanes({1, 3, 4, 6})},
        {235, 3, EmptyPanes({1, 2, 3, 4, 5, 6, 7})},
    };
    return presets;
}

class System_Presets : public ::testing::Test {
protected:
    // Panes 1 and 3 are filled before each test, so a preset has to replace existing contents
    // instead of writing into blank records. If the allocation fails, the fatal assertion keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        BuildDefaultStereoSystem();
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so it also runs when the
    // allocation did not succeed.
    void TearDown() override { FreeWorkBuffers1(); }
};

// Ports are stored as floats in the element table. The cast drops any fraction, which is exact for
// whole port numbers.
int PortOf(float value) { return static_cast<int>(value); }

// The presets run one after another on the same store with no reset between them, so each row also
// checks that the previous preset's panes are gone. For example, 239 fills pane 7 and 210, which
// follows it, must leave that pane cleared.
TEST_F(System_Presets, EveryPresetSetsItsConfigurationAndThePortsOfEachPane) {
    for (const Expected_Preset& expected : Expected_Presets()) {
        SCOPED_TRACE(expected.command);
        // These three start at values that no row expects, so the checks below pass only if the
        // preset writes them. Without the 99, a row with the same configuration as the one before
        // would pass on the leftover value.
        pr_file->tail.System_Config = 99;
        Editor_Tool_Mode = Tool_Move;
        Current_Pane = 3;
        ASSERT_EQ(ApplySystemPreset(expected.command), 0);
        EXPECT_EQ(pr_file->tail.System_Config, expected.config);
        EXPECT_EQ(Editor_Tool_Mode, Tool_Draw);
        EXPECT_EQ(Current_Pane, 0);
        for (int channel = 1; channel <= 9; ++channel) {
            SCOPED_TRACE(channel);
            const Pane_Record& record = *Pane_Records[channel - 1];
            const auto pane = expected.panes.find(channel);
            if (pane == expected.panes.end()) {
                // Cleared as a record is cleared.
                EXPECT_EQ(record.Element_Count, 0);
                // The element count is 0 for both kinds of empty pane, so this default is what
                // tells them apart: 100 in a cleared record, 20 in one saved from the empty
                // working network.
                EXPECT_EQ(record.Element_Table[0][Param_F1], 100.0f);
                continue;
            }
            if (pane->second.in == 0) {
                // Saved from the cleared Work_Network: its defaults, not a record's.
                EXPECT_EQ(record.Element_Count, 0);
                EXPECT_EQ(record.Element_Table[0][Param_F1], 20.0f);
                continue;
            }
            EXPECT_GT(record.Element_Count, 0);
            EXPECT_EQ(record.Element_Layout[0][Layout_Kind], Kind_Input);
            EXPECT_EQ(PortOf(record.Element_Table[0][Param_Input_Port]), pane->second.in);
            // Outputs are counted by kind over the whole record, because the loop over the listed
            // slots below would not notice an extra output in an unlisted slot.
            int outputs = 0;
            for (int slot = 0; slot < record.Element_Count; ++slot)
                outputs += record.Element_Layout[slot][Layout_Kind] == Kind_Output;
            EXPECT_EQ(outputs, static_cast<int>(pane->second.outputs.size()));
            for (const auto& [slot, port] : pane->second.outputs) {
                EXPECT_EQ(record.Element_Layout[slot][Layout_Kind], Kind_Output) << "slot " << slot;
                EXPECT_EQ(PortOf(record.Element_Table[slot][Param_Output_Port]), port) << "slot " << slot;
            }
        }
    }
}

// The steps depend on their order, since each starts from the switches the previous one left. The
// last step expects the display to stay off after the six two-way preset, so it shows that a later
// preset doesn't turn it back on.
TEST_F(System_Presets, OnlyTheSevenTwoPresetsSetBassModeAndOnlyTheSixTwoWaySwitchesTheDisplayOff) {
    const struct {
        int command;
        int bassMode;
        int32_t showNodes;
    } steps[] = {{IDM_STEREO_2X2, 2, 1}, {IDM_HOME_THEATRE_72_KZR, 1, 1}, {IDM_HOME_THEATRE_72_CABS, 3, 1},
                 {IDM_KZR_HOME_THEATRE_2, 3, 1}, {IDM_HOME_THEATRE_6X2, 3, 0}, {IDM_BLANK_STEREO, 3, 0}};
    // The start value 2 differs from the 1 and 3 that the presets write, so the first step proves
    // that its preset leaves the mode alone.
    Bass_Mode = 2;
    Show_Nodes = Show_Raster = 1;
    for (const auto& step : steps) {
        ApplySystemPreset(step.command);
        EXPECT_EQ(Bass_Mode, step.bassMode) << step.command;
        EXPECT_EQ(Show_Nodes, step.showNodes) << step.command;
        EXPECT_EQ(Show_Raster, step.showNodes) << step.command;
    }
}

// The ports written into a record after its save make it differ from the Work_Network, so no
// pane may take the Work_Network for its own network afterwards.
TEST_F(System_Presets, ThePortsWrittenAfterTheSaveLeaveNoChannelHeld) {
    ApplySystemPreset(IDM_STEREO_2X2);
    // Channel 0 means that no channel is held. The next check confirms that the port really
    // reached the record: pane 3 reads input 2.
    EXPECT_EQ(Work_Network_Channel, 0);
    EXPECT_EQ(PortOf(Pane_Records[2]->Element_Table[0][Param_Input_Port]), 2);
    // Built and saved without a port written, the record is the Work_Network.
    ApplySystemPreset(IDM_HOME_THEATRE_6X2);
    EXPECT_EQ(Work_Network_Channel, 6);
}

TEST_F(System_Presets, ACommandThatIsNoPresetChangesNothing) {
    // SetUp has filled pane 1, so a command that cleared the panes before being refused with 1
    // would change this count.
    const int32_t elements = Pane_Records[0]->Element_Count;
    EXPECT_EQ(ApplySystemPreset(IDM_CURRENT_SYSTEM), 1);
    EXPECT_EQ(ApplySystemPreset(IDM_ASSIGN_PROFILES), 1);
    EXPECT_EQ(Pane_Records[0]->Element_Count, elements);
}

}  // namespace

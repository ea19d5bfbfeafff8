// network/system_presets.cpp — the presets' table and their application to the store.
#include "network/system_presets.h"

#include "driverdata/driverdata.h"
#include "driverdata/pane_record.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "resources/resource_ids.h"

namespace {

using N = Preset_Network;
// Turns a System Design menu command into saved channel records. ApplySystemPreset finds the
// command's row in the table, builds each pane's network in the shared Work_Network, saves it
// under the pane's channel and then writes the port numbers into that saved record. Consecutive
// panes with the same network reuse one build, so the order of panes in a row decides how often a
// template is built. The global switches follow once the panes are stored.
constexpr N E = N::Empty, Two = N::Two_Way, Three = N::Three_Way, Four = N::Four_Way, One = N::One_Way,
            Sub = N::Subwoofer, Cabs = N::Subwoofer_Cabs, TwoCh = N::Two_Way_Channel;

// Channels: 1 Front Left, 2 Centre, 3 Front Right, 4 Rear Left, 5 Subwoofer 1, 6 Rear Right,
// 7 Subwoofer 2, 8 Side Left, 9 Side Right.
const System_Preset Presets[] = {
    {IDM_STEREO_2X2, 0, Keep_Bass_Mode, false, false, false, 2,
     {{1, Two, 1, {1, 2}}, {3, Two, 2, {3, 4}}}},
    {IDM_STEREO_2X3, 0, Keep_Bass_Mode, false, false, false, 2,
     {{1, Three, 1, {1, 2, 3}}, {3, Three, 2, {4, 5, 6}}}},
    {IDM_STEREO_2X4, 0, Keep_Bass_Mode, false, false, true, 2,
     {{1, Four, 1, {1, 2, 3, 4}}, {3, Four, 2, {5, 6, 7, 8}}}},
    {IDM_STEREO_2X2_SUBS, 6, Keep_Bass_Mode, false, true, false, 4,
     {{1, Two, 1, {1, 2}}, {3, Two, 3, {3, 4}}, {5, Sub, 1, {7}}, {7, Sub, 3, {8}}}},
    {IDM_HOME_THEATRE_1, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, Two, 1, {1, 2}}, {3, Two, 3, {3, 4}}, {2, One, 2, {5}}, {4, One, 4, {6}}, {5, One, 5, {7}},
      {6, One, 6, {8}}}},
    {IDM_HOME_THEATRE_2, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, Two, 1, {1, 2}}, {2, Two, 2, {3, 4}}, {3, Two, 3, {5, 6}}, {4, Two, 4, {7, 8}}, {6, Two, 6, {10, 11}},
      {5, One, 5, {9}}}},
    {IDM_HOME_THEATRE_3, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, Three, 1, {1, 2, 3}}, {2, Three, 2, {4, 5, 6}}, {3, Three, 3, {7, 8, 9}}, {4, Two, 4, {10, 11}},
      {6, Two, 6, {13, 14}}, {5, One, 5, {12}}}},
    {IDM_HOME_THEATRE_4, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, Three, 1, {1, 2, 3}}, {2, Three, 2, {4, 5, 6}}, {3, Three, 3, {7, 8, 9}}, {4, Three, 4, {10, 11, 12}},
      {6, Three, 6, {14, 15, 16}}, {5, One, 5, {13}}}},
    {IDM_HOME_THEATRE_5, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, Four, 1, {1, 2, 3, 4}}, {3, Four, 3, {8, 9, 10, 11}}, {2, Three, 2, {5, 6, 7}}, {4, Two, 4, {12, 13}},
      {6, Two, 6, {15, 16}}, {5, One, 5, {14}}}},
    {IDM_HOME_THEATRE_6X1, 1, Keep_Bass_Mode, false, false, false, 6,
     {{1, One, 1, {1}}, {2, One, 2, {2}}, {3, One, 3, {3}}, {4, One, 4, {4}}, {5, One, 5, {5}}, {6, One, 6, {6}}}},
    {IDM_HOME_THEATRE_6X2, 1, Keep_Bass_Mode, true, false, false, 6,
     {{1, TwoCh, 0, {}}, {2, TwoCh, 0, {}}, {3, TwoCh, 0, {}}, {4, TwoCh, 0, {}}, {5, TwoCh, 0, {}},
      {6, TwoCh, 0, {}}}},
    {IDM_KZR_HOME_THEATRE_2, 3, Keep_Bass_Mode, false, false, false, 7,
     {{1, Two, 1, {1, 2}}, {2, Two, 2, {3, 4}}, {3, Two, 3, {5, 6}}, {4, Two, 4, {7, 8}}, {6, Two, 6, {11, 12}},
      {5, Sub, 5, {9}}, {7, Sub, 5, {10}}}},
    {IDM_HOME_THEATRE_72_KZR, 4, 1, false, false, false, 9,
     {{1, Two, 1, {1, 2}}, {2, Two, 2, {3, 4}}, {3, Two, 3, {5, 6}}, {8, Two, 4, {7, 8}}, {9, Two, 6, {9, 10}},
      {4, Two, 7, {11, 12}}, {6, Two, 8, {13, 14}}, {5, Sub, 5, {15}}, {7, Sub, 5, {16}}}},
    {IDM_HOME_THEATRE_72_CABS, 5, 3, false, false, false, 9,
     {{1, Two, 1, {1, 2}}, {2, Two, 2, {3, 4}}, {3, Two, 3, {5, 6}}, {8, Sub, 4, {7}}, {9, Sub, 6, {8}},
      {4, Two, 7, {9, 10}}, {6, Two, 8, {11, 12}}, {5, Cabs, 5, {13, 14}}, {7, Cabs, 5, {15, 16}}}},
    {IDM_BLANK_STEREO, 0, Keep_Bass_Mode, false, true, false, 2, {{1, E}, {3, E}}},
    {IDM_BLANK_HOME_THEATRE, 1, Keep_Bass_Mode, false, true, false, 6,
     {{1, E}, {2, E}, {3, E}, {4, E}, {5, E}, {6, E}}},
    {IDM_BLANK_QUADRO, 2, Keep_Bass_Mode, false, true, false, 4, {{1, E}, {3, E}, {4, E}, {6, E}}},
    {IDM_BLANK_KZR_52, 3, Keep_Bass_Mode, false, true, false, 7,
     {{1, E}, {2, E}, {3, E}, {4, E}, {5, E}, {6, E}, {7, E}}},
};

// Clears first because a template writes only the slots it uses and no element parameters; without
// this, a small network built after a larger one would keep the rest of its predecessor's data.
void BuildNetwork(const Preset_Pane& pane) {
    ClearWorkNetwork();
    switch (pane.network) {
    case N::Empty: break;
    case N::Two_Way: BuildTwoWayTemplate(); break;
    case N::Three_Way: BuildThreeWayTemplate(); break;
    case N::Four_Way: BuildFourWayTemplate(); break;
    case N::One_Way: BuildOneWayTemplate(); break;
    case N::Subwoofer: BuildSubwooferTemplate(); break;
    case N::Subwoofer_Cabs: BuildSubwooferCabsTemplate(); break;
    case N::Two_Way_Channel:
        BuildTwoWayTemplate();
        // Sets ports and crossover from the channel number alone: channel 3 gets input 3, outputs
        // 5 and 6 and 1000 Hz. That is why the table rows using this network list no ports.
        // Channels outside 1..6 would be left without settings.
        SetTwoWayChannel(pane.channel);
        break;
    }
}

// The ports go straight into the saved record, so that record no longer matches the
// Work_Network: the next edit in that pane must load it first.
void WritePorts(const Preset_Pane& pane) {
    // An input port of 0 skips the output ports too. Blank panes have no elements to write to, and
    // a Two_Way_Channel pane already carries its ports from SetTwoWayChannel.
    if (pane.inputPort == 0) return;
    Pane_Record* record = Pane_Records[pane.channel - 1];
    if (!record) return;
    // Slot 0 is the input element in every template, and the table holds floats, hence the cast.
    record->Element_Table[0][Param_Input_Port] = static_cast<float>(pane.inputPort);
    int slots[Preset_Max_Outputs];
    const int outputs = PresetOutputSlots(pane.network, slots);
    // Pairs ports with slots from the top output down: a four-way pane with ports 5, 6, 7, 8
    // writes them to slots 12, 6, 9 and 18.
    for (int i = 0; i < outputs; ++i)
        record->Element_Table[slots[i]][Param_Output_Port] = static_cast<float>(pane.outputPorts[i]);
    Work_Network_Channel = 0;
}

}  // namespace

// The result points into the static table, so it stays valid and must not be freed.
const System_Preset* FindSystemPreset(int command) {
    for (const System_Preset& preset : Presets)
        if (preset.command == command) return &preset;
    return nullptr;
}

// These numbers are positions in the element arrays of templates.cpp and must change with them. In
// the three-way template slot 12 sits at y 40, slot 6 at y 140 and slot 9 at y 240, which gives
// the order 12, 6, 9.
int PresetOutputSlots(Preset_Network network, int (&slots)[Preset_Max_Outputs]) {
    struct Entry {
        int count;
        int slots[Preset_Max_Outputs];
    };
    // Zero-filled, so an empty network returns a count of 0.
    Entry entry{};
    switch (network) {
    case N::Two_Way:
    case N::Two_Way_Channel: entry = {2, {8, 9}}; break;
    case N::Three_Way: entry = {3, {12, 6, 9}}; break;
    case N::Four_Way: entry = {4, {12, 6, 9, 18}}; break;
    case N::One_Way: entry = {1, {5}}; break;
    case N::Subwoofer: entry = {1, {3}}; break;
    case N::Subwoofer_Cabs: entry = {2, {3, 7}}; break;
    case N::Empty: break;
    }
    // All four entries are written, the unused ones as 0. Since 0 is also the input's slot,
    // callers must stop at the returned count.
    for (int i = 0; i < Preset_Max_Outputs; ++i) slots[i] = entry.slots[i];
    return entry.count;
}

int ApplySystemPreset(int command) {
    const System_Preset* preset = FindSystemPreset(command);
    if (!preset) return 1;
    ClearAllPanes();
    ClearWorkNetwork();
    const Preset_Pane* built = nullptr;   // the network the Work_Network holds, nullptr = cleared
    for (int i = 0; i < preset->paneCount; ++i) {
        const Preset_Pane& pane = preset->panes[i];
        // Before the first build the cleared store already equals an Empty network, so blank panes
        // are saved without building. Two_Way_Channel is never shared because its parameters
        // depend on the channel. IDM_HOME_THEATRE_1, with two Two_Way panes followed by four
        // One_Way panes, needs just two builds.
        const bool sameNetwork = built ? built->network == pane.network && pane.network != N::Two_Way_Channel
                                       : pane.network == N::Empty;
        if (!sameNetwork || preset->rebuildsEachPane) {
            BuildNetwork(pane);
            built = &pane;
        }
        // Save first, then write the ports: they go into the saved record, so a later save would
        // overwrite them. The Work_Network stays free of this pane's ports and can serve the next
        // pane.
        SavePaneRecord(pane.channel);
        WritePorts(pane);
    }
    // Without preferences the panes are still applied; only the configuration number is skipped.
    if (pr_file) pr_file->tail.System_Config = preset->systemConfig;
    Editor_Tool_Mode = Tool_Draw;
    Current_Pane = 0;
    if (preset->bassMode != Keep_Bass_Mode) Bass_Mode = preset->bassMode;
    // A preset can only turn these switches off; otherwise the present setting stays.
    if (preset->displaySwitchesOff) {
        Show_Nodes = 0;
        Show_Raster = 0;
    }
    return 0;
}

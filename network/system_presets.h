// network/system_presets.h — the System Design menu's ready-made systems: which channels get
// which network, input port and output ports, the configuration and the few switches a preset
// sets. Pure: applying a preset writes the store only; the frame opens the windows.
#pragma once

#include <cstdint>

enum class Preset_Network {
    Empty,            // the cleared Work_Network, saved as it is
    Two_Way,
    Three_Way,
    Four_Way,
    One_Way,
    Subwoofer,
    Subwoofer_Cabs,
    Two_Way_Channel,  // the two-way network with the channel's own settings (ports included)
};

constexpr int Preset_Max_Outputs = 4;

struct Preset_Pane {
    int channel;                         // 1..9
    Preset_Network network;
    int inputPort = 0;                   // into element 0; 0 = left as built
    int outputPorts[Preset_Max_Outputs] = {};  // from the network's top output down
};

constexpr int Keep_Bass_Mode = -1;

struct System_Preset {
    int command;                 // its "  System Design  " menu id
    int32_t systemConfig;
    int bassMode;                // Keep_Bass_Mode, or the value set
    bool displaySwitchesOff;     // Show_Nodes and Show_Raster to 0
    bool closesPlot;             // the plot window opens anew
    bool rebuildsEachPane;       // the network is built again for every pane, shared or not
    int paneCount;
    Preset_Pane panes[9];        // in the order they are saved
};

// The preset of a menu command, or nullptr.
const System_Preset* FindSystemPreset(int command);

// The output element slots of a network, from its top output down; returns their count.
int PresetOutputSlots(Preset_Network network, int (&slots)[Preset_Max_Outputs]);

// Every pane cleared, then the preset's channels built and saved with their ports written into
// their records, then System_Config, the Draw tool, no active pane, and Bass_Mode and the
// display switches where the preset sets them. Returns 0, or 1 for a command that is no preset
// (nothing changed).
int ApplySystemPreset(int command);

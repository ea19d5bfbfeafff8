// network/templates.cpp — the ready-made channel networks of the System Design menu and of
// a fresh start, and the parameter presets of the two-way channel.
//
// A template gives every terminal its node directly and leaves Work_Nodes empty: the first
// edit in the pane rebuilds the node rows from the wires, with the same connectivity.
#include "network/templates.h"

#include <iterator>
#include <span>

#include "network/network.h"
#include "network/pane_store.h"

namespace {

// One element: its kind, terminal 1, and the nodes of terminals 1 and 2. Terminal 2 follows
// from the kind: 40 pixels below for an output, 40 to the right for a filter, else the same.
struct Template_Element_Entry {
    int32_t kind;
    int32_t x;
    int32_t y;
    int32_t node1;
    int32_t node2;
};

struct Template_Wire_Entry {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

constexpr int32_t In = Kind_Input;
constexpr int32_t Flt = Kind_Filter;
constexpr int32_t Jn = Kind_Joint;
constexpr int32_t Out = Kind_Output;
constexpr int32_t Gnd = Kind_Ground;

// Input, two filters in series to a joint, then per way two filters to an output and ground.
constexpr Template_Element_Entry Two_Way_Elements[] = {
    {In, 20, 90, 0, 0},     {Flt, 30, 90, 0, 1},    {Flt, 100, 90, 1, 2},  {Jn, 170, 90, 2, 2},
    {Flt, 180, 30, 2, 3},   {Flt, 180, 130, 2, 4},  {Flt, 250, 30, 3, 7},  {Flt, 250, 130, 4, 8},
    {Out, 330, 30, 7, 5},   {Out, 330, 130, 8, 6},  {Gnd, 330, 90, 5, 5},  {Gnd, 330, 190, 6, 6},
};
constexpr Template_Wire_Entry Two_Way_Wires[] = {
    {20, 90, 30, 90},     {70, 90, 100, 90},    {140, 90, 170, 90},   {180, 30, 170, 90},
    {180, 130, 170, 90},  {220, 30, 250, 30},   {220, 130, 250, 130}, {330, 70, 330, 90},
    {330, 170, 330, 190}, {290, 30, 330, 30},   {290, 130, 330, 130},
};

constexpr Template_Element_Entry Three_Way_Elements[] = {
    {In, 20, 140, 0, 0},    {Flt, 30, 140, 0, 1},   {Flt, 100, 140, 1, 2},  {Jn, 170, 140, 2, 2},
    {Flt, 180, 140, 2, 4},  {Flt, 250, 140, 4, 10}, {Out, 330, 140, 10, 7}, {Flt, 180, 240, 2, 5},
    {Flt, 250, 240, 5, 11}, {Out, 330, 240, 11, 8}, {Flt, 180, 40, 2, 3},   {Flt, 250, 40, 3, 9},
    {Out, 330, 40, 9, 6},   {Gnd, 330, 100, 6, 6},  {Gnd, 330, 200, 7, 7},  {Gnd, 330, 300, 8, 8},
};
constexpr Template_Wire_Entry Three_Way_Wires[] = {
    {20, 140, 30, 140},   {70, 140, 100, 140},  {140, 140, 170, 140}, {170, 140, 180, 140},
    {180, 40, 170, 140},  {180, 240, 170, 140}, {220, 40, 250, 40},   {220, 140, 250, 140},
    {220, 240, 250, 240}, {330, 80, 330, 100},  {330, 180, 330, 200}, {330, 280, 330, 300},
    {290, 40, 330, 40},   {290, 140, 330, 140}, {290, 240, 330, 240},
};

// The four ways' first terminals hang on a vertical bus at x = 180 (wires 11 to 13).
constexpr Template_Element_Entry Four_Way_Elements[] = {
    {In, 20, 140, 0, 0},    {Flt, 30, 140, 0, 1},   {Flt, 100, 140, 1, 2},  {Jn, 170, 140, 2, 2},
    {Flt, 180, 140, 2, 4},  {Flt, 250, 140, 4, 13}, {Out, 330, 140, 13, 8}, {Flt, 180, 240, 2, 5},
    {Flt, 250, 240, 5, 6},  {Out, 330, 240, 6, 9},  {Flt, 180, 40, 2, 3},   {Flt, 250, 40, 3, 12},
    {Out, 330, 40, 12, 7},  {Gnd, 330, 100, 7, 7},  {Gnd, 330, 200, 8, 8},  {Gnd, 330, 300, 9, 9},
    {Flt, 180, 340, 2, 10}, {Flt, 250, 340, 10, 14}, {Out, 330, 340, 14, 11}, {Gnd, 330, 400, 11, 11},
};
constexpr Template_Wire_Entry Four_Way_Wires[] = {
    {20, 140, 30, 140},   {70, 140, 100, 140},  {140, 140, 170, 140}, {170, 140, 180, 140},
    {220, 40, 250, 40},   {220, 140, 250, 140}, {220, 240, 250, 240}, {290, 240, 330, 240},
    {330, 80, 330, 100},  {330, 180, 330, 200}, {330, 280, 330, 300}, {180, 40, 180, 140},
    {180, 140, 180, 340}, {180, 240, 180, 340}, {220, 340, 250, 340}, {330, 380, 330, 400},
    {290, 40, 330, 40},   {290, 140, 330, 140}, {290, 340, 330, 340},
};

constexpr Template_Element_Entry One_Way_Elements[] = {
    {In, 20, 70, 0, 0},   {Flt, 30, 70, 0, 1},  {Flt, 100, 70, 1, 2}, {Flt, 180, 70, 2, 3},
    {Flt, 250, 70, 3, 5}, {Out, 330, 70, 5, 4}, {Gnd, 330, 130, 4, 4},
};
constexpr Template_Wire_Entry One_Way_Wires[] = {
    {20, 70, 30, 70},   {70, 70, 100, 70},   {140, 70, 180, 70},
    {220, 70, 250, 70}, {330, 110, 330, 130}, {290, 70, 330, 70},
};

constexpr Template_Element_Entry Subwoofer_Elements[] = {
    {In, 20, 30, 0, 0}, {Flt, 30, 30, 0, 1}, {Flt, 90, 30, 1, 2}, {Out, 130, 100, 2, 3},
    {Gnd, 130, 150, 3, 3},
};
constexpr Template_Wire_Entry Subwoofer_Wires[] = {
    {20, 30, 30, 30}, {70, 30, 90, 30}, {130, 30, 130, 100}, {130, 140, 130, 150},
};

// Two parallel paths from the one input; wire 4 runs left from the lower path, then up.
constexpr Template_Element_Entry Subwoofer_Cabs_Elements[] = {
    {In, 20, 30, 0, 0},    {Flt, 30, 30, 0, 1},   {Flt, 90, 30, 1, 2},    {Out, 130, 100, 2, 3},
    {Gnd, 130, 150, 3, 3}, {Flt, 30, 270, 0, 4},  {Flt, 90, 270, 4, 5},   {Out, 130, 340, 5, 6},
    {Gnd, 130, 390, 6, 6},
};
constexpr Template_Wire_Entry Subwoofer_Cabs_Wires[] = {
    {20, 30, 30, 30},    {70, 30, 90, 30},     {130, 30, 130, 100},  {130, 140, 130, 150},
    {30, 270, 20, 30},   {70, 270, 90, 270},   {130, 270, 130, 340}, {130, 380, 130, 390},
};

static_assert(std::size(Four_Way_Elements) <= Max_Elements && std::size(Four_Way_Wires) <= Max_Wires,
              "the largest template fits the tables");

int BuildTemplate(std::span<const Template_Element_Entry> elements, std::span<const Template_Wire_Entry> wires,
                  int32_t nodeCount) {
    Work_Network_Channel = 0;   // a new network, no channel's record until it is saved
    Work_Element_Count = static_cast<int32_t>(elements.size());
    Work_Wire_Count = static_cast<int32_t>(wires.size());
    Work_Node_Count = nodeCount;
    Editor_Tool_Mode = Tool_Draw;

    for (size_t slot = 0; slot < elements.size(); ++slot) {
        const Template_Element_Entry& e = elements[slot];
        int32_t* layout = Work_Element_Layout[slot];
        layout[Layout_X1] = e.x;
        layout[Layout_Y1] = e.y;
        layout[Layout_X2] = e.x + (e.kind == Kind_Filter ? 40 : 0);
        layout[Layout_Y2] = e.y + (e.kind == Kind_Output ? 40 : 0);
        layout[Layout_Kind] = e.kind;
        layout[Layout_Node1] = e.node1;
        layout[Layout_Node2] = e.node2;
    }
    for (size_t i = 0; i < wires.size(); ++i) {
        Work_Wires[i][Wire_X1] = wires[i].x1;
        Work_Wires[i][Wire_Y1] = wires[i].y1;
        Work_Wires[i][Wire_X2] = wires[i].x2;
        Work_Wires[i][Wire_Y2] = wires[i].y2;
    }
    return 0;
}

// Crossover frequency of each two-way channel preset, channel 1 first.
constexpr float Two_Way_Crossover_Hz[6] = {1000.0f, 2000.0f, 1000.0f, 5000.0f, 500.0f, 6000.0f};

// Slots of the two-way template that the presets set.
constexpr int Two_Way_Input = 0;
constexpr int Two_Way_Equalisers[2] = {1, 2};
constexpr int Two_Way_High_Pass[2] = {4, 6};
constexpr int Two_Way_Low_Pass[2] = {5, 7};
constexpr int Two_Way_Upper_Output = 8;
constexpr int Two_Way_Lower_Output = 9;

void SetWayFilter(int slot, float slope, float crossover) {
    float* p = Work_Element_Table[slot];
    p[Param_Family] = 1.0f;  // Butterworth
    p[Param_Slope] = slope;
    p[Param_Frequency] = crossover;
}

void SetWayOutput(int slot, float port, float f1, float f2) {
    float* p = Work_Element_Table[slot];
    p[Param_Output_Port] = port;
    p[Param_F1] = f1;
    p[Param_F2] = f2;
    p[Param_Include] = 1.0f;
    p[Param_Polarity] = 1.0f;
}

}  // namespace

int BuildTwoWayTemplate() { return BuildTemplate(Two_Way_Elements, Two_Way_Wires, 9); }
int BuildThreeWayTemplate() { return BuildTemplate(Three_Way_Elements, Three_Way_Wires, 12); }
int BuildFourWayTemplate() { return BuildTemplate(Four_Way_Elements, Four_Way_Wires, 15); }
int BuildOneWayTemplate() { return BuildTemplate(One_Way_Elements, One_Way_Wires, 6); }
int BuildSubwooferTemplate() { return BuildTemplate(Subwoofer_Elements, Subwoofer_Wires, 4); }
int BuildSubwooferCabsTemplate() {
    return BuildTemplate(Subwoofer_Cabs_Elements, Subwoofer_Cabs_Wires, 7);
}

int SetTwoWayChannel(int channel) {
    if (channel < 1 || channel > 6) return 0;
    const float n = static_cast<float>(channel);
    const float crossover = Two_Way_Crossover_Hz[channel - 1];

    Work_Element_Table[Two_Way_Input][Param_Input_Port] = n;
    for (int slot : Two_Way_Equalisers) {
        // Q-Parametric with Q 0 passes the signal unchanged.
        Work_Element_Table[slot][Param_Family] = 3.0f;
        Work_Element_Table[slot][Param_Q] = 0.0f;
        Work_Element_Table[slot][Param_Gain] = 0.0f;
    }
    for (int slot : Two_Way_High_Pass) SetWayFilter(slot, 5.0f, crossover);  // HP +6dB/oct
    for (int slot : Two_Way_Low_Pass) SetWayFilter(slot, 0.0f, crossover);   // LP -6dB/oct
    SetWayOutput(Two_Way_Upper_Output, 2.0f * n - 1.0f, 500.0f, 15000.0f);
    SetWayOutput(Two_Way_Lower_Output, 2.0f * n, 100.0f, 5000.0f);
    return 0;
}

int SetTwoWayChannel1() { return SetTwoWayChannel(1); }
int SetTwoWayChannel2() { return SetTwoWayChannel(2); }
int SetTwoWayChannel3() { return SetTwoWayChannel(3); }
int SetTwoWayChannel4() { return SetTwoWayChannel(4); }
int SetTwoWayChannel5() { return SetTwoWayChannel(5); }
int SetTwoWayChannel6() { return SetTwoWayChannel(6); }

int BuildDefaultStereoSystem() {
    ClearAllPanes();
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel1();
    SavePaneRecord1();
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel3();
    SavePaneRecord3();
    return 0;
}

// driverdata/pane_record.h — one channel's network as stored in its pane record and in a
// project file's channel slot. The offsets below are the project file format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dimensions.h"

// Table sizes of one channel network.
constexpr int Max_Elements = 32;         // element slots
constexpr int Max_Wires = 32;            // wire slots
constexpr int Max_Nodes = 32;            // node rows
constexpr int Max_Node_Points = 32;      // points per node row
constexpr int Element_Param_Count = 16;  // Element_Params per slot
constexpr int Layout_Columns = 16;       // element layout columns per slot
constexpr int Wire_Columns = 6;          // wire columns per slot

// An element slot's Element_Params as a cleared record holds them (ClearPaneRecord): a room-EQ
// band of 100 Hz .. 10 kHz, a frequency of 1 kHz, "include" and polarity +1, all else 0. A
// loaded parameter that is not a number goes back to its value here.
constexpr float Cleared_Element_Params[Element_Param_Count] = {
    0.0f, 0.0f, 100.0f, 10000.0f, 0.0f, 0.0f, 1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// A driver's complex response on the bin axis, then its level in dB.
struct Driver_Response {
    float re[Element_Bins];
    float im[Element_Bins];
    float level;
};
static_assert(sizeof(Driver_Response) == 524292, "driver response slot is a file layout");

struct Pane_Record {
    int32_t Node_Count;                                       // rows of Nodes in use
    int32_t Wire_Count;                                       // wires in use
    int32_t Tool_Mode;                                        // editor tool stored with the channel
    int32_t Element_Count;                                    // element slots in use
    float Element_Table[Max_Elements][Element_Param_Count];   // Element_Params per slot
    int32_t Wires[Max_Wires][Wire_Columns];                   // x1, y1, x2, y2, move code, 0
    int32_t Reserved_Grid[32][32];                            // kept as loaded, never interpreted
    int32_t Nodes[Max_Nodes][Max_Node_Points][2];             // node rows of {x, y} points
    int32_t Element_Layout[Max_Elements][Layout_Columns];     // terminals, kind, node columns
    Complex Correction[Max_Elements][Element_Bins];           // per-slot correction, bin axis
    Driver_Response Driver_Responses[Max_Elements];           // per-slot driver response
    char Driver_Names[Max_Elements][Path_Text];      // file title, NUL-terminated
    char Driver_Paths[Max_Elements][Path_Text];      // full path, NUL-terminated
};
static_assert(sizeof(Pane_Record) == 33702800, "Pane_Record is a file layout");
static_assert(offsetof(Pane_Record, Node_Count) == 0, "node count offset");
static_assert(offsetof(Pane_Record, Wire_Count) == 4, "wire count offset");
static_assert(offsetof(Pane_Record, Tool_Mode) == 8, "tool offset");
static_assert(offsetof(Pane_Record, Element_Count) == 12, "element count offset");
static_assert(offsetof(Pane_Record, Element_Table) == 16, "parameters offset");
static_assert(offsetof(Pane_Record, Wires) == 2064, "wires offset");
static_assert(offsetof(Pane_Record, Reserved_Grid) == 2832, "reserved block offset");
static_assert(offsetof(Pane_Record, Nodes) == 6928, "nodes offset");
static_assert(offsetof(Pane_Record, Element_Layout) == 15120, "element layout offset");
static_assert(offsetof(Pane_Record, Correction) == 17168, "corrections offset");
static_assert(offsetof(Pane_Record, Driver_Responses) == 16794384, "driver responses offset");
static_assert(offsetof(Pane_Record, Driver_Names) == 33571728, "driver names offset");
static_assert(offsetof(Pane_Record, Driver_Paths) == 33637264, "driver paths offset");

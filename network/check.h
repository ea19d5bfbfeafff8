// network/check.h — the check that a channel network can be solved and played, which on the
// way rebuilds the input-to-output routing of all nine channels and the visible flags of the
// plot curves. Pure: everything comes in as arguments; messages go through SxMessageBox.
#pragma once

#include <cstdint>

#include "driverdata/pane_record.h"
#include "platform/dimensions.h"

// Results of CheckSystemNetwork.
constexpr int Check_Passed = 0;
constexpr int Check_Not_A_System = 1;      // also an output port of the current channel out of range
constexpr int Check_Input_Port_Range = 2;
constexpr int Check_Duplicate_Ports = 4;
constexpr int Check_Too_Many_Routes = 5;

// A parameter float as an integer, truncated toward zero; a value that is not a number or lies
// beyond ±2^31 (possible only from a damaged file) becomes Invalid_Param_Int, which matches no
// port, slot, node or flag.
constexpr int32_t Invalid_Param_Int = INT32_MIN;
int32_t TruncParam(float value);

// The elements of one channel as the check reads them.
struct Channel_Elements {
    const int32_t (*layout)[Layout_Columns];       // 32 slots; nullptr = a channel with no elements
    const float (*params)[Element_Param_Count];    // 32 slots
};

struct Check_Inputs {
    int32_t nodeCount;                              // Work_Node_Count
    Channel_Elements current;                       // the Work_Network
    Channel_Elements channels[Channel_Count];       // the nine pane records, channel 1 first
    int outputLayout;                               // 0 = 8 outputs, 1 = 16, 2 = 10
    const int* plotControlFlags;                    // 12 entries
    void* messageOwner;
};

struct Check_Outputs {
    int32_t (*routing)[Output_Port_Count];            // [10][16]
    float* const* plotCurves;                       // 170 records, or nullptr
};

// The check of the channel held in `in.current`. The first rule that fails has shown its
// message and returns its code; 0 when the channel may be solved.
int CheckNetwork(const Check_Inputs& in, const Check_Outputs& out);

// The check bound to the working store: the Work_Network, the nine Pane_Records, the
// preferences' Output_Layout and Plot_Control_Flags, Input_Output_Routing and Plot_Curves.
int CheckSystemNetwork();

// network/check.cpp — network check and input-to-output routing.
#include "network/check.h"

#include <algorithm>
#include <cmath>

#include "network/network.h"
#include "network/network_outputs.h"
#include "platform/message_box.h"
#include "shell/preferences.h"

int32_t TruncParam(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return Invalid_Param_Int;
    return static_cast<int32_t>(value);
}

namespace {

// Nine channels of at most 32 elements: every output element of the system has a place.
constexpr int Gathered_Port_Room = Channel_Count * Max_Elements;

// Curves the Plot_Control_Flags entries make visible: per output from a base, or one curve.
struct Visible_Family_Entry {
    bool perOutput;
    int curve;
};
// Indexed by Plot_Control_Flags entry, so the order here decides which flag shows which family;
// reordering one without the other shows the wrong curves.
constexpr Visible_Family_Entry Visible_Families[Plot_Control_Count] = {
    {true, Curve_Filter_Spl},      {true, Curve_Driver_Spl},      {true, Curve_Hbt_Spl},
    {true, Curve_Final_Spl},       {true, Curve_Filter_Phase},    {true, Curve_Driver_Phase},
    {true, Curve_Hbt_Phase},       {true, Curve_Final_Phase},     {false, Curve_System_Spl},
    {false, Curve_System_Phase},   {true, Curve_Hbt_Filter_Spl},  {true, Curve_Hbt_Filter_Phase},
};

int Refuse(const Check_Inputs& in, const char* text, int code) {
    SxMessageBox(in.messageOwner, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return code;
}

// The stored element list: slot 0 always, then on while the slot's kind is above 0.
template <typename Visit>
void WalkStoredElements(const Channel_Elements& channel, Visit visit) {
    // A channel without a pane record arrives with a null layout and contributes no elements.
    if (channel.layout == nullptr) return;
    for (int slot = 0; slot < Max_Elements; ++slot) {
        // Slot 0 is exempt from the end test, so a visitor may be handed a kind of 0 or less there
        // and has to compare kinds itself.
        if (slot > 0 && channel.layout[slot][Layout_Kind] <= 0) break;
        visit(slot, channel.layout[slot][Layout_Kind], channel.params[slot]);
    }
}

// The working network's list, which ends at the first kind of 0 or less.
template <typename Visit>
void WalkElements(const Channel_Elements& channel, Visit visit) {
    for (int slot = 0; slot < Max_Elements && channel.layout[slot][Layout_Kind] > 0; ++slot)
        visit(slot, channel.layout[slot][Layout_Kind], channel.params[slot]);
}

// Rejects the -1 that AssignTerminalNodes leaves on a terminal no row holds. With 4 nodes, 0 to 3
// pass.
bool NodeIsValid(int32_t node, int32_t nodeCount) { return node >= 0 && node < nodeCount; }

// Compares every pair of truncated output ports across the stored records of all channels, not the
// working network. Ports that TruncParam cannot convert all become the same value, so two of them
// count as duplicates.
bool HasDuplicatePort(const Check_Inputs& in) {
    // The gathered ports and one trailing 0: an output whose port was never set repeats it.
    int32_t ports[Gathered_Port_Room + 1] = {};
    int count = 0;
    for (const Channel_Elements& channel : in.channels)
        WalkStoredElements(channel, [&](int, int32_t kind, const float* params) {
            if (kind == Kind_Output && count < Gathered_Port_Room) ports[count++] = TruncParam(params[Param_Output_Port]);
        });
    // The bounds include index count, which still holds the initial 0. Ports 3 and 5 are compared
    // as 3, 5, 0 and pass; ports 3 and 0 become 3, 0, 0 and are reported.
    for (int i = 0; i <= count; ++i)
        for (int j = i + 1; j <= count; ++j)
            if (ports[i] == ports[j]) return true;
    return false;
}

// Only ever writes ones, so the caller must have cleared the matrix first. The first input element
// of a channel decides its row; later ones are ignored.
void RebuildRouting(const Check_Inputs& in, int32_t (*routing)[Output_Port_Count]) {
    for (const Channel_Elements& channel : in.channels) {
        int32_t inputPort = 0;
        bool haveInput = false;
        WalkStoredElements(channel, [&](int, int32_t kind, const float* params) {
            if (kind == Kind_Input && !haveInput) {
                inputPort = TruncParam(params[Param_Input_Port]);
                haveInput = true;
            }
        });
        // A port outside the matrix (a channel never given one, or a damaged record) routes nothing.
        if (!haveInput || inputPort < 1 || inputPort > 9) continue;
        // A second walk is needed because an output may sit in an earlier slot than the input that
        // names its row.
        WalkStoredElements(channel, [&](int, int32_t kind, const float* params) {
            if (kind != Kind_Output) return;
            int32_t outputPort = TruncParam(params[Param_Output_Port]);
            if (outputPort >= 1 && outputPort <= Output_Port_Count) routing[inputPort - 1][outputPort - 1] = 1;
        });
    }
}

}  // namespace

// The structural rules run before anything is written, so a refusal there leaves the previous
// routing and curve flags standing. Later refusals come after the clearing, and the one on too
// many routes leaves the rebuilt matrix in place.
int CheckNetwork(const Check_Inputs& in, const Check_Outputs& out) {
    if (in.nodeCount <= 0) return Refuse(in, "System Not Recognized", Check_Not_A_System);

    // Node columns index the node rows: one that names no row of this network is as good as none.
    int32_t nodeCount = std::min(in.nodeCount, static_cast<int32_t>(Max_Nodes));
    int inputs = 0, grounds = 0;
    bool disjoined = false;
    WalkElements(in.current, [&](int slot, int32_t kind, const float*) {
        // Kinds above Kind_Room_Eq are exempt from the node test and are not counted.
        if (kind > Kind_Room_Eq) return;
        const int32_t* layout = in.current.layout[slot];
        if (!NodeIsValid(layout[Layout_Node1], nodeCount) || !NodeIsValid(layout[Layout_Node2], nodeCount))
            disjoined = true;
        if (kind == Kind_Input) ++inputs;
        if (kind == Kind_Ground) ++grounds;
    });
    if (disjoined) return Refuse(in, "Network Disjoined", Check_Not_A_System);
    if (inputs == 0) return Refuse(in, "Input Terminal Not Connected", Check_Not_A_System);
    if (inputs > 1) return Refuse(in, "Too Many Input Terminals", Check_Not_A_System);
    if (grounds == 0) return Refuse(in, "There must be at least one GROUND node", Check_Not_A_System);

    if (out.plotCurves != nullptr)
        for (int curve = 0; curve < Plot_Curve_Count; ++curve) out.plotCurves[curve][Curve_Visible_Field] = 0.0f;
    // Clears every row, because RebuildRouting would otherwise leave routes of outputs since
    // removed or moved.
    for (int i = 0; i < Routing_Inputs; ++i) std::fill_n(out.routing[i], Output_Port_Count, 0);

    if (HasDuplicatePort(in)) return Refuse(in, "Duplicate OUTPUT Ports Found", Check_Duplicate_Ports);

    bool inputOutOfRange = false;
    WalkElements(in.current, [&](int, int32_t kind, const float* params) {
        float port = params[Param_Input_Port];
        // Tests the float before truncation, so 9.5 is refused although it would truncate to 9,
        // and NaN is refused as well.
        if (kind == Kind_Input && !(port >= 1.0f && port <= 9.0f)) inputOutOfRange = true;
    });
    if (inputOutOfRange)
        return Refuse(in, "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR",
                      Check_Input_Port_Range);

    // The current channel's outputs as {port - 1, include flag}, for the visible flags.
    struct Listed_Output {
        int32_t port;
        int32_t include;
    } outputs[Max_Elements];
    int outputCount = 0;
    bool outputOutOfRange = false;
    WalkElements(in.current, [&](int, int32_t kind, const float* params) {
        if (kind != Kind_Output || outputOutOfRange) return;
        float port = params[Param_Output_Port];
        if (!(port >= 1.0f && port <= 16.0f)) {
            outputOutOfRange = true;
            return;
        }
        // The port is stored zero-based so it can be added straight to a family's first curve. The
        // walk visits at most Max_Elements slots, so the array cannot overflow.
        outputs[outputCount++] = {TruncParam(port) - 1, TruncParam(params[Param_Include])};
    });
    if (outputOutOfRange)
        return Refuse(in, "Sound Card OUTPUT Port Is Out Of Range (1.....16)", Check_Not_A_System);

    RebuildRouting(in, out.routing);
    int routes = 0;
    for (int i = 0; i < 9; ++i)
        for (int o = 0; o < Output_Port_Count; ++o) routes += out.routing[i][o];
    // Duplicate ports were refused above, so each route counted is a distinct output port. Eight
    // routes pass and nine are refused; other layouts have no limit here.
    if (in.outputLayout == 0 && routes > 8)
        return Refuse(in, "Sound Card Is Selected For 8 Outputs", Check_Too_Many_Routes);

    if (out.plotCurves != nullptr && in.plotControlFlags != nullptr) {
        for (int entry = 0; entry < 12; ++entry) {
            if (in.plotControlFlags[entry] != 1) continue;
            const Visible_Family_Entry& family = Visible_Families[entry];
            // A system curve depends on its flag alone, whatever the outputs' include flags say.
            if (!family.perOutput) {
                out.plotCurves[family.curve][Curve_Visible_Field] = 1.0f;
                continue;
            }
            // An included output on port 3 was stored as 2 and shows the curve two after the
            // family's base.
            for (int i = 0; i < outputCount; ++i)
                if (outputs[i].include == 1) out.plotCurves[family.curve + outputs[i].port][Curve_Visible_Field] = 1.0f;
        }
    }
    return Check_Passed;
}

// Passes pointers into the working store, so the channel to be checked must already be loaded
// there, as CompileChannel does with LoadPaneRecord.
int CheckSystemNetwork() {
    Check_Inputs in{};
    in.nodeCount = Work_Node_Count;
    in.current = {Work_Element_Layout, Work_Element_Table};
    for (int k = 0; k < Channel_Count; ++k) {
        const Pane_Record* record = Pane_Records[k];
        // Without a record the entry keeps the null layout from the zero initialisation, which the
        // stored walk skips.
        if (record != nullptr) in.channels[k] = {record->Element_Layout, record->Element_Table};
    }
    in.outputLayout = Output_Layout;
    in.plotControlFlags = Plot_Control_Flags;
    in.messageOwner = Network_Message_Owner;
    return CheckNetwork(in, {Input_Output_Routing, Plot_Curves});
}

// network/pane_store.cpp — the pane records and the Work_Network: defaults, save and load.
//
// A pane record and the Work_Network hold the same fields (the record as one block, the
// working copy as separate globals), so every operation here works on a view of the fields
// and is written once for both.
#include "network/pane_store.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "network/network.h"

namespace {

struct Network_Fields {
    int32_t* nodeCount;
    int32_t* wireCount;
    int32_t* toolMode;
    int32_t* elementCount;
    float (*params)[Element_Param_Count];
    int32_t (*wires)[Wire_Columns];
    int32_t (*reservedGrid)[32];
    int32_t (*nodes)[Max_Node_Points][2];
    int32_t (*layout)[Layout_Columns];
    Complex (*correction)[Element_Bins];
    Driver_Response* responses;
    char (*names)[Path_Text];
    char (*paths)[Path_Text];
};

// The copies move whole tables by their working sizes, so both sides must agree in shape.
template <typename RecordField, typename WorkField>
constexpr bool Same_Shape = std::is_same_v<RecordField, WorkField>;
static_assert(Same_Shape<decltype(Pane_Record::Element_Table), decltype(Work_Element_Table)>);
static_assert(Same_Shape<decltype(Pane_Record::Wires), decltype(Work_Wires)>);
static_assert(Same_Shape<decltype(Pane_Record::Reserved_Grid), decltype(Work_Reserved_Grid)>);
static_assert(Same_Shape<decltype(Pane_Record::Nodes), decltype(Work_Nodes)>);
static_assert(Same_Shape<decltype(Pane_Record::Element_Layout), decltype(Work_Element_Layout)>);
static_assert(Same_Shape<decltype(Pane_Record::Correction), decltype(Element_Correction)>);
static_assert(Same_Shape<decltype(Pane_Record::Driver_Responses), decltype(Element_Driver_Response)>);
static_assert(Same_Shape<decltype(Pane_Record::Driver_Names), decltype(Element_Driver_Names)>);
static_assert(Same_Shape<decltype(Pane_Record::Driver_Paths), decltype(Element_Driver_Paths)>);

Network_Fields RecordFields(Pane_Record& r) {
    return {&r.Node_Count,    &r.Wire_Count,     &r.Tool_Mode, &r.Element_Count,
            r.Element_Table,  r.Wires,           r.Reserved_Grid, r.Nodes,
            r.Element_Layout, r.Correction,      r.Driver_Responses, r.Driver_Names,
            r.Driver_Paths};
}

Network_Fields WorkFields() {
    return {&Work_Node_Count,     &Work_Wire_Count,    &Editor_Tool_Mode,
            &Work_Element_Count,  Work_Element_Table,  Work_Wires,
            Work_Reserved_Grid,   Work_Nodes,          Work_Element_Layout,
            Element_Correction,   Element_Driver_Response, Element_Driver_Names,
            Element_Driver_Paths};
}

// What differs between the clear of a record and the clear of the Work_Network: every slot
// starts from a cleared record's Element_Params, the Work_Network's with a narrower band and
// a filter gain of 10 dB.
struct Network_Defaults {
    float f1;          // Element_Params [2]
    float f2;          // Element_Params [3]
    float gain;        // Element_Params [10]
    const char* name;  // every slot's driver name
};

static_assert(Cleared_Element_Params[Param_F1] == 100.0f && Cleared_Element_Params[Param_F2] == 10000.0f &&
                  Cleared_Element_Params[Param_Frequency] == 1000.0f && Cleared_Element_Params[Param_Include] == 1.0f &&
                  Cleared_Element_Params[Param_Gain] == 0.0f && Cleared_Element_Params[Param_Polarity] == 1.0f,
              "the record's parameters are where the Work_Network's names put them");

constexpr Network_Defaults Record_Defaults = {100.0f, 10000.0f, 0.0f, "No File Loaded"};
// Channel 4 has always carried its own spelling, and project files keep it.
constexpr Network_Defaults Record_Defaults_Channel4 = {100.0f, 10000.0f, 0.0f, "No  File Loaded"};
constexpr Network_Defaults Working_Defaults = {20.0f, 200.0f, 10.0f, "No File Loaded"};

void ClearNetwork(const Network_Fields& n, const Network_Defaults& d) {
    *n.nodeCount = 0;
    *n.wireCount = 0;
    *n.toolMode = 0;
    *n.elementCount = 0;

    for (int slot = 0; slot < Max_Elements; ++slot) {
        float* p = n.params[slot];
        std::copy_n(Cleared_Element_Params, Element_Param_Count, p);
        p[Param_F1] = d.f1;
        p[Param_F2] = d.f2;
        p[Param_Gain] = d.gain;
    }

    std::memset(n.wires, 0, sizeof(int32_t) * Max_Wires * Wire_Columns);
    std::memset(n.reservedGrid, 0, sizeof(int32_t) * 32 * 32);
    std::memset(n.nodes, 0, sizeof(int32_t) * Max_Nodes * Max_Node_Points * 2);
    std::memset(n.layout, 0, sizeof(int32_t) * Max_Elements * Layout_Columns);
    for (int slot = 0; slot < Max_Elements; ++slot) {
        n.layout[slot][Layout_Node1] = -1;
        n.layout[slot][Layout_Node2] = -1;
        n.layout[slot][Layout_Node3] = -1;
    }

    for (int slot = 0; slot < Max_Elements; ++slot) {
        std::memset(n.names[slot], 0, Path_Text);
        std::strncpy(n.names[slot], d.name, Path_Text - 1);
        std::memset(n.paths[slot], 0, Path_Text);
    }

    for (int slot = 0; slot < Max_Elements; ++slot) {
        std::fill_n(n.correction[slot], Element_Bins, Complex{1.0f, 0.0f});
        Driver_Response& response = n.responses[slot];
        std::fill_n(response.re, Element_Bins, 1.0f);
        std::fill_n(response.im, Element_Bins, 0.0f);
        response.level = 90.0f;
    }
}

// Whole tables, all slots and bins, in the order the records have always been copied.
void CopyNetwork(const Network_Fields& from, const Network_Fields& to) {
    *to.nodeCount = *from.nodeCount;
    *to.wireCount = *from.wireCount;
    *to.toolMode = *from.toolMode;
    *to.elementCount = *from.elementCount;
    std::memcpy(to.params, from.params, sizeof(Work_Element_Table));
    std::memcpy(to.wires, from.wires, sizeof(Work_Wires));
    std::memcpy(to.reservedGrid, from.reservedGrid, sizeof(Work_Reserved_Grid));
    std::memcpy(to.nodes, from.nodes, sizeof(Work_Nodes));
    std::memcpy(to.layout, from.layout, sizeof(Work_Element_Layout));
    std::memcpy(to.names, from.names, sizeof(Element_Driver_Names));
    std::memcpy(to.paths, from.paths, sizeof(Element_Driver_Paths));
    std::memcpy(to.correction, from.correction, sizeof(Element_Correction));
    std::memcpy(to.responses, from.responses, sizeof(Element_Driver_Response));
}

int32_t LimitCount(int32_t count, int32_t limit) { return std::clamp<int32_t>(count, 0, limit); }

// A record may come from a project file: the counts bound every walk over the tables and
// the texts are printed, so neither may leave the Work_Network unbounded.
void BoundLoadedNetwork() {
    Work_Node_Count = LimitCount(Work_Node_Count, Max_Nodes);
    Work_Wire_Count = LimitCount(Work_Wire_Count, Max_Wires);
    Work_Element_Count = LimitCount(Work_Element_Count, Max_Elements);
    for (int slot = 0; slot < Max_Elements; ++slot) {
        Element_Driver_Names[slot][Path_Text - 1] = '\0';
        Element_Driver_Paths[slot][Path_Text - 1] = '\0';
    }
}

Pane_Record* RecordOf(int channel) {
    if (channel < 1 || channel > 9) return nullptr;
    return Pane_Records[channel - 1];
}

}  // namespace

// Work_Network_Channel says which record the Work_Network was last copied from or into, so
// that an edit never saves one channel's network over another's. Any other write of a record
// leaves it unknown.
int ClearPaneRecord(int channel) {
    Work_Network_Channel = 0;
    if (Pane_Record* record = RecordOf(channel))
        ClearNetwork(RecordFields(*record), channel == 4 ? Record_Defaults_Channel4 : Record_Defaults);
    return 0;
}

int SavePaneRecord(int channel) {
    if (Pane_Record* record = RecordOf(channel)) {
        CopyNetwork(WorkFields(), RecordFields(*record));
        Work_Network_Channel = channel;
    }
    return 0;
}

int LoadPaneRecord(int channel) {
    if (Pane_Record* record = RecordOf(channel)) {
        CopyNetwork(RecordFields(*record), WorkFields());
        BoundLoadedNetwork();
        Work_Network_Channel = channel;
    }
    return 0;
}

int ClearAllPanes() {
    for (int channel = 1; channel <= 9; ++channel) ClearPaneRecord(channel);
    Work_Network_Channel = 0;
    return 0;
}

int ClearWorkNetwork() {
    ClearNetwork(WorkFields(), Working_Defaults);
    Work_Network_Channel = 0;
    return 0;
}

int LoadPaneRecordUnlessHeld(int channel) {
    if (Work_Network_Channel != channel) LoadPaneRecord(channel);
    return 0;
}

int ClearPaneRecord1() { return ClearPaneRecord(1); }
int ClearPaneRecord2() { return ClearPaneRecord(2); }
int ClearPaneRecord3() { return ClearPaneRecord(3); }
int ClearPaneRecord4() { return ClearPaneRecord(4); }
int ClearPaneRecord5() { return ClearPaneRecord(5); }
int ClearPaneRecord6() { return ClearPaneRecord(6); }
int ClearPaneRecord7() { return ClearPaneRecord(7); }
int ClearPaneRecord8() { return ClearPaneRecord(8); }
int ClearPaneRecord9() { return ClearPaneRecord(9); }

int SavePaneRecord1() { return SavePaneRecord(1); }
int SavePaneRecord2() { return SavePaneRecord(2); }
int SavePaneRecord3() { return SavePaneRecord(3); }
int SavePaneRecord4() { return SavePaneRecord(4); }
int SavePaneRecord5() { return SavePaneRecord(5); }
int SavePaneRecord6() { return SavePaneRecord(6); }
int SavePaneRecord7() { return SavePaneRecord(7); }
int SavePaneRecord8() { return SavePaneRecord(8); }
int SavePaneRecord9() { return SavePaneRecord(9); }

int LoadPaneRecord1() { return LoadPaneRecord(1); }
int LoadPaneRecord2() { return LoadPaneRecord(2); }
int LoadPaneRecord3() { return LoadPaneRecord(3); }
int LoadPaneRecord4() { return LoadPaneRecord(4); }
int LoadPaneRecord5() { return LoadPaneRecord(5); }
int LoadPaneRecord6() { return LoadPaneRecord(6); }
int LoadPaneRecord7() { return LoadPaneRecord(7); }
int LoadPaneRecord8() { return LoadPaneRecord(8); }
int LoadPaneRecord9() { return LoadPaneRecord(9); }

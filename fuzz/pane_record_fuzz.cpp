// fuzz/pane_record_fuzz.cpp — a channel slot of a project file: the input is laid over a
// cleared pane record at the place its first byte chooses (plus a 16-bit offset). A record
// the project reader accepts is loaded into the Work_Network as a pane opens it, checked as a
// network, and its filter elements evaluated: the counts stay bounded, the texts terminated,
// and every driver response, correction and element response finite.
#include <algorithm>
#include <memory>

#include "driverdata/record_validation.h"
#include "fuzz_checks.h"
#include "network/check.h"
#include "network/element_response.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/message_box.h"

namespace {

constexpr size_t Anchors[] = {
    0,
    offsetof(Pane_Record, Element_Table),
    offsetof(Pane_Record, Wires),
    offsetof(Pane_Record, Nodes),
    offsetof(Pane_Record, Element_Layout),
    offsetof(Pane_Record, Correction),
    offsetof(Pane_Record, Driver_Responses),
    offsetof(Pane_Record, Driver_Responses) + offsetof(Driver_Response, level),
    offsetof(Pane_Record, Driver_Names),
    offsetof(Pane_Record, Driver_Paths) + 31 * Path_Text,
};

constexpr float Probe_Hz[] = {0.0f, 0.01f, 20.0f, 1000.0f, 23999.0f, 96000.0f};

struct State {
    std::unique_ptr<Pane_Record> defaults, record;
    State() : defaults(new Pane_Record), record(new Pane_Record) {
        Pane_Records[0] = defaults.get();
        ClearPaneRecord(1);
        Pane_Records[0] = record.get();
        SetMessageBoxFunction([](void*, const char*, const char*, unsigned) { return Sx_Id_Ok; });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static State s;
    const Laid_Input in = LayInput(data, size, Anchors, sizeof(Pane_Record));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(s.record.get());
    const unsigned char* defaults = reinterpret_cast<const unsigned char*>(s.defaults.get());
    std::memcpy(bytes + in.at, in.data, in.size);

    if (CheckPaneRecord(*s.record) == 0) {
        LoadPaneRecord(1);
        Require(Work_Node_Count >= 0 && Work_Node_Count <= Max_Nodes && Work_Wire_Count >= 0 &&
                    Work_Wire_Count <= Max_Wires && Work_Element_Count >= 0 && Work_Element_Count <= Max_Elements,
                "a count beyond its table");
        for (int slot = 0; slot < Max_Elements; ++slot) {
            RequireTerminated(Element_Driver_Names[slot], Path_Text, "Element_Driver_Names");
            RequireTerminated(Element_Driver_Paths[slot], Path_Text, "Element_Driver_Paths");
            const Driver_Response& response = Element_Driver_Response[slot];
            RequireFinite(&response.level, 1, "a driver level");
            Require(response.level >= -1000.0f && response.level <= 1000.0f, "a driver level beyond 1,000 dB");
        }
        RequireFinite(&Element_Driver_Response[0].re[0], sizeof Element_Driver_Response / sizeof(float),
                      "Element_Driver_Response");
        RequireFinite(&Element_Correction[0][0].re, sizeof Element_Correction / sizeof(float), "Element_Correction");

        int32_t routing[10][Output_Port_Count] = {};
        const int flags[12] = {};
        Check_Inputs check{Work_Node_Count, {Work_Element_Layout, Work_Element_Table}, {}, 1, flags, nullptr};
        check.channels[0] = {s.record->Element_Layout, s.record->Element_Table};
        CheckNetwork(check, Check_Outputs{routing, nullptr});
        for (int slot = 0; slot < Work_Element_Count; ++slot)
            for (float hz : Probe_Hz) {
                Complex response;
                FilterElementResponse(hz, slot, response);
                RequireFinite(&response.re, 2, "a filter element's response");
            }
    }
    // The next input starts from the cleared record again.
    std::memcpy(bytes + in.at, defaults + in.at, in.size);
    return 0;
}

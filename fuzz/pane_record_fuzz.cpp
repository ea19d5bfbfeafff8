// fuzz/pane_record_fuzz.cpp — a channel slot of a project file: the input is laid over the
// pane record of the two-way channel a fresh start builds, at the place its first byte chooses
// (plus a 16-bit offset). The pane travels as the program keeps it: saved in a project by the
// program's writer and opened by its reader, which takes every such project with the bytes it
// was saved with, but for values that are not numbers: those it repairs, telling so once,
// with the path, and the repaired project, saved again, opens as it was saved. The loaded pane
// is opened into the Work_Network, checked as a network, its filter elements evaluated, and,
// when the check passes, solved and turned into the engine's kernels: the counts stay
// bounded, the texts terminated, no float of the loaded project left that is not a number,
// and every driver response, correction, element response, published spectrum, plot curve
// and kernel partition finite. Each input costs a save and a read of the 303 MB project, so
// this program runs about one input a second.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "engine/kernel_builder.h"
#include "engine/kernel_windows.h"
#include "fuzz_checks.h"
#include "network/axes.h"
#include "network/check.h"
#include "network/element_response.h"
#include "network/net_matrix.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "network/templates.h"
#include "project_records.h"

namespace {

constexpr int Block = 512;   // the smallest block: the fewest bins to solve, the shortest kernels
constexpr size_t Responses = offsetof(Pane_Record, Driver_Responses);
constexpr size_t Corrections = offsetof(Pane_Record, Correction);

// Where an input may land: the tables of the record, and the driver response, level and
// correction of each output of the channel (filled in from the template).
size_t g_anchors[] = {
    0,
    offsetof(Pane_Record, Element_Table),
    offsetof(Pane_Record, Wires),
    offsetof(Pane_Record, Nodes),
    offsetof(Pane_Record, Element_Layout),
    Corrections,
    Responses,
    Responses + offsetof(Driver_Response, level),
    offsetof(Pane_Record, Driver_Names),
    offsetof(Pane_Record, Driver_Paths) + 31 * Path_Text,
    0, 0, 0, 0,   // the first output: response re, im, level, correction
    0, 0, 0, 0,   // the second output
};
constexpr int Output_Anchors = 10;

constexpr float Probe_Hz[] = {0.0f, 0.01f, 20.0f, 1000.0f, 23999.0f, 96000.0f};

// An independent look at what the reader must repair: every float of the record.
bool AnyNotFinite(const Pane_Record& r) {
    return !AllFinite(&r.Element_Table[0][0], FloatsIn(r.Element_Table)) ||
           !AllFinite(&r.Correction[0][0].re, FloatsIn(r.Correction)) ||
           !AllFinite(r.Driver_Responses[0].re, FloatsIn(r.Driver_Responses));
}

struct State {
    Project_Records records;
    std::string path = ScratchPath("pane_fuzz.hif");
    std::unique_ptr<Pane_Record> base{new Pane_Record}, record{new Pane_Record}, cleared{new Pane_Record};
    // The project around the pane: the record in pane 1, cleared panes 2..9.
    Pane_Record* panes[Channel_Count];
    std::vector<float> fir = std::vector<float>(Fir_Floats_Cleared);
    float* firs[Output_Port_Count];
    int ints[10] = {0, 1, 0, 1, 0, 1, 1, 0, 0, 0};   // the start-up values of the moved settings
    int32_t workChannel = 0;
    Project_Working_State working;
    // The solve and the kernels.
    std::vector<float> binHz = std::vector<float>(Bin_Axis_Size);
    Pen_Entry pens[Pen_Count] = {};
    float taper = 0.0f;
    Owned_Net_Matrix_Set matrices;
    Owned_Solve_Results results;
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats);
    std::vector<float> mainWindow = std::vector<float>(268000), outputWindow = std::vector<float>(Transfer_Bins);
    std::vector<float> scratch = std::vector<float>(8 * Block + 2), shift = std::vector<float>(8 * Block);
    std::vector<float> partitionFloats = std::vector<float>(8 * 4 * Block);
    float* partitions[8];

    State() {
        Pane_Records[0] = cleared.get();
        ClearPaneRecord(1);
        ClearWorkNetwork();
        BuildTwoWayTemplate();
        SetTwoWayChannel(1);
        Pane_Records[0] = base.get();
        ClearPaneRecord(1);
        SavePaneRecord(1);
        std::memcpy(record.get(), base.get(), sizeof(Pane_Record));
        Pane_Records[0] = record.get();
        int anchor = Output_Anchors;
        for (int slot = 0; slot < Max_Elements && anchor < Output_Anchors + 8; ++slot) {
            if (base->Element_Layout[slot][Layout_Kind] != Kind_Output) continue;
            const size_t response = Responses + slot * sizeof(Driver_Response);
            g_anchors[anchor++] = response;
            g_anchors[anchor++] = response + offsetof(Driver_Response, im);
            g_anchors[anchor++] = response + offsetof(Driver_Response, level);
            g_anchors[anchor++] = Corrections + slot * sizeof(Complex[Element_Bins]);
        }
        Require(anchor == Output_Anchors + 8, "two outputs in the two-way channel");

        panes[0] = record.get();
        for (int k = 1; k < Channel_Count; ++k) panes[k] = cleared.get();
        for (float*& f : firs) f = fir.data();
        working = {panes, firs, &ints[0], &ints[1], &ints[2], &ints[3], &ints[4], &ints[5], &ints[6], &ints[7],
                   &ints[8], &ints[9], &workChannel};
        InitProjectSettings(records.current);
        BuildBinFrequency(binHz.data(), records.current->tail.SX_Sampling, Block);
        for (int p = 0; p < 8; ++p) partitions[p] = &partitionFloats[static_cast<size_t>(p) * 4 * Block];
        RecordMessages();
    }
    ~State() { std::remove(path.c_str()); }
};

// Saves the project around the pane and opens it again. Returns whether the reader repaired
// anything, which it must have told.
bool SaveAndOpen(State& s) {
    const bool damaged = AnyNotFinite(*s.record);
    g_told.Forget();
    Project_Record*& current = s.records.current;
    Require(StoreProjectFile(nullptr, s.path.c_str(), *current, s.working) == 1, "saving the project");
    Project_Record* const saved = current;
    Require(LoadProjectFile(nullptr, s.path.c_str(), current, s.records.Blocks(), s.working) == 1,
            "a saved project refused");
    RequireToldRepair(damaged, s.path, "the message of a repair");
    RequireProjectTailFinite(current->tail);
    for (const Pane_Record& pane : current->panes) RequirePaneRecordFinite(pane);
    if (!damaged)
        Require(std::memcmp(current, saved, sizeof(Project_Record)) == 0, "a saved project opened otherwise");
    return damaged;
}

void RequirePublishedFinite(State& s) {
    const Owned_Solve_Results& r = s.results;
    for (int p = 0; p < Output_Port_Count; ++p) {
        RequireFinite(&r.transfer[p][0].re, 2 * Published_Bins, "a transfer spectrum");
        RequireFinite(&r.phaseRef[p][0].re, 2 * Published_Bins, "a phase reference");
        RequireFinite(&r.filter[p][0].re, 2 * Published_Bins, "a filter response");
        RequireFinite(&r.final[p][0].re, 2 * Published_Bins, "a final response");
    }
    for (const float* curve : r.curves) RequireFinite(curve, Curve_Floats, "a plot curve");
    RequireFinite(r.delayMs, Output_Port_Count, "a kernel delay");
}

// The kernels as BuildConvolutionKernels makes them from the published spectra.
void BuildKernels(State& s, int splOnly) {
    const Project_Settings_Tail& tail = s.records.current->tail;
    const KernelBuildSettings settings{Block, SampleRateOfIndex(tail.SX_Sampling), splOnly, s.ints[2]};
    std::fill(s.mainWindow.begin(), s.mainWindow.end(), 0.0f);
    FillMainImpulseWindow(s.mainWindow.data(), Block, splOnly, s.ints[5]);
    for (int o = 0; o < Output_Port_Count; ++o) {
        const Output_Window_Entry& entry = tail.Output_Windows[o];
        FillOutputKernelWindow(s.outputWindow.data(), Block, splOnly, entry.Output_Window_Length,
                               entry.Output_Window_Type);
        const float delayMs = std::isfinite(s.results.delayMs[o]) ? s.results.delayMs[o] : 0.0f;
        const OutputKernelInputs in{s.results.transfer[o], s.results.phaseRef[o], s.results.polarity[o], delayMs,
                                    s.outputWindow.data()};
        BuildOutputKernel(settings, in, s.mainWindow.data(), KernelWork{s.scratch.data(), s.shift.data()},
                          s.partitions, FftArrays{s.ip.data(), s.w.data()});
        for (const float* partition : s.partitions) RequireFinite(partition, 2 * Block, "a kernel partition");
    }
}

std::unique_ptr<State> g_state;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeStateBeforeTheFirstInput(g_state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    State& s = *g_state;
    const Laid_Input in = LayInput(data, size, g_anchors, sizeof(Pane_Record));
    std::memcpy(reinterpret_cast<unsigned char*>(s.record.get()) + in.at, in.data, in.size);

    const bool repaired = SaveAndOpen(s);
    LoadPaneRecord(1);
    Require(Work_Node_Count >= 0 && Work_Node_Count <= Max_Nodes && Work_Wire_Count >= 0 &&
                Work_Wire_Count <= Max_Wires && Work_Element_Count >= 0 && Work_Element_Count <= Max_Elements,
            "a count beyond its table");
    for (int slot = 0; slot < Max_Elements; ++slot) {
        RequireTerminated(Element_Driver_Names[slot], Path_Text, "Element_Driver_Names");
        RequireTerminated(Element_Driver_Paths[slot], Path_Text, "Element_Driver_Paths");
    }
    RequireFinite(&Element_Driver_Response[0].re[0], FloatsIn(Element_Driver_Response),
                  "Element_Driver_Response");
    RequireFinite(&Element_Correction[0][0].re, FloatsIn(Element_Correction), "Element_Correction");

    int32_t routing[10][Output_Port_Count] = {};
    const int flags[12] = {};
    Check_Inputs check{Work_Node_Count, {Work_Element_Layout, Work_Element_Table}, {}, 1, flags, nullptr};
    check.channels[0] = {s.record->Element_Layout, s.record->Element_Table};
    const int checked = CheckNetwork(check, Check_Outputs{routing, nullptr});
    for (int slot = 0; slot < Work_Element_Count; ++slot)
        for (float hz : Probe_Hz) {
            Complex response;
            FilterElementResponse(hz, slot, response);
            RequireFinite(&response.re, 2, "a filter element's response");
        }

    if (checked == Check_Passed) {
        const int splOnly = static_cast<int>(size & 1);
        const Solve_Network network{Work_Node_Count, Work_Element_Layout, Work_Element_Table, Element_Correction,
                                    Element_Driver_Response};
        const Solve_Settings settings{Block, s.binHz.data(), splOnly, s.pens, &s.taper, nullptr};
        if (SolveNetwork(network, settings, s.matrices.set, s.results.View()) == 0) {
            RequirePublishedFinite(s);
            BuildKernels(s, splOnly);
        }
    }

    // What was repaired is saved and opened again as it is now.
    if (repaired) Require(!SaveAndOpen(s), "a repaired project needs another repair");

    // The next input starts from the two-way channel again; the 303 MB file goes at once.
    std::memcpy(s.record.get(), s.base.get(), sizeof(Pane_Record));
    std::remove(s.path.c_str());
    return 0;
}

// driverdata/win32/hbt_commands.cpp — the transforms bound to the working store.
#include "driverdata/win32/hbt_commands.h"

#include <cstdio>

#include "driverdata/driverdata.h"
#include "driverdata/hilbert_bode.h"
#include "driverdata/response_repair.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/network.h"
#include "platform/dialog_kit.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// The control id in the dialog template whose text reports the run; ShowRunProgress both writes
// and repaints it.
constexpr int Hbt_Progress_Label = 150;

// The dialog's label is repainted at once: the run holds the message loop until it ends.
void ShowRunProgress(void* dialog, int k, int n) {
    char text[64];
    std::snprintf(text, sizeof text, "Run: %d of %d", k, n);
    HWND window = static_cast<HWND>(dialog);
    WriteControlText(window, Hbt_Progress_Label, text);
    // UpdateWindow sends the pending paint straight to the label, without waiting for the message
    // loop. A dialog that has no such control is simply skipped.
    if (HWND label = GetDlgItem(window, Hbt_Progress_Label)) UpdateWindow(label);
}

}  // namespace

// A missing record also answers 1, so the caller cannot tell it from a refused input power. The
// preferences hold grid indices, which are turned into frequencies here.
int ComputeLogFrequencyHbt() {
    if (!Current_Driver_Data) return 1;
    return RunLogFrequencyHbt(*Current_Driver_Data, Plot_Frequency_Grid, static_cast<float>(PlotStartFrequency(Plot_Start_Freq_Index)),
                              static_cast<float>(PlotStopFrequency(Plot_Stop_Freq_Index)), Hbt_Editor_Window);
}

int ComputeLinearFrequencyHbt(HWND hbtDialog) {
    // pr_file is needed as well as the driver, because the sampling rate comes from its tail.
    if (!Current_Driver_Data || !pr_file) return 1;
    // With a null dialog the callback is null too, and the run reports no progress.
    return RunLinearFrequencyHbt(*Current_Driver_Data, Bin_Frequency, Block_Frames, SX_Buffer_Size,
                                 pr_file->tail.SX_Sampling, hbtDialog ? ShowRunProgress : nullptr, hbtDialog,
                                 Hbt_Editor_Window);
}

int ComputeHbtResponse(int element) {
    // The slot indexes two tables below, so it is checked first. A bad slot or an absent scratch
    // buffer leaves everything untouched and still returns 0.
    if (element < 0 || element >= Max_Elements || !Complex_Scratch) return 0;
    const float* params = Work_Element_Table[element];
    RunHbtResponse(Element_Driver_Response[element].re, Element_Driver_Response[element].im, params[Param_F1],
                   params[Param_F2], Bin_Frequency, Block_Frames, Complex_Scratch);
    return 0;
}

// Without a record the answer is 1, the same as a refusal.
int RepairDriverResponse() {
    if (!Current_Driver_Data) return 1;
    return RepairDriverCurves(*Current_Driver_Data, Hbt_Editor_Window);
}

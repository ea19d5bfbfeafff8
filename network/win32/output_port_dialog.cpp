// network/win32/output_port_dialog.cpp — "Driver And Output Port Control": the driver file, the EQ
// band, the output port, the delays, polarity, gain and plot flag of an output element. The
// port, polarity, plot flag, driver path and driver act on the element at once; the texts
// at Done, which also recomputes the element's correction.
#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_commands.h"
#include "network/win32/element_dialog_windows.h"
#include "network/element_dialogs.h"
#include "network/network.h"
#include "platform/dialog_kit.h"
#include "platform/file_dialog.h"
#include "resources/resource_ids.h"

namespace {

constexpr char Driver_Filter[] =
    "All Drivers (*.WFR;*.UBA;*.MRD;*.TWE,*.STW)\0*.wfr;*.uba;*.mrd;*.twe;*.stw\0";

struct Output_Port_Window {
    Output_Port_Dialog texts;
    OPENFILENAMEA openRequest;
    // Set when the dialog ends: an edit that loses the focus as the dialog goes still tells,
    // and must not retake the port or path after Cancel restored them.
    bool ended;
};

Output_Port_Window* Record(HWND dialog) { return DialogRecord<Output_Port_Window>(dialog); }

void End(HWND dialog, Output_Port_Window& record, INT_PTR result) {
    record.ended = true;
    EndDialog(dialog, result);
}

void ShowDistance(HWND dialog, int label, double ms) { WriteControlNumber(dialog, label, "%.4f", ms * Cm_Per_Ms); }

INT_PTR OnInitDialog(HWND dialog) {
    const float* params = CurrentElementParams();
    if (!params) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    auto* record = new Output_Port_Window{};
    KeepDialogRecord(dialog, reinterpret_cast<LPARAM>(record));
    OpenOutputPort(record->texts, params);
    WriteControlNumber(dialog, IDC_EQ_F1, "%.2f", params[Param_F1]);
    WriteControlNumber(dialog, IDC_EQ_F2, "%.2f", params[Param_F2]);
    WriteControlText(dialog, IDC_PORT_EDIT, record->texts.portText);
    WriteControlText(dialog, IDC_DRIVER_PATH, Element_Driver_Paths[Current_Element]);
    PrepareDriverOpenDialog(record->openRequest, dialog);
    WriteControlNumber(dialog, IDC_NODE_LABEL, "[Node %.0f]", params[Param_Output_Node]);
    ShowDistance(dialog, IDC_CHANNEL_DELAY_CM, params[Param_Delay]);
    WriteControlNumber(dialog, IDC_CHANNEL_DELAY, "%f", params[Param_Delay]);
    WriteControlText(dialog, IDC_CHANNEL_GAIN, record->texts.gainText);
    WriteControlText(dialog, IDC_CABS_DELAY, record->texts.cabsText);
    ShowDistance(dialog, IDC_CABS_DELAY_CM, params[Param_Cabs_Delay]);
    CheckControl(dialog, IDC_REVERSE_PHASE, params[Param_Polarity] != 1.0f);
    CheckControl(dialog, IDC_OUTPUT_INCLUDE, params[Param_Include] == 1.0f);
    return FALSE;   // the focus stays where the dialog manager put it
}

// The element takes the chosen driver's name and path only with its response: a refused file
// leaves the element's driver as it was.
void Browse(HWND dialog, Output_Port_Window& record) {
    const int slot = Current_Element;
    if (!(CurrentElementParams()[Param_Output_Port] > 0.0f)) {
        DialogMessage(dialog, Output_Port_Range_Text);
        return;
    }
    char name[Path_Text] = "";
    const BOOL chosen = ChooseDriverFile(record.openRequest, dialog, Driver_Browse_Path, name);
    Driver_Browse_Path[Path_Text - 1] = '\0';
    name[Path_Text - 1] = '\0';
    if (!chosen || !SX_Driver_Data || !pr_file) return;
    if (LoadDriverImage(Driver_Browse_Path, SX_Driver_Data, pr_file->tail.SX_Sampling, SX_Buffer_Size,
                        Element_Driver_Response[slot], dialog) != 1)
        return;
    CopyFieldText(Element_Driver_Names[slot], name, Path_Text);
    CopyFieldText(Element_Driver_Paths[slot], Driver_Browse_Path, Path_Text);
    WriteControlText(dialog, IDC_DRIVER_PATH, Element_Driver_Paths[slot]);
}

void ClearDriver(HWND dialog) {
    ClearLoadedDriver(Current_Element);
    WriteControlText(dialog, IDC_DRIVER_PATH, "");
}

// The inverse of the driver's minimum-phase model between F1 and F2; bins the model does
// not reach keep 1 + 0j. The model costs the square of its bins, hence the wait cursor.
void UpdateCorrection(int slot) {
    if (!Complex_Scratch) return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    for (int bin = 0; bin < Element_Bins; ++bin) Complex_Scratch[bin] = {1.0f, 0.0f};
    ComputeHbtResponse(slot);
    InvertDriverModel(Complex_Scratch, Element_Correction[slot]);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void OnDone(HWND dialog, Output_Port_Window& record) {
    char gain[Number_Text_Bytes], delay[Number_Text_Bytes], cabs[Number_Text_Bytes];
    char port[Port_Chars + 1], f1[Number_Text_Bytes], f2[Number_Text_Bytes];
    ReadControlText(dialog, IDC_CHANNEL_GAIN, gain, Output_Gain_Chars);
    ReadControlText(dialog, IDC_CHANNEL_DELAY, delay, Output_Delay_Chars);
    ReadControlText(dialog, IDC_CABS_DELAY, cabs, Output_Delay_Chars);
    ReadControlText(dialog, IDC_PORT_EDIT, port, Port_Chars);
    ReadControlText(dialog, IDC_EQ_F1, f1, Output_Band_Chars);
    ReadControlText(dialog, IDC_EQ_F2, f2, Output_Band_Chars);
    float* params = CurrentElementParams();
    switch (OutputPortFields(record.texts, params, {gain, delay, cabs, port, f1, f2}, Pane_Records, dialog)) {
    case Element_Done::End: break;
    case Element_Done::Restore_Port: WriteControlText(dialog, IDC_PORT_EDIT, record.texts.portText); return;
    case Element_Done::Show_Band:
        WriteControlNumber(dialog, IDC_EQ_F1, "%.2f", params[Param_F1]);
        WriteControlNumber(dialog, IDC_EQ_F2, "%.2f", params[Param_F2]);
        return;
    default: return;
    }
    UpdateCorrection(Current_Element);
    if (!pr_file) return;
    if (CheckCabsDelay(params, pr_file->tail.SX_Sampling, SX_Buffer_Size, dialog) == Element_Done::End)
        End(dialog, record, IDOK);
}

void OnCancel(HWND dialog, Output_Port_Window& record) {
    OutputPortCancel(record.texts, CurrentElementParams());
    End(dialog, record, IDCANCEL);
}

void TakePort(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDC_PORT_EDIT), TRUE);
    CurrentElementParams()[Param_Output_Port] = static_cast<float>(ReadControlDecimal(dialog, IDC_PORT_EDIT, Port_Chars));
}

// A delay typed shows its distance at once; the element takes it at Done.
void ShowTypedDistance(HWND dialog, int edit, int label) {
    EnableWindow(GetDlgItem(dialog, edit), TRUE);
    ShowDistance(dialog, label, ReadControlDecimal(dialog, edit, Output_Delay_Chars));
}

void TakeDriverPath(HWND dialog) {
    if (!(CurrentElementParams()[Param_Output_Port] > 0.0f)) return;
    EnableWindow(GetDlgItem(dialog, IDC_DRIVER_PATH), TRUE);
    ReadControlText(dialog, IDC_DRIVER_PATH, Element_Driver_Paths[Current_Element], Output_Path_Chars);
}

// A box that flips an element flag between `on` and `off`, checked while the flag is not `off`.
void ToggleFlag(HWND dialog, int box, int param, float on, float off) {
    float& flag = CurrentElementParams()[param];
    const bool wasOff = flag == off;
    flag = wasOff ? on : off;
    CheckControl(dialog, box, wasOff);
}

INT_PTR OnCommand(HWND dialog, int control, int notification) {
    Output_Port_Window* record = Record(dialog);
    if (!record || record->ended) return FALSE;
    const bool clicked = notification == BN_CLICKED;
    switch (control) {
    case IDOK: OnDone(dialog, *record); return TRUE;
    case IDCANCEL: OnCancel(dialog, *record); return TRUE;
    case IDC_PORT_EDIT: TakePort(dialog); return TRUE;
    case IDC_CHANNEL_DELAY: ShowTypedDistance(dialog, control, IDC_CHANNEL_DELAY_CM); return TRUE;
    case IDC_CABS_DELAY: ShowTypedDistance(dialog, control, IDC_CABS_DELAY_CM); return TRUE;
    case IDC_DRIVER_PATH: TakeDriverPath(dialog); return TRUE;
    case IDC_EQ_F1:
    case IDC_EQ_F2:
    case IDC_CHANNEL_GAIN: EnableWindow(GetDlgItem(dialog, control), TRUE); return TRUE;
    case IDC_REVERSE_PHASE:
        if (clicked) ToggleFlag(dialog, control, Param_Polarity, -1.0f, 1.0f);
        return TRUE;
    case IDC_OUTPUT_INCLUDE:
        if (clicked) ToggleFlag(dialog, control, Param_Include, 1.0f, 0.0f);
        return TRUE;
    case IDC_DRIVER_BROWSE:
        if (clicked) Browse(dialog, *record);
        return TRUE;
    case IDC_DRIVER_CLEAR:
        if (clicked) ClearDriver(dialog);
        return TRUE;
    }
    return FALSE;
}

void OnDestroy(HWND dialog) {
    delete Record(dialog);
    KeepDialogRecord(dialog, 0);
}

}  // namespace

void PrepareDriverOpenDialog(OPENFILENAMEA& request, HWND owner) {
    request = OPENFILENAMEA{};
    request.lStructSize = sizeof(OPENFILENAMEA);
    request.hwndOwner = owner;
    request.lpstrFilter = Driver_Filter;
    request.nMaxFile = Path_Text;
    request.nMaxFileTitle = Path_Text;
    request.lpstrDefExt = "*.*";
}

BOOL ChooseDriverFile(OPENFILENAMEA& request, HWND owner, char* file, char* title) {
    request.hwndOwner = owner;
    request.lpstrFile = file;
    request.lpstrFileTitle = title;
    request.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    return SxOpenFileDialog(&request);
}

INT_PTR CALLBACK OutputPortDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
    case WM_CLOSE:
        // The close box keeps everything the live controls did, the port as last typed.
        if (Output_Port_Window* record = Record(dialog)) End(dialog, *record, IDOK);
        return TRUE;
    case WM_DESTROY: OnDestroy(dialog); break;
    }
    return FALSE;
}

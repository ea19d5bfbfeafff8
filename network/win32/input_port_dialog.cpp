// network/win32/input_port_dialog.cpp — "Enter Sound Card INPUT Port": the port of an input terminal.
#include "network/win32/element_dialog_windows.h"
#include "network/element_dialogs.h"
#include "network/network.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"

namespace {

// Lets the user change the port of the current input element in a modal dialog. Opening keeps a
// heap record with the port text and shows the node number; Done hands the typed text to
// InputPortDone, whose result decides whether the dialog closes. Cancel and the close box go
// through InputPortCancel, and WM_DESTROY frees the record.
Input_Port_Dialog* Record(HWND dialog) { return DialogRecord<Input_Port_Dialog>(dialog); }

INT_PTR OnInitDialog(HWND dialog) {
    const float* params = CurrentElementParams();
    // With no current element the dialog ends at once, before a record is made.
    if (!params) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    auto* record = new Input_Port_Dialog{};
    KeepDialogRecord(dialog, reinterpret_cast<LPARAM>(record));
    OpenInputPort(*record, params);
    WriteControlText(dialog, IDC_PORT_EDIT, record->portText);
    // The node number is held as a float, so 3.0 is shown as "[Node 3]".
    WriteControlNumber(dialog, IDC_NODE_LABEL, "[Node %.0f]", params[Param_Input_Node]);
    return FALSE;   // the focus stays where the dialog manager put it
}

void OnDone(HWND dialog, Input_Port_Dialog& record) {
    // One byte beyond Port_Chars holds the ending zero.
    char typed[Port_Chars + 1];
    ReadControlText(dialog, IDC_PORT_EDIT, typed, Port_Chars);
    switch (InputPortDone(record, CurrentElementParams(), typed, Pane_Records, dialog)) {
    case Element_Done::End: EndDialog(dialog, IDOK); break;
    // The kept text replaces what was typed and the dialog stays open for another try.
    case Element_Done::Restore_Port: WriteControlText(dialog, IDC_PORT_EDIT, record.portText); break;
    default: break;
    }
}

void OnCancel(HWND dialog, const Input_Port_Dialog& record) {
    InputPortCancel(record, CurrentElementParams());
    EndDialog(dialog, IDCANCEL);
}

INT_PTR OnCommand(HWND dialog, int control) {
    Input_Port_Dialog* record = Record(dialog);
    if (!record) return FALSE;
    switch (control) {
    case IDOK: OnDone(dialog, *record); return TRUE;
    case IDCANCEL: OnCancel(dialog, *record); return TRUE;
    // Nothing is stored while typing, so a late notification from the edit cannot overwrite what
    // Cancel restored.
    case IDC_PORT_EDIT: EnableWindow(GetDlgItem(dialog, control), TRUE); return TRUE;
    }
    return FALSE;
}

void OnDestroy(HWND dialog) {
    delete Record(dialog);
    KeepDialogRecord(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK InputPortDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    case WM_CLOSE: return OnCommand(dialog, IDCANCEL);
    case WM_DESTROY: OnDestroy(dialog); break;
    }
    return FALSE;
}

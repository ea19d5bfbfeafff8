// network/win32/filter_element_dialog.cpp — "Filter And Voicing Element Data": family, slope,
// frequency, gain, Q or R and by-pass of a filter element. The lists and the by-pass box act
// on the element at once; the texts at Done.
#include "network/win32/element_dialog_windows.h"
#include "network/element_dialogs.h"
#include "network/network.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"

namespace {

// Edits the parameters of the current filter element in a modal dialog. Opening creates a record
// on the heap, keeps it with the dialog and fills the controls from the element. List and by-pass
// commands then write straight into the element, while the three texts wait for Done, which passes
// them to FilterElementDone. Cancel undoes the live changes through the values held in the record,
// and the record lives until WM_DESTROY.
constexpr int Family_Count = 12;
constexpr int Slope_Count = 10;

struct Filter_Element_Window {
    Filter_Element_Dialog texts;
    // Set by Done and Cancel: the lists still tell of losing the focus while the dialog
    // goes, and must not undo what Cancel restored.
    bool ended;
};

Filter_Element_Window* Record(HWND dialog) { return DialogRecord<Filter_Element_Window>(dialog); }

void End(HWND dialog, Filter_Element_Window& record, INT_PTR result) {
    // Must come before EndDialog, so that a notification sent while the dialog closes already
    // finds the flag set.
    record.ended = true;
    EndDialog(dialog, result);
}

INT_PTR OnInitDialog(HWND dialog) {
    const float* params = CurrentElementParams();
    // Without a current element the dialog ends before a record exists; OnCommand and OnDestroy
    // both cope with a null record.
    if (!params) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    auto* record = new Filter_Element_Window{};
    KeepDialogRecord(dialog, reinterpret_cast<LPARAM>(record));
    FillListBox(dialog, IDC_FILTER_FAMILY_LIST, Filter_Family_Names, Family_Count);
    FillListBox(dialog, IDC_FILTER_SLOPE_LIST, Filter_Slope_Names, Slope_Count);
    SelectListBoxEntry(dialog, IDC_FILTER_FAMILY_LIST, ListEntryOf(params[Param_Family], Family_Count));
    SelectListBoxEntry(dialog, IDC_FILTER_SLOPE_LIST, ListEntryOf(params[Param_Slope], Slope_Count));
    OpenFilterElement(record->texts, params);
    WriteControlText(dialog, IDC_FILTER_FREQUENCY, record->texts.frequencyText);
    WriteControlText(dialog, IDC_FILTER_GAIN, record->texts.gainText);
    WriteControlText(dialog, IDC_FILTER_Q, record->texts.qText);
    CheckControl(dialog, IDC_FILTER_BYPASS, params[Param_Bypass] == 1.0f);
    return TRUE;
}

void OnDone(HWND dialog, Filter_Element_Window& record) {
    char gain[Number_Text_Bytes], q[Number_Text_Bytes], frequency[Number_Text_Bytes];
    ReadControlText(dialog, IDC_FILTER_GAIN, gain, Filter_Gain_Chars);
    ReadControlText(dialog, IDC_FILTER_Q, q, Filter_Q_Chars);
    ReadControlText(dialog, IDC_FILTER_FREQUENCY, frequency, Filter_Frequency_Chars);
    // Only End closes the dialog. Show_R rewrites the Q box from the record and stays open, and
    // other results leave the controls as typed. The braces take gain, Q, frequency in that order,
    // and the compiler would not notice a swap.
    switch (FilterElementDone(record.texts, CurrentElementParams(), {gain, q, frequency}, dialog)) {
    case Element_Done::End: End(dialog, record, IDOK); break;
    case Element_Done::Show_R: WriteControlText(dialog, IDC_FILTER_Q, record.texts.qText); break;
    default: break;
    }
}

void OnCancel(HWND dialog, Filter_Element_Window& record) {
    FilterElementCancel(record.texts, CurrentElementParams());
    End(dialog, record, IDCANCEL);
}

// The list's caret, not its selection: the entry the user last touched.
void TakeListEntry(HWND dialog, int list, int param) {
    // A negative caret means no entry and leaves the element alone. Otherwise the zero-based index
    // is stored as a float: entry 3 becomes 3.0f.
    if (const int entry = ListBoxCaret(dialog, list); entry >= 0)
        CurrentElementParams()[param] = static_cast<float>(entry);
}

void ToggleBypass(HWND dialog) {
    float& bypass = CurrentElementParams()[Param_Bypass];
    // Only exactly 1 counts as by-passed, so any other value turns to 1 on the first click.
    bypass = bypass == 1.0f ? 0.0f : 1.0f;
    CheckControl(dialog, IDC_FILTER_BYPASS, bypass == 1.0f);
}

INT_PTR OnCommand(HWND dialog, int control, int notification) {
    Filter_Element_Window* record = Record(dialog);
    // Commands can arrive before the record is kept or after the dialog has ended; both are
    // ignored.
    if (!record || record->ended) return FALSE;
    switch (control) {
    case IDOK: OnDone(dialog, *record); return TRUE;
    case IDCANCEL: OnCancel(dialog, *record); return TRUE;
    case IDC_FILTER_FAMILY_LIST: TakeListEntry(dialog, control, Param_Family); return TRUE;
    case IDC_FILTER_SLOPE_LIST: TakeListEntry(dialog, control, Param_Slope); return TRUE;
    case IDC_FILTER_BYPASS:
        if (notification == BN_CLICKED) ToggleBypass(dialog);
        return TRUE;
    case IDC_FILTER_FREQUENCY:
    case IDC_FILTER_GAIN:
    case IDC_FILTER_Q: EnableWindow(GetDlgItem(dialog, control), TRUE); return TRUE;
    }
    return FALSE;
}

void OnDestroy(HWND dialog) {
    delete Record(dialog);
    // Clearing the kept pointer makes a later Record call give null, not freed memory.
    KeepDialogRecord(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK ElementDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
    // The close box takes the Cancel route, so the live changes are undone too.
    case WM_CLOSE: return OnCommand(dialog, IDCANCEL, BN_CLICKED);
    case WM_DESTROY: OnDestroy(dialog); break;
    }
    return FALSE;
}

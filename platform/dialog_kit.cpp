// platform/dialog_kit.cpp — reading and writing dialog controls within their limits.
#include "platform/dialog_kit.h"

#include "platform/decimal_text.h"

namespace {

// One control text as the system reads it: at most `maxChars` characters.
struct Control_Text {
    char text[Max_Field_Chars + 1];
};

// Leaves a terminated text in every case: a missing or empty control makes the system call return
// 0, which is turned into an empty string.
void ReadLimited(HWND dialog, int id, Control_Text& read, size_t maxChars) {
    // The array size includes the terminator, so the limit is at most 2047 and the write to
    // text[limit] stays inside.
    const size_t limit = FieldChars(sizeof read.text, maxChars);
    read.text[0] = '\0';
    // The count includes the terminator, so the control hands over `limit` characters at most.
    if (GetDlgItemTextA(dialog, id, read.text, static_cast<int>(limit + 1)) == 0) read.text[0] = '\0';
    read.text[limit] = '\0';
}

}  // namespace

size_t ReadControlText(HWND dialog, int id, char* field, size_t fieldBytes, size_t maxChars) {
    Control_Text read;
    // The field's size narrows the limit before the read; CopyFieldText then applies the same
    // limit and clears the field's tail.
    ReadLimited(dialog, id, read, FieldChars(fieldBytes, maxChars));
    return CopyFieldText(field, fieldBytes, read.text, maxChars);
}

double ReadControlDecimal(HWND dialog, int id, size_t maxChars) {
    Control_Text read;
    ReadLimited(dialog, id, read, maxChars);
    return ReadDecimal(read.text, maxChars);
}

int32_t ReadControlInt(HWND dialog, int id, size_t maxChars) {
    Control_Text read;
    ReadLimited(dialog, id, read, maxChars);
    return ReadDecimalInt(read.text, maxChars);
}

void WriteControlText(HWND dialog, int id, const char* text, size_t maxChars) {
    Control_Text cut;
    // The cut is made in a local copy, so the caller's text stays whole; a null text empties the
    // control.
    CopyFieldText(cut.text, text, maxChars);
    SetDlgItemTextA(dialog, id, cut.text);
}

void WriteControlNumber(HWND dialog, int id, const char* format, double value, size_t maxChars) {
    Control_Text formatted;
    // The cut follows the formatting and does not round: 1234.5 with "%.1f" and a limit of 4 shows
    // "1234".
    FormatField(formatted.text, maxChars, format, value);
    SetDlgItemTextA(dialog, id, formatted.text);
}

// The third state of a three-state box, indeterminate, counts as not checked.
bool IsControlChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void CheckControl(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void FillListBox(HWND dialog, int id, const char* const* texts, int count) {
    // Emptying the list first makes a second call replace the entries instead of appending to
    // them.
    SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    }
}

void SelectListBoxEntry(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The caret is kept apart from the selection and read by ListBoxCaret, so it is set too. Index
    // -1 clears the selection and leaves the caret where it was. FALSE scrolls the entry fully
    // into view.
    if (index >= 0) SendDlgItemMessageA(dialog, id, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
}

int ListBoxSelection(HWND dialog, int id) {
    const LRESULT selected = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

int ListBoxCaret(HWND dialog, int id) {
    // A message to a missing control returns 0, which would pass for the first entry.
    if (GetDlgItem(dialog, id) == nullptr) return -1;
    const LRESULT caret = SendDlgItemMessageA(dialog, id, LB_GETCARETINDEX, 0, 0);
    return caret == LB_ERR ? -1 : static_cast<int>(caret);
}

void FillComboBox(HWND dialog, int id, const char* const* texts, int count) {
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    }
}

void SelectComboBoxEntry(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Only computes the new position from the bar's current one; the caller has to move the bar, or
// the next line or page step starts from the old place.
int ScrolledPosition(HWND bar, WPARAM request, int low, int high) {
    int value = GetScrollPos(bar, SB_CTL);
    switch (LOWORD(request)) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= 10; break;
    case SB_PAGERIGHT: value += 10; break;
    case SB_THUMBPOSITION:
    // The thumb's position travels in 16 bits. The cast to short restores the sign, so 0xFFF6
    // reads as -10 on a range that goes below zero.
    case SB_THUMBTRACK: value = static_cast<short>(HIWORD(request)); break;
    case SB_LEFT: value = low; break;
    case SB_RIGHT: value = high; break;
    default: break;
    }
    // A page right from 95 in 0..100 gives 105 and is held at 100.
    return value < low ? low : (value > high ? high : value);
}

int ComboBoxSelection(HWND dialog, int id) {
    const LRESULT selected = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

int DialogMessage(HWND dialog, const char* text, unsigned flags) {
    return SxMessageBox(dialog, text, Dialog_Message_Caption, flags);
}

bool ShowVerdict(HWND dialog, const Dialog_Verdict& verdict) {
    if (verdict.Accepted()) return true;
    DialogMessage(dialog, verdict.message);
    if (verdict.control != 0) {
        if (HWND control = GetDlgItem(dialog, verdict.control)) {
            // Unlike a bare SetFocus, this message also lets the dialog manager update the default
            // button and select an edit control's text. TRUE says that the parameter is a window
            // handle.
            SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        }
    }
    return false;
}

// Stores the pointer only, so the record must outlive the dialog. DialogRecord casts it back
// unchecked: handlers must name the same type and expect null until this has run.
void KeepDialogRecord(HWND dialog, LPARAM record) { SetWindowLongPtrA(dialog, DWLP_USER, record); }

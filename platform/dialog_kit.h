// platform/dialog_kit.h — the dialog kit: how every dialog of the program is written.
//  1. Each dialog has a small record of its controls' values (`Filter_Element_Values`) and one of
//     their texts (`Filter_Element_Texts`: char fields, each its character limit + terminator).
//  2. A pure function in a pure file, tested natively, turns texts into values or a message:
//     `Dialog_Verdict ValidateFilterElement(const Filter_Element_Texts&, Filter_Element_Values*)`.
//  3. The procedure is one switch handing each message to a small function: OnInitDialog fills
//     the controls from the values (WriteControlNumber, FillListBox, CheckControl), OnCommand
//     dispatches on the id. Texts go in cut to their limit; ReadControlText takes the limit.
//  4. Done reads every text, validates, and on a refusal calls ShowVerdict (the box through the
//     seam, focus to the control) and stays open; otherwise it stores the values and ends.
//  5. State lives in that record (DialogBoxParam's lParam, KeepDialogRecord / DialogRecord) or in
//     the system's named globals, never in a file's statics; open/save dialogs use SxFileDialog.
// Pure half: platform/dialog_text.h. Worked example: the test dialog of tests/win32/dialog_kit_test.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/dialog_text.h"
#include "platform/message_box.h"

// Reads the text of control `id` into `field`: at most FieldChars(fieldBytes, maxChars)
// characters (the system's limit, and never more than the field holds), terminated, the rest of
// the field cleared. A missing control reads as empty. Returns the characters kept.
size_t ReadControlText(HWND dialog, int id, char* field, size_t fieldBytes, size_t maxChars);

template <size_t N>
size_t ReadControlText(HWND dialog, int id, char (&field)[N], size_t maxChars) {
    return ReadControlText(dialog, id, field, N, maxChars);
}

// The leading decimal number of the control's first `maxChars` characters (ReadDecimal and
// ReadDecimalInt of platform/decimal_text.h: 0 when there is none, never inf or nan).
double ReadControlDecimal(HWND dialog, int id, size_t maxChars);
int32_t ReadControlInt(HWND dialog, int id, size_t maxChars);

// Sets the control's text, cut to `maxChars` characters.
void WriteControlText(HWND dialog, int id, const char* text, size_t maxChars = Max_Field_Chars);

// Sets the control's text to `value` formatted with `format` (one double conversion) and cut to
// `maxChars` characters, as FormatField does.
void WriteControlNumber(HWND dialog, int id, const char* format, double value,
                        size_t maxChars = Max_Field_Chars);

// The position a scroll-bar control asks for with `request` (the WM_HSCROLL / WM_VSCROLL
// wparam): lines by 1, pages by 10, the thumb's position, the ends; held to low..high.
int ScrolledPosition(HWND bar, WPARAM request, int low, int high);

// Check boxes and radio buttons.
bool IsControlChecked(HWND dialog, int id);
void CheckControl(HWND dialog, int id, bool checked);

// List boxes: fill with `count` texts in order, select an entry (-1: none), and read the
// selection or the caret (focus) entry; -1 when there is none.
void FillListBox(HWND dialog, int id, const char* const* texts, int count);
void SelectListBoxEntry(HWND dialog, int id, int index);
int ListBoxSelection(HWND dialog, int id);
int ListBoxCaret(HWND dialog, int id);

// Combo boxes, the same.
void FillComboBox(HWND dialog, int id, const char* const* texts, int count);
void SelectComboBoxEntry(HWND dialog, int id, int index);
int ComboBoxSelection(HWND dialog, int id);

// The system's message box of a dialog: owned by it, caption "SX Message", the warning icon
// unless `flags` say otherwise; returns the button pressed.
constexpr const char* Dialog_Message_Caption = "SX Message";
int DialogMessage(HWND dialog, const char* text, unsigned flags = Sx_Mb_Ok | Sx_Mb_IconWarning);

// Shows a refusal as DialogMessage and moves the focus to the control it is about. Returns
// whether the verdict accepted (nothing shown).
bool ShowVerdict(HWND dialog, const Dialog_Verdict& verdict);

// The dialog's record: kept at WM_INITDIALOG from its lParam, found again by every handler.
void KeepDialogRecord(HWND dialog, LPARAM record);

template <typename Record>
Record* DialogRecord(HWND dialog) {
    return reinterpret_cast<Record*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

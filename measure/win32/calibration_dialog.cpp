// measure/win32/calibration_dialog.cpp — "Calibration File Data": five filter sections and "Invert
// Response", edited straight into Cal_Settings. Every pick and every keystroke is kept at once,
// so a Cancel keeps what was typed.
#include "measure/win32/calibration_dialog.h"

#include <cstdio>

#include "measure/calibration.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"

namespace {

// Edits the five filter sections and the invert flag directly in Cal_Settings. OnInit fills the
// controls from the settings; after that OnCommand matches a control's id against Section_Ids to
// find the field it edits and writes the new value there. There is no working copy, so the
// settings are current while the dialog is still open. OnDone checks the slopes and closes with
// IDOK, which the caller takes as the sign to build the curve.
constexpr int Edit_Chars = 9;

// A list position is stored as the section's type, so the order of these texts fixes what a stored
// number means.
const char* const Type_Texts[Cal_Type_Count] = {"Bessel",        "Butterworth",   "Linkwitz",
                                                "Q-Parametric",  "Shelving-6dB",  "Shelving-12dB",
                                                "Shelving+6dB",  "Shelving+12dB", "By-Pass"};
// Positions 0..4 are the low-pass slopes and 5..9 the high-pass ones; the position is what the
// section stores.
const char* const Slope_Texts[Cal_Slope_Count] = {"LP -6dB/oct", "LP -12dB/oct", "LP -18dB/oct", "LP -24dB/oct",
                                                  "LP -48dB/oct", "HP +6dB/oct",  "HP +12dB/oct", "HP +18dB/oct",
                                                  "HP +24dB/oct", "HP +48dB/oct"};
// Indexed by section, one text for each.
const char* const Linkwitz_Refusals[Cal_Section_Count] = {
    "HP Option NOT Applicable To Linkwitz Filters", "LP Option NOT Applicable To Linkwitz Filters 1",
    "LP Option NOT Applicable To Linkwitz Filters 2", "LP Option NOT Applicable To Linkwitz Filters 3",
    "LP Option NOT Applicable To Linkwitz Filters 4"};

void ShowCutoffs(HWND dialog) {
    for (int s = 0; s < Cal_Section_Count; ++s)
        WriteControlNumber(dialog, Section_Ids[s].cutoff, "%.1f", Cal_Settings.sections[s].cutoff);
}

void OnInit(HWND dialog) {
    CheckControl(dialog, IDC_CAL_INVERT, Cal_Settings.invert == 1);
    for (int s = 0; s < Cal_Section_Count; ++s) {
        const Section_Controls& ids = Section_Ids[s];
        // The list needs its entries before the stored one can be selected.
        FillListBox(dialog, ids.type, Type_Texts, Cal_Type_Count);
        SelectListBoxEntry(dialog, ids.type, Cal_Settings.sections[s].type);
        FillListBox(dialog, ids.slope, Slope_Texts, Cal_Slope_Count);
        SelectListBoxEntry(dialog, ids.slope, Cal_Settings.sections[s].slope);
    }
    // Each edit reports its filling at once and keeps the number shown: "%.1f" rounds what
    // the dialog keeps, as it always has.
    for (int s = 0; s < Cal_Section_Count; ++s) {
        WriteControlNumber(dialog, Section_Ids[s].cutoff, "%.1f", Cal_Settings.sections[s].cutoff);
        // A stored Q of 0.707 is shown as 0.7, and 0.7 is what the settings then hold.
        WriteControlNumber(dialog, Section_Ids[s].q, "%.1f", Cal_Settings.sections[s].q);
        WriteControlNumber(dialog, Section_Ids[s].gain, "%.1f", Cal_Settings.sections[s].gain);
    }
}

// The section field a control edits, or null.
int32_t* ListField(int id) {
    for (int s = 0; s < Cal_Section_Count; ++s) {
        if (id == Section_Ids[s].type) return &Cal_Settings.sections[s].type;
        if (id == Section_Ids[s].slope) return &Cal_Settings.sections[s].slope;
    }
    return nullptr;
}

// Returns a pointer into Cal_Settings, so a write through it changes the setting itself. Null
// tells OnCommand to try the id as a button.
float* EditField(int id) {
    for (int s = 0; s < Cal_Section_Count; ++s) {
        Cal_Section& section = Cal_Settings.sections[s];
        if (id == Section_Ids[s].cutoff) return &section.cutoff;
        if (id == Section_Ids[s].q) return &section.q;
        if (id == Section_Ids[s].gain) return &section.gain;
    }
    return nullptr;
}

void ReadEdit(HWND dialog, int id, float& field) {
    EnableWindow(GetDlgItem(dialog, id), TRUE);
    // One more than the characters asked for, leaving room for the terminating zero.
    char text[Edit_Chars + 1];
    ReadControlText(dialog, id, text, Edit_Chars);
    // Runs on every report from the edit, so a half-typed number is stored as well, until the next
    // keystroke replaces it.
    field = ReadDecimalFloat(text, Edit_Chars);
}

void OnDone(HWND dialog) {
    // Rewriting the cutoffs makes the edits report again, so a typed 123.46 is kept as 123.5. Q
    // and gain stay as typed.
    ShowCutoffs(dialog);
    for (int s = 0; s < Cal_Section_Count; ++s)
        if (LinkwitzSlopeRefused(Cal_Settings.sections[s].type, Cal_Settings.sections[s].slope)) {
            // The first refused section stops the check; the dialog stays open with the settings
            // as entered.
            DialogMessage(dialog, Linkwitz_Refusals[s]);
            return;
        }
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, int id) {
    if (int32_t* list = ListField(id)) {
        const int caret = ListBoxCaret(dialog, id);
        // A negative caret means no entry, and the stored choice is then kept.
        if (caret >= 0) *list = caret;
        return;
    }
    if (float* edit = EditField(id)) {
        ReadEdit(dialog, id, *edit);
        return;
    }
    switch (id) {
    case IDC_CAL_INVERT:
        // The setting is flipped first and the box then drawn from it, so the two cannot drift
        // apart. A value other than 1 counts as off.
        Cal_Settings.invert = Cal_Settings.invert == 1 ? 0 : 1;
        CheckControl(dialog, IDC_CAL_INVERT, Cal_Settings.invert == 1);
        break;
    case IDOK: OnDone(dialog); break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
}

}  // namespace

INT_PTR CALLBACK CreateCalibrationDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    // The low word is the control's id. The notification code in the high word is not passed on,
    // so any notification from a list or an edit makes its field be read again.
    case WM_COMMAND: OnCommand(dialog, LOWORD(wparam)); return TRUE;
    }
    return FALSE;
}

// driverdata/win32/import_dialog.cpp — the converters' open dialogs, file read and modal dialog.
#include "driverdata/win32/import_dialog.h"

#include <cstdio>
#include <new>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/import_preview.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

// Turns a measurement text file into the curves of Current_Driver_Data, with one body of code
// serving three converter kinds. Open asks for a name and passes it to Load, which reads the file
// into memory and runs a modal dialog on a record that points to those bytes. The shared dialog
// procedure fetches that record again to preview and convert. Settings live in Pref_Data and
// correction texts in the driver record, so both outlast the dialog. Init must run before Open for
// a kind, because Open sets just the owner, buffers and flags.
OPENFILENAMEA Imp_File_Dialog;
OPENFILENAMEA Lms_File_Dialog;
OPENFILENAMEA Clio_File_Dialog;
// Set by LoadImportFile before the dialog exists and read by OnInitDialog for display; the
// conversion itself goes by the record's length.
long Import_Text_Length;

namespace {

// Convert also passes this limit when it reads the two integer fields.
constexpr size_t Text_Chars = 9;   // of the 11-byte correction fields
constexpr int Length_Chars = 6;

// Filter lists: label and pattern pairs, the list ended by an empty pair.
constexpr char Imp_Filters[] =
    "IMP Files (*.FRD)\0*.frd\0"
    "IMP Files (*.IMP)\0*.imp\0"
    "IMP Files (*.ZMA)\0*.zma\0"
    "TRG Files (*.TRG)\0*.trg\0"
    "All Files (*.FRD;*.IMP;*.ZMA;*.TRG)\0*.frd;*.imp;*.zma;*.trg\0";
constexpr char Lms_Filters[] =
    "LMS Files (*.TXT)\0*.txt\0"
    "LMS Files (*.DAT)\0*.dat\0"
    "LAUD Files (*.FRD)\0*.frd\0"
    "LAUD Files (*.ZMA)\0*.zma\0"
    "All Files (*.TXT;*.DAT;*.FRD;*.ZMA)\0*.txt;*.dat;*.frd;*.zma\0";
constexpr char Clio_Filters[] =
    "CLIO Files (*.TXT)\0*.txt\0"
    "All Files (*.*)\0*.*\0";

// What differs between the kinds on the Win32 side. The description is a pointer, so Init and Open
// change the same global structure.
struct Converter_Binding {
    OPENFILENAMEA* description;
    const char* filters;
    DLGPROC procedure;
};

// The kind's numeric value is the index, with no range check, so the rows must keep the order of
// the Import_Kind values.
const Converter_Binding& BindingOf(Import_Kind kind) {
    static const Converter_Binding bindings[] = {
        {&Imp_File_Dialog, Imp_Filters, ImportImpDlgProc},
        {&Lms_File_Dialog, Lms_Filters, ImportLmsDlgProc},
        {&Clio_File_Dialog, Clio_Filters, ImportClioDlgProc},
    };
    return bindings[static_cast<int>(kind)];
}

// Box i belongs to Import_Include_Columns[i]; OnInitDialog and OnCommand both rely on this order.
constexpr int Column_Boxes[5] = {IDC_IMPORT_COLUMN_1, IDC_IMPORT_COLUMN_2, IDC_IMPORT_COLUMN_3,
                                 IDC_IMPORT_COLUMN_4, IDC_IMPORT_COLUMN_5};

// The whole file into `text`; false (nothing shown) when it cannot be read whole.
bool ReadWholeFile(const char* path, std::vector<char>& text) {
    Record_File_Reader file(path);
    // Tested before the cast below, which would turn a negative length into a huge size.
    if (file.Length() < 0) return false;
    try {
        text.resize(static_cast<size_t>(file.Length()));
    } catch (const std::bad_alloc&) {
        // Too little memory counts as an unreadable file, so the caller reports both in the same
        // way.
        return false;
    }
    return file.ReadAll(text.data(), text.size());
}

// Runs on Convert and on Cancel alike, so the typed texts are shown again at the next opening.
// Without a driver record they are dropped.
void StoreCorrectionTexts(HWND dialog) {
    if (!Current_Driver_Data) return;
    ReadControlText(dialog, IDC_IMPORT_EFFICIENCY, Current_Driver_Data->Efficiency_Text, Text_Chars);
    ReadControlText(dialog, IDC_IMPORT_DELAY, Current_Driver_Data->Delay_Text, Text_Chars);
    ReadControlText(dialog, IDC_IMPORT_SCALE, Current_Driver_Data->Scale_Text, Text_Chars);
}

// Reads the preferences, not the controls, so Convert must store the edited counts there first.
// The column flags are already current, because each click writes them.
Import_Settings SettingsOfPreferences() {
    Import_Settings settings{};
    for (int i = 0; i < 5; ++i) settings.includeColumns[i] = Pref_Data->Import_Include_Columns[i];
    settings.eraseLines = Pref_Data->Import_Erase_Lines;
    settings.columnCount = Pref_Data->Import_Column_Count;
    return settings;
}

// Keeps the record pointer with the dialog for later messages. The record sits on LoadImportFile's
// stack and stays valid because the dialog is modal.
BOOL OnInitDialog(HWND dialog, const Import_Dialog_Record* record) {
    KeepDialogRecord(dialog, reinterpret_cast<LPARAM>(record));
    char text[32];
    std::snprintf(text, sizeof text, "%ld", Import_Text_Length);
    WriteControlText(dialog, IDC_IMPORT_LENGTH, text, Length_Chars);
    if (Current_Driver_Data) {
        WriteControlText(dialog, IDC_IMPORT_DELAY, Current_Driver_Data->Delay_Text, Driver_Text - 1);
        WriteControlText(dialog, IDC_IMPORT_SCALE, Current_Driver_Data->Scale_Text, Driver_Text - 1);
        WriteControlText(dialog, IDC_IMPORT_EFFICIENCY, Current_Driver_Data->Efficiency_Text, Driver_Text - 1);
    }
    WriteControlNumber(dialog, IDC_IMPORT_ERASE_LINES, "%.0f", Pref_Data->Import_Erase_Lines);
    WriteControlNumber(dialog, IDC_IMPORT_COLUMN_COUNT, "%.0f", Pref_Data->Import_Column_Count);
    // Only a stored value of exactly 1 shows as ticked, the same test the click handler uses.
    for (int i = 0; i < 5; ++i) CheckControl(dialog, Column_Boxes[i], Pref_Data->Import_Include_Columns[i] == 1);
    SetWindowTextA(dialog, record->path);
    return TRUE;
}

// Must match the row step of 12 in DrawPreview, or the lines would overlap or drift apart.
constexpr int Preview_Font_Height = 12;

// The file's first lines, character by character, on the preview box.
void DrawPreview(HWND dialog, const Import_Dialog_Record& record) {
    HWND box = GetDlgItem(dialog, IDC_IMPORT_PREVIEW);
    if (!box) return;
    // Lets the box finish its own pending paint first; otherwise that paint would come later and
    // wipe the preview.
    UpdateWindow(box);
    HDC dc = GetDC(box);
    if (!dc) return;
    RECT area;
    GetClientRect(box, &area);
    // Fills the box as well as framing it, which clears the text of an earlier draw.
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    // The plots' 6-pixel "Helv" shows letters as dots; the same face at the row pitch of 12
    // pixels, fixed pitch so that each character keeps inside its 8-pixel cell, reads.
    const HFONT font = CreateFontA(Preview_Font_Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   FIXED_PITCH | FF_SWISS, "Helv");
    // The shared small font stands in when creation fails. It is not owned here, so only a created
    // font is deleted below, and only after the previous font is selected back.
    HGDIOBJ previousFont = SelectObject(dc, font ? font : Gdi_Font_Small);
    Import_Preview preview = BuildImportPreview(record.text, record.length);
    // Changes the preview in place, so it has to come before the loop that reads the character
    // positions.
    ExpandPreviewTabs(preview);
    for (const Import_Preview_Char& at : preview.characters)
        TextOutA(dc, 5 + 8 * at.column, 5 + 12 * at.row, &at.character, 1);
    // Uses the same grid as the characters: origin 5, cells 8 wide and 12 high. A character at
    // column 10, row 2 lands at x = 85, y = 29; a mark row of 4 gives y = 53.
    TextOutA(dc, 5, 5 + 12 * preview.markRow, "[.......]", 9);
    SelectObject(dc, previousFont);
    if (font) DeleteObject(font);
    ReleaseDC(box, dc);
}

// The BeginPaint and EndPaint pair validates the dialog's update region, without which WM_PAINT
// would keep coming. The preview is then drawn through the box's own device context, again at each
// paint of the dialog.
BOOL OnPaint(HWND dialog, const Import_Dialog_Record* record) {
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    EndPaint(dialog, &paint);
    if (record) DrawPreview(dialog, *record);
    return TRUE;
}

// Travels through ConvertImportText as an untyped context and lives on Convert's stack for that
// call.
struct Progress_Labels {
    HWND dialog;
    const char* format;
};

// Progress callback of the conversion. The frequency has one fixed decimal, while level and phase
// use the format of the converter's table entry.
void ShowPoint(void* context, float fLow, float level, float phase) {
    const auto* labels = static_cast<const Progress_Labels*>(context);
    WriteControlNumber(labels->dialog, IDC_IMPORT_FREQUENCY, "%.1f", fLow);
    WriteControlNumber(labels->dialog, IDC_IMPORT_AMPLITUDE, labels->format, level);
    WriteControlNumber(labels->dialog, IDC_IMPORT_PHASE, labels->format, phase);
}

// Stores the correction texts in the driver record and parses them from there, so the numbers used
// are those that will be shown next time. A refused efficiency keeps the dialog open for another
// try.
void Convert(HWND dialog, const Import_Dialog_Record& record) {
    if (!Current_Driver_Data) return;
    Driver_Record& driver = *Current_Driver_Data;
    StoreCorrectionTexts(dialog);
    const Import_Corrections corrections{ReadDecimalFloat(driver.Efficiency_Text, sizeof driver.Efficiency_Text),
                                         ReadDecimalFloat(driver.Delay_Text, sizeof driver.Delay_Text),
                                         ReadDecimalFloat(driver.Scale_Text, sizeof driver.Scale_Text)};
    // Both counts must reach the preferences before SettingsOfPreferences copies them. They stay
    // there even if the conversion is then refused.
    Pref_Data->Import_Column_Count = ReadControlInt(dialog, IDC_IMPORT_COLUMN_COUNT, Text_Chars);
    Pref_Data->Import_Erase_Lines = ReadControlInt(dialog, IDC_IMPORT_ERASE_LINES, Text_Chars);
    const Import_Converter_Entry& converter = ImportConverterOf(record.kind);
    Progress_Labels labels{dialog, converter.curveFormat};
    const Import_Result result =
        ConvertImportText(record.text, record.length, SettingsOfPreferences(), corrections, record.kind,
                          Plot_Frequency_Grid, Bin_Frequency, Block_Frames,
                          {driver.Log_Spl, driver.Log_Phase, driver.Lin_Spl, driver.Lin_Phase}, ShowPoint, &labels);
    // The refusal leaves the curves as they were and the dialog open.
    if (result == Import_Result::Efficiency_Refused) {
        SxMessageBox(dialog, "Enter Reference Efficiency", "SX MEssage", Sx_Mb_Ok | Sx_Mb_IconWarning);
        return;
    }
    // Reached only when the efficiency was not refused. The 1 is what LoadImportFile takes as a
    // conversion.
    driver.dr.Curve_Kind = 0;
    EndDialog(dialog, 1);
}

BOOL OnCommand(HWND dialog, int id, const Import_Dialog_Record* record) {
    for (int i = 0; i < 5; ++i)
        if (id == Column_Boxes[i]) {
            // The preference leads and the box follows: 1 becomes 0, and any other value becomes
            // 1. The change is immediate, so Cancel does not undo it.
            int32_t& flag = Pref_Data->Import_Include_Columns[i];
            flag = flag == 1 ? 0 : 1;
            CheckControl(dialog, id, flag == 1);
            return TRUE;
        }
    switch (id) {
    case IDC_IMPORT_CONVERT:
        if (record) Convert(dialog, *record);
        return TRUE;
    case IDCANCEL:
        // Cancel keeps the three correction texts but not edits to the column count or erase
        // lines, which only Convert stores.
        StoreCorrectionTexts(dialog);
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_IMPORT_PRINT:
        if (Frame_Window) PrintFrameWindow(Frame_Window, dialog);
        return TRUE;
    }
    return FALSE;
}

// WM_INITDIALOG takes the record from lparam because it is attached to the dialog only in that
// handler. The paint and convert paths test the fetched pointer before using it.
INT_PTR ImportDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto* record = DialogRecord<Import_Dialog_Record>(dialog);
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<const Import_Dialog_Record*>(lparam));
    case WM_PAINT: return OnPaint(dialog, record);
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), record);
    }
    return FALSE;
}

}  // namespace

// Resets the whole description, including buffers and flags, which OpenImportFile sets again on
// each call.
void InitImportDialog(Import_Kind kind, HWND owner) {
    const Converter_Binding& binding = BindingOf(kind);
    OPENFILENAMEA& description = *binding.description;
    description = OPENFILENAMEA{};
    description.lStructSize = sizeof(OPENFILENAMEA);
    description.hwndOwner = owner;
    description.lpstrFilter = binding.filters;
    // With no custom filter set, Windows takes index 0 as the first pair of the list.
    description.nFilterIndex = 0;
    description.nMaxFile = Path_Text;
    description.nMaxFileTitle = Path_Text;
    description.lpstrDefExt = "*.*";
}

int OpenImportFile(Import_Kind kind, HWND owner, char* path, char* title) {
    OPENFILENAMEA& description = *BindingOf(kind).description;
    description.hwndOwner = owner;
    description.lpstrFile = path;
    description.lpstrFileTitle = title;
    // The create prompt lets the user accept a name that does not exist; the read in
    // LoadImportFile then fails and reports it.
    description.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    const BOOL chosen = SxFileDialog(File_Dialog_Kind::Open, &description);
    // Anything but 1 goes back to the caller unchanged and no file is read.
    if (chosen != 1) return chosen;
    return LoadImportFile(kind, owner, path);
}

int LoadImportFile(Import_Kind kind, HWND owner, const char* path) {
    std::vector<char> text;
    if (!ReadWholeFile(path, text)) {
        SxMessageBox(owner, path, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 0;
    }
    Import_Text_Length = static_cast<long>(text.size());
    // Borrows the bytes of `text` and the caller's path, so both must outlive the modal call
    // below.
    const Import_Dialog_Record record{kind, text.data(), text.size(), path};
    const INT_PTR result = DialogBoxParamA(App_Instance, ImportConverterOf(kind).templateName, owner,
                                           BindingOf(kind).procedure, reinterpret_cast<LPARAM>(&record));
    // DialogBoxParamA gives -1 when the dialog cannot be created; that becomes 0, like Cancel.
    return result == 1 ? 1 : 0;
}

void InitImpImportDialog(HWND owner) { InitImportDialog(Import_Kind::Imp, owner); }
int OpenImpFile(HWND owner, char* path, char* title) { return OpenImportFile(Import_Kind::Imp, owner, path, title); }
int LoadImpFile(HWND owner, const char* path) { return LoadImportFile(Import_Kind::Imp, owner, path); }
// The kind is not passed on here: Convert takes it from the record.
INT_PTR CALLBACK ImportImpDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ImportDlgProc(dialog, message, wparam, lparam);
}

void InitLmsImportDialog(HWND owner) { InitImportDialog(Import_Kind::Lms, owner); }
int OpenLmsFile(HWND owner, char* path, char* title) { return OpenImportFile(Import_Kind::Lms, owner, path, title); }
int LoadLmsFile(HWND owner, const char* path) { return LoadImportFile(Import_Kind::Lms, owner, path); }
INT_PTR CALLBACK ImportLmsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ImportDlgProc(dialog, message, wparam, lparam);
}

void InitClioImportDialog(HWND owner) { InitImportDialog(Import_Kind::Clio, owner); }
int OpenClioFile(HWND owner, char* path, char* title) { return OpenImportFile(Import_Kind::Clio, owner, path, title); }
int LoadClioFile(HWND owner, const char* path) { return LoadImportFile(Import_Kind::Clio, owner, path); }
INT_PTR CALLBACK ImportClioDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ImportDlgProc(dialog, message, wparam, lparam);
}

// driverdata/win32/profile_list_dialog.cpp — the ten profile paths of the preferences, edited in
// place: what is typed counts at once, and neither Done nor Cancel undoes anything.
#include "driverdata/win32/file_dialogs.h"

#include <commdlg.h>

#include <cstring>

#include "platform/dialog_kit.h"
#include "platform/file_dialog.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"

// Shows each profile path of Pref_Data in an edit field with a browse button, and writes changes
// straight back to Pref_Data. Profiles are numbered from 1 in the calls and stored from index 0,
// and the control IDs must run consecutively from the first field and the first button. Opening
// the dialog prepares the browse descriptions, which ChooseProfileFile completes with owner,
// buffers and flags.
Profile_Browse_Entry Profile_Browse_Dialogs[Profile_Count];

namespace {

constexpr int Stored_Path_Chars = Path_Text - 2;   // what a path field takes and a profile keeps

constexpr char Project_Filters[] = "Project Files (*.HIF)\0*.hif\0";

bool IsProfile(int k) { return k >= 1 && k <= Profile_Count; }

void ShowProfile(HWND dialog, int k) {
    WriteControlText(dialog, IDC_PROFILE_PATH_1 + k - 1, Pref_Data->Profile_Paths[k - 1], Stored_Path_Chars);
}

INT_PTR OnInitDialog(HWND dialog) {
    for (int k = 1; k <= Profile_Count; ++k) {
        SendDlgItemMessageA(dialog, IDC_PROFILE_PATH_1 + k - 1, EM_LIMITTEXT, Stored_Path_Chars, 0);
        ShowProfile(dialog, k);
    }
    for (int k = 1; k <= Profile_Count; ++k) InitProfileBrowseDialog(k, dialog);
    SetFocus(GetDlgItem(dialog, IDC_PROFILE_PATH_1));
    return FALSE;   // the focus is set
}

// Any notification of a path field: the field's text becomes the profile.
void TakePathField(HWND dialog, int k) {
    ReadControlText(dialog, IDC_PROFILE_PATH_1 + k - 1, Pref_Data->Profile_Paths[k - 1], Stored_Path_Chars);
}

// The dialog writes into the entry's own buffer, so a cancelled choice leaves the profile as it
// was.
void Browse(HWND dialog, int k) {
    Profile_Browse_Entry& entry = Profile_Browse_Dialogs[k - 1];
    const int chosen = ChooseProfileFile(k, dialog, entry.path, entry.title);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    // Ends the text before the whole buffer is copied below, so the profile is terminated whatever
    // the dialog left.
    entry.path[Path_Text - 1] = '\0';
    if (!chosen) return;
    std::memcpy(Pref_Data->Profile_Paths[k - 1], entry.path, Path_Text);
    ShowProfile(dialog, k);
}

INT_PTR OnCommand(HWND dialog, int id) {
    // Turns the control ID into a profile number: the first field's ID plus 3 gives 4. IDs outside
    // the run fail the range test and fall through.
    if (IsProfile(id - IDC_PROFILE_PATH_1 + 1)) {
        TakePathField(dialog, id - IDC_PROFILE_PATH_1 + 1);
        return TRUE;
    }
    if (IsProfile(id - IDC_PROFILE_BROWSE_1 + 1)) {
        Browse(dialog, id - IDC_PROFILE_BROWSE_1 + 1);
        return TRUE;
    }
    switch (id) {
    case IDOK: EndDialog(dialog, IDOK); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
}

}  // namespace

// Resets only the description; the entry's path stays and is what the next browse starts from.
void InitProfileBrowseDialog(int k, HWND owner) {
    if (!IsProfile(k)) return;
    OPENFILENAMEA& description = Profile_Browse_Dialogs[k - 1].description;
    description = OPENFILENAMEA{};
    description.lStructSize = sizeof(OPENFILENAMEA);
    description.hwndOwner = owner;
    description.lpstrFilter = Project_Filters;
    description.nFilterIndex = 1;
    description.nMaxFile = Path_Text;
    description.nMaxFileTitle = Path_Text;
    description.lpstrDefExt = "*.*";
}

int ChooseProfileFile(int k, HWND owner, char* path, char* title) {
    // A number out of range gives 0, which Browse treats like a cancelled dialog.
    if (!IsProfile(k)) return 0;
    OPENFILENAMEA& description = Profile_Browse_Dialogs[k - 1].description;
    description.hwndOwner = owner;
    description.lpstrFile = path;
    description.lpstrFileTitle = title;
    description.Flags = OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    return SxOpenFileDialog(&description);
}

INT_PTR CALLBACK ProfileListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    }
    return FALSE;
}

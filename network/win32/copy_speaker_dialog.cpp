// network/win32/copy_speaker_dialog.cpp — the Copy Speaker dialog: the 18 plain check boxes of
// Copy_Speaker_Selection, and the copy through the Work_Network.
#include "network/win32/copy_speaker_dialog.h"

#include <cstring>

#include "network/copy_speaker.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/dialog_kit.h"
#include "shell/win32/shell.h"

namespace {

// The choices as the dialog opened, for Cancel. One modal dialog at a time.
int32_t g_openingSelection[Copy_Speaker_Entries];

int BoxOfEntry(int entry) {
    return entry < Copy_Speaker_Boxes ? First_Source_Box + entry : First_Destination_Box + entry - Copy_Speaker_Boxes;
}

void ShowChoices(HWND dialog) {
    for (int entry = 0; entry < Copy_Speaker_Entries; ++entry)
        CheckControl(dialog, BoxOfEntry(entry), Copy_Speaker_Selection[entry] == 1);
}

BOOL OnInitDialog(HWND dialog) {
    std::memcpy(g_openingSelection, Copy_Speaker_Selection, sizeof g_openingSelection);
    ShowChoices(dialog);
    return FALSE;
}

// Every save goes through SavePaneRecord, so the Work_Network afterwards is known to be the
// last destination's network and no edit in another pane can store it there by mistake.
void CopySpeakers() {
    Copy_Step steps[Copy_Plan_Room];
    const int count = PlanSpeakerCopy(Copy_Speaker_Selection, steps);
    for (int i = 0; i < count; ++i) {
        const int pane = steps[i].pane;
        if (!steps[i].save) {
            LoadPaneRecord(pane);
            continue;
        }
        SavePaneRecord(pane);
        if (HWND window = Pane_Windows[pane - 1]) InvalidateRect(window, nullptr, TRUE);
    }
}

BOOL OnCommand(HWND dialog, int id) {
    if (const int entry = CopySpeakerEntryOfBox(id); entry >= 0) {
        ChooseCopySpeakerEntry(Copy_Speaker_Selection, entry);
        ShowChoices(dialog);
        return FALSE;
    }
    switch (id) {
    case IDOK:
        CopySpeakers();
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        std::memcpy(Copy_Speaker_Selection, g_openingSelection, sizeof g_openingSelection);
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK CopySpeakerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    case WM_SYSCOMMAND:
        // The close box keeps the choices made here but copies nothing.
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// player/win32/test_tones_dialog.cpp — the Test Tones dialog.
#include "player/win32/test_tones_dialog.h"

#include <cstdio>

#include "engine/engine.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "resources/resource_ids.h"

namespace {

// Chooses the port and the frequency of the test tones. A change in either control is stored at
// once, in Test_Tone_Port or through SetTestToneText, so OK and Cancel differ only in the dialog's
// result, 1 or 0: Cancel takes nothing back. While Engine_Running is 1 input changes neither
// setting, though the dialog can still be closed.
constexpr int Tone_Port_Entries = 18;   // "NONE", "Port 1" .. "Port 16", "ALL"

BOOL OnInitDialog(HWND dialog) {
    // Setting the text notifies the dialog, so the frequency follows the stored text at once.
    SetDlgItemTextA(dialog, IDC_TEST_TONE_FREQUENCY, Test_Tone_Text);
    HWND ports = GetDlgItem(dialog, IDC_TEST_TONE_PORT);
    // The entry's index is itself the port value: 0 is NONE, 5 is Port 5, 17 is ALL. The box must
    // therefore keep the order of insertion.
    for (int entry = 0; entry < Tone_Port_Entries; ++entry) {
        char name[16];
        if (entry == 0)
            snprintf(name, sizeof name, "NONE");
        else if (entry == Tone_Port_Entries - 1)
            snprintf(name, sizeof name, "ALL");
        else
            snprintf(name, sizeof name, "Port %d", entry);
        SendMessageA(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendMessageA(ports, CB_SETCURSEL, static_cast<WPARAM>(Test_Tone_Port.load()), 0);
    return FALSE;
}

BOOL OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (Engine_Running.load() == 1) return FALSE;
    if (id == IDC_TEST_TONE_PORT) {
        Test_Tone_Port.store(static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    if (id == IDC_TEST_TONE_FREQUENCY) {
        // Sized like the stored text, so longer input is cut to what that can hold.
        char text[sizeof Test_Tone_Text];
        GetDlgItemTextA(dialog, id, text, sizeof text);
        SetTestToneText(text);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK TestTonesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wparam));
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

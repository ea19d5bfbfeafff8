// player/win32/test_tones_dialog.h — the modal Test Tones dialog ("Corvane_Test_Tones"): which
// output the capture thread replaces with a sine, and its frequency. Win32 header.
#pragma once

#include <windows.h>

// Ends with 1 for "Done" and the close box, 0 for "Cancel"; the values are stored as they
// are edited either way.
INT_PTR CALLBACK TestTonesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

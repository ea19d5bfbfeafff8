// network/win32/copy_speaker_dialog.h — the Copy Speaker dialog ("Corvane_Copy_Speaker"), modal, opened
// by the System Design dialog's Copy Speaker button. Win32 header.
#pragma once

#include <windows.h>

// Done copies and ends with 1, Cancel restores the choices and ends with 0, the close box ends
// with 1 and keeps the choices without copying.
INT_PTR CALLBACK CopySpeakerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

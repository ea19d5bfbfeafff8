// network/win32/element_dialog_windows.h — the dialogs a right click on an element opens: its
// input port, its filter, or its driver and output port. Each edits the Work_Network's slot
// Current_Element in place and saves nothing; the pane editor saves whatever it ended with.
// Win32 header.
#pragma once

#include <windows.h>
#include <commdlg.h>

INT_PTR CALLBACK InputPortDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ElementDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK OutputPortDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The driver open dialog of `owner`: the driver file patterns, 2,048-byte file and title buffers.
void PrepareDriverOpenDialog(OPENFILENAMEA& request, HWND owner);
// Offers `file` as the starting name; the chosen path lands in `file`, its name in `title`.
// Nonzero when a file was chosen.
BOOL ChooseDriverFile(OPENFILENAMEA& request, HWND owner, char* file, char* title);

// engine/win32/ir_export_dialog.h — the modal "Optimize / Export Impulse Response" dialog and its save
// dialog. Win32 header; UI thread.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "platform/dimensions.h"

// The save dialog's record and buffers; the path is kept between exports.
constexpr int Ir_File_Title_Chars = 256;
extern OPENFILENAMEA Ir_Save_Dialog;
extern char Ir_File_Path[Path_Text];
extern char Ir_File_Title[Ir_File_Title_Chars];

// Fills Ir_Save_Dialog for `owner`: the three filters, overwrite prompt, default extension.
void InitIrSaveDialog(HWND owner);
// Runs the save dialog on `path` and `title` and, when a name is chosen, writes the file.
void ChooseIrSaveFile(HWND owner, char* path, char* title);

INT_PTR CALLBACK ExportImpulseResponseDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

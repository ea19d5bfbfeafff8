// platform/file_dialog.h — the one way the system shows an open or save dialog. The caller
// fills its OPENFILENAMEA as the common dialog wants it (lStructSize = sizeof, filter, title,
// flags, lpstrFile and nMaxFile); the program shows the common dialog, a test installs an
// answerer that writes a path into lpstrFile or cancels, and records what was asked.
#pragma once

#include <windows.h>
#include <commdlg.h>

enum class File_Dialog_Kind { Open, Save };

// Answers like GetOpenFileNameA / GetSaveFileNameA: TRUE with the chosen path in
// ofn->lpstrFile, FALSE when cancelled.
using File_Dialog_Function = BOOL (*)(File_Dialog_Kind kind, OPENFILENAMEA* ofn);

BOOL SxFileDialog(File_Dialog_Kind kind, OPENFILENAMEA* ofn);
inline BOOL SxOpenFileDialog(OPENFILENAMEA* ofn) { return SxFileDialog(File_Dialog_Kind::Open, ofn); }
inline BOOL SxSaveFileDialog(OPENFILENAMEA* ofn) { return SxFileDialog(File_Dialog_Kind::Save, ofn); }

// Installs the function SxFileDialog calls and returns the previous one; nullptr restores
// the common dialog.
File_Dialog_Function SetFileDialogFunction(File_Dialog_Function function);

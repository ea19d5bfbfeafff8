// driverdata/win32/import_dialog.h — the three converters of other measurement programs' response
// text (IMP; LMS and LAUD; CLIO and MLSSA): the open dialog, the read of the whole file and the
// modal converter dialog that previews it and converts it into Current_Driver_Data. One
// implementation; the converters differ only by the table of driverdata/import_text.h.
// Win32 header; all on the UI thread.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstddef>

#include "driverdata/import_text.h"

// The open-file description of each converter, filled by its Init.
extern OPENFILENAMEA Imp_File_Dialog;
extern OPENFILENAMEA Lms_File_Dialog;
extern OPENFILENAMEA Clio_File_Dialog;
// Length in bytes of the text the open converter holds (one converter is open at a time).
extern long Import_Text_Length;

// Init fills the description; Open shows the open dialog on the caller's 2,048-character
// path and title buffers and, when a file was chosen, returns what Load returns; Load reads
// the file whole and runs the converter dialog: 1 after a conversion, 0 after Cancel or when
// the file could not be read (reported with its path, caption "SX Message").
void InitImportDialog(Import_Kind kind, HWND owner);
int OpenImportFile(Import_Kind kind, HWND owner, char* path, char* title);
int LoadImportFile(Import_Kind kind, HWND owner, const char* path);

void InitImpImportDialog(HWND owner);
int OpenImpFile(HWND owner, char* path, char* title);
int LoadImpFile(HWND owner, const char* path);
INT_PTR CALLBACK ImportImpDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

void InitLmsImportDialog(HWND owner);
int OpenLmsFile(HWND owner, char* path, char* title);
int LoadLmsFile(HWND owner, const char* path);
INT_PTR CALLBACK ImportLmsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

void InitClioImportDialog(HWND owner);
int OpenClioFile(HWND owner, char* path, char* title);
int LoadClioFile(HWND owner, const char* path);
INT_PTR CALLBACK ImportClioDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// What a converter dialog is opened with (its lParam).
struct Import_Dialog_Record {
    Import_Kind kind;
    const char* text;   // the file's bytes, no terminator
    size_t length;
    const char* path;
};

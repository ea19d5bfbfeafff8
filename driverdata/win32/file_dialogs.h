// driverdata/win32/file_dialogs.h — the open and save dialogs of driver and project files, the
// readers and writers bound to the working store, and the profile list dialog. Win32 header;
// everything runs on the UI thread. The file routines return 1 for success and 0 otherwise;
// a refusal or failure has already been shown to the user.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "driverdata/project_file.h"
#include "shell/preferences.h"   // Profile_Count, Path_Text

// The file-dialog descriptions, one each shared by the open and the save dialog; the Init
// functions fill them, the dialog calls complete them.
extern OPENFILENAMEA Driver_File_Dialog;
extern OPENFILENAMEA Project_File_Dialog;

// Driver files (Current_Driver_Data, Baffle_Data). Open and SaveAs expect the Init just
// before; the buffers are the caller's, 2,048 characters each (path, then name only).
void InitDriverFileDialog(HWND owner);
int OpenDriverFile(HWND owner, char* path, char* title);
int ReadDriverFile(HWND owner, const char* path);
int SaveDriverFileAs(HWND owner, char* path, char* title);
int WriteDriverFile(HWND owner, const char* path);

// Project files (pr_file, the nine pane records, the moved settings). A cancelled dialog or a
// refused file changes none of them; `replacing` runs only once a file was accepted, before it
// is unpacked (LoadProjectFile).
void InitProjectFileDialog(HWND owner);
int OpenProjectFile(HWND owner, char* path, char* title, void (*replacing)() = nullptr);
int ReadProjectFile(HWND owner, const char* path, void (*replacing)() = nullptr);
int SaveProjectFileAs(HWND owner, char* path, char* title);
int WriteProjectFile(HWND owner, const char* path);

// The checked read for the autostart and profile loads: reads `path` into a spare record
// and, when it is complete and its settings in range, makes it pr_file (the previous record
// becomes the spare); `repaired` (when given) receives how many pane values that were not
// numbers it replaced. Shows nothing: No_Room is told with the path, the others in the
// caller's words, a repair with TellValuesRepaired. UnpackProjectRecord follows a Read.
Project_Read_Status ReadProjectRecordFile(const char* path, int* repaired = nullptr);

// Takes pr_file apart into the pane records and the working variables. Always 0.
int UnpackProjectRecord();

// Gives back the spare driver and project records the file routines keep; at shut-down.
void ReleaseFileSpares();

// The profile list dialog, template "PROJECTFILE": ten path fields with a Browse button each.
// Its values are Profile_Paths of the preferences, edited in place.
//
// One Browse button's file dialog, k = 1..10 at [k - 1]. They outlive the dialog, so each
// button starts its file dialog with the path it last returned.
struct Profile_Browse_Entry {
    OPENFILENAMEA description;
    char path[Path_Text];
    char title[Path_Text];
};
extern Profile_Browse_Entry Profile_Browse_Dialogs[Profile_Count];

INT_PTR CALLBACK ProfileListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Browse description k = 1..10: the dialog as owner, project files, the button's own buffers.
void InitProfileBrowseDialog(int k, HWND owner);
// Shows the open dialog of description k; nonzero when a file was chosen.
int ChooseProfileFile(int k, HWND owner, char* path, char* title);

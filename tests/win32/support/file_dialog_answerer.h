// tests/win32/support/file_dialog_answerer.h — answers the program's open and save dialogs
// (platform/file_dialog.h) in tests: each request takes the next queued answer, a path or a
// cancel, and is kept with what the program asked for. Once installed, a request with no
// answer queued cancels, so a test never waits on a real dialog.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_dialog.h"

struct File_Dialog_Request {
    File_Dialog_Kind kind;
    HWND owner;
    DWORD structSize;                  // lStructSize
    std::vector<std::string> filter;   // the filter's texts in order: name, pattern, name, ...
    DWORD filterIndex;
    std::string title;                 // lpstrTitle, empty for none
    DWORD flags;
    std::string defaultExtension;      // lpstrDefExt, empty for none
    std::string initialFolder;         // lpstrInitialDir, empty for none
    std::string initialName;           // lpstrFile as the dialog opened on it
    DWORD maxFile;                     // nMaxFile
    bool answered;                     // a path was handed back
};

// Installs the answerer, forgetting earlier requests and answers.
void InstallFileDialogAnswerer();
// Removes it: the common dialog again.
void RemoveFileDialogAnswerer();

// The next request answers with `path` (its name without folder goes to lpstrFileTitle), as
// the common dialog does; a path longer than nMaxFile fails as the dialog does then.
void QueueFileDialogPath(const char* path);
void QueueFileDialogCancel();

// A copy of the requests so far, safe to take while a dialog thread asks.
std::vector<File_Dialog_Request> RecordedFileDialogs();
void ClearRecordedFileDialogs();

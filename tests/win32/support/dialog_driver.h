// tests/win32/support/dialog_driver.h — drives a dialog as a user would, by the messages its
// controls send: open it (modal on a thread of its own, or modeless), type into an edit, press
// a button, pick a list or combo entry, and read back what the controls show. Message boxes
// are captured by the recorder of platform/message_box.h, file dialogs by
// file_dialog_answerer.h; both answer on whichever thread the dialog runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "hang_guard.h"

// A modal dialog (DialogBoxParamA) run on a thread of its own, since it blocks its caller until
// it ends. The test thread sends it messages; the dialog handles them on its thread.
class Modal_Dialog {
public:
    Modal_Dialog(const char* templateName, DLGPROC procedure, LPARAM param = 0);
    // Presses Cancel if the dialog is still open, and joins its thread (JoinHelperThread): one
    // that does not end ends the test program.
    ~Modal_Dialog();
    Modal_Dialog(const Modal_Dialog&) = delete;
    Modal_Dialog& operator=(const Modal_Dialog&) = delete;

    // The dialog window once WM_INITDIALOG has run; nullptr when it did not open.
    HWND Window() const { return window_; }
    // Whether the dialog has ended (waits up to `ms` for it).
    bool Ended(DWORD ms = 2000);
    // What EndDialog gave (waits up to 10 s for the end); -1 when the dialog could not be
    // created or has not ended.
    INT_PTR Result();

private:
    static DWORD WINAPI Run(void* self);
    static LRESULT CALLBACK WatchCreation(int code, WPARAM wp, LPARAM lp);

    const char* templateName_;
    DLGPROC procedure_;
    LPARAM param_;
    HWND window_ = nullptr;
    HANDLE opened_ = nullptr;  // signalled when the window exists or the dialog failed
    HANDLE thread_ = nullptr;
    INT_PTR result_ = -1;
};

// A modeless dialog on the calling thread (CreateDialogParamA); nullptr when it failed.
HWND OpenModelessDialog(const char* templateName, DLGPROC procedure, LPARAM param = 0,
                        HWND owner = nullptr);

// Types `text` into the control (WM_SETTEXT: an edit tells its dialog EN_CHANGE).
void SetControlText(HWND dialog, int id, const char* text);
// The control's whole text.
std::string ControlText(HWND dialog, int id);

// Presses a push button or check box as a click does: the dialog gets WM_COMMAND with
// BN_CLICKED. False (and nothing sent) when the control is missing, hidden or disabled.
bool PressButton(HWND dialog, int id);
// The close box: WM_SYSCOMMAND SC_CLOSE, which the dialog manager turns into IDCANCEL.
void PressCloseBox(HWND dialog);

// Selects entry `index` of a list box or combo box as a click does: the control selects it
// and the dialog gets LBN_SELCHANGE or CBN_SELCHANGE. False when there is no such entry.
bool SelectEntry(HWND dialog, int id, int index);
// The selected entry of a list or combo box, -1 for none; and all its entries' texts.
int SelectedEntry(HWND dialog, int id);
std::vector<std::string> EntryTexts(HWND dialog, int id);

// A click on tab `index` as the tab control reports it to its parent (TCN_SELCHANGE).
void ClickTab(HWND tab, int index);

bool IsChecked(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
// The control that has the keyboard focus (its id), 0 for none; for a dialog of any thread.
int FocusedControl(HWND dialog);

// A modal dialog that the program opens inside a call of the test thread (a frame command):
// `script` runs on it, from a timer of the modal loop, once a dialog window titled `caption`
// is up. ScriptPending tells whether it has not run yet.
void ScriptDialogWhenUp(const char* caption, std::function<void(HWND)> script);
bool ScriptPending();
// Drops a script that has not run, for a dialog that was rightly never shown.
void CancelDialogScript();

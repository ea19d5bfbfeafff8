// tests/win32/support/dialog_driver.cpp — opening and driving dialogs in tests.
#include "support/dialog_driver.h"

#include <commctrl.h>

#include <cstring>
#include <utility>

namespace {

// Run fills these three just before it calls DialogBoxParamA, and ReportingProcedure reads them on
// that same thread. Being thread_local, they let several Modal_Dialog objects open at once, and
// the dialog's own param stays free for its procedure.
thread_local DLGPROC Opening_Procedure = nullptr;
thread_local HWND* Opening_Window = nullptr;
thread_local HANDLE Opening_Signal = nullptr;

// Runs the dialog's own procedure and tells the test thread when WM_INITDIALOG is done, so
// that no message of the test reaches a dialog whose controls are not filled yet.
INT_PTR CALLBACK ReportingProcedure(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    const INT_PTR result = Opening_Procedure(dialog, message, wp, lp);
    // The window handle is stored before the event is set, since the constructor reads window_ as
    // soon as its wait returns. Clearing the signal makes this a one-time step.
    if (message == WM_INITDIALOG && Opening_Signal != nullptr) {
        *Opening_Window = dialog;
        SetEvent(Opening_Signal);
        Opening_Signal = nullptr;
    }
    return result;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Window class names ignore case in Windows, so the comparison does too.
bool IsListBox(HWND control) { return lstrcmpiA(ClassOf(control).c_str(), "ListBox") == 0; }
bool IsComboBox(HWND control) { return lstrcmpiA(ClassOf(control).c_str(), "ComboBox") == 0; }

// Sent, not posted: the dialog has handled the notification by the time this returns, even when it
// runs on another thread, so a test can check the effect at once.
void Notify(HWND dialog, int id, HWND control, WORD code) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

}  // namespace

Modal_Dialog::Modal_Dialog(const char* templateName, DLGPROC procedure, LPARAM param)
    : templateName_(templateName), procedure_(procedure), param_(param) {
    // Must exist before the thread starts, because Run copies the handle. It is manual-reset, so
    // the second SetEvent at the end of Run changes nothing for a dialog that did open.
    opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    // Waits at most 10 s for the event, and the loop below at most 1000 * 5 ms = 5 s for the
    // window to show. A dialog that ends itself during WM_INITDIALOG never shows; Ended(0) leaves
    // the loop for it.
    if (WaitForSingleObject(opened_, 10000) != WAIT_OBJECT_0) window_ = nullptr;
    // The modal loop shows the dialog once it first runs out of messages: only then can a
    // user see and press its controls.
    for (int wait = 0; window_ != nullptr && !IsWindowVisible(window_) && !Ended(0) && wait < 1000; ++wait) {
        Sleep(5);
    }
}

DWORD WINAPI Modal_Dialog::Run(void* self) {
    auto* dialog = static_cast<Modal_Dialog*>(self);
    Opening_Procedure = dialog->procedure_;
    Opening_Window = &dialog->window_;
    Opening_Signal = dialog->opened_;
    // Blocks until the dialog ends. result_ is written before the thread exits, so Result may read
    // it once Ended is true.
    dialog->result_ = DialogBoxParamA(GetModuleHandleA(nullptr), dialog->templateName_, nullptr,
                                      ReportingProcedure, dialog->param_);
    SetEvent(dialog->opened_);  // a dialog that could not be created opens nothing
    return 0;
}

// A thread handle stays signalled after the thread exits, so this can be asked repeatedly; 0 ms
// just polls.
bool Modal_Dialog::Ended(DWORD ms) { return WaitForSingleObject(thread_, ms) == WAIT_OBJECT_0; }

INT_PTR Modal_Dialog::Result() { return Ended(10000) ? result_ : -1; }

Modal_Dialog::~Modal_Dialog() {
    if (!Ended(0) && window_ != nullptr) {
        // Posted, so that a dialog thread that is stuck cannot block the test thread here; the
        // wait below has a limit.
        PostMessageA(window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (!Ended(5000)) EndDialog(window_, -1);  // a dialog that ignores Cancel
    }
    // The dialog's thread writes its result into this object: a test, however it ends, goes on
    // only once the thread has.
    if (thread_) JoinHelperThread(thread_, "the modal dialog's thread", 10000);
    // Closed after the join, since Run still sets this event as the dialog ends.
    CloseHandle(opened_);
}

// WM_INITDIALOG runs inside this call, on the caller's thread, so no event is needed to know that
// the controls are filled.
HWND OpenModelessDialog(const char* templateName, DLGPROC procedure, LPARAM param, HWND owner) {
    return CreateDialogParamA(GetModuleHandleA(nullptr), templateName, owner, procedure, param);
}

void SetControlText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return {};
    // One extra char holds the terminator, and the count GetWindowTextA returns then cuts the
    // string: for "abc", a buffer of 4 is resized to 3.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool PressButton(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // IsWindowVisible also looks at the parents, so a button on a dialog not yet shown is refused.
    // This is why the Modal_Dialog constructor waits for the window to show.
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
    Notify(dialog, id, control, BN_CLICKED);
    return true;
}

void PressCloseBox(HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool SelectEntry(HWND dialog, int id, int index) {
    HWND control = GetDlgItem(dialog, id);
    // A negative index must stop here: -1 would tell the control to clear its selection.
    if (control == nullptr || index < 0) return false;
    if (IsListBox(control)) {
        if (index >= SendMessageA(control, LB_GETCOUNT, 0, 0)) return false;
        SendMessageA(control, LB_SETCURSEL, index, 0);
        SendMessageA(control, LB_SETCARETINDEX, index, FALSE);
        // LB_SETCURSEL and CB_SETCURSEL change the selection without telling the parent, so the
        // notification is sent by hand, after the change, when the dialog can read the new entry.
        Notify(dialog, id, control, LBN_SELCHANGE);
        return true;
    }
    if (IsComboBox(control)) {
        if (index >= SendMessageA(control, CB_GETCOUNT, 0, 0)) return false;
        SendMessageA(control, CB_SETCURSEL, index, 0);
        Notify(dialog, id, control, CBN_SELCHANGE);
        return true;
    }
    return false;
}

int SelectedEntry(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return -1;
    const LRESULT selected = IsListBox(control) ? SendMessageA(control, LB_GETCURSEL, 0, 0)
                           : IsComboBox(control) ? SendMessageA(control, CB_GETCURSEL, 0, 0)
                                                 : -1;
    return selected < 0 ? -1 : static_cast<int>(selected);
}

std::vector<std::string> EntryTexts(HWND dialog, int id) {
    std::vector<std::string> texts;
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return texts;
    const bool list = IsListBox(control);
    if (!list && !IsComboBox(control)) return texts;
    const LRESULT count = SendMessageA(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i, 0);
        // An error length (-1) counts as 0. The control may report more than the text needs, so
        // the string is cut at its terminator below.
        std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
        SendMessageA(control, list ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        texts.push_back(text);
    }
    return texts;
}

// A three-state box in its indeterminate state counts as not checked.
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

bool IsEnabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr && IsWindowEnabled(control);
}

int FocusedControl(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would see the calling thread's focus alone; this asks the thread that owns the
    // dialog.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) || info.hwndFocus == nullptr) {
        return 0;
    }
    // Just direct children count: focus in the edit inside a combo box gives 0, as that edit's
    // parent is the combo box.
    if (GetParent(info.hwndFocus) != dialog) return 0;
    return GetDlgCtrlID(info.hwndFocus);
}

namespace {

// There is one slot: a new script replaces the one before it.
std::string g_scriptCaption;
std::function<void(HWND)> g_script;
UINT_PTR g_scriptTimer = 0;

void CALLBACK RunScriptWhenUp(HWND, UINT, UINT_PTR timer, DWORD) {
    // "#32770" is the system's window class for dialogs. Until one with this caption exists, the
    // timer stays and tries again about every 50 ms.
    HWND dialog = FindWindowA("#32770", g_scriptCaption.c_str());
    if (!dialog || !g_script) return;
    // The timer and the slot are cleared before the script runs: the script may pump messages,
    // which would fire the timer again, or may itself call ScriptDialogWhenUp for a next dialog.
    KillTimer(nullptr, timer);
    g_scriptTimer = 0;
    auto script = std::move(g_script);
    g_script = nullptr;
    script(dialog);
}

}  // namespace

void ScriptDialogWhenUp(const char* caption, std::function<void(HWND)> script) {
    g_scriptCaption = caption;
    g_script = std::move(script);
    // Without a window the timer belongs to the calling thread, whose message loop must run for it
    // to fire. The system picks the id, kept here for CancelDialogScript.
    g_scriptTimer = SetTimer(nullptr, 0, 50, RunScriptWhenUp);
}

bool ScriptPending() { return static_cast<bool>(g_script); }

void CancelDialogScript() {
    if (g_scriptTimer) KillTimer(nullptr, g_scriptTimer);
    g_scriptTimer = 0;
    g_script = nullptr;
}

void ClickTab(HWND tab, int index) {
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the parent is told by hand once the tab is current.
    SendMessageA(tab, TCM_SETCURSEL, index, 0);
    NMHDR header{};
    header.hwndFrom = tab;
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(GetParent(tab), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

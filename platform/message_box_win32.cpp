// platform/message_box_win32.cpp — the real message box behind the seam.
#include <windows.h>

#include "platform/message_box.h"

static int ShowRealMessageBox(void* owner, const char* text, const char* caption, unsigned flags) {
    return MessageBoxA(static_cast<HWND>(owner), text, caption, flags);
}

void InstallRealMessageBox() { SetMessageBoxFunction(ShowRealMessageBox); }

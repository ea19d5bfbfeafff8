// shell/win32/winmain.cpp — the program's entry point; everything else lives in the Win32 library
// so that the Win32 tests can drive the same frame.
#include <windows.h>
#include <objbase.h>

#include "platform/message_box.h"
#include "shell/win32/frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    InstallRealMessageBox();
    // The endpoint lists create the device enumerator on this thread, so it must live in a
    // COM apartment before any listing runs.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = SorvantiMain(instance, showCommand);
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
}

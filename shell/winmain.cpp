// shell/winmain.cpp — the program's entry point; everything else lives in the Win32 library
// so that the Win32 tests can drive the same frame.
#include <windows.h>

#include "platform/message_box.h"
#include "shell/frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    InstallRealMessageBox();
    return SorvantiMain(instance, showCommand);
}

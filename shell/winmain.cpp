// shell/winmain.cpp — the program's entry point; everything else lives in the Win32 library
// so that the Win32 tests can drive the same frame.
#include <windows.h>

#include "shell/frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return SorvantiMain(instance, showCommand);
}

// tests/win32/support/screenshot.h — writes what the screen shows of a window as a 24-bit BMP
// file, for a look at what a test drew (the tests call it when SORVANTI_SCREENSHOT_DIR names
// a folder).
#pragma once

#include <windows.h>

void WriteScreenshot(HWND window, const char* path);

// tests/win32/support/screenshot.h — what the screen shows of a window, as a file to look at.
#pragma once

#include <windows.h>

// Writes the screen's pixels under `window` as a 24-bit BMP file at `path`.
void WriteScreenshot(HWND window, const char* path);

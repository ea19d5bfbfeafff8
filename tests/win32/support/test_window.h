// tests/win32/support/test_window.h — a plain window for the tests that need one to draw on or to
// take a title (the stream threads' status lines and error titles), and its title read back.
#pragma once

#include <windows.h>

#include <string>

HWND CreateAudioTestWindow(const char* title);       // visible, 800 x 400, white
std::string WindowTitle(HWND window);

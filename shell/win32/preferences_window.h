// shell/win32/preferences_window.h — the System-Wide Preferences window ("Preferences_Child"):
// sound-card layout and endpoints, start-up modes, timing switches, the live keys' outputs,
// sampling rate, block size and the curve pens, each taking effect as it is clicked. Win32
// header; UI thread only. Its handle is Preferences_Window (shell/win32/shell.h).
#pragma once

#include <windows.h>

constexpr int Preferences_Slot = 3;   // Window_Placements slot of the window

// Creates the window at slot 3 into Preferences_Window. Callers look at Preferences_Window first.
int OpenPreferencesWindow();
LRESULT CALLBACK PreferencesWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int CreatePreferenceControls(HWND window);
// Paints the frames, texts and pen rows, brings every box and list up to date, lists the
// endpoints again and walks the focus through the edit boxes (which stores their texts).
int PaintPreferences(HDC dc);
// One control notification (the low word of wparam is the control, whatever the
// notification) or scroll message (lparam the bar).
int PreferenceControlHandler(HDC dc, WPARAM wparam, LPARAM lparam);

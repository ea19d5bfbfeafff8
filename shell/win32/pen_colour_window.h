// shell/win32/pen_colour_window.h — the Pen Colours window ("PenColour_Child"): the eighteen curve
// pens with their colour bars, thickness and type lists and swatches. Win32 header; UI thread
// only. Its handle is Pen_Colour_Window (shell/win32/shell.h).
#pragma once

#include <windows.h>

constexpr int Pen_Colour_Slot = 2;   // Window_Placements slot of the window

// Creates the window at slot 2 into Pen_Colour_Window and, when it exists, its controls.
// Callers look at Pen_Colour_Window (and the menu also at Preferences_Window) first.
int OpenPenColourWindow();
int CreatePenColourControls();
int PaintPenColours(HDC dc);
int PenColourControlHandler(HDC dc, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PenColourWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The measurement pages' "Pen Colours": opens the window and updates the frame, or brings the
// open window to the top.
void ShowPenColours();

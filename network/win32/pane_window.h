// network/win32/pane_window.h — the window procedures of the nine channel panes, plain child
// windows of the layout windows. Win32 header.
#pragma once

#include <windows.h>

// Channel k's pane: paints its record, destroys itself on close and clears its Pane_Windows
// entry when destroyed. While Engine_Running is 1 it leaves every message to the default
// procedure, painting included.
LRESULT PaneWndProc(int channel, HWND pane, UINT message, WPARAM wparam, LPARAM lparam);

LRESULT CALLBACK PaneWndProc1(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc2(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc3(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc4(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc5(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc6(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc7(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc8(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PaneWndProc9(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);

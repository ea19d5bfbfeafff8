// driverdata/win32/hbt_editor.h — the driver-file editor: the MDI child "Editor_Child" that shows
// the current driver's measured curves and its Hilbert-Bode model, and the modeless dialog
// "TransferFunction" that edits the model's settings and runs it. Win32 header; UI thread.
// The handles Hbt_Editor_Window and Hbt_Dialog are with the frame's others in shell/win32/shell.h.
#pragma once

#include <windows.h>

constexpr int Hbt_Window_Slot = 0;   // Window_Placements slot of the window
constexpr int Hbt_Dialog_Slot = 1;   // and of the dialog's x and y

// Creates the window at slot 0 into Hbt_Editor_Window. The frame calls it only while the
// handle is 0. Returns 0.
int OpenHbtEditorWindow();
LRESULT CALLBACK HbtEditorWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Drawing on a device context of the window, for its client size Hbt_Plot_Width x
// Hbt_Plot_Height (a smaller one than the frame needs draws nothing). Each returns 0.
// Mode 0: the log-grid curves; mode 1: the linear-grid curves; both on a fresh frame.
int DrawHbtCurves(HDC dc, int mode);
// "Refresh": Curve_Kind back to 0, the frame, and the measured curves of the linear grid.
int DrawMeasuredCurves(HDC dc);
// The box, grid, out-of-range shading, zero-phase line, title and scales.
int DrawHbtPlotFrame(HDC dc);

INT_PTR CALLBACK HbtEditorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

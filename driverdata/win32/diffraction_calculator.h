// driverdata/win32/diffraction_calculator.h — the enclosure diffraction calculator: the modeless
// dialog "DiffractionCalculator" (driverdata/win32/diffraction_dialog.cpp), on which the baffle is
// drawn and Plot computes the curves, and the MDI child "Diffraction_Child"
// (driverdata/win32/diffraction_window.cpp) that shows them. Win32 header; all on the UI thread.
// Their handles, Diffraction_Dialog and Diffraction_Window, are in shell/win32/shell.h.
#pragma once

#include <windows.h>

constexpr int Diffraction_Dialog_Slot = 5;   // Window_Placements slot of the dialog
constexpr int Diffraction_Window_Slot = 4;   // and of the plot window

INT_PTR CALLBACK DiffractionCalculatorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Client size of the plot window from its last size message.
extern int Diffraction_Plot_Width;
extern int Diffraction_Plot_Height;

// Creates the plot window at slot 4 into Diffraction_Window. Callers look at it first.
int OpenDiffractionWindow();
LRESULT CALLBACK DiffractionWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Frame, grid and scales, then the curves; the context leaves with its objects restored.
int PaintDiffractionPlot(HDC dc);
// Every visible curve of Diffraction_Plot_Buffers with its legend (phases only with Show Phase).
int DrawDiffractionCurves(HDC dc);

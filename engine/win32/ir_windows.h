// engine/win32/ir_windows.h — the impulse-response window ("szChild_IR") and the impulse-response SPL
// window ("szChild_IR_SPL"), and the designers that draw into the first. Win32 header; all on
// the UI thread. The handles, Ir_Window and Ir_Spl_Window, are with the other MDI children in
// shell/win32/shell.h.
#pragma once

#include <windows.h>

constexpr int Ir_Window_Slot = 59;       // Window_Placements slot of the impulse-response window
constexpr int Ir_Spl_Window_Slot = 58;   // and of the SPL window

// Each creates its window at its slot into Ir_Window / Ir_Spl_Window; returns 0.
int OpenIrWindow();
int OpenIrSplWindow();
// Opens whichever of the two is not open.
int OpenMissingIrWindows();

LRESULT CALLBACK IrWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK IrSplWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Frame, grid and labels of the impulse-response window; with frameOnly 0 also the design of
// Ir_Output with the candidate window into Output_Fir_Table and its overlays. While playback
// runs only the frame is drawn: the design's transforms would share the workers' tables.
int DrawImpulseResponse(HDC dc, int frameOnly);
// The design of Ir_Summary_Output with its stored window, left in Kernel_Scratch.
int DesignIrWindow(HDC dc);
// The output's filter without phase linearisation, drawn under the linear-phase peak.
int DrawMinimumPhaseImpulse(HDC dc);

// The SPL window's frame, grid and labels, and one curve record (a candidate 0..48 or the
// summary 99) with its legend and phase; `flag` is not used.
int DrawIrSplFrame(HDC dc);
int DrawIrSplCurve(HDC dc, int curve, int flag);

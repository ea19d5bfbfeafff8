// network/win32/plot_window.h — the frequency-response plot window ("SPL_Plotting"), the painter of
// its chart and the Plot Control dialog ("Corvane_Plots"). Win32 header; all on the UI thread.
// The window's handle, Spl_Plot_Window, is with the other MDI children in shell/win32/shell.h.
#pragma once

#include <windows.h>

#include "shell/preferences.h"

constexpr int Spl_Plot_Slot = 7;   // Window_Placements slot of the plot window

// Client width and height of the plot window as its last size message gave them.
extern int Spl_Plot_Size[2];
// Plot_Control_Flags as they were when the Plot Control dialog opened; Cancel restores them.
extern int Plot_Control_Backup[Plot_Control_Count];
// dB per grid row of the chart.
extern const char Chart_Db_Step_Text[];

// Creates the plot window at slot 7 into Spl_Plot_Window. Callers look at Spl_Plot_Window first.
int OpenSplPlotWindow();
LRESULT CALLBACK SplPlotWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The whole chart on a paint's device context: frame, grid, scales, title, caption, channel
// name, then the curves. The context leaves with its previous pen, brush and font, opaque
// background and black text; nothing made for the paint outlives it.
int PaintFrequencyPlot(HDC dc);
// Every visible curve record with its legend entry; called by PaintFrequencyPlot.
int PlotFrequencyCurves(HDC dc);

// The yellow title box "SPL / Phase vs. Frequency" centred over a plot `width` pixels wide,
// outlined with `outline`, its text in the context's font.
void DrawPlotTitle(HDC dc, int width, HPEN outline);
// The pen of a curve record's trailer (network/chart.h: ChartPenOf; styles other than dotted
// and dashed draw solid), or null; the caller deletes it.
HPEN CreateCurvePen(const float* record);
// How many bins a curve plot draws: bins 0 .. 8 × Block_Frames, within the bin axis.
int DrawnBinCount();

// The modal dialog "Corvane_Plots": toggles Plot_Control_Flags at once; ends with 1 on Done
// and the close box, with 0 on Cancel after restoring the flags it found.
INT_PTR CALLBACK PlotControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// measure/win32/mls_freq_pages.h — the four pages of the MLS frequency-domain window: measured SPL
// and phase, the calibration curves, the post-processing buffers and the overlaid copies,
// all drawn by one plotter; pages 0..2 read out the curve under the mouse and copy a clicked
// curve into the overlay store. Win32 header; UI thread only.
#pragma once

#include <windows.h>

// Page types, as PaintMlsSplPlot and DrawMlsSplCurves take them.
constexpr int Mls_Page_Measured = 0;
constexpr int Mls_Page_Calibration = 1;
constexpr int Mls_Page_Post = 2;
constexpr int Mls_Page_Overlay = 3;

INT_PTR CALLBACK MlsSplPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK MlsCalPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK MlsPostPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK MlsOverlayPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Frame, grids, labels, title, shading and bin markers of page `type` for Mls_Spl_Size, then
// its curves. Rebuilds Screen_Frequency_Grid for the page width.
void PaintMlsSplPlot(HDC dc, int type);
void DrawMlsSplCurves(HDC dc, int type);

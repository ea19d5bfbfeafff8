// network/win32/pane_paint.h — painting channel k's pane from its Pane_Record: the sheet, raster,
// wires and glyphs, the element labels (which also store the node parameters [14] and [15]
// into the record), the node numbers and the title. Win32 header.
//
// One implementation serves the nine channels; the numbered names are the entry points the
// rest of the program calls. A channel without a record (the store not allocated) paints
// nothing.
#pragma once

#include <windows.h>

int PaintPane(int channel, HWND pane, HDC dc);
int DrawPaneNetwork(int channel, HWND pane, HDC dc);
int DrawPaneElementLabels(int channel, HDC dc);   // the number of elements it labelled
int DrawPaneNodeNumbers(int channel, HDC dc);

int PaintPane1(HWND pane, HDC dc);
int PaintPane2(HWND pane, HDC dc);
int PaintPane3(HWND pane, HDC dc);
int PaintPane4(HWND pane, HDC dc);
int PaintPane5(HWND pane, HDC dc);
int PaintPane6(HWND pane, HDC dc);
int PaintPane7(HWND pane, HDC dc);
int PaintPane8(HWND pane, HDC dc);
int PaintPane9(HWND pane, HDC dc);

int DrawPaneNetwork1(HWND pane, HDC dc);
int DrawPaneNetwork2(HWND pane, HDC dc);
int DrawPaneNetwork3(HWND pane, HDC dc);
int DrawPaneNetwork4(HWND pane, HDC dc);
int DrawPaneNetwork5(HWND pane, HDC dc);
int DrawPaneNetwork6(HWND pane, HDC dc);
int DrawPaneNetwork7(HWND pane, HDC dc);
int DrawPaneNetwork8(HWND pane, HDC dc);
int DrawPaneNetwork9(HWND pane, HDC dc);

int DrawPaneElementLabels1(HDC dc);
int DrawPaneElementLabels2(HDC dc);
int DrawPaneElementLabels3(HDC dc);
int DrawPaneElementLabels4(HDC dc);
int DrawPaneElementLabels5(HDC dc);
int DrawPaneElementLabels6(HDC dc);
int DrawPaneElementLabels7(HDC dc);
int DrawPaneElementLabels8(HDC dc);
int DrawPaneElementLabels9(HDC dc);

int DrawPaneNodeNumbers1(HDC dc);
int DrawPaneNodeNumbers2(HDC dc);
int DrawPaneNodeNumbers3(HDC dc);
int DrawPaneNodeNumbers4(HDC dc);
int DrawPaneNodeNumbers5(HDC dc);
int DrawPaneNodeNumbers6(HDC dc);
int DrawPaneNodeNumbers7(HDC dc);
int DrawPaneNodeNumbers8(HDC dc);
int DrawPaneNodeNumbers9(HDC dc);

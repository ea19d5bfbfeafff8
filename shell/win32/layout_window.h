// shell/win32/layout_window.h — the six system-configuration layout windows: MDI children that
// host the channel panes of one configuration in a grid of cells split by draggable bars.
// Win32 header.
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/layout_geometry.h"

LRESULT CALLBACK HomeTheatreLayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK StereoLayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK QuadroLayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Kzr52LayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Kzr72LayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Kzr22LayoutWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Openers: each asks the MDI client for its layout window at its placement slot and stores
// the new window (or 0) in its Layout_Windows entry. They do not look for an open one: the
// callers close every layout first, or repaint the open one. Each returns 0.
int OpenLayout(int layout);   // a Layout_Windows index, 0..5
int OpenHomeTheatreLayout();
int OpenStereoLayout();
int OpenQuadroLayout();
int OpenKzr52Layout();
int OpenKzr72Layout();
int OpenKzr22Layout();

// Opens the layout of a project's System_Config (4 and 5 both the 7.2 KZR one); any other
// value opens none. Returns the Layout_Windows index opened, or -1.
int OpenSystemLayout(int32_t systemConfig);

// The bar positions a layout class holds now (clamped at its last size message).
const Layout_Bars& CurrentLayoutBars(int layout);

// Creates an MDI child of `className` at its remembered placement `slot`; null without an MDI client.
HWND CreateMdiChildAtSlot(const char* className, const char* title, int slot);

// The placement rule for every MDI child, on its Window_Placements slot: call the first from
// WM_MOVE and the second from WM_SIZE before passing them on to DefMDIChildProc. The second
// returns false when it left the slot alone (a minimised window with Minimised_Size::Kept).
void KeepPlacementOnMove(int slot, LPARAM lparam);
bool KeepPlacementOnSize(HWND window, int slot, Minimised_Size minimised);

// The same for a modeless dialog, which keeps only its x and y: the dialog's client origin less
// its edge and caption, a corner beyond the frame's client area stored as 0.
void KeepDialogPlacementOnMove(int slot, LPARAM lparam);

// A paint of a child that draws all of its client area every time: the class brush erases it
// first, then `draw` paints on the paint's device context.
void PaintWholeClient(HWND window, int (*draw)(HDC dc));

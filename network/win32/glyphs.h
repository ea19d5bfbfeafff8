// network/win32/glyphs.h — drawing the diagram glyphs, the component palette, the move selection of
// the Work_Network, and the tool boxes of the System Design dialog. Win32 header.
//
// Glyphs draw at (x, y), the element's terminal 1, with the pen, brush and font the caller
// selected, except where a glyph selects a Gdi_Set member of its own; it gives each back
// before it ends. Every function returns 0.
#pragma once

#include <windows.h>

#include <cstdint>

// The filled glyph of kind 1..6 (panes, palette, highlights); other kinds draw nothing.
int DrawPaletteSymbol(int32_t kind, HDC dc, int x, int y);
// The outline glyph of kind 1..6, drawn by the editor in NOT-XOR mode; other kinds draw nothing.
int DrawDiagramSymbol(int32_t kind, HDC dc, int x, int y);

int DrawDriverGlyph(HDC dc, int x, int y);
int DrawInputTerminalGlyph(HDC dc, int x, int y);
int DrawFilterGlyph(HDC dc, int x, int y);
int DrawNodeGlyph(HDC dc, int x, int y);
int DrawGroundGlyph(HDC dc, int x, int y);
int DrawRoomEqGlyph(HDC dc, int x, int y);

int DrawDriverOutline(HDC dc, int x, int y);
int DrawInputTerminalOutline(HDC dc, int x, int y);
int DrawFilterOutline(HDC dc, int x, int y);
int DrawNodeOutline(HDC dc, int x, int y);
int DrawGroundOutline(HDC dc, int x, int y);
int DrawRoomEqOutline(HDC dc, int x, int y);

// The six palette cells with their glyphs, at the top-left corner of `dc`.
int DrawComponentPalette(HDC dc);

// The wires and the element of the Work_Network that a move drags: in Gdi_Pen_Dark_Green,
// or with the current pen.
int DrawMoveSelectionHighlighted(HDC dc);
int DrawMoveSelection(HDC dc);

// Mirrors Editor_Tool_Mode into the tool boxes of `dialog`; no dialog, no change.
int SetEditToolChecks(HWND dialog);

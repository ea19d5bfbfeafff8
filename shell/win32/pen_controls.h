// shell/win32/pen_controls.h — the Win32 half of the pen editor that the System-Wide Preferences
// and Pen Colours windows share: their child controls made from a table row, the colour bars
// and lists of one window, the pen rows and the end of every control message. Win32 header;
// UI thread only.
#pragma once

#include <windows.h>

#include "shell/pen_editor.h"
#include "shell/preferences_controls.h"

// One window's own bars and lists. Each window finds its own, so a message of one window
// never moves the controls of the other, even when both are open.
struct Pen_Editor_Controls {
    HWND bars[3];   // red, green, blue
    HWND thickness;
    HWND type;
};
Pen_Editor_Controls FindPenEditorControls(HWND window);

// Creates the child control of a table row: bars get the range 0..255 and Edit_Pen's
// component, fixed lists their rows. Returns the control (null when it failed).
HWND CreateTableControl(HWND parent, const Preference_Control& control);

// Where a window shows the pen editor: its bars' rows, where Edit_Pen's components are
// written, its pen rows, and which entries its bars may colour.
struct Pen_Editor_Layout {
    int valuesY[3];
    Pen_Row_Layout rows;
    Pen_Range coloured;
};

// The lists show Edit_Pen's thickness and type.
void SelectEditPenRows(const Pen_Editor_Controls& controls);
// The row of entry k: its swatch in the pen's colour (outlined with the context's pen) and
// its thickness and type ("%d   ").
void PaintPenRow(HDC dc, const Pen_Row_Layout& rows, int entry);
// Edit_Pen's red, green and blue at x 325 ("%d     ": the blanks wipe longer old values).
void PaintEditPenValues(HDC dc, const Pen_Editor_Layout& layout);

// What every control or scroll message of a pen window ends with: Edit_Pen reloaded from the
// selection, the bars and lists set to it, a scroll message applied to its bar, the colour
// written into the selected entries of the window's range with their rows redrawn, and the
// values written.
void FinishPenMessage(HDC dc, const Pen_Editor_Controls& controls, const Pen_Editor_Layout& layout, WPARAM wparam,
                      LPARAM lparam);

// A control or scroll message handed to `handler` with a device context of the window.
LRESULT HandleWithWindowDc(HWND window, int (*handler)(HDC dc, WPARAM wparam, LPARAM lparam), WPARAM wparam,
                           LPARAM lparam);

// Fills the client area with the button-face colour.
void EraseToButtonFace(HWND window, HDC dc, bool outlined);

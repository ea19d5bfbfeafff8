// platform/axis_label_paint.h — draws scale labels through the rule of platform/axis_labels.h,
// measuring each text in the font selected into the device context (text aligned top-left).
// Win32 header.
#pragma once

#include <windows.h>

#include "platform/axis_labels.h"

// Draws `text` with its top-left corner at (x, y) when its box keeps at least a blank's width
// clear of every label of `row`; returns whether it was drawn.
bool DrawAxisLabel(HDC dc, Axis_Label_Row& row, int x, int y, const char* text);
// Draws `text` in any case and keeps later labels of `row` clear of it.
void DrawAxisUnit(HDC dc, Axis_Label_Row& row, int x, int y, const char* text);

// Tests watch every label drawn through these two (box in client pixels of the DC's window).
using Axis_Label_Watcher = void (*)(HDC dc, const RECT& box, const char* text);
void SetAxisLabelWatcher(Axis_Label_Watcher watcher);

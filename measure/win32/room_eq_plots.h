// measure/win32/room_eq_plots.h — the curve painters behind the room equaliser's panes. The pane
// painters that call them (PlotRoomEqImpulse, PlotRoomEqSplPhase, PlotExcessGroupDelay) and
// DrawLocationMarks are declared with the dialog in measure/win32/room_eq_dialog.h. Win32 header.
#pragma once

#include <windows.h>

// Curves and legends of the impulse, level and excess-group-delay panes, each on a device
// context of its pane, which it gives back with the pen, brush and font it found.
void DrawRoomEqImpulseCurves(HDC dc);
void DrawRoomEqSplCurves(HDC dc);
void DrawExcessGroupDelayCurve(HDC dc);

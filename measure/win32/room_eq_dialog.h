// measure/win32/room_eq_dialog.h — the room equaliser dialog ("Room_EQ"), which a right click on a
// channel's room-EQ element opens: its procedure, its panes and the calls between it and the
// EQ computation and plots. Win32 header.
#pragma once

#include <windows.h>

#include "measure/room_eq.h"

INT_PTR CALLBACK RoomEqDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The dialog while it is open, else null. Room_Eq_Impulse_Pane is in measure/win32/measurement_run.h.
extern HWND Room_Eq_Dialog;
extern HWND Room_Eq_Spl_Pane;
extern HWND Room_Eq_Delay_Pane;
extern HWND Room_Eq_Meter;
extern HWND Room_Eq_Marks;

// Pane placement in dialog client pixels (left edges at x 0): the level pane's plot rows land
// on Room_Eq_Spl_Rows_Top..Bottom and the delay pane's on Room_Eq_Delay_Rows_Top..Bottom.
constexpr int Room_Eq_Impulse_Pane_Top = 0, Room_Eq_Impulse_Pane_Height = 196;
constexpr int Room_Eq_Spl_Pane_Top = 196, Room_Eq_Spl_Pane_Height = 355;
constexpr int Room_Eq_Delay_Pane_Top = 551, Room_Eq_Delay_Pane_Height = 200;

// Each draws its pane through a device context of the pane, got for the call and released
// after it; nothing when the dialog is closed.
void RedrawRoomEqImpulse();
void RedrawRoomEqSplPhase();
void RedrawExcessGroupDelay();
void RedrawLocationMarks();

// ---- Defined by the EQ computation and plots (measure/room_eq_compute*, room_eq_plots*) ----
// The recalculation: average, threshold cut, EQ and excess phases into entries 24..33, then
// the panes. `endOfMeasurement`: the wait cursor stays up (the measurement restores it).
void RecalculateRoomEq(bool endOfMeasurement);
// "Done": the EQ of the last recalculation into the element's correction.
void StoreRoomEqCorrection();
// The painters, each given a device context of its control.
void PlotRoomEqImpulse(HDC dc);
void PlotRoomEqSplPhase(HDC dc);
void PlotExcessGroupDelay(HDC dc);
void DrawLocationMarks(HDC dc);

// Command 10102: measures location Room_Eq_Location for channel Current_Pane, live or from a
// capture file, and stores it (measure/win32/room_eq_measure_run.cpp).
void MeasureRoomEqLocation(HWND dialog);
// The element row the dialog edits (Work_Element_Table[Current_Element]).
float* RoomEqElement();

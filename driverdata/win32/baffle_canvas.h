// driverdata/win32/baffle_canvas.h — painting the diffraction calculator's baffle canvas and its
// edge-profile sketch straight onto the static controls. The canvas keeps no picture: the
// dialog calls these again whenever the picture must be renewed. Win32 header.
#pragma once

#include <windows.h>

#include "driverdata/baffle_canvas_geometry.h"

// Lets the control paint its own face, then fills its client area with the "Dialogue Box
// Background" pen colour and sets the dot grid. Returns 0.
int ClearBaffleCanvas(HWND canvas);

// Over what is there: the outline of Baffle_Data with numbered node squares, drivers 1 and 2
// when placed (picture, label, the piston sample points of `pistonModel`, with the diameter of
// Current_Driver_Data), and the microphone. Returns 0.
int DrawBaffleScene(HWND canvas, int pistonModel);

// The first Baffle_Segment_Count elements of Edge_Elements: line, point-A and mid-point squares.
int DrawEdgeElements(HWND canvas);

// The "Baffle Edge" box for Edge_Type `edgeType`. Returns 0.
int DrawEdgeProfileSketch(HWND sketch, int edgeType);

// Projects and paints the picture band by band, rear first, with the pen selected in `dc`.
void DrawDriverPicture(HDC dc, const Driver_Picture& picture, float a, float b, float c, int cx, int cy, int viewer);

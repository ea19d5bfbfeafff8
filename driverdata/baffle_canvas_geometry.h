// driverdata/baffle_canvas_geometry.h — where the baffle canvas puts things: grid points as
// pixels, the outline, node squares, driver centres, piston sample points, the microphone,
// the edge elements, the perspective driver picture and the edge-profile sketch. Pure: the
// Win32 drawing (driverdata/win32/baffle_canvas.h) only hands these shapes to GDI.
//
// Grid point (x, y) is pixel (4x + 4, 468 − 4y). Every pixel coordinate is clamped to
// ±32,767 before it is truncated toward zero, so that a raster or a position read from a
// file cannot ask GDI for a picture wider than its coordinates hold.
#pragma once

#include <vector>

#include "driverdata/baffle.h"
#include "driverdata/diffraction.h"

struct Canvas_Point {
    int x, y;
};
struct Canvas_Rect {
    int left, top, right, bottom;
};
struct Canvas_Line {
    Canvas_Point from, to;
};

constexpr int Canvas_Pixel_Limit = 32767;
constexpr int Dot_Grid_Columns = Baffle_Grid_Max_X + 1;   // pixel columns 4, 8, ..., 408
constexpr int Dot_Grid_Rows = Baffle_Grid_Max_Y + 1;      // pixel rows 4, 8, ..., 468

// A floating pixel coordinate clamped and truncated toward zero (0 for NaN).
int CanvasPixel(float value);
// A node's pixel, in integer arithmetic wide enough for any node a file can hold.
Canvas_Point NodePixel(Baffle_Node node);
// A floating grid position's pixel: (trunc(4x + 4), trunc(468 − 4y)).
Canvas_Point GridPixel(float x, float y);

// The outline's lines, node 0 → 1 → ... and, when the closed flag is 2, 3 or 4, the closing
// line back to node 0 (which needs a node). A node count outside 0..63 draws at most 63 nodes.
int CanvasNodeCount(const Baffle_Record& baffle);
void OutlineLines(const Baffle_Record& baffle, std::vector<Canvas_Line>& lines);
// The square of node i and where its number is written.
Canvas_Rect NodeSquare(Baffle_Node node);
Canvas_Point NodeNumberAt(Baffle_Node node);

// The driver picture's scale: 1.2 times the driver's radius in canvas pixels,
// 1.2 · diameter / (0.5 · raster).
float DriverPictureScale(float diameterCm, float rasterCm);
// The squares of the piston sample points around a driver centre: the sweep's source points,
// drawn at 3.8 pixels per grid step.
void PistonSampleSquares(Canvas_Point centre, float diameterCm, float rasterCm, int pistonModel,
                         std::vector<Canvas_Rect>& squares);

// The microphone: a circle of radius 8 around (4mx + 4, 469 − 4my) and a vertical line.
struct Microphone_Shape {
    Canvas_Rect circle;
    Canvas_Line line;
};
Microphone_Shape MicrophoneShape(Baffle_Point mic);

// An edge element: its line, the square at point A and the square at its mid point.
struct Edge_Element_Shape {
    Canvas_Line line;
    Canvas_Rect startSquare, midSquare;
};
Edge_Element_Shape EdgeElementShape(const Edge_Element& element);

// The perspective driver picture: nine bands from the rear pole to the frame's front face,
// each two rings of 32 points (ring B point k made from ring A point k).
constexpr int Driver_Band_Count = 9;
constexpr int Driver_Ring_Point_Count = 32;
struct Driver_Picture_Point {
    float x, y, z;   // z: depth, growing away from the viewer
};
struct Driver_Picture {
    float Driver_Picture_Scale;                // S, the model unit
    int Driver_Ring_Points;                    // points per ring
    Driver_Picture_Point Driver_Picture_Bands[Driver_Band_Count][2 * Driver_Ring_Point_Count];
};
void BuildDriverPicture(float scale, Driver_Picture& picture);

// The quadrilaterals of one band rotated by the angles a, b, c (degrees) and projected for a
// viewer at `viewer` around the centre: quad i runs through ring A points i, i + 1 and ring
// B points i + 1, i.
struct Driver_Quad {
    Canvas_Point corner[4];
};
void ProjectDriverBand(const Driver_Picture& picture, int band, float a, float b, float c, Canvas_Point centre,
                       int viewer, Driver_Quad quads[Driver_Ring_Point_Count]);

// The edge-profile sketch for Edge_Type: profile lines, and for Round the quarter arc (box,
// start, end, drawn counter-clockwise); marks are short lines with a letter.
struct Edge_Profile_Mark {
    const char* letter;
    Canvas_Point at;
    Canvas_Line line;
};
struct Edge_Profile_Sketch {
    std::vector<Canvas_Point> profile[2];   // polylines in the blue pen
    bool hasArc;
    Canvas_Rect arcBox;
    Canvas_Point arcStart, arcEnd;
    std::vector<Edge_Profile_Mark> marks;
};
Edge_Profile_Sketch EdgeProfileSketch(int edgeType);

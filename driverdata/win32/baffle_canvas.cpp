// driverdata/win32/baffle_canvas.cpp — the GDI side of the baffle canvas: shapes from
// driverdata/baffle_canvas_geometry.h drawn with the shared drawing objects.
#include "driverdata/win32/baffle_canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driverdata/diffraction.h"
#include "driverdata/driverdata.h"
#include "platform/decimal_text.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"

namespace {

// The brushes of the canvas by colour: Gdi_Set names them by shade.
HBRUSH YellowBrush() { return Gdi_Brush_Yellow; }                      // 255, 255, 0
HBRUSH GreenBrush() { return Gdi_Led_Brushes[Gdi_Gradient_Steps - 1]; }  // 0, 228, 0
HBRUSH BlueBrush() { return Gdi_Blue_Brushes[3]; }                      // 0, 32, 255
HBRUSH LightGreyBrush() { return Gdi_Brush_Silver; }                    // 164, 164, 164
HBRUSH DarkGreyBrush() { return Gdi_Brush_Dark_Grey; }                  // 64, 64, 64
HBRUSH MiddleGreyBrush() { return Gdi_Brush_Grey; }                     // 128, 128, 128

// The control paints its own face first, so that nothing of an earlier picture is left.
void RepaintControl(HWND control) {
    // The TRUE asks for the background to be erased, and UpdateWindow makes the control handle its
    // WM_PAINT before returning. Without that second call the paint would arrive later and wipe
    // whatever the caller has drawn in the meantime.
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
}

// Outlined with the pen and filled with the brush the caller has selected, so a square hides the
// lines beneath it. GDI leaves out the right and bottom edges: left 10, right 16 covers columns 10
// to 15.
void Rect(HDC dc, const Canvas_Rect& r) { Rectangle(dc, r.left, r.top, r.right, r.bottom); }

void Line(HDC dc, const Canvas_Line& l) {
    MoveToEx(dc, l.from.x, l.from.y, nullptr);
    LineTo(dc, l.to.x, l.to.y);
}

void Text(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(strlen(text))); }

// `size` is the sizeof of the whole character array; the last place is held back for the
// terminator.
float ReadField(const char* text, size_t size) { return ReadDecimalFloat(text, size - 1); }

// The outline goes first so that the node squares cover the line ends. Gdi_Font_Small stays
// selected on return: DrawDriver writes its labels with it, and DrawBaffleScene puts the original
// font back.
void DrawNodes(HDC dc, const Baffle_Record& baffle) {
    std::vector<Canvas_Line> lines;
    OutlineLines(baffle, lines);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Black);
    for (const Canvas_Line& l : lines) Line(dc, l);
    SelectObject(dc, oldPen);

    HGDIOBJ oldBrush = SelectObject(dc, YellowBrush());
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, Gdi_Font_Small);
    for (int i = 0; i < CanvasNodeCount(baffle); ++i) {
        Rect(dc, NodeSquare(baffle.Baffle_Nodes[i]));
        char number[16];
        std::snprintf(number, sizeof number, "%d", i);
        const Canvas_Point at = NodeNumberAt(baffle.Baffle_Nodes[i]);
        Text(dc, at.x, at.y, number);
    }
    SelectObject(dc, oldBrush);
    SetBkMode(dc, OPAQUE);
}

// The slot position is in grid units and becomes a pixel through GridPixel. The picture is rebuilt
// on each call, because its scale depends on diameter and raster, and is projected with all three
// angles at zero. The blue sample squares come last so that the driver picture does not cover
// them.
void DrawDriver(HDC dc, const Baffle_Driver_Slot& slot, const char* label, float diameter, float raster, int pistonModel) {
    const Canvas_Point centre = GridPixel(slot.x, slot.y);
    Driver_Picture picture;
    BuildDriverPicture(DriverPictureScale(diameter, raster), picture);
    DrawDriverPicture(dc, picture, 0.0f, 0.0f, 0.0f, centre.x, centre.y, 620);
    Text(dc, centre.x + 4, centre.y, label);
    std::vector<Canvas_Rect> squares;
    PistonSampleSquares(centre, diameter, raster, pistonModel, squares);
    HGDIOBJ oldBrush = SelectObject(dc, BlueBrush());
    for (const Canvas_Rect& r : squares) Rect(dc, r);
    SelectObject(dc, oldBrush);
}

// Leaves Gdi_Font_System selected in the context; as with DrawNodes, the caller restores the font.
void DrawMicrophone(HDC dc, Baffle_Point mic) {
    SelectObject(dc, Gdi_Font_System);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Dark_Red);
    const Microphone_Shape shape = MicrophoneShape(mic);
    Ellipse(dc, shape.circle.left, shape.circle.top, shape.circle.right, shape.circle.bottom);
    Line(dc, shape.line);
    SelectObject(dc, oldPen);
}

}  // namespace

int ClearBaffleCanvas(HWND canvas) {
    RepaintControl(canvas);
    HDC dc = GetDC(canvas);
    RECT client;
    GetClientRect(canvas, &client);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Black);
    const Pen_Entry& pen = Curve_Pens[0];
    // Each component is cut to its low byte, so a stored 300 would count as 44.
    HBRUSH background = CreateSolidBrush(RGB(pen.red & 0xFF, pen.green & 0xFF, pen.blue & 0xFF));
    HGDIOBJ oldBrush = SelectObject(dc, background);
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    // The brush has to leave the context before it is deleted, since GDI does not delete an object
    // that is still selected.
    SelectObject(dc, oldBrush);
    DeleteObject(background);
    // Dots stand 4 pixels apart starting at (4, 4), so column 10 in row 5 lands on (44, 24). The
    // step equals the 4 pixels per grid unit of the dialog's mouse mapping; change one and the
    // other must follow.
    for (int row = 0; row < Dot_Grid_Rows; ++row)
        for (int column = 0; column < Dot_Grid_Columns; ++column) SetPixel(dc, 4 * column + 4, 4 * row + 4, RGB(0, 0, 0));
    SelectObject(dc, oldPen);
    ReleaseDC(canvas, dc);
    return 0;
}

int DrawBaffleScene(HWND canvas, int pistonModel) {
    const Baffle_Record& baffle = *Baffle_Data;
    HDC dc = GetDC(canvas);
    // The font is saved here because DrawNodes and DrawMicrophone each select their own and leave
    // it in place.
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    DrawNodes(dc, baffle);
    // Both numbers are parsed from the record's text at each drawing, so an edited field takes
    // effect with the next redraw and no cached value needs updating.
    const float diameter = ReadField(Current_Driver_Data->Diameter_Text, sizeof Current_Driver_Data->Diameter_Text);
    const float raster = ReadField(baffle.Baffle_Raster_Text, sizeof baffle.Baffle_Raster_Text);
    const char* labels[2] = {"1", "2"};
    for (int slot = 0; slot < 2; ++slot)
        if (baffle.Baffle_Driver_Slots[slot].placed == 1)
            DrawDriver(dc, baffle.Baffle_Driver_Slots[slot], labels[slot], diameter, raster, pistonModel);
    DrawMicrophone(dc, baffle.Baffle_Mic_Position);
    SelectObject(dc, oldFont);
    ReleaseDC(canvas, dc);
    return 0;
}

int DrawEdgeElements(HWND canvas) {
    // The clamp keeps the loops inside Edge_Elements: a negative count draws nothing, and one
    // above the capacity stops at the end of the table.
    const int count = std::clamp(Baffle_Segment_Count, 0, Edge_Table_Capacity);
    HDC dc = GetDC(canvas);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Blue_2);
    // Three passes instead of one: lines, then start squares, then mid-point squares. A single
    // pass would let the line of a later element run across the squares of an earlier one.
    for (int i = 0; i < count; ++i) Line(dc, EdgeElementShape(Edge_Elements[i]).line);
    SelectObject(dc, oldPen);
    HGDIOBJ oldBrush = SelectObject(dc, YellowBrush());
    for (int i = 0; i < count; ++i) Rect(dc, EdgeElementShape(Edge_Elements[i]).startSquare);
    // The returned brush is ignored on purpose: it is the yellow one, while `oldBrush` already
    // holds the brush to restore.
    SelectObject(dc, GreenBrush());
    for (int i = 0; i < count; ++i) Rect(dc, EdgeElementShape(Edge_Elements[i]).midSquare);
    SelectObject(dc, oldBrush);
    ReleaseDC(canvas, dc);
    return 0;
}

int DrawEdgeProfileSketch(HWND sketch, int edgeType) {
    RepaintControl(sketch);
    HDC dc = GetDC(sketch);
    RECT client;
    GetClientRect(sketch, &client);
    HGDIOBJ oldBrush = SelectObject(dc, YellowBrush());
    Rectangle(dc, client.left, client.top + 1, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_Small);
    SetBkMode(dc, TRANSPARENT);
    Text(dc, 40, 2, "Baffle Edge");

    const Edge_Profile_Sketch shape = EdgeProfileSketch(edgeType);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Blue_2);
    // A polyline of n points gives n - 1 segments. Starting at 1 also lets an empty or one-point
    // line draw nothing.
    for (const std::vector<Canvas_Point>& line : shape.profile)
        for (size_t i = 1; i < line.size(); ++i) Line(dc, {line[i - 1], line[i]});
    if (shape.hasArc) {
        // The start and end points alone leave two possible arcs in the box; the direction decides
        // which of them is drawn.
        SetArcDirection(dc, AD_COUNTERCLOCKWISE);
        Arc(dc, shape.arcBox.left, shape.arcBox.top, shape.arcBox.right, shape.arcBox.bottom, shape.arcStart.x,
            shape.arcStart.y, shape.arcEnd.x, shape.arcEnd.y);
    }
    SelectObject(dc, oldPen);
    // The marks follow the restoring of the pen, so their lines use the context's own pen and not
    // the blue one of the profile.
    for (const Edge_Profile_Mark& mark : shape.marks) {
        Text(dc, mark.at.x, mark.at.y, mark.letter);
        Line(dc, mark.line);
    }
    SetBkMode(dc, OPAQUE);
    SelectObject(dc, oldFont);
    ReleaseDC(sketch, dc);
    return 0;
}

void DrawDriverPicture(HDC dc, const Driver_Picture& picture, float a, float b, float c, int cx, int cy, int viewer) {
    // Indexed by band number, so the entries must stay in the order in which ProjectDriverBand
    // numbers the bands.
    const HBRUSH brushes[Driver_Band_Count] = {LightGreyBrush(), DarkGreyBrush(),   DarkGreyBrush(),
                                               LightGreyBrush(), MiddleGreyBrush(), LightGreyBrush(),
                                               LightGreyBrush(), LightGreyBrush(),  LightGreyBrush()};
    // Later bands paint over earlier ones; there is no depth test, so the order of this loop alone
    // decides what stays visible.
    for (int band = 0; band < Driver_Band_Count; ++band) {
        Driver_Quad quads[Driver_Ring_Point_Count];
        ProjectDriverBand(picture, band, a, b, c, {cx, cy}, viewer, quads);
        HGDIOBJ oldBrush = SelectObject(dc, brushes[band]);
        for (const Driver_Quad& q : quads) {
            POINT corners[4];
            for (int v = 0; v < 4; ++v) corners[v] = {q.corner[v].x, q.corner[v].y};
            Polygon(dc, corners, 4);
        }
        SelectObject(dc, oldBrush);
    }
}

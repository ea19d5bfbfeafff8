// network/glyph_shapes.h — the diagram glyphs of the six element kinds as lists of drawing
// steps, the component palette's cells and the tool boxes of the System Design dialog. Pure:
// no <windows.h>; network/win32/glyphs.cpp runs the steps on a device context.
//
// A glyph is drawn at (x, y), its element's terminal 1, and every step's points are offsets
// from there. Boxes are (left, top) - (right, bottom) with right and bottom exclusive, lines
// end before their last point, as the platform draws them.
#pragma once

#include <cstdint>

enum class Glyph_Op : uint8_t {
    Line,              // points 0 -> 1
    Polyline,          // points 0 -> 1 -> ... -> n-1
    Polygon,           // closed, filled with the current brush
    Ellipse,           // box in points 0 and 1
    Rectangle,         // box in points 0 and 1
    Round_Rect,        // box in points 0 and 1, corner width and height in point 2
    Text,              // `text` at point 0
    Select_Pen_Black,  // Gdi_Pen_Black until Restore_Pen
    Select_Brush_Cyan,
    Select_Brush_Silver,
    Select_Font_Label,
    Restore_Pen,       // the pen selected before the last Select_Pen_*
    Restore_Brush,
    Restore_Font,
    Transparent_Text,  // text background
    Opaque_Text,
};

struct Glyph_Point {
    int dx, dy;
    bool operator==(const Glyph_Point&) const = default;
};

constexpr int Max_Step_Points = 5;

struct Glyph_Step {
    Glyph_Op op;
    int pointCount;
    Glyph_Point points[Max_Step_Points];
    const char* text;
};

struct Glyph_Shape {
    const Glyph_Step* steps;
    int count;   // 0: the kind has no glyph
};

// The filled glyph of a kind (panes, palette, highlights) and its outline (the NOT-XOR
// previews of the pane editor). Kinds other than 1..6 have none.
Glyph_Shape FilledGlyph(int32_t kind);
Glyph_Shape OutlineGlyph(int32_t kind);

// Component palette: cell i is the box (0, 40 i) - (40, 40 i + 40) and offers kind i + 1,
// whose filled glyph stands at glyphAt in it.
constexpr int Palette_Cells = 6;
struct Palette_Cell {
    int32_t kind;
    int left, top, right, bottom;
    Glyph_Point glyphAt;
};
extern const Palette_Cell Component_Palette[Palette_Cells];

// The tool check boxes of the System Design dialog's "Diagram Editing " group.
struct Tool_Check {
    int controlId;
    int32_t tool;   // Editor_Tool_Mode that checks it
};
constexpr int Tool_Check_Count = 4;
extern const Tool_Check Tool_Checks[Tool_Check_Count];   // "Draw", "Move", "Wipe Comp", "Wipe Wire"

// The box checked for a tool, 0 when the tool has none.
int ToolCheckBox(int32_t tool);

// A position summed from stored coordinates and glyph offsets, clamped to the coordinate
// range GDI accepts (27 bits and a sign).
constexpr int64_t Gdi_Coordinate_Limit = (int64_t{1} << 27) - 1;
inline int GdiCoordinate(int64_t value) {
    if (value > Gdi_Coordinate_Limit) return static_cast<int>(Gdi_Coordinate_Limit);
    if (value < -Gdi_Coordinate_Limit) return static_cast<int>(-Gdi_Coordinate_Limit);
    return static_cast<int>(value);
}

// network/glyph_shapes.cpp — the glyphs, the palette and the tool boxes as data.
#include "network/glyph_shapes.h"

#include <iterator>

#include "network/network.h"

namespace {

using Op = Glyph_Op;

constexpr Glyph_Step Line(int x0, int y0, int x1, int y1) {
    return {Op::Line, 2, {{x0, y0}, {x1, y1}}, nullptr};
}
constexpr Glyph_Step Box(Op op, int left, int top, int right, int bottom) {
    return {op, 2, {{left, top}, {right, bottom}}, nullptr};
}
constexpr Glyph_Step Ellipse(int left, int top, int right, int bottom) {
    return Box(Op::Ellipse, left, top, right, bottom);
}
constexpr Glyph_Step RoundRect(int left, int top, int right, int bottom, int corner) {
    return {Op::Round_Rect, 3, {{left, top}, {right, bottom}, {corner, corner}}, nullptr};
}
constexpr Glyph_Step Text(int x, int y, const char* text) { return {Op::Text, 1, {{x, y}}, text}; }
constexpr Glyph_Step Do(Op op) { return {op, 0, {}, nullptr}; }

// Kind 1, terminal 2 at (x, y + 40): leads and terminal dots in the caller's pen, the body,
// cone and plate in black.
constexpr Glyph_Step Driver_Glyph[] = {
    Line(0, 0, 0, 10),
    Ellipse(-2, -2, 3, 3),
    Do(Op::Select_Pen_Black),
    Line(-5, 14, -5, 27),
    Line(4, 20, 12, 20),
    {Op::Polyline, 4, {{3, 15}, {12, 8}, {12, 32}, {3, 25}}, nullptr},
    Do(Op::Select_Brush_Silver),
    {Op::Polygon, 4, {{5, 14}, {12, 8}, {12, 20}, {5, 20}}, nullptr},
    {Op::Polygon, 4, {{5, 20}, {12, 20}, {12, 32}, {5, 27}}, nullptr},
    Do(Op::Restore_Brush),
    Box(Op::Rectangle, 12, 5, 15, 36),
    Do(Op::Select_Brush_Cyan),
    RoundRect(-4, 10, 5, 31, 4),
    Do(Op::Restore_Brush),
    Do(Op::Select_Brush_Silver),
    RoundRect(-2, 10, 3, 31, 2),
    Do(Op::Restore_Brush),
    Do(Op::Restore_Pen),
    Line(0, 30, 0, 40),
    Ellipse(-2, 38, 3, 43),
};

constexpr Glyph_Step Input_Terminal_Glyph[] = {
    Ellipse(-3, -3, 3, 3),
    Line(-3, 0, -7, 0),
    Ellipse(-12, -3, -6, 3),
};

// Kind 3, terminal 2 at (x + 40, y).
constexpr Glyph_Step Filter_Glyph[] = {
    Line(0, 0, 7, 0),
    Ellipse(-2, -2, 3, 3),
    Do(Op::Select_Pen_Black),
    Do(Op::Select_Brush_Cyan),
    RoundRect(6, -17, 33, 18, 5),
    Do(Op::Restore_Brush),
    Do(Op::Restore_Pen),
    Line(32, 0, 40, 0),
    Ellipse(37, -2, 42, 3),
    Do(Op::Transparent_Text),
    Text(9, -7, "Filt"),
    Do(Op::Opaque_Text),
};

constexpr Glyph_Step Node_Glyph[] = {
    Ellipse(-3, -3, 3, 3),
};

constexpr Glyph_Step Ground_Glyph[] = {
    Line(0, 0, 0, 13),
    Ellipse(-2, -2, 3, 3),
    Line(-5, 13, 5, 13),
    Line(-3, 15, 3, 15),
    Line(-1, 17, 2, 17),
};

// Kind 6, terminal 2 at (x + 40, y): a wider box than the filter's, with two lines of text.
constexpr Glyph_Step Room_Eq_Glyph[] = {
    Line(0, 0, 7, 0),
    Ellipse(-2, -2, 3, 3),
    Do(Op::Select_Pen_Black),
    Do(Op::Select_Brush_Cyan),
    RoundRect(5, -17, 36, 18, 5),
    Do(Op::Restore_Brush),
    Do(Op::Restore_Pen),
    Line(35, 0, 40, 0),
    Ellipse(37, -2, 42, 3),
    Do(Op::Select_Font_Label),
    Do(Op::Transparent_Text),
    Text(8, -12, "Room"),
    Do(Op::Restore_Font),
    Text(11, -2, "EQ"),
    Do(Op::Opaque_Text),
};

// Outlines have no pen, brush or font of their own: the editor draws them in NOT-XOR mode,
// and a second drawing at the same place takes the first away.
constexpr Glyph_Step Driver_Outline[] = {
    Line(0, 0, 0, 10),
    Ellipse(-2, -2, 3, 3),
    {Op::Polyline, 5, {{-3, 10}, {3, 10}, {3, 30}, {-3, 30}, {-3, 10}}, nullptr},
    Line(0, 30, 0, 40),
    Ellipse(-2, 38, 3, 43),
    {Op::Polyline, 4, {{3, 15}, {12, 8}, {12, 32}, {3, 25}}, nullptr},
};

// The terminal with the letters I and N stroked above it.
constexpr Glyph_Step Input_Terminal_Outline[] = {
    Ellipse(-3, -3, 3, 3),
    Line(-3, 0, -7, 0),
    Ellipse(-12, -3, -6, 3),
    Line(-12, -17, -12, -5),
    Line(-8, -12, -8, -5),
    Line(-2, -12, -2, -5),
    Line(-8, -12, -2, -5),
};

// Filters and the room equaliser share one outline.
constexpr Glyph_Step Two_Terminal_Box_Outline[] = {
    Line(0, 0, 7, 0),
    Ellipse(-2, -2, 3, 3),
    RoundRect(7, -17, 33, 18, 5),
    Line(32, 0, 40, 0),
    Ellipse(37, -2, 42, 3),
};

template <size_t N>
constexpr Glyph_Shape Shape(const Glyph_Step (&steps)[N]) {
    return {steps, static_cast<int>(N)};
}

}  // namespace

Glyph_Shape FilledGlyph(int32_t kind) {
    switch (kind) {
    case Kind_Output: return Shape(Driver_Glyph);
    case Kind_Input: return Shape(Input_Terminal_Glyph);
    case Kind_Filter: return Shape(Filter_Glyph);
    case Kind_Joint: return Shape(Node_Glyph);
    case Kind_Ground: return Shape(Ground_Glyph);
    case Kind_Room_Eq: return Shape(Room_Eq_Glyph);
    default: return {nullptr, 0};
    }
}

Glyph_Shape OutlineGlyph(int32_t kind) {
    switch (kind) {
    case Kind_Output: return Shape(Driver_Outline);
    case Kind_Input: return Shape(Input_Terminal_Outline);
    case Kind_Filter:
    case Kind_Room_Eq: return Shape(Two_Terminal_Box_Outline);
    case Kind_Joint: return Shape(Node_Glyph);
    case Kind_Ground: return Shape(Ground_Glyph);
    default: return {nullptr, 0};
    }
}

const Palette_Cell Component_Palette[Palette_Cells] = {
    {Kind_Output, 0, 0, 40, 40, {20, 0}},
    {Kind_Input, 0, 40, 40, 80, {20, 60}},
    {Kind_Filter, 0, 80, 40, 120, {0, 100}},
    {Kind_Joint, 0, 120, 40, 160, {20, 140}},
    {Kind_Ground, 0, 160, 40, 200, {20, 180}},
    {Kind_Room_Eq, 0, 200, 40, 240, {0, 220}},
};

const Tool_Check Tool_Checks[Tool_Check_Count] = {
    {1002, Tool_Draw},
    {1007, Tool_Move},
    {1008, Tool_Wipe_Comp},
    {1016, Tool_Wipe_Wire},
};

int ToolCheckBox(int32_t tool) {
    for (const Tool_Check& check : Tool_Checks)
        if (check.tool == tool) return check.controlId;
    return 0;
}

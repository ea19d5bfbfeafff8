// network/win32/glyphs.cpp — runs the glyph tables on a device context.
#include "network/win32/glyphs.h"

#include <cstring>

#include "network/glyph_shapes.h"
#include "network/network.h"
#include "network/pane_labels.h"
#include "shell/win32/gdi_set.h"

namespace {

// Plays tables of drawing steps on a device context. A public function picks the filled or outline
// table for an element kind, DrawShape walks its steps, and RunStep places each step's points
// relative to the caller's position and makes the matching GDI call. Pens, brushes and fonts
// chosen by steps are tracked in one Selections per glyph, so the caller's objects return at the
// end. The palette and the move selection are built from the same glyphs. Offsets are added in 64
// bits, so the sum cannot overflow before GdiCoordinate converts it.
POINT At(int x, int y, Glyph_Point offset) {
    return {GdiCoordinate(static_cast<int64_t>(x) + offset.dx), GdiCoordinate(static_cast<int64_t>(y) + offset.dy)};
}

// The objects a glyph replaced, given back when it restores them or at its end.
struct Selections {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
};

void Select(HDC dc, HGDIOBJ object, HGDIOBJ& saved) {
    HGDIOBJ previous = SelectObject(dc, object);
    // Only the first replaced object is kept. If a glyph selects the cyan brush and then the
    // silver one, the saved brush is still the caller's, not the cyan one.
    if (!saved) saved = previous;
}

void Restore(HDC dc, HGDIOBJ& saved) {
    if (saved) SelectObject(dc, saved);
    // Null marks nothing to give back, so a second Restore does nothing and a later Select can
    // save afresh.
    saved = nullptr;
}

void RunStep(HDC dc, const Glyph_Step& step, int x, int y, Selections& selections) {
    POINT p[Max_Step_Points];
    for (int i = 0; i < step.pointCount && i < Max_Step_Points; ++i) p[i] = At(x, y, step.points[i]);
    switch (step.op) {
    case Glyph_Op::Line:
        MoveToEx(dc, p[0].x, p[0].y, nullptr);
        LineTo(dc, p[1].x, p[1].y);
        break;
    case Glyph_Op::Polyline: Polyline(dc, p, step.pointCount); break;
    case Glyph_Op::Polygon: Polygon(dc, p, step.pointCount); break;
    // For ellipses and rectangles the two points are opposite corners of the bounding box; the
    // current brush fills the inside.
    case Glyph_Op::Ellipse: Ellipse(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
    case Glyph_Op::Rectangle: Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
    case Glyph_Op::Round_Rect:
        // The third point is the corner's size, not a position.
        RoundRect(dc, p[0].x, p[0].y, p[1].x, p[1].y, step.points[2].dx, step.points[2].dy);
        break;
    case Glyph_Op::Text:
        TextOutA(dc, p[0].x, p[0].y, step.text, static_cast<int>(std::strlen(step.text)));
        break;
    case Glyph_Op::Select_Pen_Black: Select(dc, Gdi_Pen_Black, selections.pen); break;
    case Glyph_Op::Select_Brush_Cyan: Select(dc, Gdi_Brush_Cyan, selections.brush); break;
    case Glyph_Op::Select_Brush_Silver: Select(dc, Gdi_Brush_Silver, selections.brush); break;
    case Glyph_Op::Select_Font_Label: Select(dc, Gdi_Font_Label, selections.font); break;
    case Glyph_Op::Restore_Pen: Restore(dc, selections.pen); break;
    case Glyph_Op::Restore_Brush: Restore(dc, selections.brush); break;
    case Glyph_Op::Restore_Font: Restore(dc, selections.font); break;
    // The background mode is not part of Selections: it stays as the last such step set it, even
    // after the glyph ends.
    case Glyph_Op::Transparent_Text: SetBkMode(dc, TRANSPARENT); break;
    case Glyph_Op::Opaque_Text: SetBkMode(dc, OPAQUE); break;
    }
}

int DrawShape(const Glyph_Shape& shape, HDC dc, int x, int y) {
    Selections selections;
    for (int i = 0; i < shape.count; ++i) RunStep(dc, shape.steps[i], x, y, selections);
    // Covers tables that end without their own restore steps; where those have run, the saved
    // handles are null and nothing happens.
    Restore(dc, selections.pen);
    Restore(dc, selections.brush);
    Restore(dc, selections.font);
    return 0;
}

// A wire runs across from its start to the end's x, then up or down to the end.
void DrawSelectionWire(HDC dc, const int32_t* wire) {
    const int x1 = GdiCoordinate(wire[Wire_X1]), y1 = GdiCoordinate(wire[Wire_Y1]);
    const int x2 = GdiCoordinate(wire[Wire_X2]), y2 = GdiCoordinate(wire[Wire_Y2]);
    // A wire from (10, 20) to (50, 80) goes across to (50, 20), then down to (50, 80).
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y1);
    LineTo(dc, x2, y2);
}

// With `pen` null the caller's pen draws.
int DrawSelection(HDC dc, HPEN pen) {
    const int wires = BoundedCount(Work_Wire_Count);
    for (int w = 0; w < wires; ++w) {
        // Wires take part with any positive move code, whereas elements below need a flag of
        // exactly 1.
        if (Work_Wires[w][Wire_Move_Code] <= 0) continue;
        // With no pen given, previous stays null and the restore below is skipped, leaving the
        // caller's pen selected throughout.
        HGDIOBJ previous = pen ? SelectObject(dc, pen) : nullptr;
        DrawSelectionWire(dc, Work_Wires[w]);
        if (previous) SelectObject(dc, previous);
    }
    const int elements = BoundedCount(Work_Element_Count);
    for (int e = 0; e < elements; ++e) {
        const int32_t* layout = Work_Element_Layout[e];
        if (layout[Layout_Move_Flag] != 1) continue;
        HGDIOBJ previous = pen ? SelectObject(dc, pen) : nullptr;
        DrawDiagramSymbol(layout[Layout_Kind], dc, layout[Layout_X1], layout[Layout_Y1]);
        if (previous) SelectObject(dc, previous);
    }
    return 0;
}

}  // namespace

int DrawPaletteSymbol(int32_t kind, HDC dc, int x, int y) { return DrawShape(FilledGlyph(kind), dc, x, y); }
int DrawDiagramSymbol(int32_t kind, HDC dc, int x, int y) { return DrawShape(OutlineGlyph(kind), dc, x, y); }

// These wrappers fix the kind for callers that want one symbol. The names differ from the kinds in
// places: a driver is Kind_Output and a node is Kind_Joint.
int DrawDriverGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Output, dc, x, y); }
int DrawInputTerminalGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Input, dc, x, y); }
int DrawFilterGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Filter, dc, x, y); }
int DrawNodeGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Joint, dc, x, y); }
int DrawGroundGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Ground, dc, x, y); }
int DrawRoomEqGlyph(HDC dc, int x, int y) { return DrawPaletteSymbol(Kind_Room_Eq, dc, x, y); }

int DrawDriverOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Output, dc, x, y); }
int DrawInputTerminalOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Input, dc, x, y); }
int DrawFilterOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Filter, dc, x, y); }
int DrawNodeOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Joint, dc, x, y); }
int DrawGroundOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Ground, dc, x, y); }
int DrawRoomEqOutline(HDC dc, int x, int y) { return DrawDiagramSymbol(Kind_Room_Eq, dc, x, y); }

int DrawComponentPalette(HDC dc) {
    HGDIOBJ previous = SelectObject(dc, Gdi_Pen_Black);
    // All cells are drawn before the first glyph, because Rectangle also fills its inside and
    // would cover any part of a glyph reaching into a neighbouring cell.
    for (const Palette_Cell& cell : Component_Palette) Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    for (const Palette_Cell& cell : Component_Palette)
        DrawPaletteSymbol(cell.kind, dc, cell.glyphAt.dx, cell.glyphAt.dy);
    SelectObject(dc, previous);
    return 0;
}

int DrawMoveSelectionHighlighted(HDC dc) { return DrawSelection(dc, Gdi_Pen_Dark_Green); }
int DrawMoveSelection(HDC dc) { return DrawSelection(dc, nullptr); }

int SetEditToolChecks(HWND dialog) {
    if (!dialog) return 0;
    // Every box is cleared first, so at most one ends up checked. A mode for which ToolCheckBox
    // gives 0 leaves them all clear.
    for (const Tool_Check& check : Tool_Checks) CheckDlgButton(dialog, check.controlId, BST_UNCHECKED);
    if (const int box = ToolCheckBox(Editor_Tool_Mode)) CheckDlgButton(dialog, box, BST_CHECKED);
    return 0;
}

// The glyph tables: which kinds have glyphs, the shared outline of filters and the room
// equaliser, selections that are always given back, the palette cells and the tool boxes.
#include <gtest/gtest.h>

#include <climits>

#include "network/glyph_shapes.h"
#include "network/network.h"

namespace {

// Compares op, point count and points in step order and stops at the first difference. A step's
// text isn't compared, so two Text steps at the same points count as equal whatever they say; the
// labels are checked on their own with EXPECT_STREQ.
bool SameSteps(const Glyph_Shape& a, const Glyph_Shape& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        const Glyph_Step& s = a.steps[i];
        const Glyph_Step& t = b.steps[i];
        if (s.op != t.op || s.pointCount != t.pointCount) return false;
        for (int p = 0; p < s.pointCount; ++p)
            if (!(s.points[p] == t.points[p])) return false;
    }
    return true;
}

// Returns the first step with this op, or nullptr if the shape has none. The pointer leads into
// the shape's steps and is used after the call that produced the shape, so those steps must live
// in storage that outlasts the shape itself.
const Glyph_Step* FindOp(const Glyph_Shape& shape, Glyph_Op op) {
    for (int i = 0; i < shape.count; ++i)
        if (shape.steps[i].op == op) return &shape.steps[i];
    return nullptr;
}

TEST(GlyphShapes, OnlyKindsOneToSixHaveGlyphs) {
    // 0 and 7 sit right beside the valid range 1 to 6. INT_MIN and INT_MAX would catch a range
    // check that does arithmetic first, since kind - 1 overflows for INT_MIN.
    for (int32_t kind : {0, 7, -1, 99, INT_MIN, INT_MAX}) {
        EXPECT_EQ(FilledGlyph(kind).count, 0) << kind;
        EXPECT_EQ(OutlineGlyph(kind).count, 0) << kind;
    }
    for (int32_t kind = 1; kind <= 6; ++kind) {
        EXPECT_GT(FilledGlyph(kind).count, 0) << kind;
        EXPECT_GT(OutlineGlyph(kind).count, 0) << kind;
    }
}

TEST(GlyphShapes, FilterAndRoomEqShareTheOutlineButNotTheFilledBox) {
    EXPECT_TRUE(SameSteps(OutlineGlyph(Kind_Filter), OutlineGlyph(Kind_Room_Eq)));
    const Glyph_Step* filterBox = FindOp(FilledGlyph(Kind_Filter), Glyph_Op::Round_Rect);
    const Glyph_Step* roomBox = FindOp(FilledGlyph(Kind_Room_Eq), Glyph_Op::Round_Rect);
    // Stops the test here if either box is absent, because the next lines read through both
    // pointers.
    ASSERT_TRUE(filterBox && roomBox);
    EXPECT_EQ(filterBox->points[1].dx - filterBox->points[0].dx, 27);
    EXPECT_EQ(roomBox->points[1].dx - roomBox->points[0].dx, 31);
    EXPECT_STREQ(FindOp(FilledGlyph(Kind_Filter), Glyph_Op::Text)->text, "Filt");
    EXPECT_STREQ(FindOp(FilledGlyph(Kind_Room_Eq), Glyph_Op::Text)->text, "Room");
}

TEST(GlyphShapes, JointAndGroundOutlinesAreTheirFilledGlyphs) {
    EXPECT_TRUE(SameSteps(OutlineGlyph(Kind_Joint), FilledGlyph(Kind_Joint)));
    EXPECT_TRUE(SameSteps(OutlineGlyph(Kind_Ground), FilledGlyph(Kind_Ground)));
}

// Every pen, brush or font a glyph selects is given back before it ends, and outlines
// select nothing: they are drawn with whatever the caller set up for the preview.
TEST(GlyphShapes, SelectionsAreBalancedAndOutlinesSelectNothing) {
    for (int32_t kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        // The first three count open selections; transparent is a flag, so a repeated
        // Transparent_Text is allowed and one Opaque_Text ends it.
        int pen = 0, brush = 0, font = 0, transparent = 0;
        const Glyph_Shape filled = FilledGlyph(kind);
        for (int i = 0; i < filled.count; ++i) {
            switch (filled.steps[i].op) {
            case Glyph_Op::Select_Pen_Black: ++pen; break;
            case Glyph_Op::Restore_Pen: --pen; break;
            case Glyph_Op::Select_Brush_Cyan:
            // Both brushes share one counter, so changing from cyan to silver takes a
            // Restore_Brush in between.
            case Glyph_Op::Select_Brush_Silver: ++brush; break;
            case Glyph_Op::Restore_Brush: --brush; break;
            case Glyph_Op::Select_Font_Label: ++font; break;
            case Glyph_Op::Restore_Font: --font; break;
            case Glyph_Op::Transparent_Text: transparent = 1; break;
            case Glyph_Op::Opaque_Text: transparent = 0; break;
            default: break;
            }
            // Checked after each step, so order matters and not just the totals: a Restore_Pen
            // ahead of its select gives -1, and a second select without a restore gives 2.
            ASSERT_GE(pen, 0);
            ASSERT_LE(pen, 1);
            ASSERT_LE(brush, 1);
            ASSERT_LE(font, 1);
        }
        // A selection still open after the last step adds 1 here, and so does transparent text
        // that was not switched back.
        EXPECT_EQ(pen + brush + font + transparent, 0);
        const Glyph_Shape outline = OutlineGlyph(kind);
        for (int i = 0; i < outline.count; ++i) {
            const Glyph_Op op = outline.steps[i].op;
            EXPECT_TRUE(op == Glyph_Op::Line || op == Glyph_Op::Polyline || op == Glyph_Op::Ellipse ||
                        op == Glyph_Op::Round_Rect)
                << "step " << i;
        }
    }
}

TEST(GlyphShapes, PaletteCellsOfferKindsOneToSixFromTheTop) {
    for (int i = 0; i < Palette_Cells; ++i) {
        const Palette_Cell& cell = Component_Palette[i];
        EXPECT_EQ(cell.kind, i + 1);
        EXPECT_EQ(cell.left, 0);
        EXPECT_EQ(cell.right, 40);
        // The cells stack without gaps, each bottom being the next top: cell 2 runs from 80 to
        // 120. The glyph's anchor may lie on the top edge but not on the bottom one, which belongs
        // to the next cell.
        EXPECT_EQ(cell.top, 40 * i);
        EXPECT_EQ(cell.bottom, 40 * i + 40);
        EXPECT_GE(cell.glyphAt.dy, cell.top);
        EXPECT_LT(cell.glyphAt.dy, cell.bottom);
    }
}

TEST(GlyphShapes, ToolBoxes) {
    EXPECT_EQ(ToolCheckBox(Tool_Draw), 1002);
    EXPECT_EQ(ToolCheckBox(Tool_Move), 1007);
    EXPECT_EQ(ToolCheckBox(Tool_Wipe_Comp), 1008);
    EXPECT_EQ(ToolCheckBox(Tool_Wipe_Wire), 1016);
    // Zero is the answer for a tool number without a check box, negative numbers included.
    for (int32_t tool : {0, 2, 3, 4, 7, 9, -1}) EXPECT_EQ(ToolCheckBox(tool), 0) << tool;
}

TEST(GlyphShapes, CoordinatesAreClampedToWhatGdiTakes) {
    EXPECT_EQ(GdiCoordinate(0), 0);
    EXPECT_EQ(GdiCoordinate(-5), -5);
    // The argument has to stay 64 bits wide until it is clamped. Cut to 32 bits first, INT_MAX +
    // 42 would wrap to INT_MIN + 41 and end up at the wrong limit.
    EXPECT_EQ(GdiCoordinate(int64_t{INT_MAX} + 42), Gdi_Coordinate_Limit);
    EXPECT_EQ(GdiCoordinate(int64_t{INT_MIN} - 1), -Gdi_Coordinate_Limit);
    EXPECT_EQ(GdiCoordinate(Gdi_Coordinate_Limit), Gdi_Coordinate_Limit);
}

}  // namespace

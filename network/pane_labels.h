// network/pane_labels.h — what a channel's pane shows, worked out from its Pane_Record: the
// title, the raster, which wires and glyphs are drawn, the text labels of every element, the
// node numbers, and the node parameters [14] and [15] that painting stores. Pure: no
// <windows.h>; the pane painter turns these lists into GDI calls.
//
// A record may come from a project file as it was saved, so nothing here trusts it: counts
// are taken as 0..32, every walk stops at 32 slots, names are read to 2,047 bytes whether
// terminated or not, parameters are compared as whole numbers (a fraction or NaN matches
// nothing) and positions are summed wide and clamped to what GDI takes.
#pragma once

#include <cstdint>

#include "network/glyph_shapes.h"
#include "driverdata/pane_record.h"

enum class Label_Font : uint8_t { Title, Label, Small };

struct Label_Colour {
    uint8_t r, g, b;
    bool operator==(const Label_Colour&) const = default;
};

// The room for a label: a driver name of 2,047 bytes, or any float in "%.3f" with its words.
constexpr int Label_Text_Size = Path_Text;
constexpr int Max_Element_Labels = 11;

struct Pane_Label {
    char text[Label_Text_Size];
    Label_Font font;
    Label_Colour colour;
    int x, y;
};

// The title painted at the bottom of pane k: fixed per channel, by Bass_Mode for the two
// subwoofer channels 5 and 7. Null when the pane has none (a Bass_Mode outside 0..3).
const char* PaneTitle(int channel, int32_t bassMode);

// A wire or element count as a walk may use it: 0..32.
int BoundedCount(int32_t count);

// The raster dots lie at (10 i, 10 j) for 1 <= i <= lastColumn and 1 <= j <= lastRow, so
// none falls on the border rows and columns of a client area right x bottom.
struct Raster_Grid {
    int lastColumn;
    int lastRow;
};
Raster_Grid RasterGrid(int right, int bottom);

// Elements at x 1000 or more keep their labels and node numbers but get no glyph.
bool ElementHasGlyph(const Pane_Record& record, int slot);

// The labels of the element in `slot`, relative to its terminal 1, in drawing order.
// Returns how many were written into `labels`; joints, grounds and unknown kinds have none.
int ElementLabels(const Pane_Record& record, int slot, Pane_Label labels[Max_Element_Labels]);

// The slots the label pass visits: from 0 while the kind is greater than 0, at most 32.
int LabelledSlotCount(const Pane_Record& record);

// Writes the node parameters of the label pass into the record: [14] of the first input
// terminal, [15] of every output element that shares a node with a ground (the others keep
// theirs).
void WritePaneNodeParams(Pane_Record& record);

struct Node_Number {
    int32_t node;
    int x, y;
};
constexpr int Max_Node_Numbers = 2 * Max_Elements;

// The node numbers to write: slot 0, then each next slot while its terminal-1 x is above 0,
// at most 32 slots; a terminal's node is written when it is 0 or more. Returns the count.
int PaneNodeNumbers(const Pane_Record& record, Node_Number numbers[Max_Node_Numbers]);

// shell/pen_editor.cpp — the shared curve-pen editor.
#include "shell/pen_editor.h"

#include <algorithm>

// Edits curve pens through one working pen and an array of selection flags. LoadEditPen fills the
// working pen from the selection; style and colour changes then go back to the entries whose flag
// is exactly 1. The functions work on the arrays passed in and draw nothing.
Pen_Entry Edit_Pen = {0, 0, 0, 1, 1};

int PenEntryOfCheckBox(int controlId) {
    for (int k = 0; k < Pen_Count; ++k)
        if (Pen_Check_Box_Ids[k] == controlId) return k;
    return -1;
}

int LoadEditPen(Pen_Entry& editPen, const int* selectFlags, const Pen_Entry* pens, Pen_Range range) {
    int loaded = -1;
    // The range is clipped to the table, so an oversized one cannot index outside it.
    for (int k = std::max(range.first, 0); k <= std::min(range.last, Pen_Count - 1); ++k) {
        if (selectFlags[k] != 1) continue;
        editPen = pens[k];
        loaded = k;
    }
    return loaded;
}

void SelectSinglePen(int* selectFlags, int entry) {
    for (int k = 0; k < Pen_Count; ++k) selectFlags[k] = k == entry ? 1 : 0;
}

void SetSelectedPenStyle(Pen_Entry& editPen, const int* selectFlags, Pen_Entry* pens, Pen_Style_Field field, int row) {
    // List rows count from 0, stored styles from 1: row 2 of the type list stores 3, dashed.
    const int value = row + 1;
    auto member = field == Pen_Style_Field::Thickness ? &Pen_Entry::thickness : &Pen_Entry::type;
    editPen.*member = value;
    for (int k = 0; k < Pen_Count; ++k)
        if (selectFlags[k] == 1) pens[k].*member = value;
}

int ScrolledColour(int value, int scrollCode, int thumbPosition) {
    switch (scrollCode) {
    case Scroll_Line_Left: value -= 1; break;
    case Scroll_Line_Right: value += 1; break;
    case Scroll_Page_Left: value -= 10; break;
    case Scroll_Page_Right: value += 10; break;
    case Scroll_Thumb_Position:
    case Scroll_Thumb_Track: value = thumbPosition; break;
    case Scroll_Left: value = 0; break;
    case Scroll_Right: value = Colour_Max; break;
    default: break;
    }
    // Steps may overshoot: 4 less a page of 10 is -6, which becomes 0.
    return std::clamp(value, 0, Colour_Max);
}

unsigned StoreEditColour(const Pen_Entry& editPen, const int* selectFlags, Pen_Entry* pens, Pen_Range range) {
    unsigned written = 0;
    for (int k = std::max(range.first, 0); k <= std::min(range.last, Pen_Count - 1); ++k) {
        if (selectFlags[k] != 1) continue;
        pens[k].red = editPen.red;
        pens[k].green = editPen.green;
        pens[k].blue = editPen.blue;
        // Writing entries 1 and 3 gives 2 + 8 = 10.
        written |= 1u << k;
    }
    return written;
}

Pen_Row PenRowOf(const Pen_Row_Layout& layout, int entry) {
    // With firstEntry 3 and top 10, entry 5 gets y 50 and a swatch from 54 to 64.
    const int y = layout.top + 20 * (entry - layout.firstEntry);
    return {y, 220, y + 4, 320, y + 14, 330, 370, y};
}

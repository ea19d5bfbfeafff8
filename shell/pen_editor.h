// shell/pen_editor.h — the curve-pen editor that the System-Wide Preferences and Pen Colours
// windows share: one pen being edited, the selection of the pen it belongs to, and what the
// colour bars and the thickness and type lists do to both. Pure.
#pragma once

#include "shell/preferences.h"

// The pen being edited: loaded from the selected Curve_Pens entry, written back into it.
// Starts black, 1 pixel, solid.
extern Pen_Entry Edit_Pen;

// The check box of each Curve_Pens entry, in entry order, and the label it shows.
constexpr int Pen_Check_Box_Ids[Pen_Count] = {10008, 10009, 10010, 10011, 10012, 10013, 10014,
                                               10015, 10016, 10017, 10018, 10019, 10020, 10021,
                                               10022, 10038, 10039, 10040, 10041};
inline constexpr const char* Pen_Labels[Pen_Count] = {
    "Dialogue Box Background", "Filter SPL Curve",       "Driver SPL Curve",
    "HBT SPL Curve",           "SPL Corrected Curve",    "Filter Phase Curve",
    "Driver Phase Curve",      "HBT Phase Curve",        "Phase Corrected Curve",
    "System SPL Corrected",    "System Phase Corrected", "HBT + Filter SPL Curve",
    "Equalized Room SPL",      "Room EQ Curve SPL",      "Room EQ Phase",
    "HBT + Filter Phase Curve", "Excess Group Delay",    "MLS In",
    "MLS Ref",
};

// The colour bars, the thickness list and the type list (the same ids in both windows).
constexpr int Pen_Red_Bar_Id = 10005;
constexpr int Pen_Green_Bar_Id = 10006;
constexpr int Pen_Blue_Bar_Id = 10007;
constexpr int Pen_Thickness_List_Id = 10036;
constexpr int Pen_Type_List_Id = 10037;
inline constexpr const char* Pen_Thickness_Items[4] = {"1 = 1 pixel", "2 = 2 pixels", "3 = 3 pixels", "4 = 4 pixels"};
inline constexpr const char* Pen_Type_Items[3] = {"1 = Solid", "2 = Dotted", "3 = Dashed"};

// The Curve_Pens entry whose check box has this id, or -1.
int PenEntryOfCheckBox(int controlId);

// The entries first..last (within 0..Pen_Count - 1) that a window works on.
struct Pen_Range {
    int first, last;
};
constexpr Pen_Range All_Pens{0, Pen_Count - 1};

// Copies every selected entry of `range` into `editPen` in ascending order, so the last
// selected wins; with none selected `editPen` keeps its values. Returns the entry loaded
// last, or -1.
int LoadEditPen(Pen_Entry& editPen, const int* selectFlags, const Pen_Entry* pens, Pen_Range range);

// Leaves exactly `entry` selected among all Pen_Count flags.
void SelectSinglePen(int* selectFlags, int entry);

// A thickness or type list row taken: row + 1 into `editPen` and into every selected entry
// of all Pen_Count (whichever window asks).
enum class Pen_Style_Field { Thickness, Type };
void SetSelectedPenStyle(Pen_Entry& editPen, const int* selectFlags, Pen_Entry* pens, Pen_Style_Field field, int row);

// The bar codes as the window system numbers them.
enum Pen_Scroll_Code {
    Scroll_Line_Left = 0,
    Scroll_Line_Right = 1,
    Scroll_Page_Left = 2,
    Scroll_Page_Right = 3,
    Scroll_Thumb_Position = 4,
    Scroll_Thumb_Track = 5,
    Scroll_Left = 6,
    Scroll_Right = 7,
    Scroll_End = 8,
};
constexpr int Colour_Max = 255;

// A colour component moved by one scroll message of its bar: lines by 1, pages by 10, the
// thumb to `thumbPosition`, the ends to 0 and 255, anything else unchanged; clamped to 0..255.
int ScrolledColour(int value, int scrollCode, int thumbPosition);

// Edit_Pen's red, green and blue into every selected entry of `range`. Returns a bit per
// entry written (bit k for entry k), so the caller repaints exactly those rows.
unsigned StoreEditColour(const Pen_Entry& editPen, const int* selectFlags, Pen_Entry* pens, Pen_Range range);

// The drawn colour of a pen component: its low byte, whatever the file held.
inline int ColourByte(int component) { return component & 0xFF; }

// Where a window paints the row of pen entry k: the check box at (10, top + 20·(k − first)),
// the swatch from x 220 to 320 four pixels below that to fourteen below, the thickness at
// x 330 and the type at x 370.
struct Pen_Row_Layout {
    int firstEntry;
    int top;
};
struct Pen_Row {
    int checkBoxY;
    int swatchLeft, swatchTop, swatchRight, swatchBottom;
    int thicknessX, typeX, textY;
};
Pen_Row PenRowOf(const Pen_Row_Layout& layout, int entry);

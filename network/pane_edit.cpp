// network/pane_edit.cpp — mouse edits of the Work_Network.
//
// Coordinates in the tables are pixels on the 10-pixel raster. Walks over elements and wires
// stop at the counts, which a load keeps within 0..32; appends stop at 32.
#include "network/pane_edit.h"

#include <algorithm>
#include <cstring>

#include "network/connectivity.h"
#include "network/network.h"

namespace {

// Turns mouse actions in a pane into changes of the element and wire tables. Placing and wiring
// append at the counts; wiping closes the gap, so later slot and wire numbers shift down. A move
// spans several calls that share marks kept in the tables: SelectForMove sets them, PlaceSelection
// follows them, and FinishMove places a last time and clears them. A wire belongs to an element
// only by having an end on exactly the same point as a terminal. Finished wires, moves and wipes
// rebuild the nodes; placing an element does not.
struct Point {
    int32_t x, y;
    bool operator==(const Point&) const = default;
};

Point Terminal1(int slot) { return {Work_Element_Layout[slot][Layout_X1], Work_Element_Layout[slot][Layout_Y1]}; }
Point Terminal2(int slot) { return {Work_Element_Layout[slot][Layout_X2], Work_Element_Layout[slot][Layout_Y2]}; }
Point Terminal3(int slot) { return {Work_Element_Layout[slot][Layout_X3], Work_Element_Layout[slot][Layout_Y3]}; }
Point WireStart(int wire) { return {Work_Wires[wire][Wire_X1], Work_Wires[wire][Wire_Y1]}; }
Point WireEnd(int wire) { return {Work_Wires[wire][Wire_X2], Work_Wires[wire][Wire_Y2]}; }

bool Between(int32_t v, int32_t a, int32_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Terminal 2 of an element of `kind` whose terminal 1 is at t1.
Point SecondTerminal(int32_t kind, Point t1) {
    if (kind == Kind_Filter || kind == Kind_Room_Eq) return {t1.x + 40, t1.y};
    if (kind == Kind_Output) return {t1.x, t1.y + 40};
    // One-point kinds get terminal 2 on top of terminal 1, so code that tests both terminals needs
    // no special case.
    return t1;
}

// Looks past the count as well, so a kind left behind in an unused slot would still be found;
// RemoveElement therefore has to leave kind 0 in the top slot.
bool AnySlotHasKind(int32_t kind) {
    for (int slot = 0; slot < Max_Elements; ++slot)
        if (Work_Element_Layout[slot][Layout_Kind] == kind) return true;
    return false;
}

// Every slot, used or not, takes part: an empty slot's terminals are (0, 0), so nothing with a
// terminal there can be placed.
bool OnAnyTerminal(Point p) {
    for (int slot = 0; slot < Max_Elements; ++slot)
        if (Terminal1(slot) == p || Terminal2(slot) == p || Terminal3(slot) == p) return true;
    return false;
}

// Returns the warning text, or null when the element may be placed. Only two-terminal kinds are
// tested for overlap, and only at their end points: a filter at (100, 60) is refused for a
// terminal on (100, 60) or (140, 60), not for one on (120, 60).
const char* PlacementRefusal(int32_t kind, Point t1, Point t2) {
    if (kind == Kind_Input && AnySlotHasKind(Kind_Input)) return "Input Node Exists";
    if (kind == Kind_Room_Eq && AnySlotHasKind(Kind_Room_Eq)) return "Room EQ Exists";
    const bool twoTerminals = kind == Kind_Filter || kind == Kind_Room_Eq || kind == Kind_Output;
    if (twoTerminals && (OnAnyTerminal(t1) || OnAnyTerminal(t2))) return "Overlapped Terminal Detected";
    return nullptr;
}

// Direction counts: (0, 0) to (40, 40) bends at (40, 0), while the reverse bends at (0, 40), so
// the two are different wires.
bool WireExists(Point start, Point end) {
    for (int wire = 0; wire < Max_Wires; ++wire)
        if (WireStart(wire) == start && WireEnd(wire) == end) return true;
    return false;
}

// Wires above `wire` move down one place; the top slot is emptied.
void RemoveWire(int wire) {
    // Source and destination overlap, hence memmove. Removing wire 3 of 32 moves the 28 rows
    // 4..31.
    std::memmove(Work_Wires[wire], Work_Wires[wire + 1], sizeof(Work_Wires[0]) * (Max_Wires - 1 - wire));
    std::memset(Work_Wires[Max_Wires - 1], 0, sizeof(Work_Wires[0]));
    if (Work_Wire_Count > 0) --Work_Wire_Count;
}

// Terminates because each restart follows a removal, which lowers the count by one.
void RemoveWiresAttachedTo(int slot) {
    for (int wire = 0; wire < Work_Wire_Count;) {
        if (WireAttached(wire, slot)) {
            RemoveWire(wire);
            wire = 0;   // the later wires moved down: look again from the first
        } else {
            ++wire;
        }
    }
}

// Taking the table by reference keeps its row type, so sizeof(table[0]) is one whole slot whatever
// the table holds. Rows are copied as bytes and must be trivially copyable.
template <typename Table>
void ShiftSlotsDown(Table& table, int slot) {
    std::memmove(&table[slot], &table[slot + 1], sizeof(table[0]) * (Max_Elements - 1 - slot));
}

// Every per-slot table moves with the element, so the slot that fills the gap keeps its
// parameters, driver and correction. The top slot keeps what it held, marked empty.
void RemoveElement(int slot) {
    ShiftSlotsDown(Work_Element_Table, slot);
    ShiftSlotsDown(Work_Element_Layout, slot);
    ShiftSlotsDown(Element_Driver_Names, slot);
    ShiftSlotsDown(Element_Driver_Paths, slot);
    ShiftSlotsDown(Element_Correction, slot);
    ShiftSlotsDown(Element_Driver_Response, slot);
    Work_Element_Layout[Max_Elements - 1][Layout_Kind] = 0;
    if (Work_Element_Count > 0) --Work_Element_Count;
}

// The mark in the layout table is the only record of the selection; -1 means no move is under way.
int SelectedSlot() {
    for (int slot = 0; slot < Max_Elements; ++slot)
        if (Work_Element_Layout[slot][Layout_Move_Flag] == 1) return slot;
    return -1;
}

// On the segment from terminal 1 to terminal 2, which runs right or down.
bool IsUnder(int slot, int x, int y) {
    // There is no tolerance: for a filter from (100, 60) to (140, 60), the point (120, 60) hits
    // and (120, 61) misses. A one-point element is hit only on its exact pixel.
    const Point t1 = Terminal1(slot), t2 = Terminal2(slot);
    if (y == t1.y && y == t2.y && t1.x <= x && x <= t2.x) return true;
    return x == t1.x && x == t2.x && t1.y <= y && y <= t2.y;
}

// No warning and both flags set. Edits that are turned away return it too, so it does not prove
// that a table changed.
constexpr Pane_Edit Saved = {nullptr, true, true};

}  // namespace

// Where elements overlap, the lowest slot wins.
int ElementUnder(int x, int y) {
    for (int slot = 0; slot < Work_Element_Count && slot < Max_Elements; ++slot)
        if (IsUnder(slot, x, y)) return slot;
    return -1;
}

bool WireUnder(int wire, int x, int y) {
    const Point start = WireStart(wire), end = WireEnd(wire);
    // Between takes its limits in either order, since a wire may run left or up.
    if (y == start.y && Between(x, start.x, end.x)) return true;
    return (x == start.x || x == end.x) && Between(y, start.y, end.y);
}

// Only the wire's ends count; a wire that merely passes through a terminal is not attached.
bool WireAttached(int wire, int slot) {
    const Point t1 = Terminal1(slot), t2 = Terminal2(slot);
    const Point start = WireStart(wire), end = WireEnd(wire);
    return start == t1 || start == t2 || end == t1 || end == t2;
}

Pane_Edit PlaceElement(int32_t kind, int gx, int gy) {
    Pane_Edit edit = Saved;
    if (kind < Kind_Output || kind > Kind_Room_Eq) return edit;
    const Point t1 = {10 * gx, 10 * gy};
    const Point t2 = SecondTerminal(kind, t1);
    // The assignment is intended: a refusal text stays in the result, and null lets the placing go
    // on.
    if ((edit.warning = PlacementRefusal(kind, t1, t2))) return edit;
    if (Work_Element_Count >= Max_Elements) return edit;   // the table is full

    // The count is also the first free slot, which holds only while the used slots stay packed
    // from 0.
    int32_t* layout = Work_Element_Layout[Work_Element_Count];
    layout[Layout_X1] = t1.x;
    layout[Layout_Y1] = t1.y;
    layout[Layout_X2] = t2.x;
    layout[Layout_Y2] = t2.y;
    layout[Layout_Kind] = kind;
    ++Work_Element_Count;
    return edit;
}

Pane_Edit FinishWire(int startGx, int startGy, int endGx, int endGy) {
    // Raster units become pixels: (12, 6) is (120, 60).
    const Point start = {10 * startGx, 10 * startGy}, end = {10 * endGx, 10 * endGy};
    if (start == end || WireExists(start, end)) return Saved;
    if (!PointsAreTerminals(start.x, start.y, end.x, end.y)) return Saved;
    if (Work_Wire_Count >= Max_Wires) return Saved;   // the table is full

    int32_t* wire = Work_Wires[Work_Wire_Count];
    wire[Wire_X1] = start.x;
    wire[Wire_Y1] = start.y;
    wire[Wire_X2] = end.x;
    wire[Wire_Y2] = end.y;
    ++Work_Wire_Count;
    RebuildNetworkNodes();   // its warnings leave the wire where it is
    return Saved;
}

// Clears whole tables, not just up to the counts, because SelectedSlot and PlaceSelection also
// walk every row and would act on a stale mark.
void ClearMoveMarks() {
    for (auto& layout : Work_Element_Layout) layout[Layout_Move_Flag] = 0;
    for (auto& wire : Work_Wires) wire[Wire_Move_Code] = 0;
}

// Old marks go first, so at most one element is ever selected, and a miss leaves none.
int SelectForMove(int x, int y) {
    ClearMoveMarks();
    const int slot = ElementUnder(x, y);
    if (slot < 0) return -1;
    Work_Element_Layout[slot][Layout_Move_Flag] = 1;
    const Point t1 = Terminal1(slot), t2 = Terminal2(slot);
    // In this order, a later match winning: a point element's wires come out 3 and 4.
    for (int wire = 0; wire < Work_Wire_Count; ++wire) {
        int32_t& code = Work_Wires[wire][Wire_Move_Code];
        if (WireStart(wire) == t1) code = 1;
        if (WireEnd(wire) == t1) code = 2;
        if (WireStart(wire) == t2) code = 3;
        if (WireEnd(wire) == t2) code = 4;
    }
    return slot;
}

// (x, y) is the new position of terminal 1, not an offset, so repeated calls during a drag do not
// add up. Terminal 2 is worked out afresh from the kind.
void PlaceSelection(int x, int y) {
    const int slot = SelectedSlot();
    if (slot < 0) return;
    int32_t* layout = Work_Element_Layout[slot];
    const Point t1 = {x, y};
    const Point t2 = SecondTerminal(layout[Layout_Kind], t1);
    layout[Layout_X1] = t1.x;
    layout[Layout_Y1] = t1.y;
    layout[Layout_X2] = t2.x;
    layout[Layout_Y2] = t2.y;
    for (auto& wire : Work_Wires) {
        // Only the marked end follows; the other stays put and the wire stretches. With a filter
        // placed at (200, 80), code 4 sets the wire's end to (240, 80).
        switch (wire[Wire_Move_Code]) {
        case 1: wire[Wire_X1] = t1.x, wire[Wire_Y1] = t1.y; break;
        case 2: wire[Wire_X2] = t1.x, wire[Wire_Y2] = t1.y; break;
        case 3: wire[Wire_X1] = t2.x, wire[Wire_Y1] = t2.y; break;
        case 4: wire[Wire_X2] = t2.x, wire[Wire_Y2] = t2.y; break;
        }
    }
}

Pane_Edit FinishMove(int x, int y) {
    if (SelectedSlot() < 0) return {};
    PlaceSelection(SnapPixel(x), SnapPixel(y));
    // The marks must outlast PlaceSelection, which finds the element and its wires through them.
    // The rebuild comes last so that it works on the final coordinates.
    ClearMoveMarks();
    RebuildNetworkNodes();
    return Saved;
}

// A default Pane_Edit comes back when no wire is hit, Saved once one has been removed.
Pane_Edit WipeWiresAt(int x, int y) {
    Pane_Edit edit;
    for (int wire = 0; wire < Work_Wire_Count; ++wire) {
        if (!WireUnder(wire, x, y)) continue;
        RemoveWire(wire);
        RebuildNetworkNodes();
        edit = Saved;
    }
    return edit;
}

Pane_Edit WipeElementsAt(int x, int y) {
    Pane_Edit edit;
    for (int slot = 0; slot < Work_Element_Count && slot < Max_Elements; ++slot) {
        if (!IsUnder(slot, x, y)) continue;
        // The wires must go first: they are found through this slot's terminals, which
        // RemoveElement overwrites with the next element's.
        RemoveWiresAttachedTo(slot);
        RemoveElement(slot);
        RebuildNetworkNodes();
        edit = Saved;
    }
    return edit;
}

void ToggleElementFlag(int slot) {
    if (slot < 0 || slot >= Max_Elements) return;
    const int32_t kind = Work_Element_Layout[slot][Layout_Kind];
    // The column depends on the kind because columns are shared: 7 is the include flag of an
    // output but the driver choice of a room equaliser. Kinds without a flag leave -1 and nothing
    // changes.
    int flag = -1;
    if (kind == Kind_Filter || kind == Kind_Room_Eq) flag = Param_Bypass;
    if (kind == Kind_Output) flag = Param_Include;
    if (flag < 0) return;
    float& value = Work_Element_Table[slot][flag];
    // Anything but exactly 1.0 counts as off, so a stored 0.5 becomes 1.0 first and 0.0 on the
    // next toggle.
    value = value == 1.0f ? 0.0f : 1.0f;
}

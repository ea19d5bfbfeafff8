// network/pane_edit.h — the edits that the mouse makes to the Work_Network in a channel pane:
// placing elements, drawing and wiping wires, moving and wiping elements, the double-click
// toggle. Pure: no <windows.h>; the pane window turns each outcome into a warning box, a
// save of its channel and a repaint.
#pragma once

#include <cstdint>

// Mouse positions arrive as unsigned words; the editor works on a 10-pixel raster.
constexpr int SnapPixel(int v) { return (v + 5) / 10 * 10; }  // nearest raster point, pixels
constexpr int GridPoint(int v) { return (v + 5) / 10; }        // nearest raster point, raster units

// What the pane does after an edit.
struct Pane_Edit {
    const char* warning = nullptr;  // text of a warning box owned by the pane, or none
    bool save = false;              // store the Work_Network into the pane's record
    bool repaint = false;           // repaint the pane
};

// Hit rules on snapped pixel points.
// The first element slot below Work_Element_Count with P on the segment between its
// terminals (a point element only at its point); -1 for none.
int ElementUnder(int x, int y);
// P on the wire's horizontal leg, or on either end's vertical line between the two ends'
// y values: the start's x counts too, although the wire has no leg there.
bool WireUnder(int wire, int x, int y);
// The wire's start or end is exactly terminal 1 or 2 of the element slot.
bool WireAttached(int wire, int slot);

// Places a palette element of `kind` with terminal 1 at grid point (gx, gy). A second input
// or room equaliser, or a terminal on any slot's terminal, is refused with its warning; a kind
// outside 1..6 or a full table places nothing without a word. Nodes are not rebuilt. The
// pane saves and repaints whatever happened.
Pane_Edit PlaceElement(int32_t kind, int gx, int gy);

// Appends the wire between two grid points unless it has no length, is already there in the
// same direction, has an end off every terminal, or the table is full; after an append the
// nodes are rebuilt. The pane saves and repaints whatever happened.
Pane_Edit FinishWire(int startGx, int startGy, int endGx, int endGy);

// Move tool. Clears every slot's move flag and every wire's move code.
void ClearMoveMarks();
// Clears the marks, then selects the element under the snapped point with its move flag and
// gives each wire the code of the terminal it ends on. Returns the slot, or -1.
int SelectForMove(int x, int y);
// Puts the selected element's terminal 1 at (x, y) and drags the marked wire ends along.
void PlaceSelection(int x, int y);
// Drops the selection at the snapped point, clears the marks and rebuilds the nodes; without
// a selection nothing changes.
Pane_Edit FinishMove(int x, int y);

// Double clicks at a snapped point.
// Removes every wire under the point (a wire that moves down into the slot just emptied is not
// tested again in this pass), rebuilding the nodes after each.
Pane_Edit WipeWiresAt(int x, int y);
// Removes every element under the point with its attached wires, closing the gap in all its
// tables (the element that moves into the slot is not tested again in this pass).
Pane_Edit WipeElementsAt(int x, int y);
// Flips the by-pass flag of a filter or room equaliser, the plot-and-sum flag of an output:
// 1.0 becomes 0.0, anything else 1.0. Other kinds and slots outside the table are left alone.
void ToggleElementFlag(int slot);

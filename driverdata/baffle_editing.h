// driverdata/baffle_editing.h — what the mouse does to the baffle in the diffraction
// calculator: canvas pixels to grid points, adding, inserting and deleting outline nodes,
// picking and dragging a node, a driver or the microphone, the raster field, and the texts
// the dialog shows about them. Pure: the dialog (driverdata/win32/diffraction_dialog.cpp) only
// reads the mouse and shows what these return.
#pragma once

#include <cstddef>

#include "driverdata/baffle.h"

// The canvas sits at dialog pixel (2, 2) and draws grid point (x, y) at its own pixel
// (4x + 4, 468 − 4y), so the dialog pixel (4x + 6, 470 − 4y) lies on that point.
struct Grid_Point {
    int x, y;
};
// The grid point under dialog pixel (px, py), divisions truncating toward zero; false for a
// pixel outside 2 ≤ px ≤ 411, 2 ≤ py ≤ 470.
bool CanvasGridPoint(int px, int py, Grid_Point& grid);
// The dialog pixel of a grid position, where the cursor is put on a picked item.
Grid_Point GridCursorPixel(float x, float y);

// The messages of outline editing, owned by the frame window.
extern const char* const Slpg_Closed_Incorrectly;
extern const char* const Slpg_Closed;
extern const char* const Slpg_Size_Exceeded;
extern const char* const Insertion_Beyond_End;

// What a click did: the message to show (null for none) and whether the canvas is redrawn.
struct Baffle_Edit_Result {
    const char* message = nullptr;
    bool redraw = false;
};

// Add mode: the click becomes node count. Clicking node 0 again after another node closes the
// outline (the count stays, node count is the closing copy); clicking another node is refused;
// beyond 63 nodes the count stays 63.
Baffle_Edit_Result AddBaffleNode(Baffle_Record& baffle, Grid_Point at);
// Insert mode: a node after node Baffle_Insert_Index (−1: before node 0), which must lie in
// −1 .. count − 1. The closing copy moves up with the nodes after it, so a count of 63 has no
// slot left and is refused before anything moves.
Baffle_Edit_Result InsertBaffleNode(Baffle_Record& baffle, Grid_Point at);
// Delete mode: every node at the point (the search steps past the node that moves into a
// deleted one's place). Fewer than 2 nodes left open the outline. Returns how many went.
int DeleteBaffleNodes(Baffle_Record& baffle, Grid_Point at);

// Move mode. What is being dragged: a node number, a driver slot (0 = driver 1) or 1 for the
// microphone; −1 nothing (Picked_Node, Picked_Driver, Picked_Mic).
struct Baffle_Picks {
    int node = -1, driver = -1, mic = -1;
};
enum class Baffle_Item { Nothing, Node, Driver, Microphone };
struct Baffle_Pick {
    Baffle_Item item;
    int number;          // node number, driver slot, or 1 for the microphone
    Baffle_Point at;     // its position, grid units
};
// The item nearest the point: a node when it is at least as near as every driver slot (placed
// or not) and the microphone, else a driver when at least as near as the microphone; the first
// of equally near nodes or slots.
Baffle_Pick PickBaffleItem(const Baffle_Record& baffle, Grid_Point at);
// Sets the pick that `pick` names.
void KeepBafflePick(const Baffle_Pick& pick, Baffle_Picks& picks);

// A dragged driver keeps its radius margin ρ = diameter × 0.55 ÷ raster (grid units) inside
// 2 < x − ρ, x + ρ < 100 and 2 < y − ρ, y + ρ < 115; a coordinate that would break it stays.
void DragDriver(Baffle_Driver_Slot& slot, Grid_Point to, float diameterCm, float rasterCm);
// Mouse move: moves the first pick set, in the order node, driver, microphone, and says which.
Baffle_Item DragBafflePick(Baffle_Record& baffle, const Baffle_Picks& picks, Grid_Point to, float diameterCm,
                           float rasterCm);
// Button up: moves every pick set, in that order, and releases them all.
void DropBafflePicks(Baffle_Record& baffle, Baffle_Picks& picks, Grid_Point to, float diameterCm, float rasterCm);

// The raster field: at most 9 characters go into Baffle_Raster_Text; one that does not read
// as a positive number is stored as "0.01". Returns whether the typed value was kept.
bool StoreRasterText(Baffle_Record& baffle, const char* typed);
// Baffle_Raster_Text as centimetres per grid step.
double BaffleRaster(const Baffle_Record& baffle);

// Label and title texts that give a grid position in cm (grid value times the raster); the
// format takes the two values (x, y) as doubles.
constexpr const char* Mic_Label_Format = "MK X=%.1f,  Y=%.1f [cm]";
constexpr const char* Driver1_Label_Format = "Driver 1 X=%.1f, Y=%.1f [cm]";
constexpr const char* Driver2_Opening_Format = "Driver 2 X=%.1f, Y=%.1f";
constexpr const char* Driver2_Label_Format = "Driver 2 X=%.1f, Y=%.1f [cm]";
constexpr const char* Driver2_Raster_Format = "Driver 2 X=%.2f, Y=%.2f";
void PositionText(char* text, size_t size, const char* format, float x, float y, double raster);
// The same with a trailing whole number (the "Ns=%d" status lines).
void PositionCountText(char* text, size_t size, const char* format, float x, float y, double raster, int count);
// "ClOSEST DISTANCE IS N %d  X=%.2f, Y=%.2f" for a pick.
void PickTitleText(char* text, size_t size, const Baffle_Pick& pick, double raster);

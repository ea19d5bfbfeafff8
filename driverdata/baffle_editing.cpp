// driverdata/baffle_editing.cpp — outline editing, picking and dragging on Baffle_Data.
#include "driverdata/baffle_editing.h"

#include <cstdio>

#include "driverdata/diffraction.h"
#include "platform/decimal_text.h"
#include "platform/dialog_text.h"
#include "platform/record_text.h"

namespace {

// Edits the outline's node table, finds and moves the item nearest a grid point, and keeps the
// raster text that turns grid steps into centimetres. CanvasGridPoint makes the grid point that
// the edits and PickBaffleItem work on; KeepBafflePick stores a pick, DragBafflePick moves it and
// DropBafflePicks places it and clears the picks. Record and picks belong to the caller, and no
// state is kept here between calls. Adding and inserting answer with a message, or null when there
// is nothing to report, and a flag.
constexpr float Far_Away = 999999.0f;
constexpr size_t Raster_Chars = 9;

bool Same(const Baffle_Node& node, Grid_Point at) { return node.x == at.x && node.y == at.y; }

// A count a file or an earlier edit left outside the table is treated as the table's end, so
// that no edit writes past the 64 slots.
int NodeCount(const Baffle_Record& baffle) {
    const int count = baffle.Baffle_Node_Count;
    if (count < 0) return 0;
    return count > Baffle_Max_Nodes ? Baffle_Max_Nodes : count;
}

Baffle_Point PointOf(const Baffle_Node& node) {
    return {static_cast<float>(node.x), static_cast<float>(node.y)};
}

Baffle_Point PointOf(Grid_Point at) { return {static_cast<float>(at.x), static_cast<float>(at.y)}; }

}  // namespace

const char* const Slpg_Closed_Incorrectly = "SLPG Closed Incorrectly";
const char* const Slpg_Closed = "SLPG Closed";
const char* const Slpg_Size_Exceeded = "SLPG Size Exceeded";
const char* const Insertion_Beyond_End = "Unable To Execute\nRequested Insertion Point\nIs Beyond The End-Point";

bool CanvasGridPoint(int px, int py, Grid_Point& grid) {
    // The limits keep the result on the grid: px = 2 gives 0 because the division truncates toward
    // zero, 411 gives 101, and py = 470 gives y = 0.
    if (px < 2 || px > 411 || py < 2 || py > 470) return false;
    grid = {(px - 4) / 4, 116 - (py - 4) / 4};
    return true;
}

Grid_Point GridCursorPixel(float x, float y) {
    // Aims two pixels past the grid point's own pixel, so the position converts back to the same
    // point: x = 10 gives 46, and (46 − 4) / 4 is 10 again.
    return {static_cast<int>(4.0f * x + 6.0f), static_cast<int>(470.0f - 4.0f * y)};
}

Baffle_Edit_Result AddBaffleNode(Baffle_Record& baffle, Grid_Point at) {
    const int count = NodeCount(baffle);
    // With at most 63 nodes counted, this entry is 63 at the highest, the last slot. The point
    // stays uncounted until the checks below have passed.
    baffle.Baffle_Nodes[count] = {at.x, at.y};
    for (int i = 1; i < count; ++i)
        if (Same(baffle.Baffle_Nodes[i], at)) {
            // Meeting any node but the first is refused, the latest one included; the trial entry
            // is wiped and the count stays as it was.
            baffle.Baffle_Nodes[count] = {0, 0};
            return {Slpg_Closed_Incorrectly, false};
        }
    if (count >= 1 && Same(baffle.Baffle_Nodes[0], at)) {
        // The entry just written stays behind as the closing copy, which is why the count does not
        // grow.
        baffle.Baffle_Closed_Flag = Baffle_Outline_Closed;
        return {Slpg_Closed, true};
    }
    if (count + 1 > Baffle_Max_Nodes) {
        baffle.Baffle_Node_Count = Baffle_Max_Nodes;
        return {Slpg_Size_Exceeded, true};
    }
    baffle.Baffle_Node_Count = count + 1;
    return {nullptr, true};
}

Baffle_Edit_Result InsertBaffleNode(Baffle_Record& baffle, Grid_Point at) {
    const int count = NodeCount(baffle);
    const int after = baffle.Baffle_Insert_Index;
    if (after < -1 || after > count - 1) return {Insertion_Beyond_End, false};
    if (count >= Baffle_Max_Nodes) return {Slpg_Size_Exceeded, false};
    // Runs from the top down so that no entry is overwritten before it is copied, and starts at
    // count to take the closing copy along. With 4 nodes and after = 1, entries 4, 3 and 2 move to
    // 5, 4 and 3 and the new node lands in 2; after = −1 puts it before node 0.
    for (int i = count; i >= after + 1; --i) baffle.Baffle_Nodes[i + 1] = baffle.Baffle_Nodes[i];
    baffle.Baffle_Nodes[after + 1] = {at.x, at.y};
    baffle.Baffle_Node_Count = count + 1;
    return {nullptr, true};
}

int DeleteBaffleNodes(Baffle_Record& baffle, Grid_Point at) {
    int deleted = 0;
    for (int i = 0; i < NodeCount(baffle); ++i) {
        if (!Same(baffle.Baffle_Nodes[i], at)) continue;
        const int count = NodeCount(baffle);
        for (int j = i + 1; j < count; ++j) baffle.Baffle_Nodes[j - 1] = baffle.Baffle_Nodes[j];
        baffle.Baffle_Nodes[count] = {0, 0};
        baffle.Baffle_Node_Count = count > 0 ? count - 1 : 0;
        // Fewer than two nodes cannot form an outline, so the closed flag is dropped with them.
        if (baffle.Baffle_Node_Count < 2) baffle.Baffle_Closed_Flag = Baffle_Outline_Open;
        ++deleted;
    }
    return deleted;
}

Baffle_Pick PickBaffleItem(const Baffle_Record& baffle, Grid_Point at) {
    const Baffle_Point p = PointOf(at);
    // An item at this distance or farther is not chosen, nor is one whose distance is NaN, since
    // the comparison fails; the index then stays −1.
    float nodeDistance = Far_Away, driverDistance = Far_Away;
    int node = -1, driver = -1;
    for (int i = 0; i < NodeCount(baffle); ++i) {
        const float d = PointDistance(p, PointOf(baffle.Baffle_Nodes[i]));
        if (d < nodeDistance) nodeDistance = d, node = i;
    }
    for (int i = 0; i < Baffle_Driver_Slot_Count; ++i) {
        const Baffle_Driver_Slot& slot = baffle.Baffle_Driver_Slots[i];
        const float d = PointDistance(p, {slot.x, slot.y});
        if (d < driverDistance) driverDistance = d, driver = i;
    }
    const float micDistance = PointDistance(p, baffle.Baffle_Mic_Position);
    // Ties go to the node, then the driver, then the microphone. Among equal nodes or drivers the
    // lowest index wins, because the loops compare with a strict less-than.
    if (node >= 0 && nodeDistance <= driverDistance && nodeDistance <= micDistance)
        return {Baffle_Item::Node, node, PointOf(baffle.Baffle_Nodes[node])};
    if (driver >= 0 && driverDistance <= micDistance) {
        const Baffle_Driver_Slot& slot = baffle.Baffle_Driver_Slots[driver];
        return {Baffle_Item::Driver, driver, {slot.x, slot.y}};
    }
    return {Baffle_Item::Microphone, 1, baffle.Baffle_Mic_Position};
}

// Sets one field and leaves the others, so picks of different kinds can be held together until
// DropBafflePicks resets them.
void KeepBafflePick(const Baffle_Pick& pick, Baffle_Picks& picks) {
    switch (pick.item) {
    case Baffle_Item::Node: picks.node = pick.number; break;
    case Baffle_Item::Driver: picks.driver = pick.number; break;
    case Baffle_Item::Microphone: picks.mic = 1; break;
    case Baffle_Item::Nothing: break;
    }
}

void DragDriver(Baffle_Driver_Slot& slot, Grid_Point to, float diameterCm, float rasterCm) {
    // The margin is 1.1 times the radius in grid steps. A 20 cm driver on a 1 cm raster has a
    // margin of 11, so x must lie between 13 and 89 and y between 13 and 104. Each axis is tested
    // by itself, so a driver stopped at one border can still slide along it.
    const float margin = diameterCm * 0.55f / rasterCm;
    const float x = static_cast<float>(to.x), y = static_cast<float>(to.y);
    if (x + margin < 100.0f && x - margin > 2.0f) slot.x = x;
    if (y - margin > 2.0f && y + margin < 115.0f) slot.y = y;
}

namespace {

bool NodePicked(const Baffle_Picks& picks) { return picks.node >= 0 && picks.node < Baffle_Node_Slots; }
bool DriverPicked(const Baffle_Picks& picks) { return picks.driver >= 0 && picks.driver < Baffle_Driver_Slot_Count; }

}  // namespace

Baffle_Item DragBafflePick(Baffle_Record& baffle, const Baffle_Picks& picks, Grid_Point to, float diameterCm,
                           float rasterCm) {
    // A drag moves one item, the node before the driver before the microphone, even when several
    // picks are held; DropBafflePicks moves them all.
    if (NodePicked(picks)) {
        baffle.Baffle_Nodes[picks.node] = {to.x, to.y};
        return Baffle_Item::Node;
    }
    if (DriverPicked(picks)) {
        DragDriver(baffle.Baffle_Driver_Slots[picks.driver], to, diameterCm, rasterCm);
        return Baffle_Item::Driver;
    }
    if (picks.mic >= 0) {
        baffle.Baffle_Mic_Position = PointOf(to);
        return Baffle_Item::Microphone;
    }
    return Baffle_Item::Nothing;
}

void DropBafflePicks(Baffle_Record& baffle, Baffle_Picks& picks, Grid_Point to, float diameterCm, float rasterCm) {
    if (NodePicked(picks)) baffle.Baffle_Nodes[picks.node] = {to.x, to.y};
    if (DriverPicked(picks)) DragDriver(baffle.Baffle_Driver_Slots[picks.driver], to, diameterCm, rasterCm);
    if (picks.mic >= 0) baffle.Baffle_Mic_Position = PointOf(to);
    picks = Baffle_Picks{};
}

bool StoreRasterText(Baffle_Record& baffle, const char* typed) {
    CopyFieldText(baffle.Baffle_Raster_Text, typed, Raster_Chars);
    // The stored text is what gets parsed, so the test covers what later calls will read. Zero,
    // negative or NaN is replaced by 0.01, which keeps divisions by the raster finite.
    if (BaffleRaster(baffle) > 0.0) return true;
    SetText(baffle.Baffle_Raster_Text, "0.01");
    return false;
}

double BaffleRaster(const Baffle_Record& baffle) {
    return ReadDecimal(baffle.Baffle_Raster_Text, sizeof baffle.Baffle_Raster_Text - 1);
}

void PositionText(char* text, size_t size, const char* format, float x, float y, double raster) {
    // The products are doubles, so the caller's format must take exactly two floating values, x
    // first; output that does not fit is cut off at size.
    std::snprintf(text, size, format, x * raster, y * raster);
}

void PositionCountText(char* text, size_t size, const char* format, float x, float y, double raster, int count) {
    // Here the format must end with an int conversion after the two floating ones.
    std::snprintf(text, size, format, x * raster, y * raster, count);
}

void PickTitleText(char* text, size_t size, const Baffle_Pick& pick, double raster) {
    std::snprintf(text, size, "ClOSEST DISTANCE IS N %d  X=%.2f, Y=%.2f", pick.number, pick.at.x * raster,
                  pick.at.y * raster);
}

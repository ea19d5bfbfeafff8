// network/connectivity.cpp — wires into nodes.
//
// A node row lists the points that are electrically one node. Rows in use are packed at the
// front and the points in use at the front of each row; a place whose x is 0 counts as free.
// Every walk here stops at the 32nd slot, row or place, whatever the tables hold.
#include "network/connectivity.h"

#include <cstring>

#include "network/network.h"
#include "platform/message_box.h"

namespace {

const char* const Splitter_Caption = "Splitter Window";

void Warn(const char* text) {
    SxMessageBox(Network_Message_Owner, text, Splitter_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// Slots the element walks visit: slot 0 always, then on while the next slot's kind is above 0.
int ListedSlots() {
    int count = 1;
    while (count < Max_Elements && Work_Element_Layout[count][Layout_Kind] > 0) ++count;
    return count;
}

// Places of a row the merge visits: place 0 always, then on while the place's x is above 0.
int ListedPlaces(int row) {
    int count = 1;
    while (count < Max_Node_Points && Work_Nodes[row][count][0] > 0) ++count;
    return count;
}

bool IsPoint(const int32_t* place, int32_t x, int32_t y) { return place[0] == x && place[1] == y; }

bool SamePoint(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

void SetPoint(int32_t* place, int32_t x, int32_t y) {
    place[0] = x;
    place[1] = y;
}

bool RowIsFree(int row) { return Work_Nodes[row][0][0] == 0; }

int FirstFreePlace(int row) {
    for (int place = 0; place < Max_Node_Points; ++place)
        if (Work_Nodes[row][place][0] == 0) return place;
    return -1;
}

// First row holding the point in any of its 32 places, free places included; -1 for none.
int32_t RowHolding(int32_t x, int32_t y) {
    for (int row = 0; row < Max_Nodes; ++row)
        for (int place = 0; place < Max_Node_Points; ++place)
            if (IsPoint(Work_Nodes[row][place], x, y)) return row;
    return -1;
}

bool IsTerminal(int32_t x, int32_t y) {
    for (const auto& layout : Work_Element_Layout)
        if ((layout[Layout_X1] == x && layout[Layout_Y1] == y) ||
            (layout[Layout_X2] == x && layout[Layout_Y2] == y))
            return true;
    return false;
}

// When the row holds `match` and has a free place, `add` goes into that place.
bool AddBesideMatch(int row, int32_t mx, int32_t my, int32_t ax, int32_t ay) {
    for (int place = 0; place < Max_Node_Points; ++place) {
        if (!IsPoint(Work_Nodes[row][place], mx, my)) continue;
        const int free = FirstFreePlace(row);
        if (free < 0) continue;
        SetPoint(Work_Nodes[row][free], ax, ay);
        return true;
    }
    return false;
}

// Puts the wire's points into the first row that can take them; false when none can.
bool PlaceWire(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    for (int row = 0; row < Max_Nodes; ++row) {
        if (RowIsFree(row)) {
            SetPoint(Work_Nodes[row][0], xa, ya);
            SetPoint(Work_Nodes[row][1], xb, yb);
            return true;
        }
        if (AddBesideMatch(row, xa, ya, xb, yb)) return true;
        if (AddBesideMatch(row, xb, yb, xa, ya)) return true;
    }
    return false;
}

void RemoveRow(int row) {
    for (int r = row; r + 1 < Max_Nodes; ++r) std::memcpy(Work_Nodes[r], Work_Nodes[r + 1], sizeof Work_Nodes[r]);
    std::memset(Work_Nodes[Max_Nodes - 1], 0, sizeof Work_Nodes[Max_Nodes - 1]);
}

enum class Merge_Step { Merged, Overflow, Done };

// Absorbs row b into row a. A merged row keeps at most 31 points: writing the last place
// is the overflow, and the rows are left as they stand.
Merge_Step AbsorbRow(int a, int b) {
    int to = FirstFreePlace(a);
    const int points = ListedPlaces(b);
    for (int from = 0; from < points; ++from) {
        SetPoint(Work_Nodes[a][to], Work_Nodes[b][from][0], Work_Nodes[b][from][1]);
        if (to == Max_Node_Points - 1) return Merge_Step::Overflow;
        ++to;
    }
    RemoveDuplicatePoints();
    RemoveRow(b);
    return Merge_Step::Merged;
}

// Finds the first pair of rows sharing a point and merges it; Done when no pair is left.
Merge_Step MergeFirstSharedPair() {
    for (int a = 0; a < Max_Nodes; ++a) {
        if (RowIsFree(a)) {
            Work_Node_Count = a;
            return Merge_Step::Done;
        }
        const int pointsOfA = ListedPlaces(a);
        for (int p = 0; p < pointsOfA; ++p)
            for (int b = a + 1; b < Max_Nodes; ++b) {
                const int pointsOfB = ListedPlaces(b);
                for (int q = 0; q < pointsOfB; ++q) {
                    if (!SamePoint(Work_Nodes[a][p], Work_Nodes[b][q])) continue;
                    if (FirstFreePlace(a) < 0) continue;  // a full row absorbs nothing
                    return AbsorbRow(a, b);
                }
            }
    }
    RemoveDuplicatePoints();
    Work_Node_Count = Max_Nodes;
    return Merge_Step::Done;
}

// Deletes the point at `place`: the points behind it move forward, the last place frees.
void DeletePlace(int32_t (*row)[2], int place) {
    for (int p = place; p + 1 < Max_Node_Points; ++p) SetPoint(row[p], row[p + 1][0], row[p + 1][1]);
    SetPoint(row[Max_Node_Points - 1], 0, 0);
}

}  // namespace

int32_t PointsAreTerminals(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return IsTerminal(x1, y1) && IsTerminal(x2, y2) ? 1 : 0;
}

int32_t RebuildNetworkNodes() {
    std::memset(Work_Nodes, 0, sizeof Work_Nodes);
    int wires = Work_Wire_Count;
    if (wires < 0) wires = 0;
    if (wires > Max_Wires) wires = Max_Wires;
    if (wires == 0) Work_Node_Count = 0;
    for (int i = 0; i < wires; ++i)
        AddWireToNodes(Work_Wires[i][Wire_X1], Work_Wires[i][Wire_Y1], Work_Wires[i][Wire_X2],
                       Work_Wires[i][Wire_Y2]);

    // Two filter outputs on one node would drive each other; warn once and keep the edit.
    const int slots = ListedSlots();
    for (int i = 0; i < slots; ++i) {
        if (Work_Element_Layout[i][Layout_Kind] != Kind_Filter) continue;
        const int32_t node = Work_Element_Layout[i][Layout_Node2];
        if (node == -1) continue;
        for (int j = i + 1; j < Max_Elements; ++j) {
            if (Work_Element_Layout[j][Layout_Kind] == Kind_Filter &&
                Work_Element_Layout[j][Layout_Node2] == node) {
                Warn("Parallel Connection of Outputs Is NOT Permitted\nPlease Disconnect This Link");
                return 1;
            }
        }
    }
    return 0;
}

int32_t AddWireToNodes(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    PlaceWire(xa, ya, xb, yb);  // a wire no row can take is left out; the check finds it
    if (MergeNodes() != 0) {
        Warn("Unable to proceed, too many joints !");
        return 1;
    }
    AssignTerminalNodes();
    return 0;
}

int32_t MergeNodes() {
    for (;;) {
        const Merge_Step step = MergeFirstSharedPair();
        if (step == Merge_Step::Merged) continue;
        return step == Merge_Step::Overflow ? 1 : 0;
    }
}

int32_t RemoveDuplicatePoints() {
    for (int row = 0; row < Max_Nodes && !IsPoint(Work_Nodes[row][0], 0, 0); ++row) {
        int32_t (*places)[2] = Work_Nodes[row];
        int end = Max_Node_Points;  // places behind `end` are the (0, 0) left by deletions
        for (int first = 0; first < end; ++first) {
            int later = first + 1;
            while (later < end) {
                if (SamePoint(places[later], places[first])) {
                    DeletePlace(places, later);
                    --end;
                } else {
                    ++later;
                }
            }
        }
    }
    return 0;
}

int32_t AssignTerminalNodes() {
    for (auto& layout : Work_Element_Layout) {
        layout[Layout_Node1] = -1;
        layout[Layout_Node2] = -1;
    }
    const int slots = ListedSlots();
    for (int slot = 0; slot < slots; ++slot) {
        int32_t* layout = Work_Element_Layout[slot];
        layout[Layout_Node1] = RowHolding(layout[Layout_X1], layout[Layout_Y1]);
        const int32_t node3 = RowHolding(layout[Layout_X3], layout[Layout_Y3]);
        if (node3 >= 0) layout[Layout_Node3] = node3;
        layout[Layout_Node2] = RowHolding(layout[Layout_X2], layout[Layout_Y2]);
    }
    return 0;
}

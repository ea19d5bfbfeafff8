// network/output_node.cpp — the node an output element drives.
#include "network/output_node.h"

#include "network/network.h"

// Compares the element's two terminal nodes with both node columns of each ground and hands back
// the opposite one: terminals on nodes 3 and 7 with a ground on 7 give 3. If one ground matches
// both, terminal 1 counts as grounded.
bool OutputElementNode(const int32_t (*layout)[Layout_Columns], int slot, int32_t& node) {
    if (slot < 0 || slot >= Max_Elements) return false;
    const int32_t* out = layout[slot];
    for (int g = 0; g < Max_Elements; ++g) {
        const int32_t* ground = layout[g];
        if (ground[Layout_Kind] != Kind_Ground) continue;
        if (out[Layout_Node1] == ground[Layout_Node1] || out[Layout_Node1] == ground[Layout_Node2]) {
            node = out[Layout_Node2];
            return true;
        }
        if (out[Layout_Node2] == ground[Layout_Node1] || out[Layout_Node2] == ground[Layout_Node2]) {
            node = out[Layout_Node1];
            return true;
        }
    }
    return false;
}

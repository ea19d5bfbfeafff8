// network/output_node.h — which node an output element drives: the one of its two terminals
// that is not on a ground. The pane painter stores it as [15] of the element and the solver
// uses it, so both take it from here. Pure.
#pragma once

#include <cstdint>

#include "driverdata/pane_record.h"

// Looks through all 32 slots, in order, for grounds. At the first ground that shares a node
// with the element's terminal 1 the answer is terminal 2's node; at the first that shares
// terminal 2's node instead, terminal 1's. Nodes compare as stored, so an unconnected
// terminal (-1) shares with an unconnected ground. False when no ground shares a node; `node`
// is then left alone.
bool OutputElementNode(const int32_t (*layout)[Layout_Columns], int slot, int32_t& node);

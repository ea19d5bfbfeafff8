// network/connectivity.h — turning the wires of the Work_Network into electrical nodes:
// node rows in Work_Nodes, the node count, and the node columns of every element terminal.
// UI thread only; warnings go to modal boxes with the caption "Splitter Window".
#pragma once

#include <cstdint>

// 1 when both end points of a proposed wire are terminals (1 or 2) of element slots.
int32_t PointsAreTerminals(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Rebuilds the node rows from the wires. 0, or 1 after the parallel-output warning (the
// network is kept as it is: the user has to remove the link).
int32_t RebuildNetworkNodes();

// Steps of the rebuild, each on the Work_Network.
int32_t AddWireToNodes(int32_t xa, int32_t ya, int32_t xb, int32_t yb);  // 1 after "too many joints"
int32_t MergeNodes();             // 1 when a merged row would reach 32 points
int32_t RemoveDuplicatePoints();  // 0
int32_t AssignTerminalNodes();    // 0

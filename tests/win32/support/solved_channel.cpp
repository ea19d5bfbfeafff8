// tests/win32/support/solved_channel.cpp — a solved channel of the default system.
#include "support/solved_channel.h"

#include "network/axes.h"
#include "network/check.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"

// Builds the axes first, then loads pane 1, checks its network and solves it; a nonzero result
// from a build, check or solve stops there.
bool SolveFrontLeftChannel() {
    if (RebuildBinFrequency() != 0 || BuildPlotGrids() != 0) return false;
    Current_Pane = 1;
    LoadPaneRecord(1);
    return CheckSystemNetwork() == 0 && SolveChannelNetwork() == 0;
}

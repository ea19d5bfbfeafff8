// network/channel_compile.h — computing one channel: its record into the Work_Network, the
// network check, the solve. The channel buttons and the players' compile steps use it. Pure.
#pragma once

// Result of CompileChannel when the check passed but the solve failed.
constexpr int Compile_Solve_Failed = -1;

// Current_Pane = channel, load the channel, CheckSystemNetwork, and on 0 SolveChannelNetwork.
// Returns 0 when solved, the check's code when the check refused (it has shown its message),
// or Compile_Solve_Failed. A failed solve leaves no filter of the channel behind: the output
// ports its output elements drive are silenced, and the user is told even where the solver
// itself said nothing.
int CompileChannel(int channel);

// Output port 1..16 plays nothing: transfer bins 0 + 0j, phase-reference bins 1e-7 + 0j.
void SilenceOutputPort(int port);

// Every float of the 170 plot curves, values and pens, to 0, and every output port silenced.
void ClearPlotsAndSpectra();

// driverdata/win32/hbt_commands.h — the Hilbert-Bode transforms on the working store, as the HBT
// editor dialog and the output-port dialog call them. Win32.
#pragma once

#include <windows.h>

// Log_Spl of Current_Driver_Data on Plot_Frequency_Grid (plot range of the preferences) into
// Log_Hbt_Re / Log_Hbt_Im. 0 done; 1 when Pin_Text is not a positive power ("Input Power
// Error", owned by the HBT editor window) and nothing was written.
int ComputeLogFrequencyHbt();

// Lin_Spl of Current_Driver_Data on the first 32·Block_Frames bins of Bin_Frequency into
// Lin_Hbt_Re / Lin_Hbt_Im, with "Run: %d of %d" in control 150 of `hbtDialog` as it goes (the
// last text reads N - 1 of N). Results as ComputeLogFrequencyHbt.
int ComputeLinearFrequencyHbt(HWND hbtDialog);

// The element model of work-network slot `element` (0..31): the level of its
// Element_Driver_Response, flat outside its F1 and F2, with its minimum phase, into
// Complex_Scratch[0 .. 16·Block_Frames - 1]; later entries keep what the caller put there.
// Returns 0.
int ComputeHbtResponse(int element);

// The curve repair after a driver open or an import on Current_Driver_Data, its "Efficiency
// Error" owned by the HBT editor window (closed whenever the frame calls). 0 repaired, 1 refused.
int RepairDriverResponse();

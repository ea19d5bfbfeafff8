// engine/kernel_windows.h — the time windows a designed filter's impulse response is multiplied
// by before it becomes a kernel: the global window by equalisation mode, and the per-output
// rising edge of the SPL-only mode. Pure: no <windows.h>.
//
// Both work on complex frames: frame k is floats 2k (real) and 2k + 1 (imaginary), and a value
// is written to both floats of its frame unless a shape says otherwise. B = Block_Frames.
#pragma once

#include "platform/dimensions.h"


constexpr int Output_Window_Type_Count = 10;          // types 0..9 of the window list

// The global window (Main_Impulse_Window): clears frames [0, 16B) and writes the shape of
//   splOnlyEq == 0, lpWideWindow == 0: a bell over 8B frames peaking at frame 4B;
//   splOnlyEq == 0, lpWideWindow != 0: 1.0 over 8B frames with edges B frames wide at both ends;
//   splOnlyEq != 0, lpWideWindow == 0: a falling half bell over frames [0, 4B);
//   splOnlyEq != 0, lpWideWindow != 0: 1.0 over [0, 3B), falling edge over [3B, 4B).
// Frames from 4B on are 0 in both SPL-only shapes. A blockFrames outside 1..4096 writes nothing
// (the window array holds 1,072,000 floats, enough for 16B frames of the largest block).
void FillMainImpulseWindow(float* window, int blockFrames, int splOnlyEq, int lpWideWindow);

// One output's window (Output_Kernel_Window[o], Output_Kernel_Window_Floats floats): 1.0
// everywhere; in the SPL-only mode, frames k < length/8 (and k < 16B) get the rising edge of
// the given type at x = k * 2 pi / (length/4 - 1). A type outside 0..9 or a length below 8
// leaves the window at 1.0.
void FillOutputKernelWindow(float* window, int blockFrames, int splOnlyEq, int length, int type);

// The rising edge of a window type (0..9) at frame k for the step c, as stored; 1.0 for a type
// outside 0..9.
float OutputWindowEdge(int type, float c, int k);

// The global window's edge G(k c): 0.99994 at 0, 0 at pi, symmetric about pi.
float MainWindowEdge(float c, int k);

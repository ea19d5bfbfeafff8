// engine/input_stage.h — the input-spectrum stage: each input port's block is extended with
// zeros, transformed, and pushed into that port's history of the last eight block spectra.
// Pure: no <windows.h>; the worker threads (engine/win32/workers.cpp) call the store-facing pair.
#pragma once

#include "engine/real_transform.h"
#include "platform/dimensions.h"

// Where each input port 1..9 lives: [port - 1] -> Input_Block_Buffers entry and
// Input_Spectrum_History row. Fixed, shared with the producers and the convolution banks.
constexpr int Input_Port_Buffer_Entry[9] = {0, 2, 1, 3, 9, 4, 5, 6, 10};
constexpr int Input_Port_History_Row[9] = {1, 6, 0, 3, 4, 2, 8, 7, 5};

// The ports each spectrum bank transforms, in order.
constexpr int Spectrum_Bank1_Ports[5] = {1, 2, 3, 5, 9};
constexpr int Spectrum_Bank2_Ports[4] = {4, 6, 7, 8};

// One port: `block` holds B frames as {sample, imaginary} pairs in floats [0, 2B) (the
// imaginary floats are not read: the producers write 0 there). `slots` is the port's history
// row; slots 0..7 move down by one (slot 0's array becomes slot 7) and slot 7 receives the
// spectrum of the block zero-extended to 2B frames: bins 0..B in the split layout of
// engine/real_transform.h in floats [0, 2B), the other bins being their mirror image (a real
// block); floats [2B, 4B) keep the transform's work. The block itself is left as it is.
void PushInputSpectrum(const float* block, float* slots[], int blockFrames, FftArrays fft);

// One bank: every listed port (1..9) in order, with the store's buffer and history tables.
void RunInputSpectrumBank(const int* ports, int portCount, float* const blockBuffers[11],
                          float* history[Input_Port_Count][History_Row_Slots], int blockFrames, FftArrays fft);

// The store-facing work steps of the two spectrum banks.
void InputSpectrumBank1Work();
void InputSpectrumBank2Work();

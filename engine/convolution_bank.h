// engine/convolution_bank.h — the output convolution banks: per output the multiply-
// accumulate of the routed port's last eight block spectra with the output's eight kernel
// partitions, the inverse transform, the bass feed of Bass_Mode 3 and the staging.
// Pure: no <windows.h>; the worker threads call the store-facing pair.
#pragma once

#include <cstdint>

#include "engine/real_transform.h"
#include "engine/staging.h"
#include "platform/dimensions.h"

// Which outputs a bank serves in a layout and where they go in the render block.
struct BankOutputs {
    int firstOutput;   // 1-based
    int count;         // 0: the bank has no work in this layout
    int frameWidth;    // W
    int firstChannel;  // c0
};
BankOutputs BankOutputsFor(int bank, int outputLayout);

// The input port (1..9) that feeds output o (1..16): the highest port whose routing entry is
// exactly 1, or 0 when none does.
int RoutedInputPort(const int32_t routing[Routing_Inputs][Output_Port_Count], int output);

// Y[k] = sum over p of X_(7-p)[k] * H_p[k] for bins 0..B, the products summed in double in
// the order p = 0..7 and rounded once. `slots` is the port's history row, `partitions` the
// output's kernel, both in the split layout of engine/real_transform.h; Y receives bins 0..B
// as interleaved complex floats [0, 2B + 2).
void MultiplyAccumulate(float* const slots[], float* const partitions[8], float* y,
                        int blockFrames);

// Bass feed between outputs of one bank, over the 2B real samples of each accumulator:
// target += float(2 * kzrGain * source), feed 1 before feed 2 at every sample, each value
// stopping at the largest float. `samples` holds the bank's accumulators by output number
// (nullptr for outputs outside the bank).
struct BassFeed {
    int source1, target1, source2, target2;  // output numbers 1..16
    float kzrGain;
};
void ApplyBassFeed(float* const samples[Output_Port_Count + 1], const BassFeed& feed, int blockFrames);

// The bass-feed outputs as the player dialogs take them from the hot-key output texts
// (20 texts of 20 bytes): entry 8 source 1, 9 source 2, 10 target 1, 11 target 2, each a
// decimal integer clamped to 1..16. The gain is left at 0 for the caller to fill.
BassFeed BassFeedFromHotkeyTexts(const char texts[20][20]);

// Everything a bank reads besides the store's tables, taken once per block.
struct BankSettings {
    int outputLayout;
    int bassMode;
    BassFeed feed;
    float masterGain;
    const float* outputGains;   // [output - 1]
    const int* delayEnabled;    // [output - 1]
    const int* delayFrames;     // [output - 1]
};

// The tables a bank works on (the store's, or a test's own).
struct BankTables {
    const int32_t (*routing)[Output_Port_Count];  // [port - 1][output - 1]
    float* (*history)[History_Row_Slots];         // [row][slot]
    float* const (*partitions)[8];                // [output - 1][p]
    float* const* accumulators;                   // [output - 1], 32,768 floats each
    float* const* tails;                          // [output - 1]
    int32_t (*delayLines)[Delay_Fifo_Entries];    // [output - 1]
    int32_t* render;
};

// One block of one bank (1 or 2).
void RunConvolutionBank(int bank, const BankTables& tables, const BankSettings& settings,
                        int blockFrames, FftArrays fft);

// The store-facing work steps of the two banks; `outputLayout`, `bassMode` and `kzrGain`
// are the current settings, read by the caller.
void ConvolveOutputBankWork(int bank, int outputLayout, int bassMode, float kzrGain);

// engine/staging.h — the last step of an output bank: overlap-add with the previous tail,
// gains, 24-bit conversion, CABS delay line, interleaving into the render block.
// Pure: no <windows.h>.
#pragma once

#include <atomic>
#include <cstdint>

// Full scale of a 24-bit sample; the clip is symmetric.
constexpr int32_t Sample_24Bit_Limit = 8388607;

// a (the gained value) as a 24-bit value: NaN gives 0, anything beyond full scale (infinities
// included) gives the nearest limit, everything else is truncated toward zero. Clipping before
// the conversion keeps a non-finite value from ever reaching the integer conversion.
int32_t SampleFromGainedValue(double a);

// Delay in frames actually applied: 0 without the flag, otherwise clamped to 0..4B so that
// the write [d, d + B) stays inside the five blocks that reach the output.
int EffectiveDelayFrames(int enabled, int frames, int blockFrames);

// What one output brings to the staging.
struct StagedOutput {
    const float* samples;   // 2B real time-domain samples of this block's accumulator
    float* tail;            // B floats: samples B..2B-1 of the previous block
    int32_t* delayLine;     // Output_Delay_Fifo of the output (at least 5B entries)
    float gain;             // Output_Gain of the output, read once for the block
    int delayFrames;        // EffectiveDelayFrames of the output
};

// Stages `count` (at most 10) outputs of one bank into channels c0 .. c0 + count - 1 of
// W-channel frames of `render`, B frames. Writes no other element of `render`.
void StageOutputs(const StagedOutput* outputs, int count, int blockFrames, float masterGain,
                  int frameWidth, int firstChannel, int32_t* render);

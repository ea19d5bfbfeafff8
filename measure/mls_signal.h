// measure/mls_signal.h — the stereo playback signal of a measurement: one period of the
// sequence, plain at the output level, or pre-emphasised by a first-order high-pass.
// Pure: no <windows.h>.
//
// The buffer is interleaved stereo counted in sample slots: slot 2k is the left output of
// frame k, slot 2k + 1 the right one; int16 slots in 16-bit mode, int32 containers with 24
// valid bits (full scale +-2^31) in 24-bit mode.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

constexpr int Mls_Silent_Tail_Samples = 1500;      // 16-bit plain signal: the period's last samples
constexpr int Mls_Level_16Bit = 320;               // per level step: 32,000 at level 100
constexpr int Mls_Level_24Bit = 83386 * 256;       // per level step in a 32-bit container
constexpr int Mls_Max_Level = 100;

struct Mls_Signal_Settings {
    int order;             // 2..18, the sequence already built for it
    int32_t delaySlots;    // D: the sequence starts at slot D (an odd D swaps the channels)
    int level;             // v: 0..100
    float preEmphasisMs;   // tau; 0 or less gives the plain signal
    int bothChannels;      // pre-emphasis on both outputs (1) or on the right one only
    int sample24Bit;       // any non-zero value: 24 valid bits in 32-bit slots
    int rateHz;            // the measurement's sampling rate
};

struct Mls_Signal_Arrays {
    uint8_t* playback;             // Mls_Playback_Bytes of interleaved output
    const uint32_t* bits;          // the sequence
    const int32_t* inputTags;
    const int32_t* outputTags;
    float* transformWork;          // at least N floats (Hadamard_Work)
    float* emphasised;             // at least L floats: the pre-emphasised sequence e
    float* highPass;               // 2N floats: H, the high-pass response per line
    float* flatSpectrum;           // 2N floats: A, the spectrum of the scaled impulse
    float* halfSpectrum;           // 2N floats: B, H times A on the lower half of the lines
    int32_t* fftIp;                // ComplexFft's shared work arrays
    float* fftW;
};

// The delay D kept inside the buffer: 0 .. slots - 2L.
int32_t ClampMlsDelay(int32_t delaySlots, int order, int sample24Bit);

// A float sample made integer: truncated toward zero, limited to lo .. hi, NaN giving 0.
int32_t SaturatedSample(double value, int32_t lo, int32_t hi);

// Clears the whole buffer and writes one period from slot D. Returns false (buffer untouched)
// for an order outside 2..18.
bool WriteMlsSignal(const Mls_Signal_Settings& settings, const Mls_Signal_Arrays& arrays);

// The pre-emphasised sequence alone: e[n] = sum over j of g[j] * x[(n - j) mod L] for n < L,
// g being the high-pass impulse of time constant tau ms at rateHz (no division by L).
void BuildPreEmphasisedSequence(int order, float preEmphasisMs, int rateHz, const Mls_Signal_Arrays& arrays);

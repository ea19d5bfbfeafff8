// measure/mls_capture.h — a finished capture turned into the reference ("Ref", left input)
// and microphone ("In", right input) channels, and those into impulse responses aligned so
// that the reference peak sits at index 60. Pure: no <windows.h>; whatever the windows show
// on the way leaves through the hooks.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

constexpr int Mls_Saved_Bytes_16Bit = 1054000;      // what a measurement keeps of a capture
constexpr int Mls_Saved_Bytes_24Bit = 2108000;
constexpr int Mls_Converted_Frames = 263499;        // the last kept frame is never converted
constexpr int Mls_Peak_Frames_16Bit = 131750;       // 16-bit level peaks: the first half only
constexpr int Mls_Max_Read_Offset = 192000;         // right-channel offset limit, in slots
constexpr int Mls_Channel_Span = 268000;            // what a pass copies and clears
constexpr int Mls_Shift_Span = 536000;              // what the lag shift moves; also its limit
constexpr int Mls_Peak_Search = 100000;             // a peak is looked for this early only
constexpr int Mls_Response_Origin = 50;             // time origin of an aligned response
constexpr int Mls_Peak_Lead = 10;                   // the reference peak lands at origin + lead
constexpr int Mls_Lag_Tolerance_Ms = 10;            // a loop lag up to this is left alone

// The right-channel offset o of the MLS page, in interleaved slots: 2 trunc(fs 0.001 ms),
// 0 .. 192,000; a negative or non-finite delay gives 0.
int32_t MlsReadOffsetSlots(int rateHz, float delayReadMs);

struct Mls_Capture_Peaks {
    float reference;    // largest |left| converted
    float microphone;   // largest |right| converted
};

// Frames 0 .. 263,498 of the interleaved capture into ref and meas (16-bit samples as they
// are, 24-bit containers shifted down by 8 and divided by 102), right samples read `offset`
// slots later, each channel multiplied by its inversion (+1 or -1). Any non-zero sample24Bit
// is 24-bit. Entries from 263,499 on are left as they are.
Mls_Capture_Peaks ConvertMlsChannels(const uint8_t* capture, int sample24Bit, int32_t offsetSlots,
                                     int invertReference, int invertData, float* ref, float* meas);

// The loop lag in whole ms from the two start ticks (their signed 32-bit difference) and the
// shift it asks for: 0.9 of the lag in samples when it exceeds 10 ms, at most 536,000.
struct Mls_Loop_Lag {
    int lagMs;
    int shift;
};
Mls_Loop_Lag MlsLoopLag(uint32_t renderTick, uint32_t captureTick, float msPerTick, int rateHz);

struct Mls_Deconvolution_Settings {
    int order;              // 2..18: the sequence the tags were built for
    int rateHz;
    uint32_t renderTick;    // start ticks of the last live run
    uint32_t captureTick;
    float msPerTick;
    int debugMode;          // 1: the tick and lag texts are shown
};

struct Mls_Deconvolution_Arrays {
    float* ref;                     // Impulse_Floats: channel in, aligned response out
    float* meas;                    // Impulse_Floats
    float* raw;                     // Impulse_Floats: the raw copy of a channel
    float* temp;                    // Mls_Channel_Span floats: first pass, alignment
    float* work;                    // Mls_Channel_Span floats (at least N): the transform
    const int32_t* inputTags;
    const int32_t* outputTags;
};

// What the user of a deconvolution shows on the way; null entries show nothing.
struct Mls_Deconvolution_Hooks {
    void* context;
    void (*debugText)(void* context, int y, const char* text);
    void (*referenceDone)(void* context, const float* ref);     // ref holds its aligned response
    // After the first microphone pass: the two peaks and the first-pass value at the
    // microphone peak. Returning false ends the run there.
    bool (*microphonePeak)(void* context, int refPeak, int measPeak, float measValue);
    void (*microphoneDone)(void* context, const float* meas);
};

struct Mls_Deconvolution_Result {
    int lagMs;
    int shift;
    int refPeak;
    int measPeak;
    bool completed;   // false: refused order, or the hook ended the run
};

// Lag shift, then per channel: raw copy, first pass and peak, rotation of the samples taken
// before the response settled by those one period later, second pass, alignment. The
// microphone is aligned by the reference peak, so its delay stays visible.
Mls_Deconvolution_Result DeconvolveMlsChannels(const Mls_Deconvolution_Settings& settings,
                                               const Mls_Deconvolution_Arrays& arrays,
                                               const Mls_Deconvolution_Hooks& hooks);

// A kept display copy: 0.01 x the first `samples` of a response, then the show flag 1.0 and
// the pen (red, green, blue, width, style) right behind them.
void WriteMlsDisplayCurve(float* curve, const float* response, int samples, const int32_t pen[5]);

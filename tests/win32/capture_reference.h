// tests/win32/capture_reference.h — what a measurement's capture buffer must hold, worked out
// from the packets the render was given and the loop-back routes the test laid on the card, as
// the card's description has it: capture channel c at capture frame j is the sum over the
// routes into c of impulse[k] times the route's render channel at render frame
// j - lead - latency - k, plus the test's own capture signal, rounded and clipped to the format.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct Loop_Route {
    int render;
    int capture;
    std::vector<double> impulse;
    int latency;
};

// A route of many taps is summed by the card in an order of its own: where the sum lands within
// rounding of a half step, it may round to the neighbouring step.
constexpr int Summed_Taps_Tolerance = 1;

struct Capture_Comparison {
    int64_t mismatches = 0;   // frames with a channel off by more than the tolerance
    int64_t first = -1;       // the first of them (-1: none)
};

// A stereo slot of a measurement buffer (16-bit, or 24 valid bits in 32) as an integer.
inline int32_t MeasurementSlot(const uint8_t* buffer, int64_t slot, int bits24) {
    if (bits24) {
        int32_t v;
        std::memcpy(&v, buffer + 4 * slot, 4);
        return v;
    }
    int16_t v;
    std::memcpy(&v, buffer + 2 * slot, 2);
    return v;
}

// Compares `captureFrames` stereo frames of `capture` with the loop-back of the first
// `renderFrames` frames of `playback`, whose frame 0 sounded `lead` frames after capture frame 0.
// `signalSteps(c, j)` is what the test's capture signal adds, in steps of the capture format.
inline Capture_Comparison CompareCapture(const uint8_t* capture, const uint8_t* playback, int bits24,
                                         const std::vector<Loop_Route>& routes, int64_t renderFrames,
                                         int64_t captureFrames, int64_t lead, int toleranceSteps = 0,
                                         int (*signalSteps)(int, int64_t) = nullptr) {
    // A render slot in steps of the capture format: 24 bits sound in the top of 32.
    const double perStep = bits24 ? 256.0 : 1.0;
    const int64_t lowest = bits24 ? -8388608 : -32768, highest = bits24 ? 8388607 : 32767;
    Capture_Comparison result;
    for (int64_t j = 0; j < captureFrames; ++j) {
        bool wrong = false;
        for (int c = 0; c < 2; ++c) {
            double heard = signalSteps ? signalSteps(c, j) : 0;
            for (const Loop_Route& route : routes) {
                if (route.capture != c) continue;
                for (size_t k = 0; k < route.impulse.size(); ++k) {
                    const int64_t i = j - lead - route.latency - static_cast<int64_t>(k);
                    if (i >= 0 && i < renderFrames)
                        heard += route.impulse[k] * MeasurementSlot(playback, 2 * i + route.render, bits24) / perStep;
                }
            }
            const int64_t expected = std::clamp<int64_t>(std::llround(heard), lowest, highest);
            const int64_t held = static_cast<int64_t>(MeasurementSlot(capture, 2 * j + c, bits24));
            wrong = wrong || held % static_cast<int64_t>(perStep) != 0 ||
                    std::llabs(held / static_cast<int64_t>(perStep) - expected) > toleranceSteps;
        }
        if (wrong && result.first < 0) result.first = j;
        result.mismatches += wrong;
    }
    return result;
}

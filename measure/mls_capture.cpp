// measure/mls_capture.cpp — capture conversion and two-pass Hadamard deconvolution.
#include "measure/mls_capture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "measure/mls_sequence.h"

namespace {

// Turns an interleaved capture into two float channels and each channel into an impulse response.
// The channels are converted first; the deconvolution then works on them in place, running each
// through a first pass that finds its peak, a second pass over a repaired period, and an
// alignment. Both channels share the raw, temp and work arrays, so one must be finished before the
// other starts. The reference goes first because its peak also positions the microphone response.
constexpr double Inverse_102 = 0.00980392156862745;   // 24-bit samples to the 16-bit meter scale

// A slot is one channel's sample, so frame n has its left sample in slot 2n and its right one in
// 2n + 1. The memcpy avoids any alignment demand on the byte buffer.
int32_t SlotValue(const uint8_t* capture, int32_t slot, bool is24Bit) {
    if (is24Bit) {
        int32_t v;
        std::memcpy(&v, capture + 4 * static_cast<size_t>(slot), 4);
        // The sample sits in the upper three bytes; the shift drops the lowest one and keeps the
        // sign, so 0xFFFFFF00 becomes -1.
        return v >> 8;
    }
    int16_t v;
    std::memcpy(&v, capture + 2 * static_cast<size_t>(slot), 2);
    return v;
}

// Saturating float to int: a NaN gives 0.
int SaturatedInt(double v) {
    if (std::isnan(v)) return 0;
    // Converting an out-of-range value to int is undefined, so both limits are tested before the
    // cast.
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

void Say(const Mls_Deconvolution_Hooks& hooks, int y, const char* text) {
    if (hooks.debugText) hooks.debugText(hooks.context, y, text);
}

// One pass: y[0 .. L-1] correlated with the sequence and divided by L, into out.
void Pass(const float* y, float* out, int order, const Mls_Deconvolution_Arrays& a) {
    CorrelateWithMls(y, out, order, a.inputTags, a.outputTags, a.work, static_cast<float>(MlsLength(order)));
}

// Raw copy of the channel and the first pass into temp; returns the earliest largest peak.
int FirstPass(float* channel, int order, const Mls_Deconvolution_Arrays& a) {
    const int length = MlsLength(order);
    // SecondPass clears the channel before it transforms, so this copy is its only source of
    // samples.
    std::memcpy(a.raw, channel, sizeof(float) * Mls_Channel_Span);
    // Rotation reads up to a search range past the period: beyond the copy that is silence.
    std::memset(a.raw + Mls_Channel_Span, 0, sizeof(float) * Mls_Peak_Search);
    Pass(channel, a.temp, order, a);
    const int searched = length < Mls_Peak_Search ? length : Mls_Peak_Search;
    int peak = 0;
    float largest = 0.0f;
    for (int i = 0; i < searched; ++i) {
        const float m = std::fabs(a.temp[i]);
        // The strict comparison keeps the earliest of equal peaks; an all-zero response gives
        // index 0.
        if (m > largest) {
            largest = m;
            peak = i;
        }
    }
    return peak;
}

// The period that starts at the capture's first sample, made steady by taking its samples
// before the peak from one period later, transformed again into the channel.
void SecondPass(float* channel, int peak, int order, const Mls_Deconvolution_Arrays& a) {
    const int length = MlsLength(order);
    std::memset(a.work, 0, sizeof(float) * Mls_Channel_Span);
    std::memset(a.temp, 0, sizeof(float) * Mls_Channel_Span);
    std::memset(channel, 0, sizeof(float) * Mls_Channel_Span);
    // Samples one period apart have the same phase of the sequence, so the replacement leaves the
    // peak where it was. With a length of 7 and a peak at 3, samples 0..2 are taken from 7..9.
    for (int i = 0; i < peak; ++i) a.raw[i] = a.raw[length + i];
    Pass(a.raw, channel, order, a);
}

// The response moved so that sample `peak` lands at origin + lead, zeros before the origin.
void Align(float* channel, int peak, int order, const Mls_Deconvolution_Arrays& a) {
    const int length = MlsLength(order);
    for (int i = 0; i < length; ++i) {
        // With a peak at 200, temp[0] takes sample 190 and temp[10] the peak, which ends at index
        // 60. With a peak at 4 the first six entries would come from before the start and become
        // zero instead of wrapping round.
        const int from = peak - Mls_Peak_Lead + i;
        a.temp[i] = from >= 0 && from < length ? channel[from] : 0.0f;
    }
    std::memset(channel, 0, sizeof(float) * Mls_Response_Origin);
    std::memcpy(channel + Mls_Response_Origin, a.temp, sizeof(float) * length);
}

// Works in place because it runs upwards and reads at or ahead of the entry it writes.
void ShiftEarlier(float* channel, int shift) {
    for (int i = 0; i < Mls_Shift_Span; ++i) channel[i] = i + shift < Impulse_Floats ? channel[i + shift] : 0.0f;
}

}  // namespace

int32_t MlsReadOffsetSlots(int rateHz, float delayReadMs) {
    const double frames = static_cast<double>(rateHz) * 0.001 * static_cast<double>(delayReadMs);
    // Written as a negation so that a NaN also ends here, with zero and negative delays.
    if (!(frames > 0.0)) return 0;
    if (frames >= Mls_Max_Read_Offset / 2) return Mls_Max_Read_Offset;
    // Whole frames are doubled after truncation, so the offset is even: 2.5 ms at 48,000 Hz is 120
    // frames, or 240 slots.
    return 2 * static_cast<int32_t>(frames);
}

Mls_Capture_Peaks ConvertMlsChannels(const uint8_t* capture, int sample24Bit, int32_t offsetSlots,
                                     int invertReference, int invertData, float* ref, float* meas) {
    const bool is24Bit = sample24Bit != 0;
    // The limit bounds the reads: the last right slot is 2 x 263,498 + 1 + 192,000 = 718,997, so a
    // 24-bit capture must hold at least 2,875,992 bytes.
    const int32_t offset =
        offsetSlots < 0 ? 0 : (offsetSlots > Mls_Max_Read_Offset ? Mls_Max_Read_Offset : offsetSlots);
    const float invertRef = static_cast<float>(invertReference);
    const float invertIn = static_cast<float>(invertData);
    Mls_Capture_Peaks peaks{0.0f, 0.0f};
    for (int i = 0; i < Mls_Converted_Frames; ++i) {
        const int32_t n = 2 * i;
        float left, right;
        if (is24Bit) {
            left = static_cast<float>(SlotValue(capture, n, true) * Inverse_102);
            // The offset has to be even to stay on right samples; an odd one would land on left
            // slots.
            right = static_cast<float>(SlotValue(capture, n + 1 + offset, true) * Inverse_102);
        } else {
            left = static_cast<float>(SlotValue(capture, n, false));
            right = static_cast<float>(SlotValue(capture, n + 1 + offset, false));
        }
        if (is24Bit || i < Mls_Peak_Frames_16Bit) {
            if (std::fabs(left) > peaks.reference) peaks.reference = std::fabs(left);
            if (std::fabs(right) > peaks.microphone) peaks.microphone = std::fabs(right);
        }
        ref[i] = invertRef * left;
        meas[i] = invertIn * right;
    }
    return peaks;
}

Mls_Loop_Lag MlsLoopLag(uint32_t renderTick, uint32_t captureTick, float msPerTick, int rateHz) {
    // The unsigned subtraction survives a wrap of the 32-bit counter: render 5 and capture
    // 0xFFFFFFFB give 10. A positive result means that rendering started later.
    const int32_t ticks = static_cast<int32_t>(renderTick - captureTick);
    Mls_Loop_Lag lag{SaturatedInt(static_cast<float>(ticks) * msPerTick), 0};
    if (lag.lagMs > Mls_Lag_Tolerance_Ms) {
        // 9 x 0.0001 is 0.9 of a millisecond's samples per ms: a lag of 20 ms at 48,000 Hz gives
        // 864.
        const double samples = static_cast<double>(rateHz) * (9.0 * lag.lagMs) * 0.0001;
        lag.shift = samples >= Mls_Shift_Span ? Mls_Shift_Span : (samples > 0.0 ? static_cast<int>(samples) : 0);
    }
    return lag;
}

Mls_Deconvolution_Result DeconvolveMlsChannels(const Mls_Deconvolution_Settings& s, const Mls_Deconvolution_Arrays& a,
                                               const Mls_Deconvolution_Hooks& hooks) {
    Mls_Deconvolution_Result result{0, 0, 0, 0, false};
    if (s.order < Mls_Min_Order || s.order > Mls_Max_Order) return result;
    char text[96];

    const Mls_Loop_Lag lag = MlsLoopLag(s.renderTick, s.captureTick, s.msPerTick, s.rateHz);
    result.lagMs = lag.lagMs;
    result.shift = lag.shift;
    if (s.debugMode == 1) {
        std::snprintf(text, sizeof text, "R = %d, C = %d, Od = %d", static_cast<int>(s.renderTick),
                      static_cast<int>(s.captureTick), lag.lagMs);
        Say(hooks, 60, text);
    }
    if (lag.lagMs > Mls_Lag_Tolerance_Ms) {
        if (s.debugMode == 1) {
            std::snprintf(text, sizeof text, "D1 = %d, k = %d", lag.lagMs, lag.shift);
            Say(hooks, 40, text);
        }
        // Both channels move by the same amount, which keeps the delay between them.
        ShiftEarlier(a.ref, lag.shift);
        ShiftEarlier(a.meas, lag.shift);
    }

    result.refPeak = FirstPass(a.ref, s.order, a);
    SecondPass(a.ref, result.refPeak, s.order, a);
    Align(a.ref, result.refPeak, s.order, a);
    if (hooks.referenceDone) hooks.referenceDone(hooks.context, a.ref);

    result.measPeak = FirstPass(a.meas, s.order, a);
    // The hook has to run before SecondPass, which overwrites temp. If it returns false, ref
    // already holds its aligned response while meas still holds the untransformed channel.
    if (hooks.microphonePeak &&
        !hooks.microphonePeak(hooks.context, result.refPeak, result.measPeak, a.temp[result.measPeak]))
        return result;
    SecondPass(a.meas, result.measPeak, s.order, a);
    // With a reference peak at 100 and a microphone peak at 130, the microphone peak lands at 90,
    // 30 samples after the reference's 60.
    Align(a.meas, result.refPeak, s.order, a);
    if (hooks.microphoneDone) hooks.microphoneDone(hooks.context, a.meas);
    result.completed = true;
    return result;
}

// The curve needs room for samples + 6 floats: with 2000 samples the flag is at 2000 and the pen
// at 2001..2005.
void WriteMlsDisplayCurve(float* curve, const float* response, int samples, const int32_t pen[5]) {
    for (int i = 0; i < samples; ++i) curve[i] = 0.01f * response[i];
    curve[samples] = 1.0f;
    for (int k = 0; k < 5; ++k) curve[samples + 1 + k] = static_cast<float>(pen[k]);
}

// measure/mls_signal.cpp — plain and pre-emphasised playback signals.
#include "measure/mls_signal.h"

#include <cmath>
#include <cstring>

#include "engine/fft.h"
#include "measure/mls_sequence.h"

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr float Pre_Emphasis_Impulse = 40.0f;   // height of the impulse whose spectrum is shaped

bool Is24Bit(int sample24Bit) { return sample24Bit != 0; }

int PlaybackSlots(int sample24Bit) { return Mls_Playback_Bytes / (Is24Bit(sample24Bit) ? 4 : 2); }

void StoreSlot(uint8_t* playback, int slot, int32_t value, bool is24Bit) {
    if (is24Bit) {
        std::memcpy(playback + 4 * static_cast<size_t>(slot), &value, 4);
    } else {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(playback + 2 * static_cast<size_t>(slot), &v, 2);
    }
}

// The emphasised sample as the slot holds it: trunc(320 e) or trunc(83,386 e 256).
int32_t EmphasisedSlotValue(float e, bool is24Bit) {
    if (is24Bit) return SaturatedSample(83386.0f * e * 256.0f, INT32_MIN, INT32_MAX);
    return SaturatedSample(320.0f * e, INT16_MIN, INT16_MAX);
}

}  // namespace

int32_t ClampMlsDelay(int32_t delaySlots, int order, int sample24Bit) {
    const int32_t highest = PlaybackSlots(sample24Bit) - 2 * MlsLength(order);
    if (delaySlots < 0) return 0;
    return delaySlots > highest ? highest : delaySlots;
}

int32_t SaturatedSample(double value, int32_t lo, int32_t hi) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(lo)) return lo;
    if (value >= static_cast<double>(hi)) return hi;
    return static_cast<int32_t>(value);
}

void BuildPreEmphasisedSequence(int order, float preEmphasisMs, int rateHz, const Mls_Signal_Arrays& arrays) {
    if (order < Mls_Min_Order || order > Mls_Max_Order) return;
    const int length = MlsLength(order);
    const int points = length + 1;   // N complex lines, 2N floats
    const float lineHz = static_cast<float>(rateHz) / static_cast<float>(points);

    // H = jx / (1 + jx), x = omega tau, on an axis that runs up to fs.
    float* h = arrays.highPass;
    for (int k = 0; k < points; ++k) {
        const double omega = k * Two_Pi * lineHz;
        const double x = 0.001 * preEmphasisMs * omega;
        const double d = x * x + 1.0;
        h[2 * k] = static_cast<float>(x * x / d);
        h[2 * k + 1] = static_cast<float>(x / d);
    }

    float* a = arrays.flatSpectrum;
    std::memset(a, 0, sizeof(float) * 2 * points);
    a[0] = Pre_Emphasis_Impulse;
    ComplexFft(2 * points, -1, a, arrays.fftIp, arrays.fftW);

    // Only the lower half of the lines: the real part of the result is then the high-passed
    // impulse at half its height.
    float* b = arrays.halfSpectrum;
    std::memset(b, 0, sizeof(float) * 2 * points);
    for (int k = 0; k < points / 2; ++k) {
        const float hr = h[2 * k], hi = h[2 * k + 1], ar = a[2 * k], ai = a[2 * k + 1];
        b[2 * k] = hr * ar - hi * ai;
        b[2 * k + 1] = hr * ai + hi * ar;
    }
    ComplexFft(2 * points, 1, b, arrays.fftIp, arrays.fftW);

    // Convolution with the sequence is the correlation of the reversed impulse, read backwards.
    float* e = arrays.emphasised;
    for (int n = 0; n < length; ++n) e[length - 1 - n] = b[2 * n];
    CorrelateWithMls(e, e, order, arrays.inputTags, arrays.outputTags, arrays.transformWork, 1.0f);
    for (int i = 0, j = length - 1; i < j; ++i, --j) {
        const float t = e[i];
        e[i] = e[j];
        e[j] = t;
    }
}

bool WriteMlsSignal(const Mls_Signal_Settings& s, const Mls_Signal_Arrays& arrays) {
    if (s.order < Mls_Min_Order || s.order > Mls_Max_Order) return false;
    const int length = MlsLength(s.order);
    const bool is24Bit = Is24Bit(s.sample24Bit);
    const int32_t delay = ClampMlsDelay(s.delaySlots, s.order, s.sample24Bit);
    const int level = s.level < 0 ? 0 : (s.level > Mls_Max_Level ? Mls_Max_Level : s.level);
    std::memset(arrays.playback, 0, Mls_Playback_Bytes);

    const int32_t plainHigh = (is24Bit ? Mls_Level_24Bit : Mls_Level_16Bit) * level;
    auto plain = [&](int i) { return MlsBit(arrays.bits, i) ? -plainHigh : plainHigh; };

    if (!(s.preEmphasisMs > 0.0f)) {
        // 16-bit playback ends its period in silence.
        const int sounding = is24Bit ? length : length - Mls_Silent_Tail_Samples;
        for (int i = 0; i < length; ++i) {
            const int32_t v = i < sounding ? plain(i) : 0;
            StoreSlot(arrays.playback, 2 * i + delay, v, is24Bit);
            StoreSlot(arrays.playback, 2 * i + delay + 1, v, is24Bit);
        }
        return true;
    }

    BuildPreEmphasisedSequence(s.order, s.preEmphasisMs, s.rateHz, arrays);
    for (int i = 0; i < length; ++i) {
        const int32_t e = EmphasisedSlotValue(arrays.emphasised[i], is24Bit);
        StoreSlot(arrays.playback, 2 * i + delay, s.bothChannels == 1 ? e : plain(i), is24Bit);
        StoreSlot(arrays.playback, 2 * i + delay + 1, e, is24Bit);
    }
    return true;
}

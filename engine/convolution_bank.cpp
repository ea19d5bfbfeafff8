// engine/convolution_bank.cpp — multiply-accumulate, inverse transform, bass feed, staging.
#include "engine/convolution_bank.h"

#include <cstring>

#include <emmintrin.h>

#include "engine/block_layout.h"
#include "engine/convolution_mac.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "network/network_outputs.h"
#include "platform/float_range.h"

BankOutputs BankOutputsFor(int bank, int outputLayout) {
    if (bank == 1) {
        switch (outputLayout) {
        case 0: return {1, 8, 8, 0};
        case 1: return {1, 8, 16, 0};
        case 2: return {1, 10, 10, 0};
        }
    } else if (bank == 2 && outputLayout == 1) {
        return {9, 8, 16, 8};
    }
    return {1, 0, 8, 0};
}

int RoutedInputPort(const int32_t routing[Routing_Inputs][Output_Port_Count], int output) {
    int port = 0;
    for (int r = 1; r <= Input_Port_Count; ++r)
        if (routing[r - 1][output - 1] == 1) port = r;
    return port;
}

namespace {

// Two bins' running sums, real and imaginary parts apart. The float products are exact in
// double, so these are the plain sums term for term, in order.
struct PairSums {
    __m128d re, im;
};

inline __m128d LoadPair(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline PairSums AddProducts(PairSums s, const SpectrumPlanes& x, const SpectrumPlanes& h, int k) {
    const __m128d xr = LoadPair(x.re + k), xi = LoadPair(x.im + k);
    const __m128d hr = LoadPair(h.re + k), hi = LoadPair(h.im + k);
    s.re = _mm_sub_pd(_mm_add_pd(s.re, _mm_mul_pd(xr, hr)), _mm_mul_pd(xi, hi));
    s.im = _mm_add_pd(_mm_add_pd(s.im, _mm_mul_pd(xr, hi)), _mm_mul_pd(xi, hr));
    return s;
}

// Rounds two bins once and stores them interleaved.
inline void StorePair(float* y, PairSums s) {
    _mm_storeu_ps(y, _mm_unpacklo_ps(_mm_cvtpd_ps(s.re), _mm_cvtpd_ps(s.im)));
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

}  // namespace

void MultiplyAccumulateSse2(const SpectrumPlanes x[8], const SpectrumPlanes h[8], float* y, int bins) {
    // Four bins at a time, so that independent sums are in flight; each bin's own sum still
    // runs partition by partition.
    int k = 0;
    for (; k + 4 <= bins; k += 4) {
        const __m128d zero = _mm_setzero_pd();
        PairSums a0{zero, zero}, a1 = a0;
        for (int p = 0; p < 8; ++p) {
            a0 = AddProducts(a0, x[p], h[p], k);
            a1 = AddProducts(a1, x[p], h[p], k + 2);
        }
        StorePair(y + 2 * k, a0);
        StorePair(y + 2 * k + 4, a1);
    }
    for (; k < bins; ++k) {
        double re = 0.0, im = 0.0;
        for (int p = 0; p < 8; ++p) {
            const double xr = x[p].re[k], xi = x[p].im[k], hr = h[p].re[k], hi = h[p].im[k];
            re += xr * hr;
            re -= xi * hi;
            im += xr * hi;
            im += xi * hr;
        }
        y[2 * k] = float(re);
        y[2 * k + 1] = float(im);
    }
}

void MultiplyAccumulate(float* const slots[], float* const partitions[8], float* y,
                        int blockFrames) {
    const int b = blockFrames;
    SpectrumPlanes x[8], h[8];
    for (int p = 0; p < 8; ++p) {
        x[p] = SpectrumPlanes{slots[7 - p], slots[7 - p] + b};
        h[p] = SpectrumPlanes{partitions[p], partitions[p] + b};
    }
    const int done = HasAvx2() ? MultiplyAccumulateAvx2(x, h, y, b) : 0;
    SpectrumPlanes xRest[8], hRest[8];
    for (int p = 0; p < 8; ++p) {
        xRest[p] = SpectrumPlanes{x[p].re + done, x[p].im + done};
        hRest[p] = SpectrumPlanes{h[p].re + done, h[p].im + done};
    }
    MultiplyAccumulateSse2(xRest, hRest, y + 2 * done, b - done);

    // Bins 0 and B are real, and bin 0's lane above took bin B's real part for an imaginary
    // part: both again, on their own.
    double re0 = 0.0, reB = 0.0;
    for (int p = 0; p < 8; ++p) {
        re0 += double(x[p].re[0]) * double(h[p].re[0]);
        reB += double(x[p].re[b]) * double(h[p].re[b]);
    }
    y[0] = float(re0);
    y[1] = 0.0f;
    y[2 * b] = float(reB);
    y[2 * b + 1] = 0.0f;
}

void ApplyBassFeed(float* const samples[Output_Port_Count + 1], const BassFeed& feed, int blockFrames) {
    auto in = [&](int output) { return output >= 1 && output <= 16 ? samples[output] : nullptr; };
    float* s1 = in(feed.source1);
    float* t1 = in(feed.target1);
    float* s2 = in(feed.source2);
    float* t2 = in(feed.target2);
    const double twice = 2.0 * double(feed.kzrGain);
    // Formed wide and narrowed as the float sums would round them, but stopping at the largest
    // float: a huge bass gain saturates the target instead of making it infinite (and NaN next).
    for (int j = 0; j < 2 * blockFrames; ++j) {
        const float e1 = s1 ? ClampToFloat(twice * s1[j]) : 0.0f;
        if (t1) t1[j] = ClampToFloat(double(t1[j]) + e1);
        const float e2 = s2 ? ClampToFloat(twice * s2[j]) : 0.0f;
        if (t2) t2[j] = ClampToFloat(double(t2[j]) + e2);
    }
}

namespace {

// Leading decimal integer of a text of at most `size` bytes (0 when there is none).
int DecimalOf(const char* text, int size) {
    int i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    return int(negative ? -value : value);
}

int OutputNumberOf(const char* text) {
    const int v = DecimalOf(text, 20);
    return v < 1 ? 1 : v > 16 ? 16 : v;
}

}  // namespace

BassFeed BassFeedFromHotkeyTexts(const char texts[20][20]) {
    return BassFeed{OutputNumberOf(texts[8]), OutputNumberOf(texts[10]), OutputNumberOf(texts[9]),
                    OutputNumberOf(texts[11]), 0.0f};
}

void RunConvolutionBank(int bank, const BankTables& tables, const BankSettings& settings,
                        int blockFrames, FftArrays fft) {
    const BankOutputs outs = BankOutputsFor(bank, settings.outputLayout);
    if (outs.count == 0) return;
    const int b = blockFrames;
    float* samples[Output_Port_Count + 1] = {};
    for (int i = 0; i < outs.count; ++i) {
        const int o = outs.firstOutput + i;
        float* y = tables.accumulators[o - 1];
        const int port = RoutedInputPort(tables.routing, o);
        if (port == 0) {
            // No feed: silence (also for a bass-feed target, which then carries the feed alone).
            std::memset(y, 0, sizeof(float) * 2 * b);
        } else {
            MultiplyAccumulate(tables.history[Input_Port_History_Row[port - 1]],
                               tables.partitions[o - 1], y, b);
            RealInverseTransform(y, b, fft);
        }
        samples[o] = y;
    }
    if (settings.bassMode == 3) ApplyBassFeed(samples, settings.feed, b);

    StagedOutput staged[10];
    for (int i = 0; i < outs.count; ++i) {
        const int o = outs.firstOutput + i;
        staged[i] = StagedOutput{samples[o], tables.tails[o - 1], tables.delayLines[o - 1],
                                 settings.outputGains[o - 1],
                                 EffectiveDelayFrames(settings.delayEnabled[o - 1],
                                                      settings.delayFrames[o - 1], b)};
    }
    StageOutputs(staged, outs.count, b, settings.masterGain, outs.frameWidth, outs.firstChannel,
                 tables.render);
}

void ConvolveOutputBankWork(int bank, int outputLayout, int bassMode, float kzrGain) {
    if (!IsEngineBlockSize(Block_Frames) || Block_Frames > EngineArraysFrames() || !Render_Block) return;
    float gains[Output_Port_Count];
    for (int o = 0; o < Output_Port_Count; ++o)
        gains[o] = Output_Gain[o].load(std::memory_order_relaxed);
    const BankSettings settings{
        outputLayout,
        bassMode,
        BassFeed{Bass_Feed_Source_1, Bass_Feed_Target_1, Bass_Feed_Source_2, Bass_Feed_Target_2,
                 kzrGain},
        Master_Gain.load(std::memory_order_relaxed),
        gains,
        Output_Delay_Enabled,
        Output_Delay_Frames};
    const BankTables tables{Input_Output_Routing, Input_Spectrum_History, Output_Kernel_Partitions,
                            Output_Block_Spectra, Output_Overlap_Tails, Output_Delay_Fifo,
                            Render_Block};
    RunConvolutionBank(bank, tables, settings, Block_Frames, FftArrays{Fft_Ip_Work, Fft_W_Table});
}

// engine/staging.cpp — overlap-add, gains, conversion, delay lines, interleaving.
#include "engine/staging.h"

#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

int32_t SampleFromGainedValue(double a) {
    if (a != a) return 0;
    if (a >= double(Sample_24Bit_Limit) + 1.0) return Sample_24Bit_Limit;
    if (a <= -(double(Sample_24Bit_Limit) + 1.0)) return -Sample_24Bit_Limit;
    return int32_t(a);  // truncation toward zero; |a| < 2^23 + 1 here
}

int EffectiveDelayFrames(int enabled, int frames, int blockFrames) {
    if (enabled != 1) return 0;
    if (frames < 0) return 0;
    return frames > 4 * blockFrames ? 4 * blockFrames : frames;
}

namespace {

// Two gained values as 24-bit samples in the upper bits, as SampleFromGainedValue gives them:
// NaN is masked to 0 before the clamps, and the clamps keep every other value, infinities
// included, inside the range that the truncating conversion takes.
inline __m128i SamplesFromGainedValues(__m128d a) {
    const __m128d limit = _mm_set1_pd(double(Sample_24Bit_Limit));
    a = _mm_and_pd(a, _mm_cmpord_pd(a, a));
    a = _mm_max_pd(_mm_min_pd(a, limit), _mm_sub_pd(_mm_setzero_pd(), limit));
    return _mm_slli_epi32(_mm_cvttpd_epi32(a), 8);
}

inline __m128d LoadTwo(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Pass 1 for one output: (sample + tail) x master x gain in double, converted, into `target`.
void GainAndConvert(const StagedOutput& out, double master, int blockFrames, int32_t* target) {
    const __m128d masterV = _mm_set1_pd(master), gainV = _mm_set1_pd(double(out.gain));
    int j = 0;
    for (; j + 4 <= blockFrames; j += 4) {
        const __m128d a0 = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(LoadTwo(out.samples + j), LoadTwo(out.tail + j)), masterV), gainV);
        const __m128d a1 = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(LoadTwo(out.samples + j + 2), LoadTwo(out.tail + j + 2)), masterV), gainV);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + j),
                         _mm_unpacklo_epi64(SamplesFromGainedValues(a0), SamplesFromGainedValues(a1)));
    }
    for (; j < blockFrames; ++j) {
        const double a = (double(out.samples[j]) + double(out.tail[j])) * master * double(out.gain);
        target[j] = int32_t(uint32_t(SampleFromGainedValue(a)) << 8);
    }
}

// Pass 2 for four outputs' lines from frame j: four frames of four channels, transposed.
inline void InterleaveFour(const int32_t* const lines[4], int j, int32_t* render, size_t frameWidth) {
    __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[0] + j)));
    __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[1] + j)));
    __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[2] + j)));
    __m128 r3 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[3] + j)));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(reinterpret_cast<float*>(render), r0);
    _mm_storeu_ps(reinterpret_cast<float*>(render + frameWidth), r1);
    _mm_storeu_ps(reinterpret_cast<float*>(render + 2 * frameWidth), r2);
    _mm_storeu_ps(reinterpret_cast<float*>(render + 3 * frameWidth), r3);
}

}  // namespace

void StageOutputs(const StagedOutput* outputs, int count, int blockFrames, float masterGain,
                  int frameWidth, int firstChannel, int32_t* render) {
    const int b = blockFrames;
    const double master = masterGain;
    // Pass 1, per output: overlap-add, gains, conversion, into the delay line at its delay.
    for (int i = 0; i < count; ++i) {
        const StagedOutput& out = outputs[i];
        GainAndConvert(out, master, b, out.delayLine + out.delayFrames);
        std::memcpy(out.tail, out.samples + b, sizeof(float) * b);
    }
    // Pass 2, frame by frame: each frame's channels of this bank are written together, so the
    // two banks of the 16-output layout meet on each cache line of the render block only once.
    // The samples are moved as raw 32-bit patterns, four channels of four frames at a time.
    const int32_t* lines[10];
    for (int i = 0; i < count; ++i) lines[i] = outputs[i].delayLine;
    const size_t width = size_t(frameWidth);
    const int whole = count / 4 * 4;
    int j = 0;
    for (; j + 4 <= b; j += 4) {
        int32_t* frame = render + width * j + firstChannel;
        for (int i = 0; i < whole; i += 4) InterleaveFour(lines + i, j, frame + i, width);
        for (int i = whole; i < count; ++i)
            for (int r = 0; r < 4; ++r) frame[width * r + i] = lines[i][j + r];
    }
    for (; j < b; ++j) {
        int32_t* frame = render + width * j + firstChannel;
        for (int i = 0; i < count; ++i) frame[i] = lines[i][j];
    }
    // The lines move on by one block; only entries [0, d) carry samples into the next block.
    for (int i = 0; i < count; ++i)
        std::memmove(outputs[i].delayLine, outputs[i].delayLine + b, sizeof(int32_t) * outputs[i].delayFrames);
}

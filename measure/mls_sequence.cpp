// measure/mls_sequence.cpp — shift-register sequence, tags and the fast Hadamard transform.
#include "measure/mls_sequence.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const int Mls_Tap_Table[Mls_Table_Orders][4] = {
    {-1, -1, -1, -1},    {0, 1, -1, -1},      {1, 2, -1, -1},      {2, 3, -1, -1},      {0, 1, 3, 4},
    {4, 5, -1, -1},      {5, 6, -1, -1},      {1, 2, 4, 7},        {4, 8, -1, -1},      {6, 9, -1, -1},
    {8, 10, -1, -1},     {5, 7, 10, 11},      {8, 9, 11, 12},      {3, 7, 12, 13},      {13, 14, -1, -1},
    {3, 12, 14, 15},     {13, 16, -1, -1},    {10, 17, -1, -1},    {13, 16, 17, 18},    {16, 19, -1, -1},
    {18, 20, -1, -1},    {20, 21, -1, -1},    {17, 22, -1, -1},    {16, 21, 22, 23},
};

namespace {

constexpr int Max_Transform_Floats = 1 << 22;

// The first stages of the transform run on blocks that stay in the L1 cache; only the
// stages wider than a block walk the whole array.
constexpr int Cache_Block_Floats = 4096;

// Spans s and 2s in one walk over blocks of 4s: a, b, c, d at offsets 0, s, 2s, 3s.
void Radix4Stage(float* w, int n, int s) {
#if defined(__SSE2__)
    if (s % 4 == 0) {
        for (int b = 0; b < n; b += 4 * s) {
            float* p = w + b;
            for (int i = 0; i < s; i += 4) {
                const __m128 a = _mm_loadu_ps(p + i);
                const __m128 bb = _mm_loadu_ps(p + i + s);
                const __m128 c = _mm_loadu_ps(p + i + 2 * s);
                const __m128 d = _mm_loadu_ps(p + i + 3 * s);
                const __m128 t0 = _mm_add_ps(a, bb), t1 = _mm_sub_ps(a, bb);
                const __m128 t2 = _mm_add_ps(c, d), t3 = _mm_sub_ps(c, d);
                _mm_storeu_ps(p + i, _mm_add_ps(t0, t2));
                _mm_storeu_ps(p + i + s, _mm_add_ps(t1, t3));
                _mm_storeu_ps(p + i + 2 * s, _mm_sub_ps(t0, t2));
                _mm_storeu_ps(p + i + 3 * s, _mm_sub_ps(t1, t3));
            }
        }
        return;
    }
#endif
    for (int b = 0; b < n; b += 4 * s) {
        float* p = w + b;
        for (int i = 0; i < s; ++i) {
            const float a = p[i], bb = p[i + s], c = p[i + 2 * s], d = p[i + 3 * s];
            const float t0 = a + bb, t1 = a - bb, t2 = c + d, t3 = c - d;
            p[i] = t0 + t2;
            p[i + s] = t1 + t3;
            p[i + 2 * s] = t0 - t2;
            p[i + 3 * s] = t1 - t3;
        }
    }
}

void Radix2Stage(float* w, int n, int s) {
    for (int b = 0; b < n; b += 2 * s)
        for (int i = b; i < b + s; ++i) {
            const float a = w[i], c = w[i + s];
            w[i] = a + c;
            w[i + s] = a - c;
        }
}

// Spans 1 and 2 inside each group of four neighbours.
void FirstTwoStages(float* w, int n) {
#if defined(__SSE2__)
    const __m128 alternate = _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f);   // lanes 0..3: + - + -
    const __m128 halves = _mm_set_ps(-1.0f, -1.0f, 1.0f, 1.0f);      // lanes 0..3: + + - -
    for (int i = 0; i < n; i += 4) {
        const __m128 v = _mm_loadu_ps(w + i);                                     // a b c d
        const __m128 swapped = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));     // b a d c
        const __m128 u = _mm_add_ps(swapped, _mm_mul_ps(v, alternate));          // a+b a-b c+d c-d
        const __m128 crossed = _mm_shuffle_ps(u, u, _MM_SHUFFLE(1, 0, 3, 2));    // c+d c-d a+b a-b
        _mm_storeu_ps(w + i, _mm_add_ps(crossed, _mm_mul_ps(u, halves)));
    }
#else
    Radix4Stage(w, n, 1);
#endif
}

// All stages of spans `from` .. `below` / 2 over n floats, two at a time where possible.
void Stages(float* w, int n, int from, int below) {
    int s = from;
    for (; 4 * s <= below; s *= 4) Radix4Stage(w, n, s);
    if (2 * s <= below) Radix2Stage(w, n, s);
}

}  // namespace

bool BuildMlsSequence(int order, uint32_t* bits, int32_t* inputTags, int32_t* outputTags, char* title,
                      size_t titleChars) {
    if (order < Mls_Min_Order || order > Mls_Max_Order) return false;
    const int length = MlsLength(order);
    std::memset(bits, 0, sizeof(uint32_t) * Mls_Tag_Ints);
    std::memset(inputTags, 0, sizeof(int32_t) * Mls_Tag_Ints);
    std::memset(outputTags, 0, sizeof(int32_t) * Mls_Tag_Ints);

    const int* row = Mls_Tap_Table[order - 1];
    int taps = 0;
    while (taps < 4 && row[taps] >= 0) ++taps;

    uint32_t reg = 1;
    for (int i = 0; i < length; ++i) {
        uint32_t fb = 0;
        for (int t = 0; t < taps; ++t) fb ^= (reg >> row[t]) & 1u;
        reg = (reg << 1) | fb;
        bits[i >> 5] |= fb << (i & 31);
    }

    // Input tag i: the m-bit window ending at sample i, newest bit most significant. The
    // window before sample 0 wraps round to the end of the period.
    const int top = order - 1;
    int32_t window = 0;
    for (int j = order - 1; j >= 1; --j) window = (window >> 1) | (MlsBit(bits, length - j) << top);
    for (int i = 0; i < length; ++i) {
        window = (window >> 1) | (MlsBit(bits, i) << top);
        inputTags[i] = window;
    }

    // Output tags: each window holding a single 1 contributes, at that bit, the sequence read
    // backwards from its position. Every non-zero window occurs once in a period, so all m
    // single-one windows are met before the scan ends.
    int found = 0;
    uint32_t foundBits = 0;
    for (int k = 0; k < length && found < order; ++k) {
        const int32_t v = inputTags[k];
        if ((v & (v - 1)) != 0 || (foundBits & static_cast<uint32_t>(v)) != 0) continue;
        foundBits |= static_cast<uint32_t>(v);
        ++found;
        // i = 0 .. k reads samples k .. 0, then i = k + 1 .. L - 1 reads L - 1 .. k + 1.
        for (int i = 0; i <= k; ++i) outputTags[i] |= v & -MlsBit(bits, k - i);
        for (int i = k + 1; i < length; ++i) outputTags[i] |= v & -MlsBit(bits, length + k - i);
    }

    if (title && titleChars > 0)
        std::snprintf(title, titleChars, "MLS %d,  Taps [ %d,%d,%d,%d ],  Length = %d   ", taps, row[0], row[1],
                      row[2], row[3], length);
    return true;
}

int HadamardTransform(float* w, int n) {
    if (n < 1 || n > Max_Transform_Floats || (n & (n - 1)) != 0) return 0;
    if (n < 4) {
        Stages(w, n, 1, n);
        return 1;
    }
    const int block = n < Cache_Block_Floats ? n : Cache_Block_Floats;
    for (int b = 0; b < n; b += block) {
        FirstTwoStages(w + b, block);
        Stages(w + b, block, 4, block);
    }
    Stages(w, n, block, n);
    return 1;
}

void CorrelateWithMls(const float* y, float* c, int order, const int32_t* inputTags, const int32_t* outputTags,
                      float* w, float divisor) {
    if (order < Mls_Min_Order || order > Mls_Max_Order) return;
    const int length = MlsLength(order);
    const int32_t mask = length;   // N - 1: keeps a damaged tag inside the work array
    w[0] = 0.0f;
    for (int i = 0; i < length; ++i) w[inputTags[i] & mask] = y[i];
    HadamardTransform(w, length + 1);
    for (int i = 0; i < length; ++i) c[i] = w[outputTags[i] & mask] / divisor;
}

// engine/fft_kernels.h — the vectorised transform, written once over a vector of four complex
// points and compiled by engine/fft_sse2.cpp and engine/fft_avx2.cpp for their instruction sets.
// Internal to the FFT files. Everything here has internal linkage so that the two compilations
// never share a function built for the other's instruction set.
//
// Decimation in time on the bit-reversed input, four points per vector:
//  1. the permutation and the first radix-4 butterflies in one pass over 4 x 4 tiles: a tile's
//     four rows of four points are butterflied lane by lane, transposed and stored as four rows
//     of its partner tile (the one whose middle index bits are its own reversed);
//  2. when log2 N is odd, one radix-2 pass over span 4;
//  3. radix-4 passes over spans L = 4 or 8, then 4L, ... up to N/4, the last one applying the
//     1/N of the inverse. Passes whose blocks fit in a stretch of Cached_Points points run
//     stretch by stretch, two at a time as one radix-16 pass; the wider ones run over the
//     whole data.
// Twiddles come from the stage tables of engine/fft_fast.h (W = e^(+2 pi i / 4L)); the forward
// transform multiplies by their conjugates.
#pragma once

#include <cstdint>

namespace {

constexpr uint8_t ReversedByte(int b) {
    int r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= 1 << (7 - i);
    return static_cast<uint8_t>(r);
}

struct ByteReversal {
    uint8_t table[256];
    constexpr ByteReversal() : table() {
        for (int b = 0; b < 256; ++b) table[b] = ReversedByte(b);
    }
};
constexpr ByteReversal Byte_Reversal;

// m (below 2^24) reversed in its low `bits` bits.
inline int ReverseBits(int m, int bits) {
    const uint8_t* t = Byte_Reversal.table;
    int r = (t[m & 255] << 16) | (t[(m >> 8) & 255] << 8) | t[(m >> 16) & 255];
    return r >> (24 - bits);
}

// Offset in floats of span L's table from the start of the stage tables.
inline int StageTableOffset(int span) { return 6 * (span - 4); }

// Points of data (16 KB) that a pass treats as one stretch.
constexpr int Cached_Points = 2048;

template <class Ops, bool Inverse>
struct FastFft {
    using V = typename Ops::Vec;

    // Sum of the four inputs by residue r (already twiddled) into the four outputs by quarter.
    static inline void Butterfly4(V a0, V a1, V a2, V a3, V& x0, V& x1, V& x2, V& x3) {
        V t0 = Ops::Add(a0, a2), t1 = Ops::Sub(a0, a2);
        V t2 = Ops::Add(a1, a3), t3 = Ops::template MulI<Inverse>(Ops::Sub(a1, a3));
        x0 = Ops::Add(t0, t2);
        x2 = Ops::Sub(t0, t2);
        x1 = Ops::Add(t1, t3);
        x3 = Ops::Sub(t1, t3);
    }

    // Loads tile m's four rows (stride `quarter` floats), butterflies and transposes them.
    static inline void TileButterfly(const float* a, int quarter, int m, V& t0, V& t1, V& t2, V& t3) {
        const float* p = a + 8 * m;
        V r0 = Ops::Load(p), r1 = Ops::Load(p + quarter), r2 = Ops::Load(p + 2 * quarter),
          r3 = Ops::Load(p + 3 * quarter);
        Butterfly4(r0, r1, r2, r3, t0, t1, t2, t3);
        Ops::Transpose(t0, t1, t2, t3);
    }

    // Row b of the transposed tile goes to row b reversed in two bits.
    static inline void StoreTile(float* a, int quarter, int m, V t0, V t1, V t2, V t3) {
        float* p = a + 8 * m;
        Ops::Store(p, t0);
        Ops::Store(p + 2 * quarter, t1);
        Ops::Store(p + quarter, t2);
        Ops::Store(p + 3 * quarter, t3);
    }

    static void PermuteAndFirstPass(float* a, int bits) {
        int quarter = 1 << (bits - 2);   // floats in a quarter of the data (N/4 points)
        int middleBits = bits - 5;       // index bits between the tile's row and column bits
        int tiles = 1 << middleBits;
        for (int m = 0; m < tiles; ++m) {
            int partner = ReverseBits(m, middleBits);
            if (partner < m) continue;
            V t0, t1, t2, t3;
            TileButterfly(a, quarter, m, t0, t1, t2, t3);
            if (partner == m) {
                StoreTile(a, quarter, m, t0, t1, t2, t3);
                continue;
            }
            V u0, u1, u2, u3;
            TileButterfly(a, quarter, partner, u0, u1, u2, u3);
            StoreTile(a, quarter, partner, t0, t1, t2, t3);
            StoreTile(a, quarter, m, u0, u1, u2, u3);
        }
    }

    // Radix-2 over span 4: factors e^(+-2 pi i j/8), j = 0..3.
    static void Radix2Span4(float* a, int points, const float* tables) {
        typename Ops::Tw tw = Ops::PrepareTw(tables + StageTableOffset(4) + 8);
        for (int p = 0; p < points; p += 8) {
            float* x = a + 2 * p;
            V s0 = Ops::Load(x), s1 = Ops::template MulTw<!Inverse>(Ops::Load(x + 8), tw);
            Ops::Store(x, Ops::Add(s0, s1));
            Ops::Store(x + 8, Ops::Sub(s0, s1));
        }
    }

    // Radix-4 butterfly of four rows by position (the second row holds residue 2, the third
    // residue 1), each multiplied by its factor first; the inverse's last pass scales.
    template <bool Scaled>
    static inline void RowButterfly(V r0, V r1, V r2, V r3, const typename Ops::Tw& w1,
                                    const typename Ops::Tw& w2, const typename Ops::Tw& w3, float scale,
                                    V& x0, V& x1, V& x2, V& x3) {
        V a1 = Ops::template MulTw<!Inverse>(r2, w1);
        V a2 = Ops::template MulTw<!Inverse>(r1, w2);
        V a3 = Ops::template MulTw<!Inverse>(r3, w3);
        Butterfly4(r0, a1, a2, a3, x0, x1, x2, x3);
        if (Scaled) {
            x0 = Ops::Scale(x0, scale);
            x1 = Ops::Scale(x1, scale);
            x2 = Ops::Scale(x2, scale);
            x3 = Ops::Scale(x3, scale);
        }
    }

    static inline void StoreRows(float* x, int stride, V x0, V x1, V x2, V x3) {
        Ops::Store(x, x0);
        Ops::Store(x + stride, x1);
        Ops::Store(x + 2 * stride, x2);
        Ops::Store(x + 3 * stride, x3);
    }

    // One radix-4 butterfly at x (span s floats) with the prepared factors of its j.
    template <bool Scaled>
    static inline void Radix4At(float* x, int s, const typename Ops::Tw& w1, const typename Ops::Tw& w2,
                                const typename Ops::Tw& w3, float scale) {
        V x0, x1, x2, x3;
        RowButterfly<Scaled>(Ops::Load(x), Ops::Load(x + s), Ops::Load(x + 2 * s), Ops::Load(x + 3 * s), w1, w2,
                             w3, scale, x0, x1, x2, x3);
        StoreRows(x, s, x0, x1, x2, x3);
    }

    // The factors depend on j only, so each group of four j is prepared once and applied to
    // every block of a stretch of the data small enough to stay in the first-level cache.
    template <bool Scaled>
    static void Radix4Pass(float* a, int points, int span, const float* tables, float scale) {
        const float* table = tables + StageTableOffset(span);
        const int s = 2 * span;   // span in floats
        const int stretch = 4 * span > Cached_Points ? 4 * span : Cached_Points;
        for (int first = 0; first < points; first += stretch) {
            const float* tw = table;
            for (int j = 0; j < span; j += 4, tw += 24) {
                typename Ops::Tw w1 = Ops::PrepareTw(tw), w2 = Ops::PrepareTw(tw + 8), w3 = Ops::PrepareTw(tw + 16);
                for (int block = first; block < first + stretch && block < points; block += 4 * span)
                    Radix4At<Scaled>(a + 2 * (block + j), s, w1, w2, w3, scale);
            }
        }
    }

    // Two radix-4 passes, spans L and 4L, in one: sixteen rows of a group of j are loaded once,
    // butterflied over span L in four blocks, then over span 4L, and stored.
    template <bool Scaled>
    static void Radix16Pass(float* a, int points, int span, const float* tables, float scale) {
        using Tw = typename Ops::Tw;
        const float* inner = tables + StageTableOffset(span);
        const float* outer = tables + StageTableOffset(4 * span);
        const int s = 2 * span;   // span in floats
        const int stretch = 16 * span > Cached_Points ? 16 * span : Cached_Points;
        for (int first = 0; first < points; first += stretch) {
            for (int j = 0; j < span; j += 4) {
                const float* t = inner + 6 * j;
                Tw w1 = Ops::PrepareTw(t), w2 = Ops::PrepareTw(t + 8), w3 = Ops::PrepareTw(t + 16);
                Tw u[4][3];
                for (int q = 0; q < 4; ++q) {
                    const float* t2 = outer + 6 * (q * span + j);
                    u[q][0] = Ops::PrepareTw(t2);
                    u[q][1] = Ops::PrepareTw(t2 + 8);
                    u[q][2] = Ops::PrepareTw(t2 + 16);
                }
                for (int block = first; block < first + stretch && block < points; block += 16 * span) {
                    float* x = a + 2 * (block + j);
                    V y[16];
                    for (int g = 0; g < 4; ++g) {
                        float* r = x + 4 * g * s;
                        RowButterfly<false>(Ops::Load(r), Ops::Load(r + s), Ops::Load(r + 2 * s),
                                            Ops::Load(r + 3 * s), w1, w2, w3, scale, y[4 * g], y[4 * g + 1],
                                            y[4 * g + 2], y[4 * g + 3]);
                    }
                    for (int q = 0; q < 4; ++q) {
                        V x0, x1, x2, x3;
                        RowButterfly<Scaled>(y[q], y[4 + q], y[8 + q], y[12 + q], u[q][0], u[q][1], u[q][2],
                                             scale, x0, x1, x2, x3);
                        StoreRows(x + q * s, 4 * s, x0, x1, x2, x3);
                    }
                }
            }
        }
    }

    // Passes from span `span` on over `count` points at x, a transform of `points` points, for
    // as long as their blocks fit in `count`: radix-16 while it can (only inside a cached
    // stretch: sixteen rows a power of two apart would fight over the same cache sets), then
    // radix-4. The last pass of the inverse applies its 1/N. Returns the next span.
    static int RunPasses(float* x, int points, int count, int span, const float* tables, float scale) {
        for (; 16 * span <= count && count <= Cached_Points; span *= 16) {
            if (Inverse && 16 * span == points)
                Radix16Pass<true>(x, count, span, tables, scale);
            else
                Radix16Pass<false>(x, count, span, tables, scale);
        }
        for (; 4 * span <= count; span *= 4) {
            if (Inverse && 4 * span == points)
                Radix4Pass<true>(x, count, span, tables, scale);
            else
                Radix4Pass<false>(x, count, span, tables, scale);
        }
        return span;
    }

    // n floats, n >= 32 (N >= 16 points); tables hold every span up to N/4.
    static void Run(float* a, int n, const float* tables) {
        int bits = 0;
        while ((1 << bits) < n) ++bits;   // log2 n = log2 N + 1
        const int points = n / 2;
        const bool radix2 = (bits - 3) % 2 == 1;
        const float scale = 1.0f / static_cast<float>(points);
        PermuteAndFirstPass(a, bits);
        // The passes whose blocks fit in a cached stretch run stretch by stretch, so the data
        // of those passes is read from memory once.
        const int stretch = points < Cached_Points ? points : Cached_Points;
        int span = radix2 ? 8 : 4;
        for (int first = 0; first < points; first += stretch) {
            float* x = a + 2 * first;
            if (radix2) Radix2Span4(x, stretch, tables);
            int next = RunPasses(x, points, stretch, span, tables, scale);
            if (first + stretch >= points) span = next;
        }
        RunPasses(a, points, points, span, tables, scale);
    }
};

}  // namespace

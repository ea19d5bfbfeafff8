// engine/fft.cpp — the complex FFT: table, bit reversal, radix-8 butterfly passes, and the
// dispatch to the vectorised transform of engine/fft_fast.h when the processor and the table
// allow it.
//
// The scalar passes work on the bit-reversed input and apply their twiddle factors after each
// butterfly (one factor per block of the pass, read from the bit-reversed table), so every
// pass walks the data in order and the table is read once per block.
#include "engine/fft.h"

#include <cmath>
#include <cstring>

#include "engine/fft_fast.h"
#include "platform/dimensions.h"

namespace {

inline Complex Add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex Sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex Mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Complex TimesI(Complex a) { return {-a.im, a.re}; }

const float Sqrt_Half = 0.70710678118654752f;
const Complex Eighth_Turn = {Sqrt_Half, Sqrt_Half};          // e^(i pi/4)
const Complex Three_Eighths_Turn = {-Sqrt_Half, Sqrt_Half};  // e^(3i pi/4)

inline Complex Load(const float* a, int point) { return {a[2 * point], a[2 * point + 1]}; }
inline void Store(float* a, int point, Complex v, bool conjugate) {
    a[2 * point] = v.re;
    a[2 * point + 1] = conjugate ? -v.im : v.im;
}

// One butterfly of two points at span h, factor t applied to the difference.
inline void Pair(Complex& x, Complex& y, Complex t) {
    Complex d = Sub(x, y);
    x = Add(x, y);
    y = Mul(t, d);
}

// Radix-8 pass over one block of 8 spans of h points starting at point base. u is the block's
// factor (1 for the first block); the three radix-2 levels inside use u, u^2 and u^4 turned by
// the eighth, quarter and half turns of their sub-blocks.
void Radix8Block(float* a, int base, int h, Complex u, Complex u2, bool conjugate) {
    Complex u4 = Mul(u2, u2);
    Complex level1[4] = {u, Mul(u, {0.0f, 1.0f}), Mul(u, Eighth_Turn), Mul(u, Three_Eighths_Turn)};
    Complex level2[2] = {u2, TimesI(u2)};
    for (int j = 0; j < h; ++j) {
        Complex x[8];
        for (int q = 0; q < 8; ++q) x[q] = Load(a, base + j + q * h);
        for (int m = 0; m < 4; ++m) Pair(x[2 * m], x[2 * m + 1], level1[m]);
        for (int m = 0; m < 2; ++m) {
            Pair(x[4 * m], x[4 * m + 2], level2[m]);
            Pair(x[4 * m + 1], x[4 * m + 3], level2[m]);
        }
        for (int q = 0; q < 4; ++q) Pair(x[q], x[q + 4], u4);
        for (int q = 0; q < 8; ++q) Store(a, base + j + q * h, x[q], conjugate);
    }
}

// Radix-8 pass over every block of 8h points. Block K > 0 takes its factor u from complex entry
// 2K of the table and u^2 from entry 2K + 1.
void Radix8Pass(int n, int h, float* a, const float* w, bool conjugate) {
    int points = n / 2;
    const Complex one = {1.0f, 0.0f};
    Radix8Block(a, 0, h, one, one, conjugate);
    for (int base = 8 * h, k = 1; base < points; base += 8 * h, ++k)
        Radix8Block(a, base, h, Load(w, 2 * k), Load(w, 2 * k + 1), conjugate);
}

// The closing passes cover the whole array as one block, so they need no table.
void LastRadix4(int n, int l, float* a, bool conjugate) {
    int h = l / 2;
    for (int j = 0; j < h; ++j) {
        Complex x0 = Load(a, j), x1 = Load(a, j + h), x2 = Load(a, j + 2 * h), x3 = Load(a, j + 3 * h);
        Complex s01 = Add(x0, x1), d01 = Sub(x0, x1), s23 = Add(x2, x3), d23 = TimesI(Sub(x2, x3));
        Store(a, j, Add(s01, s23), conjugate);
        Store(a, j + h, Add(d01, d23), conjugate);
        Store(a, j + 2 * h, Sub(s01, s23), conjugate);
        Store(a, j + 3 * h, Sub(d01, d23), conjugate);
    }
}

void LastRadix2(int n, int l, float* a, bool conjugate) {
    int h = l / 2;
    for (int j = 0; j < h; ++j) {
        Complex x0 = Load(a, j), x1 = Load(a, j + h);
        Store(a, j, Add(x0, x1), conjugate);
        Store(a, j + h, Sub(x0, x1), conjugate);
    }
}

int Log2(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

void Permute(int n, int32_t* ip, float* a, bool conjugate) {
    int points = n / 2;
    int bits = Log2(points);
    int highBits = (bits + 1) / 2;
    int lowBits = bits - highBits;
    // ip[k] = k reversed in highBits bits; the low half of an index reuses it shifted down.
    ip[0] = 0;
    for (int m = 1, step = 1 << highBits; m < (1 << highBits); m <<= 1) {
        step >>= 1;
        for (int k = 0; k < m; ++k) ip[m + k] = ip[k] + step;
    }
    int lowMask = (1 << lowBits) - 1;
    for (int i = 0; i < points; ++i) {
        int r = ((ip[i & lowMask] >> (highBits - lowBits)) << highBits) + ip[i >> lowBits];
        if (r > i) {
            Complex x = Load(a, i), y = Load(a, r);
            Store(a, i, y, conjugate);
            Store(a, r, x, conjugate);
        } else if (r == i && conjugate) {
            a[2 * i + 1] = -a[2 * i + 1];
        }
    }
}

// Work area of the bit reversal: 2^ceil(log2(N)/2) ints, at most sqrt of the largest n.
constexpr int Reverse_Work_Ints = 2048;

bool ValidLength(int n) { return n >= 2 && n <= Fft_Max_Floats && (n & (n - 1)) == 0; }

}  // namespace

void MakeFftTable(int nw, int32_t* ip, float* w) {
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2) return;
    int nwh = nw / 2;
    float delta = static_cast<float>(std::atan(1.0) / nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = static_cast<float>(std::cos(static_cast<double>(nwh) * delta));
    w[nwh + 1] = w[nwh];
    if (nwh <= 2) return;
    for (int j = 2; j < nwh; j += 2) {
        double angle = static_cast<double>(j) * delta;
        float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
        w[j] = c;
        w[j + 1] = s;
        w[nw - j] = s;
        w[nw - j + 1] = c;
    }
    // The upper half becomes the squares of the lower half's factors, so that after the
    // reversal each factor u sits next to u^2.
    for (int j = nwh - 2; j >= 2; j -= 2) {
        w[nwh + j] = w[2 * j];
        w[nwh + j + 1] = w[2 * j + 1];
    }
    int32_t work[Reverse_Work_Ints];
    BitReverse(nw, work, w);
    BuildFastFftTables(nw, w);
}

void BitReverse(int n, int32_t* ip, float* a) { Permute(n, ip, a, false); }

void BitReverseConj(int n, int32_t* ip, float* a) { Permute(n, ip, a, true); }

void FftFirstStage(int n, float* a, const float* w) { Radix8Pass(n, 1, a, w, false); }

void FftMiddleStage(int n, int l, float* a, const float* w) { Radix8Pass(n, l / 2, a, w, false); }

void FftStagesPlus(int n, float* a, const float* w) {
    int l = 2;
    if (n >= 16) {
        FftFirstStage(n, a, w);
        l = 16;
        while (8 * l <= n) {
            FftMiddleStage(n, l, a, w);
            l *= 8;
        }
    }
    if (2 * l < n)
        LastRadix4(n, l, a, false);
    else if (2 * l == n)
        LastRadix2(n, l, a, false);
}

void FftStagesMinus(int n, float* a, const float* w) {
    int l = 2;
    if (n > 16) {
        FftFirstStage(n, a, w);
        l = 16;
        while (8 * l < n) {
            FftMiddleStage(n, l, a, w);
            l *= 8;
        }
    }
    if (4 * l < n)
        Radix8Pass(n, l / 2, a, w, true);
    else if (4 * l == n)
        LastRadix4(n, l, a, true);
    else if (2 * l == n)
        LastRadix2(n, l, a, true);
    else
        a[1] = -a[1];  // one point: only the conjugation of BitReverseConj to undo
}

void ComplexFft(int n, int isgn, float* a, int32_t* ip, float* w) {
    if (!ValidLength(n)) return;  // not a transform this program can do: leave the data alone
    if (n > 4 * ip[0]) MakeFftTable(n / 4, ip, w);
    if (RunFastFft(n, isgn, a, ip[0], w)) return;
    int32_t work[Reverse_Work_Ints];
    if (isgn >= 0) {
        BitReverse(n, work, a);
        FftStagesPlus(n, a, w);
        float scale = 2.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i) a[i] *= scale;
    } else {
        BitReverseConj(n, work, a);
        FftStagesMinus(n, a, w);
    }
}

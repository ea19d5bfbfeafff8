// An independent minimum phase for the room-equaliser tests: the folded real cepstrum of a
// level curve, in double precision, with a transform of the test's own. The level on bins
// 0..n - 1 of a uniform axis is taken as one half of a periodic spectrum of 2n points.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace room_eq_reference {

// In place, radix 2, sign -1 forward, no scaling.
inline void Transform(std::vector<std::complex<double>>& a, int sign) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = sign * 2.0 * 3.141592653589793 / static_cast<double>(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// Minimum phase in radians of the level `db` (dB) on n bins, n a power of two.
inline std::vector<double> CepstralMinimumPhase(const std::vector<double>& db) {
    const size_t n = db.size(), m = 2 * n;
    std::vector<std::complex<double>> a(m);
    for (size_t k = 0; k < m; ++k) {
        const size_t mirrored = k < n ? k : (k == n ? n - 1 : m - k);
        a[k] = db[mirrored] * std::log(10.0) / 20.0;
    }
    Transform(a, +1);
    for (auto& v : a) v /= static_cast<double>(m);
    for (size_t k = 1; k < n; ++k) a[k] *= 2.0;
    for (size_t k = n + 1; k < m; ++k) a[k] = 0.0;
    Transform(a, -1);
    std::vector<double> phase(n);
    for (size_t k = 0; k < n; ++k) phase[k] = a[k].imag();
    return phase;
}

}  // namespace room_eq_reference

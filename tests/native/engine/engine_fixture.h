// Small engine fixtures for the native tests: own FFT work arrays and own tables shaped like
// the store's, so the pure stages run without the 1.2 GB working store.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/real_transform.h"

struct FftWork {
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);
    FftArrays arrays() { return FftArrays{ip.data(), w.data()}; }
};

// Plain DFT in double: X[k] = sum x[j] e^(-2 pi i jk/N).
inline std::vector<std::complex<double>> NaiveDft(const std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> twiddle(n), out(n);
    for (size_t m = 0; m < n; ++m) twiddle[m] = std::polar(1.0, -2.0 * M_PI * double(m) / double(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t j = 0, m = 0; j < n; ++j, m = (m + k) % n) sum += x[j] * twiddle[m];
        out[k] = sum;
    }
    return out;
}

inline std::vector<float> RandomSignal(size_t count, unsigned seed, float amplitude = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> v(count);
    for (auto& x : v) x = dist(rng);
    return v;
}

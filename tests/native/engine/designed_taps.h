// tests/native/engine/designed_taps.h — the taps a kernel must carry, worked out in double from
// its design and nothing of the program's kernel builder: the reference that the engine's output
// is held to, natively (engine_output_test.cpp) and under Wine (the live tests' offline stages,
// tests/win32/support/live_offline.cpp).
#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "engine/kernel_builder.h"   // Kernel_Phase_Offset
#include "platform/dimensions.h"

// One output's design, as the solver and the windows leave it for the kernel builder.
struct Designed_Kernel {
    int blockFrames;               // B: the kernel has 8B taps
    double sampleRate;             // Hz
    int splOnlyEq;                 // 0: linear phase, the acoustic phase taken out
    int irOptMethod;               // SPL-only pre-delay: 0 = 128 frames, otherwise B/4
    const Complex* transfer;       // bins 0..4B of the designed transfer function
    const Complex* phaseReference; // bins 0..4B of the predicted acoustic response
    int polarity;
    float delayMs;                 // a delay that is not a finite number plays undelayed
    const float* mainWindow;       // 2 floats per frame, the real one of each read
    const float* outputWindow;     // 2 floats per frame, the real one of each read
};

// In place: X[k] = sum over n of x[n] e^(sign 2 pi i nk / N), unscaled; N a power of two. The
// textbook iterative radix-2 transform, in double, with each twiddle taken from std::polar.
inline void ReferenceFft(std::vector<std::complex<double>>& a, int sign) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::vector<std::complex<double>> w(len / 2);
        for (size_t m = 0; m < len / 2; ++m) w[m] = std::polar(1.0, sign * 2.0 * Pi * double(m) / double(len));
        for (size_t start = 0; start < n; start += len)
            for (size_t m = 0; m < len / 2; ++m) {
                const std::complex<double> u = a[start + m], v = a[start + m + len / 2] * w[m];
                a[start + m] = u + v;
                a[start + m + len / 2] = u - v;
            }
    }
}

// The 8B taps: the transfer function with the acoustic phase taken out (linear-phase mode: turned
// by -arg R, or not at all where Re R is 0, and by Kernel_Phase_Offset more), the polarity and the
// channel delay's phase; the real part of the inverse transform of its conjugate-symmetric
// completion; time 0 moved to the pre-delay (4B in the linear-phase mode), circularly; the two
// windows. The designs of the tests are ordinary spectra, which the builder does not scale.
inline std::vector<double> DesignedKernelTaps(const Designed_Kernel& d) {
    const int b = d.blockFrames, frames = 8 * b, bins = 4 * b;
    const double delayMs = std::isfinite(d.delayMs) ? double(d.delayMs) : 0.0;
    std::vector<std::complex<double>> spectrum(frames);
    for (int k = 0; k <= bins; ++k) {
        std::complex<double> v(d.transfer[k].re, d.transfer[k].im);
        if (!d.splOnlyEq) {
            const Complex r = d.phaseReference[k];
            const double phi = r.re == 0.0f ? 0.0 : -std::atan2(double(r.im), double(r.re));
            v *= std::polar(1.0, phi + Kernel_Phase_Offset);
        }
        v *= double(d.polarity) * std::polar(1.0, -2.0 * Pi * d.sampleRate / frames * k * delayMs * 0.001);
        spectrum[k] = v;
    }
    for (int k = 1; k < bins; ++k) spectrum[frames - k] = std::conj(spectrum[k]);
    ReferenceFft(spectrum, +1);
    const int preDelay = !d.splOnlyEq ? 4 * b : d.irOptMethod == 0 ? 128 : b / 4;
    std::vector<double> taps(frames);
    for (int n = 0; n < frames; ++n) {
        const double h = spectrum[(n - preDelay + frames) % frames].real() / frames;
        taps[n] = h * double(d.mainWindow[2 * n]) * double(d.outputWindow[2 * n]);
    }
    return taps;
}

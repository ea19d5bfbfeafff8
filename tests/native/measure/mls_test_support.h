// Small fixtures of the measurement tests: a sequence of the test's own, the plain circular
// correlation in double, and a capture made the way the virtual sound card makes one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "measure/mls_capture.h"
#include "measure/mls_sequence.h"
#include "measure/mls_signal.h"

struct Mls_Tables {
    std::vector<uint32_t> bits = std::vector<uint32_t>(Mls_Tag_Ints);
    std::vector<int32_t> in = std::vector<int32_t>(Mls_Tag_Ints);
    std::vector<int32_t> out = std::vector<int32_t>(Mls_Tag_Ints);
    char title[Mls_Title_Chars] = {};
    int order = 0;
    int length = 0;

    explicit Mls_Tables(int m) : order(m), length(MlsLength(m)) {
        BuildMlsSequence(m, bits.data(), in.data(), out.data(), title, sizeof title);
    }
    // The +-1 sample x[i mod L].
    int X(long i) const {
        const long r = ((i % length) + length) % length;
        return MlsBit(bits.data(), static_cast<int>(r)) ? -1 : 1;
    }
};

// c[i] = sum over n of y[n] x[(n - i) mod L], in double.
inline double DirectCorrelation(const Mls_Tables& t, const double* y, int i) {
    thread_local std::vector<double> x;
    thread_local const Mls_Tables* signsOf = nullptr;
    thread_local std::vector<uint32_t> signsBits;
    if (signsOf != &t || signsBits != t.bits) {
        x.resize(static_cast<size_t>(t.length));
        for (int n = 0; n < t.length; ++n) x[static_cast<size_t>(n)] = t.X(n);
        signsOf = &t;
        signsBits = t.bits;
    }
    const int shift = ((i % t.length) + t.length) % t.length;
    const double* xs = x.data();
    double sum = 0.0;
    for (int n = 0; n < shift; ++n) sum += y[n] * xs[n - shift + t.length];
    for (int n = shift; n < t.length; ++n) sum += y[n] * xs[n - shift];
    return sum;
}

// A capture as the virtual sound card delivers it to the measurement threads: the render
// thread plays 256 packets of 1024 frames from the start of the playback buffer, the capture
// takes 330 packets, both streams starting at the same card frame. A route (render channel,
// capture channel, impulse, latency) makes capture frame j the sum over k of h[k] times the
// rendered sample at j - latency - k, at full scale, rounded and clipped to the format.
struct Card_Route {
    int render;
    int capture;
    std::vector<double> impulse;
    int latency;
};

constexpr int Card_Packet_Frames = 1024;
constexpr int Card_Render_Packets = 256;
constexpr int Card_Capture_Packets = 330;

inline std::vector<uint8_t> SimulateCardCapture(const uint8_t* playback, bool is24Bit,
                                                const std::vector<Card_Route>& routes) {
    const int bytes = is24Bit ? 4 : 2;
    const double renderScale = is24Bit ? 2147483648.0 : 32768.0;
    const long renderFrames = static_cast<long>(Card_Render_Packets) * Card_Packet_Frames;
    auto rendered = [&](int channel, long frame) -> double {
        if (frame < 0 || frame >= renderFrames) return 0.0;
        const size_t at = (static_cast<size_t>(frame) * 2 + channel) * bytes;
        if (is24Bit) {
            int32_t v;
            std::memcpy(&v, playback + at, 4);
            return v / renderScale;
        }
        int16_t v;
        std::memcpy(&v, playback + at, 2);
        return v / renderScale;
    };
    std::vector<uint8_t> capture(Mls_Capture_Bytes, 0);
    const long frames = static_cast<long>(Card_Capture_Packets) * Card_Packet_Frames;
    std::vector<double> played[2];
    for (int c = 0; c < 2; ++c) {
        played[c].resize(static_cast<size_t>(renderFrames));
        for (long f = 0; f < renderFrames; ++f) played[c][static_cast<size_t>(f)] = rendered(c, f);
    }
    std::vector<double> mix(static_cast<size_t>(frames) * 2, 0.0);
    for (const Card_Route& r : routes) {
        const double* x = played[r.render].data();
        for (size_t k = 0; k < r.impulse.size(); ++k) {
            const double h = r.impulse[k];
            if (h == 0.0) continue;
            const long lead = r.latency + static_cast<long>(k);   // capture frame of render frame 0
            for (long f = 0; f < renderFrames && f + lead < frames; ++f)
                if (f + lead >= 0) mix[static_cast<size_t>(f + lead) * 2 + r.capture] += h * x[f];
        }
    }
    for (size_t n = 0; n < mix.size(); ++n) {
        if (is24Bit) {
            const long long v24 = std::clamp<long long>(std::llround(mix[n] * 8388608.0), -8388608, 8388607);
            const uint32_t v = static_cast<uint32_t>(v24) << 8;
            std::memcpy(capture.data() + n * 4, &v, 4);
        } else {
            const int16_t v =
                static_cast<int16_t>(std::clamp<long long>(std::llround(mix[n] * 32768.0), -32768, 32767));
            std::memcpy(capture.data() + n * 2, &v, 2);
        }
    }
    return capture;
}

// The work arrays of one deconvolution, shaped like the store's.
struct Mls_Channels {
    std::vector<float> ref = std::vector<float>(Impulse_Floats, 0.0f);
    std::vector<float> meas = std::vector<float>(Impulse_Floats, 0.0f);
    std::vector<float> raw = std::vector<float>(Impulse_Floats, 0.0f);
    std::vector<float> temp = std::vector<float>(2 * Impulse_Floats, 0.0f);
    std::vector<float> work = std::vector<float>(2 * Impulse_Floats, 0.0f);

    Mls_Deconvolution_Arrays Arrays(const Mls_Tables& t) {
        return {ref.data(), meas.data(), raw.data(), temp.data(), work.data(), t.in.data(), t.out.data()};
    }
};

// MLS benchmark: the deconvolution of a two-channel order-18 capture (four Hadamard passes
// with the tag scatter and gather, and the copies, clears, peak searches, rotations and
// alignments around them) against the same steps with the four circular cross-correlations
// done by FFTW's real transforms of length L, measured in the same run; and the sequence
// generation at order 18.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "measure/mls_capture.h"
#include "measure/mls_sequence.h"
#include "measure/mls_signal.h"
#include "measure/mls_test_support.h"

#include "bench_timing.h"

namespace {

constexpr int Order = 18;

// Circular cross-correlation with the sequence through FFTW: C = Y conj(X), divided by L.
struct Fftw_Correlator {
    int length;
    int lines;
    float* time;
    fftwf_complex* spectrum;
    fftwf_complex* sequence;   // X, made before timing
    fftwf_plan forward, backward;

    explicit Fftw_Correlator(const Mls_Tables& t) : length(t.length), lines(t.length / 2 + 1) {
        time = fftwf_alloc_real(static_cast<size_t>(length));
        spectrum = fftwf_alloc_complex(static_cast<size_t>(lines));
        sequence = fftwf_alloc_complex(static_cast<size_t>(lines));
        forward = fftwf_plan_dft_r2c_1d(length, time, spectrum, FFTW_MEASURE);
        backward = fftwf_plan_dft_c2r_1d(length, spectrum, time, FFTW_MEASURE);
        for (int n = 0; n < length; ++n) time[n] = static_cast<float>(t.X(n));
        fftwf_execute(forward);
        std::memcpy(sequence, spectrum, sizeof(fftwf_complex) * static_cast<size_t>(lines));
    }
    ~Fftw_Correlator() {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(backward);
        fftwf_free(time);
        fftwf_free(spectrum);
        fftwf_free(sequence);
    }
    // out[i] = sum over n of y[n] x[(n - i) mod L] / L.
    void Correlate(const float* y, float* out) {
        std::memcpy(time, y, sizeof(float) * static_cast<size_t>(length));
        fftwf_execute(forward);
        const float scale = 1.0f / (static_cast<float>(length) * static_cast<float>(length));
        for (int k = 0; k < lines; ++k) {
            const float yr = spectrum[k][0], yi = spectrum[k][1], xr = sequence[k][0], xi = sequence[k][1];
            spectrum[k][0] = (yr * xr + yi * xi) * scale;
            spectrum[k][1] = (yi * xr - yr * xi) * scale;
        }
        fftwf_execute(backward);
        std::memcpy(out, time, sizeof(float) * static_cast<size_t>(length));
    }
};

// The deconvolution of one channel step by step as ours takes it, with FFTW's correlation in
// place of our passes: the raw copy of the channel with silence behind it, the first pass and
// the search for its earliest largest peak, the clears, the period made steady by the samples
// one period on, the second pass, and the alignment of `alignPeak` to the response origin.
// Our passes also clear their transform's work array first; FFTW's plans need no such step.
int FftwDeconvolveChannel(Fftw_Correlator& fftw, float* channel, float* raw, float* temp, int alignPeak) {
    const int length = fftw.length;
    std::memcpy(raw, channel, sizeof(float) * Mls_Channel_Span);
    std::memset(raw + Mls_Channel_Span, 0, sizeof(float) * Mls_Peak_Search);
    fftw.Correlate(channel, temp);
    int peak = 0;
    float largest = 0.0f;
    for (int i = 0; i < std::min(length, Mls_Peak_Search); ++i)
        if (std::fabs(temp[i]) > largest) largest = std::fabs(temp[i]), peak = i;

    std::memset(temp, 0, sizeof(float) * Mls_Channel_Span);
    std::memset(channel, 0, sizeof(float) * Mls_Channel_Span);
    for (int i = 0; i < peak; ++i) raw[i] = raw[length + i];
    fftw.Correlate(raw, channel);

    if (alignPeak < 0) alignPeak = peak;
    for (int i = 0; i < length; ++i) {
        const int from = alignPeak - Mls_Peak_Lead + i;
        temp[i] = from >= 0 && from < length ? channel[from] : 0.0f;
    }
    std::memset(channel, 0, sizeof(float) * Mls_Response_Origin);
    std::memcpy(channel + Mls_Response_Origin, temp, sizeof(float) * length);
    return peak;
}

struct Fftw_Peaks {
    int ref, meas;
};

// Both channels, the microphone aligned by the reference's peak as ours does.
Fftw_Peaks FftwDeconvolve(Fftw_Correlator& fftw, Mls_Channels& ch) {
    Fftw_Peaks peaks;
    peaks.ref = FftwDeconvolveChannel(fftw, ch.ref.data(), ch.raw.data(), ch.temp.data(), -1);
    peaks.meas = FftwDeconvolveChannel(fftw, ch.meas.data(), ch.raw.data(), ch.temp.data(), peaks.ref);
    return peaks;
}

}  // namespace

int main() {
    std::printf("MLS benchmark, order %d (L = %d), best of 9 batches\n\n", Order, MlsLength(Order));

    // Sequence generation.
    Mls_Tables t(Order);
    const double generate = TimePerCall([&] {
        BuildMlsSequence(Order, t.bits.data(), t.in.data(), t.out.data(), t.title, sizeof t.title);
    });

    // A 24-bit capture through a loop-back and a few-hundred-tap room, as the card makes it.
    std::vector<uint8_t> playback(Mls_Playback_Bytes, 0);
    std::vector<float> scratch(Impulse_Floats), work(2 * Impulse_Floats);
    WriteMlsSignal({Order, 200, 10, 0.0f, 1, 1, 48000},
                   {playback.data(), t.bits.data(), t.in.data(), t.out.data(), work.data(), scratch.data(), nullptr,
                    nullptr, nullptr, nullptr, nullptr});
    std::vector<double> room(300, 0.0);
    room[25] = 1.0;
    for (size_t k = 26; k < room.size(); ++k) room[k] = 0.1 * std::sin(0.37 * double(k)) * std::exp(-0.02 * double(k));
    const std::vector<uint8_t> capture = SimulateCardCapture(playback.data(), true, {{0, 0, {1.0}, 37}, {1, 1, room, 37}});
    Mls_Channels ch;
    ConvertMlsChannels(capture.data(), 1, 0, 1, 1, ch.ref.data(), ch.meas.data());
    const std::vector<float> convertedRef(ch.ref.begin(), ch.ref.begin() + Mls_Channel_Span);
    const std::vector<float> convertedMeas(ch.meas.begin(), ch.meas.begin() + Mls_Channel_Span);
    auto restore = [&] {
        std::memcpy(ch.ref.data(), convertedRef.data(), sizeof(float) * Mls_Channel_Span);
        std::memcpy(ch.meas.data(), convertedMeas.data(), sizeof(float) * Mls_Channel_Span);
    };
    const Mls_Deconvolution_Settings settings{Order, 48000, 1005, 1000, 1.0f, 0};
    const Mls_Deconvolution_Arrays arrays = ch.Arrays(t);

    // Ours: the whole deconvolution, less the restoring copy that every call needs.
    const double restoreOnly = TimePerCall(restore);
    const double ours = TimePerCall([&] {
        restore();
        DeconvolveMlsChannels(settings, arrays, {});
    }) - restoreOnly;
    restore();
    const Mls_Deconvolution_Result r = DeconvolveMlsChannels(settings, arrays, {});

    // Where our time goes: one pass's scatter, transform and gather.
    const int length = t.length;
    std::vector<float> y(convertedRef.begin(), convertedRef.begin() + length), c(static_cast<size_t>(length));
    float* w = ch.work.data();
    const double scatter = TimePerCall([&] {
        w[0] = 0.0f;
        for (int i = 0; i < length; ++i) w[t.in[static_cast<size_t>(i)] & length] = y[static_cast<size_t>(i)];
    });
    const double transform = TimePerCall([&] { HadamardTransform(w, length + 1); });
    const double gather = TimePerCall([&] {
        for (int i = 0; i < length; ++i) c[static_cast<size_t>(i)] = w[t.out[static_cast<size_t>(i)] & length] / static_cast<float>(length);
    });
    const double pass = TimePerCall([&] {
        CorrelateWithMls(y.data(), c.data(), Order, t.in.data(), t.out.data(), w, static_cast<float>(length));
    });
    // The four passes alone and the whole deconvolution, timed alternately so that a busy
    // machine slows both alike: their difference is what the passes do not account for.
    double fourPasses = 1e30, whole = 1e30;
    for (int round = 0; round < 15; ++round) {
        fourPasses = std::min(fourPasses, TimePerCall([&] {
            restore();
            for (int p = 0; p < 4; ++p)
                CorrelateWithMls(p < 2 ? ch.ref.data() : ch.meas.data(), ch.temp.data(), Order, t.in.data(), t.out.data(), w,
                                 static_cast<float>(length));
        }, 0.02, 1));
        whole = std::min(whole, TimePerCall([&] {
            restore();
            DeconvolveMlsChannels(settings, arrays, {});
        }, 0.02, 1));
    }

    // FFTW: the same steps on the same capture, with its correlations in place of our passes.
    Fftw_Correlator fftw(t);
    Mls_Channels fch;
    auto restoreFftw = [&] {
        std::memcpy(fch.ref.data(), convertedRef.data(), sizeof(float) * Mls_Channel_Span);
        std::memcpy(fch.meas.data(), convertedMeas.data(), sizeof(float) * Mls_Channel_Span);
    };
    const double reference = TimePerCall([&] {
        restoreFftw();
        FftwDeconvolve(fftw, fch);
    }) - restoreOnly;
    restoreFftw();
    const Fftw_Peaks fftwPeaks = FftwDeconvolve(fftw, fch);
    const int refPeak = fftwPeaks.ref, measPeak = fftwPeaks.meas;

    // Largest difference of the aligned responses, relative to the reference peak.
    double largest = 0.0;
    const double peak = std::fabs(ch.ref[60]);
    for (size_t i = 0; i < static_cast<size_t>(Mls_Response_Origin + length); ++i) {
        largest = std::max(largest, static_cast<double>(std::fabs(ch.ref[i] - fch.ref[i])));
        largest = std::max(largest, static_cast<double>(std::fabs(ch.meas[i] - fch.meas[i])));
    }

    std::printf("%-52s %10s\n", "step", "ms");
    std::printf("%-52s %10.3f\n", "GenerateMlsSequence (bits, tags, title)", generate * 1e3);
    std::printf("%-52s %10.3f\n", "DeconvolveMlsCapture, two channels (ours)", ours * 1e3);
    std::printf("%-52s %10.3f\n", "  one pass: tag scatter", scatter * 1e3);
    std::printf("%-52s %10.3f\n", "  one pass: Hadamard transform", transform * 1e3);
    std::printf("%-52s %10.3f\n", "  one pass: tag gather and 1/L", gather * 1e3);
    std::printf("%-52s %10.3f\n", "  one pass in all", pass * 1e3);
    std::printf("%-52s %10.3f\n", "  four passes", (fourPasses - restoreOnly) * 1e3);
    std::printf("%-52s %10.3f\n", "  the rest (copies, clears, peaks, rotation, alignment)", (whole - fourPasses) * 1e3);
    std::printf("%-52s %10.3f\n", "the same steps, FFTW r2c/c2r correlations of length L", reference * 1e3);
    std::printf("\nratio ours / FFTW: %.2f (target at most 1.00: %s)\n", ours / reference,
                ours <= reference ? "met" : "missed");
    std::printf("peaks: ours Ref %d In %d, FFTW Ref %d In %d\n", r.refPeak, r.measPeak, refPeak, measPeak);
    std::printf("largest difference of the aligned responses / reference peak: %.2e\n", largest / peak);
    std::printf("FFTW %s\n", fftwf_version);
    return 0;
}

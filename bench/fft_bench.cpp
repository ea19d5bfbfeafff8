// bench/fft_bench.cpp — ComplexFft against FFTW3 single precision, in the same run.
//
// For each size from 1,024 to 262,144 complex points: the forward transform, and the inverse
// with its 1/N scaling, ours and FFTW's (fftwf_plan_dft_1d, FFTW_MEASURE, in place; FFTW's
// inverse followed by a scaling pass), timed alternately on the same data; plus the relative
// RMS error of both against FFTW in double precision.
//
// Usage: fft_bench [sse2]   ("sse2" keeps our transform on its SSE2 code path)
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/fft_fast.h"
#include "engine/engine_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct OurArrays {
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);
};

struct Timing {
    double oursForward = 1e30, oursInverse = 1e30, fftwForward = 1e30, fftwInverse = 1e30;   // us
};

struct Errors {
    double oursForward, oursInverse, fftwForward, fftwInverse;
};

void ScaleInverse(float* a, int n) {
    float scale = 2.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) a[i] *= scale;
}

double RelativeRms(const float* got, const double* want, int n) {
    double err = 0, ref = 0;
    for (int i = 0; i < n; ++i) {
        err += (got[i] - want[i]) * (got[i] - want[i]);
        ref += want[i] * want[i];
    }
    return std::sqrt(err / ref);
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Each timing covers a burst of Burst calls on the same buffer, so the clock's own cost hardly
// counts. The buffer is refilled (untimed) before each burst: forward bursts start from small
// values and inverse bursts from large ones, so that neither overflows nor reaches subnormals.
// Ours and FFTW's bursts alternate, on buffers of the same alignment; the best round counts.
constexpr int Burst = 8;

template <class Transform>
double TimeBurst(float* buffer, const std::vector<float>& start, Transform transform) {
    std::memcpy(buffer, start.data(), sizeof(float) * start.size());
    auto t0 = Clock::now();
    for (int i = 0; i < Burst; ++i) transform();
    return Seconds(t0, Clock::now());
}

Timing Time(int points, OurArrays& ours) {
    const int n = 2 * points;
    std::vector<float> small = RandomSignal(n, 11), large = small;
    for (auto& v : small) v *= 1e-10f;
    for (auto& v : large) v *= 1e10f;
    fftwf_complex* buffer = fftwf_alloc_complex(points);
    float* mine = fftwf_alloc_real(n);
    fftwf_plan forward = fftwf_plan_dft_1d(points, buffer, buffer, FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_1d(points, buffer, buffer, FFTW_BACKWARD, FFTW_MEASURE);
    float* theirs = reinterpret_cast<float*>(buffer);
    auto oursForward = [&] { ComplexFft(n, -1, mine, ours.ip.data(), ours.w.data()); };
    auto oursInverse = [&] { ComplexFft(n, +1, mine, ours.ip.data(), ours.w.data()); };
    auto fftwForward = [&] { fftwf_execute(forward); };
    auto fftwInverse = [&] {
        fftwf_execute(backward);
        ScaleInverse(theirs, n);
    };

    Timing best;
    const int reps = std::max(2, (1 << 19) / points);
    for (int round = 0; round < 9; ++round) {
        double of = 0, oi = 0, ff = 0, fi = 0;
        for (int r = 0; r < reps; ++r) {
            of += TimeBurst(mine, small, oursForward);
            ff += TimeBurst(theirs, small, fftwForward);
            oi += TimeBurst(mine, large, oursInverse);
            fi += TimeBurst(theirs, large, fftwInverse);
        }
        const double perCall = 1e6 / (static_cast<double>(reps) * Burst);
        best.oursForward = std::min(best.oursForward, of * perCall);
        best.oursInverse = std::min(best.oursInverse, oi * perCall);
        best.fftwForward = std::min(best.fftwForward, ff * perCall);
        best.fftwInverse = std::min(best.fftwInverse, fi * perCall);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(mine);
    fftwf_free(buffer);
    return best;
}

Errors Accuracy(int points, OurArrays& ours) {
    const int n = 2 * points;
    std::vector<float> input = RandomSignal(n, 23);
    Errors e{};
    fftw_complex* exact = fftw_alloc_complex(points);
    fftwf_complex* single = fftwf_alloc_complex(points);
    for (int sign : {FFTW_FORWARD, FFTW_BACKWARD}) {
        fftw_plan dp = fftw_plan_dft_1d(points, exact, exact, sign, FFTW_ESTIMATE);
        fftwf_plan sp = fftwf_plan_dft_1d(points, single, single, sign, FFTW_ESTIMATE);
        double* x = reinterpret_cast<double*>(exact);
        for (int i = 0; i < n; ++i) x[i] = input[i];
        fftw_execute(dp);
        std::memcpy(single, input.data(), sizeof(float) * n);
        fftwf_execute(sp);
        std::vector<float> mine = input;
        ComplexFft(n, sign == FFTW_FORWARD ? -1 : +1, mine.data(), ours.ip.data(), ours.w.data());
        float* theirs = reinterpret_cast<float*>(single);
        if (sign == FFTW_BACKWARD) {
            for (int i = 0; i < n; ++i) x[i] /= points;
            ScaleInverse(theirs, n);
        }
        double oursErr = RelativeRms(mine.data(), x, n), fftwErr = RelativeRms(theirs, x, n);
        if (sign == FFTW_FORWARD) {
            e.oursForward = oursErr;
            e.fftwForward = fftwErr;
        } else {
            e.oursInverse = oursErr;
            e.fftwInverse = fftwErr;
        }
        fftw_destroy_plan(dp);
        fftwf_destroy_plan(sp);
    }
    fftw_free(exact);
    fftwf_free(single);
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "sse2") == 0) LimitFastFftLevel(Fast_Fft_Sse2);
    const char* names[] = {"scalar", "SSE2", "AVX2+FMA"};
    std::printf("ComplexFft (%s code path) against FFTW %s, single precision, in place\n",
                names[FastFftLevel()], fftwf_version);
    std::printf("times in microseconds per transform (best of 9 rounds); errors: relative RMS "
                "against FFTW double precision\n\n");
    std::printf("%8s %4s %10s %10s %7s %11s %11s\n", "points", "dir", "ours_us", "fftw_us", "ratio",
                "err_ours", "err_fftw");

    OurArrays ours;
    std::vector<float> grow(1 << 19, 0.0f);   // build our table once for the largest size
    ComplexFft(1 << 19, -1, grow.data(), ours.ip.data(), ours.w.data());

    double worstEngineRatio = 0;
    for (int points = 1024; points <= 262144; points *= 2) {
        Timing t = Time(points, ours);
        Errors e = Accuracy(points, ours);
        double rf = t.oursForward / t.fftwForward, ri = t.oursInverse / t.fftwInverse;
        std::printf("%8d %4s %10.2f %10.2f %7.2f %11.3e %11.3e\n", points, "fwd", t.oursForward,
                    t.fftwForward, rf, e.oursForward, e.fftwForward);
        std::printf("%8d %4s %10.2f %10.2f %7.2f %11.3e %11.3e\n", points, "inv", t.oursInverse,
                    t.fftwInverse, ri, e.oursInverse, e.fftwInverse);
        if (points <= 8192) worstEngineRatio = std::max(worstEngineRatio, std::max(rf, ri));
    }
    std::printf("\nworst ratio at the engine sizes (1,024 to 8,192 points): %.2f (target 1.50: %s)\n",
                worstEngineRatio, worstEngineRatio <= 1.5 ? "met" : "not met");
    return 0;
}

// bench/bench_timing.h — how every benchmark times a call.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// Seconds per call: the best of several batches, each long enough to time reliably.
inline double TimePerCall(const std::function<void()>& fn, double minBatchSeconds = 0.05, int batches = 7) {
    using Clock = std::chrono::steady_clock;
    fn();
    int calls = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) fn();
        if (std::chrono::duration<double>(Clock::now() - t0).count() >= minBatchSeconds) break;
        calls *= 2;
    }
    double best = 1e30;
    for (int b = 0; b < batches; ++b) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / calls);
    }
    return best;
}

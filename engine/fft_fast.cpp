// engine/fft_fast.cpp — stage tables of the vectorised transform and the choice of its code.
#include "engine/fft_fast.h"

#include <atomic>
#include <cmath>

#include "platform/dimensions.h"

namespace {

// Lays out precomputed twiddles behind the bit-reversed table and sends each transform to the best
// code that the processor and the cap allow. FastFftSpanLimit alone decides which spans exist, for
// building and for running, so both must be given the same nw. The tables have to be built first,
// because RunFastFft only reads them.
std::atomic<int> Fast_Level_Limit{Fast_Fft_Avx2};

int ProcessorLevel() {
#if defined(__x86_64__) || defined(_M_X64)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Fast_Fft_Avx2;
    return Fast_Fft_Sse2;
#else
    return Fast_Fft_Off;
#endif
}

// Closed form of 6 * 4 + 6 * 8 + ... + 6 * span; span 16 gives 24 + 48 + 96 = 168.
int StageTablesFloats(int span) { return 6 * (2 * span - 4); }   // spans 4..span together

}  // namespace

int FastFftSpanLimit(int nw) {
    int limit = 0;
    for (int span = 4; span <= nw / 2 && nw + StageTablesFloats(span) <= Fft_W_Table_Floats; span *= 2)
        limit = span;
    return limit;
}

void BuildFastFftTables(int nw, float* w) {
    const double Two_Pi = 2.0 * Pi;
    float* table = w + nw;
    int limit = FastFftSpanLimit(nw);
    for (int span = 4; span <= limit; span *= 2) {
        for (int j = 0; j < span; ++j) {
            // Each power fills 8 floats, one vector load: for span 8 and j = 5, the cosine for
            // W^2j lands at float 24 + 2 + 8 = 34.
            float* group = table + 24 * (j / 4) + 2 * (j % 4);
            for (int power = 1; power <= 3; ++power) {
                double angle = Two_Pi * static_cast<double>(power * j) / (4.0 * span);
                group[8 * (power - 1)] = static_cast<float>(std::cos(angle));
                group[8 * (power - 1) + 1] = static_cast<float>(std::sin(angle));
            }
        }
        table += 6 * span;
    }
}

int FastFftLevel() {
    int level = ProcessorLevel();
    int limit = Fast_Level_Limit.load(std::memory_order_relaxed);
    return level < limit ? level : limit;
}

void LimitFastFftLevel(int level) { Fast_Level_Limit.store(level, std::memory_order_relaxed); }

bool RunFastFft(int n, int isgn, float* a, int nw, const float* w) {
    // The last radix-4 pass has span N/4 and N is n / 2, hence n / 8: 2048 floats need span 256.
    if (n < 32 || n / 8 > FastFftSpanLimit(nw)) return false;
    switch (FastFftLevel()) {
    case Fast_Fft_Avx2:
        FastFftAvx2(n, isgn, a, w + nw);
        return true;
    case Fast_Fft_Sse2:
        FastFftSse2(n, isgn, a, w + nw);
        return true;
    default:
        return false;
    }
}

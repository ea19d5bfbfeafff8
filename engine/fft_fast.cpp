// engine/fft_fast.cpp — stage tables of the vectorised transform and the choice of its code.
#include "engine/fft_fast.h"

int FastFftSpanLimit(int nw) { return 0; }

void BuildFastFftTables(int nw, float* w) {}

bool RunFastFft(int n, int isgn, float* a, int nw, const float* w) { return false; }

// engine/fft_fast.h — the vectorised transform behind ComplexFft (internal to the FFT files).
//
// It keeps its own stage tables in the twiddle array, after the nw floats of the bit-reversed
// table: for every span L = 4, 8, ..., up to what fits, the factors W^j, W^2j, W^3j
// (W = e^(+2 pi i / 4L), j < L) in groups of four points, 6L floats starting 6(L - 4) floats
// after the bit-reversed table. A table grown for a large size therefore serves every smaller
// one unchanged.
#pragma once

// Largest span L whose stage table fits behind a bit-reversed table of nw floats (0 = none).
int FastFftSpanLimit(int nw);

// Builds the stage tables behind the bit-reversed table of nw floats in w.
void BuildFastFftTables(int nw, float* w);

// Transforms n floats in place with the vectorised code when the processor supports it and the
// stage tables cover n; returns false (data untouched) otherwise.
bool RunFastFft(int n, int isgn, float* a, int nw, const float* w);

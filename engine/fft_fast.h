// engine/fft_fast.h — the vectorised transform behind ComplexFft (internal to the FFT files).
//
// It keeps its own stage tables in the twiddle array, after the nw floats of the bit-reversed
// table: for every span L = 4, 8, ... up to what fits, the factors W^j, W^2j, W^3j
// (W = e^(+2 pi i / 4L), j < L) in groups of four points, 24 floats per group, span L's table
// starting 6(L - 4) floats after the bit-reversed table. A table grown for a large size
// therefore serves every smaller one unchanged.
#pragma once

// Largest span L whose stage table fits behind a bit-reversed table of nw floats (0 = none).
int FastFftSpanLimit(int nw);

// Builds the stage tables behind the bit-reversed table of nw floats in w.
void BuildFastFftTables(int nw, float* w);

// Transforms n floats in place with the vectorised code when the processor allows it and the
// stage tables behind the table of nw floats cover n; returns false (data untouched) otherwise.
bool RunFastFft(int n, int isgn, float* a, int nw, const float* w);

// Which code RunFastFft uses: 0 none (the scalar passes run), 1 SSE2, 2 AVX2 with FMA.
enum Fast_Fft_Level { Fast_Fft_Off = 0, Fast_Fft_Sse2 = 1, Fast_Fft_Avx2 = 2 };
int FastFftLevel();
// Caps the level below what the processor offers, for tests and benchmarks of each code path.
// Call it only while no transform runs.
void LimitFastFftLevel(int level);

// The two compilations of engine/fft_kernels.h: n >= 32 floats, tables = the stage tables.
void FastFftSse2(int n, int isgn, float* a, const float* tables);
void FastFftAvx2(int n, int isgn, float* a, const float* tables);

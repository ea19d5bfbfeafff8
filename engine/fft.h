// engine/fft.h — the one complex FFT of the program: in place, single precision, on n floats
// holding n/2 interleaved complex points (real at even, imaginary at odd indices), n a power
// of two. Pure: no <windows.h>.
//
//   isgn <  0: X[k] = sum_j x[j] e^(-2 pi i j k / N)            forward, unscaled
//   isgn >= 0: X[k] = (2/n) sum_j x[j] e^(+2 pi i j k / N)       inverse, scaled by 1/N
//
// Every caller passes the shared work arrays Fft_Ip_Work (ip) and Fft_W_Table (w) of the store.
// ip[0] is the size nw of the twiddle table in w (0 = none yet), ip[1] is 1 once it is built.
// The table grows when a transform needs more than it holds and then serves every smaller size;
// it never shrinks.
//
// Threads: the table is only read between growths, and each call keeps its bit-reversal work
// on its own stack, so any number of threads may transform at once, of any sizes, as long as
// none of them needs the table to grow meanwhile. The program builds it once at start-up for
// Largest_Transform_Floats, before any other thread exists, so it never grows afterwards.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

// The shared arrays hold Fft_Ip_Work_Ints and Fft_W_Table_Floats (platform/dimensions.h).
constexpr int Fft_Max_Floats = 1 << 22;   // the largest transform the arrays hold
// The largest transform the program makes: the measurement's 262,144 points. Start-up builds
// the table for it (BuildTransformTables in engine/real_transform.h), so no later call grows it.
constexpr int Largest_Transform_Floats = 2 * 262144;

void ComplexFft(int n, int isgn, float* a, int32_t* ip, float* w);

// The family behind ComplexFft, exposed for tests and for the rare caller that wants a step.
void MakeFftTable(int nw, int32_t* ip, float* w);     // twiddles of nw floats, bit-reversed layout
void BitReverse(int n, int32_t* ip, float* a);        // ip: work area of at least sqrt(n) ints
void BitReverseConj(int n, int32_t* ip, float* a);    // same permutation, imaginary parts negated
void FftStagesPlus(int n, float* a, const float* w);  // e^(+i) butterflies after BitReverse
void FftStagesMinus(int n, float* a, const float* w); // after BitReverseConj; conjugated results
void FftFirstStage(int n, float* a, const float* w);  // radix-8 over blocks of 8 points
void FftMiddleStage(int n, int l, float* a, const float* w);  // radix-8 over span l floats

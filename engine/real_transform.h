// engine/real_transform.h — transforms of real signals on top of ComplexFft.
//
// A real sequence of 2M samples is packed as M complex points z[n] = x[2n] + i x[2n+1],
// transformed with ComplexFft of M points, and split into the bins 0..M of the 2M-point
// spectrum (the rest is their mirror image). The inverse runs the same steps backwards.
// This halves the transform length and the multiply-accumulate of the engine, whose
// blocks, kernels and outputs are all real. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"

// The FFT's work arrays a caller passes through (ip: bit-reversal area, w: twiddle table).
struct FftArrays {
    int32_t* ip;
    float* w;
};

// Smallest and largest M (complex points of the packed transform) served: the block
// transforms use M = B, the kernel builder's inverse M = 4B.
constexpr int Real_Split_Min_Points = 512;
constexpr int Real_Split_Max_Points = 16384;

// In place: a holds the 2M real samples (floats [0, 2M)); afterwards bins 0..M of their
// spectrum as complex values in floats [0, 2M + 2), bins 0 and M with zero imaginary parts.
// Unscaled, sign as the forward ComplexFft. The array must hold 2M + 2 floats.
void RealForwardTransform(float* a, int m, FftArrays fft);

// In place: a holds bins 0..M (floats [0, 2M + 2)) of a conjugate-symmetric spectrum of 2M
// points; afterwards the 2M real samples of its inverse, scaled by 1/(2M) as the inverse
// ComplexFft of 2M points would scale them. The imaginary parts of bins 0 and M are ignored,
// as the real part of the full inverse ignores them.
void RealInverseTransform(float* a, int m, FftArrays fft);

// The engine's block spectra (history slots and kernel partitions) keep real and imaginary
// parts apart, so that the multiply-accumulate holds four bins in a register: for a real
// sequence of 2M points, floats [0, M) hold the real parts of bins 0..M-1, float M the real
// part of bin M, and float M + k the imaginary part of bin k, k = 1..M-1 (bins 0 and M are
// real). 2M floats in all.
inline float SplitRe(const float* s, int k) { return s[k]; }   // k = 0..M
inline float SplitIm(const float* s, int m, int k) { return k == 0 || k == m ? 0.0f : s[m + k]; }

// Spectrum of B real values, read every `stride` floats from `samples`, zero-extended to 2B
// points: bins 0..B in the split layout in floats [0, 2B) of `spectrum`, the values that
// RealForwardTransform gives bit for bit. Floats [2B, 4B) of `spectrum` are its work space and
// keep intermediate values. Unscaled, sign as the forward ComplexFft. B = 512 .. 16384.
void BlockSpectrumSplit(const float* samples, int stride, float* spectrum, int b, FftArrays fft);

// Fills bins M+1..2M-1 of a 2M-bin spectrum with the conjugates of bins M-1..1.
void MirrorHalfSpectrum(Complex* spectrum, int m);

// Start-up, before any other thread exists: the twiddle table of ComplexFft for the largest
// transform the program makes (Largest_Transform_Floats) and the split tables of every M,
// so that no transform, on a worker or on the UI thread, ever meets a table being written.
void BuildTransformTables(FftArrays fft);

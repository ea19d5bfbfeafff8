// measure/mls_sequence.h — the maximum-length sequence of a measurement, its two Hadamard
// permutations (input and output tags) and the fast Hadamard transform that turns a capture
// into its circular cross-correlation with the sequence. Pure: no <windows.h>.
//
// Order m, length L = 2^m - 1, transform size N = L + 1. Bit i of the sequence is bit
// (i mod 32) of word i / 32; a 1 bit is the sample -1, a 0 bit the sample +1.
//
// The property everything rests on: for any y[0 .. L-1],
//   W[inTag[i]] = y[i], W[0] = 0;  HadamardTransform(W, N);  c[i] = W[outTag[i]]
// gives c[i] = sum over n of y[n] * x[(n - i) mod L], the circular cross-correlation of y
// with the +-1 sequence x, in N log2 N additions instead of L^2 multiplications.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dimensions.h"

constexpr int Mls_Table_Orders = 24;         // rows of the tap table (orders 1..24)
constexpr int Mls_Min_Order = 2;             // order 1 has no taps: an all-zero sequence
constexpr int Mls_Max_Order = 18;            // the tag tables hold no longer sequence
constexpr int Mls_Title_Chars = 96;          // the title line, terminator included

// Feedback taps of order m in row m - 1, read up to the first -1.
extern const int Mls_Tap_Table[Mls_Table_Orders][4];

inline int MlsLength(int order) { return (1 << order) - 1; }
inline int MlsBit(const uint32_t* bits, int i) { return static_cast<int>((bits[i >> 5] >> (i & 31)) & 1u); }

// Clears the first Mls_Tag_Ints entries of the bits and of both tag tables, then writes the
// sequence of `order`, its tags and its title line ("MLS <taps>,  Taps [ a,b,c,d ],  Length
// = L   ", terminated within `titleChars`). Orders outside 2..18 are refused: nothing is
// written and the result is false.
bool BuildMlsSequence(int order, uint32_t* bits, int32_t* inputTags, int32_t* outputTags, char* title,
                      size_t titleChars);

// In-place Walsh-Hadamard transform (natural order, no scaling) of w[0 .. n-1], n a power of
// two from 1 to 2^22; other sizes leave w untouched and return 0. Returns 1.
int HadamardTransform(float* w, int n);

// c[i] = sum over n of y[n] * x[(n - i) mod L] for i < L through the tags: w is the transform's
// work array (at least L + 1 floats), y and c may be the same array. L = 2^order - 1, order
// 2..18 (otherwise nothing is done). Every result is divided by `divisor` (L for a response).
void CorrelateWithMls(const float* y, float* c, int order, const int32_t* inputTags, const int32_t* outputTags,
                      float* w, float divisor);

// driverdata/cauchy_sums.h — sums of charges over a Cauchy kernel on a rising axis, fast.
// Pure.
//
// For points x[0] < x[1] < ... < x[n-1] and two charge sets a and b:
//   sumA[k] = Σ a[i] / (x[i] - x[k]),  sumB[k] = Σ b[i] / (x[i] - x[k]),
// both over the points i with |i - k| > window (the caller takes the neighbours itself).
// A one-dimensional fast multipole method: the points are grouped by index into a binary
// tree; two groups that lie apart by at least the wider one's width exchange Chebyshev
// interpolants of the kernel instead of point pairs. Relative error about 1e-12 of the sum of
// the magnitudes, in O(n) work; any spacing of the points, uniform or not.
#pragma once

void ComputeCauchySums(const double* x, const double* a, const double* b, int n, int window, double* sumA,
                       double* sumB);

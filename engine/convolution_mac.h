// engine/convolution_mac.h — the two vector forms of the banks' multiply-accumulate behind
// MultiplyAccumulate (engine/convolution_bank.h), exposed for the tests. Pure: no <windows.h>.
#pragma once

// y[k] = sum over p of x[p][k] * h[p][k] (interleaved complex floats, summed in double in the
// order p = 0..7) for bins k from 0 in whole groups of eight below `bins`; returns the
// number of bins done. Only for processors with AVX2 and FMA.
int MultiplyAccumulateAvx2(const float* const x[8], const float* const h[8], float* y, int bins);

// The same for any number of bins with SSE2, which every x86-64 processor has.
void MultiplyAccumulateSse2(const float* const x[8], const float* const h[8], float* y, int bins);

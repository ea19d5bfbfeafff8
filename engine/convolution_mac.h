// engine/convolution_mac.h — the two vector forms of the banks' multiply-accumulate behind
// MultiplyAccumulate (engine/convolution_bank.h), exposed for the tests. Pure: no <windows.h>.
#pragma once

// One spectrum's bins as two planes: real parts at re[k], imaginary parts at im[k].
struct SpectrumPlanes {
    const float* re;
    const float* im;
};

// y[k] = sum over p of x[p][k] * h[p][k], each part summed in double in the order p = 0..7
// (real: + xr hr - xi hi; imaginary: + xr hi + xi hr) and rounded once; y is written as
// interleaved complex floats. For bins from 0 in whole groups of sixteen below `bins`; returns
// the number of bins done. Only for processors with AVX2 and FMA.
int MultiplyAccumulateAvx2(const SpectrumPlanes x[8], const SpectrumPlanes h[8], float* y, int bins);

// The same for any number of bins with SSE2, which every x86-64 processor has.
void MultiplyAccumulateSse2(const SpectrumPlanes x[8], const SpectrumPlanes h[8], float* y, int bins);

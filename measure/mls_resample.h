// measure/mls_resample.h — an impulse response measured at 48 kHz turned into one at 44.1 kHz,
// by linear interpolation or by repeating and dropping samples. Pure: no <windows.h>.
#pragma once

constexpr int Resample_Work_Floats = 4288000;   // floats of the work array either method uses
constexpr int Resample_Impulse_Floats = 1072000;  // floats of an impulse response array

// Output sample s (0..points-1) lies at s/44100 s, inside the input interval i (0..points-1)
// with i/48000 <= s/44100 < (i+1)/48000; it takes the straight line between x[i] and x[i+1].
// A sample that lies in no such interval is 0. The result replaces x[5 .. points+4]: it comes
// five samples late, and x[0..4] stay. `work` holds Resample_Work_Floats; x holds at least
// points + 5 and reads x[points] for the last interval.
void ResampleByInterpolation(float* x, int points, float* work);

// Every input sample from time zero (sample 50) repeated 147 times, every 160th of those kept:
// x[50 + n] becomes x[50 + trunc(160 n / 147)] for n = 0..26,799, the rest of the
// Resample_Impulse_Floats samples 0. No filter is applied.
void ResampleByDecimation(float* x);

// The input sample that output sample n of the decimation reads.
inline int DecimationSource(int n) { return 50 + static_cast<int>(160LL * n / 147); }
constexpr int Decimation_Outputs = 26800;

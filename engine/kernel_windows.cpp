// engine/kernel_windows.cpp — the kernel and impulse windows.
//
// Every harmonic is cos(n c k + pi) with the product formed in double from the single-precision
// step c, so the stored values do not depend on how a compiler would round float products.
#include "engine/kernel_windows.h"

#include <cmath>

namespace {

// cos(n c k + pi): harmonic n of the step c at frame k.
double Harmonic(int n, float c, int k) {
    return std::cos(static_cast<double>(n) * static_cast<double>(c) * k + Pi);
}

// s = sin(x/2) written as the cosine of the "Cosine" type, then rounded to single precision.
double HalfSine(float c, int k) {
    return -std::cos(0.5 * static_cast<double>(c) * k + Pi - Pi / 2);
}

void SetFrame(float* window, int frame, float value) {
    window[2 * frame] = value;
    window[2 * frame + 1] = value;
}

void FillFrames(float* window, int first, int end, float value) {
    for (int k = first; k < end; ++k) SetFrame(window, k, value);
}

}  // namespace

float MainWindowEdge(float c, int k) {
    return static_cast<float>(0.64125 - 0.48829 * Harmonic(1, c, k) + 0.14128 * Harmonic(2, c, k) -
                              0.01168 * Harmonic(3, c, k));
}

float OutputWindowEdge(int type, float c, int k) {
    double h1 = Harmonic(1, c, k), h2 = Harmonic(2, c, k), h3 = Harmonic(3, c, k);
    double value;
    switch (type) {
    case 0:
    case 1:  // 3-term Blackman
        value = 1.0 - (0.42323 - 0.49755 * h1 - 0.07922 * h2);
        break;
    case 2:
    case 3:  // 4-term Blackman-Harris
        value = 0.35875 + 0.48829 * h1 - 0.14128 * h2 + 0.01168 * h3;
        break;
    case 4:  // 7-term Blackman-Harris
        value = 0.27105 + 0.43329 * h1 - 0.21812 * h2 + 0.06592 * h3 - 0.01081 * Harmonic(4, c, k) +
                0.00077 * Harmonic(5, c, k) - 0.000013 * Harmonic(6, c, k);
        break;
    case 5:  // Cosine
        value = HalfSine(c, k);
        break;
    case 6:  // Hanning
        value = 1.0 - (1.0 - h1) / 2.0;
        break;
    case 7:  // Nuttall
        value = 0.355768 + 0.487396 * h1 - 0.144232 * h2 + 0.012604 * h3;
        break;
    case 8:  // Cosine^3
    case 9:  // Cosine^9
    {
        double s = static_cast<float>(HalfSine(c, k));
        value = std::pow(s, type == 8 ? 3 : 9);
        break;
    }
    default:
        value = 1.0;
        break;
    }
    return static_cast<float>(value);
}

void FillMainImpulseWindow(float* window, int blockFrames, int splOnlyEq, int lpWideWindow) {
    static_assert(32 * Max_Block_Frames <= Impulse_Floats, "16B frames fit the window");
    if (blockFrames < 1 || blockFrames > Max_Block_Frames) return;
    const int b = blockFrames;
    FillFrames(window, 0, 16 * b, 0.0f);
    if (splOnlyEq == 0 && lpWideWindow == 0) {
        float c = static_cast<float>(Pi / (4 * b - 1));
        for (int j = 0; j < 4 * b; ++j) SetFrame(window, 4 * b + j, MainWindowEdge(c, j));
        for (int j = 4 * b; j < 8 * b; ++j) SetFrame(window, j - 4 * b, MainWindowEdge(c, j));
    } else if (splOnlyEq == 0) {
        // Edges mirrored about frame 4B in the real parts; the imaginary parts of the rising
        // edge sit one frame earlier and the real part of frame 0 keeps 1.0.
        float c = static_cast<float>(2 * Pi / (2 * b - 1));
        FillFrames(window, 0, 8 * b, 1.0f);
        for (int j = 0; j < b; ++j) {
            float g = MainWindowEdge(c, j);
            SetFrame(window, 7 * b + j, g);
            window[2 * (b - j)] = g;
            window[2 * (b - j - 1) + 1] = g;
        }
    } else if (lpWideWindow == 0) {
        float c = static_cast<float>(2 * Pi / (8 * b - 1));
        for (int k = 0; k < 4 * b; ++k) SetFrame(window, k, MainWindowEdge(c, k));
    } else {
        float c = static_cast<float>(2 * Pi / (2 * b - 1));
        FillFrames(window, 0, 3 * b, 1.0f);
        for (int j = 0; j < b; ++j) SetFrame(window, 3 * b + j, MainWindowEdge(c, j));
    }
}

void FillOutputKernelWindow(float* window, int blockFrames, int splOnlyEq, int length, int type) {
    for (int i = 0; i < Output_Kernel_Window_Floats; ++i) window[i] = 1.0f;
    if (splOnlyEq == 0 || type < 0 || type >= Output_Window_Type_Count) return;
    int edgeFrames = length / 8;
    if (edgeFrames < 1) return;   // also keeps length/4 - 1 away from zero
    if (edgeFrames > 16 * blockFrames) edgeFrames = 16 * blockFrames;
    if (edgeFrames > Output_Kernel_Window_Floats / 2) edgeFrames = Output_Kernel_Window_Floats / 2;
    float c = static_cast<float>(2 * Pi / (length / 4 - 1));
    for (int k = 0; k < edgeFrames; ++k) SetFrame(window, k, OutputWindowEdge(type, c, k));
}

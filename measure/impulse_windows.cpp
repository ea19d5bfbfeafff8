// measure/impulse_windows.cpp — the ten analysis windows, in single precision.
#include "measure/impulse_windows.h"

#include <cmath>
#include <cstring>

#include "measure/mls_sequence.h"
#include "platform/decimal_text.h"

namespace {

constexpr float Pi_F = 3.14159265358979f;

enum Shape { Blackman_Harris, Hann, Kaiser_Bessel, Flat, Semi_Flat };

// The one-sided shape of each type, and the two-sided one of the Symm types.
constexpr Shape One_Sided[Impulse_Window_Types] = {Blackman_Harris, Hann, Flat,          Kaiser_Bessel, Semi_Flat,
                                                   Blackman_Harris, Hann, Kaiser_Bessel, Semi_Flat,     Flat};

float ShapeAt(Shape shape, float t) {
    switch (shape) {
    case Blackman_Harris: return BlackmanHarrisShape(t);
    case Hann: return HannShape(t);
    case Kaiser_Bessel: return KaiserBesselShape(t);
    default: return 1.0f;
    }
}

// step * i, with sample 0 always at argument 0: a width of exactly one half makes the step
// infinite, and the window must still start at its peak instead of at NaN.
float Argument(float step, int i) { return i == 0 ? 0.0f : step * static_cast<float>(i); }

float RaisedCosine(float step, int i) { return 0.5f * (1.0f - std::cos(Argument(step, i))); }

void FillOneSided(float* w, Shape shape, float width, int points) {
    const float step = static_cast<float>(6.283185307179586 / (2.0 * width - 1.0));
    if (shape != Semi_Flat) {
        for (int i = 0; i < points && static_cast<float>(i) < width; ++i) w[i] = ShapeAt(shape, Argument(step, i));
        return;
    }
    // Flat, then a taper over the last eighth whose cosine runs from about 7 pi to 8 pi.
    for (int i = 0; i < points && static_cast<float>(i) < width - 0.125f * width; ++i) w[i] = 1.0f;
    const float taperStep = static_cast<float>(50.26548245743669 / (2.0 * width - 1.0));
    for (int i = static_cast<int>(0.875f * width); i < points && static_cast<float>(i) < width; ++i)
        w[i] = RaisedCosine(taperStep, i);
}

// Falling half from index Wi on, rising half (arguments pi .. 2 pi) from index 0.
void FillTwoSided(float* w, Shape shape, int half) {
    const float step = static_cast<float>(12.566370614359172 / (4.0 * half - 1.0));
    for (int i = 0; i < 2 * half; ++i) {
        const float v = ShapeAt(shape, Argument(step, i));
        if (i < half)
            w[i + half] = v;
        else
            w[i - half] = v;
    }
}

// Rises over the first eighth of Wi, flat, falls over the eighth that ends at 15 Wi / 8.
void FillFlatTop(float* w, int half) {
    const int edge = half / 8;
    const float step = static_cast<float>(50.26548245743669 / (2.0 * half - 1.0));
    for (int i = 0; i < 2 * half - edge; ++i) w[i] = 1.0f;
    for (int i = 0; i < edge; ++i) w[i] = RaisedCosine(step, i);
    for (int i = 15 * half / 8; i < 2 * half; ++i) w[i - edge] = RaisedCosine(step, i);
}

}  // namespace

float BlackmanHarrisShape(float t) {
    return 0.64125f - 0.48829f * std::cos(t + Pi_F) + 0.14128f * std::cos(2.0f * t + Pi_F) -
           0.01168f * std::cos(3.0f * t + Pi_F);
}

float HannShape(float t) { return 0.5f * (1.0f - std::cos(t + Pi_F)); }

float KaiserBesselShape(float t) {
    return 0.5f * (1.0f - 1.24f * std::cos(t + Pi_F) - 0.244f * std::cos(2.0f * t + Pi_F));
}

Impulse_Window_Widths ImpulseWindowWidths(const char* widthText, int widthChars, int order) {
    if (order < Mls_Min_Order || order > Mls_Max_Order) return {0.0f, 0};
    const int points = 1 << order;
    Impulse_Window_Widths w{ReadDecimalFloat(widthText, static_cast<size_t>(widthChars)),
                            ReadDecimalInt(widthText, static_cast<size_t>(widthChars))};
    if (w.oneSided > static_cast<float>(points - 1)) w.oneSided = static_cast<float>(points - 1);
    if (w.twoSided > points / 4 - 1) w.twoSided = points / 4 - 1;
    return w;
}

void FillImpulseWindows(float* mainWindow, float* measWindow, int type, Impulse_Window_Widths widths, int order) {
    std::memset(mainWindow, 0, sizeof(float) * Impulse_Window_Span);
    std::memset(measWindow, 0, sizeof(float) * Impulse_Window_Span);
    if (type < 0 || type >= Impulse_Window_Types || order < Mls_Min_Order || order > Mls_Max_Order) return;
    const int points = 1 << order;
    FillOneSided(mainWindow, One_Sided[type], widths.oneSided, points);
    if (type < 5) {
        std::memcpy(measWindow, mainWindow, sizeof(float) * points);
        return;
    }
    if (widths.twoSided <= 0) return;
    switch (type) {
    case 5: FillTwoSided(measWindow, Blackman_Harris, widths.twoSided); break;
    case 6: FillTwoSided(measWindow, Hann, widths.twoSided); break;
    case 7: FillTwoSided(measWindow, Kaiser_Bessel, widths.twoSided); break;
    case 8: FillFlatTop(measWindow, widths.twoSided); break;
    default:
        for (int i = 0; i < 2 * widths.twoSided; ++i) measWindow[i] = 1.0f;
        break;
    }
}

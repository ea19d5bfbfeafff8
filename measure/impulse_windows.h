// measure/impulse_windows.h — the time windows that cut measured impulse responses before
// their spectra are taken: the reference window (Main_Impulse_Window) and the measurement
// window (Meas_Impulse_Window). Pure: no <windows.h>.
//
// Types 0..4 give both arrays the same falling half-window, full height at sample 0. Types
// 5..9 ("Symm") give the reference the one-sided shape and the measurement a two-sided
// window whose peak lies one width into the array, so it can be centred on a marker.
#pragma once

constexpr int Impulse_Window_Span = 268000;   // entries each fill clears
constexpr int Impulse_Window_Types = 10;

// The two widths of a width text: W (read as a float) capped at N - 1 for the one-sided
// windows, Wi (its whole part) capped at N/4 - 1 for the two-sided ones, N = 2^order.
struct Impulse_Window_Widths {
    float oneSided;   // W
    int twoSided;     // Wi
};
Impulse_Window_Widths ImpulseWindowWidths(const char* widthText, int widthChars, int order);

// Clears both arrays over Impulse_Window_Span entries and fills them for `type`. A type
// outside 0..9, an order outside 2..18 or a width of 0 or less leaves them cleared.
void FillImpulseWindows(float* mainWindow, float* measWindow, int type, Impulse_Window_Widths widths, int order);

// The three shapes at argument t: 0 gives the peak, pi the foot.
float BlackmanHarrisShape(float t);   // 0.99994 .. 0
float HannShape(float t);             // 1 .. 0
float KaiserBesselShape(float t);     // 1.242 .. 0.002

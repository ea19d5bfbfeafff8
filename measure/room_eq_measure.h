// measure/room_eq_measure.h — the arithmetic of the room equaliser that needs no window: the
// grid of its panes, the pointer-to-bin mapping, the measured spectrum on the project's bin
// axis and the names of the location files. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

#include "measure/room_eq.h"

// grid[i] = start x (stop / start)^((i + 1) / 2000), i = 0..1999.
void BuildRoomEqFrequencyGrid(float* grid, double startHz, double stopHz);

// The pane rows in dialog client pixels, inclusive: the level pane's and the delay pane's
// plot areas. The dialog places its panes so that these hold.
constexpr int Room_Eq_Spl_Rows_Top = 216;
constexpr int Room_Eq_Spl_Rows_Bottom = 534;
constexpr int Room_Eq_Delay_Rows_Top = 571;
constexpr int Room_Eq_Delay_Rows_Bottom = 729;
constexpr int Room_Eq_Last_Pointer_Point = 782;   // the panes end near 280 Hz

// The grid point under client x, or -1 outside 0..782.
int RoomEqGridPointAt(int x);
// The first bin 0..8B whose frequency reaches the grid frequency; 8B + 1 when none does.
int RoomEqBinAtOrAbove(const float* binHz, int blockFrames, float gridHz);

enum class Room_Eq_Pane_Row { Spl, Delay, Outside };
Room_Eq_Pane_Row RoomEqPaneRowAt(int y);

// The step between spectral lines that lands one line on each bin: b the project's bin
// spacing (Bin_Frequency[1]), w the measurement's line spacing (fs / N). 0 when the pair has
// no row: the bins then keep their fill values.
int RoomEqLineStep(float binSpacing, float lineSpacing);

// The location file of channel 1..6 and location 0..5: programDir + "Front_Left_L1.res" ...
// Channels without a name (7..9) give the program directory alone. False when the result
// does not fit `size` (out then holds an empty text).
bool RoomEqLocationFilePath(const char* programDir, int channel, int location, char* out, size_t size);

// The reference's correction and phase per line from its spectrum (re, im of N lines, taken
// for k = 0..131,071): d = 10 log10(re^2 + im^2 + 1e-16) raised to 0.0001, correction
// = max d - d, phase = atan2 with a zero real part taken as 1e-10.
void RoomEqReferenceCorrection(const float* re, const float* im, float* correctionDb, float* phaseRad);

// Turns each line i of the microphone spectrum by e^(-j 2 pi 0.001 delayMs i w): a delay of
// delayMs milliseconds. `lines` lines of spacing w Hz.
void DelayRoomEqSpectrum(float* re, float* im, int lines, float lineSpacing, float delayMs);

// Lines k = 0, s, 2s, ... below 131,072 into measurement[k / s] as {level dB, phase deg}:
// level = 10 log10(re^2 + im^2 + 1e-16) + correction[k] + addDb, phase the angle after the
// reference phase is taken away (zero real part as 1e-12), x 57.288. Step 0 writes nothing.
void MapRoomEqMeasurement(const float* re, const float* im, const float* correctionDb, const float* phaseRad,
                          int step, float addDb, float* measurement);

// The measured location on the bin axis, from the two aligned impulse responses.
struct Room_Eq_Spectrum_Settings {
    int order;          // 2..18: N = 2^order lines
    int rateHz;         // the measurement's rate
    int markerBin;      // where the microphone window starts in meas
    float delayMs;      // element "Add Delay [ms]"
    float addDb;        // element "Add dB To SPL"
    float binSpacing;   // Bin_Frequency[1]
};
struct Room_Eq_Spectrum_Arrays {
    const float* ref;       // Impulse_Floats: aligned reference, origin at 50
    const float* meas;      // Impulse_Floats: aligned microphone
    const float* window;    // at least N: Main_Impulse_Window
    float* fft;             // 2N floats (Mls_Shift_Span): the transform's points
    float* re;              // Mls_Channel_Span floats each: the spectrum's lines
    float* im;
    float* correctionDb;    // Bin_Axis_Size: Ref_Correction_Db
    float* phaseRad;        // Bin_Axis_Size: Ref_Phase_Rad
    float* measurement;     // 2 x Bin_Axis_Size: {dB, degrees} per bin, already filled
    int32_t* ip;            // Fft_Ip_Work
    float* w;               // Fft_W_Table
};
// Reference correction, microphone spectrum delayed by delayMs, mapped onto the bins.
// Returns the line step used, 0 when the bin and line spacings have no row (nothing mapped).
int RoomEqSpectrumOnBins(const Room_Eq_Spectrum_Settings& settings, const Room_Eq_Spectrum_Arrays& arrays);

// Fills every {dB, degrees} pair of a measurement with {-160, 0}.
void ResetRoomEqMeasurement(float* measurement);

// The "%f" text of `value` cut to its first `chars` characters (out holds chars + 1). The
// whole text is made first, so a value of any size fits.
void CutFloatText(double value, size_t chars, char* out);

// The window texts: the time in ms for a width in samples (7 characters) and the width for
// a time (8 characters), at rate fs.
void RoomEqWindowTimeText(double widthSamples, int rateHz, char out[11]);
void RoomEqWindowWidthText(double timeMs, int rateHz, char out[11]);

// The analysis window as the impulse pane shows it: entry i of 0..1999 is 145 x window[i -
// marker] from the marker on (0 before it and at 0), entry 2000 the show flag 1.0.
void FillRoomEqWindowCurve(float* curve, const float* window, int markerBin);

// Element fields as a project file may hold them: the driver choice [7] not a whole number in
// 0..16 (or not finite) becomes 16 ("No Correction"); From, To, slope, delay and added dB that
// are not finite read as 0.
constexpr float No_Driver_Correction = 16.0f;
void SanitiseRoomEqElement(float* params);

// measure/measure.h — shared state of the measurement subsystem and the room equaliser: their
// blocks in the working store (store/store.h), the sequence in use, the capture buffers, the
// start ticks of the last live run and what the deconvolution found, and the display hooks
// through which the measuring windows see it. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "measure/mls_sequence.h"

// Blocks of the working store.
extern float** Mls_Curve_Buffers;              // [53] x 131,080 floats
extern float** Room_Eq_Buffers;                // [40] x 131,080 floats
extern float** Post_Buffers;                   // [18] x 131,080 floats
extern float* Mls_Ref_Grid_Response;           // 3,100 pairs of floats
extern float* Mls_Spare_Grid_Response;         // 3,100 pairs of floats
extern float* Mls_In_Grid_Response;            // 3,100 pairs of floats
extern float* Room_Eq_Measurement;             // 131,080 pairs of floats
extern uint8_t* Resample_Work;                 // 17,156,096 bytes
extern float* Ref_Impulse;                     // 1,072,000 floats
extern float* Meas_Impulse;                    // 1,072,000 floats
extern int32_t* Mls_Input_Tags;                // 268,000 ints
extern int32_t* Mls_Output_Tags;               // 268,000 ints
extern float* Hadamard_Work;                   // 2,144,000 floats
extern float* Meas_Impulse_Window;             // 1,072,000 floats
extern uint8_t* Mls_Sequence_Bits;             // 8,576,000 bytes
extern uint8_t* Mls_Playback_Buffer;           // 4,288,000 bytes
extern float* Mls_Spectrum_Re;                 // 1,072,000 floats
extern float* Mls_Spectrum_Im;                 // 1,072,000 floats
extern float* Mls_Spectrum_Phase;              // 1,072,000 floats
extern float* Mls_Smoothing_Source;            // 1,072,000 floats


// The order of the sequence (Mls_Length_Index + 13); the page and the room equaliser set it.
extern int Mls_Order;
// The title line of the last generated sequence.
extern char Mls_Sequence_Title[Mls_Title_Chars];

// The capture (3,162,000 bytes) and the copy a measurement file keeps; shared by the MLS
// page and the room equaliser. Null until first needed, then kept until the program ends.
extern uint8_t* Mls_Capture_Buffer;
extern uint8_t* Mls_Saved_Buffer;
// Allocates each missing capture buffer, zero-filled; false when one could not be made.
bool EnsureMlsCaptureBuffers();

// Low 32 bits of the performance counter at each measurement thread's first packet. The
// threads write them before they clear their busy flags, the UI reads them after.
extern uint32_t Capture_Start_Tick;
extern uint32_t Render_Start_Tick;
extern uint64_t Capture_Counter;   // the whole counter values of the same moments
extern uint64_t Render_Counter;
extern float Ms_Per_Tick;     // 1000 / counter frequency, fetched when a measuring window opens
extern int Thread_Lag_Ms;     // the last loop lag

// The impulse view, shared by the impulse-response window and the MLS page: its first
// sample (0..50,000) and the marker (an index into the impulse arrays, also where the page
// starts the measurement window).
extern int Impulse_View_Offset;
extern int Impulse_Marker_Bin;
// 1 once the MLS page has started a measurement; never cleared.
extern int Mls_Run_Done;

// First-pass peak positions of the last deconvolution.
extern int Ref_Peak_Index;
extern int Meas_Peak_Index;

// Largest converted sample of each channel of the last capture, per user.
extern float Mls_Ref_Peak;
extern float Mls_In_Peak;
extern float Room_Eq_Ref_Peak;
extern float Room_Eq_In_Peak;

// The two users of a capture: the MLS acquisition page and the room equaliser.
enum class Mls_User { Page, Room_Eq };

// What a measuring window shows while its capture is converted and deconvolved; each window
// fills in its own entries when it opens and clears them when it closes. Null shows nothing.
struct Mls_User_Display {
    void (*drawText)(int x, int y, const char* text);   // on the user's impulse window or pane
    void (*drawMeter)(float leftBar, float rightBar);   // DrawMlsLedMeters on the user's meter
    void (*setImpulseTitle)(const char* text);          // Mls_Impulse_Window, when open
    void (*setSplTitle)(const char* text);              // Mls_Spl_Window, when open
    void (*showWaitCursor)();
    void* messageOwner;                                 // owner of the user's message boxes
};
extern Mls_User_Display Mls_Page_Display;
extern Mls_User_Display Room_Eq_Display;

// Sequence, tags and title for `order` (2..18; others are refused and change nothing). The
// title goes to the MLS impulse-response window through Mls_Page_Display.
void GenerateMlsSequence(int order);
// The sequence, then the playback signal into Mls_Playback_Buffer from the preferences.
void GenerateMlsSignal(int order);
// Transforms Hadamard_Work[0 .. n-1] in place; returns 1.
int FastHadamardTransform(int n);
// The finished live capture into Ref_Impulse / Meas_Impulse, its copy into Mls_Saved_Buffer,
// the user's peaks and meter.
void ConvertMlsCapture(Mls_User user);
// Ref_Impulse / Meas_Impulse into aligned impulse responses and the user's display copies
// (room equaliser: the curves of `roomEqLocation`, 0..5). Sets Thread_Lag_Ms and both peak
// indices; true when both peaks are non-zero.
bool DeconvolveMlsCapture(Mls_User user, int roomEqLocation = 0);
// Display curves 20 and 21 of the MLS page from the first 2000 samples of Ref_Impulse and
// Meas_Impulse, shown, with the pens "MLS Ref" and "MLS In" (what a deconvolution leaves).
void KeepMlsDisplayCurves();
// Main_Impulse_Window and Meas_Impulse_Window from Mls_Window_Type and
// Mls_Window_Width_Text for Mls_Order. Returns 0.
int BuildImpulseWindows();
// The "Use It" boxes of the microphone and preamplifier calibrations on the MLS page, 1 when
// ticked; kept with the preferences. They also choose the curve of the calibration export.
extern int Mike_Cal_Use;
extern int Preamp_Cal_Use;

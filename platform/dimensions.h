// platform/dimensions.h — the system's dimensions, its complex value and the true constants:
// the one place that says how many ports, outputs, bins, curves and floats there are. Every
// other file takes its sizes from here. Pure, and the bottom of the build: it includes nothing
// of ours, so any file may include it.
#pragma once

#include <cstddef>

// --- Ports and channels --------------------------------------------------------------------
constexpr int Channel_Count = 9;           // channel networks, one pane each
constexpr int Input_Port_Count = 9;        // sound-card input ports 1..9 (9 = KZR phantom)
constexpr int Output_Port_Count = 16;      // sound-card outputs 1..16
constexpr int Routing_Inputs = 10;         // rows of Input_Output_Routing; the tenth is only cleared
constexpr int Output_Spectrum_Slots = 17;  // per-output spectra and windows: 16 outputs and a spare
constexpr int Input_Block_Count = 11;      // Input_Block_Buffers

// --- Audio blocks ----------------------------------------------------------------------------
constexpr int Min_Block_Frames = 512;           // smallest B (SX_Buffer_Size 0)
constexpr int Max_Block_Frames = 4096;          // largest B (SX_Buffer_Size 3)
// A block length the engine runs: 512, 1024, 2048 or 4096 frames.
constexpr bool IsEngineBlockSize(int frames) {
    return frames >= Min_Block_Frames && frames <= Max_Block_Frames && (frames & (frames - 1)) == 0;
}
constexpr int Kernel_Partition_Count = 8;       // partitions of B taps per output filter
constexpr int History_Slot_Count = 8;           // used slots of each Input_Spectrum_History row
constexpr int History_Row_Slots = 16;           // slots allocated per Input_Spectrum_History row
constexpr int Block_Spectrum_Floats = 8 * Max_Block_Frames;        // one block spectrum: 4B complex
constexpr int Input_Block_Floats = 32 * Max_Block_Frames;          // one Input_Block_Buffers entry
constexpr int Overlap_Tail_Floats = 256 * Max_Block_Frames;        // one Output_Overlap_Tails entry
constexpr int Delay_Fifo_Entries = 32768;       // int32 entries of one CABS delay line
constexpr int Render_Block_Ints = 1114112 / 4;  // interleaved output block of the player dialogs

// --- Bins and curves -------------------------------------------------------------------------
constexpr int Transfer_Bins = 262144;      // complex entries of a transfer / phase spectrum
constexpr int Output_Kernel_Window_Floats = Transfer_Bins;  // one output's Output_Kernel_Window
constexpr int Bin_Axis_Size = 131072;      // entries of Bin_Frequency, and of a calibration curve
constexpr int Response_Bins = 131074;      // Output_Filter_Response / Output_Final_Response
constexpr int Element_Bins = 65536;        // bins of a correction and of a driver response
constexpr int Screen_Grid_Size = 2000;     // entries of Screen_Frequency_Grid
constexpr int Log_Grid_Points = 3100;      // points of Plot_Frequency_Grid

// One curve record: 131,073 values, then the fields that say how it is drawn.
constexpr int Curve_Floats = 131080;
constexpr int Curve_Visible_Field = 131073;
constexpr int Curve_Red_Field = 131074;    // red, green, blue in three floats
constexpr int Curve_Width_Field = 131077;
constexpr int Curve_Style_Field = 131078;

// Plot_Curves, by family (add the output index 0..15 for the per-output ones).
constexpr int Plot_Curve_Count = 170;
constexpr int Curve_Filter_Spl = 0;
constexpr int Curve_Driver_Spl = 16;
constexpr int Curve_Hbt_Spl = 32;
constexpr int Curve_Final_Spl = 48;
constexpr int Curve_Filter_Phase = 64;
constexpr int Curve_Driver_Phase = 80;
constexpr int Curve_Hbt_Phase = 96;
constexpr int Curve_Final_Phase = 112;
constexpr int Curve_System_Spl = 129;
constexpr int Curve_System_Phase = 130;
constexpr int Curve_Hbt_Filter_Spl = 133;
constexpr int Curve_Hbt_Filter_Phase = 149;

// The other curve stores of the working store: records of Curve_Floats each.
constexpr int Diffraction_Curve_Count = 15;
constexpr int Mls_Curve_Count = 53;
constexpr int Room_Eq_Curve_Count = 40;
constexpr int Post_Buffer_Count = 18;
constexpr int Post_Master_Buffers = 12;    // buffers that start as 1 + 0j with a white pen
constexpr int Ir_Curve_Count = 138;
constexpr int Ir_Curve_Floats = 3110;

// --- The solver's matrices -----------------------------------------------------------------
constexpr int Net_Dim = 64;                // rows and columns of every solver matrix
constexpr int Net_Long_Vector = 256;       // Node_Injection and Branch_Source

// --- Transforms, impulses and filters --------------------------------------------------------
constexpr int Fft_Ip_Work_Ints = 1310720;   // Fft_Ip_Work
constexpr int Fft_W_Table_Floats = 1310720; // Fft_W_Table: twiddles and the vector stage tables
constexpr int Impulse_Floats = 1072000;     // an impulse or window of up to 16B frames, and more
constexpr int Fir_Floats = 532480;          // one output's FIR filter and its work blocks
constexpr int Long_Work_Floats = 2144000;   // Kernel_Shift_Buffer, Hadamard_Work
constexpr int Mls_Tag_Ints = 268000;        // Mls_Input_Tags, Mls_Output_Tags
constexpr int Resample_Work_Bytes = 17156096;
constexpr int Mls_Sequence_Bytes = 8576000;
constexpr int Mls_Playback_Bytes = 4288000;
constexpr int Mls_Capture_Bytes = 3162000;   // Mls_Capture_Buffer, Mls_Saved_Buffer

// --- Texts -------------------------------------------------------------------------------------
constexpr int Path_Text = 2048;            // a path or file name, terminator included

// --- True constants ----------------------------------------------------------------------------
// Only exact values live here. The rounded values the system uses on purpose (57.288, 6.284,
// 3.142, ...) stay named where they are used, since changing them would change results.
constexpr double Pi = 3.14159265358979323846;
constexpr double Degrees_Per_Radian = 180.0 / Pi;

// --- Complex values ----------------------------------------------------------------------------
// The system's complex value: a pair of single-precision floats stored next to each other, so
// an array of them is the interleaved layout the FFT works on.
struct Complex {
    float re;
    float im;
};
static_assert(sizeof(Complex) == 8, "Complex is two packed floats");

inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// The same in double precision, for the sums and filter responses that are formed wide and
// stored as Complex. Plain arithmetic: no library recovery of infinities in the inner loops.
struct Complex_Wide {
    double re, im;
};
inline Complex_Wide operator+(Complex_Wide a, Complex_Wide b) { return {a.re + b.re, a.im + b.im}; }
inline Complex_Wide operator-(Complex_Wide a, Complex_Wide b) { return {a.re - b.re, a.im - b.im}; }
inline Complex_Wide operator*(Complex_Wide a, Complex_Wide b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline double Norm(Complex_Wide a) { return a.re * a.re + a.im * a.im; }
inline Complex_Wide Widen(Complex a) { return {a.re, a.im}; }

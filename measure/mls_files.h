// measure/mls_files.h — what the MLS page keeps in files and texts: the RES capture image
// (raw capture, then its rate and length fields), the name "Save IR" proposes, the numbers
// of an impulse text file, the samples of a 24-bit WAV impulse, the window width and time
// texts, and which measured curves a clearing empties. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int Res_Capture_Bytes_16Bit = 1053999;   // the capture less its last byte
constexpr int Res_Capture_Bytes_24Bit = 2107999;
constexpr int Res_Field_Bytes = 4;
constexpr int Res_Two_Field_Extra = 8;
constexpr int Res_Three_Field_Extra = 28;
constexpr int Res_Max_File_Bytes = Res_Capture_Bytes_24Bit + Res_Three_Field_Extra;

// The capture bytes of a RES file of a sample width.
inline int ResCaptureBytes(int sample24Bit) { return sample24Bit ? Res_Capture_Bytes_24Bit : Res_Capture_Bytes_16Bit; }
// The length of a two-field file, the only kind this program writes.
inline int ResFileBytes(int sample24Bit) { return ResCaptureBytes(sample24Bit) + Res_Two_Field_Extra; }

// Writes the two-field image of a capture into `image` (ResFileBytes bytes): the capture
// bytes, then rate and length each as "%d" and zero bytes. Returns the bytes written, or 0
// for an index outside rate 0..2 or length 0..5.
int BuildResImage(const uint8_t* capture, int sample24Bit, int rateIndex, int lengthIndex, uint8_t* image);

enum class Res_Kind {
    Recognised,
    Is_16Bit_Two_Fields,     // a 16-bit file while the page is set to 24 bits
    Is_16Bit_Three_Fields,
    Is_24Bit,                // a 24-bit file while the page is set to 16 bits
    Unrecognised,            // another size, or fields no measurement could have written
};

struct Res_Fields {
    int sample24Bit;    // the width the size says
    int captureBytes;   // R
    int rateIndex;      // 0..2 (4..6 reduced)
    int lengthIndex;    // 0..5
};

// Recognises a file of `size` bytes by its size and, once the width matches `pageSample24Bit`,
// reads its fields from `data` (the whole file). Each field is read from a terminated copy
// of its 4 bytes; a rate outside 0..2 after the reduction, a length outside 0..5 or a width
// field other than the one the size says makes the file unrecognised.
Res_Kind ParseResImage(const uint8_t* data, size_t size, int pageSample24Bit, Res_Fields& fields);

// The name "Save IR" proposes in a file-name or file-title buffer of `size` bytes: the text
// from the last '.' (at index 1 or later) on is cut, then "_44k", "_48k" or "_96k" by the
// rate index is appended as far as the buffer holds; without such a '.' the buffer becomes
// the suffix alone.
void ProposeMeasurementName(char* buffer, size_t size, int rateIndex);

constexpr int Impulse_Text_Max_Numbers = 256000;
constexpr float Impulse_Text_Scale = 400000.0f;
constexpr int Impulse_Text_Tail = 18;   // the last bytes are not searched for a new number
// The numbers of an impulse text of n bytes into out[0..] times 400,000: each begins at a
// character of 0..9 - . + E e and ends before the next one outside that set; reading goes
// on while the end of the last number lies before n - 18 and fewer than `maxCount` were
// read, the first number always. A number longer than 63 characters is read from its first
// 63. Every number is taken, scaled in double and rounded once to a float (24-bit counts of
// ±8,388,607 become ±3.36e12); a sample beyond the float range stops at the largest float.
// Returns the count.
int ReadImpulseNumbers(const char* text, size_t n, float* out, int maxCount);

// Packed 3-byte little-endian samples divided by 256 into out[0 .. room-1]: one channel
// consecutive, two channels bytes 0..2 (left) or 3..5 (right) of each 6-byte frame, other
// counts nothing. Returns the samples written.
int UnpackWavImpulse(const uint8_t* data, size_t bytes, int channels, bool left, float* out, int room);

// The window width texts: the time "%.3f" of width x 1000 / fs and the width "%.1f" of
// time x fs x 0.001, each cut to its first 7 characters (out holds 11).
void WindowTimeText(const char* widthText, size_t widthChars, int rateHz, char out[11]);
void WindowWidthText(const char* timeText, size_t timeChars, int rateHz, char out[11]);

constexpr int Mls_Curve_Floats = 131080;
// Empties the measured curves: every float of slots 0..19 and 25..50 of the 53-curve store,
// and both ring positions.
void ClearMeasuredCurves(float* const* curves, int& splRingSlot, int& phaseRingSlot);

// engine/ir_file.h — an output's designed taps written as text or as a 24-bit WAV file. Pure:
// no <windows.h>; the save dialog around it is in engine/win32/ir_export_dialog.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The forms of the file-format list.
constexpr int Ir_Format_Raw_Text = 0;       // "%.12e" per tap
constexpr int Ir_Format_Coefficients = 1;   // "b%d = %1.10e," per tap
constexpr int Ir_Format_Wav_Mono = 2;
constexpr int Ir_Format_Wav_Same = 3;       // stereo, the output in both channels
constexpr int Ir_Format_Wav_Two = 4;        // stereo, Ir_Output left and Ir_Second_Output right
constexpr int Ir_Format_Count = 5;
extern const char* const Ir_Format_Names[Ir_Format_Count];

// What the path's last three characters ask for, compared without regard to case; a path
// shorter than three characters asks for nothing.
enum class Ir_File_Kind { Wav, Text, Other };
Ir_File_Kind IrFileKindOf(const char* path);

// The text of a text form (0 or 1) for `count` taps, each the real float of a complex frame;
// lines end in CR LF. Other forms give no text.
std::string FormatIrText(int format, const float* taps, int count);

// The 24-bit sample of a tap: trunc(tap x 8,388,000); false when it is not finite or its
// magnitude passes 8,388,500.
bool IrWavSample(float tap, int32_t& sample);

// The whole WAV file of a WAV form (2, 3, 4) for `frames` frames: the 46-byte header and the
// samples. False, with `bytes` left empty, when a sample is out of range.
constexpr int Ir_Wav_Header_Bytes = 46;
bool BuildIrWav(int format, const float* left, const float* right, int frames, int sampleRate,
                std::vector<uint8_t>& bytes);

// The refusals of a file name that does not end as the form asks (".wav" for the WAV forms,
// ".txt" for the text forms, either case).
constexpr const char* Ir_Wav_Name_Wanted_Text = "Please Choose A .wav File Name For A WAV Format";
constexpr const char* Ir_Text_Name_Wanted_Text = "Please Choose A .txt File Name For A Text Format";

// One export: the taps (complex frames) of the output and, for the two-output WAV, of the
// second. A path whose ending does not match the form is refused with one of the texts above
// and nothing is written. Writes through WriteRecordFile, so a failed write keeps the previous
// file whole. Returns 1 when it wrote the whole file or had nothing to write (a format outside
// the list), 0 after a warning message (caption "SX Message").
struct Ir_File_Request {
    void* owner;            // owner of the message boxes
    const char* path;
    int format;             // Ir_Export_Format
    const float* taps;
    const float* secondTaps;
    int blockFrames;        // B: text files hold 4B taps in SPL-only mode, 8B otherwise; WAV 8B
    int splOnlyEq;
    int sampleRate;
};
int WriteIrFile(const Ir_File_Request& request);

// The system's writer on the store: Output_Fir_Table of Ir_Output (and Ir_Second_Output) in
// the form Ir_Export_Format.
int WriteImpulseResponseFile(void* owner, const char* path);

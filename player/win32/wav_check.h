// player/win32/wav_check.h — opening and testing a WAV file through the system's multimedia file
// services, for the song loader, the Playlist Editor and the measurement page's import (Win32).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "player/wav_chunks.h"

// A file that passed, kept open at the first byte of its "data" chunk for the caller.
struct Wav_File_Check {
    HMMIO file;                // null once closed
    long fileBytes;            // the file's size; -1 when it did not open
    Wav_Format_Fields format;  // valid once the "fmt " chunk was read
    uint32_t dataBytes;        // the "data" chunk's size, cut to what the file holds
};

// Opens `path` and walks it; with `applySettings` each passing field sets SX_Sampling,
// Inputs_Mode and Wav_24Bit. A file that cannot be opened shows `openFailure` (warning icon);
// every other refusal its own text (no icon); both caption "SX Message", owner the frame.
// A refused file is closed. A passing file is closed too unless `kept` is given, which then
// owns it (CloseWavFile). `kept`, when given, is filled as far as the check got, also on a refusal.
bool CheckWavFile(const char* path, bool applySettings, const char* openFailure, Wav_File_Check* kept = nullptr);

// The measurement import's walk: the same steps and messages without the field tests and
// settings. The passing file is kept open in `kept`.
bool WalkWavFile(const char* path, const char* openFailure, Wav_File_Check& kept);

// Reads up to `bytes` bytes of the data chunk onward into `into`; returns the bytes read.
uint32_t ReadWavData(Wav_File_Check& check, uint8_t* into, uint32_t bytes);
void CloseWavFile(Wav_File_Check& check);

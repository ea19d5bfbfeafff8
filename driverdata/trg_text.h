// driverdata/trg_text.h — the TRG text: one line of frequency, level and phase per bin of
// the linear axis, 131,072 lines, "%.2f    %.2f    %.2f" and CR LF. Written from a driver's
// linear HBT model or from a calibration copy; read into a calibration curve. Pure.
#pragma once

#include <cstddef>
#include <string>

#include "driverdata/driver_record.h"  // Cal_Pair, Bin_Axis_Size

// The readers convert at most this many characters of a number token.
constexpr size_t Mike_Cal_Token_Chars = 38;
constexpr size_t Preamp_Cal_Token_Chars = 126;

// Appends one line for (hz, db, degrees).
void AppendTrgLine(std::string& text, float hz, float db, float degrees);

// The export of a linear HBT model (re, im per bin) as level and phase, 0 dB at magnitude 1.
// Every array here holds Bin_Axis_Size (131,072) entries, binHz being Bin_Frequency.
std::string FormatSplPhaseExport(const float* binHz, const float* re, const float* im);

// Which calibration copy an export writes, by the two "Use It" boxes (each counts when 1).
enum class Cal_Export_Choice { Mike, Preamp, Both, Neither };
Cal_Export_Choice CalExportChoiceOf(int mikeCalUse, int preampCalUse);

// The export of the chosen copy; with neither chosen every level and phase is 0.00. Both
// chosen has no export (empty text).
std::string FormatCalibrationExport(const float* binHz, const Cal_Pair* mikeCopy, const Cal_Pair* preampCopy,
                                    Cal_Export_Choice choice);

// A TRG text read as a calibration curve into `curve` (Bin_Axis_Size pairs): number tokens
// (digits, sign, point, capital E) in threes of frequency, level and phase; a phase beyond
// ±180 becomes ±179.9; the last entry repeats the one before it; then every level is shifted
// so that the first bin above 1 kHz reads 0 (nothing is shifted when no bin lies above it).
// Each token is converted from its first `tokenChars` characters. Every level is taken; a
// shift that would leave the float range stops at the largest float.
void ParseTrgCalibration(const char* text, size_t length, size_t tokenChars, const float* binHz, Cal_Pair* curve);

// Writes `text` to `path` through a temporary file; the previous file stays when anything
// fails. On failure the path is shown (caption "SX Message", warning icon). 1 written, 0 not.
int SaveTrgText(void* owner, const char* path, const std::string& text);

// Reads the file at `path` as a calibration curve into `curve`. The curve changes only when
// the whole file was read; otherwise the path is shown and 0 returned.
int ReadTrgCalibrationFile(void* owner, const char* path, size_t tokenChars, const float* binHz, Cal_Pair* curve);

// driverdata/trg_text.cpp — TRG text export and calibration reading.
#include "driverdata/trg_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/decimal_text.h"
#include "platform/float_range.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

// A number token runs over these; a lower-case e is not among them and splits a number.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E'; }

void ShowPath(void* owner, const char* path) { SxMessageBox(owner, path, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning); }

// Reads the next number token from `pos` on; 0 when none is left.
class Token_Reader {
public:
    Token_Reader(const char* text, size_t length, size_t tokenChars)
        : text_(text), length_(length), tokenChars_(tokenChars) {}

    double Next() {
        while (pos_ < length_ && !IsNumberChar(text_[pos_])) ++pos_;
        if (pos_ >= length_) return 0.0;
        const size_t start = pos_;
        while (pos_ < length_ && IsNumberChar(text_[pos_])) ++pos_;
        const size_t chars = pos_ - start < tokenChars_ ? pos_ - start : tokenChars_;
        return ReadDecimal(text_ + start, chars);
    }

private:
    const char* text_;
    size_t length_;
    size_t tokenChars_;
    size_t pos_ = 0;
};

}  // namespace

void AppendTrgLine(std::string& text, float hz, float db, float degrees) {
    // Two decimals of the largest float take 42 characters a number.
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%.2f    %.2f    %.2f  %c%c", hz, db, degrees, 13, 10);
    if (n > 0) text.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

std::string FormatSplPhaseExport(const float* binHz, const float* re, const float* im) {
    std::string text;
    text.reserve(static_cast<size_t>(Bin_Axis_Size) * 32);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        float x = re[k];
        const float y = im[k];
        const float level = static_cast<float>(10.0 * std::log10(static_cast<double>(x) * x + static_cast<double>(y) * y + 1e-16));
        if (x == 0.0f) x = 1e-12f;
        // Degrees per radian in full here; every other place of the system uses 57.288.
        const float phase = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * Degrees_Per_Radian);
        AppendTrgLine(text, binHz[k], level, phase);
    }
    return text;
}

Cal_Export_Choice CalExportChoiceOf(int mikeCalUse, int preampCalUse) {
    if (mikeCalUse == 1 && preampCalUse == 1) return Cal_Export_Choice::Both;
    if (mikeCalUse == 1) return Cal_Export_Choice::Mike;
    if (preampCalUse == 1) return Cal_Export_Choice::Preamp;
    return Cal_Export_Choice::Neither;
}

std::string FormatCalibrationExport(const float* binHz, const Cal_Pair* mikeCopy, const Cal_Pair* preampCopy,
                                    Cal_Export_Choice choice) {
    std::string text;
    if (choice == Cal_Export_Choice::Both) return text;
    const Cal_Pair* copy = choice == Cal_Export_Choice::Mike     ? mikeCopy
                           : choice == Cal_Export_Choice::Preamp ? preampCopy
                                                                 : nullptr;
    text.reserve(static_cast<size_t>(Bin_Axis_Size) * 32);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        const Cal_Pair pair = copy ? copy[k] : Cal_Pair{0.0f, 0.0f};
        AppendTrgLine(text, binHz[k], pair.db, pair.degrees);
    }
    return text;
}

void ParseTrgCalibration(const char* text, size_t length, size_t tokenChars, const float* binHz, Cal_Pair* curve) {
    Token_Reader tokens(text, length, tokenChars);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        tokens.Next();  // the file's frequency: the bins are taken in order
        const float db = static_cast<float>(tokens.Next());
        float degrees = static_cast<float>(tokens.Next());
        if (degrees < -180.0f) degrees = -179.9f;
        if (degrees > 180.0f) degrees = 179.9f;
        curve[i] = Cal_Pair{db, degrees};
    }
    curve[Bin_Axis_Size - 1] = curve[Bin_Axis_Size - 2];

    // 0 dB at the first bin above 1 kHz.
    int reference = -1;
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        if (binHz[i] > 1000.0f) {
            reference = i;
            break;
        }
    }
    if (reference < 0) return;
    // In double: a level near the largest float less a reference of the other sign leaves
    // the float range, and stops at its end.
    const double r = curve[reference].db;
    for (int i = 0; i < Bin_Axis_Size; ++i) curve[i].db = ClampToFloat(curve[i].db - r);
}

int SaveTrgText(void* owner, const char* path, const std::string& text) {
    if (!WriteRecordFile(path, text.data(), text.size())) {
        ShowPath(owner, path);
        return 0;
    }
    return 1;
}

int ReadTrgCalibrationFile(void* owner, const char* path, size_t tokenChars, const float* binHz, Cal_Pair* curve) {
    Record_File_Reader file(path);
    const long long length = file.Length();
    if (length < 0 || length > LONG_MAX) {
        ShowPath(owner, path);
        return 0;
    }
    // Parsed into a curve of its own, so that a file that cannot be read whole leaves the
    // calibration as it was.
    std::vector<char> data;
    std::vector<Cal_Pair> parsed;
    try {
        data.resize(static_cast<size_t>(length));
        parsed.resize(Bin_Axis_Size);
    } catch (const std::bad_alloc&) {
        ShowPath(owner, path);
        return 0;
    }
    if (!file.ReadAll(data.data(), data.size())) {
        ShowPath(owner, path);
        return 0;
    }
    ParseTrgCalibration(data.data(), data.size(), tokenChars, binHz, parsed.data());
    std::copy(parsed.begin(), parsed.end(), curve);
    return 1;
}

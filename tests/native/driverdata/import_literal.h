// The response-text conversion as it has always run: every point scans the text again from
// the data start, record by record, with the ends of the scan that keep it finite. The
// yardstick of the fast conversion in tests and the benchmark.
#pragma once

#include <cstddef>

#include "driverdata/import_text.h"
#include "platform/decimal_text.h"

namespace import_literal {

inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The scan of one point; f, a and p are the conversion's working values, kept between scans.
inline Import_Bracket Scan(const char* text, size_t length, size_t start, const Import_Settings& s,
                           size_t numberBuffer, float fLow, float fHigh, float& f, float& a, float& p) {
    Import_Bracket bracket{0, 0.0f, 0.0f};
    if (s.columnCount <= 0) return bracket;
    int fi = 0, ai = 0, pi = 0;
    for (int first = 1; first <= 3 && fi == 0; ++first)
        if (s.includeColumns[first - 1] == 1) {
            fi = first;
            ai = s.includeColumns[first] == 1 ? first + 1 : 0;
            pi = s.includeColumns[first + 1] == 1 ? first + 2 : 0;
        }
    size_t cursor = start;
    for (;;) {
        for (int j = 1; j <= s.columnCount; ++j) {
            while (cursor < length && !IsNumberChar(text[cursor])) ++cursor;
            if (cursor >= length) return bracket;
            const size_t begin = cursor;
            while (cursor < length && IsNumberChar(text[cursor])) ++cursor;
            const size_t chars = cursor - begin < numberBuffer - 2 ? cursor - begin : numberBuffer - 2;
            const float value = ReadDecimalFloat(text + begin, chars);
            if (j == fi) f = value;
            if (j == ai) a = value;
            if (j == pi) p = value;
        }
        if (fLow <= f && f <= fHigh) {
            ++bracket.count;
            bracket.levelSum += a;
            bracket.lastPhase = p;
        }
        if (f > fHigh) return bracket;
    }
}

inline void Convert(const char* text, size_t length, const Import_Settings& s, const Import_Corrections& c,
                    Import_Kind kind, const float* grid, const float* binHz, int blockFrames,
                    const Import_Curves& out, int logPoints = 3099, int step = 1) {
    const Import_Converter_Entry& converter = ImportConverterOf(kind);
    for (int i = 0; i < 3100; ++i) out.logSpl[i] = 1.0f, out.logPhase[i] = 0.0f;
    for (int k = 0; k < 131072; ++k) out.linSpl[k] = 1.0f, out.linPhase[k] = 0.0f;
    const size_t start = ImportDataStart(text, length, s.eraseLines);
    float f = 0.0f, a = 0.0f, p = 0.0f;
    auto point = [&](const float* axis, int k, float* level, float* phase) {
        const Import_Bracket b = Scan(text, length, start, s, converter.numberBuffer, axis[k], axis[k + 1], f, a, p);
        const Import_Point v = ImportPointOf(b, axis[k], c, converter.addsEfficiency);
        level[k] = v.level;
        phase[k] = v.phase;
    };
    for (int i = 0; i < logPoints; i += step) point(grid, i, out.logSpl, out.logPhase);
    for (int k = 0; k <= 8 * blockFrames; k += step) point(binHz, k, out.linSpl, out.linPhase);
}

}  // namespace import_literal

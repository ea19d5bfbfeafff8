// driverdata/import_text.cpp — the response-text conversion. The text is parsed once into
// records; each point then finds its records by searches over them instead of reading the
// text again from the data start, with the same counts, float sums and last phases.
#include "driverdata/import_text.h"

#include <algorithm>
#include <cmath>

#include "platform/decimal_text.h"
#include "platform/float_range.h"

namespace {

constexpr int Line_Chars = 128;        // a line end is looked for within this many characters
constexpr int Preview_Rows = 21;
constexpr double Radians_Per_Degree = 0.017453286279273523;   // 1 / 57.2958
constexpr double Degrees_Per_Radian_Rounded = 57.288;

const Import_Converter_Entry Converters[] = {
    {"ImportImpBox", "IMP File Converter", "IMP File Statistics", 128, true, "%.1f"},
    {"ImportLmsBox", "LMS & LAUD File Converter", "LMS / LAUD File Statistics", 32, false, "%.2f"},
    {"ImportClioBox", "CLIO/MLSSA File Converter", "CLIO/MLSSA File Statistics", 256, false, "%.2f"},
};

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// How many characters end a line after the character at `at`: 2 for CR LF, 1 for LF alone or
// for CR alone, 0 when the line goes on. An LF right behind a CR at `at` is the second half
// of that pair, not a line end of its own, so a CR LF text reads as it always has.
size_t LineEndAfter(const char* text, size_t length, size_t at) {
    if (at + 1 >= length) return 0;
    const char next = text[at + 1];
    if (next == '\n') return text[at] == '\r' ? 0 : 1;
    if (next != '\r') return 0;
    return at + 2 < length && text[at + 2] == '\n' ? 2 : 1;
}

// Which number of a record (from 1, 0 for none) is the frequency, the level and the phase.
struct Column_Map {
    int f, a, p;
};

Column_Map ColumnMapOf(const int32_t (&ticked)[5]) {
    for (int first = 1; first <= 3; ++first) {
        if (ticked[first - 1] != 1) continue;
        return {first, ticked[first] == 1 ? first + 1 : 0, ticked[first + 1] == 1 ? first + 2 : 0};
    }
    return {0, 0, 0};
}

class Number_Stream {
public:
    Number_Stream(const char* text, size_t length, size_t start, size_t numberBuffer)
        : text_(text), length_(length), cursor_(start), keep_(numberBuffer > 2 ? numberBuffer - 2 : 0) {}

    // The next number; false when none is left.
    bool Next(float& value) {
        while (cursor_ < length_ && !IsNumberChar(text_[cursor_])) ++cursor_;
        if (cursor_ >= length_) return false;
        const size_t begin = cursor_;
        while (cursor_ < length_ && IsNumberChar(text_[cursor_])) ++cursor_;
        value = ReadDecimalFloat(text_ + begin, std::min(cursor_ - begin, keep_));
        return true;
    }

private:
    const char* text_;
    size_t length_;
    size_t cursor_;
    size_t keep_;   // characters of a number that fit its buffer
};

}  // namespace

const Import_Converter_Entry& ImportConverterOf(Import_Kind kind) { return Converters[static_cast<int>(kind)]; }

size_t ImportDataStart(const char* text, size_t length, int32_t eraseLines) {
    if (eraseLines <= 0) return 0;
    size_t start = 0;
    for (int32_t counted = 0; counted < eraseLines;) {
        bool ended = false;
        for (int c = 0; c < Line_Chars && start + c < length; ++c) {
            if (const size_t end = LineEndAfter(text, length, start + c)) {
                start += c + 1 + end;
                ++counted;
                ended = true;
                break;
            }
        }
        if (!ended) break;
    }
    return start;
}

Import_Preview BuildImportPreview(const char* text, size_t length) {
    Import_Preview preview;
    size_t start = 0;
    int row = 0;
    for (;;) {
        bool ended = false;
        for (int c = 0; c < Line_Chars && start + c < length; ++c) {
            preview.characters.push_back({text[start + c], c, row});
            if (const size_t end = LineEndAfter(text, length, start + c)) {
                start += c + 1 + end;
                ++row;
                ended = true;
                break;
            }
        }
        if (!ended || row == Preview_Rows) break;
    }
    preview.markRow = row;
    return preview;
}

std::vector<Import_Record> ReadImportRecords(const char* text, size_t length, size_t start,
                                            const Import_Settings& settings, size_t numberBuffer) {
    std::vector<Import_Record> records;
    const int32_t count = settings.columnCount;
    if (count <= 0) return records;
    const Column_Map map = ColumnMapOf(settings.includeColumns);
    Number_Stream numbers(text, length, start, numberBuffer);
    for (;;) {
        Import_Record record{0.0f, 0.0f, 0.0f};
        for (int32_t j = 1; j <= count; ++j) {
            float value;
            if (!numbers.Next(value)) return records;   // runs out: not a record
            if (j == map.f) record.f = value;
            if (j == map.a) record.a = value;
            if (j == map.p) record.p = value;
        }
        records.push_back(record);
    }
}

Import_Point ImportPointOf(const Import_Bracket& bracket, float fLow, const Import_Corrections& corrections,
                           bool addsEfficiency) {
    if (bracket.count <= 0) return {1.0f, 0.0f};
    // In double: three levels near the float limits sum beyond it, and the stored level then
    // stops at the largest float.
    double level = bracket.levelSum / bracket.count;
    if (addsEfficiency) level += corrections.efficiency;
    level += corrections.scale;
    if (level < 1.0) level = 1.0;
    const double degrees = 0.001 * corrections.delay * 360.0 * fLow + bracket.lastPhase;
    const double x = degrees * Radians_Per_Degree;
    float c = static_cast<float>(std::cos(x));
    const float s = static_cast<float>(std::sin(x));
    if (c == 0.0f) c = 1e-9f;
    return {ClampToFloat(level), static_cast<float>(std::atan2(s, c) * Degrees_Per_Radian_Rounded)};
}

Import_Bracket_Finder::Import_Bracket_Finder(const std::vector<Import_Record>& records) : records_(records) {
    runningMax_.reserve(records.size());
    byFrequency_.reserve(records.size());
    float highest = 0.0f;
    for (size_t r = 0; r < records.size(); ++r) {
        highest = r == 0 ? records[r].f : std::max(highest, records[r].f);
        runningMax_.push_back(highest);
        byFrequency_.push_back(static_cast<uint32_t>(r));
    }
    std::stable_sort(byFrequency_.begin(), byFrequency_.end(),
                     [&](uint32_t x, uint32_t y) { return records[x].f < records[y].f; });
}

Import_Bracket Import_Bracket_Finder::Find(float fLow, float fHigh) {
    // The scan from the data start stops at the first record above fHigh.
    const size_t seen = std::upper_bound(runningMax_.begin(), runningMax_.end(), fHigh) - runningMax_.begin();
    auto below = [&](uint32_t r, float f) { return records_[r].f < f; };
    auto above = [&](float f, uint32_t r) { return f < records_[r].f; };
    const auto first = std::lower_bound(byFrequency_.begin(), byFrequency_.end(), fLow, below);
    const auto last = std::upper_bound(first, byFrequency_.end(), fHigh, above);
    matches_.clear();
    for (auto it = first; it < last; ++it)
        if (*it < seen) matches_.push_back(*it);
    if (!std::is_sorted(matches_.begin(), matches_.end())) std::sort(matches_.begin(), matches_.end());
    Import_Bracket bracket{0, 0.0, 0.0f};
    for (uint32_t r : matches_) {
        ++bracket.count;
        bracket.levelSum += records_[r].a;
        bracket.lastPhase = records_[r].p;
    }
    return bracket;
}

Import_Result ConvertImportText(const char* text, size_t length, const Import_Settings& settings,
                                const Import_Corrections& corrections, Import_Kind kind, const float* grid,
                                const float* binHz, int blockFrames, const Import_Curves& curves,
                                Import_Progress shown, void* context) {
    const Import_Converter_Entry& converter = ImportConverterOf(kind);
    if (converter.addsEfficiency && !(corrections.efficiency > 0.0f)) return Import_Result::Efficiency_Refused;
    const size_t start = ImportDataStart(text, length, settings.eraseLines);
    const std::vector<Import_Record> records =
        ReadImportRecords(text, length, start, settings, converter.numberBuffer);
    std::fill(curves.logSpl, curves.logSpl + Log_Grid_Points, 1.0f);
    std::fill(curves.logPhase, curves.logPhase + Log_Grid_Points, 0.0f);
    std::fill(curves.linSpl, curves.linSpl + Bin_Axis_Size, 1.0f);
    std::fill(curves.linPhase, curves.linPhase + Bin_Axis_Size, 0.0f);
    Import_Bracket_Finder finder(records);
    auto convert = [&](const float* axis, int k, float* level, float* phase) {
        const Import_Point point =
            ImportPointOf(finder.Find(axis[k], axis[k + 1]), axis[k], corrections, converter.addsEfficiency);
        level[k] = point.level;
        phase[k] = point.phase;
        if (shown) shown(context, axis[k], point.level, point.phase);
    };
    for (int i = 0; i + 1 < Log_Grid_Points; ++i) convert(grid, i, curves.logSpl, curves.logPhase);
    const int lastBin = blockFrames <= 0 ? -1 : static_cast<int>(std::min<long long>(8LL * blockFrames, Bin_Axis_Size - 2));
    for (int k = 0; k <= lastBin; ++k) convert(binHz, k, curves.linSpl, curves.linPhase);
    return Import_Result::Converted;
}

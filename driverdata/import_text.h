// driverdata/import_text.h — the conversion of another measurement program's response text
// into a driver's curves: the text after its header lines is one stream of numbers, grouped
// into records of Import_Column_Count numbers, whose ticked columns give frequency, level and
// phase; every point of the log grid and of the bin axis takes the mean level and the last
// phase of the records in its bracket. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driverdata/driver_record.h"

// What differs between the three converters besides their dialog texts.
enum class Import_Kind { Imp = 0, Lms = 1, Clio = 2 };
struct Import_Converter_Entry {
    const char* templateName;     // as the dialog is asked for
    const char* caption;
    const char* statisticsTitle;
    size_t numberBuffer;          // bytes for a number, its end character and a terminator
    bool addsEfficiency;          // level + E, and E must be above 0
    const char* curveFormat;      // level and phase shown while converting
};
const Import_Converter_Entry& ImportConverterOf(Import_Kind kind);

// The settings the preferences keep for all three converters.
struct Import_Settings {
    int32_t includeColumns[5];   // 1 = ticked
    int32_t eraseLines;          // header lines to skip
    int32_t columnCount;         // numbers per record
};

// The three corrections as read from their texts.
struct Import_Corrections {
    float efficiency;   // E, dB
    float delay;        // D, ms
    float scale;        // S, dB
};

// Where the data start after `eraseLines` header lines: a line ends where the characters
// after one of its first 128 are CR LF, LF or a lone CR (texts written on any system); a
// longer line, or the text's end inside the lines to skip, ends the walk at that line's
// start. Never looks past `length`.
size_t ImportDataStart(const char* text, size_t length, int32_t eraseLines);

// The preview of the first lines: every character drawn at (5 + 8c, 5 + 12r) in the text's
// order, lines ended as for the data start, at most 21 lines of 128 characters, then
// "[.......]" at x = 5 on `markRow`. The walk stops at the text's end.
struct Import_Preview_Char {
    char character;
    int column, row;
};
struct Import_Preview {
    std::vector<Import_Preview_Char> characters;
    int markRow;
};
Import_Preview BuildImportPreview(const char* text, size_t length);

// One data record as the scans see it.
struct Import_Record {
    float f, a, p;        // frequency, level, phase (0 where the ticks read no number)
};

// The records of the text from `start` to its end: complete records only (a record that runs
// out of numbers is not one), the last as well as the others, whether the text ends in a line
// end, in blanks or in its last number. None when the count is 0 or less. A number longer
// than `numberBuffer` - 2 characters is read from its first numberBuffer - 2.
std::vector<Import_Record> ReadImportRecords(const char* text, size_t length, size_t start,
                                            const Import_Settings& settings, size_t numberBuffer);

// One point's result: the records in [fLow, fHigh] before the first above fHigh, counted,
// their levels summed in file order and the phase of the last of them.
struct Import_Bracket {
    int count;
    double levelSum;
    float lastPhase;
};

// The value a point is written with: no data (1.0, 0.0) when its bracket is empty, else the
// mean level with the corrections (summed in double, narrowed at the largest float) and the
// last phase with the delay, wrapped; no level below 1.0.
struct Import_Point {
    float level, phase;
};
Import_Point ImportPointOf(const Import_Bracket& bracket, float fLow, const Import_Corrections& corrections,
                           bool addsEfficiency);

// Finds the brackets of rising points without reading the records again for each: the first
// record above fHigh by a search over the records' running maximum, the records of a bracket
// by a search over the records sorted by frequency (kept in file order within it).
class Import_Bracket_Finder {
public:
    explicit Import_Bracket_Finder(const std::vector<Import_Record>& records);
    Import_Bracket Find(float fLow, float fHigh);

private:
    const std::vector<Import_Record>& records_;
    std::vector<float> runningMax_;          // largest f of records 0..r
    std::vector<uint32_t> byFrequency_;      // record indices, by f, then by file order
    std::vector<uint32_t> matches_;          // work list of one bracket
};

// The whole conversion into the curves: all of Log_Spl / Log_Phase and Lin_Spl / Lin_Phase set
// to no data, then log points 0..3098 on grid[i]..grid[i+1] and bins 0..8B on
// binHz[k]..binHz[k+1]. `shown` (may be null) is told each point's f_low, level and phase.
struct Import_Curves {
    float* logSpl;     // 3,100
    float* logPhase;
    float* linSpl;     // 131,072
    float* linPhase;
};
using Import_Progress = void (*)(void* context, float fLow, float level, float phase);

enum class Import_Result {
    Converted,
    Efficiency_Refused,   // E not above 0, where it is added
};
// Converts unless the converter adds E and E is not above 0; a refusal leaves the curves
// untouched. Any finite levels and corrections give finite curves: a level beyond the float
// range stops at the largest float.
Import_Result ConvertImportText(const char* text, size_t length, const Import_Settings& settings,
                                const Import_Corrections& corrections, Import_Kind kind, const float* grid,
                                const float* binHz, int blockFrames, const Import_Curves& curves,
                                Import_Progress shown, void* context);

// A saved record as a table of its fields, for the round trips of the record files: each field
// carries values of its own, worked out here from the field's place in its table and each
// element's index, so that a field dropped, swapped with another, shifted or cut short by a
// writer or a reader shows as a wrong value at a named field and element.
//
// A field is `count` elements, `stride` bytes apart, each `width` bytes: numbers (4 bytes
// each), one text of `width` bytes, or bytes that nothing interprets. Interleaved members (the
// red of every pen, the x of every placement) are fields of their own with the stride of their
// structure. The fields of a table tile the record: every byte belongs to exactly one field
// (ExpectFieldsTileTheRecord), so a member left out of a table shows at once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The tables move hundreds of megabytes of values (a project file's nine slots); built as the
// Debug tests are, without optimisation, their loops alone would take most of a minute.
#pragma GCC push_options
#pragma GCC optimize("O2")

// Zero: ints that every save writes as 0, whatever the record held.
enum class Field_Kind { Int, Float, Text, Bytes, Zero };

// What a value that is not a number or infinite becomes in a loaded record: the field's fresh
// value, or the whole file is refused.
enum class Not_A_Number { Repaired, Refused };

struct Record_Field {
    const char* name;
    size_t offset;   // of element 0, from the start of the record (and of its file)
    size_t count;
    size_t stride;
    size_t width;
    Field_Kind kind;
    // An Int, or a Float of whole numbers, takes values from low to high only: what the reader
    // accepts or keeps unchanged. The full int32 range for any value.
    int64_t low = INT32_MIN;
    int64_t high = INT32_MAX;
    bool wholeFloats = false;
    float fresh = 0.0f;   // a Float's value in a fresh record
    Not_A_Number notANumber = Not_A_Number::Repaired;

    constexpr Record_Field Within(int64_t from, int64_t to) const {
        Record_Field f = *this;
        f.low = from;
        f.high = to;
        f.wholeFloats = kind == Field_Kind::Float;
        return f;
    }
    // Each element a run of `floats` numbers, such as a response of a slot.
    constexpr Record_Field Runs(size_t numbers) const {
        Record_Field f = *this;
        f.width = 4 * numbers;
        return f;
    }
    constexpr Record_Field Every(size_t bytes) const {
        Record_Field f = *this;
        f.stride = bytes;
        return f;
    }
    constexpr Record_Field Fresh(float value) const {
        Record_Field f = *this;
        f.fresh = value;
        return f;
    }
    constexpr Record_Field RefusedWhenNotANumber() const {
        Record_Field f = *this;
        f.notANumber = Not_A_Number::Refused;
        return f;
    }
    // The bytes from the first element's start to the last element's end.
    constexpr size_t Span() const { return count == 0 ? 0 : (count - 1) * stride + width; }
    constexpr bool Numbers() const {
        return kind == Field_Kind::Int || kind == Field_Kind::Float || kind == Field_Kind::Zero;
    }
    constexpr size_t Units() const { return Numbers() ? width / 4 : 1; }
};

constexpr Record_Field Ints(const char* name, size_t offset, size_t count = 1) {
    return {name, offset, count, 4, 4, Field_Kind::Int};
}
constexpr Record_Field Floats(const char* name, size_t offset, size_t count = 1) {
    return {name, offset, count, 4, 4, Field_Kind::Float};
}
constexpr Record_Field Texts(const char* name, size_t offset, size_t size, size_t count = 1) {
    return {name, offset, count, size, size, Field_Kind::Text};
}
constexpr Record_Field Bytes(const char* name, size_t offset, size_t size, size_t count = 1) {
    return {name, offset, count, size, size, Field_Kind::Bytes};
}
constexpr Record_Field Zeros(const char* name, size_t offset, size_t count) {
    return {name, offset, count, 4, 4, Field_Kind::Zero};
}

// Which values a field is given: the ones saved, other ones that a round trip must replace,
// and, for a text, one that fills its whole field without a terminator (numbers as saved).
enum class Field_Values { Saved, Other, Unterminated };

namespace record_fields_detail {

inline uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A word for unit `unit` of the field seeded `seed`.
inline uint32_t Word(uint64_t seed, uint64_t unit) {
    return static_cast<uint32_t>(Mix(seed * 0x100000001B3ull + unit) >> 17);
}

inline int64_t InRange(const Record_Field& f, uint32_t word, Field_Values values) {
    const uint64_t span = static_cast<uint64_t>(f.high - f.low) + 1;
    const uint64_t index = word % span;
    return f.low + static_cast<int64_t>(values == Field_Values::Other ? (index + 1) % span : index);
}

constexpr char Text_Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t Text_Char_Count = sizeof Text_Chars - 1;

}  // namespace record_fields_detail

// The seed of field `ordinal` of a table, for one instance of its record (a project's pane
// slot, say), so that two instances of one record differ too.
inline uint64_t FieldSeed(size_t ordinal, uint64_t instance = 0) { return (instance << 20) + ordinal + 1; }

// Element `e` of a field as its bytes.
inline void FieldElement(const Record_Field& f, uint64_t seed, size_t e, Field_Values values, unsigned char* out) {
    using namespace record_fields_detail;
    const size_t units = f.Units();
    switch (f.kind) {
    case Field_Kind::Int:
        for (size_t u = 0; u < units; ++u) {
            const int32_t value = static_cast<int32_t>(InRange(f, Word(seed, e * units + u), values));
            std::memcpy(out + 4 * u, &value, 4);
        }
        break;
    case Field_Kind::Float:
        for (size_t u = 0; u < units; ++u) {
            const uint32_t word = Word(seed, e * units + u);
            float value;
            if (f.wholeFloats) {
                value = static_cast<float>(InRange(f, word, values));
            } else {
                // A finite normal number of either sign, from 2^-31 to 2^33; the other value
                // is its negative.
                const uint32_t bits = (word & 0x807FFFFFu) | ((96u + (word >> 25) % 64u) << 23);
                std::memcpy(&value, &bits, 4);
                if (values == Field_Values::Other) value = -value;
            }
            std::memcpy(out + 4 * u, &value, 4);
        }
        break;
    case Field_Kind::Text: {
        const size_t chars = values == Field_Values::Unterminated ? f.width : f.width - 1;
        for (size_t i = 0; i < chars; ++i) {
            size_t index = Word(seed, e * f.width + i) % Text_Char_Count;
            if (values == Field_Values::Other) index = (index + 1) % Text_Char_Count;
            out[i] = static_cast<unsigned char>(Text_Chars[index]);
        }
        if (chars < f.width) out[chars] = '\0';
        break;
    }
    case Field_Kind::Bytes:
        for (size_t i = 0; i < f.width; ++i) {
            const unsigned char byte = static_cast<unsigned char>(Word(seed, e * f.width + i));
            out[i] = values == Field_Values::Other ? static_cast<unsigned char>(~byte) : byte;
        }
        break;
    case Field_Kind::Zero:
        for (size_t u = 0; u < units; ++u) {
            const uint32_t value = values == Field_Values::Other ? Word(seed, e * units + u) | 1u : 0u;
            std::memcpy(out + 4 * u, &value, 4);
        }
        break;
    }
}

// Where a field's elements lie: element e at base + stride * (order ? order[e] : e). A record
// holds them at its offset with the field's stride; a working variable may hold them in
// another order.
struct Field_Place {
    unsigned char* base;
    size_t stride;
    const int* order = nullptr;
    unsigned char* Element(size_t e) const { return base + stride * static_cast<size_t>(order ? order[e] : e); }
};

inline Field_Place InRecord(void* record, const Record_Field& f) {
    return {static_cast<unsigned char*>(record) + f.offset, f.stride};
}

inline void PutField(const Field_Place& place, const Record_Field& f, uint64_t seed, Field_Values values) {
    std::vector<unsigned char> buffer(f.width);
    unsigned char* const element = buffer.data();
    for (size_t e = 0; e < f.count; ++e) {
        FieldElement(f, seed, e, values, element);
        std::memcpy(place.Element(e), element, f.width);
    }
}

namespace record_fields_detail {

inline std::string Shown(const Record_Field& f, const unsigned char* bytes, size_t unit) {
    char text[64];
    switch (f.kind) {
    case Field_Kind::Int:
    case Field_Kind::Zero: {
        int32_t v;
        std::memcpy(&v, bytes + 4 * unit, 4);
        std::snprintf(text, sizeof text, "%d", v);
        return text;
    }
    case Field_Kind::Float: {
        float v;
        std::memcpy(&v, bytes + 4 * unit, 4);
        std::snprintf(text, sizeof text, "%.9g", v);
        return text;
    }
    case Field_Kind::Text: {
        const char* chars = reinterpret_cast<const char*>(bytes);
        return "\"" + std::string(chars, strnlen(chars, f.width)) + "\"";
    }
    case Field_Kind::Bytes: std::snprintf(text, sizeof text, "byte 0x%02X", bytes[unit]); return text;
    }
    return "";
}

}  // namespace record_fields_detail

// Every element of the field holds its values, byte for byte; the first one that does not
// is named with `where`. Returns whether all did.
inline bool ExpectField(const Field_Place& place, const Record_Field& f, uint64_t seed, Field_Values values,
                        const std::string& where) {
    std::vector<unsigned char> buffer(f.width);
    unsigned char* const expected = buffer.data();
    for (size_t e = 0; e < f.count; ++e) {
        FieldElement(f, seed, e, values, expected);
        const unsigned char* actual = place.Element(e);
        if (std::memcmp(actual, expected, f.width) == 0) continue;
        size_t unit = 0;
        if (f.Numbers()) {
            while (std::memcmp(actual + 4 * unit, expected + 4 * unit, 4) == 0) ++unit;
        } else if (f.kind == Field_Kind::Bytes) {
            while (actual[unit] == expected[unit]) ++unit;
        }
        ADD_FAILURE() << where << ": " << f.name << " element " << e
                      << (f.Units() > 1 ? ", value " + std::to_string(unit) : "") << " holds "
                      << record_fields_detail::Shown(f, actual, unit) << ", expected "
                      << record_fields_detail::Shown(f, expected, unit);
        return false;
    }
    return true;
}

inline bool ExpectFieldInRecord(const void* record, const Record_Field& f, uint64_t seed, Field_Values values,
                                const std::string& where) {
    return ExpectField(InRecord(const_cast<void*>(record), f), f, seed, values, where);
}

// The fields of a file at `fileOffset` (a project's slot, say), read from the disk field by
// field: what the writer put at each field's offset.
template <typename Table>
void ExpectFileFields(const std::string& path, unsigned long long fileOffset, const Table& table, uint64_t instance,
                      Field_Values values) {
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    std::vector<unsigned char> span;
    size_t ordinal = 0;
    for (const Record_Field& f : table) {
        span.assign(f.Span(), 0);
        const bool read = fseeko(file, static_cast<off_t>(fileOffset + f.offset), SEEK_SET) == 0 &&
                          std::fread(span.data(), 1, span.size(), file) == span.size();
        EXPECT_TRUE(read) << "the file ends before " << f.name;
        if (read) ExpectField({span.data(), f.stride}, f, FieldSeed(ordinal, instance), values, "on disk");
        ++ordinal;
    }
    std::fclose(file);
}

// Every byte of a record of `recordBytes` lies in exactly one field of the table.
template <typename Table>
void ExpectFieldsTileTheRecord(const Table& table, size_t recordBytes) {
    std::vector<uint8_t> covered(recordBytes, 0);
    for (const Record_Field& f : table) {
        ASSERT_LE(f.offset + f.Span(), recordBytes) << f.name << " ends past the record";
        ASSERT_TRUE(!f.Numbers() || f.width % 4 == 0) << f.name;
        for (size_t e = 0; e < f.count; ++e)
            for (size_t b = 0; b < f.width; ++b) ++covered[f.offset + e * f.stride + b];
    }
    for (size_t at = 0; at < recordBytes; ++at) {
        if (covered[at] == 1) continue;
        const char* neighbour = "the record's start";
        for (const Record_Field& f : table)
            if (f.offset <= at) neighbour = f.name;
        FAIL() << "byte " << at << " lies in " << int(covered[at]) << " fields; the last field starting before it is "
               << neighbour;
    }
}

// After a load of a file whose every text filled its field without a terminator: each text
// ends inside its field, and what it kept is the start of what the file held there.
inline bool ExpectTextsTerminated(const Field_Place& place, const Record_Field& f, uint64_t seed,
                                  const std::string& where) {
    if (f.kind != Field_Kind::Text) return true;
    std::vector<unsigned char> unterminated(f.width);
    for (size_t e = 0; e < f.count; ++e) {
        FieldElement(f, seed, e, Field_Values::Unterminated, unterminated.data());
        const unsigned char* text = place.Element(e);
        const void* terminator = std::memchr(text, '\0', f.width);
        if (!terminator) {
            ADD_FAILURE() << where << ": " << f.name << " element " << e << " has no terminator in its " << f.width
                          << " bytes";
            return false;
        }
        const size_t length = static_cast<size_t>(static_cast<const unsigned char*>(terminator) - text);
        if (std::memcmp(text, unterminated.data(), length) != 0) {
            ADD_FAILURE() << where << ": " << f.name << " element " << e << " is not the start of the file's text";
            return false;
        }
    }
    return true;
}

// The plain fields of a table whose entries say more about each (`.field`).
template <typename Entry>
std::vector<Record_Field> FieldsOf(const std::vector<Entry>& entries) {
    std::vector<Record_Field> table;
    for (const Entry& entry : entries) table.push_back(entry.field);
    return table;
}

// Whether a load repairs the field's values that are not numbers (to its fresh value).
inline bool RepairedWhenNotANumber(const Record_Field& f) {
    return f.kind == Field_Kind::Float && f.notANumber == Not_A_Number::Repaired;
}

// Every value of a float field not a number, +inf and -inf in turn.
inline void PutNotANumbers(void* record, const Record_Field& f) {
    constexpr float Not_Numbers[3] = {NAN, INFINITY, -INFINITY};
    for (size_t e = 0; e < f.count; ++e) {
        unsigned char* element = static_cast<unsigned char*>(record) + f.offset + e * f.stride;
        for (size_t u = 0; u < f.Units(); ++u) std::memcpy(element + 4 * u, &Not_Numbers[(e + u) % 3], 4);
    }
}

// Every value of a float field is its fresh value, bit for bit; the first that is not is named.
inline bool ExpectFresh(const void* record, const Record_Field& f, const std::string& where) {
    uint32_t fresh;
    std::memcpy(&fresh, &f.fresh, 4);
    for (size_t e = 0; e < f.count; ++e) {
        const unsigned char* element = static_cast<const unsigned char*>(record) + f.offset + e * f.stride;
        for (size_t u = 0; u < f.Units(); ++u) {
            uint32_t bits;
            std::memcpy(&bits, element + 4 * u, 4);
            if (bits == fresh) continue;
            ADD_FAILURE() << where << ": " << f.name << " element " << e
                          << (f.Units() > 1 ? ", value " + std::to_string(u) : "") << " holds "
                          << record_fields_detail::Shown(f, element, u) << ", a fresh record " << f.fresh;
            return false;
        }
    }
    return true;
}

#pragma GCC pop_options

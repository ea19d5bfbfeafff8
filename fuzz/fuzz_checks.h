// fuzz/fuzz_checks.h — what every loader target asserts about what a loader accepted. A
// failed check aborts, which libFuzzer reports as a finding with the input that caused it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void RequireFinite(const float* values, size_t count, const char* what) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) {
            std::fprintf(stderr, "not finite at %zu (%g): ", i, static_cast<double>(values[i]));
            Require(false, what);
        }
}

// A text field holds its terminator within its size.
inline void RequireTerminated(const char* text, size_t size, const char* what) {
    Require(std::memchr(text, '\0', size) != nullptr, what);
}

// Reads little-endian values from the front of a fuzz input, zero once it runs out.
struct Fuzz_Bytes {
    const unsigned char* data;
    size_t size;
    unsigned Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    float Float() {
        unsigned char b[4] = {static_cast<unsigned char>(Byte()), static_cast<unsigned char>(Byte()),
                              static_cast<unsigned char>(Byte()), static_cast<unsigned char>(Byte())};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

// Where a record program lays its input: the first byte picks one of the anchors, the next
// two (big-endian) an offset from it, and the rest lands there, cut at the record's end.
struct Laid_Input {
    size_t at;
    const unsigned char* data;
    size_t size;
};
template <size_t N>
Laid_Input LayInput(const unsigned char* data, size_t size, const size_t (&anchors)[N], size_t recordBytes) {
    Fuzz_Bytes in{data, size};
    const size_t anchor = anchors[in.Byte() % N];
    size_t at = anchor + (in.Byte() << 8);
    at += in.Byte();
    if (at > recordBytes) at = recordBytes;
    return {at, in.data, in.size < recordBytes - at ? in.size : recordBytes - at};
}

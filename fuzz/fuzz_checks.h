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

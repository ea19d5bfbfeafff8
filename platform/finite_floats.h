// platform/finite_floats.h — whether a run of floats holds a NaN or an infinity. Pure.
//
// The loaders look at every curve of a 303 MB project on each open, and nearly every file
// holds none of these values. Taken as bits, a block at a time and without a branch per value,
// a clean run is checked about as fast as it is copied; only a run with such a value needs a
// walk value by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool AllFinite(const float* values, size_t count) {
    // The top bit of a term is set when its float's exponent is all ones.
    const auto notFinite = [](uint32_t bits) { return (bits & 0x7F800000u) + 0x00800000u; };
    constexpr size_t Block = 64;
    const size_t blocks = count / Block;
    uint32_t any = 0;
    for (size_t k = 0; k < blocks; ++k) {
        uint32_t bits[Block];
        std::memcpy(bits, values + k * Block, sizeof bits);
        for (uint32_t b : bits) any |= notFinite(b);
    }
    for (size_t i = blocks * Block; i < count; ++i) {
        uint32_t b;
        std::memcpy(&b, values + i, sizeof b);
        any |= notFinite(b);
    }
    return (any & 0x80000000u) == 0;
}

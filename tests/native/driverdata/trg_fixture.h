// A TRG export that both builds write and both test suites check by fingerprint: the
// formatting and its maths (log10, atan2, printf) must give the same bytes in either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driverdata/trg_text.h"
#include "network/axes.h"

// Bins at 48 kHz and 1,024 frames; a model of exact values that takes every quadrant.
inline void TrgFixtureModel(std::vector<float>& hz, std::vector<float>& re, std::vector<float>& im) {
    hz.assign(Bin_Axis_Size, 0.0f);
    re.assign(Bin_Axis_Size, 0.0f);
    im.assign(Bin_Axis_Size, 0.0f);
    BuildBinFrequency(hz.data(), 1, 1024);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        re[k] = static_cast<float>(k % 17 - 8) * 0.25f;
        im[k] = static_cast<float>(k % 11 - 5) * 0.125f;
    }
}

inline std::string TrgFixtureExport() {
    std::vector<float> hz, re, im;
    TrgFixtureModel(hz, re, im);
    return FormatSplPhaseExport(hz.data(), re.data(), im.data());
}

inline uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

constexpr size_t Trg_Fixture_Size = 4077914;
constexpr uint64_t Trg_Fixture_Fingerprint = 14321976961071569162ull;

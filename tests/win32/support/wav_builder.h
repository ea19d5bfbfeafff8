// tests/win32/support/wav_builder.h — small RIFF/WAVE images built in memory for the tests of
// the WAV reader, the player and the measurement import. Header only and free of <windows.h>,
// so the native suites use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wav_builder {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put24(Bytes& b, int32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v >> 16));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// A chunk whose size field says `declared`; an odd body gets its pad byte.
inline Bytes Chunk(const char* id, const Bytes& body, uint32_t declared) {
    Bytes b;
    PutId(b, id);
    Put32(b, declared);
    for (uint8_t byte : body) b.push_back(byte);
    if (body.size() & 1) b.push_back(0);
    return b;
}
inline Bytes Chunk(const char* id, const Bytes& body) { return Chunk(id, body, uint32_t(body.size())); }

// The classic 16-byte format chunk body; align 0 means channels x bytes per sample.
inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0) {
    if (!align) align = uint16_t(channels * bits / 8);
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return b;
}

// The 40-byte extensible body with an integer PCM (or float) sub-format.
inline Bytes ExtensibleBody(uint16_t channels, uint32_t rate, uint16_t bits, bool pcm) {
    Bytes b = FormatBody(0xFFFE, channels, rate, bits);
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, channels == 2 ? 3 : 0x3F);
    const uint8_t guid[16] = {uint8_t(pcm ? 1 : 3), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guid, guid + 16);
    return b;
}

// A RIFF "WAVE" chunk around `chunks`; `extraDeclared` bytes added to its size field.
inline Bytes Riff(const std::vector<Bytes>& chunks, int extraDeclared = 0) {
    Bytes inner;
    PutId(inner, "WAVE");
    for (const Bytes& c : chunks)
        for (uint8_t byte : c) inner.push_back(byte);
    return Chunk("RIFF", inner, uint32_t(int(inner.size()) + extraDeclared));
}

// A plain PCM file with the given sample bytes.
inline Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
    return Riff({Chunk("fmt ", FormatBody(1, channels, rate, bits)), Chunk("data", samples)});
}

}  // namespace wav_builder

// player/wav_chunks.h — the RIFF walk of a WAV file over any byte source, and the tests that
// decide whether the player can play what the format chunk describes. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the walk reads from: the file through the system's file services, or memory.
struct Wav_Byte_Source {
    void* context;
    // Up to `bytes` bytes at `offset` into `out`; returns how many were read (0 past the end).
    size_t (*read)(void* context, uint64_t offset, void* out, size_t bytes);
    uint64_t size;   // bytes the source holds
};

// A byte source over memory the caller keeps alive.
struct Wav_Memory {
    const uint8_t* bytes;
    size_t size;
};
Wav_Byte_Source MemoryWavSource(Wav_Memory& memory);

// The walk stops at the first step that fails.
enum class Wav_Walk_Failure {
    None,
    Not_Wave,            // no RIFF chunk of form "WAVE"
    No_Format,           // no "fmt " chunk in it
    Format_Unreadable,   // "fmt " shorter than 16 bytes, longer than 64 KiB or cut off by the file's end
    No_Data,             // no "data" chunk after "fmt "
};

// The format chunk's fields the player looks at.
struct Wav_Format_Fields {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    bool pcmSubFormat;   // an extensible chunk whose sub-format is integer PCM
};

// The smallest and largest "fmt " chunk read: the classic 16 bytes, and a bound that keeps a
// damaged size field from asking for a huge buffer.
constexpr uint32_t Wav_Format_Min_Bytes = 16;
constexpr uint32_t Wav_Format_Max_Bytes = 65536;

struct Wav_Walk {
    Wav_Walk_Failure failure;
    Wav_Format_Fields format;   // valid from the "fmt " chunk on
    uint64_t dataOffset;        // the first byte of the "data" chunk
    uint32_t dataDeclared;      // the chunk's size field
    uint32_t dataHeld;          // the declared size, cut to what the file holds
};

// Walks the top-level chunks to the RIFF "WAVE" chunk, finds "fmt " in it and reads it, then
// finds "data" behind it (chunks are padded to even sizes). Never reads past the source.
Wav_Walk WalkWavChunks(const Wav_Byte_Source& source);

// The message of a failed walk, nullptr for None.
const char* WavWalkMessage(Wav_Walk_Failure failure);

// Rate index, input mode and sample width that a passing format sets; null members are not
// written.
struct Wav_Settings {
    int32_t* sxSampling;   // 0, 1, 2 for 44100, 48000, 96000 Hz
    int32_t* inputsMode;   // 0 for two channels, 3 for six
    int32_t* wav24Bit;     // 0 for 16 bits, 1 for 24
};

// Tests the fields in the order rate, channels, bits, then tag and alignment, writing each
// passing field's setting at once (a later refusal does not undo it). Only what the render
// thread plays passes: integer PCM, exactly 44100, 48000 or 96000 Hz, two channels of 16 or 24
// bits or six of 24, frames of channels times bytes per sample. Returns true when all pass;
// otherwise `message` holds the refusal.
bool CheckWavFields(const Wav_Format_Fields& format, const Wav_Settings& settings, char* message,
                    size_t messageChars);

// Bytes of one frame of a playable format.
inline uint32_t WavFrameBytes(const Wav_Format_Fields& f) { return uint32_t(f.channels) * (f.bitsPerSample / 8u); }

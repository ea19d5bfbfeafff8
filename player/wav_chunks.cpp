// player/wav_chunks.cpp — the RIFF walk and the playable-format tests.
#include "player/wav_chunks.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Locates the format and data chunks of a RIFF file through a read callback and decides whether
// the player can handle what they describe. WalkWavChunks moves only forwards, from the RIFF chunk
// of form WAVE to "fmt " and then to "data", and stops at the first step that fails. It reports
// the fields without judging them; CheckWavFields does that afterwards and needs a walk that got
// past the format chunk. Reads may come back short, as this memory reader's do near the end, so
// each caller compares the count with what it asked for.
size_t ReadMemory(void* context, uint64_t offset, void* out, size_t bytes) {
    const Wav_Memory& m = *static_cast<const Wav_Memory*>(context);
    if (offset >= m.size) return 0;
    const size_t left = m.size - static_cast<size_t>(offset);
    const size_t n = bytes < left ? bytes : left;
    memcpy(out, m.bytes + offset, n);
    return n;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Widens each byte before shifting, since a top byte of 0x80 or more would not fit a signed int
// after << 24.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct Chunk_Head {
    // Four raw characters without a terminator, so ids are compared with memcmp and never as
    // strings.
    char id[4];
    uint32_t size;
};

bool ReadHead(const Wav_Byte_Source& s, uint64_t at, Chunk_Head& head) {
    uint8_t raw[8];
    if (s.read(s.context, at, raw, 8) != 8) return false;
    memcpy(head.id, raw, 4);
    head.size = Le32(raw + 4);
    return true;
}

// The chunk after one at `at` of `size` bytes: its head, its body and the pad byte of an odd size.
uint64_t NextChunk(uint64_t at, uint32_t size) { return at + 8 + size + (size & 1u); }

// Finds the chunk `id` among the chunks from `at` up to `end`; its head's offset, or false.
bool FindChunk(const Wav_Byte_Source& s, uint64_t at, uint64_t end, const char* id, uint64_t& found,
               Chunk_Head& head) {
    // Only the 8-byte head has to lie before end; a body that runs past it ends the search on the
    // next round. Offsets are 64-bit, so a huge size field cannot wrap round to an earlier chunk.
    while (at + 8 <= end && ReadHead(s, at, head)) {
        if (memcmp(head.id, id, 4) == 0) {
            found = at;
            return true;
        }
        at = NextChunk(at, head.size);
    }
    return false;
}

// KSDATAFORMAT_SUBTYPE_PCM as it lies in the file.
const uint8_t Pcm_Sub_Format[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t Tag_Pcm = 1;
constexpr uint16_t Tag_Extensible = 0xFFFE;

// Reads up to byte 15 unconditionally, so the chunk must hold at least 16 bytes; the walk checks
// this first.
Wav_Format_Fields FieldsOf(const std::vector<uint8_t>& chunk) {
    Wav_Format_Fields f{};
    f.formatTag = Le16(&chunk[0]);
    f.channels = Le16(&chunk[2]);
    f.samplesPerSec = Le32(&chunk[4]);
    f.blockAlign = Le16(&chunk[12]);
    f.bitsPerSample = Le16(&chunk[14]);
    // The sub-format occupies bytes 24 to 39, hence the 40; the size test must come first.
    f.pcmSubFormat = chunk.size() >= 40 && memcmp(&chunk[24], Pcm_Sub_Format, 16) == 0;
    return f;
}

}  // namespace

// Keeps a pointer to the Wav_Memory object itself, so that object has to outlive the source as
// well as the bytes.
Wav_Byte_Source MemoryWavSource(Wav_Memory& memory) { return {&memory, ReadMemory, memory.size}; }

Wav_Walk WalkWavChunks(const Wav_Byte_Source& s) {
    // Zeroing also sets failure to None, the first enumerator, so the success path never assigns
    // it.
    Wav_Walk walk{};
    Chunk_Head head;
    uint64_t at = 0, riffEnd = 0;
    bool wave = false;
    // Top-level chunks up to the first RIFF chunk of form "WAVE".
    while (!wave && FindChunk(s, at, s.size, "RIFF", at, head)) {
        uint8_t form[4];
        wave = head.size >= 4 && s.read(s.context, at + 8, form, 4) == 4 && memcmp(form, "WAVE", 4) == 0;
        // The size field counts from the form type on, just behind the 8-byte head.
        riffEnd = at + 8 + uint64_t(head.size);
        if (!wave) at = NextChunk(at, head.size);
    }
    if (!wave) {
        walk.failure = Wav_Walk_Failure::Not_Wave;
        return walk;
    }
    if (riffEnd > s.size) riffEnd = s.size;   // a cut-off file: walk what it holds
    const uint64_t first = at + 12;

    uint64_t fmtAt;
    if (!FindChunk(s, first, riffEnd, "fmt ", fmtAt, head)) {
        walk.failure = Wav_Walk_Failure::No_Format;
        return walk;
    }
    // Has to precede the allocation below, which takes its length from the file.
    if (head.size < Wav_Format_Min_Bytes || head.size > Wav_Format_Max_Bytes) {
        walk.failure = Wav_Walk_Failure::Format_Unreadable;
        return walk;
    }
    std::vector<uint8_t> chunk(head.size, 0);
    if (s.read(s.context, fmtAt + 8, chunk.data(), chunk.size()) != chunk.size()) {
        walk.failure = Wav_Walk_Failure::Format_Unreadable;
        return walk;
    }
    walk.format = FieldsOf(chunk);

    uint64_t dataAt;
    // Starts behind the format chunk, so a "data" chunk placed before it is not found.
    if (!FindChunk(s, NextChunk(fmtAt, head.size), riffEnd, "data", dataAt, head)) {
        walk.failure = Wav_Walk_Failure::No_Data;
        return walk;
    }
    walk.dataOffset = dataAt + 8;
    walk.dataDeclared = head.size;
    const uint64_t held = s.size > walk.dataOffset ? s.size - walk.dataOffset : 0;
    // With data at offset 44, a declared size of 1000000 and a source of 500044 bytes, 500000 are
    // held.
    walk.dataHeld = held < head.size ? static_cast<uint32_t>(held) : head.size;
    return walk;
}

const char* WavWalkMessage(Wav_Walk_Failure failure) {
    switch (failure) {
    case Wav_Walk_Failure::None: return nullptr;
    case Wav_Walk_Failure::Not_Wave: return "Not a WAV-audio file";
    case Wav_Walk_Failure::No_Format: return "Unable to locate 'fmt' chunk";
    case Wav_Walk_Failure::Format_Unreadable: return "Error reading 'fmt' chunk";
    case Wav_Walk_Failure::No_Data: return "Unable to locate 'data' chunk";
    }
    return nullptr;
}

bool CheckWavFields(const Wav_Format_Fields& f, const Wav_Settings& settings, char* message, size_t messageChars) {
    if (messageChars) message[0] = '\0';
    const uint32_t rate = f.samplesPerSec;
    const int rateIndex = rate == 44100 ? 0 : rate == 48000 ? 1 : rate == 96000 ? 2 : -1;
    if (rateIndex < 0) {
        snprintf(message, messageChars, "Sampling = %u", rate);
        return false;
    }
    if (settings.sxSampling) *settings.sxSampling = rateIndex;

    if (f.channels != 2 && f.channels != 6) {
        snprintf(message, messageChars, "Channels = %u", unsigned(f.channels));
        return false;
    }
    if (settings.inputsMode) *settings.inputsMode = f.channels == 2 ? 0 : 3;

    // Six channels pass only with 24 bits; six of 16 are refused with "Bits Per Channel = 16".
    const bool bitsPlay = f.bitsPerSample == 24 || (f.bitsPerSample == 16 && f.channels == 2);
    if (!bitsPlay) {
        snprintf(message, messageChars, "Bits Per Channel = %u", unsigned(f.bitsPerSample));
        return false;
    }
    if (settings.wav24Bit) *settings.wav24Bit = f.bitsPerSample == 24 ? 1 : 0;

    const bool pcm = f.formatTag == Tag_Pcm || (f.formatTag == Tag_Extensible && f.pcmSubFormat);
    // The frame size test refuses 24-bit samples padded to 4 bytes: such stereo has a blockAlign
    // of 8, not the 6 that packed samples give.
    if (!pcm || f.blockAlign != WavFrameBytes(f)) {
        snprintf(message, messageChars, "%s", WavWalkMessage(Wav_Walk_Failure::Format_Unreadable));
        return false;
    }
    return true;
}

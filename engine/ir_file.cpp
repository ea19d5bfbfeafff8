// engine/ir_file.cpp — the impulse-response file writer.
#include "engine/ir_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

// Exports designed taps as text or as a 24-bit WAV file. A request passes through fixed stages:
// the format is recognised, the path's ending is matched to it, the contents are built whole in
// memory, and only then is the file written. A wrong name or a tap out of range therefore leaves
// the disk alone. WriteImpulseResponseFile fills the request from the program's global state and
// hands it to WriteIrFile, which does the work and shows the warnings.
constexpr double Wav_Scale = 8388000.0;
// Lies below 8,388,607, the largest 24-bit sample, so an accepted value fits in three bytes with
// its sign.
constexpr double Wav_Limit = 8388500.0;
constexpr const char* Message_Caption = "SX Message";

void PutBytes(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    // Lowest byte first, as WAV files require: 300 in two bytes becomes 2C 01.
    for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Copies exactly four characters without a terminator, so a tag such as "fmt " needs its trailing
// space.
void PutTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// Compares exactly three characters and folds only the path's case, so suffix must be three
// lower-case letters. The dot is not tested: "mywav" matches "wav" as well.
bool EndsWith(const char* path, const char* suffix) {
    const size_t length = std::strlen(path);
    if (length < 3) return false;
    // tolower is undefined for negative values, which a plain char above 127 may be; hence the
    // cast.
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(path[length - 3 + i])) != suffix[i]) return false;
    return true;
}

void Warn(void* owner, const char* text) { SxMessageBox(owner, text, Message_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning); }

}  // namespace

const char* const Ir_Format_Names[Ir_Format_Count] = {
    "Raw Impulse Response (SX format)", "miniDSP ASCII Format (CSV)", "WAV 24bit Mono",
    "WAV 24bit Stereo, Same Data", "WAV 24bit Stereo, Different Data"};

Ir_File_Kind IrFileKindOf(const char* path) {
    if (EndsWith(path, "wav")) return Ir_File_Kind::Wav;
    if (EndsWith(path, "txt")) return Ir_File_Kind::Text;
    return Ir_File_Kind::Other;
}

std::string FormatIrText(int format, const float* taps, int count) {
    std::string text;
    if (format != Ir_Format_Raw_Text && format != Ir_Format_Coefficients) return text;
    char line[64];
    for (int n = 0; n < count; ++n) {
        const double tap = taps[2 * n];
        // Tap 0 of 0.5 gives "5.000000000000e-01" or "b0 = 5.0000000000e-01,". The longest
        // possible line stays well below 64 characters, so the returned length is what the buffer
        // really holds.
        const int length = format == Ir_Format_Raw_Text ? std::snprintf(line, sizeof line, "%.12e%c%c", tap, 13, 10)
                                                        : std::snprintf(line, sizeof line, "b%d = %1.10e,%c%c", n, tap, 13, 10);
        text.append(line, size_t(length));
    }
    return text;
}

bool IrWavSample(float tap, int32_t& sample) {
    const double scaled = double(tap) * Wav_Scale;
    // This test must precede the conversion to int32_t, which is undefined for NaN and infinity.
    if (!std::isfinite(scaled)) return false;
    // Rounds towards zero: 0.5 gives 4,194,000, and a tap of -1e-7 gives 0.
    const double value = std::trunc(scaled);
    if (std::fabs(value) > Wav_Limit) return false;
    sample = int32_t(value);
    return true;
}

bool BuildIrWav(int format, const float* left, const float* right, int frames, int sampleRate,
                std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int channels = format == Ir_Format_Wav_Mono ? 1 : 2;
    const uint32_t dataBytes = uint32_t(frames) * 3u * uint32_t(channels);
    // Built apart from `bytes` and swapped in only at the end, so a failure halfway leaves the
    // caller's vector empty.
    std::vector<uint8_t> file;
    file.reserve(Ir_Wav_Header_Bytes + dataBytes);
    PutTag(file, "RIFF");
    // The RIFF size excludes its own tag and size field: 46 header bytes less 8 make 38. For 8192
    // stereo frames there are 49,152 data bytes and this field holds 49,190.
    PutBytes(file, dataBytes + 38, 4);
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    // 18 bytes are the 16 of the basic PCM format plus a two-byte extension length, written as 0
    // just before the data tag.
    PutBytes(file, 18, 4);
    PutBytes(file, 1, 2);
    PutBytes(file, uint32_t(channels), 2);
    PutBytes(file, uint32_t(sampleRate), 4);
    // Bytes per second, then bytes per frame: 48,000 Hz in stereo gives 288,000 and 6.
    PutBytes(file, uint32_t(sampleRate) * 3u * uint32_t(channels), 4);
    PutBytes(file, 3u * uint32_t(channels), 2);
    PutBytes(file, 24, 2);
    PutBytes(file, 0, 2);
    PutTag(file, "data");
    PutBytes(file, dataBytes, 4);
    // Only the two-output form reads `right`; the other forms may leave it null.
    const float* second = format == Ir_Format_Wav_Two ? right : left;
    for (int n = 0; n < frames; ++n) {
        int32_t sample;
        if (!IrWavSample(left[2 * n], sample)) return false;
        // The cast keeps the two's-complement bits, so -1 is stored as FF FF FF.
        PutBytes(file, uint32_t(sample), 3);
        if (channels == 1) continue;
        if (!IrWavSample(second[2 * n], sample)) return false;
        PutBytes(file, uint32_t(sample), 3);
    }
    bytes.swap(file);
    return true;
}

int WriteIrFile(const Ir_File_Request& request) {
    const Ir_File_Kind kind = IrFileKindOf(request.path);
    // Relies on the three WAV forms having consecutive numbers.
    const bool wavForm = request.format >= Ir_Format_Wav_Mono && request.format <= Ir_Format_Wav_Two;
    const bool textForm = request.format == Ir_Format_Raw_Text || request.format == Ir_Format_Coefficients;
    if (!wavForm && !textForm) return 1;
    // A name that does not fit the form would get the other form's file, or an empty one, over
    // whatever the user keeps there: the export is refused before anything is written.
    if (wavForm && kind != Ir_File_Kind::Wav) {
        Warn(request.owner, Ir_Wav_Name_Wanted_Text);
        return 0;
    }
    if (textForm && kind != Ir_File_Kind::Text) {
        Warn(request.owner, Ir_Text_Name_Wanted_Text);
        return 0;
    }
    if (textForm) {
        const int count = request.splOnlyEq ? 4 * request.blockFrames : 8 * request.blockFrames;
        const std::string text = FormatIrText(request.format, request.taps, count);
        if (WriteRecordFile(request.path, text.data(), text.size())) return 1;
        Warn(request.owner, request.path);
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!BuildIrWav(request.format, request.taps, request.secondTaps, 8 * request.blockFrames, request.sampleRate,
                    bytes)) {
        Warn(request.owner, "Impulse Response exceeds 24bit Dynamic Range of WAV File");
        return 0;
    }
    if (WriteRecordFile(request.path, bytes.data(), bytes.size())) return 1;
    Warn(request.owner, "Failed To Open WAV File");
    return 0;
}

int WriteImpulseResponseFile(void* owner, const char* path) {
    // No project, no table or an unsupported block size counts as nothing to write, hence 1 and no
    // message. The test also guards the pointers used below.
    if (!pr_file || !Output_Fir_Table || !IsEngineBlockSize(Block_Frames)) return 1;
    // A selection outside the ports falls back to output 0, so the table is not indexed out of
    // range.
    const int first = Ir_Output >= 0 && Ir_Output < Output_Port_Count ? Ir_Output : 0;
    const int second = Ir_Second_Output >= 0 && Ir_Second_Output < Output_Port_Count ? Ir_Second_Output : 0;
    const Ir_File_Request request{owner, path, Ir_Export_Format, Output_Fir_Table[first], Output_Fir_Table[second],
                                  Block_Frames, pr_file->tail.SPL_Only_EQ,
                                  int(SampleRateOfIndex(pr_file->tail.SX_Sampling))};
    return WriteIrFile(request);
}

// measure/mls_files.cpp — RES images, proposed names, impulse texts and WAV samples.
#include "measure/mls_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/decimal_text.h"
#include "platform/float_range.h"

namespace {

// Translates between the measuring page's data and its files and texts, working on buffers the
// caller owns and keeping no state between calls. For RES images, one function appends the index
// fields to the capture bytes, and the parser tells the four accepted layouts apart by total size
// before it reads those fields back. The other functions derive names, read impulse samples from
// text or WAV bytes, convert window widths to times and back, and empty stored curves.
constexpr int Res_Size_16_Two = Res_Capture_Bytes_16Bit + Res_Two_Field_Extra;
constexpr int Res_Size_16_Three = Res_Capture_Bytes_16Bit + Res_Three_Field_Extra;
constexpr int Res_Size_24_Two = Res_Capture_Bytes_24Bit + Res_Two_Field_Extra;
constexpr int Res_Size_24_Three = Res_Capture_Bytes_24Bit + Res_Three_Field_Extra;
constexpr int Number_Chars = 63;

void WriteField(uint8_t* at, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    std::memset(at, 0, Res_Field_Bytes);
    // A text of four or more characters fills the field and leaves no terminator, which is why
    // ReadField works on a longer copy.
    std::memcpy(at, text, std::strlen(text) < Res_Field_Bytes ? std::strlen(text) : Res_Field_Bytes);
}

// A field as its 4 bytes, terminated, read as a whole number; -1 when it holds none.
int ReadField(const uint8_t* at) {
    char text[Res_Field_Bytes + 1];
    std::memcpy(text, at, Res_Field_Bytes);
    text[Res_Field_Bytes] = '\0';
    // Tested first so that a field without a number is not confused with the valid index 0.
    if (!HasDecimal(text, sizeof text)) return -1;
    return ReadDecimalInt(text, sizeof text);
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' || c == 'E' || c == 'e';
}

// Formats into a large buffer first: "%f" of a huge value has hundreds of digits.
void CutSeven(double value, const char* format, char out[11]) {
    char wide[512];
    std::snprintf(wide, sizeof wide, format, value);
    // The text is cut, not rounded: 123456.789 becomes "123456.".
    std::memcpy(out, wide, 7);
    out[7] = '\0';
    const size_t length = std::strlen(wide);
    if (length < 7) out[length] = '\0';
}

}  // namespace

int BuildResImage(const uint8_t* capture, int sample24Bit, int rateIndex, int lengthIndex, uint8_t* image) {
    if (rateIndex < 0 || rateIndex > 2 || lengthIndex < 0 || lengthIndex > 5) return 0;
    const int r = ResCaptureBytes(sample24Bit);
    std::memcpy(image, capture, static_cast<size_t>(r));
    // For 16 bits, rate 1 and length 3, the character 1 goes to offset 1,053,999 and 3 to
    // 1,054,003, each followed by three zero bytes.
    WriteField(image + r, rateIndex);
    WriteField(image + r + Res_Field_Bytes, lengthIndex);
    return r + Res_Two_Field_Extra;
}

Res_Kind ParseResImage(const uint8_t* data, size_t size, int pageSample24Bit, Res_Fields& fields) {
    int width;
    bool threeFields;
    switch (size) {
    case Res_Size_16_Two: width = 0, threeFields = false; break;
    case Res_Size_16_Three: width = 0, threeFields = true; break;
    case Res_Size_24_Two: width = 1, threeFields = false; break;
    case Res_Size_24_Three: width = 1, threeFields = true; break;
    default: return Res_Kind::Unrecognised;
    }
    // A width mismatch is reported before any field is read, so the caller learns of it even when
    // the fields are unusable.
    if (width == 0 && pageSample24Bit)
        return threeFields ? Res_Kind::Is_16Bit_Three_Fields : Res_Kind::Is_16Bit_Two_Fields;
    if (width == 1 && !pageSample24Bit) return Res_Kind::Is_24Bit;
    const int r = ResCaptureBytes(width);
    int rate = ReadField(data + r);
    // Rates 4..6 become 0..2, while 3 stays 3 and 7 becomes 3, both refused below.
    if (rate > 3) rate -= 4;
    const int length = ReadField(data + r + Res_Field_Bytes);
    if (rate < 0 || rate > 2 || length < 0 || length > 5) return Res_Kind::Unrecognised;
    if (threeFields && ReadField(data + r + 2 * Res_Field_Bytes) != width) return Res_Kind::Unrecognised;
    // The caller's fields are written only on success; every other result leaves them as they
    // were.
    fields = Res_Fields{width, r, rate, length};
    return Res_Kind::Recognised;
}

void ProposeMeasurementName(char* buffer, size_t size, int rateIndex) {
    if (!buffer || size == 0) return;
    const char* const suffixes[3] = {"_44k", "_48k", "_96k"};
    const char* suffix = suffixes[rateIndex >= 0 && rateIndex <= 2 ? rateIndex : 0];
    // The bounded length copes with a buffer that has no terminator.
    size_t length = strnlen(buffer, size - 1);
    size_t cut = 0;
    // Searches from the end down to index 1, so "room.a.wav" with rate 1 becomes "room.a_48k".
    for (size_t i = length; i-- > 1;)
        if (buffer[i] == '.') {
            cut = i;
            break;
        }
    length = cut;
    // One byte is kept for the terminator, so the suffix may be shortened: "abcd.x" in 8 bytes
    // gives "abcd_48".
    for (const char* s = suffix; *s && length + 1 < size; ++s) buffer[length++] = *s;
    buffer[length] = '\0';
}

int ReadImpulseNumbers(const char* text, size_t n, float* out, int maxCount) {
    int count = 0;
    size_t end = 0;   // one past the last number read
    // The first number is read whatever the file's length; the tail rule holds from then on.
    do {
        size_t start = end;
        while (start < n && !IsNumberChar(text[start])) ++start;
        if (start >= n || count >= maxCount) break;
        size_t stop = start;
        while (stop < n && IsNumberChar(text[stop])) ++stop;
        char number[Number_Chars + 1];
        const size_t taken = stop - start < Number_Chars ? stop - start : Number_Chars;
        std::memcpy(number, text + start, taken);
        number[taken] = '\0';
        out[count++] = ClampToFloat(ReadDecimal(number, sizeof number) * static_cast<double>(Impulse_Text_Scale));
        // Continues after the whole run, so the characters beyond the 63 used are not taken for
        // another number.
        end = stop;
    } while (count < maxCount && end + Impulse_Text_Tail < n);
    return count;
}

int UnpackWavImpulse(const uint8_t* data, size_t bytes, int channels, bool left, float* out, int room) {
    if (channels != 1 && channels != 2) return 0;
    const size_t stride = channels == 1 ? 3 : 6;
    const size_t first = channels == 2 && !left ? 3 : 0;
    int written = 0;
    // An incomplete sample at the end of the data is ignored.
    for (size_t at = first; at + 3 <= bytes && written < room; at += stride) {
        // The three bytes go to the top of the word so that the shift back extends the sign: FF FF
        // FF gives -1, stored as -0.00390625.
        const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(data[at]) << 8 |
                                               static_cast<uint32_t>(data[at + 1]) << 16 |
                                               static_cast<uint32_t>(data[at + 2]) << 24) >> 8;
        out[written++] = static_cast<float>(v) / 256.0f;
    }
    return written;
}

void WindowTimeText(const char* widthText, size_t widthChars, int rateHz, char out[11]) {
    const double width = ReadDecimal(widthText, widthChars);
    // A width of 1024 at 48,000 Hz gives "21.333"; a rate of 0 or less gives "0.000" instead of a
    // division by zero.
    CutSeven(rateHz > 0 ? width * 1000.0 / rateHz : 0.0, "%.3f", out);
}

void WindowWidthText(const char* timeText, size_t timeChars, int rateHz, char out[11]) {
    // The inverse of WindowTimeText up to rounding: "21.333" at 48,000 Hz is 1023.984, written as
    // "1024.0".
    CutSeven(ReadDecimal(timeText, timeChars) * rateHz * 0.001, "%.1f", out);
}

// Slots 20..24 keep their contents and null slots are skipped. The ring positions return to 0 even
// when there is no curve store.
void ClearMeasuredCurves(float* const* curves, int& splRingSlot, int& phaseRingSlot) {
    if (curves)
        for (int slot = 0; slot <= 50; ++slot)
            if ((slot <= 19 || slot >= 25) && curves[slot])
                std::memset(curves[slot], 0, sizeof(float) * Mls_Curve_Floats);
    splRingSlot = 0;
    phaseRingSlot = 0;
}

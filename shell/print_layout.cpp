// shell/print_layout.cpp — page placement, clipped stretches, packed-bitmap sizes, the
// printer description and the capture's colour counts.
#include "shell/print_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/decimal_text.h"
#include "platform/dialog_text.h"

namespace {

// The offset fields hold ten characters; whatever they hold is read as far as it goes.
constexpr size_t Offset_Field_Chars = 10;

int HeldToInt(int64_t value) {
    // Clamping before the cast keeps an out-of-range value at the nearest int limit instead of
    // letting the conversion wrap to an unrelated coordinate.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int ReadOffset(const char* text) { return text ? ReadDecimalInt(text, Offset_Field_Chars) : 0; }

// Copies the field that starts at `from` up to the next comma or the end into `field`, and
// returns where the next field starts (after the comma and its blanks), or null when no comma
// followed: there is no next field.
const char* TakeField(const char* from, const char* end, char* field) {
    const char* comma = std::find(from, end, ',');
    // The cap leaves room for the terminator: a field array has Printer_Text_Chars + 1 bytes, so
    // index 80 is the last one that may be written.
    const size_t length = std::min(static_cast<size_t>(comma - from), Printer_Text_Chars);
    std::memcpy(field, from, length);
    field[length] = '\0';
    // A comma as the very last character still yields a next field, which is then empty; only a
    // missing comma ends the split.
    if (comma == end) return nullptr;
    const char* next = comma + 1;
    while (next < end && *next == ' ') ++next;
    return next;
}

}  // namespace

Page_Rect PrintPageRect(int scalePercent, int landscape, const char* offsetX, const char* offsetY,
                        int printerWidth, int printerHeight) {
    // The scale becomes whole tenths and the division truncates, so 80 gives 8 and 85 would give 8
    // as well.
    const int64_t s = static_cast<int64_t>(scalePercent) * 10 / 100;
    const int64_t left = static_cast<int64_t>(ReadOffset(offsetX)) + (landscape == 1 ? 100 : 0);
    const int64_t top = ReadOffset(offsetY);
    // The doubled divisor halves the height in portrait. At 80 percent with both offsets 200, a
    // 4800 x 6800 page gives right = 200 + 4800 * 8 / 10 = 4040 and bottom = 200 + 6800 * 8 / 20 =
    // 2920.
    const int64_t heightDivisor = landscape == 1 ? 10 : 20;
    Page_Rect page;
    page.left = HeldToInt(left);
    page.top = HeldToInt(top);
    page.right = HeldToInt(left + static_cast<int64_t>(printerWidth) * s / 10);
    page.bottom = HeldToInt(top + static_cast<int64_t>(printerHeight) * s / heightDivisor);
    return page;
}

Stretch_Part StretchPart(const Page_Rect& destination, const Page_Rect& clip, int dibWidth, int dibHeight) {
    Stretch_Part part;
    // The subtraction is done in double because the difference of two extreme int coordinates does
    // not fit an int.
    const double destinationWidth = static_cast<double>(destination.right) - destination.left;
    const double destinationHeight = static_cast<double>(destination.bottom) - destination.top;
    // No area to scale from or to: the factors below would divide by zero.
    if (dibWidth <= 0 || dibHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0) return part;
    const int left = std::max(destination.left, clip.left);
    const int top = std::max(destination.top, clip.top);
    const int right = std::min(destination.right, clip.right);
    const int bottom = std::min(destination.bottom, clip.bottom);
    // Right and bottom are exclusive, so rectangles that merely touch share no pixel and nothing
    // is drawn.
    if (right <= left || bottom <= top) return part;

    const double sx = destinationWidth / dibWidth;
    const double sy = destinationHeight / dibHeight;
    part.left = left;
    part.top = top;
    part.width = right - left;
    part.height = bottom - top;
    // Dividing by the stretch factor maps a destination offset back to a bitmap column; adding 0.5
    // before the truncation rounds to nearest, since the offset is not negative. With a 100 pixel
    // bitmap stretched over 0..200 and a clip of 50..150, sx is 2, x0 is 25, x1 is 75 and the
    // source width is 50.
    const int x0 = static_cast<int>((static_cast<double>(left) - destination.left) / sx + 0.5);
    const int x1 = static_cast<int>(x0 + part.width / sx + 0.5);
    const int y0 = static_cast<int>((static_cast<double>(top) - destination.top) / sy + 0.5);
    const int y1 = static_cast<int>(y0 + part.height / sy + 0.5);
    part.sourceX = x0;
    // y0 and y1 count from the top row, so the lower edge y1 becomes the start when counting from
    // the bottom: height 100 and y1 = 75 give 25.
    part.sourceY = dibHeight - y1;
    part.sourceWidth = x1 - x0;
    part.sourceHeight = y1 - y0;
    part.draw = true;
    return part;
}

int DibBitCountFor(int planes, int bitsPerPixel) {
    const int64_t bits = static_cast<int64_t>(planes) * bitsPerPixel;
    // The product is rounded up to the next stored depth, so 2 bits become 4, while anything above
    // 8, such as 16 or 32, becomes 24.
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    return 24;
}

int64_t DibRowBytes(int bitCount, int width) {
    if (bitCount <= 0 || width <= 0) return 0;
    // Adding 31 before the division rounds up to a whole word: 10 pixels of 24 bits are 240 bits,
    // (240 + 31) / 32 = 8 words, 32 bytes.
    return (static_cast<int64_t>(bitCount) * width + 31) / 32 * 4;
}

uint32_t DibTableEntries(int bitCount, uint32_t clrUsed) {
    if (clrUsed != 0) return clrUsed;
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    }
    return 0;
}

uint64_t DibTableBytes(int bitCount, uint32_t clrUsed) {
    return static_cast<uint64_t>(DibTableEntries(bitCount, clrUsed)) * 4;
}

uint64_t DibImageBytes(uint32_t sizeImage, int bitCount, int width, int height) {
    if (sizeImage != 0) return sizeImage;
    // A negative height marks a top-down bitmap. Widening before taking the magnitude matters for
    // INT32_MIN, which has no positive int counterpart.
    const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
    return rows * static_cast<uint64_t>(DibRowBytes(bitCount, width));
}

Printer_Description SplitPrinterDevice(const char* device) {
    Printer_Description printer;
    if (!device) return printer;
    // The bounded length means no byte past the first 80 is read, even when no terminator lies
    // within them.
    const char* end = device + strnlen(device, Printer_Text_Chars);
    const char* next = TakeField(device, end, printer.name);
    if (next) next = TakeField(next, end, printer.driver);
    if (next) TakeField(next, end, printer.port);
    return printer;
}

int64_t DisplayColourCountOf(int planes, int bitsPerPixel) {
    const int64_t power = static_cast<int64_t>(planes) * bitsPerPixel;
    if (power <= 0) return 1;
    if (power >= 34) return Largest_Colour_Count;   // 2^34 has eleven digits
    // The largest power reaching this line is 33, and the shift is made on a 64-bit one because an
    // int could not hold the result.
    return std::min<int64_t>(int64_t{1} << power, Largest_Colour_Count);
}

void WriteColourCountText(int64_t count, char* field, size_t fieldBytes) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(count));
    CopyFieldText(field, fieldBytes, text, Max_Field_Chars);
}

int CapturePaletteEntries(const char* colourCountText, size_t textBytes) {
    if (!colourCountText || textBytes == 0) return 1;
    // The read stays within textBytes even without a terminator. A text of "65536" yields 256, and
    // zero or a negative number yields 1.
    const int32_t typed = ReadDecimalInt(colourCountText, strnlen(colourCountText, textBytes));
    return std::clamp<int32_t>(typed, 1, Largest_System_Palette);
}

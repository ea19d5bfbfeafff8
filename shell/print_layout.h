// shell/print_layout.h — the arithmetic of the print-out and the screen capture: where the
// picture lands on the page, which part of the bitmap a clipped stretch draws, how a packed
// bitmap is laid out, the printer description of the profile and the capture's colour counts.
// Pure: no <windows.h>; the Win32 side (shell/win32/print.h) feeds it the device's numbers.
#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle in device pixels, right and bottom exclusive as GDI counts them.
struct Page_Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The longest offset text Done keeps, and the longest colour-count text.
constexpr size_t Print_Offset_Chars = 6;
constexpr size_t Print_Colour_Count_Chars = 9;

// Where the picture goes on a printer page of `printerWidth` x `printerHeight` pixels:
// s = scale x 10 / 100; left = the X offset text as a whole number (0 when it is none), plus
// 100 in landscape; top = the Y offset; right = left + width x s / 10; bottom = top + height x
// s / 10 in landscape, height x s / 20 in portrait. Every product is taken before its division,
// in 64 bits, and the sums are held to the int range.
Page_Rect PrintPageRect(int scalePercent, int landscape, const char* offsetX, const char* offsetY,
                        int printerWidth, int printerHeight);

// The part of a stretched bitmap that falls inside a clip: the destination pixels to draw and
// the source pixels they come from (the source y counted from the bottom row, as a bottom-up
// bitmap is addressed). `draw` is false when the destination and the clip do not meet, or the
// destination or the bitmap has no area.
struct Stretch_Part {
    bool draw = false;
    int left = 0, top = 0, width = 0, height = 0;                     // destination
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;  // bitmap
};
Stretch_Part StretchPart(const Page_Rect& destination, const Page_Rect& clip, int dibWidth, int dibHeight);

// The bit count a capture is stored with for a display of planes x bits per pixel: 1, 4, 8
// or 24.
int DibBitCountFor(int planes, int bitsPerPixel);

// Bytes of one pixel row: bit count x width rounded up to whole 32-bit words; 0 for a width
// or bit count that is not positive.
int64_t DibRowBytes(int bitCount, int width);

// Colour-table entries: `clrUsed` when nonzero, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
uint32_t DibTableEntries(int bitCount, uint32_t clrUsed);

// Colour-table bytes: 4 per entry.
uint64_t DibTableBytes(int bitCount, uint32_t clrUsed);

// The image size a header gives, or height (its magnitude) x row bytes when it gives 0.
uint64_t DibImageBytes(uint32_t sizeImage, int bitCount, int width, int height);

// The profile's printer entry: "name,driver,port", at most 80 characters of it looked at;
// blanks after a comma are skipped and a missing field stays empty.
constexpr size_t Printer_Text_Chars = 80;
struct Printer_Description {
    char name[Printer_Text_Chars + 1] = "";
    char driver[Printer_Text_Chars + 1] = "";
    char port[Printer_Text_Chars + 1] = "";
};
Printer_Description SplitPrinterDevice(const char* device);

// 2 to the power of planes x bits per pixel, in 64 bits (2^32 at 32 bits per pixel); 1 when
// the power is not positive, and held to the largest count the colour-count text holds.
constexpr int64_t Largest_Colour_Count = 9999999999;   // ten digits, as Print_Colour_Count holds
int64_t DisplayColourCountOf(int planes, int bitsPerPixel);

// Writes `count` as decimal text into a field of `fieldBytes` bytes (cut to the field).
void WriteColourCountText(int64_t count, char* field, size_t fieldBytes);

// The system-palette entries a capture takes for the typed colour count: the whole number the
// text starts with, held to 1..256, the most a system palette holds.
constexpr int Largest_System_Palette = 256;
int CapturePaletteEntries(const char* colourCountText, size_t textBytes);

// tests/win32/support/screen_capture.h — pictures for the plot tests: a bitmap that a painter
// draws into and whose pixels the test reads, and a screenshot of a window as a BMP file.
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/win32/shell.h"

// A bitmap of a plot window's client size that its painter draws into, as the window's own
// paint would: erased with the child classes' brush first.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;   // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, Child_Background_Brush);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    COLORREF Pixel(int x, int y) const {
        if (!bits_) return CLR_INVALID;   // no drawing objects were left to make the bitmap
        GdiFlush();
        const uint32_t bgr = bits_[y * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    // Whether any pixel within `radius` of (x, y) has the colour.
    bool Near(int x, int y, COLORREF colour, int radius = 1) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < width_ && py < height_ && Pixel(px, py) == colour) return true;
            }
        return false;
    }
    int Count(int x0, int y0, int x1, int y1, COLORREF colour) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += Pixel(x, y) == colour;
        return count;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* bits_ = nullptr;
};

// Writes what the screen shows of `window` as a 24-bit BMP file (the tests call it when
// SORVANTI_SCREENSHOT_DIR names a folder, for a look at a chart or a dialog).
void WriteScreenshot(HWND window, const char* path);

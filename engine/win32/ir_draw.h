// engine/win32/ir_draw.h — the small drawing steps the two impulse-response windows share. Win32
// header; UI thread.
#pragma once

#include <windows.h>

// A polyline: a move to the first point, then lines. `continuing` draws a line to the first
// point from wherever the pen already is.
class IrPolyline {
public:
    explicit IrPolyline(HDC dc, bool continuing = false) : dc_(dc), started_(continuing) {}
    void To(int x, int y) {
        if (started_) LineTo(dc_, x, y);
        else MoveToEx(dc_, x, y, nullptr);
        started_ = true;
    }
    void MoveTo(int x, int y) {
        MoveToEx(dc_, x, y, nullptr);
        started_ = true;
    }

private:
    HDC dc_;
    bool started_;
};

// Dots every second pixel: along row y from x0 while x < xEnd, or down column x from y0 while y < yEnd.
inline void IrDotsAcross(HDC dc, int y, int x0, int xEnd, COLORREF colour) {
    for (int x = x0; x < xEnd; x += 2) SetPixel(dc, x, y, colour);
}
inline void IrDotsDown(HDC dc, int x, int y0, int yEnd, COLORREF colour) {
    for (int y = y0; y < yEnd; y += 2) SetPixel(dc, x, y, colour);
}

// The yellow title box at the top of a plot, from x1 to x2, with its text at textX in the
// system font.
void IrTitleBox(HDC dc, int x1, int x2, int textX, const char* text);

// Both windows keep their placement slot on every move and size, and their client size for
// the plots, and show their plain title again.
void IrWindowMoved(HWND window, LPARAM lparam, int slot, const char* title);
void IrWindowSized(HWND window, LPARAM lparam, int slot, const char* title, int& width, int& height);

// Curves 136 and 137 (the designed response through the driver) with their legends on the SPL
// window's frame, up to half the sampling rate.
void DrawIrSplDriverCurves(HDC dc, float sampleRate);

// shell/win32/gdi_set.cpp — creation and deletion of the shared drawing objects.
#include "shell/win32/gdi_set.h"

#include <iterator>

// Holds one shared set of fonts, pens and brushes in global handles, which CreateGdiSet fills and
// DeleteGdiSet empties. Tables pair the address of a handle with its parameters, and both
// functions walk the same tables, so a new row is created and deleted without further code. The
// two gradients have colour tables of their own, matched by index. DialogFont stands apart: its
// font is made at the first use and is not touched by DeleteGdiSet.
HFONT Gdi_Font_Small;
HFONT Gdi_Font_Title;
HFONT Gdi_Font_Label;
HFONT Gdi_Font_System;
HPEN Gdi_Pen_Black;
HPEN Gdi_Pen_Dark_Red;
HPEN Gdi_Pen_Blue;
HPEN Gdi_Pen_Blue_2;
HPEN Gdi_Pen_Green_2;
HPEN Gdi_Pen_Dark_Green;
HBRUSH Gdi_Brush_Cyan;
HBRUSH Gdi_Brush_Yellow;
HBRUSH Gdi_Brush_Light_Grey;
HBRUSH Gdi_Brush_Silver;
HBRUSH Gdi_Brush_Dark_Grey;
HBRUSH Gdi_Brush_White;
HBRUSH Gdi_Brush_Pale_Cyan;
HPEN Gdi_Pen_Magenta_4;
HPEN Gdi_Pen_White_6;
HPEN Gdi_Pen_Black_4;
HPEN Gdi_Pen_Red_2;
HPEN Gdi_Pen_Red_5;
HPEN Gdi_Pen_Green_5;
HPEN Gdi_Pen_Azure_5;
HPEN Gdi_Pen_Orange_5;
HPEN Gdi_Pen_Magenta_5;
HPEN Gdi_Pen_Purple_5;
HPEN Gdi_Pen_Magenta_2;
HBRUSH Gdi_Brush_Grey;
HBRUSH Gdi_Led_Brushes[Gdi_Gradient_Steps];
HBRUSH Gdi_Blue_Brushes[Gdi_Gradient_Steps];

namespace {

struct Font_Entry {
    // The address of the global, not its value: the handle is still null when the table is built.
    HFONT* font;
    const char* face;
    // A positive height is the height of the character cell, unlike the negative one in
    // DialogFont.
    int height, width, weight;
};

constexpr Font_Entry Fonts[] = {
    {&Gdi_Font_Small, "Helv", 6, 4, 100},
    {&Gdi_Font_Title, "Arial", 24, 14, 700},
    {&Gdi_Font_Label, "Arial", 12, 5, 100},
};

// Pens and brushes in one list so that they are made in the order drawing code expects to
// find them documented; exactly one of pen and brush is set per row.
struct Pen_Brush_Entry {
    HPEN* pen;
    HBRUSH* brush;
    // Read for pens only; brush rows carry 0.
    int width;
    COLORREF colour;
};

const Pen_Brush_Entry Pens_And_Brushes[] = {
    {&Gdi_Pen_Black, nullptr, 1, RGB(0, 0, 0)},
    {&Gdi_Pen_Dark_Red, nullptr, 1, RGB(164, 0, 0)},
    {&Gdi_Pen_Blue, nullptr, 1, RGB(0, 0, 192)},
    {&Gdi_Pen_Blue_2, nullptr, 2, RGB(0, 0, 192)},
    {&Gdi_Pen_Green_2, nullptr, 2, RGB(0, 164, 0)},
    {&Gdi_Pen_Dark_Green, nullptr, 1, RGB(0, 128, 0)},
    {nullptr, &Gdi_Brush_Cyan, 0, RGB(0, 255, 255)},
    {nullptr, &Gdi_Brush_Yellow, 0, RGB(255, 255, 0)},
    {nullptr, &Gdi_Brush_Light_Grey, 0, RGB(212, 212, 212)},
    {nullptr, &Gdi_Brush_Silver, 0, RGB(164, 164, 164)},
    {nullptr, &Gdi_Brush_Dark_Grey, 0, RGB(64, 64, 64)},
    {nullptr, &Gdi_Brush_White, 0, RGB(255, 255, 255)},
    {nullptr, &Gdi_Brush_Pale_Cyan, 0, RGB(228, 255, 255)},
    {&Gdi_Pen_Magenta_4, nullptr, 4, RGB(255, 0, 255)},
    {&Gdi_Pen_White_6, nullptr, 6, RGB(255, 255, 255)},
    {&Gdi_Pen_Black_4, nullptr, 4, RGB(0, 0, 0)},
    {&Gdi_Pen_Red_2, nullptr, 2, RGB(192, 0, 0)},
    {&Gdi_Pen_Red_5, nullptr, 5, RGB(192, 0, 0)},
    {&Gdi_Pen_Green_5, nullptr, 5, RGB(0, 164, 0)},
    {&Gdi_Pen_Azure_5, nullptr, 5, RGB(0, 128, 255)},
    {&Gdi_Pen_Orange_5, nullptr, 5, RGB(255, 164, 0)},
    {&Gdi_Pen_Magenta_5, nullptr, 5, RGB(255, 0, 255)},
    {&Gdi_Pen_Purple_5, nullptr, 5, RGB(128, 0, 128)},
    {&Gdi_Pen_Magenta_2, nullptr, 2, RGB(255, 0, 255)},
    {nullptr, &Gdi_Brush_Grey, 0, RGB(128, 128, 128)},
};

// Level-meter gradients; entry 8 of the red one has green 192, of the blue one 196.
constexpr COLORREF Led_Colours[Gdi_Gradient_Steps] = {
    RGB(128, 0, 0),   RGB(196, 0, 0),   RGB(228, 0, 0),   RGB(255, 32, 0),  RGB(255, 64, 0),
    RGB(255, 96, 0),  RGB(255, 128, 0), RGB(255, 164, 0), RGB(255, 192, 0), RGB(255, 228, 0),
    RGB(255, 255, 0), RGB(228, 255, 0), RGB(196, 255, 0), RGB(164, 255, 0), RGB(128, 255, 0),
    RGB(96, 255, 0),  RGB(64, 255, 0),  RGB(0, 228, 0)};
// The red table with red and blue exchanged, apart from entry 8. Entry 17 has neither colour, so
// both scales end in the same green, RGB(0, 228, 0).
constexpr COLORREF Blue_Colours[Gdi_Gradient_Steps] = {
    RGB(0, 0, 128),   RGB(0, 0, 196),   RGB(0, 0, 228),   RGB(0, 32, 255),  RGB(0, 64, 255),
    RGB(0, 96, 255),  RGB(0, 128, 255), RGB(0, 164, 255), RGB(0, 196, 255), RGB(0, 228, 255),
    RGB(0, 255, 255), RGB(0, 255, 228), RGB(0, 255, 196), RGB(0, 255, 164), RGB(0, 255, 128),
    RGB(0, 255, 96),  RGB(0, 255, 64),  RGB(0, 228, 0)};

// Takes the handle by reference so that the global itself is cleared; a second call then finds
// null and deletes nothing. The object must no longer be selected into a device context, or
// DeleteObject fails.
template <typename Handle>
void Delete(Handle& object) {
    if (object) DeleteObject(object);
    object = nullptr;
}

}  // namespace

// The initialiser runs at the first call only; later calls return the same handle. Callers share
// it and must not delete it.
HFONT DialogFont() {
    static const HFONT font = [] {
        const HDC screen = GetDC(nullptr);
        const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // Converts points to pixels: at 96 pixels per inch, 8 * 96 / 72 = 10.67, which MulDiv
        // rounds to 11. The minus sign asks for that character height without the internal
        // leading.
        return CreateFontA(-MulDiv(8, pixelsPerInch, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE, "MS Sans Serif");
    }();
    return font;
}

// FALSE asks for no immediate redraw, so a control that is already visible shows the new font at
// its next repaint.
void UseDialogFont(HWND control) { SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE); }

// Overwrites the handles without looking at them, so DeleteGdiSet has to run before a second call.
void CreateGdiSet() {
    for (const Font_Entry& spec : Fonts)
        *spec.font = CreateFontA(spec.height, spec.width, 0, 0, spec.weight, FALSE, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, FF_SWISS | FIXED_PITCH, spec.face);
    // A stock object belongs to the system. It is kept out of the Fonts table because DeleteGdiSet
    // deletes every row there.
    Gdi_Font_System = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (const Pen_Brush_Entry& spec : Pens_And_Brushes) {
        if (spec.pen) *spec.pen = CreatePen(PS_SOLID, spec.width, spec.colour);
        if (spec.brush) *spec.brush = CreateSolidBrush(spec.colour);
    }
    for (int i = 0; i < Gdi_Gradient_Steps; ++i) Gdi_Led_Brushes[i] = CreateSolidBrush(Led_Colours[i]);
    for (int i = 0; i < Gdi_Gradient_Steps; ++i) Gdi_Blue_Brushes[i] = CreateSolidBrush(Blue_Colours[i]);
}

// Call it when no window that draws with these objects is left; ShutDown destroys the frame first.
void DeleteGdiSet() {
    for (const Font_Entry& spec : Fonts) Delete(*spec.font);
    Gdi_Font_System = nullptr;
    for (const Pen_Brush_Entry& spec : Pens_And_Brushes) {
        if (spec.pen) Delete(*spec.pen);
        if (spec.brush) Delete(*spec.brush);
    }
    for (HBRUSH& brush : Gdi_Led_Brushes) Delete(brush);
    for (HBRUSH& brush : Gdi_Blue_Brushes) Delete(brush);
}

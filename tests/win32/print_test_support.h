// tests/win32/print_test_support.h — the print settings put back, a printer description to
// show, and the clipboard's bitmap read back: shared by the print-out's two test programs.
#pragma once

#include <windows.h>

#include <cstring>

#include "shell/print_layout.h"
#include "shell/print_settings.h"

inline void ResetPrintSettings() {
    Print_Scale_Percent = 80;
    Print_Landscape = 0;
    std::strcpy(Print_Scale_Text, "80 %");
    std::strcpy(Print_Offset_X, "200");
    std::strcpy(Print_Offset_Y, "200");
    std::strcpy(Print_Colour_Count, "65536");
}

inline Printer_Description OfficePrinter() {
    return SplitPrinterDevice("Office Laser 4,winspool, LPT1:");
}

inline void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// The size of the bitmap on the clipboard; {0, 0} when there is none.
inline SIZE ClipboardBitmapSize() {
    SIZE size{0, 0};
    if (!OpenClipboard(nullptr)) return size;
    if (HANDLE data = GetClipboardData(CF_BITMAP)) {
        BITMAP shape{};
        if (GetObjectA(data, sizeof shape, &shape)) size = {shape.bmWidth, shape.bmHeight};
    }
    CloseClipboard();
    return size;
}


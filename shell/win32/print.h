// shell/win32/print.h — the two ways a picture of the screen leaves the program: a one-page
// print-out of the frame's client area, placed by the "Printout Control" dialog, and a copy
// of that area to the clipboard. Whichever window asks, the picture is the frame's. Win32
// header; everything runs on the UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

// Prints `window`'s client area on one page. `caller` (or null) is the dialog whose Print
// button asked; it is repainted with the window before the capture. 0 after the print was
// attempted (or when no screen device context could be had), 1 when the user cancelled or
// the capture or the printer choice failed.
int PrintFrameWindow(HWND window, HWND caller);

// The procedure of "EnterScales"; its lParam is the Printer_Description (print_layout.h) the
// dialog shows, or null for none.
INT_PTR CALLBACK PrintoutControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Packed bitmaps: BITMAPINFOHEADER, colour table and bottom-up rows in one movable global
// block, which the caller frees with GlobalFree. Null when the capture failed.
HGLOBAL CaptureClientToDib(HWND window);
HGLOBAL CaptureRectToDib(const RECT& screen);
// A display-compatible bitmap of that part of the screen (held to the display), or null when
// nothing of the rectangle is on it. The caller deletes it.
HBITMAP CopyScreenRect(const RECT& screen);
// The bitmap as a packed bitmap, read through `palette` (the default palette when null).
HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette);

char* DibBitsPointer(BITMAPINFOHEADER* header);
DWORD DibPaletteSize(const BITMAPINFOHEADER* header);
DWORD DibColourCount(const BITMAPINFOHEADER* header);

// A logical palette of the first entries of the system palette, as many as Print_Colour_Count
// says within 1..256; null when no screen device context or palette can be had.
HPALETTE CreateCaptureSystemPalette();
// 2 to the power of the device's planes x bits per pixel (print_layout.h: DisplayColourCountOf).
int64_t DisplayColourCount(HDC device);

// The print set-up dialog; the printer's device context when the user confirmed, else null.
HDC ChoosePrinterDc(HWND owner);

// Prints the packed bitmap on one page of `printer` as the print settings place it.
enum Print_Page_Result { Page_Printed = 0, Page_Dib_Not_Locked = 1, Page_Job_Not_Started = 2, Page_Not_Ended = 3 };
int PrintDibPage(HWND window, HGLOBAL dib, HDC printer);

// Stretches the bitmap to `destination`, drawing only what lies inside `clip`. 0 when drawn or
// when there is nothing to draw, 1 when StretchDIBits failed.
int StretchDibToRect(HDC device, const RECT& destination, const RECT& clip,
                     const BITMAPINFOHEADER* header, const void* bits);

// Copies Client_Width x Client_Height pixels of the window from its top left to the clipboard
// as a bitmap and says "Screen Copied"; beeps when nothing could be copied. Returns 0. The
// right-click action of the tool windows and dialogs, always with Frame_Window.
int CopyWindowToClipboard(HWND window);

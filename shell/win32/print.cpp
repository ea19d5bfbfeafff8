// shell/win32/print.cpp — the print-out of the frame's client area and its copy to the clipboard.
#include "shell/win32/print.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "shell/client_area.h"
#include "shell/print_layout.h"
#include "shell/print_settings.h"
#include "shell/win32/shell.h"

namespace {

// Copies screen content into a packed bitmap, header, colour table and pixels in one global block,
// and prints it on one page or puts a window's picture on the clipboard. PrintFrameWindow runs the
// printing path: settings dialog, repaint, capture, printer choice, page. The dialog and the later
// steps share the Print_ globals, so the scale, orientation, offsets and colour count must be set
// before the capture and the page use them. Bitmaps, global blocks and contexts pass to the caller
// on success, and the caller frees them.
constexpr const char* Print_Caption = "Test";

// List 809 in its order; entry i is Print_Scales[i] percent.
const char* const Scale_Texts[] = {"100 %", "30 %", "50 %", "80 %"};
constexpr int Print_Scales[] = {100, 30, 50, 80};
// Must match the length of both arrays above, since it bounds every index into them.
constexpr int Scale_Count = 4;

// A percentage that is not in the list gives -1, which TakeScale ignores, so the stored scale
// stays as it is; 50 gives index 2.
int ScaleIndex(int percent) {
    for (int i = 0; i < Scale_Count; ++i)
        if (Print_Scales[i] == percent) return i;
    return -1;
}

RECT ToRect(const Page_Rect& page) { return {page.left, page.top, page.right, page.bottom}; }
Page_Rect ToPage(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

void WarnPrint(HWND owner, const char* text) {
    SxMessageBox(owner, text, Print_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// UpdateWindow paints at once instead of waiting for the message queue, so the area a closed
// dialog covered is redrawn before the screen is copied. The caller may be null.
void RepaintNow(HWND window, HWND caller) {
    UpdateWindow(window);
    if (caller) UpdateWindow(caller);
}

Printer_Description ReadDetectedPrinter() {
    char device[Printer_Text_Chars + 1] = "";
    // The entry holds the default printer as name, driver and port separated by commas. Without
    // one the text is empty and is split all the same.
    GetProfileStringA("windows", "device", "", device, sizeof device);
    return SplitPrinterDevice(device);
}

// ---- Printout Control dialog ------------------------------------------------------------------

// The list's entry `index` becomes the scale: its text on label 7005 and in Print_Scale_Text.
void TakeScale(HWND dialog, int index) {
    if (index < 0 || index >= Scale_Count) return;
    Print_Scale_Percent = Print_Scales[index];
    char text[sizeof Print_Scale_Text] = "";
    // LB_GETTEXT takes no buffer size, so the length is checked first. An error is negative and a
    // text of the buffer's size or more would leave no room for the terminator; in both cases the
    // text stays empty.
    const LRESULT length = SendDlgItemMessageA(dialog, IDC_PRINT_SCALE_LIST, LB_GETTEXTLEN, index, 0);
    if (length >= 0 && static_cast<size_t>(length) < sizeof text)
        SendDlgItemMessageA(dialog, IDC_PRINT_SCALE_LIST, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    CopyFieldText(Print_Scale_Text, text, sizeof Print_Scale_Text - 1);
    WriteControlText(dialog, IDC_PRINT_SCALE_LABEL, Print_Scale_Text);
}

void ShowOrientation(HWND dialog) {
    // Any value other than 1 shows as portrait, so exactly one of the two buttons is marked.
    CheckControl(dialog, IDC_PRINT_LANDSCAPE, Print_Landscape == 1);
    CheckControl(dialog, IDC_PRINT_PORTRAIT, Print_Landscape != 1);
}

BOOL OnPrintoutInit(HWND dialog, LPARAM record) {
    KeepDialogRecord(dialog, record);
    // The record is the Printer_Description that PrintFrameWindow keeps on its stack; it stays
    // valid because the dialog is modal.
    if (const auto* printer = DialogRecord<Printer_Description>(dialog)) {
        WriteControlText(dialog, IDC_PRINT_DRIVER, printer->driver, Printer_Text_Chars);
        WriteControlText(dialog, IDC_PRINT_PRINTER, printer->name, Printer_Text_Chars);
        WriteControlText(dialog, IDC_PRINT_PORT, printer->port, Printer_Text_Chars);
    }
    // The list is filled before TakeScale runs, because TakeScale reads the label's text back from
    // the list.
    FillListBox(dialog, IDC_PRINT_SCALE_LIST, Scale_Texts, Scale_Count);
    const int scale = ScaleIndex(Print_Scale_Percent);
    SelectListBoxEntry(dialog, IDC_PRINT_SCALE_LIST, scale);
    TakeScale(dialog, scale);
    ShowOrientation(dialog);
    WriteControlText(dialog, IDC_PRINT_OFFSET_X, Print_Offset_X);
    WriteControlText(dialog, IDC_PRINT_OFFSET_Y, Print_Offset_Y);
    WriteControlText(dialog, IDC_PRINT_COLOUR_COUNT, Print_Colour_Count);
    return TRUE;
}

void OnOrientation(HWND dialog, int landscape) {
    Print_Landscape = landscape;
    EnableWindow(GetDlgItem(dialog, IDC_PRINT_LANDSCAPE), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_PRINT_PORTRAIT), TRUE);
    ShowOrientation(dialog);
}

// Only the typed fields are read here. Scale and orientation were stored when they were clicked,
// so leaving with Cancel drops the typed texts but keeps those two.
BOOL OnPrintoutDone(HWND dialog) {
    ReadControlText(dialog, IDC_PRINT_OFFSET_X, Print_Offset_X, Print_Offset_Chars);
    ReadControlText(dialog, IDC_PRINT_OFFSET_Y, Print_Offset_Y, Print_Offset_Chars);
    ReadControlText(dialog, IDC_PRINT_COLOUR_COUNT, Print_Colour_Count, Print_Colour_Count_Chars);
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL OnPrintoutCommand(HWND dialog, int id) {
    switch (id) {
    case IDC_PRINT_LANDSCAPE:    OnOrientation(dialog, 1); return TRUE;
    case IDC_PRINT_PORTRAIT:     OnOrientation(dialog, 0); return TRUE;
    case IDC_PRINT_SCALE_LIST:   TakeScale(dialog, ListBoxCaret(dialog, IDC_PRINT_SCALE_LIST)); return TRUE;
    case IDC_PRINT_OFFSET_X:
    case IDC_PRINT_OFFSET_Y:
    case IDC_PRINT_COLOUR_COUNT: EnableWindow(GetDlgItem(dialog, id), TRUE); return TRUE;
    case IDOK:                   return OnPrintoutDone(dialog);
    case IDCANCEL:               EndDialog(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

// ---- Packed bitmaps ---------------------------------------------------------------------------

// The screen context that BitmapToDib reads through, with the capture's palette realised in
// it; the old palette goes back when it ends.
class Palette_Screen {
public:
    explicit Palette_Screen(HPALETTE palette) : screen_(GetDC(nullptr)) {
        if (!screen_) return;
        // Without a palette the stock one is selected, so the destructor has an old palette to put
        // back in either case.
        if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        old_ = SelectPalette(screen_, palette, FALSE);
        RealizePalette(screen_);
    }
    ~Palette_Screen() {
        if (!screen_) return;
        if (old_) {
            SelectPalette(screen_, old_, FALSE);
            RealizePalette(screen_);
        }
        ReleaseDC(nullptr, screen_);
    }
    // A copy would release the same screen context twice.
    Palette_Screen(const Palette_Screen&) = delete;
    Palette_Screen& operator=(const Palette_Screen&) = delete;
    HDC Dc() const { return screen_; }

private:
    HDC screen_;
    HPALETTE old_ = nullptr;
};

// Whether GetDIBits filled what it was asked to: the header alone (bits null) or the table
// and the rows.
bool ReadDibBits(HDC screen, HBITMAP bitmap, HGLOBAL block, bool withPixels) {
    // The pointer is good only while the block is locked, so each read locks it anew; this also
    // allows for a block that moved when it grew.
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header) return false;
    // With null bits GetDIBits copies no pixels and fills in the header's image size instead.
    void* pixels = withPixels ? DibBitsPointer(header) : nullptr;
    const int read = GetDIBits(screen, bitmap, 0, static_cast<UINT>(header->biHeight), pixels,
                               reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
    GlobalUnlock(block);
    return read != 0;
}

}  // namespace

// ---- Entry points -----------------------------------------------------------------------------

int PrintFrameWindow(HWND window, HWND caller) {
    // Returns 0 once a page was attempted, even if the job failed and a warning was shown, and
    // also when there is no screen context. It returns 1 when the user cancels or the capture
    // fails.
    Printer_Description printer = ReadDetectedPrinter();

    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    // The count is written before the dialog opens, so the user sees the display's own value and
    // can change it; the capture's palette is then sized from the text left there.
    WriteColourCountText(DisplayColourCount(screen), Print_Colour_Count, sizeof Print_Colour_Count);
    ReleaseDC(nullptr, screen);

    // A dialog that could not be created also returns something other than IDOK, so that case ends
    // here like Cancel.
    if (DialogBoxParamA(App_Instance, "EnterScales", window, PrintoutControlDlgProc,
                        reinterpret_cast<LPARAM>(&printer)) != IDOK)
        return 1;
    RepaintNow(window, caller);

    // The picture is taken before the printer dialog opens, so that dialog cannot appear in it.
    HGLOBAL dib = CaptureClientToDib(window);
    if (!dib) {
        WarnPrint(window, "Screen NOT captured");
        return 1;
    }
    HDC printerDc = ChoosePrinterDc(window);
    if (!printerDc) {
        GlobalFree(dib);
        return 1;
    }
    RepaintNow(window, caller);

    // The printer context and the bitmap are freed after every outcome, so the page function must
    // leave both to this one.
    switch (PrintDibPage(window, dib, printerDc)) {
    case Page_Job_Not_Started: WarnPrint(window, "Unable To Start Print Job"); break;
    case Page_Not_Ended:       WarnPrint(window, "Error Closing Print Job"); break;
    }
    DeleteDC(printerDc);
    GlobalFree(dib);
    return 0;
}

INT_PTR CALLBACK PrintoutControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:  return OnPrintoutInit(dialog, lparam);
    case WM_COMMAND:     return OnPrintoutCommand(dialog, LOWORD(wparam));
    // The whole frame is copied, not the dialog alone.
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return TRUE;
    }
    return FALSE;
}

// The rectangle is turned into screen coordinates and copied from the display, so windows lying
// over the client area are captured too.
HGLOBAL CaptureClientToDib(HWND window) {
    RECT client{};
    if (!GetClientRect(window, &client)) return nullptr;
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return CaptureRectToDib({corners[0].x, corners[0].y, corners[1].x, corners[1].y});
}

HGLOBAL CaptureRectToDib(const RECT& screen) {
    HBITMAP bitmap = CopyScreenRect(screen);
    if (!bitmap) return nullptr;
    HPALETTE palette = CreateCaptureSystemPalette();
    HGLOBAL dib = BitmapToDib(bitmap, palette);
    // The packed block holds its own copy of the pixels, so the bitmap and the palette can go
    // whether or not the conversion succeeded.
    DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
    return dib;
}

HBITMAP CopyScreenRect(const RECT& screen) {
    if (IsRectEmpty(&screen)) return nullptr;
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return nullptr;
    RECT part = screen;
    // The rectangle is cut to the display: on a screen 1920 wide, a window from -50 to 300 is
    // copied from 0 to 300, giving a bitmap 300 wide.
    part.left = std::max<LONG>(part.left, 0);
    part.top = std::max<LONG>(part.top, 0);
    part.right = std::min<LONG>(part.right, GetDeviceCaps(display, HORZRES));
    part.bottom = std::min<LONG>(part.bottom, GetDeviceCaps(display, VERTRES));
    HBITMAP bitmap = nullptr;
    // A rectangle wholly off the display leaves nothing to copy.
    if (part.right > part.left && part.bottom > part.top) {
        HDC memory = CreateCompatibleDC(display);
        if (memory) {
            // The bitmap is made to match the display, not the memory context, which starts with a
            // monochrome bitmap and would give a monochrome copy.
            bitmap = CreateCompatibleBitmap(display, part.right - part.left, part.bottom - part.top);
            if (bitmap) {
                HGDIOBJ old = SelectObject(memory, bitmap);
                BitBlt(memory, 0, 0, part.right - part.left, part.bottom - part.top, display, part.left,
                       part.top, SRCCOPY);
                // Taken out of the memory context because GetDIBits, which reads it later,
                // requires a bitmap that is not selected into any context.
                SelectObject(memory, old);
            }
            DeleteDC(memory);
        }
    }
    DeleteDC(display);
    return bitmap;
}

// Works in two passes: a small block with header and colour table learns the image size, then the
// grown block receives the pixels. The bitmap stays the caller's; the returned block is the
// caller's to free with GlobalFree. Each failure frees the block and returns null.
HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette) {
    BITMAP shape{};
    if (!bitmap || !GetObjectA(bitmap, sizeof shape, &shape)) return nullptr;

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = shape.bmWidth;
    info.biHeight = shape.bmHeight;
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(DibBitCountFor(shape.bmPlanes, shape.bmBitsPixel));
    info.biCompression = BI_RGB;

    Palette_Screen screen(palette);
    if (!screen.Dc()) return nullptr;
    // Room for the colour table is needed already in the first pass, since GetDIBits may write it
    // behind the header.
    HGLOBAL block = GlobalAlloc(GHND, sizeof info + DibPaletteSize(&info));
    if (!block) return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        return nullptr;
    }
    *header = info;
    GlobalUnlock(block);

    // The first read fills in the image size, which sizes the block.
    if (!ReadDibBits(screen.Dc(), bitmap, block, false)) {
        GlobalFree(block);
        return nullptr;
    }
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        return nullptr;
    }
    // Added up in 64 bits so that the sum of the three parts cannot wrap round at 4 GB.
    const uint64_t total = header->biSize + uint64_t{DibPaletteSize(header)} +
                           DibImageBytes(header->biSizeImage, header->biBitCount, header->biWidth,
                                         header->biHeight);
    GlobalUnlock(block);

    // A successful reallocation may return another handle, so from here on only the new one is
    // used.
    HGLOBAL grown = GlobalReAlloc(block, static_cast<SIZE_T>(total), GMEM_MOVEABLE);
    if (!grown) {
        GlobalFree(block);   // a failed reallocation leaves the old block to us
        return nullptr;
    }
    if (!ReadDibBits(screen.Dc(), bitmap, grown, true)) {
        GlobalFree(grown);
        return nullptr;
    }
    return grown;
}

// The pixels follow the header and its colour table directly. With a 40-byte header and a
// 1024-byte table they start at byte 1064. The pointer lasts only as long as the lock on the
// block.
char* DibBitsPointer(BITMAPINFOHEADER* header) {
    return reinterpret_cast<char*>(header) + header->biSize + DibPaletteSize(header);
}

DWORD DibPaletteSize(const BITMAPINFOHEADER* header) {
    return static_cast<DWORD>(DibTableBytes(header->biBitCount, header->biClrUsed));
}

DWORD DibColourCount(const BITMAPINFOHEADER* header) {
    return DibTableEntries(header->biBitCount, header->biClrUsed);
}

HPALETTE CreateCaptureSystemPalette() {
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    const int entries = CapturePaletteEntries(Print_Colour_Count, sizeof Print_Colour_Count);
    // LOGPALETTE holds one entry itself; the rest follow it.
    std::vector<char> storage(sizeof(LOGPALETTE) + (entries - 1) * sizeof(PALETTEENTRY), 0);
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries);
    GetSystemPaletteEntries(screen, 0, entries, logical->palPalEntry);
    ReleaseDC(nullptr, screen);
    return CreatePalette(logical);
}

int64_t DisplayColourCount(HDC device) {
    return DisplayColourCountOf(GetDeviceCaps(device, PLANES), GetDeviceCaps(device, BITSPIXEL));
}

HDC ChoosePrinterDc(HWND owner) {
    PRINTDLGA setup{};
    setup.lStructSize = sizeof setup;
    setup.hwndOwner = owner;
    // PD_RETURNDC makes the dialog create a context for the chosen printer, which the caller must
    // delete with DeleteDC.
    setup.Flags = PD_PRINTSETUP | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    setup.nFromPage = 1;
    setup.nToPage = 1;
    setup.nMinPage = 1;
    setup.nMaxPage = 1;
    setup.nCopies = 1;
    const BOOL chosen = PrintDlgA(&setup);
    // The dialog hands back the printer's settings as blocks of its own; only the context is kept.
    if (setup.hDevMode) GlobalFree(setup.hDevMode);
    if (setup.hDevNames) GlobalFree(setup.hDevNames);
    if (chosen == 1) return setup.hDC;
    // A context left after anything but a confirmed choice is deleted here, as the caller gets
    // null.
    if (setup.hDC) DeleteDC(setup.hDC);
    return nullptr;
}

int PrintDibPage(HWND, HGLOBAL dib, HDC printer) {
    // The block stays locked until the page is finished, because header and pixels are read
    // directly while drawing; every way out below unlocks it.
    auto* header = dib ? static_cast<BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
    if (!header) return Page_Dib_Not_Locked;
    const char* pixels = DibBitsPointer(header);
    // With COLORONCOLOR, rows and columns dropped when shrinking are simply left out and not
    // merged into their neighbours, which keeps the colours true.
    SetStretchBltMode(printer, COLORONCOLOR);
    const RECT page = ToRect(PrintPageRect(Print_Scale_Percent, Print_Landscape, Print_Offset_X,
                                           Print_Offset_Y, GetDeviceCaps(printer, HORZRES),
                                           GetDeviceCaps(printer, VERTRES)));
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = "Vantrel";
    // StartDoc and EndPage report failure with any result that is not positive.
    if (StartDocA(printer, &document) <= 0) {
        GlobalUnlock(dib);
        return Page_Job_Not_Started;
    }
    StartPage(printer);
    // The page rectangle is also the clipping rectangle, so the picture is scaled to it without a
    // part being cut off.
    StretchDibToRect(printer, page, page, header, pixels);
    if (EndPage(printer) <= 0) {
        AbortDoc(printer);   // a job that cannot end would otherwise stay in the spooler
        GlobalUnlock(dib);
        return Page_Not_Ended;
    }
    EndDoc(printer);
    GlobalUnlock(dib);
    return Page_Printed;
}

// Returns 1 only when StretchDIBits failed; 0 also covers a rectangle with nothing to draw. The
// colour table must lie directly behind the header, as the cast to BITMAPINFO relies on it.
int StretchDibToRect(HDC device, const RECT& destination, const RECT& clip,
                     const BITMAPINFOHEADER* header, const void* bits) {
    const Stretch_Part part = StretchPart(ToPage(destination), ToPage(clip), header->biWidth, header->biHeight);
    if (!part.draw) return 0;
    const int drawn = StretchDIBits(device, part.left, part.top, part.width, part.height, part.sourceX,
                                    part.sourceY, part.sourceWidth, part.sourceHeight, bits,
                                    reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
    return drawn == 0 || drawn == static_cast<int>(GDI_ERROR) ? 1 : 0;
}

int CopyWindowToClipboard(HWND window) {
    // Each handle is made only if the one before it exists, so any failure ends with a null bitmap
    // and the releases below skip what was never obtained.
    HDC windowDc = GetDC(window);
    HDC memory = windowDc ? CreateCompatibleDC(windowDc) : nullptr;
    // The size is the fixed client size of the frame, not the window's current one.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(windowDc, Client_Width, Client_Height) : nullptr;
    bool copied = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, Client_Width, Client_Height, windowDc, 0, 0, SRCCOPY);
        // The bitmap must leave the memory context before the clipboard takes it over.
        SelectObject(memory, old);
        if (OpenClipboard(window)) {
            // Emptying the clipboard also makes this window its owner, which SetClipboardData
            // needs.
            EmptyClipboard();
            copied = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
            CloseClipboard();
        }
        // The clipboard owns the bitmap only once it took it.
        if (!copied) DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    if (windowDc) ReleaseDC(window, windowDc);
    if (copied)
        SxMessageBox(window, "Screen Copied", "SX Message", Sx_Mb_Ok | Sx_Mb_IconInformation);
    else
        MessageBeep(0);
    return 0;
}

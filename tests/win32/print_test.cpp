// The print-out: the Printout Control dialog driven as a user drives it, screen captures and
// packed bitmaps read back pixel by pixel, and a page that cannot start its job. The print and
// the clipboard copy with the frame running are in print_frame_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "print_test_support.h"
#include "resources/resource_ids.h"
#include "shell/client_area.h"
#include "shell/win32/print.h"
#include "shell/print_layout.h"
#include "shell/print_settings.h"
#include "shell/win32/shell.h"
#include "support/dialog_driver.h"

namespace {

// ---- The dialog -------------------------------------------------------------------------------

class PrintoutDialogTest : public testing::Test {
protected:
    static std::string WindowTextOf(HWND window) {
        char text[256] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    // The print settings are globals that outlive a test, so they are reset before the dialog
    // reads them. Clearing the recorder lets a later check for an empty list count only the boxes
    // of the test itself.
    void SetUp() override {
        ResetPrintSettings();
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ResetPrintSettings();
        PumpMessages();
    }
    // The tests pass this member's address to the dialog as its LPARAM, so it has to outlive the
    // dialog. It does: the dialog is a local of the test body, which ends before the fixture is
    // destroyed.
    Printer_Description printer_ = OfficePrinter();
};

// The settings are written before the dialog is opened, because it is the opening that copies them
// into the controls. The scale is left as the reset made it, which the list shows as entry 3, "80
// %".
TEST_F(PrintoutDialogTest, OpensShowingThePrinterTheScalesAndTheSettings) {
    Print_Landscape = 1;
    std::strcpy(Print_Offset_X, "150");
    std::strcpy(Print_Offset_Y, "75");
    std::strcpy(Print_Colour_Count, "256");
    Modal_Dialog dialog("EnterScales", PrintoutControlDlgProc, reinterpret_cast<LPARAM>(&printer_));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(WindowTextOf(window), "Printout Control");
    EXPECT_EQ(ControlText(window, IDC_PRINT_DRIVER), "winspool");
    EXPECT_EQ(ControlText(window, IDC_PRINT_PRINTER), "Office Laser 4");
    EXPECT_EQ(ControlText(window, IDC_PRINT_PORT), "LPT1:");
    // The entries stand in text order, not in order of size: "100 %" comes first because '1' sorts
    // before '3'. An entry number therefore has to be mapped to its percentage and cannot be used
    // as a rank.
    EXPECT_EQ(EntryTexts(window, IDC_PRINT_SCALE_LIST),
              (std::vector<std::string>{"100 %", "30 %", "50 %", "80 %"}));
    EXPECT_EQ(SelectedEntry(window, IDC_PRINT_SCALE_LIST), 3);
    EXPECT_EQ(ControlText(window, IDC_PRINT_SCALE_LABEL), "80 %");
    EXPECT_TRUE(IsChecked(window, IDC_PRINT_LANDSCAPE));
    EXPECT_FALSE(IsChecked(window, IDC_PRINT_PORTRAIT));
    EXPECT_EQ(ControlText(window, IDC_PRINT_OFFSET_X), "150");
    EXPECT_EQ(ControlText(window, IDC_PRINT_OFFSET_Y), "75");
    EXPECT_EQ(ControlText(window, IDC_PRINT_COLOUR_COUNT), "256");
}

TEST_F(PrintoutDialogTest, TheListSelectsTheScaleInForce) {
    const struct {
        int percent, entry;
        const char* text;
    } cases[] = {{100, 0, "100 %"}, {30, 1, "30 %"}, {50, 2, "50 %"}, {80, 3, "80 %"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the percentage is set here. The selected entry, the label and Print_Scale_Text must
        // all follow from it as the dialog opens, which is why each case opens a dialog of its
        // own.
        Print_Scale_Percent = c.percent;
        Print_Landscape = 0;
        Modal_Dialog dialog("EnterScales", PrintoutControlDlgProc, 0);   // no printer: empty texts
        HWND window = dialog.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(SelectedEntry(window, IDC_PRINT_SCALE_LIST), c.entry);
        EXPECT_EQ(ControlText(window, IDC_PRINT_SCALE_LABEL), c.text);
        EXPECT_STREQ(Print_Scale_Text, c.text);
        EXPECT_FALSE(IsChecked(window, IDC_PRINT_LANDSCAPE));
        EXPECT_TRUE(IsChecked(window, IDC_PRINT_PORTRAIT));
        EXPECT_EQ(ControlText(window, IDC_PRINT_PRINTER), "");
    }
}

// The two radio buttons and the scale list write their globals as soon as they are used, so Cancel
// has nothing to undo. The offset edits differ: their text stays in the control until Done.
TEST_F(PrintoutDialogTest, OrientationAndScaleActAtOnceAndSurviveCancel) {
    Modal_Dialog dialog("EnterScales", PrintoutControlDlgProc, reinterpret_cast<LPARAM>(&printer_));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    ASSERT_TRUE(PressButton(window, IDC_PRINT_LANDSCAPE));
    EXPECT_EQ(Print_Landscape, 1);
    EXPECT_TRUE(IsChecked(window, IDC_PRINT_LANDSCAPE));
    EXPECT_FALSE(IsChecked(window, IDC_PRINT_PORTRAIT));
    ASSERT_TRUE(PressButton(window, IDC_PRINT_LANDSCAPE));   // a second click keeps it checked
    EXPECT_TRUE(IsChecked(window, IDC_PRINT_LANDSCAPE));
    ASSERT_TRUE(PressButton(window, IDC_PRINT_PORTRAIT));
    EXPECT_EQ(Print_Landscape, 0);
    EXPECT_FALSE(IsChecked(window, IDC_PRINT_LANDSCAPE));
    EXPECT_TRUE(IsChecked(window, IDC_PRINT_PORTRAIT));
    // Landscape is chosen once more so that the check after Cancel looks for 1, the opposite of
    // what the Portrait click has just stored.
    ASSERT_TRUE(PressButton(window, IDC_PRINT_LANDSCAPE));

    ASSERT_TRUE(SelectEntry(window, IDC_PRINT_SCALE_LIST, 1));
    EXPECT_EQ(Print_Scale_Percent, 30);
    EXPECT_EQ(ControlText(window, IDC_PRINT_SCALE_LABEL), "30 %");
    ASSERT_TRUE(SelectEntry(window, IDC_PRINT_SCALE_LIST, 2));
    EXPECT_EQ(Print_Scale_Percent, 50);
    EXPECT_STREQ(Print_Scale_Text, "50 %");

    // Typed into the control only. After Cancel the global still holds "200", the value it had
    // when the dialog opened.
    SetControlText(window, IDC_PRINT_OFFSET_X, "999");
    ASSERT_TRUE(PressButton(window, IDCANCEL));
    EXPECT_EQ(dialog.Result(), IDCANCEL);
    EXPECT_EQ(Print_Landscape, 1);
    EXPECT_EQ(Print_Scale_Percent, 50);
    EXPECT_STREQ(Print_Offset_X, "200");   // only Done reads the edits
}

// Done copies each edit's text into a buffer of fixed size and cuts what does not fit: an offset
// keeps six characters, so "1234567890" becomes "123456", and the colour count keeps nine, so
// "12345678901" becomes "123456789". Neither cut brings up a message box.
TEST_F(PrintoutDialogTest, DoneReadsTheOffsetsAndTheCountWithinTheirLimits) {
    Modal_Dialog dialog("EnterScales", PrintoutControlDlgProc, reinterpret_cast<LPARAM>(&printer_));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);
    SetControlText(window, IDC_PRINT_OFFSET_X, "1234567890");
    SetControlText(window, IDC_PRINT_OFFSET_Y, "left");
    SetControlText(window, IDC_PRINT_COLOUR_COUNT, "12345678901");
    EXPECT_TRUE(IsEnabled(window, IDC_PRINT_OFFSET_X));
    ASSERT_TRUE(PressButton(window, IDOK));
    EXPECT_EQ(dialog.Result(), IDOK);
    EXPECT_STREQ(Print_Offset_X, "123456");
    EXPECT_STREQ(Print_Offset_Y, "left");   // nothing validated; it prints at 0
    EXPECT_STREQ(Print_Colour_Count, "123456789");
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// ---- Packed bitmaps ---------------------------------------------------------------------------

constexpr COLORREF Known_Colour = RGB(10, 200, 30);

// The colour of pixel (x, y), y counted from the top, of a packed bitmap of 24 or 32 bits.
COLORREF DibPixel(HGLOBAL dib, int x, int y) {
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    const int bytes = header->biBitCount / 8;
    // Rows of a packed bitmap are padded to a multiple of four bytes, so the step from row to row
    // is not simply width times pixel size: 37 pixels of 24 bits take 111 bytes and occupy 112.
    const int64_t row = DibRowBytes(header->biBitCount, header->biWidth);
    // A positive biHeight means that the bottom row is stored first. With a height of 11, y = 0 is
    // stored row 10 and y = 10 is stored row 0.
    const auto* pixel = reinterpret_cast<const unsigned char*>(DibBitsPointer(header)) +
                        (header->biHeight - 1 - y) * row + x * bytes;
    // The bytes of a pixel lie in the order blue, green, red, hence the reversed indices.
    const COLORREF colour = RGB(pixel[2], pixel[1], pixel[0]);
    GlobalUnlock(dib);
    return colour;
}

// A bitmap compatible with the screen, filled with one colour.
HBITMAP FilledBitmap(int width, int height, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    // The bitmap must leave the memory DC before it is handed back: the caller owns it, and
    // reading its bits with GetDIBits requires that it is not selected into a DC.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

TEST(PackedBitmap, ABitmapBecomesAHeaderATableAndItsRows) {
    HBITMAP bitmap = FilledBitmap(37, 11, Known_Colour);
    ASSERT_NE(bitmap, nullptr);
    HGLOBAL dib = BitmapToDib(bitmap, nullptr);
    // The packed bitmap holds its own copy of the pixels, so the source can go before anything is
    // read back.
    DeleteObject(bitmap);
    ASSERT_NE(dib, nullptr);

    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 37);
    EXPECT_EQ(header->biHeight, 11);
    EXPECT_EQ(header->biPlanes, 1);
    EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    HDC screen = GetDC(nullptr);
    // The bitmap was made compatible with the screen, so its expected depth is worked out from the
    // screen's planes and bits per pixel instead of being fixed at one value.
    const int expectedBits = DibBitCountFor(GetDeviceCaps(screen, PLANES), GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(header->biBitCount, expectedBits);
    EXPECT_EQ(DibColourCount(header), DibTableEntries(header->biBitCount, header->biClrUsed));
    EXPECT_EQ(DibPaletteSize(header), DibColourCount(header) * 4);
    EXPECT_EQ(DibBitsPointer(header), reinterpret_cast<char*>(header) + 40 + DibPaletteSize(header));
    const SIZE_T rows = static_cast<SIZE_T>(DibRowBytes(header->biBitCount, 37)) * 11;
    // At least this size, not exactly: GlobalAlloc may round a block up, and GlobalSize reports
    // the rounded size.
    EXPECT_GE(GlobalSize(dib), 40 + DibPaletteSize(header) + rows);
    GlobalUnlock(dib);

    // DibPixel reads colours straight from the pixel bytes, so the comparison is made only at 24
    // bits. The two points are opposite corners, the last stored row and the first.
    if (expectedBits == 24) {
        EXPECT_EQ(DibPixel(dib, 0, 0), Known_Colour);
        EXPECT_EQ(DibPixel(dib, 36, 10), Known_Colour);
    }
    GlobalFree(dib);
}

TEST(PackedBitmap, NothingIsMadeOfNoBitmap) {
    EXPECT_EQ(BitmapToDib(nullptr, nullptr), nullptr);
    // Left and right are both 10, so the width is zero although the height is 40.
    EXPECT_EQ(CopyScreenRect({10, 10, 10, 50}), nullptr);            // empty
    EXPECT_EQ(CopyScreenRect({-500, -500, -100, -100}), nullptr);    // wholly off the display
}

TEST(PackedBitmap, AScreenRectangleIsHeldToTheDisplay) {
    // The rectangle is 60 by 80, but 20 columns and 30 rows lie left of and above the display's
    // origin. What remains runs from (0, 0) to (40, 50).
    HBITMAP bitmap = CopyScreenRect({-20, -30, 40, 50});
    ASSERT_NE(bitmap, nullptr);
    BITMAP shape{};
    ASSERT_TRUE(GetObjectA(bitmap, sizeof shape, &shape));
    EXPECT_EQ(shape.bmWidth, 40);
    EXPECT_EQ(shape.bmHeight, 50);
    DeleteObject(bitmap);
}

TEST(PackedBitmap, TheCapturePaletteKeepsItsCountWithinASystemPalette) {
    // Counts below 1 give one entry and counts above 256 give 256, while 16 is taken as typed.
    // 65536 is a telling case: cut to a 16-bit WORD it would become 0, so the limit has to be
    // applied before the count is narrowed.
    for (const char* typed : {"-5", "0", "65536", "999999999", "16"}) {
        SCOPED_TRACE(typed);
        std::strcpy(Print_Colour_Count, typed);
        HPALETTE palette = CreateCaptureSystemPalette();
        ASSERT_NE(palette, nullptr);
        WORD entries = 0;
        // For a palette GetObject delivers just the number of entries, as a WORD.
        GetObjectA(palette, sizeof entries, &entries);
        EXPECT_EQ(entries, std::string(typed) == "16" ? 16 : (typed[0] == '-' || typed[0] == '0' ? 1 : 256));
        DeleteObject(palette);
    }
    // These tests have no fixture to tidy up after them, so the typed count is put back here for
    // whichever test runs next.
    ResetPrintSettings();
}

// A window of the test filled with one colour, on top of everything.
class Coloured_Window {
public:
    // A capture reads the screen itself, so the window has to be topmost and really painted.
    // DefWindowProcA fills it with the class brush when its background is erased, and WS_POPUP
    // gives it no border, so the client area has exactly the size asked for.
    Coloured_Window(int x, int y, int width, int height, COLORREF colour) {
        brush_ = CreateSolidBrush(colour);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = brush_;
        windowClass.lpszClassName = "PrintTestColoured";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(WS_EX_TOPMOST, "PrintTestColoured", "", WS_POPUP | WS_VISIBLE, x, y, width,
                                  height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        // Painting the window does not mean that the screen shows it yet. The loop waits about 200
        // ms in short steps and keeps handling messages meanwhile.
        for (int i = 0; i < 20; ++i) {
            PumpMessages();
            Sleep(10);
        }
    }
    ~Coloured_Window() {
        // The window goes before its class, since a class cannot be unregistered while a window of
        // it still exists.
        DestroyWindow(window_);
        UnregisterClassA("PrintTestColoured", GetModuleHandleA(nullptr));
        DeleteObject(brush_);
    }
    HWND Window() const { return window_; }

private:
    HBRUSH brush_;
    HWND window_;
};

TEST(ScreenCapture, TheClientAreaIsCapturedAsTheScreenShowsIt) {
    Coloured_Window coloured(60, 40, 120, 80, Known_Colour);
    ASSERT_NE(coloured.Window(), nullptr);
    HGLOBAL dib = CaptureClientToDib(coloured.Window());
    ASSERT_NE(dib, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biWidth, 120);
    EXPECT_EQ(header->biHeight, 80);
    const int bits = header->biBitCount;
    GlobalUnlock(dib);
    ASSERT_EQ(bits, 24) << "the test display is expected to be a true-colour one";
    EXPECT_EQ(DibPixel(dib, 0, 0), Known_Colour);
    EXPECT_EQ(DibPixel(dib, 119, 79), Known_Colour);
    EXPECT_EQ(DibPixel(dib, 60, 40), Known_Colour);

    // Stretched to twice its size on a memory page, clipped to the right half.
    HDC screen = GetDC(nullptr);
    HDC page = CreateCompatibleDC(screen);
    HBITMAP sheet = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(page, sheet);
    // The page starts white, so any pixel the stretch leaves alone can be told from Known_Colour.
    PatBlt(page, 0, 0, 300, 200, WHITENESS);
    // Locked anew, because the pointer from the earlier lock may not be used after the unlock.
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // The target is 240 by 160, twice the captured 120 by 80. The clip starts at x = 130, the
    // middle of the picture, so only columns 130 to 249 are drawn.
    EXPECT_EQ(StretchDibToRect(page, {10, 10, 250, 170}, {130, 0, 300, 200}, header, DibBitsPointer(header)), 0);
    // This clip begins at 260, beyond the picture's right edge at 250. Nothing can be drawn, and
    // that still counts as success.
    EXPECT_EQ(StretchDibToRect(page, {10, 10, 250, 170}, {260, 0, 300, 200}, header, DibBitsPointer(header)), 0);
    GlobalUnlock(dib);
    EXPECT_EQ(GetPixel(page, 200, 100), Known_Colour);
    // Right and bottom edges are exclusive, so (249, 169) is the last pixel of the picture.
    EXPECT_EQ(GetPixel(page, 249, 169), Known_Colour);
    EXPECT_EQ(GetPixel(page, 100, 100), RGB(255, 255, 255));   // left of the clip
    EXPECT_EQ(GetPixel(page, 255, 100), RGB(255, 255, 255));   // right of the picture
    // The sheet is taken out of the DC first, as a bitmap cannot be deleted while it is selected.
    SelectObject(page, old);
    DeleteObject(sheet);
    DeleteDC(page);
    GlobalFree(dib);
}

// ---- Printing without a printer ---------------------------------------------------------------

TEST(PrintPage, APageThatCannotStartItsJobSaysSo) {
    HBITMAP bitmap = FilledBitmap(16, 16, Known_Colour);
    HGLOBAL dib = BitmapToDib(bitmap, nullptr);
    DeleteObject(bitmap);
    ASSERT_NE(dib, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);   // no printer: no print job starts on it
    EXPECT_EQ(PrintDibPage(nullptr, dib, memory), Page_Job_Not_Started);
    // The early return must give back its lock on the block. The block itself stays with the
    // caller, which frees it at the end.
    EXPECT_EQ(GlobalFlags(dib) & GMEM_LOCKCOUNT, 0u);   // unlocked again
    // A null handle cannot be locked, and that is reported by a code of its own, before any job is
    // tried.
    EXPECT_EQ(PrintDibPage(nullptr, nullptr, memory), Page_Dib_Not_Locked);
    DeleteDC(memory);
    GlobalFree(dib);
}

}  // namespace

// measure/win32/mls_windows.h — the MLS measurement tool's windows: the control dialog with its
// "MLS" and "Processing" tabs, the frequency-domain MDI child with its four page tabs, and
// the impulse-response MDI child with its marker, acoustical distance and the LED meter the
// measuring dialogs paint. Win32 header.
#pragma once

#include <windows.h>

// Placement slots.
constexpr int Mls_Impulse_Slot = 33;
constexpr int Mls_Spl_Slot = 34;
constexpr int Mls_Control_Slot = 35;

extern HWND Mls_Control_Tab;     // the tab control inside the control dialog
extern HWND Mls_Control_Page;    // its one page
extern HWND Mls_Spl_Tab;         // the tab control inside the frequency-domain window
extern HWND Mls_Spl_Page;        // its one page
extern int Mls_Spl_Page_Index;   // 0..3, the page last chosen there
extern int Mls_Imp_Size[2];      // client width and height of the impulse-response window
extern int Mls_Spl_Size[2];      // client width - 5 and height - 33 of the frequency-domain window

// A tab page: its template and its procedure. Rows without a procedure create no page.
struct Mls_Page_Entry {
    const char* templateName;
    DLGPROC procedure;
};
extern const Mls_Page_Entry Mls_Control_Pages[2];   // "MLS", "Processing"
extern const Mls_Page_Entry Mls_Spl_Pages[4];       // "SPL + Phase" .. "Overlaped Curves"

INT_PTR CALLBACK MlsControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK MlsSplWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK MlsImpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Create the MDI child at its slot into Mls_Impulse_Window / Mls_Spl_Window; each returns 0.
int OpenMlsImpWindow();
int OpenMlsSplWindow();

// Shows page `index` (0..3) of the frequency-domain window as a click on its tab would;
// nothing while the window is closed.
void SelectMlsSplPage(int index);

// Display curves 20..22 from the current view; repaints the impulse-response window.
void RefreshImpulseDisplay();
// The acoustical-distance box, into a device context of the impulse-response window.
void DrawAcousticDistance(HDC dc);
// Erases `control` at once and gives its device context and client rectangle (null when none).
HDC ErasedControlDc(HWND control, RECT& client);
// Draws `text` at (x, y) on a device context of `window` got for the call; nothing without one.
void DrawTextOnWindow(HWND window, int x, int y, const char* text);
// The two-column LED meter in `control`: `left` and `right` light LED k from 2k on.
void DrawMlsLedMeters(HWND control, float left, float right);

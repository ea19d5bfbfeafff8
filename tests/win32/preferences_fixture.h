// tests/win32/preferences_fixture.h — the frame started on the virtual sound card for the
// System-Wide Preferences and Pen Colours tests, each from the default pens, and what those
// tests read back from the windows and the screen. Shared by their test programs, which are
// kept apart so that each stays well inside its time limit on a busy machine.
#pragma once

#include "frame_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/network.h"
#include "player/player.h"
#include "print_test_support.h"
#include "resources/resource_ids.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/pen_editor.h"
#include "shell/preferences_controls.h"
#include "shell/win32/preferences_window.h"
#include "shell/win32/print.h"
#include "support/dialog_driver.h"
#include "support/virtual_sound_card.h"

inline std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline std::string ListRow(HWND window, int id, int row) {
    char text[Endpoint_Name_Chars] = "";
    SendDlgItemMessageA(window, id, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return text;
}

// What the screen shows at a client point of `window`.
inline COLORREF ScreenPixel(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The bar's own scroll message, as a drag of its thumb sends it.
inline void DragThumb(HWND window, int barId, int position) {
    const HWND bar = GetDlgItem(window, barId);
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
}

inline void Scroll(HWND window, int barId, int code) {
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(window, barId)));
}

inline int BarPosition(HWND window, int barId) { return GetScrollPos(GetDlgItem(window, barId), SB_CTL); }

inline void Repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

// With SORVANTI_SCREENSHOT_DIR set, the frame's client area as it shows now, as a BMP file.
inline void SaveFrameShot(const char* name) {
    const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR");
    if (!dir) return;
    PumpMessages();   // what was drawn last reaches the screen
    Sleep(200);
    PumpMessages();
    const HGLOBAL dib = CaptureClientToDib(Frame_Window);
    if (!dib) return;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    const DWORD bytes = static_cast<DWORD>(GlobalSize(dib));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + header->biSize + DibPaletteSize(header);
    file.bfSize = sizeof file + bytes;
    if (FILE* out = std::fopen((std::string(dir) + "\\" + name).c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(header, 1, bytes, out);
        std::fclose(out);
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
}

class PreferencesWindowTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        card.AddEndpoint(eCapture, L"{cap}.line", L"Line In");
        card.AddEndpoint(eCapture, L"{cap}.spdif", L"S/PDIF In");
        card.AddEndpoint(eRender, L"{ren}.outs", L"Outputs 1-16");
        card.Install();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
        // Without a preferences file the working values are what earlier tests left: start
        // each test from the defaults.
        std::memcpy(Curve_Pens, Pref_Data->Curve_Pens, sizeof Curve_Pens);
        for (int k = 0; k < Pen_Count; ++k) Curve_Select_Flags[k] = k == 1 ? 1 : 0;
        Edit_Pen = {0, 0, 0, 1, 1};
        Preferred_Capture_Device = Preferred_Render_Device = 0;
    }
    void TearDown() override {
        FrameTest::TearDown();
        card.Uninstall();
        CoUninitialize();
    }

    static HWND OpenPreferences() {
        Command(IDM_PREFERENCES);
        PumpMessages();
        return Preferences_Window;
    }

    Virtual_Sound_Card card;
};

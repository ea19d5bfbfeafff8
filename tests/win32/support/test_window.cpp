// tests/win32/support/test_window.cpp — the tests' plain window.
#include "test_window.h"

// Opens a plain visible window for tests and reads a window's title back; the window class is
// registered on the first call and shared by the later ones.
HWND CreateAudioTestWindow(const char* title) {
    static const char* const Class_Name = "Audio_Test_Window";
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = Class_Name;
        RegisterClassA(&wc);
        registered = true;
    }
    HWND window = CreateWindowA(Class_Name, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

std::string WindowTitle(HWND window) {
    char text[256] = "";
    // Titles longer than 255 characters come back cut, and a failed read gives an empty string.
    GetWindowTextA(window, text, sizeof text);
    return text;
}

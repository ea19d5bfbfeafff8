// Entry point of every Win32 test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

// The exit code by which wine-run.sh knows that the machine, not the program, failed: it then
// starts the program again on a fresh display with a Wine server of its own.
constexpr int Display_Unusable_Exit = 75;

// A Wine process that finds no usable display (an X server it cannot reach, or a desktop whose
// explorer has not yet chosen the display driver) falls back, for its whole life, to a driver
// that creates no window: every test would fail at its first window, as no fault of the
// program. A hidden pop-up shows it before any test runs.
bool DisplayTakesWindows() {
    const HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    if (probe == nullptr) return false;
    DestroyWindow(probe);
    return true;
}

// Wine kills a process whose threads have all ended but whose Unix side has not exited within
// a second; on a busy machine that can befall a program that has finished, and the exit code
// dies with it. The code is therefore also written, as the program's last act, to the file
// SORVANTI_EXIT_FILE names, where wine-run.sh reads it.
int Ending(int code) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SORVANTI_EXIT_FILE", path, sizeof path);
    if (length == 0 || length >= sizeof path) return code;
    std::fflush(stdout);
    std::fflush(stderr);
    if (std::FILE* file = std::fopen(path, "wb")) {
        std::fprintf(file, "%d\n", code);
        std::fclose(file);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!DisplayTakesWindows()) {
        std::fprintf(stderr, "no window can be created on this display (error %lu): no test ran\n",
                     GetLastError());
        return Ending(Display_Unusable_Exit);
    }
    return Ending(RUN_ALL_TESTS());
}

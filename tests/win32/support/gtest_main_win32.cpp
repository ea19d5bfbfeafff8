// Entry point of every Win32 test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

// The exit code by which wine-run.sh knows that the machine, not the program, failed: it then
// starts the program again on a fresh display with a Wine server of its own.
constexpr int Display_Unusable_Exit = 75;

// The exit code of a test program that crashed: a failure to wine-run.sh, which reads 75 (above)
// and 137 (a kill by Wine) as something else, and apart from the hang guard's 3.
constexpr int Crash_Exit_Code = 4;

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

// Writes without the C runtime, whose locks and buffers a crashed thread may hold.
void WriteRaw(HANDLE file, const char* text, int length) {
    DWORD written = 0;
    if (file != nullptr && file != INVALID_HANDLE_VALUE && length > 0) WriteFile(file, text, length, &written, nullptr);
}

// Wine kills a process whose threads have all ended but whose Unix side has not exited within
// a second; on a busy machine that can befall a program that has finished, and the exit code
// dies with it. The code is therefore also written, as the program's last act, to the file
// SORVANTI_EXIT_FILE names, where wine-run.sh reads it.
void WriteExitFile(int code) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SORVANTI_EXIT_FILE", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[16];
    WriteRaw(file, text, std::snprintf(text, sizeof text, "%d\n", code));
    CloseHandle(file);
}

int Ending(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    WriteExitFile(code);
    return code;
}

// The test that runs, for a crash's report: kept here as it starts, since gtest's own accessor
// takes a lock that a crashed thread may hold.
std::atomic<const testing::TestInfo*> g_runningTest{nullptr};

class Running_Test_Recorder : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override { g_runningTest.store(&test); }
    void OnTestEnd(const testing::TestInfo&) override { g_runningTest.store(nullptr); }
};

// The C runtime's filter, which turns some exceptions into signals and lets a C++ throw that
// no frame catches come back to std::terminate.
LPTOP_LEVEL_EXCEPTION_FILTER g_runtimeFilter = nullptr;

// A crash in any thread that nothing handles: the program's state is lost, so the report names
// the exception, where it happened and the running test, and the test program ends at once with
// Crash_Exit_Code. Nothing waits for a debugger, on Windows or under Wine.
LONG WINAPI EndCrashedTestProgram(EXCEPTION_POINTERS* crash) {
    if (g_runtimeFilter) {
        const LONG answer = g_runtimeFilter(crash);
        if (answer != EXCEPTION_CONTINUE_SEARCH) return answer;
    }
    // A second thread that crashes meanwhile waits for the first one's report to end the program.
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true)) Sleep(INFINITE);

    const EXCEPTION_RECORD& record = *crash->ExceptionRecord;
    char access[64] = "";
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        std::snprintf(access, sizeof access, " (%s %p)", kind == EXCEPTION_WRITE_FAULT ? "write to" : kind == EXCEPTION_EXECUTE_FAULT ? "execution at" : "read of",
                      reinterpret_cast<void*>(record.ExceptionInformation[1]));
    }
    // The module and the offset into it, the same in every run whatever base the loader chose.
    char where[MAX_PATH + 32] = "";
    HMODULE image = nullptr;
    char path[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(record.ExceptionAddress), &image) &&
        GetModuleFileNameA(image, path, sizeof path)) {
        const char* name = path;
        for (const char* c = path; *c; ++c)
            if (*c == '\\' || *c == '/') name = c + 1;
        std::snprintf(where, sizeof where, " (%s+0x%llx)", name,
                      static_cast<unsigned long long>(static_cast<const char*>(record.ExceptionAddress) -
                                                      reinterpret_cast<const char*>(image)));
    }
    const testing::TestInfo* test = g_runningTest.load();
    char text[1024];
    const int length = std::snprintf(
        text, sizeof text, "Crash in %s%s%s: exception 0x%08lX%s at address %p%s in thread %lu; the test program ends here\n",
        test ? test->test_suite_name() : "no test", test ? "." : "", test ? test->name() : "",
        static_cast<unsigned long>(record.ExceptionCode), access, record.ExceptionAddress, where, GetCurrentThreadId());
    // Both streams: the log of a run shows the crash wherever it keeps each.
    const int shown = length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1;
    WriteRaw(GetStdHandle(STD_OUTPUT_HANDLE), text, shown);
    WriteRaw(GetStdHandle(STD_ERROR_HANDLE), text, shown);
    WriteExitFile(Crash_Exit_Code);
    TerminateProcess(GetCurrentProcess(), Crash_Exit_Code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    g_runtimeFilter = SetUnhandledExceptionFilter(EndCrashedTestProgram);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new Running_Test_Recorder);
    if (!DisplayTakesWindows()) {
        std::fprintf(stderr, "no window can be created on this display (error %lu): no test ran\n",
                     GetLastError());
        return Ending(Display_Unusable_Exit);
    }
    return Ending(RUN_ALL_TESTS());
}

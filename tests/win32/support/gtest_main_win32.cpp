// Entry point of every Win32 test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cxxabi.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "support/program_end.h"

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

int Ending(int code) {
    ClaimTestProgramEnd(code);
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

HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

// " at address A (module+0xOFFSET)": the module and the offset into it are the same in every run,
// whatever base the loader chose.
void DescribeAddress(const void* address, char* text, int size) {
    char module[MAX_PATH + 32] = "";
    char path[MAX_PATH];
    const HMODULE image = ModuleOf(address);
    if (image && GetModuleFileNameA(image, path, sizeof path)) {
        const char* name = path;
        for (const char* c = path; *c; ++c)
            if (*c == '\\' || *c == '/') name = c + 1;
        std::snprintf(module, sizeof module, " (%s+0x%llx)", name,
                      static_cast<unsigned long long>(static_cast<const char*>(address) -
                                                      reinterpret_cast<const char*>(image)));
    }
    std::snprintf(text, size, " at address %p%s", address, module);
}

// Reports the crash of thread `crashed`, once the end is claimed for it: the program's state is
// lost, so the report names the running test, the cause and where it happened, and the test
// program ends at once with Crash_Exit_Code. Nothing waits for a debugger, on Windows or under
// Wine.
[[noreturn]] void ReportCrashAndEnd(const char* cause, const void* address, DWORD crashed) {
    char where[MAX_PATH + 64] = "";
    if (address) DescribeAddress(address, where, sizeof where);
    const testing::TestInfo* test = g_runningTest.load();
    char text[1024];
    const int length = std::snprintf(text, sizeof text, "Crash in %s%s%s: %s%s in thread %lu; the test program ends here\n",
                                     test ? test->test_suite_name() : "no test", test ? "." : "", test ? test->name() : "",
                                     cause, where, crashed);
    WriteToBothStreams(text, length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1);
    EndTestProgramWith(Crash_Exit_Code);
}

// A crash of a thread while it reported one, whose report cannot be trusted to finish. Only what
// a stack overflow leaves room for (see HandOverStackOverflow).
[[noreturn]] void EndOnCrashInReport() {
    static const char text[] = "Crash while the test program reported a crash; the test program ends here\n";
    WriteToBothStreams(text, sizeof text - 1);
    TerminateProcess(GetCurrentProcess(), Crash_Exit_Code);
    ExitProcess(Crash_Exit_Code);
}

// The crash of this thread, whatever its cause. A second thread that crashes meanwhile waits for
// the first one's report to end the program.
[[noreturn]] void EndCrashedTestProgram(const char* cause, const void* address) {
    const DWORD self = GetCurrentThreadId();
    switch (ClaimTestProgramEndForCrash(self, self)) {
    case Crash_Claim::Report: ReportCrashAndEnd(cause, address, self);
    case Crash_Claim::Wait: AwaitClaimedEnd();
    case Crash_Claim::Report_Failed: break;
    }
    EndOnCrashInReport();
}

// A stack overflow, in any thread. The system leaves the overflowed thread only a few kilobytes
// of stack to handle it (Wine about 1.7 KB above a last page that a handler must not touch, and
// SetThreadStackGuarantee enlarges that on Windows only): too little for the unhandled-exception
// filter, which runs at the end of a search through every frame, so that Wine ends the thread in
// silence and the program runs on without it, into a hang guard or an exit code of 0. A vectored
// handler runs first, before the search, and hands the crash to a thread that waits for nothing
// else, with the whole of its own stack for the report.
struct Stack_Overflow {
    const void* address;
    DWORD thread;
};
Stack_Overflow g_overflow{};
HANDLE g_overflowSeen = nullptr;  // set once g_overflow holds the crash
DWORD g_overflowReporter = 0;     // the thread that waits for it, 0 until it runs

DWORD WINAPI ReportStackOverflow(LPVOID) {
    WaitForSingleObject(g_overflowSeen, INFINITE);
    ReportCrashAndEnd("stack overflow", g_overflow.address, g_overflow.thread);
}

// Calls only what a nearly full stack allows: no formatting, no wait with a way out.
LONG WINAPI HandOverStackOverflow(EXCEPTION_POINTERS* crash) {
    if (crash->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW || g_overflowReporter == 0)
        return EXCEPTION_CONTINUE_SEARCH;
    const DWORD self = GetCurrentThreadId();
    switch (ClaimTestProgramEndForCrash(self, g_overflowReporter)) {
    case Crash_Claim::Report:
        g_overflow = {crash->ExceptionRecord->ExceptionAddress, self};
        SetEvent(g_overflowSeen);
        break;
    case Crash_Claim::Wait: break;
    case Crash_Claim::Report_Failed: EndOnCrashInReport();
    }
    for (;;) Sleep(INFINITE);
}

void WatchForStackOverflows() {
    g_overflowSeen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD reporter = 0;
    if (const HANDLE thread = CreateThread(nullptr, 0, ReportStackOverflow, nullptr, 0, &reporter)) CloseHandle(thread);
    g_overflowReporter = reporter;
    AddVectoredExceptionHandler(1, HandOverStackOverflow);
}

// An exception in any thread that nothing handles: an access violation, say.
LONG WINAPI EndTestProgramOnException(EXCEPTION_POINTERS* crash) {
    if (g_runtimeFilter) {
        const LONG answer = g_runtimeFilter(crash);
        if (answer != EXCEPTION_CONTINUE_SEARCH) return answer;
    }
    const EXCEPTION_RECORD& record = *crash->ExceptionRecord;
    char access[64] = "";
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        std::snprintf(access, sizeof access, " (%s %p)", kind == EXCEPTION_WRITE_FAULT ? "write to" : kind == EXCEPTION_EXECUTE_FAULT ? "execution at" : "read of",
                      reinterpret_cast<void*>(record.ExceptionInformation[1]));
    }
    char cause[96];
    std::snprintf(cause, sizeof cause, "exception 0x%08lX%s", static_cast<unsigned long>(record.ExceptionCode), access);
    EndCrashedTestProgram(cause, record.ExceptionAddress);
}

// Where the program called into the runtime that is ending it: the return address in the frame
// below the first run of this thread's frames that `inRuntime` claims, or nullptr where the walk
// finds none.
template <class Claim>
const void* CallerOfRuntime(Claim inRuntime) {
    void* frames[32];
    const int count = RtlCaptureStackBackTrace(0, 32, frames, nullptr);
    int i = 0;
    while (i < count && !inRuntime(frames[i])) ++i;
    while (i < count && inRuntime(frames[i])) ++i;
    return i < count ? frames[i] : nullptr;
}

const void* FunctionOf(const void* address) {
    DWORD64 image = 0;
    const RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(address), &image, nullptr);
    return function ? reinterpret_cast<const void*>(image + function->BeginAddress) : nullptr;
}

// A C++ exception that no frame catches, in any thread: the C++ runtime calls std::terminate in
// the throwing thread before any frame is unwound, the exception still current, and by default
// ends in abort (below), which names neither. The type and what() are read here, before the
// report is begun, so that a what() that itself crashes is reported as that crash.
[[noreturn]] void EndTestProgramOnTerminate() {
    char cause[512];
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = -1;
        char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        const char* name = status == 0 && readable ? readable : type->name();
        std::snprintf(cause, sizeof cause, "uncaught C++ exception %s", name);
        try {
            throw;
        } catch (const std::exception& exception) {
            std::snprintf(cause, sizeof cause, "uncaught C++ exception %s (\"%s\")", name, exception.what());
        } catch (...) {
        }
        std::free(readable);
    } else {
        std::snprintf(cause, sizeof cause, "std::terminate without an exception");
    }
    EndCrashedTestProgram(cause, CallerOfRuntime([](const void* frame) {
                              const void* function = FunctionOf(frame);
                              return function == reinterpret_cast<const void*>(&std::terminate) ||
                                     function == reinterpret_cast<const void*>(&abi::__cxa_throw) ||
                                     function == reinterpret_cast<const void*>(&abi::__cxa_rethrow) ||
                                     function == reinterpret_cast<const void*>(&std::rethrow_exception);
                          }));
}

// abort inside msvcrt itself (its assert's): it raises SIGABRT, whose handler is one for every
// thread, and without one exits with 3, the hang guard's code, having written nothing to either
// stream (it has no _set_abort_behavior to change that). The program's own aborts come to abort
// below instead.
void EndTestProgramOnAbort(int) {
    // raise puts the default back before it calls the handler; a second thread's abort meanwhile
    // must still come here.
    std::signal(SIGABRT, EndTestProgramOnAbort);
    const HMODULE runtime = ModuleOf(__builtin_return_address(0));
    EndCrashedTestProgram("abort", CallerOfRuntime([runtime](const void* frame) { return ModuleOf(frame) == runtime; }));
}

}  // namespace

// abort, in any thread, wherever the program, the C++ runtime or gtest call it: ends here rather
// than in msvcrt's, which ends through SIGABRT's handler above, and whose raise puts the default
// back before it calls the handler, so that a second thread's abort before the handler has set
// itself again would end the program with exit code 3, naming nothing.
extern "C" void abort() { EndCrashedTestProgram("abort", __builtin_return_address(0)); }

// A call of a pure virtual function: of an object under construction or destruction, or of one
// destroyed. The static C++ runtime leaves this symbol undefined (weak), so that without it here
// the call jumps to address 0 and reads as an access violation that names neither cause nor caller.
extern "C" void __cxa_pure_virtual() { EndCrashedTestProgram("pure virtual call", __builtin_return_address(0)); }

int main(int argc, char** argv) {
    WatchForStackOverflows();
    g_runtimeFilter = SetUnhandledExceptionFilter(EndTestProgramOnException);
    std::set_terminate(EndTestProgramOnTerminate);
    std::signal(SIGABRT, EndTestProgramOnAbort);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new Running_Test_Recorder);
    if (!DisplayTakesWindows()) {
        std::fprintf(stderr, "no window can be created on this display (error %lu): no test ran\n",
                     GetLastError());
        return Ending(Display_Unusable_Exit);
    }
    return Ending(RUN_ALL_TESTS());
}

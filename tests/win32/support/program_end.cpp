// tests/win32/support/program_end.cpp — the claim on a test program's end.
#include "support/program_end.h"

#include <atomic>
#include <cstdio>

namespace {

// The thread whose report ends the program (0 until one claims it), and the code it ends with.
std::atomic<DWORD> g_endingThread{0};
// Stored by Claim once it has won, so the value means something only while g_endingThread is not
// 0.
std::atomic<int> g_endingCode{0};

// Claims the end for `thread`; the thread that held it before, 0 where none did.
DWORD Claim(DWORD thread, int exitCode) {
    DWORD holder = 0;
    // The exchange succeeds only from 0. When it fails it loads the present holder into `holder`,
    // which tells the caller who has the claim, and the exit code stays as the first claim set it.
    if (g_endingThread.compare_exchange_strong(holder, thread)) g_endingCode.store(exitCode);
    return holder;
}

}  // namespace

void ClaimTestProgramEnd(int exitCode) {
    const DWORD self = GetCurrentThreadId();
    const DWORD holder = Claim(self, exitCode);
    // A second claim by the same thread passes, with the exit code of its first claim kept.
    if (holder != 0 && holder != self) AwaitClaimedEnd();
}

Crash_Claim ClaimTestProgramEndForCrash(DWORD crashed, DWORD reporter) {
    const DWORD holder = Claim(reporter, Crash_Exit_Code);
    if (holder == 0) return Crash_Claim::Report;
    if (holder != crashed) return Crash_Claim::Wait;
    // The crashed thread holds the claim itself. The crash code there means its crash report was
    // already under way; another code means a bound or main's return was.
    if (g_endingCode.load() == Crash_Exit_Code) return Crash_Claim::Report_Failed;
    g_endingCode.store(Crash_Exit_Code);
    g_endingThread.store(reporter);
    return Crash_Claim::Report;
}

bool TestProgramEndClaimed() { return g_endingThread.load() != 0; }

void AwaitClaimedEnd() {
    Sleep(Claimed_End_Limit_Ms);
    static const char text[] = "The report that ends the test program did not end within 10 s; the test program ends here\n";
    WriteToBothStreams(text, sizeof text - 1);
    EndTestProgramWith(g_endingCode.load());
}

void WriteRaw(HANDLE file, const char* text, int length) {
    DWORD written = 0;
    if (file != nullptr && file != INVALID_HANDLE_VALUE && length > 0) WriteFile(file, text, length, &written, nullptr);
}

void WriteToBothStreams(const char* text, int length) {
    WriteRaw(GetStdHandle(STD_OUTPUT_HANDLE), text, length);
    WriteRaw(GetStdHandle(STD_ERROR_HANDLE), text, length);
}

void WriteExitFile(int code) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SORVANTI_EXIT_FILE", path, sizeof path);
    // 0 means the variable is unset or empty; a length of the buffer size or more means the path
    // did not fit.
    if (length == 0 || length >= sizeof path) return;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[16];
    WriteRaw(file, text, std::snprintf(text, sizeof text, "%d\n", code));
    CloseHandle(file);
}

void EndTestProgramWith(int code) {
    // Written first, because nothing of this process runs after TerminateProcess.
    WriteExitFile(code);
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);
}

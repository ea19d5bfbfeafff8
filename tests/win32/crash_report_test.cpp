// The crash report of every Win32 test program (support/gtest_main_win32.cpp), seen from outside:
// each case crashes a child run of this program on purpose, and the test reads what the child
// wrote and the code it ended with.
#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/hang_guard.h"
#include "support/program_end.h"

// A writer that calls its own Write while it is built, before its derived part exists. Outside
// the unnamed namespace, so that the compiler cannot know every writer and call the derived Write.
struct Crash_Case_Writer {
    Crash_Case_Writer();
    virtual ~Crash_Case_Writer() = default;
    virtual int Write() = 0;
};
Crash_Case_Writer* volatile Crash_Case_Writer_Built = nullptr;
// Not a tail call, so that the report's address, the call's return, lies here.
__attribute__((noinline)) int WriteWithTheWriterBuilt() { return Crash_Case_Writer_Built->Write() + 1; }
Crash_Case_Writer::Crash_Case_Writer() {
    Crash_Case_Writer_Built = this;
    WriteWithTheWriterBuilt();
}
struct Crash_Case_File_Writer : Crash_Case_Writer {
    int Write() override { return 0; }
};

namespace {

// The variable that gives a child run its crash cases: the program's own run has none.
constexpr char Crash_Cases_Variable[] = "SORVANTI_CRASH_CASES";

// Tells the parent which thread is about to crash, past the C runtime's buffers.
void AnnounceCrashingThread() {
    char text[64];
    WriteRaw(GetStdHandle(STD_OUTPUT_HANDLE), text,
             std::snprintf(text, sizeof text, "crashing thread %lu\n", GetCurrentThreadId()));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int RecurseWithoutEnd(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return RecurseWithoutEnd(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

DWORD WINAPI OverflowThread(LPVOID) {
    AnnounceCrashingThread();
    return RecurseWithoutEnd(0);
}

DWORD WINAPI AbortThread(LPVOID) {
    AnnounceCrashingThread();
    std::abort();
}

// abort as msvcrt ends itself (its assert, say): through SIGABRT.
DWORD WINAPI RaiseAbortThread(LPVOID) {
    AnnounceCrashingThread();
    std::raise(SIGABRT);
    return 0;
}

void WaitForever(HANDLE thread) {
    WaitForSingleObject(thread, INFINITE);
}

void StackOverflowOnTheMainThread() {
    AnnounceCrashingThread();
    RecurseWithoutEnd(0);
}

void StackOverflowInASecondThread() { WaitForever(CreateThread(nullptr, 0, OverflowThread, nullptr, 0, nullptr)); }

void PureVirtualCallOnTheMainThread() {
    AnnounceCrashingThread();
    Crash_Case_File_Writer writer;
}

void AbortInASecondThread() { WaitForever(CreateThread(nullptr, 0, AbortThread, nullptr, 0, nullptr)); }

void RuntimeAbortInASecondThread() { WaitForever(CreateThread(nullptr, 0, RaiseAbortThread, nullptr, 0, nullptr)); }

// A bound's report that has claimed the end and waits for the C runtime's stream, which this
// thread holds, while a second thread aborts: the bound's line and code end the program.
void AbortWhileAHangIsReported() {
    _lock_file(stdout);
    Hang_Guard guard("a wait", 1);
    for (const DWORD start = GetTickCount(); !TestProgramEndClaimed() && GetTickCount() - start < 5000;) Sleep(1);
    // The abort comes within the second; the thread never ends.
    WaitForSingleObject(CreateThread(nullptr, 0, AbortThread, nullptr, 0, nullptr), 1000);
    _unlock_file(stdout);
    Sleep(INFINITE);
}

// Four threads let go at once, each to a crash of its own kind.
HANDLE g_letGo = nullptr;
int* volatile Null_Target = nullptr;

DWORD WINAPI AbortWhenLetGo(LPVOID) {
    WaitForSingleObject(g_letGo, INFINITE);
    std::abort();
}
DWORD WINAPI WriteThroughNullWhenLetGo(LPVOID) {
    WaitForSingleObject(g_letGo, INFINITE);
    *Null_Target = 1;
    return 0;
}
DWORD WINAPI OverflowWhenLetGo(LPVOID) {
    WaitForSingleObject(g_letGo, INFINITE);
    return RecurseWithoutEnd(0);
}
DWORD WINAPI CallPureVirtualWhenLetGo(LPVOID) {
    WaitForSingleObject(g_letGo, INFINITE);
    Crash_Case_File_Writer writer;
    return 0;
}

void CrashesInFourThreadsAtOnce() {
    g_letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[4];
    const LPTHREAD_START_ROUTINE crashes[4] = {AbortWhenLetGo, WriteThroughNullWhenLetGo, OverflowWhenLetGo,
                                               CallPureVirtualWhenLetGo};
    for (int i = 0; i < 4; ++i) threads[i] = CreateThread(nullptr, 0, crashes[i], nullptr, 0, nullptr);
    SetEvent(g_letGo);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
}

struct Crash_Case {
    const char* name;
    void (*crash)();
    int exitCode;
    // The one line's causes, any of them; none: the line is a bound's, `bound`.
    std::vector<std::string> causes;
    const char* bound;
    const void* function;  // where the reported address lies; nullptr: anywhere
    bool returnAddress;    // the address is a call's return, just past the call
};

const std::vector<Crash_Case>& CrashCases() {
    static const std::vector<Crash_Case> cases = {
        {"StackOverflowOnTheMainThread", StackOverflowOnTheMainThread, 4, {"stack overflow"}, nullptr,
         reinterpret_cast<const void*>(&RecurseWithoutEnd), false},
        {"StackOverflowInASecondThread", StackOverflowInASecondThread, 4, {"stack overflow"}, nullptr,
         reinterpret_cast<const void*>(&RecurseWithoutEnd), false},
        {"PureVirtualCallOnTheMainThread", PureVirtualCallOnTheMainThread, 4, {"pure virtual call"}, nullptr,
         reinterpret_cast<const void*>(&WriteWithTheWriterBuilt), true},
        {"AbortInASecondThread", AbortInASecondThread, 4, {"abort"}, nullptr,
         reinterpret_cast<const void*>(&AbortThread), true},
        {"RuntimeAbortInASecondThread", RuntimeAbortInASecondThread, 4, {"abort"}, nullptr,
         reinterpret_cast<const void*>(&RaiseAbortThread), true},
        {"AbortWhileAHangIsReported", AbortWhileAHangIsReported, 3, {}, "a wait did not end within 0 s", nullptr, false},
        {"CrashesInFourThreadsAtOnce", CrashesInFourThreadsAtOnce, 4,
         {"abort", "exception 0xC0000005 (write to 0000000000000000)", "stack overflow", "pure virtual call"}, nullptr,
         nullptr, false},
    };
    return cases;
}

class Crashing : public testing::Test {
public:
    explicit Crashing(void (*crash)()) : crash_(crash) {}
    void TestBody() override {
        crash_();
        ADD_FAILURE() << "the crash returned";
    }

private:
    void (*crash_)();
};

[[maybe_unused]] const bool Crash_Cases_Registered = [] {
    if (GetEnvironmentVariableA(Crash_Cases_Variable, nullptr, 0) == 0) return false;
    for (const Crash_Case& c : CrashCases())
        testing::RegisterTest("Crashing", c.name, nullptr, nullptr, __FILE__, __LINE__,
                              [crash = c.crash]() -> testing::Test* { return new Crashing(crash); });
    return true;
}();

struct Child_Run {
    bool ended = false;
    DWORD exitCode = 0;
    std::string out, err, exitFile;
};

std::string TakeFile(const std::string& path) {
    std::string text;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char block[4096];
        DWORD got = 0;
        while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
        CloseHandle(file);
    }
    DeleteFileA(path.c_str());
    return text;
}

HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string ThisProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

// Runs the case `name` in a child of this program, with files of its own for its two streams
// and its exit file, which the environment it inherits names.
Child_Run RunCrashCase(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string base = std::string(folder) + "crash_case_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    const std::string outPath = base + ".out", errPath = base + ".err", exitPath = base + ".exit";
    DeleteFileA(exitPath.c_str());
    const HANDLE out = InheritableFile(outPath), err = InheritableFile(errPath);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::string program = ThisProgram();
    std::string command = "\"" + program + "\" --gtest_filter=Crashing." + name;
    char ownExitFile[MAX_PATH];
    const DWORD ownLength = GetEnvironmentVariableA("SORVANTI_EXIT_FILE", ownExitFile, sizeof ownExitFile);
    SetEnvironmentVariableA("SORVANTI_EXIT_FILE", exitPath.c_str());
    SetEnvironmentVariableA(Crash_Cases_Variable, "1");
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(Crash_Cases_Variable, nullptr);
    SetEnvironmentVariableA("SORVANTI_EXIT_FILE", ownLength > 0 && ownLength < sizeof ownExitFile ? ownExitFile : nullptr);
    CloseHandle(out);
    CloseHandle(err);
    Child_Run run;
    if (started) {
        run.ended = WaitForSingleObject(child.hProcess, Hang_Guard_Ms) == WAIT_OBJECT_0;
        if (!run.ended) {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, INFINITE);
        }
        GetExitCodeProcess(child.hProcess, &run.exitCode);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    run.out = TakeFile(outPath);
    run.err = TakeFile(errPath);
    run.exitFile = TakeFile(exitPath);
    return run;
}

std::vector<std::string> LinesBeginningWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // The C runtime's text mode ends a line the hang guard writes with "\r\n".
        const size_t length = end > at && text[end - 1] == '\r' ? end - 1 - at : end - at;
        if (text.compare(at, prefix.size(), prefix) == 0) lines.push_back(text.substr(at, length));
        at = end + 1;
    }
    return lines;
}

const void* FunctionOf(const void* address) {
    DWORD64 image = 0;
    const RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(address), &image, nullptr);
    return function ? reinterpret_cast<const void*>(image + function->BeginAddress) : nullptr;
}

// Checks the rest of a crash's line, after "CAUSE": " at address A (MODULE+0xOFFSET) in thread N;
// the test program ends here", with MODULE this program, OFFSET in the case's function and N the
// thread the child announced.
void ExpectAddressAndThread(const Crash_Case& c, const std::string& rest, const std::string& out) {
    void* address = nullptr;
    char module[MAX_PATH] = "";
    unsigned long long offset = 0;
    unsigned long thread = 0;
    int used = 0;
    const int read = std::sscanf(rest.c_str(), " at address %p (%259[^+]+0x%llx) in thread %lu; the test program ends here%n",
                                 &address, module, &offset, &thread, &used);
    ASSERT_EQ(read, 4) << rest;
    EXPECT_EQ(static_cast<size_t>(used), rest.size()) << rest;
    const std::string program = ThisProgram();
    EXPECT_EQ(module, program.substr(program.find_last_of("\\/") + 1)) << rest;
    if (c.function) {
        const char* image = reinterpret_cast<const char*>(GetModuleHandleA(nullptr));
        EXPECT_EQ(FunctionOf(image + offset - (c.returnAddress ? 1 : 0)), FunctionOf(c.function))
            << "the function of the reported address, +0x" << std::hex << offset;
    }
    const std::vector<std::string> announced = LinesBeginningWith(out, "crashing thread ");
    if (!announced.empty()) {
        EXPECT_EQ(announced[0], "crashing thread " + std::to_string(thread)) << rest;
    }
}

// Every crash, in the main thread or another, ends its program at once with one line on each
// stream that names the test, the cause and where; a second crash while a report is written
// (a bound's, or a crash's) neither adds a line nor changes the exit code.
TEST(CrashReport, EachCrashEndsItsProgramWithOneLineNamingIt) {
    for (const Crash_Case& c : CrashCases()) {
        SCOPED_TRACE(c.name);
        const Child_Run run = RunCrashCase(c.name);
        ASSERT_TRUE(run.ended) << "the child did not end within " << Hang_Guard_Ms / 1000 << " s";
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(c.exitCode)) << run.out << run.err;
        const std::string test = "Crashing." + std::string(c.name) + ": ";
        const char* ending = c.bound ? "Failure in " : "Crash in ";
        for (const std::string* stream : {&run.out, &run.err}) {
            const std::vector<std::string> lines = LinesBeginningWith(*stream, ending);
            ASSERT_EQ(lines.size(), 1u) << *stream;
            EXPECT_EQ(LinesBeginningWith(*stream, c.bound ? "Crash in " : "Failure in ").size(), 0u) << *stream;
            ASSERT_EQ(lines[0].compare(0, std::string(ending).size() + test.size(), ending + test), 0) << lines[0];
            const std::string said = lines[0].substr(std::string(ending).size() + test.size());
            if (c.bound) {
                EXPECT_EQ(said, std::string(c.bound) + "; the test program ends here");
                continue;
            }
            const std::string* cause = nullptr;
            for (const std::string& named : c.causes)
                if (said.compare(0, named.size() + 4, named + " at ") == 0) cause = &named;
            ASSERT_NE(cause, nullptr) << lines[0];
            ExpectAddressAndThread(c, said.substr(cause->size()), run.out);
        }
        if (!c.bound) {
            EXPECT_EQ(run.exitFile, "4\n");
        }
        if (HasFailure()) return;
    }
}

}  // namespace

// tests/win32/support/hang_guard.cpp — the bounds of the tests' waits on the program.
#include "hang_guard.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string RunningTestName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("no test");
}

}  // namespace

void EndHungTestProgram(const std::string& what, DWORD ms) {
    // Both streams: the log of a run shows the failure wherever it keeps each.
    const std::string text = "Failure in " + RunningTestName() + ": " + what + " did not end within " +
                             std::to_string(ms / 1000) + " s; the test program ends here\n";
    std::fputs(text.c_str(), stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), Hang_Exit_Code);
    ExitProcess(Hang_Exit_Code);
}

struct Hang_Guard::Watch {
    std::string what;
    DWORD ms;
    HANDLE disarmed;   // set by the guard's end
    HANDLE thread;
};

DWORD WINAPI Hang_Guard::WatchProc(LPVOID parameter) {
    auto* watch = static_cast<Watch*>(parameter);
    if (WaitForSingleObject(watch->disarmed, watch->ms) == WAIT_TIMEOUT) EndHungTestProgram(watch->what, watch->ms);
    return 0;
}

Hang_Guard::Hang_Guard(std::string what, DWORD ms) : watch_(new Watch{std::move(what), ms, nullptr, nullptr}) {
    watch_->disarmed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watch_->thread = CreateThread(nullptr, 0, WatchProc, watch_, 0, nullptr);
}

Hang_Guard::~Hang_Guard() {
    SetEvent(watch_->disarmed);
    WaitForSingleObject(watch_->thread, INFINITE);
    CloseHandle(watch_->thread);
    CloseHandle(watch_->disarmed);
    delete watch_;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void PumpUntilOrEnd(const std::function<bool()>& done, const std::string& what, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) EndHungTestProgram(what, ms);
        PumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

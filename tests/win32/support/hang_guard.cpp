// tests/win32/support/hang_guard.cpp — the bounds of the tests' waits on the program.
#include "hang_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "support/program_end.h"

namespace {

// The test framework gives null when no test is running, for example when a bound passes outside a
// test body, and the text then says "no test".
std::string RunningTestName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("no test");
}

// Atomic because a guard's own thread reads it while another thread may be setting or clearing it.
std::atomic<Stuck_Look> g_stuckLook{nullptr};

}  // namespace

[[noreturn]] void EndTestProgram(const std::string& what, const std::string& why) {
    ClaimTestProgramEnd(Hang_Exit_Code);
    // Both streams: the log of a run shows the failure wherever it keeps each.
    const std::string text = "Failure in " + RunningTestName() + ": " + what + " " + why + "; the test program ends here\n";
    std::fputs(text.c_str(), stdout);
    std::fputs(text.c_str(), stderr);
    // TerminateProcess does not flush the C streams, so text still buffered here would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), Hang_Exit_Code);
    ExitProcess(Hang_Exit_Code);
}

void EndHungTestProgram(const std::string& what, DWORD ms) {
    EndTestProgram(what, "did not end within " + std::to_string(ms / 1000) + " s");
}

void SetStuckLook(Stuck_Look look) { g_stuckLook.store(look); }

void Stuck_Card_Watch::Look(const std::string& what) {
    // Loaded once, so the pointer tested is the one called even if SetStuckLook clears it in
    // between.
    const Stuck_Look look = g_stuckLook.load();
    const bool stuck = look && look();
    // Only the change from moving to stuck starts the second, and one look that finds the clock
    // free starts it over. Stuck at 100 and 150 ms, free at 200 and stuck again at 250, the wait
    // ends no sooner than 1250.
    if (stuck && !stuck_) since_ = GetTickCount();
    stuck_ = stuck;
    if (stuck_ && GetTickCount() - since_ >= 1000)
        EndTestProgram(what, "can no longer end: every audio thread waits for something nothing due on the card brings");
}

struct Hang_Guard::Watch {
    std::string what;
    DWORD ms;
    HANDLE disarmed;   // set by the guard's end
    HANDLE thread;
};

DWORD WINAPI Hang_Guard::WatchProc(LPVOID parameter) {
    auto* watch = static_cast<Watch*>(parameter);
    const DWORD start = GetTickCount();
    Stuck_Card_Watch stuck;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        // Checked before the subtraction below, which is unsigned and would wrap to a huge wait
        // past the bound.
        if (elapsed >= watch->ms) EndHungTestProgram(watch->what, watch->ms);
        // Waits at most 50 ms so that the stuck look is repeated, and less near the bound: at
        // 29,980 of 30,000 ms it waits 20.
        if (WaitForSingleObject(watch->disarmed, std::min<DWORD>(watch->ms - elapsed, 50)) == WAIT_OBJECT_0) return 0;
        stuck.Look(watch->what);
    }
}

Hang_Guard::Hang_Guard(std::string what, DWORD ms) : watch_(new Watch{std::move(what), ms, nullptr, nullptr}) {
    // Created before the thread, which waits on it at once.
    watch_->disarmed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watch_->thread = CreateThread(nullptr, 0, WatchProc, watch_, 0, nullptr);
}

Hang_Guard::~Hang_Guard() {
    SetEvent(watch_->disarmed);
    // The thread reads the watch until it returns, so the handles and the watch may go only after
    // this wait.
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

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        PumpMessages();
        // With no handles to wait for, this returns on a message or after 2 ms, so a condition met
        // without any message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return true;
}

void PumpUntilOrEnd(const std::function<bool()>& done, const std::string& what, DWORD ms) {
    Stuck_Card_Watch stuck;
    if (!PumpUntil(
            [&] {
                // Asked first, so a condition that already holds is never reported as stuck.
                if (done()) return true;
                stuck.Look(what);
                return false;
            },
            ms))
        EndHungTestProgram(what, ms);
}

void PumpMessagesFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Pumped before the time is checked, so even 0 milliseconds empties the queue once.
        PumpMessages();
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

DWORD JoinThreadPumping(HANDLE thread, const std::string& what, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    Stuck_Card_Watch stuck;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs) EndHungTestProgram(what, deadlineMs);
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, std::min<DWORD>(deadlineMs - elapsed, 50), QS_ALLINPUT);
        // Only the thread's end gives this value; a message or the timeout goes on to pump and
        // look again.
        if (woke == WAIT_OBJECT_0) break;
        PumpMessages();
        stuck.Look(what);
    }
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    // The handle is used up here, so the caller must not close it or wait on it again.
    CloseHandle(thread);
    return code;
}

void JoinHelperThread(HANDLE thread, const std::string& what, DWORD quietMs) {
    // The handle is closed exactly once on either path. The pumping join starts its own bound, so
    // the whole wait can last quietMs plus Hang_Guard_Ms.
    if (WaitForSingleObject(thread, quietMs) == WAIT_OBJECT_0)
        CloseHandle(thread);
    else
        JoinThreadPumping(thread, what);
}

// tests/win32/support/hang_guard.h — deadlines for the Win32 tests' waits on the program.
//
// A test that waits for a program thread to end, or calls into the program where the call
// returns only once the program's own waits are over, must fail when the program never gets
// there, and fail soon: a wait that never ends is a fault like any other. Each such wait has a
// bound of wall time, Hang_Guard_Ms (30 s) unless the wait names its own: far beyond what any
// such wait takes on a machine busy with a second test run (the audio threads' waits run on the
// virtual sound card's clock and take no wall time of their own; the longest wait on the wall
// clock is the frame's, up to 3 s for the engine workers at its end), and half the 60 s within
// which scripts/faults.sh wants every run with a fault in to fail. A wait whose end the card can
// no longer bring (Stuck_Card_Watch) ends the test program sooner, once the card has stood stuck
// for a second of wall time. Past a bound the thread or call is still inside the program, with
// the test's objects in use, so the test program cannot go on: it says what did not end and exits
// with Hang_Exit_Code.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

constexpr DWORD Hang_Guard_Ms = 30000;

// The exit code of a test program ended by a bound; wine-run.sh passes it on as a failure.
constexpr int Hang_Exit_Code = 3;

// Prints "<what> <why>" as a failure of the running test, on both output streams, and ends the
// test program with Hang_Exit_Code; callable from any thread.
[[noreturn]] void EndTestProgram(const std::string& what, const std::string& why);

// Prints "<what> did not end within N s" as a failure of the running test and ends the test
// program with Hang_Exit_Code.
[[noreturn]] void EndHungTestProgram(const std::string& what, DWORD ms);

// Watches, across the looks of one wait, whether the clock that drives the audio threads (the
// virtual sound card's, while one is installed) can no longer move because every audio thread
// waits for something nothing due brings: a wait that depends on the program then never ends,
// and the test program ends, naming `what`, instead of at its bound. The clock must have stood so
// for a second of wall time (a thread woken by an event set outside the seam counts as waiting
// until it runs).
class Stuck_Card_Watch {
public:
    void Look(const std::string& what);

private:
    DWORD since_ = 0;
    bool stuck_ = false;
};
// Whether the clock of the audio threads stands stuck: installed by the virtual sound card while
// it is installed (nullptr: no such clock, never stuck).
using Stuck_Look = bool (*)();
void SetStuckLook(Stuck_Look look);

// Arms a bound on whatever the creating thread does until the guard is destroyed: a call into
// the program that blocks (a run of the measurement pair, a button whose command runs one).
class Hang_Guard {
public:
    Hang_Guard(std::string what, DWORD ms = Hang_Guard_Ms);
    ~Hang_Guard();
    Hang_Guard(const Hang_Guard&) = delete;
    Hang_Guard& operator=(const Hang_Guard&) = delete;

private:
    struct Watch;
    static DWORD WINAPI WatchProc(LPVOID watch);
    Watch* watch_;
};

// Hands every queued message of this thread to its window: the tests' one message pump.
void PumpMessages();

// Waits until `done()` holds, pumping this thread's messages (the program's threads may send
// them), looking every few milliseconds; false when it did not hold within `limitMs`.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs);
// The same, where a condition that does not hold within `ms`, or that a stuck card can no longer
// bring, ends the test program, naming `what`.
void PumpUntilOrEnd(const std::function<bool()>& done, const std::string& what, DWORD ms = Hang_Guard_Ms);
// Pumps this thread's messages for `milliseconds`.
void PumpMessagesFor(DWORD milliseconds);
// Waits for `thread`, pumping (a stream thread sets window titles with SetWindowText, which waits
// for the window's own thread), and returns its exit code. A thread that has not ended within
// `deadlineMs`, or whose end the audio threads' clock can no longer bring (Stuck_Card_Watch),
// ends the test program, naming `what`.
DWORD JoinThreadPumping(HANDLE thread, const std::string& what, DWORD deadlineMs = Hang_Guard_Ms);
// Joins a test's helper thread (a dialog's, an answerer's) as the object that runs it ends,
// however the test ends, and closes it. It waits `quietMs` without pumping, so that the messages
// queued for this thread meanwhile stay queued, as the test expects where it looks before it
// pumps; a thread still running then is joined as JoinThreadPumping joins it (it may wait for
// this thread's messages), and one that does not end ends the test program: the thread would go
// on using the test's objects.
void JoinHelperThread(HANDLE thread, const std::string& what, DWORD quietMs);

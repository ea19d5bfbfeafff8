// tests/win32/support/program_end.h — the one end of a test program: a crash (the report of
// gtest_main_win32.cpp), a bound (hang_guard.cpp) or main's own return once the tests have run.
//
// Each claims the end before it reports. The first claim holds: a thread that claims after it
// waits for that end instead of writing a second report or ending the program with another exit
// code, so that a crash in a second thread while the first is reported neither changes the exit
// code nor cuts the first report short.
#pragma once

#include <windows.h>

// The exit code of a test program that crashed: a failure to wine-run.sh, which reads 75 (a
// display that takes no window) and 137 (a kill by Wine) as something else, and apart from the
// hang guard's 3.
constexpr int Crash_Exit_Code = 4;

// How long a thread that finds the end claimed waits for it. A report takes milliseconds; one
// still running past this is held by a lock of the thread it reports on, and the waiting thread
// ends the program itself with the claimed exit code.
constexpr DWORD Claimed_End_Limit_Ms = 10000;

// Claims the end for the report of a bound or main's return, which ends the program with
// `exitCode`: returns once this thread holds the claim, and never returns where another thread
// holds it.
void ClaimTestProgramEnd(int exitCode);

enum class Crash_Claim {
    Report,        // the reporting thread holds the claim: report the crash and end
    Wait,          // another thread's report ends the program: wait for it (AwaitClaimedEnd)
    Report_Failed  // the crashed thread crashed again while it reported: end at once
};
// Claims the end for the crash of `crashed`, which `reporter` reports with Crash_Exit_Code
// (`crashed` itself, or the thread that reports a stack overflow for it). A crash takes over the
// claim of its own thread's report of a bound or main's return, which cannot finish.
Crash_Claim ClaimTestProgramEndForCrash(DWORD crashed, DWORD reporter);

// Whether a report has claimed the end: for the harness's own test, which holds one back.
bool TestProgramEndClaimed();

// Waits for the claimed end; past Claimed_End_Limit_Ms, says so and ends the program itself.
[[noreturn]] void AwaitClaimedEnd();

// Writes without the C runtime, whose locks and buffers a crashed thread may hold.
void WriteRaw(HANDLE file, const char* text, int length);
// Writes `text` to both standard streams, so that the log of a run shows it wherever it keeps each.
void WriteToBothStreams(const char* text, int length);

// Writes the exit code as the program's last act to the file SORVANTI_EXIT_FILE names, where
// wine-run.sh reads it: Wine kills a process whose threads have all ended but whose Unix side has
// not exited within a second, which on a busy machine can befall a program that has finished,
// and the exit code dies with it.
void WriteExitFile(int code);

// Ends the test program with `code` at once, the exit file written.
[[noreturn]] void EndTestProgramWith(int code);

// tests/native/scope_guard.h — a step that runs however a test's scope ends.
//
// An ASSERT_* that fails returns from the function it is in. A test that started a thread must
// still stop it and join it on that path: a std::thread destroyed while joinable ends the whole
// test program (std::terminate), and a thread left running goes on using the test's objects
// after they are gone, into the tests after it. So such a test arms a guard, right where it
// starts its threads, whose step stops and joins them unless the test has done so itself. Shared
// by the native and the Win32 tests.
#pragma once

#include <utility>

template <class Step>
class Scope_Guard {
public:
    explicit Scope_Guard(Step step) : step_(std::move(step)) {}
    ~Scope_Guard() { Run(); }
    Scope_Guard(const Scope_Guard&) = delete;
    Scope_Guard& operator=(const Scope_Guard&) = delete;

    // Runs the step now, where the test's own path reaches it; it runs once.
    void Run() {
        if (!armed_) return;
        armed_ = false;
        step_();
    }

private:
    Step step_;
    bool armed_ = true;
};

#include "engine/worker_handover.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "scope_guard.h"
#include "store/store.h"

namespace {

// An auto-reset event with a time-out, standing in for the Win32 one.
struct TestEvent {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    bool expired = false;
    int timeoutMs = 5000;
    int waitsBegun = 0;                 // waits the worker has entered so far
    std::condition_variable waitBegun;
    void Set() {
        std::lock_guard<std::mutex> lock(m);
        signalled = true;
        cv.notify_one();
    }
    static bool Wait(void* self) {
        auto* e = static_cast<TestEvent*>(self);
        std::unique_lock<std::mutex> lock(e->m);
        ++e->waitsBegun;
        e->waitBegun.notify_all();
        if (!e->cv.wait_for(lock, std::chrono::milliseconds(e->timeoutMs),
                            [&] { return e->signalled || e->expired; }) ||
            !e->signalled)
            return false;
        e->signalled = false;
        return true;
    }
    // Ends the current and every later wait as a time-out would.
    void Expire() {
        std::lock_guard<std::mutex> lock(m);
        expired = true;
        cv.notify_one();
    }
    // Returns once the worker has entered its nth wait: everything it does before (its last
    // block, its look at Engine_Running) is behind it.
    void AwaitWaitsBegun(int n) {
        std::unique_lock<std::mutex> lock(m);
        waitBegun.wait(lock, [&] { return waitsBegun >= n; });
    }
};

int g_blocksDone = 0;
int g_sharedResult = 0;
void CountBlock() {
    ++g_blocksDone;
    g_sharedResult = 1000 + g_blocksDone;  // data the producer must see with the flag
}

struct HandoverTest : testing::Test {
    void SetUp() override {
        g_blocksDone = 0;
        Engine_Running.store(1);
        for (auto& alive : Worker_Alive) alive.store(0);
    }
    void TearDown() override { Engine_Running.store(0); }
};

TEST_F(HandoverTest, ProducerSeesEveryBlockAndTheWorkerLeavesAfterStop) {
    TestEvent event;
    Worker_Alive[Spectrum_Bank1].store(1);
    int exitCode = -1;
    std::thread worker([&] { exitCode = RunWorkerLoop(Spectrum_Bank1, TestEvent::Wait, &event, CountBlock); });
    // A failed check stops the worker as a Stop and its wait's time-out would, and joins it.
    Scope_Guard joined([&] {
        if (!worker.joinable()) return;
        Engine_Running.store(0);
        event.Expire();
        worker.join();
    });
    const int workers[1] = {Spectrum_Bank1};
    for (int block = 1; block <= 200; ++block) {
        Spectrum_Bank1_Busy.store(1);
        event.Set();
        ASSERT_TRUE(SpinUntilWorkersDone(workers, 1));
        ASSERT_EQ(g_sharedResult, 1000 + block);
    }
    // Stop only once the worker waits again: stopped earlier, it could see the Stop right
    // after block 200 and leave without taking the block handed over below.
    event.AwaitWaitsBegun(201);
    Engine_Running.store(0);
    Spectrum_Bank1_Busy.store(1);
    event.Set();
    worker.join();
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(g_blocksDone, 201);
    EXPECT_EQ(Worker_Alive[Spectrum_Bank1].load(), 0);
}

TEST_F(HandoverTest, WorkerNeverWokenLeavesWithItsCodeAndTheSpinDoesNotHang) {
    struct Case { int worker; int code; };
    for (const Case c : {Case{Spectrum_Bank1, 3}, Case{Spectrum_Bank2, 4}, Case{Convolve_Bank1, 1},
                         Case{Convolve_Bank2, 1}}) {
        TestEvent event;
        event.timeoutMs = 50;
        Worker_Alive[c.worker].store(1);
        const int code = RunWorkerLoop(c.worker, TestEvent::Wait, &event, CountBlock);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Worker_Alive[c.worker].load(), 0);
        // A later hand-over to the worker that has left is abandoned at once.
        WorkerBusyFlag(c.worker).store(1);
        const int workers[1] = {c.worker};
        EXPECT_FALSE(SpinUntilWorkersDone(workers, 1));
    }
    EXPECT_EQ(g_blocksDone, 0);
}

TEST_F(HandoverTest, StopEndsTheProducersSpin) {
    Worker_Alive[Convolve_Bank1].store(1);
    Worker_Alive[Convolve_Bank2].store(1);
    Convolve_Bank1_Busy.store(0);
    Convolve_Bank2_Busy.store(1);  // a worker that never answers
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Engine_Running.store(0);
    });
    const int workers[2] = {Convolve_Bank1, Convolve_Bank2};
    EXPECT_FALSE(SpinUntilWorkersDone(workers, 2));
    stopper.join();
    Convolve_Bank2_Busy.store(0);
}

TEST_F(HandoverTest, BlockLimitEndsTheWorkerWithCode1) {
    // Every wait succeeds at once: the loop runs to its block limit.
    Worker_Alive[Spectrum_Bank2].store(1);
    auto always = [](void*) { return true; };
    auto nothing = [] {};
    EXPECT_EQ(RunWorkerLoop(Spectrum_Bank2, always, nullptr, nothing), 1);
    EXPECT_EQ(Spectrum_Bank2_Busy.load(), 0);
}

TEST_F(HandoverTest, WorkersAreQuietOnlyWhenEveryThreadOfTheRunHasLeft) {
    EXPECT_TRUE(EngineWorkersQuiet()) << "no worker started";
    EXPECT_TRUE(WaitUntilEngineWorkersQuiet(0));
    // A worker of the stopped run that was woken for one more block.
    TestEvent event;
    Worker_Alive[Convolve_Bank2].store(1);
    Convolve_Bank2_Busy.store(1);
    event.Set();
    Engine_Running.store(0);
    EXPECT_FALSE(EngineWorkersQuiet());
    EXPECT_FALSE(WaitUntilEngineWorkersQuiet(20)) << "nothing has run the block yet";
    int exitCode = -1;
    std::thread worker([&] { exitCode = RunWorkerLoop(Convolve_Bank2, TestEvent::Wait, &event, CountBlock); });
    EXPECT_TRUE(WaitUntilEngineWorkersQuiet(10000));
    EXPECT_EQ(g_blocksDone, 1) << "quiet only after the block it was woken for";
    EXPECT_EQ(Convolve_Bank2_Busy.load(), 0);
    worker.join();
    EXPECT_EQ(exitCode, 1);
}

TEST_F(HandoverTest, AnIdleWorkerOfAStoppedRunIsQuietOnceItsWaitRunsOut) {
    TestEvent event;
    Worker_Alive[Spectrum_Bank2].store(1);
    std::thread worker([&] { RunWorkerLoop(Spectrum_Bank2, TestEvent::Wait, &event, CountBlock); });
    event.AwaitWaitsBegun(1);
    Engine_Running.store(0);
    EXPECT_FALSE(EngineWorkersQuiet()) << "it could still be woken";
    event.Expire();
    EXPECT_TRUE(WaitUntilEngineWorkersQuiet(10000));
    worker.join();
    EXPECT_EQ(g_blocksDone, 0);
}

}  // namespace

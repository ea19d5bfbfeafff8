#include "engine/worker_handover.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "store/store.h"

namespace {

// An auto-reset event with a time-out, standing in for the Win32 one.
struct TestEvent {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    int timeoutMs = 5000;
    void Set() {
        std::lock_guard<std::mutex> lock(m);
        signalled = true;
        cv.notify_one();
    }
    static bool Wait(void* self) {
        auto* e = static_cast<TestEvent*>(self);
        std::unique_lock<std::mutex> lock(e->m);
        if (!e->cv.wait_for(lock, std::chrono::milliseconds(e->timeoutMs), [&] { return e->signalled; }))
            return false;
        e->signalled = false;
        return true;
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
    const int workers[1] = {Spectrum_Bank1};
    for (int block = 1; block <= 200; ++block) {
        Spectrum_Bank1_Busy.store(1);
        event.Set();
        ASSERT_TRUE(SpinUntilWorkersDone(workers, 1));
        ASSERT_EQ(g_sharedResult, 1000 + block);
    }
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

}  // namespace

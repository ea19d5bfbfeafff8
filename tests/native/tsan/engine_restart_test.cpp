// The engine's hand-over and stages under ThreadSanitizer, as a user's quickest Stop and Play
// would drive them: four worker threads and a producer, a run stopped while an input-spectrum
// block is half done, and the next Play at once. Built with -fsanitize=thread: any write of
// the stopped run that meets the new run's zeroing or blocks fails the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/real_transform.h"
#include "engine/worker_handover.h"
#include "engine_fixture.h"
#include "scope_guard.h"

namespace {

constexpr int B = 512;

// An auto-reset event standing in for the Win32 one. Its wait runs out when the test says so
// (a slow machine must not end a worker in the middle of a run), or after a minute.
struct Event {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    bool expired = false;
    void Set() {
        std::lock_guard<std::mutex> lock(m);
        signalled = true;
        cv.notify_one();
    }
    void Expire() {
        std::lock_guard<std::mutex> lock(m);
        expired = true;
        cv.notify_one();
    }
    static bool Wait(void* self) {
        auto* e = static_cast<Event*>(self);
        std::unique_lock<std::mutex> lock(e->m);
        e->cv.wait_for(lock, std::chrono::minutes(1), [&] { return e->signalled || e->expired; });
        if (!e->signalled) return false;
        e->signalled = false;
        return true;
    }
};

// Holds input-spectrum bank 1 half-way through one chosen block until released.
struct HalfWayGate {
    std::mutex m;
    std::condition_variable cv;
    int holdAtBlock = -1;
    int blocksSeen = 0;
    bool held = false;
    bool released = false;
    void PassOrHold() {
        std::unique_lock<std::mutex> lock(m);
        if (blocksSeen++ != holdAtBlock) return;
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    }
    bool AwaitHeld() {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::minutes(1), [&] { return held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }
};

EngineTables* g_tables;
HalfWayGate* g_gate;

void Spectrum1() {
    EngineTables& t = *g_tables;
    RunInputSpectrumBank(Spectrum_Bank1_Ports, 2, t.blockPtrs, t.history, t.b, t.fft.arrays());
    g_gate->PassOrHold();
    RunInputSpectrumBank(Spectrum_Bank1_Ports + 2, 3, t.blockPtrs, t.history, t.b, t.fft.arrays());
}
void Spectrum2() {
    EngineTables& t = *g_tables;
    RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, t.blockPtrs, t.history, t.b, t.fft.arrays());
}
void Convolve1() { RunConvolutionBank(1, g_tables->Tables(), g_tables->settings, B, g_tables->fft.arrays()); }
void Convolve2() { RunConvolutionBank(2, g_tables->Tables(), g_tables->settings, B, g_tables->fft.arrays()); }

// One Play: its four workers, each with the event made for it, started the way Play starts
// them (counted alive before the thread exists).
struct PlayRun {
    Event events[Engine_Worker_Count];
    std::thread threads[Engine_Worker_Count];
    void Start() {
        static void (*const work[Engine_Worker_Count])() = {Convolve1, Convolve2, Spectrum1, Spectrum2};
        for (int w = 0; w < Engine_Worker_Count; ++w) {
            WorkerBusyFlag(w).store(0, std::memory_order_relaxed);
            Worker_Alive[w].fetch_add(1, std::memory_order_acq_rel);
            threads[w] = std::thread(RunWorkerLoop, w, Event::Wait, &events[w], work[w]);
        }
    }
    bool Wake(const int* workers, int count) {
        for (int i = 0; i < count; ++i) WorkerBusyFlag(workers[i]).store(1, std::memory_order_release);
        for (int i = 0; i < count; ++i) events[workers[i]].Set();
        return SpinUntilWorkersDone(workers, count);
    }
    // Every idle worker's wait runs out, as it would a second after Stop.
    void ExpireWaits() {
        for (Event& e : events) e.Expire();
    }
    void Join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
};

const int Both_Spectra[2] = {Spectrum_Bank1, Spectrum_Bank2};
const int Both_Banks[2] = {Convolve_Bank1, Convolve_Bank2};

// The capture thread's part: a block of input, the spectra, the banks, then the render
// thread's copy of the render block. Ends at Stop or after `blocks` blocks.
void Produce(PlayRun& run, const std::vector<std::vector<float>>& inputs, int blocks,
             std::vector<int32_t>* rendered) {
    EngineTables& t = *g_tables;
    for (int block = 0; block < blocks && Engine_Running.load() == 1; ++block) {
        for (int port = 1; port <= 9; ++port) t.SetInput(port, inputs[port].data() + size_t(block % 8) * B);
        if (!run.Wake(Both_Spectra, 2) || !run.Wake(Both_Banks, 2)) return;
        if (rendered) rendered->insert(rendered->end(), t.render.begin(), t.render.begin() + 16 * B);
    }
}

// What Play clears before its workers start.
void ZeroForPlay(EngineTables& t) {
    for (auto& slot : t.slots) std::fill(slot.begin(), slot.end(), 0.0f);
    for (auto& acc : t.accumulators) std::fill(acc.begin(), acc.end(), 0.0f);
    for (auto& tail : t.tails) std::fill(tail.begin(), tail.end(), 0.0f);
    std::fill(t.delayLines.begin(), t.delayLines.end(), 0);
    std::fill(t.render.begin(), t.render.end(), 0);
}

void Route(EngineTables& t) {
    const int routes[][2] = {{1, 1}, {3, 2}, {9, 5}, {2, 8}, {4, 9}, {5, 10}, {8, 16}, {6, 12}};
    for (const auto& r : routes) {
        t.routing[r[0] - 1][r[1] - 1] = 1;
        auto taps = RandomSignal(8 * B, 100 + r[1], 0.05f);
        t.SetKernel(r[1], taps);
    }
    t.settings.outputLayout = 1;   // both banks run each block at the same time
}

TEST(EngineRestart, StopHalfWayThroughABlockAndPlayAtOnceMeetNothingOfTheStoppedRun) {
    EngineTables t(B);
    BuildTransformTables(t.fft.arrays());   // start-up, before any thread
    Route(t);
    std::vector<std::vector<float>> inputs(10);
    for (int port = 1; port <= 9; ++port) inputs[port] = RandomSignal(size_t(8) * B, port, 20000.0f);
    HalfWayGate gate;
    gate.holdAtBlock = 3;
    g_tables = &t;
    g_gate = &gate;
    for (auto& alive : Worker_Alive) alive.store(0);

    // A failed check stops both runs, lets a held block go on, lets every idle worker's wait
    // run out and joins every worker.
    PlayRun first, second;
    Scope_Guard joined([&] {
        Engine_Running.store(0);
        gate.Release();
        first.ExpireWaits();
        second.ExpireWaits();
        first.Join();
        second.Join();
    });

    // First Play: blocks run until input-spectrum bank 1 is half-way through block 3.
    Engine_Running.store(1);
    first.Start();
    std::thread producer([&] { Produce(first, inputs, 1000, nullptr); });
    const bool held = gate.AwaitHeld();
    Engine_Running.store(0);   // Stop
    producer.join();           // its spin gave up at the Stop
    if (!held) gate.Release();
    ASSERT_TRUE(held) << "the run never reached block 3";
    EXPECT_FALSE(EngineWorkersQuiet()) << "bank 1 is inside a block";
    first.ExpireWaits();

    // Play at once: its timer looks until the stopped run is quiet, while bank 1 finishes. Bank 1
    // goes on only after the first look, so that look meets the run still busy however late
    // either thread gets the processor.
    std::atomic<bool> lookedOnce{false};
    std::thread releaser([&] {
        while (!lookedOnce.load()) std::this_thread::yield();
        gate.Release();
    });
    int looks = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!EngineWorkersQuiet() && std::chrono::steady_clock::now() < giveUp) {
        ++looks;
        lookedOnce.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lookedOnce.store(true);   // a run found quiet at once still lets its releaser go
    releaser.join();
    ASSERT_TRUE(EngineWorkersQuiet());
    EXPECT_GT(looks, 0);

    ZeroForPlay(t);
    Engine_Running.store(1);
    second.Start();
    constexpr int Blocks = 6;
    std::vector<int32_t> rendered;
    std::thread producer2([&] { Produce(second, inputs, Blocks, &rendered); });
    producer2.join();
    Engine_Running.store(0);
    second.ExpireWaits();
    EXPECT_TRUE(WaitUntilEngineWorkersQuiet(30000));
    first.Join();
    second.Join();

    // The second run equals the same blocks on one thread from a fresh start.
    EngineTables reference(B);
    Route(reference);
    std::vector<int32_t> expected;
    for (int block = 0; block < Blocks; ++block) {
        for (int port = 1; port <= 9; ++port) reference.SetInput(port, inputs[port].data() + size_t(block % 8) * B);
        reference.RunBlock();
        expected.insert(expected.end(), reference.render.begin(), reference.render.begin() + 16 * B);
    }
    ASSERT_EQ(rendered.size(), expected.size());
    EXPECT_TRUE(rendered == expected);
}

}  // namespace

namespace {

// The workers transform their blocks while the UI thread makes the program's largest
// transform (the measurement's) and the kernel builder's: with the tables built at start-up
// nobody writes them, whatever the sizes meet.
TEST(EngineRestart, TransformsOfEverySizeOnFourThreadsAndTheUiThreadShareTheTables) {
    FftWork fft;
    BuildTransformTables(fft.arrays());
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < Engine_Worker_Count; ++w) {
        workers.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            for (int m = 512; m <= 4096; m *= 2) {
                std::vector<float> block = RandomSignal(size_t(2 * m + 2), unsigned(w * 10 + m));
                RealForwardTransform(block.data(), m, fft.arrays());
                RealInverseTransform(block.data(), m, fft.arrays());
            }
        });
    }
    go.store(true);
    std::vector<float> largest = RandomSignal(size_t(Largest_Transform_Floats), 7);
    ComplexFft(Largest_Transform_Floats, -1, largest.data(), fft.ip.data(), fft.w.data());
    std::vector<float> kernel = RandomSignal(size_t(2 * 16384 + 2), 8);
    RealInverseTransform(kernel.data(), 16384, fft.arrays());
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(4 * fft.ip[0], Largest_Transform_Floats);
}

}  // namespace

// engine/worker_handover.cpp — worker loop and producer spin.
#include "engine/worker_handover.h"

#include <chrono>
#include <thread>

#include <emmintrin.h>

#include "engine/engine.h"

std::atomic<int> Worker_Alive[Engine_Worker_Count];

std::atomic<int>& WorkerBusyFlag(int worker) {
    switch (worker) {
    case Convolve_Bank1: return Convolve_Bank1_Busy;
    case Convolve_Bank2: return Convolve_Bank2_Busy;
    case Spectrum_Bank1: return Spectrum_Bank1_Busy;
    default: return Spectrum_Bank2_Busy;
    }
}

int WorkerExitCode(int worker) {
    return worker == Spectrum_Bank1 ? 3 : worker == Spectrum_Bank2 ? 4 : 1;
}

int RunWorkerLoop(int worker, bool (*wait)(void* context), void* context, void (*work)()) {
    std::atomic<int>& busy = WorkerBusyFlag(worker);
    int code = WorkerExitCode(worker);
    for (long blocks = 0;;) {
        if (!wait(context)) break;
        work();
        busy.store(0, std::memory_order_release);  // publishes every write of the block
        if (Engine_Running.load(std::memory_order_acquire) == 0) break;
        if (++blocks >= Worker_Block_Limit) {
            code = 1;
            break;
        }
    }
    Worker_Alive[worker].fetch_sub(1, std::memory_order_release);
    return code;
}

int WorkersAnswer(const int* workers, int count) {
    bool done = true;
    for (int i = 0; i < count; ++i) {
        if (WorkerBusyFlag(workers[i]).load(std::memory_order_acquire) == 0) continue;
        done = false;
        // A worker that left after finishing this block cleared its flag first: look again.
        if (Worker_Alive[workers[i]].load(std::memory_order_acquire) <= 0 &&
            WorkerBusyFlag(workers[i]).load(std::memory_order_acquire) != 0)
            return 0;
    }
    if (done) return 1;
    return Engine_Running.load(std::memory_order_acquire) == 0 ? 0 : -1;
}

bool SpinUntilWorkersDone(const int* workers, int count) {
    int answer;
    // Tells the processor this is a wait: the sibling hyper-thread (often a worker) gets the
    // core's resources, and leaving the loop costs no mis-speculated flag loads.
    while ((answer = WorkersAnswer(workers, count)) < 0) _mm_pause();
    return answer == 1;
}

bool EngineWorkersQuiet() {
    // A thread lowers its count as its very last act, after its last block, and nothing
    // wakes a thread that has left: so the acquire load also makes every write of the
    // stopped run visible to the caller.
    for (int worker = 0; worker < Engine_Worker_Count; ++worker)
        if (Worker_Alive[worker].load(std::memory_order_acquire) > 0) return false;
    return true;
}

bool WaitUntilEngineWorkersQuiet(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!EngineWorkersQuiet()) {
        if (std::chrono::steady_clock::now() >= deadline) return EngineWorkersQuiet();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

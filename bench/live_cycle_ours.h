// bench/live_cycle_ours.h — the capture thread's block cycle rebuilt from the pure code, timed
// block by block: shared by the native live-cycle benchmark and the Win32 one that times the
// program's own threads on the virtual sound card beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Live_Cycle_Spread {
    double median = 0.0, p999 = 0.0, worst = 0.0;
};
// The median, 99.9th percentile and worst of `times` (sorts it; all zero for none).
Live_Cycle_Spread SummariseTimes(std::vector<double>& times);

struct Live_Cycle_Stats : Live_Cycle_Spread {
    Live_Cycle_Spread wake, notice;  // over both stages of a block
    Live_Cycle_Spread engine;        // the workers' own work: the longer worker of each stage, both stages
    bool ran = true;                 // false: a block was abandoned (a worker gone): no figure holds
};

// The 16 outputs' filters of the cycle: 8B random taps each, decaying.
std::vector<std::vector<float>> LiveCycleTaps(int blockFrames);
// Distinct 12-channel 24-bit capture packets of B frames, used in turn.
std::vector<std::vector<uint8_t>> LiveCyclePackets(int blockFrames);

// The capture thread's whole work for one block, `blocks` times after a short warm-up: the
// packet converted with peaks and bass feeds, both engine stages through the real hand-over with
// four worker threads of its own, 16 outputs staged, the queue append and the output peaks.
// Seconds per block; wake is from the producer's signal to the later worker's start, notice from
// the later worker's end to the producer seeing it, engine the longer worker's work per stage.
// How the producer and its workers meet. By default (null) on threads and events of the cycle's
// own; a benchmark can hand them over to the program's seam instead, so that the same pure cycle
// pays the same hand-over costs as the program's threads.
struct Live_Cycle_Handover {
    // The loop on a thread of its own; false when the thread could not be started, and then the
    // worker is counted gone (Worker_Alive lowered) so that no stage waits for it.
    std::function<bool(int worker, std::function<void()> loop)> startWorker;
    std::function<void()> joinWorkers;                            // once every loop has returned
    std::function<bool(int worker)> wait;                         // false: Worker_Wait_Ms passed
    std::function<void(int worker)> wake;
    std::function<bool(const int* workers, int count)> spin;      // as SpinUntilWorkersDone
    // After each block, where the program's producer waits for its device's next period: what
    // the producer does from one of these to the next is then one block, as a capture period is.
    // The render's part of a block (taking it out of the queue) is no part of it: with a
    // hand-over the queue is emptied by its indexes instead.
    std::function<void()> betweenBlocks;
};
struct EngineTables;
// `tables`: the engine's blocks for B to run on, made by the caller (null: tables of its own): a
// benchmark that times the cycle several times can keep one run's blocks until the next has
// its own, so that the system puts other pages under them.
Live_Cycle_Stats TimeLiveCycle(int blockFrames, const std::vector<std::vector<float>>& taps,
                               const std::vector<std::vector<uint8_t>>& packets, int blocks,
                               const Live_Cycle_Handover* handover = nullptr, EngineTables* tables = nullptr);

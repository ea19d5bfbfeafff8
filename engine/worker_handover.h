// engine/worker_handover.h — the hand-over between a producer and the engine's four workers:
// per worker an auto-reset event (engine/win32/workers.h) and a busy flag (engine/engine.h), plus a
// count of the worker's live threads so that a producer never waits for a worker that has
// already left. Pure: no <windows.h>; the wait itself comes in as a function.
#pragma once

#include <atomic>

// The four workers, in the order Play starts them.
enum Engine_Worker { Convolve_Bank1 = 0, Convolve_Bank2 = 1, Spectrum_Bank1 = 2, Spectrum_Bank2 = 3 };
constexpr int Engine_Worker_Count = 4;

constexpr int Worker_Wait_Ms = 1000;            // a worker leaves after this long without work
constexpr long Worker_Block_Limit = 10000000;   // and after this many blocks

// Threads of each worker that have been started and not yet left; the starter raises it
// before the thread exists, the thread lowers it on its way out.
extern std::atomic<int> Worker_Alive[Engine_Worker_Count];

// Busy flag and exit code of a worker (3 and 4 for the spectrum banks, 1 for the others).
std::atomic<int>& WorkerBusyFlag(int worker);
int WorkerExitCode(int worker);

// The worker's loop. `wait` waits for the worker's wake-up for at most Worker_Wait_Ms and
// says whether it came; `work` does one block. Returns the thread's exit code; lowers
// Worker_Alive[worker] on every way out.
int RunWorkerLoop(int worker, bool (*wait)(void* context), void* context, void (*work)());

// Producer side, after the caller has set the workers' busy flags to 1 and signalled their
// events: spins without sleeping until every listed worker's flag is 0 (acquire). Returns
// false when the block is abandoned: Engine_Running went to 0, or a listed worker has no
// live thread left to answer.
bool SpinUntilWorkersDone(const int* workers, int count);
// One look of that spin: 1 when every listed worker is done, 0 when the block is abandoned,
// -1 while it must go on.
int WorkersAnswer(const int* workers, int count);

// True when no worker thread of the last run is inside a block or can still enter one: every
// thread ever counted alive has left. Until then a stopped worker may still be finishing the
// block it was woken for, or be woken for one more, writing the histories, accumulators,
// tails, delay lines and render block that the next Play zeroes. Does not wait: Play asks
// it from a timer, since the UI thread has to keep pumping messages meanwhile.
bool EngineWorkersQuiet();

// Waits (sleeping briefly between looks) until EngineWorkersQuiet() or until timeoutMs have
// passed, and returns EngineWorkersQuiet(). For tests and for shutdown, before the buffers
// the workers write are released. After a Stop every worker leaves within Worker_Wait_Ms
// plus one block.
bool WaitUntilEngineWorkersQuiet(int timeoutMs);

// engine/win32/workers.cpp — the four engine worker threads: thin loops around the pure stages.
#include "engine/win32/workers.h"

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "platform/audio_devices.h"
#include "shell/preferences.h"

HANDLE Spectrum_Bank1_Event;
HANDLE Spectrum_Bank2_Event;
HANDLE Convolve_Bank1_Event;
HANDLE Convolve_Bank2_Event;

namespace {

HANDLE* EventOf(int worker) {
    switch (worker) {
    case Convolve_Bank1: return &Convolve_Bank1_Event;
    case Convolve_Bank2: return &Convolve_Bank2_Event;
    case Spectrum_Bank1: return &Spectrum_Bank1_Event;
    default: return &Spectrum_Bank2_Event;
    }
}

bool WaitForWakeUp(void* event) {
    return AudioThreadCalls().wait(static_cast<HANDLE>(event), Worker_Wait_Ms) == WAIT_OBJECT_0;
}

// The producer's spin: the workers it woke, by the answer of one look.
struct Woken_Workers {
    const int* workers;
    int count;
};

int LookAtWorkers(const void* woken) {
    const auto* w = static_cast<const Woken_Workers*>(woken);
    return WorkersAnswer(w->workers, w->count);
}

void ConvolveBank(int bank) {
    const float kzrGain = pr_file ? Live_KZR_Gain(pr_file).load(std::memory_order_relaxed) : 0.0f;
    ConvolveOutputBankWork(bank, Output_Layout, Bass_Mode, kzrGain);
}
void ConvolveBank1() { ConvolveBank(1); }
void ConvolveBank2() { ConvolveBank(2); }

// StartEngineWorkers counts a worker as alive before its thread exists (so that no producer
// can find it missing in between) and tells the thread so through this parameter; a thread
// started any other way counts itself.
char Registered_Start;

// Each thread keeps the event that was created for it, even when a later Play replaces the
// global handle while this thread is still waiting out its time-out.
DWORD RunWorker(int worker, void (*work)(), LPVOID param) {
    if (param != &Registered_Start) Worker_Alive[worker].fetch_add(1, std::memory_order_acq_rel);
    return DWORD(RunWorkerLoop(worker, WaitForWakeUp, *EventOf(worker), work));
}

}  // namespace

DWORD WINAPI InputSpectrumBank1Thread(LPVOID p) { return RunWorker(Spectrum_Bank1, InputSpectrumBank1Work, p); }
DWORD WINAPI InputSpectrumBank2Thread(LPVOID p) { return RunWorker(Spectrum_Bank2, InputSpectrumBank2Work, p); }
DWORD WINAPI ConvolveOutputBank1Thread(LPVOID p) { return RunWorker(Convolve_Bank1, ConvolveBank1, p); }
DWORD WINAPI ConvolveOutputBank2Thread(LPVOID p) { return RunWorker(Convolve_Bank2, ConvolveBank2, p); }

int StartEngineWorkers(LPVOID) {
    LPTHREAD_START_ROUTINE routines[Engine_Worker_Count] = {
        ConvolveOutputBank1Thread, ConvolveOutputBank2Thread, InputSpectrumBank1Thread,
        InputSpectrumBank2Thread};
    int started = 0;
    for (int worker = 0; worker < Engine_Worker_Count; ++worker) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!event) continue;
        *EventOf(worker) = event;
        WorkerBusyFlag(worker).store(0, std::memory_order_relaxed);
        Worker_Alive[worker].fetch_add(1, std::memory_order_acq_rel);
        HANDLE thread = AudioThreadCalls().createThread(routines[worker], &Registered_Start);
        if (!thread) {
            Worker_Alive[worker].fetch_sub(1, std::memory_order_acq_rel);
            continue;
        }
        CloseHandle(thread);  // the thread runs on; nobody waits for it
        ++started;
    }
    return started;
}

bool WakeEngineWorkers(const int* workers, int count) {
    for (int i = 0; i < count; ++i) WorkerBusyFlag(workers[i]).store(1, std::memory_order_release);
    const Audio_Thread_Calls& calls = AudioThreadCalls();
    for (int i = 0; i < count; ++i) calls.setEvent(*EventOf(workers[i]));
    const Woken_Workers woken{workers, count};
    return calls.spin(LookAtWorkers, &woken) == 1;
}

bool RunEngineBlock(int outputLayout) {
    static const int bothSpectra[2] = {Spectrum_Bank1, Spectrum_Bank2};
    static const int bothBanks[2] = {Convolve_Bank1, Convolve_Bank2};
    const int spectra = outputLayout == 0 ? 1 : 2;
    const int banks = outputLayout == 1 ? 2 : 1;
    if (!WakeEngineWorkers(bothSpectra, spectra)) return false;
    return WakeEngineWorkers(bothBanks, banks);
}

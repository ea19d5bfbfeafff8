// engine/win32/workers.h — the engine's four worker threads and their wake-up events (Win32).
#pragma once

#include <windows.h>

#include "engine/worker_handover.h"

extern HANDLE Spectrum_Bank1_Event;
extern HANDLE Spectrum_Bank2_Event;
extern HANDLE Convolve_Bank1_Event;
extern HANDLE Convolve_Bank2_Event;

// Thread routines of the four workers. The parameter is not used for work (a thread started
// directly with CreateThread works as well; StartEngineWorkers is preferred since it counts
// the worker alive before the thread exists).
DWORD WINAPI InputSpectrumBank1Thread(LPVOID);
DWORD WINAPI InputSpectrumBank2Thread(LPVOID);
DWORD WINAPI ConvolveOutputBank1Thread(LPVOID);
DWORD WINAPI ConvolveOutputBank2Thread(LPVOID);

// Play: for each worker in the order convolution bank 1, convolution bank 2, input-spectrum
// bank 1, input-spectrum bank 2, a new auto-reset event (not signalled) and a new thread at
// default priority. Engine_Running must already be 1. Returns the number of workers started.
// Nothing joins the threads: each leaves by itself. `dialog` (the starting dialog) is not used.
int StartEngineWorkers(LPVOID dialog);

// Producer: wakes the listed workers (their flags to 1, then their events) and spins until
// they are done. False when the block was abandoned (STOP, or a worker that has left).
bool WakeEngineWorkers(const int* workers, int count);

// The banks a producer wakes for one block in an output layout: spectrum banks, then
// convolution banks. False when the block was abandoned.
bool RunEngineBlock(int outputLayout);

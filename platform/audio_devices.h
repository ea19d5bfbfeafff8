// platform/audio_devices.h — the one way the program reaches the audio platform. The program
// gets the system's device enumerator and thread calls; a test installs its own (the virtual
// sound card), which pace the streams and time the audio threads' waits on one clock.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

// Where every stream and every endpoint listing gets its enumerator: CoCreateInstance of
// the system's MMDeviceEnumerator (CLSCTX_ALL), or the installed factory's enumerator.
HRESULT CreateAudioDeviceEnumerator(IMMDeviceEnumerator** enumerator);

using Audio_Enumerator_Factory = HRESULT (*)(IMMDeviceEnumerator** enumerator);
// Installs `factory` (nullptr: the system's enumerator again); returns the previous one.
Audio_Enumerator_Factory SetAudioEnumeratorFactory(Audio_Enumerator_Factory factory);

// The thread-level calls of the audio threads besides COM: the stream threads, the measurement
// threads and the engine's workers. Every timed wait of those threads, every event that ends
// one, every clock they read and their creation go through here: the program gets the system's
// calls, and the virtual sound card of the tests runs them all on its own clock, so that a test
// measures each wait in the time the card's streams keep.
struct Audio_Thread_Calls {
    HANDLE (*createDeviceEvent)();                 // auto-reset, unsignalled, unnamed
    HANDLE (*joinProAudio)(DWORD* taskIndex);      // AvSetMmThreadCharacteristicsA("Pro Audio")
    BOOL (*leaveProAudio)(HANDLE task);            // AvRevertMmThreadCharacteristics
    HRESULT (*enableDwmMmcss)(BOOL enable);        // DwmEnableMMCSS
    // CreateThread of an audio thread (default stack and attributes, running at once).
    HANDLE (*createThread)(LPTHREAD_START_ROUTINE entry, LPVOID parameter);
    // Called by the thread that creates the threads of a run (playback, a measurement) once it
    // has created them all, or given up. The system's does nothing; the virtual sound card counts
    // the creator among the audio threads until then, so that no wait of a thread created first
    // runs out before the last one exists.
    void (*threadsCreated)();
    // WaitForSingleObject of an audio thread: a partner's ready signal, a start gate, the device's
    // period, a worker's wake-up.
    DWORD (*wait)(HANDLE object, DWORD milliseconds);
    // SetEvent of an event an audio thread waits for: a stream's ready signal, the first block's
    // event, a worker's wake-up.
    BOOL (*setEvent)(HANDLE event);
    // The producer's wait for its workers, which has no time-out: calls look(context) until it
    // returns 0 or more, and returns that.
    int (*spin)(int (*look)(const void* context), const void* context);
    // QueryPerformanceCounter of an audio thread: the measurement threads' readings at their
    // first packets (their lag moves the capture before its analysis), the live and WAV timings.
    BOOL (*queryCounter)(LARGE_INTEGER* counter);
    // Called by an audio thread before a call that waits for the UI thread (a window title): the
    // thread makes no more of the calls above. The system's does nothing.
    void (*leaveAudioWork)();
};
const Audio_Thread_Calls& AudioThreadCalls();
// Installs `calls` (nullptr: the system's calls again). The table must outlive its use.
void SetAudioThreadCalls(const Audio_Thread_Calls* calls);
// The system's calls, for a replacement that fails only some of them.
const Audio_Thread_Calls& SystemAudioThreadCalls();

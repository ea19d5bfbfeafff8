// platform/audio_devices.cpp — the system's audio platform behind the seam.
#include "platform/audio_devices.h"

#include <atomic>

#include <avrt.h>
#include <emmintrin.h>
#include <dwmapi.h>

namespace {

// Reaches Windows for the device enumerator and for the audio threads' calls through two atomic
// pointers that can be swapped at run time. A null factory means the system's enumerator, whereas
// the call table pointer starts at the system's table and returns to it on null, so
// AudioThreadCalls can dereference it unchecked.
HRESULT CreateSystemEnumerator(IMMDeviceEnumerator** enumerator) {
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator));
}

HANDLE CreateSystemDeviceEvent() { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }

HANDLE JoinSystemProAudio(DWORD* taskIndex) {
    return AvSetMmThreadCharacteristicsA("Pro Audio", taskIndex);
}

BOOL LeaveSystemProAudio(HANDLE task) { return AvRevertMmThreadCharacteristics(task); }

HRESULT EnableSystemDwmMmcss(BOOL enable) { return DwmEnableMMCSS(enable); }

HANDLE CreateSystemThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    return CreateThread(nullptr, 0, entry, parameter, 0, nullptr);
}

void SystemThreadsCreated() {}

DWORD WaitSystem(HANDLE object, DWORD milliseconds) { return WaitForSingleObject(object, milliseconds); }

BOOL SetSystemEvent(HANDLE event) { return SetEvent(event); }

// A negative answer means not yet: answers of -1, -1, 3 pause twice and return 3.
int SpinSystem(int (*look)(const void* context), const void* context) {
    int answer;
    // Tells the processor this is a wait: the sibling hyper-thread (often a worker) gets the
    // core's resources, and leaving the loop costs no mis-speculated loads.
    while ((answer = look(context)) < 0) _mm_pause();
    return answer;
}

BOOL QuerySystemCounter(LARGE_INTEGER* counter) { return QueryPerformanceCounter(counter); }

void LeaveSystemAudioWork() {}

// The entries follow the member order of Audio_Thread_Calls. LeaveSystemProAudio and
// SetSystemEvent share a signature, as do the two empty functions, so swapping either pair would
// still compile.
const Audio_Thread_Calls System_Calls = {CreateSystemDeviceEvent, JoinSystemProAudio,   LeaveSystemProAudio,
                                         EnableSystemDwmMmcss,    CreateSystemThread,   SystemThreadsCreated,
                                         WaitSystem,              SetSystemEvent,       SpinSystem,
                                         QuerySystemCounter,      LeaveSystemAudioWork};

// Installed by tests before the threads that use them start; read by those threads.
std::atomic<Audio_Enumerator_Factory> g_factory{nullptr};
std::atomic<const Audio_Thread_Calls*> g_calls{&System_Calls};

}  // namespace

HRESULT CreateAudioDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    // Read once, so the null test and the call use the same pointer even if another thread
    // installs a factory in between.
    const Audio_Enumerator_Factory factory = g_factory.load();
    return factory ? factory(enumerator) : CreateSystemEnumerator(enumerator);
}

Audio_Enumerator_Factory SetAudioEnumeratorFactory(Audio_Enumerator_Factory factory) {
    // Swaps in one step, so the caller can put the returned factory back later.
    return g_factory.exchange(factory);
}

// A reference already held keeps naming the old table after a new one is installed.
const Audio_Thread_Calls& AudioThreadCalls() { return *g_calls.load(); }

void SetAudioThreadCalls(const Audio_Thread_Calls* calls) {
    g_calls.store(calls ? calls : &System_Calls);
}

const Audio_Thread_Calls& SystemAudioThreadCalls() { return System_Calls; }

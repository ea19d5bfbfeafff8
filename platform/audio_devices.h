// platform/audio_devices.h — the one way the program reaches the audio platform. The program
// gets the system's device enumerator; a test installs its own (the virtual sound card), and
// may replace the few thread-level calls of the stream procedure to make them fail.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

// Where every stream and every endpoint listing gets its enumerator: CoCreateInstance of
// the system's MMDeviceEnumerator (CLSCTX_ALL), or the installed factory's enumerator.
HRESULT CreateAudioDeviceEnumerator(IMMDeviceEnumerator** enumerator);

using Audio_Enumerator_Factory = HRESULT (*)(IMMDeviceEnumerator** enumerator);
// Installs `factory` (nullptr: the system's enumerator again); returns the previous one.
Audio_Enumerator_Factory SetAudioEnumeratorFactory(Audio_Enumerator_Factory factory);

// The thread-level calls of the stream procedure besides COM.
struct Audio_Thread_Calls {
    HANDLE (*createDeviceEvent)();                 // auto-reset, unsignalled, unnamed
    HANDLE (*joinProAudio)(DWORD* taskIndex);      // AvSetMmThreadCharacteristicsA("Pro Audio")
    BOOL (*leaveProAudio)(HANDLE task);            // AvRevertMmThreadCharacteristics
    HRESULT (*enableDwmMmcss)(BOOL enable);        // DwmEnableMMCSS
    // SetEvent of a start hand-shake's event: a stream's ready signal, the first block's event.
    // A test sees there what the signalling thread had done when its partner was let go.
    BOOL (*signalHandshake)(HANDLE event);
    // QueryPerformanceCounter at a measurement thread's first packet: the lag between the two
    // threads' readings moves the capture before its analysis, so the counter must keep the
    // time the device's streams keep.
    BOOL (*queryCounter)(LARGE_INTEGER* counter);
};
const Audio_Thread_Calls& AudioThreadCalls();
// Installs `calls` (nullptr: the system's calls again). The table must outlive its use.
void SetAudioThreadCalls(const Audio_Thread_Calls* calls);
// The system's calls, for a replacement that fails only some of them.
const Audio_Thread_Calls& SystemAudioThreadCalls();

// measure/win32/measurement_run.h — the two measurement thread pairs (the MLS page's and the room
// equaliser's) and the one function that runs a pair from the UI thread: it starts the
// capture and then the render thread, spins until both have cleared their busy flags, and
// releases what the run made. Win32 header.
#pragma once

#include <windows.h>

#include "measure/measure.h"

// Thread entry points; the parameter (the starting dialog) is not used. The capture threads
// end with 10, the render threads with 20, or 1 when their capture partner never became ready.
DWORD WINAPI MlsCaptureThread(LPVOID dialog);
DWORD WINAPI MlsRenderThread(LPVOID dialog);
DWORD WINAPI RoomEqCaptureThread(LPVOID dialog);
DWORD WINAPI RoomEqRenderThread(LPVOID dialog);

constexpr int Measurement_Capture_Packets = 330;
constexpr int Measurement_Render_Packets = 256;

// The hand-shake events of each pair; they exist only while a run of that pair is going on.
extern HANDLE Mls_Capture_Ready_Event;
extern HANDLE Mls_Render_Started_Event;
extern HANDLE Room_Eq_Capture_Ready_Event;
extern HANDLE Room_Eq_Render_Started_Event;

// The room equaliser's pane that shows the room-EQ pair's status and progress texts; 0 while
// it is closed.
extern HWND Room_Eq_Impulse_Pane;

// How the last run of a pair ended, written by each thread before it clears its busy flag.
struct Measurement_Outcome {
    int capturedPackets;     // packets copied into Mls_Capture_Buffer
    int renderedPackets;     // packets handed to the device
    HRESULT captureStatus;   // the stream's status at its end (1460: the device fell silent)
    HRESULT renderStatus;
    int started;             // 1 once both threads were running
};
extern Measurement_Outcome Mls_Run_Outcome;
extern Measurement_Outcome Room_Eq_Run_Outcome;

// True when every packet went both ways and neither stream ended on a failure.
bool MeasurementCompleted(const Measurement_Outcome& outcome);

// Runs a pair on the UI thread: zeroes Mls_Capture_Buffer, sets Engine_Running and
// Render_Running, creates the pair's render-started and capture-ready events, starts the
// capture thread and then the render thread with `dialog` as their parameter, spins without
// pumping until both flags are 0, then closes both events and both thread handles. A run
// that cannot start (a flag still set by another run, no buffers, an event or thread that
// cannot be made) shows a box on `dialog` and leaves both flags 0. The signal must already
// be in Mls_Playback_Buffer. Returns the outcome of the run.
Measurement_Outcome RunMeasurementPair(Mls_User user, HWND dialog);

// A live measurement of `user` on the UI thread: the capture buffers, the signal for
// Mls_Order, the run. True when it completed; otherwise a box on `dialog` says so (unless the
// run could not start, which has its own box).
bool RunLiveMeasurement(Mls_User user, HWND dialog);

// Test seam: how the run creates its events and threads (null restores the system's calls).
struct Measurement_Run_Calls {
    HANDLE (*createEvent)();
    HANDLE (*createThread)(LPTHREAD_START_ROUTINE entry, LPVOID parameter);
};
void SetMeasurementRunCalls(const Measurement_Run_Calls* calls);

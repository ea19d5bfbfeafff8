// shell/win32/autostart_timers.h — the frame's autostart timers 10100..10110: the load of the last
// project, the channel-button presses and Play. Win32 header; UI thread.
#pragma once

#include <windows.h>

// WM_TIMER of the frame. Each timer of the chain is one-shot: it is killed first, then its step
// runs and arms the next. Returns false for a timer that is not the chain's.
bool OnAutostartTimer(HWND frame, UINT_PTR timer);

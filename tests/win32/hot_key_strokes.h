// tests/win32/hot_key_strokes.h — key strokes as the keyboard delivers them: posted key-downs
// pumped through the frame's own dialog-message processing, so that they reach the player
// dialogs' message-filter hooks exactly as typed keys do.
#pragma once

#include <windows.h>

#include "shell/win32/frame.h"

// The frame's loop for a while: every message offered to the player dialogs, the rest dispatched.
inline void PumpLikeTheFrame(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (OfferToPlayerDialogs(&message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

// One stroke: a posted key-down, then a short pump. Strokes are a few milliseconds apart like
// the keyboard's own, so no two carry the same time.
inline void Stroke(HWND target, UINT key, DWORD pumpMs = 15) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PumpLikeTheFrame(pumpMs);
}

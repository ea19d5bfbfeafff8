// tests/win32/message_box_shots.h — for a look at what the user is told: every message box is
// shown for real, and once it is up a screenshot of it, and of the frame with it on top, goes
// into SORVANTI_SCREENSHOT_DIR as <name>.bmp and <name>_frame.bmp; then the box is answered
// (Yes for a question, OK otherwise). Each box takes the next of the names given.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "shell/win32/shell.h"
#include "support/screen_capture.h"

inline std::string g_boxShotFolder;
inline std::vector<std::string> g_boxShotNames;
inline size_t g_boxShotsTaken = 0;
inline std::string g_boxShotCaption;
inline int g_boxShotAnswer = IDOK;

inline void CALLBACK ShootTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND box = FindWindowA("#32770", g_boxShotCaption.c_str());
    if (!box || !IsWindowVisible(box)) return;   // the next tick
    KillTimer(nullptr, timer);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    Sleep(300);
    if (g_boxShotsTaken < g_boxShotNames.size()) {
        const std::string base = g_boxShotFolder + "\\" + g_boxShotNames[g_boxShotsTaken];
        WriteScreenshot(box, (base + ".bmp").c_str());
        if (Frame_Window) WriteScreenshot(Frame_Window, (base + "_frame.bmp").c_str());
    }
    ++g_boxShotsTaken;
    PostMessageA(box, WM_COMMAND, g_boxShotAnswer, 0);
}

inline int ShowAndShootBox(void* owner, const char* text, const char* caption, unsigned flags) {
    g_boxShotCaption = caption ? caption : "";
    g_boxShotAnswer = (flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    SetTimer(nullptr, 0, 200, ShootTheBox);
    return MessageBoxA(static_cast<HWND>(owner), text, caption, flags);
}

// False (and nothing installed) when SORVANTI_SCREENSHOT_DIR names no folder.
inline bool ShootMessageBoxes(std::vector<std::string> names) {
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("SORVANTI_SCREENSHOT_DIR", folder, sizeof folder)) return false;
    g_boxShotFolder = folder;
    g_boxShotNames = std::move(names);
    g_boxShotsTaken = 0;
    SetMessageBoxFunction(ShowAndShootBox);
    return true;
}

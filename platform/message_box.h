// platform/message_box.h — the one way the system shows a message box. Pure, so that
// natively tested code can report to the user: the Win32 build installs the real box at
// start-up, a test installs an answerer that records what was asked and picks the button.
#pragma once

#include <string>
#include <vector>

// The flag and answer values are Windows' own (MB_*, ID*), so the Win32 side passes them on.
constexpr unsigned Sx_Mb_Ok = 0x0;
constexpr unsigned Sx_Mb_OkCancel = 0x1;
constexpr unsigned Sx_Mb_YesNoCancel = 0x3;
constexpr unsigned Sx_Mb_YesNo = 0x4;
constexpr unsigned Sx_Mb_IconError = 0x10;
constexpr unsigned Sx_Mb_IconQuestion = 0x20;
constexpr unsigned Sx_Mb_IconWarning = 0x30;
constexpr unsigned Sx_Mb_IconInformation = 0x40;
constexpr int Sx_Id_Ok = 1;
constexpr int Sx_Id_Cancel = 2;
constexpr int Sx_Id_Yes = 6;
constexpr int Sx_Id_No = 7;

// owner is an HWND on Windows (nullptr for none).
using Message_Box_Function = int (*)(void* owner, const char* text, const char* caption, unsigned flags);

int SxMessageBox(void* owner, const char* text, const char* caption, unsigned flags);

// The function SxMessageBox calls; returns the previous one. With none installed the box
// answers OK (or Yes/No boxes: Yes) without showing anything.
Message_Box_Function SetMessageBoxFunction(Message_Box_Function function);

// A recorder for tests: every box asked is kept, and each answers with the next of the
// queued answers (or with `fallback` when the queue is empty).
struct Recorded_Message_Box {
    std::string text;
    std::string caption;
    unsigned flags;
};
void InstallMessageBoxRecorder(int fallbackAnswer);
void QueueMessageBoxAnswer(int answer);
const std::vector<Recorded_Message_Box>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// Win32 build only: makes SxMessageBox show the real box (the program calls it first thing).
void InstallRealMessageBox();

// shell/win32/frame.h — the MDI frame: start-up, message loop and shutdown. The program's
// WinMain runs SorvantiMain; a Win32 test runs the same three stages itself so that it can
// drive the frame between them without ending its own process.
#pragma once

#include <windows.h>

#include "shell/autostart.h"
#include "shell/client_area.h"  // Client_Width, Client_Height: the frame measures them

constexpr UINT_PTR Autostart_Timer = Autostart_Load_Timer;          // starts the autostart chain
constexpr UINT_PTR Autostart_Buttons_Timer = Autostart_First_Press;

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the classes, allocates and fills the working store, reads the preferences,
// creates the frame and takes the start branch. False when the program cannot run (the
// user has been told); everything obtained so far has then been released.
bool StartUp(HINSTANCE instance, int showCommand);

// The dialog-message processing of the open player dialogs, in their order, up to the first
// that takes `message` (the live level keys' hooks see it there). True when one took it.
bool OfferToPlayerDialogs(MSG* message);

// Runs until the quit message; returns its wParam.
int RunMessageLoop();

// Releases everything StartUp obtained, once, after the message loop has ended: nothing
// can run on freed memory or deleted drawing objects any more.
void ShutDown();

int SorvantiMain(HINSTANCE instance, int showCommand);

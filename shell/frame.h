// shell/frame.h — the MDI frame: start-up, message loop and shutdown.
#pragma once

#include <windows.h>

int SorvantiMain(HINSTANCE instance, int showCommand);

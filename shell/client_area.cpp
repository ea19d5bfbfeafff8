// shell/client_area.cpp — the frame's client size (shell/client_area.h).
#include "shell/client_area.h"

int Client_Width;
int Client_Height;

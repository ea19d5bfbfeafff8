// player/win32/endpoints.h — the lists of active capture and render endpoints: their names, their
// counts and the id of the preferred one (player/player.h), and the list boxes of the
// System-Wide Preferences window when it is open.
#pragma once

#include <windows.h>

// Rebuild one list, reading Preferred_Capture_Device / Preferred_Render_Device and
// Preferences_Window. They run on the UI thread, which must be in a COM apartment.
void ListCaptureEndpoints();
void ListRenderEndpoints();

// The one listing behind both: `preferred` is the position whose id is kept, `listOwner` the
// window holding list box `listId` (nullptr: no list box).
void ListEndpoints(int direction, int preferred, HWND listOwner, int listId);

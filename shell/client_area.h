// shell/client_area.h — the size of the frame's MDI client area, which the frame measures at
// start-up and the preferences' placement clamp keeps every window inside. Pure: plain ints,
// so the preferences and their native tests need no window.
#pragma once

extern int Client_Width;
extern int Client_Height;

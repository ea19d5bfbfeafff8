// shell/busy_rules.h — the frame's decisions that depend only on values: which menu commands
// are refused while audio runs or a player dialog is open, and how the program starts.
// Pure: no <windows.h>.
#pragma once

// When a menu command is refused (silently: handled, nothing done).
enum class Busy_Rule {
    None,               // never refused
    Engine,             // refused while Engine_Running is 1
    Engine_Or_Player,   // also refused while the Player, WAV player or Playlist dialog is open
};

// The rule of one command id; ids without an entry (items with no action, MDI children of
// the window menu) have Busy_Rule::None.
Busy_Rule CommandBusyRule(int command);

bool CommandRefused(int command, int engineRunning, bool playerDialogOpen);

// The three ways the program starts, decided from the preferences record.
enum class Start_Branch {
    Autostart,   // Autostart is exactly 1: the frame timer runs the autostart chain
    Normal,      // plot window, Stereo layout and System Design dialog
    Player,      // only the Player dialog
};

Start_Branch ChooseStartBranch(int autostart, int playerMode);

struct Frame_Rect {
    int x, y, width, height;
};

// The frame at start: the whole work area, or in Player Mode a small frame just around
// the remembered Player dialog position (its placement slot's x and y).
Frame_Rect StartFrameRect(int playerMode, int playerSlotX, int playerSlotY, int screenWidth,
                          int workAreaBottom);

constexpr int Player_Frame_Width = 290;
constexpr int Player_Frame_Height = 525;

// shell/busy_rules.cpp — the busy table and the start decision.
#include "shell/busy_rules.h"

#include <climits>
#include <iterator>

#include "resources/resource_ids.h"

namespace {

// The first row whose command matches decides, so a second row for the same id would have no
// effect.
struct Busy_Entry {
    int command;
    Busy_Rule rule;
};

// One row per command, so adding a menu item never changes another item's rule by accident.
constexpr Busy_Entry Busy_Table[] = {
    {IDM_OPEN_DRIVER_FILE, Busy_Rule::Engine_Or_Player},
    {IDM_SAVE_DRIVER_AS, Busy_Rule::Engine_Or_Player},
    {IDM_OPEN_PROJECT_FILE, Busy_Rule::Engine_Or_Player},
    {IDM_SAVE_PROJECT_AS, Busy_Rule::Engine_Or_Player},
    {IDM_PREFERENCES, Busy_Rule::Engine_Or_Player},
    {IDM_LAST_DRIVER_FILE, Busy_Rule::Engine_Or_Player},
    {IDM_LAST_PROJECT_FILE, Busy_Rule::Engine_Or_Player},
    {IDM_ASSIGN_PROFILES, Busy_Rule::Engine_Or_Player},
    {IDM_DIFFRACTION_MODEL, Busy_Rule::Engine_Or_Player},
    {IDM_FILE_EDITOR, Busy_Rule::Engine_Or_Player},
    {IDM_PEN_COLOURS, Busy_Rule::Engine_Or_Player},
    {IDM_IMPORT_IMP, Busy_Rule::Engine_Or_Player},
    {IDM_IMPORT_LMS, Busy_Rule::Engine_Or_Player},
    {IDM_IMPORT_CLIO, Busy_Rule::Engine_Or_Player},
    {IDM_IMPORT_MLSSA, Busy_Rule::Engine_Or_Player},
    {IDM_IMPORT_LAUD, Busy_Rule::Engine_Or_Player},
    {IDM_EXPORT_SPL_PHASE, Busy_Rule::Engine_Or_Player},
    {IDM_EXPORT_IMPULSE, Busy_Rule::Engine_Or_Player},
    {IDM_DIGITAL_MLS, Busy_Rule::Engine_Or_Player},
    {IDM_SX_HELP, Busy_Rule::Engine_Or_Player},
    {IDM_STEREO_2X3, Busy_Rule::Engine_Or_Player},
    {IDM_STEREO_2X4, Busy_Rule::Engine_Or_Player},
    {IDM_STEREO_2X2, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_1, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_2, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_3, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_4, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_5, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_6X1, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_6X2, Busy_Rule::Engine_Or_Player},
    {IDM_BLANK_STEREO, Busy_Rule::Engine_Or_Player},
    {IDM_BLANK_HOME_THEATRE, Busy_Rule::Engine_Or_Player},
    {IDM_BLANK_QUADRO, Busy_Rule::Engine_Or_Player},
    {IDM_BLANK_KZR_52, Busy_Rule::Engine_Or_Player},
    {IDM_KZR_HOME_THEATRE_2, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_72_KZR, Busy_Rule::Engine_Or_Player},
    {IDM_HOME_THEATRE_72_CABS, Busy_Rule::Engine_Or_Player},
    {IDM_STEREO_2X2_SUBS, Busy_Rule::Engine_Or_Player},
    {IDM_EXIT, Busy_Rule::Engine},
    {IDM_ABOUT, Busy_Rule::Engine},
    {IDM_PLAYER_MODE, Busy_Rule::Engine},
    {IDM_CURRENT_SYSTEM, Busy_Rule::Engine},
    {IDM_WAVE_PLAYER_MODE, Busy_Rule::Engine},
    {IDM_POSITION_IR_WINDOWS, Busy_Rule::None},
};

}  // namespace

// Scans Busy_Table from the top and returns at the first match. CommandRefused asks here for every
// command, so a new menu item stays usable during playback until it gets a row.
Busy_Rule CommandBusyRule(int command) {
    for (const Busy_Entry& entry : Busy_Table)
        if (entry.command == command) return entry.rule;
    return Busy_Rule::None;
}

// Turns the rule into a yes or no for the current state. Only the exact value 1 counts as a
// running engine; 0 or 2 refuses nothing by itself. With engineRunning 0 and a player dialog open,
// IDM_OPEN_PROJECT_FILE is refused but IDM_EXIT is not.
bool CommandRefused(int command, int engineRunning, bool playerDialogOpen) {
    switch (CommandBusyRule(command)) {
    case Busy_Rule::Engine: return engineRunning == 1;
    case Busy_Rule::Engine_Or_Player: return engineRunning == 1 || playerDialogOpen;
    case Busy_Rule::None: break;
    }
    return false;
}

// Autostart is tested first and so wins over Player Mode: autostart 1 with playerMode 1 gives
// Autostart. Any other autostart value, such as 2, leaves the choice to playerMode, where every
// nonzero value means Player.
Start_Branch ChooseStartBranch(int autostart, int playerMode) {
    if (autostart == 1) return Start_Branch::Autostart;
    return playerMode == 0 ? Start_Branch::Normal : Start_Branch::Player;
}

namespace {

// The remembered position comes unchecked from the preferences file; one near the most
// negative int must not overflow when the frame is moved out around the dialog.
int MovedBack(int position, int by) { return position < INT_MIN + by ? INT_MIN : position - by; }

}  // namespace

Frame_Rect StartFrameRect(int playerMode, int playerSlotX, int playerSlotY, int screenWidth,
                          int workAreaBottom) {
    // Both sizes are used unchanged because the frame starts at 0, 0, so the bottom edge of the
    // work area is also the height.
    if (playerMode == 0) return {0, 0, screenWidth, workAreaBottom};
    // A slot at 100, 200 gives a frame at 95, 125, leaving room to the left of and above the
    // dialog. MovedBack needs a non-negative second argument, since its own test INT_MIN + by
    // would overflow with a negative one.
    return {MovedBack(playerSlotX, 5), MovedBack(playerSlotY, 75), Player_Frame_Width, Player_Frame_Height};
}

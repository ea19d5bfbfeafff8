// shell/win32/autostart_timers.cpp — the autostart chain on the frame's timers.
#include "shell/win32/autostart_timers.h"

#include "driverdata/driverdata.h"
#include "driverdata/record_validation.h"
#include "driverdata/win32/file_dialogs.h"
#include "platform/message_box.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "player/win32/system_design_dialog.h"
#include "resources/resource_ids.h"
#include "shell/autostart.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/menu_commands.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr const char* Not_Recognized_Text = "This Project File Is Not recognized";
constexpr UINT_PTR Player_Compile_Timer = 5040;   // the Player dialog's own compile-and-start step
constexpr UINT Player_Compile_Delay_Ms = 3000;

// A channel of the running button sequence refused its check or failed its solve. It then kept
// the filters it had before, perhaps those of another project, so Play must not send them out.
bool g_channelFailed = false;

int32_t LoadedSystemConfig() { return pr_file ? pr_file->tail.System_Config : -1; }

void ArmNextTimer(HWND frame, int timer) {
    if (const int next = NextAutostartTimer(timer, LoadedSystemConfig()))
        SetTimer(frame, next, Autostart_Step_Ms, nullptr);
}

void Warn(HWND frame, const char* text) { SxMessageBox(frame, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning); }

// Every byte is counted and the settings checked before anything is unpacked: a refused file
// leaves the program as start-up left it. A repair is told once the project is in place.
bool LoadLastProject(HWND frame) {
    const char* path = Pref_Data->Last_Project_File;
    int repaired = 0;
    switch (ReadProjectRecordFile(path, &repaired)) {
    case Project_Read_Status::Read: break;
    case Project_Read_Status::Not_Opened:
    case Project_Read_Status::No_Room: Warn(frame, path); return false;
    case Project_Read_Status::Not_Recognized: Warn(frame, Not_Recognized_Text); return false;
    }
    ProjectNameOfPath(path, Loaded_Project_Name, sizeof Loaded_Project_Name);
    UnpackProjectRecord();
    CloseToolWindows();
    CloseMdiTools();
    CloseModelessDialogs();
    if (repaired) TellValuesRepaired(frame, path);
    return true;
}

// In Player Mode the Player dialog compiles and starts by itself; the frame presses nothing.
void OnLoadTimer(HWND frame) {
    if (!LoadLastProject(frame)) return;
    if (Pref_Data->Player_Mode != 0) {
        CreateFrameDialog(Frame_Dialog::Player, frame);
        if (Player_Dialog) SetTimer(Player_Dialog, Player_Compile_Timer, Player_Compile_Delay_Ms, nullptr);
        return;
    }
    OpenSystemLayout(LoadedSystemConfig());
    CreateFrameDialog(Frame_Dialog::System_Design, frame);
    ArmNextTimer(frame, Autostart_Load_Timer);
}

// The press is sent, not posted: the channel is computed before the next timer is armed.
void OnPressTimer(HWND frame, int timer) {
    if (timer == Autostart_First_Press) g_channelFailed = false;
    if (Design_Dialog) {
        Channel_Button_Result = 0;   // a press the dialog ignores computes nothing and fails nothing
        SendMessageA(Design_Dialog, WM_COMMAND, AutostartButton(timer), 0);
        if (Channel_Button_Result != 0) g_channelFailed = true;
    }
    ArmNextTimer(frame, timer);
}

// A failed channel has shown its message already; the title still names the project.
void OnPlayTimer() {
    if (!g_channelFailed) {
        if (Design_Dialog) SendMessageA(Design_Dialog, WM_COMMAND, IDC_PLAY, 0);
        if (Player_Dialog) SendMessageA(Player_Dialog, WM_COMMAND, IDC_PLAY, 0);
    }
    g_channelFailed = false;
    SetFrameTitleToPath(Pref_Data->Last_Project_File);
}

}  // namespace

bool OnAutostartTimer(HWND frame, UINT_PTR timer) {
    if (timer < Autostart_Load_Timer || timer > Autostart_Play_Timer) return false;
    const int step = static_cast<int>(timer);
    KillTimer(frame, timer);
    if (step == Autostart_Load_Timer)
        OnLoadTimer(frame);
    else if (step == Autostart_Play_Timer)
        OnPlayTimer();
    else
        OnPressTimer(frame, step);
    return true;
}

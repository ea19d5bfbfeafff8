// shell/win32/frame.cpp — start-up, the frame window procedure and shutdown.
#include "shell/win32/frame.h"

#include <cstring>
#include <iterator>

#include "driverdata/win32/diffraction_calculator.h"
#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "driverdata/win32/hbt_editor.h"
#include "engine/win32/ir_windows.h"
#include "engine/real_transform.h"
#include "engine/worker_handover.h"
#include "measure/win32/mls_windows.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "network/pane_store.h"
#include "network/win32/pane_window.h"
#include "network/win32/plot_window.h"
#include "network/templates.h"
#include "player/playlist.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "shell/win32/autostart_timers.h"
#include "shell/busy_rules.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/menu_commands.h"
#include "shell/name_proposal.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/preferences.h"
#include "shell/win32/preferences_window.h"
#include "shell/win32/shell.h"
#include "store/store.h"

namespace {

// Takes the program from its instance handle to a running MDI frame and back to released memory.
// SorvantiMain runs three stages: StartUp prepares classes, store, preferences and frame,
// RunMessageLoop pumps messages until the quit message, and ShutDown releases what StartUp
// obtained. Creating the frame calls FrameWndProc with WM_CREATE, so the MDI client and the
// drawing objects exist before CreateFrame goes on. Two flags join the stages: g_storeHeld tells
// ShutDown whether there is something to release, and g_exitConfirmed stops further exit questions
// and quit messages.
enum class Background { Button_Face, Window, Child };

// One row of the class table. Style, icon, cursor and instance are the same for all rows and are
// filled in by RegisterWindowClasses.
struct Class_Entry {
    const char* name;
    WNDPROC procedure;   // DefMDIChildProc until the window's own procedure exists
    // Turned into a brush only at registration, because the table is built before StartUp creates
    // Child_Background_Brush.
    Background background;
    int extraBytes;
};

// Registered in this order.
const Class_Entry Window_Classes[] = {
    {"Frame", FrameWndProc, Background::Button_Face, 0},
    {"SPL_Plotting", SplPlotWndProc, Background::Child, 0},
    {"Splitter", HomeTheatreLayoutWndProc, Background::Window, 2},
    {"Splitter1", StereoLayoutWndProc, Background::Window, 2},
    {"Splitter2", QuadroLayoutWndProc, Background::Window, 2},
    {"Splitter3", Kzr52LayoutWndProc, Background::Window, 2},
    {"Splitter4", Kzr72LayoutWndProc, Background::Window, 2},
    {"Splitter5", Kzr22LayoutWndProc, Background::Window, 2},
    {"Pane 1", PaneWndProc1, Background::Window, 2},
    {"Pane 2", PaneWndProc2, Background::Window, 2},
    {"Pane 3", PaneWndProc3, Background::Window, 2},
    {"Pane 4", PaneWndProc4, Background::Window, 2},
    {"Pane 5", PaneWndProc5, Background::Window, 2},
    {"Pane 6", PaneWndProc6, Background::Window, 2},
    {"Pane 7", PaneWndProc7, Background::Window, 2},
    {"Pane 8", PaneWndProc8, Background::Window, 2},
    {"Pane 9", PaneWndProc9, Background::Window, 2},
    {"Editor_Child", HbtEditorWndProc, Background::Child, 2},
    {"Diffraction_Child", DiffractionWndProc, Background::Child, 2},
    {"PenColour_Child", PenColourWndProc, Background::Button_Face, 2},
    {"Preferences_Child", PreferencesWndProc, Background::Child, 2},
    {"MLS_SPL_Child", MlsSplWndProc, Background::Child, 2},
    {"MLS_IMP_Child", MlsImpWndProc, Background::Child, 2},
    {"szChild_IR", IrWndProc, Background::Child, 2},
    {"szChild_IR_SPL", IrSplWndProc, Background::Child, 2},
};

constexpr const char* Exit_Question = "Last chance to save data !\n\nDO YOU WISH TO EXIT ?";

// Set even when an allocation failed and cleared at the start of ShutDown, so a second ShutDown
// does nothing.
bool g_storeHeld;       // the working store and the drawing objects exist
// OnDestroy and ShutDown set it too, without any Yes; StartUp clears it for a new run.
bool g_exitConfirmed;   // the user answered Yes: the quit message is on its way

// Windows takes a system colour as its index plus one in place of a brush handle. The Child case
// needs Child_Background_Brush to exist, so StartUp creates the brush before it registers the
// classes.
HBRUSH ClassBackground(Background background) {
    switch (background) {
    case Background::Button_Face: return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    case Background::Window: return reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    case Background::Child: return Child_Background_Brush;
    }
    return nullptr;
}

void RegisterWindowClasses() {
    for (const Class_Entry& spec : Window_Classes) {
        WNDCLASSA windowClass{};
        // CS_DBLCLKS makes the windows receive double-click messages; the two redraw styles
        // repaint the whole client area when the width or height changes.
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = spec.procedure;
        windowClass.cbWndExtra = spec.extraBytes;
        windowClass.hInstance = App_Instance;
        windowClass.hIcon = App_Icon;
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = ClassBackground(spec.background);
        windowClass.lpszClassName = spec.name;
        RegisterClassA(&windowClass);
    }
}

// A class can be unregistered only when no window of it is left, so ShutDown destroys the frame
// first.
void UnregisterWindowClasses() {
    for (const Class_Entry& spec : Window_Classes) UnregisterClassA(spec.name, App_Instance);
}

// Estimates the frame's client area from system metrics before any window exists. With a screen
// 1920 wide and a sizing border of 8, Client_Width becomes 1920 - 2 * 8 = 1904. CreateFrame needs
// the screen values, and the placement functions of the layout windows take the client values as
// limits.
void MeasureScreen() {
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    Screen_Width = GetSystemMetrics(SM_CXSCREEN);
    Work_Area_Bottom = workArea.bottom;
    Client_Width = Screen_Width - 2 * GetSystemMetrics(SM_CXFRAME);
    Client_Height = Work_Area_Bottom - GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYFRAME) -
                    GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYEDGE);
}

// Every working file is looked for in the directory the program was started in. A
// directory that does not fit leaves Program_Dir empty, so the relative names still
// point into the current directory.
void FixProgramDir() {
    const DWORD capacity = sizeof Program_Dir - 1;   // room for the trailing '\'
    // On success the call returns the length without the closing zero, for a buffer that is too
    // small the size it needs. If Program_Dir held 260 bytes, capacity would be 259 and the
    // longest accepted path 258 characters; the added backslash and zero would then fill indexes
    // 258 and 259, the last two.
    const DWORD length = GetCurrentDirectoryA(capacity, Program_Dir);
    if (length == 0 || length >= capacity) {
        Program_Dir[0] = '\0';
    } else if (Program_Dir[length - 1] != '\\') {
        // A drive root already ends in a backslash and skips this step.
        Program_Dir[length] = '\\';
        Program_Dir[length + 1] = '\0';
    }
    // Copies as many bytes as the destination holds, whatever the text length, so Program_Dir must
    // be at least as large as Program_File_Path.
    std::memcpy(Program_File_Path, Program_Dir, sizeof Program_File_Path);
}

// Each allocator reports success as 0. The chain stops at the first failure, so later allocators
// may not have run when ShutDown calls the three release functions.
bool AllocateStore() {
    const bool allocated =
        AllocateWorkBuffers1() == 0 && AllocateWorkBuffers2() == 0 && AllocateWorkBuffers3() == 0;
    g_storeHeld = true;   // partly allocated blocks are released all the same
    return allocated;
}

// Runs before LoadPreferences, so that values read from the preferences come after these defaults
// and are not overwritten by them.
void FillDefaults() {
    Plot_Start_Freq_Index = 3;   // 10 Hz; the driver records copy the plot range
    Plot_Stop_Freq_Index = 6;    // 50 kHz
    InitPreferenceRecord(Pref_Data);
    Editor_Tool_Mode = Tool_Draw;
    Current_Pane = 0;   // no pane takes edits yet
    // No output has a solved polarity or delay until a channel is computed.
    for (int& polarity : Output_Polarity) polarity = 0;
    for (float& delay : Output_Kernel_Delay_Ms) delay = 0.0f;
    InitDriverRecord(SX_Driver_Data);
    InitDriverRecord(Current_Driver_Data);
    InitDiffractionModel();
    InitProjectSettings(pr_file);
    InitPlaylist(Playlist_Record);
    // Clears the whole array first, so exactly one flag is on afterwards.
    for (int& flag : Plot_Control_Flags) flag = 0;
    Plot_Control_Flags[0] = 1;   // Filter SPL
}

// Needs the measured screen and the loaded preferences: the player mode and placement slot 14 go
// into the choice of the starting rectangle.
void CreateFrame(int showCommand) {
    Main_Menu_Handle = LoadMenuA(App_Instance, "Main_Menu");
    // Must be set before the window is created, because OnCreate runs inside CreateWindowExA and
    // gives this menu to the MDI client.
    File_Menu_Handle = GetSubMenu(Main_Menu_Handle, 0);
    const Placement& playerSlot = Window_Placements[14];
    const Frame_Rect rect = StartFrameRect(Pref_Data->Player_Mode, playerSlot.x, playerSlot.y,
                                           Screen_Width, Work_Area_Bottom);
    std::strcpy(Frame_Title, Base_Frame_Title);
    // Frame_Window receives the handle only when this call returns, so code that runs during
    // WM_CREATE has to use the handle passed to it.
    Frame_Window = CreateWindowExA(0, "Frame", Frame_Title, WS_OVERLAPPEDWINDOW, rect.x, rect.y,
                                   rect.width, rect.height, nullptr, Main_Menu_Handle, App_Instance,
                                   nullptr);
    ShowWindow(Frame_Window, showCommand);
    UpdateWindow(Frame_Window);
    RenameFileMenuItem(IDM_LAST_DRIVER_FILE, Pref_Data->Last_Driver_File);
    RenameFileMenuItem(IDM_LAST_PROJECT_FILE, Pref_Data->Last_Project_File);
}

// The two preferences choose one of three ways to begin. Normal and Player open their windows at
// once, while Autostart only arms a timer.
void TakeStartBranch() {
    switch (ChooseStartBranch(Pref_Data->Autostart, Pref_Data->Player_Mode)) {
    case Start_Branch::Autostart:
        // The step runs when messages are pumped, about 100 ms later at the earliest.
        // OnAutostartTimer kills the timer before it acts, so it fires for one step only.
        SetTimer(Frame_Window, Autostart_Timer, 100, nullptr);
        break;
    case Start_Branch::Normal:
        if (!Spl_Plot_Window) OpenSplPlotWindow();
        OpenStereoLayout();
        CreateFrameDialog(Frame_Dialog::System_Design, Frame_Window);
        break;
    case Start_Branch::Player:
        CreateFrameDialog(Frame_Dialog::Player, Frame_Window);
        break;
    }
}

LRESULT OnCreate(HWND frame) {
    CLIENTCREATESTRUCT clientCreate{};
    // The MDI client adds its list of open child windows to this menu.
    clientCreate.hWindowMenu = File_Menu_Handle;
    // Child windows get consecutive command ids from here upwards, so other menu commands must
    // stay out of that range.
    clientCreate.idFirstChild = IDM_FIRST_MDI_CHILD;
    // Created without a size: DefFrameProcA fits the client to the frame when WM_SIZE arrives.
    Mdi_Client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 0, 0, 0, 0, frame, nullptr, App_Instance, &clientCreate);
    ShowWindow(Mdi_Client, SW_SHOW);
    CreateGdiSet();
    Network_Message_Owner = frame;
    ClearWorkNetwork();
    ClearAllPanes();
    return 0;
}

// Does not pass WM_CLOSE on, because the default handling would destroy the frame at once. After a
// Yes the frame stays until the loop has ended and ShutDown destroys it.
LRESULT OnClose() {
    switch (AskToExit(Frame_Window)) {
    case Exit_Answer::Refused: return 1;
    case Exit_Answer::Declined:
    case Exit_Answer::Confirmed: break;
    }
    return 0;
}

// The frame going away by any other road than the exit question still ends the loop, and
// the release follows in ShutDown like after a Yes.
void OnDestroy() {
    if (!g_exitConfirmed) PostQuitMessage(0);
    g_exitConfirmed = true;
    // ShutDown tests this handle, so a frame that is already gone is not destroyed again.
    Frame_Window = nullptr;
    Mdi_Client = nullptr;
    Network_Message_Owner = nullptr;
    Main_Menu_Handle = nullptr;   // a window's menu goes with the window
    File_Menu_Handle = nullptr;
}

}  // namespace

// Decides a request to exit. Only a Yes posts the quit message; a running engine refuses before
// anything is saved or asked.
Exit_Answer AskToExit(HWND frame) {
    // A close request queued before the Yes still runs before the quit message: the user
    // has decided, so it neither asks again nor rewrites the preferences.
    if (g_exitConfirmed) return Exit_Answer::Confirmed;
    if (Engine_Running.load() == 1) return Exit_Answer::Refused;
    // Comes before the question, so the preferences are written even when the user then answers
    // No.
    SavePreferences(Program_Dir, frame);   // collects the working values first
    MessageBeep(MB_ICONWARNING);
    if (SxMessageBox(frame, Exit_Question, "SX Message", Sx_Mb_YesNo | Sx_Mb_IconQuestion) != Sx_Id_Yes)
        return Exit_Answer::Declined;
    g_exitConfirmed = true;
    PostQuitMessage(0);
    return Exit_Answer::Confirmed;
}

// Cases that break still reach DefFrameProcA, which an MDI frame needs for its own upkeep.
// WM_COMMAND does not, so the default handling of menu picks, such as choosing a child window,
// depends on OnFrameCommand.
LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        break;
    case WM_CLOSE: return OnClose();
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_COMMAND: return OnFrameCommand(window, wparam, lparam);
    case WM_TIMER:
        if (OnAutostartTimer(window, wparam)) return 0;
        break;
    }
    return DefFrameProcA(window, Mdi_Client, message, wparam, lparam);
}

// The order counts: the brush precedes the classes that use it, the store precedes its defaults,
// the defaults precede the preferences, and those precede the frame and the start branch.
bool StartUp(HINSTANCE instance, int showCommand) {
    App_Instance = instance;
    g_exitConfirmed = false;
    App_Icon = LoadIconA(instance, "MyIcon");
    Child_Background_Brush = CreateSolidBrush(RGB(158, 194, 216));
    RegisterWindowClasses();
    MeasureScreen();
    FixProgramDir();
    if (!AllocateStore()) {
        SxMessageBox(nullptr, "Unable To Allocate Working Memory", "SX Message", Sx_Mb_IconWarning);
        // Works at this early point because AllocateStore sets g_storeHeld on failure too. There
        // is no frame yet, so this releases the buffers, classes, icon and brush.
        ShutDown();
        return false;
    }
    BuildTransformTables(FftArrays{Fft_Ip_Work, Fft_W_Table});
    FillDefaults();
    LoadPreferences(Program_Dir);
    CreateFrame(showCommand);
    // Must follow CreateFrame: OnCreate clears the work network and the panes, which would wipe a
    // system built earlier.
    BuildDefaultStereoSystem();   // a two-way network in panes 1 and 3
    TakeStartBranch();
    return true;
}

bool OfferToPlayerDialogs(MSG* message) {
    if (Design_Dialog && IsDialogMessageA(Design_Dialog, message)) return true;
    if (Player_Dialog && IsDialogMessageA(Player_Dialog, message)) return true;
    // A closed dialog is a null handle and is skipped without a call.
    return Wav_Player_Dialog && IsDialogMessageA(Wav_Player_Dialog, message);
}

int RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        // GetMessageA returns -1 on failure. A plain test for nonzero would go on with a message
        // that was not filled in.
        if (got == -1) return 1;
        // IsDialogMessageA has already dispatched a message it took; dispatching it here as well
        // would handle it twice.
        if (OfferToPlayerDialogs(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Removes the users before the things they use: first the windows, then the wait for the workers,
// then buffers and drawing objects.
void ShutDown() {
    if (!g_storeHeld) return;
    g_storeHeld = false;
    // DestroyWindow below runs OnDestroy, which would otherwise post a quit message after the loop
    // has ended, for a later loop of the same thread to find.
    g_exitConfirmed = true;
    if (Frame_Window) DestroyWindow(Frame_Window);   // its children and dialogs go with it
    ForgetDestroyedWindows();
    // A worker of a stopped run may still be finishing a block in the buffers freed here.
    WaitUntilEngineWorkersQuiet(2 * Worker_Wait_Ms + 1000);
    ReleaseFileSpares();
    FreeWorkBuffers1();
    FreeWorkBuffers2();
    FreeWorkBuffers3();
    // OnDestroy clears the handle together with the window, so it is still set only when no frame
    // took the menu with it.
    if (Main_Menu_Handle && IsMenu(Main_Menu_Handle)) DestroyMenu(Main_Menu_Handle);
    Main_Menu_Handle = nullptr;
    File_Menu_Handle = nullptr;
    DeleteGdiSet();
    UnregisterWindowClasses();
    if (App_Icon) DestroyIcon(App_Icon);
    App_Icon = nullptr;
    if (Child_Background_Brush) DeleteObject(Child_Background_Brush);
    Child_Background_Brush = nullptr;
}

int SorvantiMain(HINSTANCE instance, int showCommand) {
    // A failed StartUp has already released what it obtained, so ShutDown is not needed on this
    // path.
    if (!StartUp(instance, showCommand)) return 1;
    const int code = RunMessageLoop();
    ShutDown();
    return code;
}

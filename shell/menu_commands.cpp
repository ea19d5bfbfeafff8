// shell/menu_commands.cpp — what the items of "Main_Menu" do.
#include "shell/menu_commands.h"

#include <shellapi.h>

#include <cstring>

#include "driverdata/driverdata.h"
#include "driverdata/trg_files.h"
#include "driverdata/file_dialogs.h"
#include "measure/mls_windows.h"
#include "network/plot_window.h"
#include "platform/message_box.h"
#include "player/system_design_dialog.h"
#include "resources/resource_ids.h"
#include "shell/busy_rules.h"
#include "shell/name_proposal.h"
#include "shell/preferences.h"
#include "shell/shell.h"
#include "store/store.h"

namespace {

// Carries out the commands of the frame's menu. OnFrameCommand first lets CommandRefused turn a
// command down, then runs the helper for its id and ends in the default MDI frame handling. The
// helpers that change mode close windows through the shared closing functions, then
// CreateFrameDialog builds the new dialogs from a table. Global window handles tie this together:
// a null handle means "not open", so creating skips a live handle and closing skips a null one.
// Commands that put up a file or profile dialog set Hotkeys_Suspended around it.
struct Dialog_Entry {
    const char* templateName;
    DLGPROC procedure;   // null until the dialog's subsystem provides it: nothing is created
    // Address of the global handle that doubles as the "already open" mark: CreateFrameDialog
    // fills it and the closing functions null it.
    HWND* handle;
    int slot;            // Window_Placements slot of its x and y
    int width, height;
};

// Indexed by Frame_Dialog.
const Dialog_Entry Dialogs[] = {
    {"ComponentCADSelection", SystemDesignDlgProc, &Design_Dialog, 6, 232, 678},
    {"Player_SX", nullptr, &Player_Dialog, 14, 280, 445},
    {"WAVE_Player_SX", nullptr, &Wav_Player_Dialog, 21, 280, 460},
    {"Play_List", nullptr, &Playlist_Dialog, 22, 960, 459},
    {"TransferFunction", nullptr, &Hbt_Dialog, 1, 600, 242},
    {"DiffractionCalculator", nullptr, &Diffraction_Dialog, 5, 615, 510},
    {"TAB_MLS_Control", MlsControlDlgProc, &Mls_Control_Dialog, 35, 300, 770},
};

// Destroying a modeless dialog clears its handle at once.
void DestroyDialog(HWND& dialog) {
    // The null test makes closing repeatable, so closing functions that cover the same window can
    // run one after another.
    if (!dialog) return;
    DestroyWindow(dialog);
    dialog = nullptr;
}

// The child's own procedure clears its handle while it is destroyed; clearing it here too
// keeps the promise that a closed window's handle is 0 whatever that procedure does.
void MdiDestroy(HWND& child) {
    if (!child) return;
    // An MDI child has to be destroyed through its client window, which keeps the list of
    // children. The send is synchronous, so the child is gone before the handle is cleared.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    child = nullptr;
}

bool PlayerDialogOpen() { return Player_Dialog || Wav_Player_Dialog || Playlist_Dialog; }

void ShowAboutBox(HWND frame) {
    SxMessageBox(frame, Base_Frame_Title, "About Sorvanti", Sx_Mb_Ok | Sx_Mb_IconInformation);
}

// Creation comes last because CloseModelessDialogs destroys the player dialogs too; a dialog
// created earlier would be closed again at once.
void OpenPlayerMode(HWND frame) {
    CloseMdiTools();
    CloseToolWindows();
    CloseModelessDialogs();
    CreateFrameDialog(Frame_Dialog::Player, frame);
}

void OpenWavePlayerMode(HWND frame) {
    CloseMdiTools();
    CloseToolWindows();
    CloseModelessDialogs();
    CreateFrameDialog(Frame_Dialog::Playlist, frame);
    CreateFrameDialog(Frame_Dialog::Wav_Player, frame);
}

// The MLS windows that are already open stay open.
void OpenMlsMeasurement(HWND frame) {
    // CloseToolWindows is not used here because it would also destroy the MLS windows; the
    // diffraction and HBT tools are closed one by one instead.
    CloseMdiTools();
    CloseModelessDialogs();
    MdiDestroy(Diffraction_Window);
    DestroyDialog(Diffraction_Dialog);
    MdiDestroy(Hbt_Editor_Window);
    DestroyDialog(Hbt_Dialog);
    CreateFrameDialog(Frame_Dialog::Mls_Control, frame);
}

void UpdateFrame(HWND frame) {
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
}

void CopyPath(char (&to)[Path_Text], const char* from) {
    // `to` is a reference to an array, so sizeof is the whole buffer. One byte is held back for
    // the terminator, and a longer source is cut.
    const size_t length = strnlen(from, sizeof to - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Open Driver File, and Last Driver File, which starts the dialog on the remembered file.
void OpenDriver(HWND frame, bool remembered) {
    if (remembered) CopyPath(Driver_File_Path, Pref_Data->Last_Driver_File);
    MessageBeep(MB_ICONWARNING);
    if (SxMessageBox(frame, "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW DRIVER ?", "SX MEssage",
                     Sx_Mb_YesNo | Sx_Mb_IconQuestion) != Sx_Id_Yes)
        return;
    Hotkeys_Suspended = 1;
    InitDriverFileDialog(frame);
    const int read = OpenDriverFile(frame, Driver_File_Path, Driver_File_Title);
    // Cleared before the result is tested, so a cancelled or failed open cannot leave the hotkeys
    // suspended.
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
    // With any result but 1 the open windows, the caption and the remembered file stay as they
    // are.
    if (read != 1) return;
    CloseToolWindows();
    CloseMdiTools();
    CloseModelessDialogs();
    SetFrameTitleToPath(Driver_File_Path);
    // Written straight into the record: Last_Driver_File has no entry in Image_Fields, so
    // CollectPreferenceRecord does not overwrite it and the next SavePreferences stores it.
    CopyPath(Pref_Data->Last_Driver_File, Driver_File_Path);
    RenameFileMenuItem(IDM_LAST_DRIVER_FILE, Driver_File_Path);
}

void SaveDriver(HWND frame) {
    Hotkeys_Suspended = 1;
    InitDriverFileDialog(frame);
    // Must precede the save dialog, which receives the buffers this call rewrites. When no name
    // can be proposed they keep the current one.
    ProposeDriverSaveName();
    const int written = SaveDriverFileAs(frame, Driver_File_Path, Driver_File_Title);
    UpdateFrame(frame);
    Hotkeys_Suspended = 0;
    if (written == 1) SetFrameTitleToPath(Driver_File_Path);
}

void AssignProfiles(HWND frame) {
    Hotkeys_Suspended = 1;
    // The dialog is modal: the call returns only after it has closed, so the hotkeys rest for its
    // whole life.
    DialogBoxParamA(App_Instance, "ProjectFile", frame, ProfileListDlgProc, 0);
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
}

void OpenHelpFile(HWND frame) {
    CloseModelessDialogs();
    ProgramFilePath("Sorvanti_Help.CHM");
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(frame, "open", Program_File_Path, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value above 32; the returned handle is only a number to
    // compare.
    if (result <= 32)
        SxMessageBox(frame, "Unable To Locate Sorvanti_Help.CHM File", "SX Message", Sx_Mb_Ok);
}

// The live level keys rest while the file dialog is up.
void ExportSplPhase(HWND frame) {
    Hotkeys_Suspended = 1;
    InitSplExportDialog(frame);
    ChooseSplExportFile(frame, Export_File_Path, Export_File_Title);
    Hotkeys_Suspended = 0;
    // RDW_ALLCHILDREN marks the child windows as well, which UpdateFrame does not ask for. Without
    // RDW_UPDATENOW the painting waits for the normal paint messages.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace

void CreateFrameDialog(Frame_Dialog which, HWND owner) {
    const Dialog_Entry& spec = Dialogs[static_cast<int>(which)];
    // Asking for a dialog that is already open changes nothing: it is neither created twice nor
    // moved.
    if (*spec.handle || !spec.procedure) return;
    HWND dialog = CreateDialogParamA(App_Instance, spec.templateName, owner, spec.procedure, 0);
    if (!dialog) return;
    const Placement& place = Window_Placements[spec.slot];
    // Only x and y come from the placement slot. ComponentCADSelection uses slot 6, by default
    // 660, 60, 355, 652, so it opens at (660, 60) but measures 232 by 678 from the table.
    MoveWindow(dialog, place.x, place.y, spec.width, spec.height, TRUE);
    *spec.handle = dialog;
    ShowWindow(dialog, SW_SHOW);
}

// Drops handles whose windows were destroyed without the closing functions here. A stale handle
// would make CreateFrameDialog take the dialog for open and refuse to create it. A new global
// window handle needs a place in this list.
void ForgetDestroyedWindows() {
    HWND* handles[] = {&Design_Dialog, &Player_Dialog, &Wav_Player_Dialog, &Playlist_Dialog,
                       &Hbt_Dialog, &Diffraction_Dialog, &Mls_Control_Dialog, &Spl_Plot_Window,
                       &Hbt_Editor_Window, &Diffraction_Window, &Mls_Impulse_Window,
                       &Mls_Spl_Window, &Ir_Window, &Ir_Spl_Window, &Preferences_Window,
                       &Pen_Colour_Window};
    for (HWND* handle : handles)
        if (*handle && !IsWindow(*handle)) *handle = nullptr;
    for (HWND& layout : Layout_Windows)
        if (layout && !IsWindow(layout)) layout = nullptr;
    for (HWND& pane : Pane_Windows)
        if (pane && !IsWindow(pane)) pane = nullptr;
}

int OpenSystemDesignDialog(HWND owner) {
    CreateFrameDialog(Frame_Dialog::System_Design, owner);
    if (Spl_Plot_Window)
        InvalidateRect(Spl_Plot_Window, nullptr, TRUE);
    else
        OpenSplPlotWindow();
    // Tested again because OpenSplPlotWindow may have left no window.
    if (Spl_Plot_Window) BringWindowToTop(Spl_Plot_Window);
    return 0;
}

int CloseToolWindows() {
    MdiDestroy(Mls_Impulse_Window);
    MdiDestroy(Mls_Spl_Window);
    DestroyDialog(Mls_Control_Dialog);
    MdiDestroy(Diffraction_Window);
    DestroyDialog(Diffraction_Dialog);
    MdiDestroy(Hbt_Editor_Window);
    DestroyDialog(Hbt_Dialog);
    MdiDestroy(Ir_Window);
    MdiDestroy(Ir_Spl_Window);
    return 0;
}

// Goes beyond dialogs: the SPL plot, the layout windows and the two Ir windows are MDI children.
// The MLS, diffraction and HBT windows are left to CloseToolWindows.
int CloseModelessDialogs() {
    DestroyDialog(Playlist_Dialog);
    DestroyDialog(Player_Dialog);
    DestroyDialog(Wav_Player_Dialog);
    DestroyDialog(Design_Dialog);
    MdiDestroy(Spl_Plot_Window);
    for (HWND& layout : Layout_Windows) MdiDestroy(layout);
    MdiDestroy(Ir_Window);
    MdiDestroy(Ir_Spl_Window);
    return 0;
}

void CloseMdiTools() {
    MdiDestroy(Preferences_Window);
    MdiDestroy(Pen_Colour_Window);
    MdiDestroy(Ir_Window);
    MdiDestroy(Ir_Spl_Window);
}

void ProposeDriverSaveName() {
    const int rate = pr_file->tail.SX_Sampling;
    // Input and output are the same buffer, which ProposeDriverFileName permits. Title and path
    // get the same suffix.
    ProposeDriverFileName(Driver_File_Title, SX_Buffer_Size, rate, Driver_File_Title, sizeof Driver_File_Title);
    ProposeDriverFileName(Driver_File_Path, SX_Buffer_Size, rate, Driver_File_Path, sizeof Driver_File_Path);
}

void SetFrameTitleToPath(const char* path) {
    BuildFrameTitle(path, Frame_Title, sizeof Frame_Title);
    // Frame_Title is filled even while there is no frame window.
    if (Frame_Window) SetWindowTextA(Frame_Window, Frame_Title);
}

void RenameFileMenuItem(int command, const char* text) {
    // ModifyMenuA replaces the whole item, so the command id is passed a second time to keep it.
    if (File_Menu_Handle)
        ModifyMenuA(File_Menu_Handle, command, MF_BYCOMMAND | MF_STRING, command, text);
}

LRESULT OnFrameCommand(HWND frame, WPARAM wparam, LPARAM lparam) {
    const int command = LOWORD(wparam);
    // A refused command ends here and does not reach DefFrameProcA either.
    if (CommandRefused(command, Engine_Running.load(), PlayerDialogOpen())) return 0;
    switch (command) {
    case IDM_EXIT:
        if (AskToExit(frame) == Exit_Answer::Confirmed) return 0;
        break;
    case IDM_ABOUT: ShowAboutBox(frame); break;
    case IDM_OPEN_DRIVER_FILE: OpenDriver(frame, false); break;
    case IDM_LAST_DRIVER_FILE: OpenDriver(frame, true); break;
    case IDM_SAVE_DRIVER_AS: SaveDriver(frame); break;
    case IDM_ASSIGN_PROFILES: AssignProfiles(frame); break;
    case IDM_PLAYER_MODE: OpenPlayerMode(frame); break;
    case IDM_WAVE_PLAYER_MODE: OpenWavePlayerMode(frame); break;
    case IDM_DIGITAL_MLS: OpenMlsMeasurement(frame); break;
    case IDM_SX_HELP: OpenHelpFile(frame); break;
    case IDM_EXPORT_SPL_PHASE: ExportSplPhase(frame); break;
    }
    // Handled commands come here too. DefFrameProcA needs WM_COMMAND to activate the MDI child
    // picked from the window list.
    return DefFrameProcA(frame, Mdi_Client, WM_COMMAND, wparam, lparam);
}

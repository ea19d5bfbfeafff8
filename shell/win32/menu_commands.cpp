// shell/win32/menu_commands.cpp — what the items of "Main_Menu" do.
#include "shell/win32/menu_commands.h"

#include <shellapi.h>

#include <cstring>
#include <iterator>

#include "driverdata/win32/diffraction_calculator.h"
#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_commands.h"
#include "driverdata/win32/hbt_editor.h"
#include "driverdata/win32/import_dialog.h"
#include "driverdata/win32/trg_files.h"
#include "driverdata/win32/file_dialogs.h"
#include "network/win32/glyphs.h"
#include "network/pane_store.h"
#include "engine/win32/ir_export_dialog.h"
#include "engine/win32/ir_windows.h"
#include "measure/win32/mls_windows.h"
#include "network/win32/plot_window.h"
#include "platform/message_box.h"
#include "player/win32/player_control_dialog.h"
#include "player/win32/playlist_editor.h"
#include "player/win32/system_design_dialog.h"
#include "player/win32/wav_player_dialog.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"
#include "shell/autostart.h"
#include "shell/busy_rules.h"
#include "shell/win32/layout_window.h"
#include "shell/name_proposal.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/preferences.h"
#include "shell/win32/preferences_window.h"
#include "network/system_presets.h"
#include "shell/win32/shell.h"
#include "store/store.h"

namespace {

// Carries out the frame's menu commands and holds the open and close operations they share.
// OnFrameCommand applies the busy rule, runs a system preset if the command names one, then hands
// the command to its helper and on to DefFrameProcA. The helpers share global window handles in
// which null means closed: the closing functions clear them and CreateFrameDialog skips a dialog
// whose handle is set. A change of mode therefore closes the old windows first, and new data is
// loaded or repaired before the windows that show it open. Hotkeys_Suspended is 1 while a file
// dialog or modal dialog runs and 0 again before the helper returns.
struct Dialog_Entry {
    const char* templateName;
    DLGPROC procedure;   // null until the dialog's subsystem provides it: nothing is created
    // Points at the global handle itself, so CreateFrameDialog reads its present value to see
    // whether the dialog is open and stores the new window through it.
    HWND* handle;
    int slot;            // Window_Placements slot of its x and y
    // Passed to MoveWindow on creation, so this is the outer size in pixels and it overrides the
    // size in the template.
    int width, height;
};

// Indexed by Frame_Dialog.
const Dialog_Entry Dialogs[] = {
    {"ComponentCADSelection", SystemDesignDlgProc, &Design_Dialog, 6, 232, 678},
    {"Player_SX", PlayerControlDlgProc, &Player_Dialog, 14, 280, 445},
    {"WAVE_Player_SX", WavPlayerDlgProc, &Wav_Player_Dialog, 21, 280, 460},
    {"Play_List", PlaylistEditorDlgProc, &Playlist_Dialog, 22, 960, 459},
    {"TransferFunction", HbtEditorDlgProc, &Hbt_Dialog, 1, 600, 242},
    {"DiffractionCalculator", DiffractionCalculatorDlgProc, &Diffraction_Dialog, 5, 615, 510},
    {"TAB_MLS_Control", MlsControlDlgProc, &Mls_Control_Dialog, 35, 300, 770},
};

// Destroying a modeless dialog clears its handle at once.
void DestroyDialog(HWND& dialog) {
    if (!dialog) return;
    DestroyWindow(dialog);
    dialog = nullptr;
}

// The child's own procedure clears its handle while it is destroyed; clearing it here too
// keeps the promise that a closed window's handle is 0 whatever that procedure does.
void MdiDestroy(HWND& child) {
    // A closed window is skipped, so the closing functions may overlap: CloseMdiTools,
    // CloseToolWindows and CloseModelessDialogs all name the two impulse-response windows, and
    // whichever runs first does the work.
    if (!child) return;
    // Sent rather than posted, so the child has handled its own destruction before the next line
    // runs and a caller can open its successor at once.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    child = nullptr;
}

// Reads the live handles, so it has to be asked before CloseModelessDialogs, which clears all
// three.
bool PlayerDialogOpen() { return Player_Dialog || Wav_Player_Dialog || Playlist_Dialog; }

void ShowAboutBox(HWND frame) {
    SxMessageBox(frame, Base_Frame_Title, "About Sorvanti", Sx_Mb_Ok | Sx_Mb_IconInformation);
}

void OpenPlayerMode(HWND frame) {
    CloseMdiTools();
    CloseToolWindows();
    CloseModelessDialogs();
    CreateFrameDialog(Frame_Dialog::Player, frame);
}

// The player dialog is created second, so it is the last one shown.
void OpenWavePlayerMode(HWND frame) {
    CloseMdiTools();
    CloseToolWindows();
    CloseModelessDialogs();
    CreateFrameDialog(Frame_Dialog::Playlist, frame);
    CreateFrameDialog(Frame_Dialog::Wav_Player, frame);
}

// The MLS windows that are already open stay open.
void OpenMlsMeasurement(HWND frame) {
    // CloseToolWindows is not used here because it would also destroy the two MLS windows and
    // their control dialog. The diffraction and HBT windows are closed one by one instead, and the
    // impulse-response windows go with CloseMdiTools.
    CloseMdiTools();
    CloseModelessDialogs();
    MdiDestroy(Diffraction_Window);
    DestroyDialog(Diffraction_Dialog);
    MdiDestroy(Hbt_Editor_Window);
    DestroyDialog(Hbt_Dialog);
    CreateFrameDialog(Frame_Dialog::Mls_Control, frame);
}

void OpenDiffractionModel(HWND frame) {
    CloseModelessDialogs();
    CloseMdiTools();
    CloseToolWindows();
    if (!Diffraction_Window) OpenDiffractionWindow();
    CreateFrameDialog(Frame_Dialog::Diffraction, frame);
}

void UpdateFrame(HWND frame) {
    // Invalidating only marks the area. UpdateWindow then sends WM_PAINT directly, so the frame is
    // redrawn before the caller goes on, for instance to close windows and repair curves.
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
}

// Copies at most sizeof to - 1 characters and adds the terminator itself, so a longer path is cut
// to fit. The array reference keeps the real buffer size in sizeof; a plain pointer parameter
// would give the pointer's size.
void CopyPath(char (&to)[Path_Text], const char* from) {
    const size_t length = strnlen(from, sizeof to - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// CloseMdiTools is left out, so a preferences window that is already open stays as it is while the
// design, player and tool windows around it close.
void OpenPreferences() {
    CloseModelessDialogs();
    CloseToolWindows();
    if (!Preferences_Window) OpenPreferencesWindow();
}

// Both windows edit the same pens; the menu opens this one only while the other is closed.
void OpenPenColours(HWND frame) {
    if (Preferences_Window || Pen_Colour_Window) return;
    OpenPenColourWindow();
    UpdateFrame(frame);
}

// The driver just loaded in the HBT editor: the window opened or repainted, the dialog created
// or initialised again from the new record.
void ShowHbtEditor(HWND frame) {
    if (!Hbt_Editor_Window)
        OpenHbtEditorWindow();
    else
        InvalidateRect(Hbt_Editor_Window, nullptr, TRUE);
    if (!Hbt_Dialog)
        CreateFrameDialog(Frame_Dialog::Hbt, frame);
    else
        SendMessageA(Hbt_Dialog, WM_INITDIALOG, 0, 0);
}

void OpenFileEditor(HWND frame) {
    CloseModelessDialogs();
    CloseMdiTools();
    CloseToolWindows();
    if (!Hbt_Editor_Window) OpenHbtEditorWindow();
    CreateFrameDialog(Frame_Dialog::Hbt, frame);
}

// The measurement importers: after a conversion the new curves are repaired and shown in the
// HBT editor; otherwise the frame only repaints.
void ImportMeasurement(HWND frame, Import_Kind kind, char* path, char* title) {
    Hotkeys_Suspended = 1;
    InitImportDialog(kind, frame);
    const int converted = OpenImportFile(kind, frame, path, title);
    Hotkeys_Suspended = 0;
    // Any result but 1 ends here, before a window is closed or a curve repaired, so the user's
    // windows stay as they were.
    if (converted != 1) {
        UpdateFrame(frame);
        return;
    }
    MdiDestroy(Preferences_Window);
    CloseToolWindows();
    CloseModelessDialogs();
    // Repaired before the editor window and its dialog are created, so that both start from the
    // finished curves. CloseToolWindows has removed any earlier HBT dialog, so the new one runs
    // its initialisation on this data.
    RepairDriverResponse();
    if (!Hbt_Editor_Window) OpenHbtEditorWindow();
    CreateFrameDialog(Frame_Dialog::Hbt, frame);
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
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
    // The remembered path, the menu text and the caption change further down, after a successful
    // read, so a cancelled or failed load does not alter them.
    if (read != 1) return;
    CloseToolWindows();
    CloseMdiTools();
    CloseModelessDialogs();
    RepairDriverResponse();
    ShowHbtEditor(frame);
    SetFrameTitleToPath(Driver_File_Path);
    CopyPath(Pref_Data->Last_Driver_File, Driver_File_Path);
    RenameFileMenuItem(IDM_LAST_DRIVER_FILE, Driver_File_Path);
}

void SaveDriver(HWND frame) {
    Hotkeys_Suspended = 1;
    InitDriverFileDialog(frame);
    // Must come before the save dialog, because the proposed title and path are written into the
    // same two buffers that SaveDriverFileAs receives.
    ProposeDriverSaveName();
    const int written = SaveDriverFileAs(frame, Driver_File_Path, Driver_File_Title);
    UpdateFrame(frame);
    Hotkeys_Suspended = 0;
    if (written == 1) SetFrameTitleToPath(Driver_File_Path);
}

void AssignProfiles(HWND frame) {
    Hotkeys_Suspended = 1;
    // DialogBoxParamA runs its own message loop and returns when the dialog has closed, so the
    // hotkeys stay suspended for the whole of its life.
    DialogBoxParamA(App_Instance, "ProjectFile", frame, ProfileListDlgProc, 0);
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
}

void OpenHelpFile(HWND frame) {
    CloseModelessDialogs();
    ProgramFilePath("Sorvanti_Help.CHM");
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(frame, "open", Program_File_Path, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value above 32. Values up to 32 are error codes, for
    // example 2 for a file that was not found.
    if (result <= 32)
        SxMessageBox(frame, "Unable To Locate Sorvanti_Help.CHM File", "SX Message", Sx_Mb_Ok);
}

// The live level keys rest while the file dialog is up.
void ExportSplPhase(HWND frame) {
    Hotkeys_Suspended = 1;
    InitSplExportDialog(frame);
    ChooseSplExportFile(frame, Export_File_Path, Export_File_Title);
    Hotkeys_Suspended = 0;
    // Marks the frame and its children for repainting without erasing them. Nothing is painted
    // here: the WM_PAINT messages come later from the message loop, unlike in UpdateFrame.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The System Design dialog's two boxes that belong to the project.
void ShowProjectSwitches() {
    // The boxes exist only while the dialog is open, so the callers create it first. A switch
    // counts as on only at exactly 1; any other value shows an empty box.
    if (!Design_Dialog) return;
    CheckControl(Design_Dialog, IDC_SPL_ONLY_EQ, pr_file->tail.SPL_Only_EQ == 1);
    CheckControl(Design_Dialog, IDC_WIDE_WINDOW, Lp_Wide_Window == 1);
}

// What an accepted project file replaces beyond what its unpack overwrites.
void GiveUpCurrentDesign() {
    CloseMdiTools();
    ClearWorkNetwork();
    ClearAllPanes();
}

// Open Project File, and Last Project File, which starts the dialog on the remembered file.
// The old design is given up only once the new file has been read whole and accepted: a
// cancelled dialog or a refused file leaves everything as it was.
void OpenProject(HWND frame, bool remembered) {
    if (remembered) CopyPath(Project_File_Path, Pref_Data->Last_Project_File);
    MessageBeep(MB_ICONWARNING);
    if (SxMessageBox(frame, "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW PROJECT ?", "SX Message",
                     Sx_Mb_YesNo | Sx_Mb_IconQuestion) != Sx_Id_Yes)
        return;
    Hotkeys_Suspended = 1;
    InitProjectFileDialog(frame);
    // GiveUpCurrentDesign goes in as a callback, so the old panes and network are cleared from
    // inside the read and not by this function beforehand.
    const int read = OpenProjectFile(frame, Project_File_Path, Project_File_Title, GiveUpCurrentDesign);
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
    if (read == 0) return;
    // The layouts must be closed before OpenSystemLayout, whose openers do not look for an open
    // window. CloseModelessDialogs does that and also removes the old design dialog, so that
    // CreateFrameDialog makes a new one.
    CloseToolWindows();
    CloseModelessDialogs();
    // Read after the load, so the layout is that of the project just opened and not of the one it
    // replaced.
    OpenSystemLayout(pr_file->tail.System_Config);
    CreateFrameDialog(Frame_Dialog::System_Design, frame);
    ShowProjectSwitches();
    SetFrameTitleToPath(Project_File_Path);
    // Set after the read because this field lies in the project record itself, while the copy in
    // the preferences serves the Last Project File item.
    CopyPath(pr_file->tail.Opened_Project_Path, Project_File_Path);
    CopyPath(Pref_Data->Last_Project_File, Project_File_Path);
    RenameFileMenuItem(IDM_LAST_PROJECT_FILE, Project_File_Path);
    // The project is in memory already: the chain only presses its channel buttons.
    if (Pref_Data->Autostart == 1) SetTimer(frame, Autostart_First_Press, Autostart_Step_Ms, nullptr);
}

void SaveProject(HWND frame) {
    Hotkeys_Suspended = 1;
    InitProjectFileDialog(frame);
    const int written = SaveProjectFileAs(frame, Project_File_Path, Project_File_Title);
    Hotkeys_Suspended = 0;
    UpdateFrame(frame);
    if (written == 1) SetFrameTitleToPath(Project_File_Path);
}

// A preset leaves one layout open, its configuration's, showing the panes it has just built.
void ShowOnlyLayoutOf(int32_t systemConfig) {
    const int keep = LayoutOfSystemConfig(systemConfig);
    // A configuration without a layout gives a negative index, which no entry matches, so every
    // layout is closed and the function ends below. With keep at 2, entries 0, 1, 3, 4 and 5 are
    // closed and entry 2 is repainted or opened.
    for (int layout = 0; layout < static_cast<int>(std::size(Layout_Windows)); ++layout)
        if (layout != keep) MdiDestroy(Layout_Windows[layout]);
    if (keep < 0) return;
    if (Layout_Windows[keep])
        RedrawWindow(Layout_Windows[keep], nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    else
        OpenLayout(keep);
}

// CloseModelessDialogs is not called, so the design dialog and a matching layout survive from one
// preset to the next and are refreshed in place.
void RunSystemPreset(HWND frame, const System_Preset& preset) {
    CloseMdiTools();
    CloseToolWindows();
    // The preset is applied before any layout is shown, because the layout displays the panes
    // built here.
    ApplySystemPreset(preset.command);
    // With the plot window gone, OpenSystemDesignDialog creates a new one; otherwise it repaints
    // and raises the one that is open.
    if (preset.closesPlot) MdiDestroy(Spl_Plot_Window);
    ShowOnlyLayoutOf(preset.systemConfig);
    OpenSystemDesignDialog(frame);
    if (!Design_Dialog) return;
    SetEditToolChecks(Design_Dialog);
    // Comes after SetEditToolChecks, so these two boxes end up cleared whatever that call set.
    if (preset.displaySwitchesOff) {
        CheckControl(Design_Dialog, IDC_SHOW_NODES, false);
        CheckControl(Design_Dialog, IDC_SHOW_RASTER, false);
    }
}

// The way back to the design view, also from the player modes, whose frame may be small.
// OpenSystemDesignDialog repaints and raises the plot window, or opens it.
void ShowCurrentSystem(HWND frame) {
    // Has to run before the closing calls below: they clear the player handles, and the test would
    // then find no player mode to leave.
    if (PlayerDialogOpen()) MoveWindow(frame, 0, 0, Screen_Width, Work_Area_Bottom, TRUE);
    CloseToolWindows();
    CloseMdiTools();
    CloseModelessDialogs();
    OpenSystemLayout(pr_file->tail.System_Config);
    OpenSystemDesignDialog(frame);
    ShowProjectSwitches();
}

// The dialog works on both impulse-response windows, opened afresh, and takes them along.
void ExportImpulseResponse(HWND frame) {
    CloseMdiTools();
    CloseToolWindows();
    // The two closing calls above have already destroyed both impulse-response windows, so this
    // opens the pair anew.
    OpenMissingIrWindows();
    Hotkeys_Suspended = 1;
    DialogBoxParamA(App_Instance, "ExportImpulseResponse", frame, ExportImpulseResponseDlgProc, 0);
    Hotkeys_Suspended = 0;
    // The modal dialog has returned by now, so nothing is still working on the two windows when
    // they go.
    MdiDestroy(Ir_Window);
    MdiDestroy(Ir_Spl_Window);
}

}  // namespace

void CreateFrameDialog(Frame_Dialog which, HWND owner) {
    const Dialog_Entry& spec = Dialogs[static_cast<int>(which)];
    // A second request for an open dialog does nothing: it is neither moved nor raised, and it
    // keeps its contents.
    if (*spec.handle || !spec.procedure) return;
    HWND dialog = CreateDialogParamA(App_Instance, spec.templateName, owner, spec.procedure, 0);
    // The handle is stored further down, so a failed creation leaves it null and the command can
    // be tried again.
    if (!dialog) return;
    const Placement& place = Window_Placements[spec.slot];
    // The position comes from the slot and the size from the table. The player, for example, takes
    // x and y from slot 14 and is made 280 by 445.
    MoveWindow(dialog, place.x, place.y, spec.width, spec.height, TRUE);
    *spec.handle = dialog;
    ShowWindow(dialog, SW_SHOW);
}

void ForgetDestroyedWindows() {
    // Destroys nothing; it only clears handles that IsWindow no longer recognises. A stale value
    // would count as an open window, so CreateFrameDialog would refuse to create that dialog
    // again.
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
    // Tested again because the branch above may have tried to open the window without success.
    if (Spl_Plot_Window) BringWindowToTop(Spl_Plot_Window);
    return 0;
}

// Covers the measurement, diffraction, HBT and impulse-response windows. The player and design
// dialogs, the plot and the layouts belong to CloseModelessDialogs, so a full change of mode calls
// both.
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

// Closes more than dialogs: the plot window, all layouts and the impulse-response windows go too.
// The HBT, diffraction and MLS control dialogs are left to CloseToolWindows.
int CloseModelessDialogs() {
    DestroyDialog(Playlist_Dialog);
    DestroyDialog(Player_Dialog);
    DestroyDialog(Wav_Player_Dialog);
    DestroyDialog(Design_Dialog);
    MdiDestroy(Spl_Plot_Window);
    // Iterates by reference so that MdiDestroy clears the array entry itself and not a copy.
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
    // Each buffer is both the source and the target of its proposal. The sizeof arguments require
    // the two globals to remain arrays.
    ProposeDriverFileName(Driver_File_Title, SX_Buffer_Size, rate, Driver_File_Title, sizeof Driver_File_Title);
    ProposeDriverFileName(Driver_File_Path, SX_Buffer_Size, rate, Driver_File_Path, sizeof Driver_File_Path);
}

void SetFrameTitleToPath(const char* path) {
    // The text is built even without a frame window, so Frame_Title holds the current caption in
    // either case.
    BuildFrameTitle(path, Frame_Title, sizeof Frame_Title);
    if (Frame_Window) SetWindowTextA(Frame_Window, Frame_Title);
}

void RenameFileMenuItem(int command, const char* text) {
    // MF_BYCOMMAND finds the item by its id, and the same id is passed as the new one. Without it
    // the renamed item would send a different command.
    if (File_Menu_Handle)
        ModifyMenuA(File_Menu_Handle, command, MF_BYCOMMAND | MF_STRING, command, text);
}

LRESULT OnFrameCommand(HWND frame, WPARAM wparam, LPARAM lparam) {
    // The high word tells a menu choice from an accelerator, so only the low word is the command
    // id.
    const int command = LOWORD(wparam);
    // A refused command ends here and does not reach DefFrameProcA.
    if (CommandRefused(command, Engine_Running.load(), PlayerDialogOpen())) return 0;
    // A preset does not return early: control goes on through the switch to DefFrameProcA like any
    // other command carried out.
    if (const System_Preset* preset = FindSystemPreset(command)) RunSystemPreset(frame, *preset);
    switch (command) {
    case IDM_EXIT:
        // Once the exit is confirmed the command is finished. A refused or declined exit still
        // goes on to DefFrameProcA.
        if (AskToExit(frame) == Exit_Answer::Confirmed) return 0;
        break;
    case IDM_ABOUT: ShowAboutBox(frame); break;
    case IDM_OPEN_DRIVER_FILE: OpenDriver(frame, false); break;
    case IDM_LAST_DRIVER_FILE: OpenDriver(frame, true); break;
    case IDM_SAVE_DRIVER_AS: SaveDriver(frame); break;
    case IDM_OPEN_PROJECT_FILE: OpenProject(frame, false); break;
    case IDM_LAST_PROJECT_FILE: OpenProject(frame, true); break;
    case IDM_SAVE_PROJECT_AS: SaveProject(frame); break;
    case IDM_CURRENT_SYSTEM: ShowCurrentSystem(frame); break;
    case IDM_FILE_EDITOR: OpenFileEditor(frame); break;
    case IDM_IMPORT_IMP: ImportMeasurement(frame, Import_Kind::Imp, Imp_File_Path, Imp_File_Title); break;
    case IDM_IMPORT_LMS:
    case IDM_IMPORT_LAUD: ImportMeasurement(frame, Import_Kind::Lms, Lms_File_Path, Lms_File_Title); break;
    case IDM_IMPORT_CLIO:
    case IDM_IMPORT_MLSSA: ImportMeasurement(frame, Import_Kind::Clio, Clio_File_Path, Clio_File_Title); break;
    case IDM_ASSIGN_PROFILES: AssignProfiles(frame); break;
    case IDM_PLAYER_MODE: OpenPlayerMode(frame); break;
    case IDM_WAVE_PLAYER_MODE: OpenWavePlayerMode(frame); break;
    case IDM_DIGITAL_MLS: OpenMlsMeasurement(frame); break;
    case IDM_DIFFRACTION_MODEL: OpenDiffractionModel(frame); break;
    case IDM_SX_HELP: OpenHelpFile(frame); break;
    case IDM_EXPORT_SPL_PHASE: ExportSplPhase(frame); break;
    case IDM_PREFERENCES: OpenPreferences(); break;
    case IDM_PEN_COLOURS: OpenPenColours(frame); break;
    case IDM_POSITION_IR_WINDOWS: OpenMissingIrWindows(); break;
    case IDM_EXPORT_IMPULSE: ExportImpulseResponse(frame); break;
    }
    // DefFrameProcA needs the commands this switch does not know, because it handles choices from
    // the MDI window list and the system commands of a maximised child.
    return DefFrameProcA(frame, Mdi_Client, WM_COMMAND, wparam, lparam);
}

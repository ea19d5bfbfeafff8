// shell/win32/shell_globals.cpp — the shell's shared state.
#include <cstdio>

#include "shell/win32/shell.h"

// Gives the shell's shared variables their storage and joins file names to the program directory;
// whatever has no initialiser starts as zero, so handles are null and path buffers empty before
// start-up code runs.
HINSTANCE App_Instance;
HICON App_Icon;
HBRUSH Child_Background_Brush;
HWND Frame_Window;
HWND Mdi_Client;
HMENU Main_Menu_Handle;
HMENU File_Menu_Handle;
int Screen_Width;
int Work_Area_Bottom;
char Program_Dir[Path_Text];
char Program_File_Path[Path_Text];
char Frame_Title[Path_Text] = "Sorvanti V10.0 - Velden";

int Hotkeys_Suspended;

HWND Design_Dialog;
HWND Player_Dialog;
HWND Wav_Player_Dialog;
HWND Playlist_Dialog;
HWND Hbt_Dialog;
HWND Diffraction_Dialog;
HWND Mls_Control_Dialog;

HWND Spl_Plot_Window;
HWND Hbt_Editor_Window;
HWND Diffraction_Window;
HWND Mls_Impulse_Window;
HWND Mls_Spl_Window;
HWND Ir_Window;
HWND Ir_Spl_Window;
HWND Preferences_Window;
HWND Pen_Colour_Window;
HWND Layout_Windows[6];
HWND Pane_Windows[Channel_Count];

char Driver_File_Path[Path_Text];
char Driver_File_Title[Path_Text];
char Project_File_Path[Path_Text];
char Project_File_Title[Path_Text];
char Export_File_Path[Path_Text];
char Export_File_Title[Path_Text];
char Imp_File_Path[Path_Text];
char Imp_File_Title[Path_Text];
char Lms_File_Path[Path_Text];
char Lms_File_Title[Path_Text];
char Clio_File_Path[Path_Text];
char Clio_File_Title[Path_Text];

// The result is the shared Program_File_Path itself, so the next call overwrites it: use or copy
// the path first, and don't pass that buffer as fileName.
const char* ProgramFilePath(const char* fileName) {
    // No separator is added, as Program_Dir ends with one: "C:\App\" and "a.dat" give
    // "C:\App\a.dat". A path that is cut still ends in a null.
    std::snprintf(Program_File_Path, sizeof Program_File_Path, "%s%s", Program_Dir, fileName);
    return Program_File_Path;
}

// shell/win32/shell.h — the shell's shared state: the program instance, the frame and its MDI
// client, the program directory, the frame caption, and the handles of every tool window
// and modeless dialog that the frame opens and closes. Win32 header.
#pragma once

#include <windows.h>

#include "platform/dimensions.h"


extern HINSTANCE App_Instance;
extern HICON App_Icon;                     // "MyIcon", icon of every window class
extern HBRUSH Child_Background_Brush;      // RGB(158, 194, 216), background of child classes
extern HWND Frame_Window;                  // the MDI frame, class "Frame"
extern HWND Mdi_Client;                    // target of every MDI create and destroy request
extern HMENU Main_Menu_Handle;             // "Main_Menu"
extern HMENU File_Menu_Handle;             // its first pop-up, also the MDI window menu
extern int Screen_Width;                   // SM_CXSCREEN
extern int Work_Area_Bottom;               // bottom of the desktop work area
extern char Program_Dir[Path_Text];        // current directory at start, with '\'
extern char Program_File_Path[Path_Text];  // Program_Dir + a file name, built per use
extern char Frame_Title[Path_Text];        // the frame's caption

// 1 while the frame or a pane runs a file or modal dialog: the live hot keys ignore keys.
extern int Hotkeys_Suspended;

// Modeless dialogs; 0 while closed. The frame destroys them and clears the handle itself.
extern HWND Design_Dialog;        // "ComponentCADSelection"
extern HWND Player_Dialog;        // "Player_SX"
extern HWND Wav_Player_Dialog;    // "WAVE_Player_SX"
extern HWND Playlist_Dialog;      // "Play_List"
extern HWND Hbt_Dialog;           // "TransferFunction"
extern HWND Diffraction_Dialog;   // "DiffractionCalculator"
extern HWND Mls_Control_Dialog;   // "TAB_MLS_Control"

// MDI children; 0 while closed. Each child's own procedure clears its handle on WM_DESTROY.
extern HWND Spl_Plot_Window;
extern HWND Hbt_Editor_Window;
extern HWND Diffraction_Window;
extern HWND Mls_Impulse_Window;
extern HWND Mls_Spl_Window;
extern HWND Ir_Window;
extern HWND Ir_Spl_Window;
extern HWND Preferences_Window;
extern HWND Pen_Colour_Window;
// Layout windows: 0 Home Theatre, 1 Stereo, 2 Quadro, 3 5.2 KZR, 4 7.2 KZR, 5 2.2 KZR.
extern HWND Layout_Windows[6];
extern HWND Pane_Windows[Channel_Count];      // entry k - 1 for channel k

// File dialog buffers; each keeps the last name its dialog returned.
extern char Driver_File_Path[Path_Text];
extern char Driver_File_Title[Path_Text];
extern char Project_File_Path[Path_Text];
extern char Project_File_Title[Path_Text];
extern char Export_File_Path[Path_Text];
extern char Export_File_Title[Path_Text];
extern char Imp_File_Path[Path_Text];
extern char Imp_File_Title[Path_Text];
extern char Lms_File_Path[Path_Text];
extern char Lms_File_Title[Path_Text];
extern char Clio_File_Path[Path_Text];
extern char Clio_File_Title[Path_Text];

// Program_File_Path = Program_Dir + fileName, cut to the buffer.
const char* ProgramFilePath(const char* fileName);

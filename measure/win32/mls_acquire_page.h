// measure/win32/mls_acquire_page.h — the "MLS" page of the MLS Measurements Control dialog, where
// the user sets up and runs a measurement, and the measurement files it reads and writes.
// Win32 header.
#pragma once

#include <windows.h>
#include <commdlg.h>

INT_PTR CALLBACK MlsAcquireDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Settings of the page that are not kept with the preferences.
extern int Spl_Smoothing_Passes;     // 16, 8, 4, 2, 1, 0 by Spl_Smoothing_Index
extern int Show_Template;
extern int Resample_By_Decimation;   // 1 "Upsample/Decimate", 0 "Linear Interpolation"
extern int Wav_Channel_Choice;       // 1 "wav ch1", 0 "wav ch2"
extern int Mls_Last_Buffer_Size;     // SX_Buffer_Size when the page last opened
extern int Mls_Spl_Ring_Slot;        // next slots 0..9 of the rings of measured curves
extern int Mls_Phase_Ring_Slot;
extern int Time_Edit_Guard;          // echo guards of the two window-size edits
extern int Width_Edit_Guard;
extern HWND Mls_Meter;               // the LED meter, control 10128

// The open and save dialog record of the measurement files and its two buffers, which keep
// the last name between uses.
constexpr int Mls_File_Chars = 2048;
extern OPENFILENAMEA Mls_File_Dialog;
extern char Mls_File_Name[Mls_File_Chars];
extern char Mls_File_Title[Mls_File_Chars];
void InitMeasurementFileDialog(HWND owner);
// The open dialog of the measurement files on the frame, the hot keys suspended meanwhile;
// false when it was cancelled. The name is left in Mls_File_Name.
bool ChooseMeasurementFile();

// What "Run MLS" does with "Use Saved Buffer" on, after the page cleared the responses.
enum class Saved_Run_Step {
    Stop,          // the command ends here
    Deconvolve,    // channels are in Ref_Impulse / Meas_Impulse: deconvolve, then display
    Display,       // impulse responses were imported: display only
};
Saved_Run_Step ReadMeasurementFile(HWND page);

// The impulse-response window after new responses: its title, the acoustical distance and
// the analysis windows; nothing while the window is closed.
void ShowMeasuredResponses();

// "Save IR" (10196) and "Export Cal. Files" (7003).
void SaveMeasurementFile();
void ExportCalibrationFile();
// Writes Mls_Saved_Buffer as a RES file at `path`; false (and the previous file kept) when
// it cannot be written.
bool WriteResFile(const char* path);

// driverdata/win32/trg_files.h — the TRG export commands and the calibration-file imports: their
// file dialogs and the functions the frame and the MLS page call. Win32.
//
// Every function reports a file that cannot be written or read by a box with its path
// (caption "SX Message", warning icon) and leaves the previous file or calibration alone.
#pragma once

#include <windows.h>

// Fills the save dialog shared by both exports: "Export SPL/Phase (*.TRG)", "(*.TXT)", all.
void InitSplExportDialog(HWND owner);
// Save dialog, then WriteSplPhaseExport for a confirmed name. `fileName` holds 2,048 and
// `fileTitle` 256 characters.
void ChooseSplExportFile(HWND owner, char* fileName, char* fileTitle);
// The linear HBT model of Current_Driver_Data as level and phase on Bin_Frequency. 1 written.
int WriteSplPhaseExport(HWND owner, const char* path);

// Save dialog, then WriteCalibrationExport for a confirmed name.
void ChooseCalExportFile(HWND owner, char* fileName, char* fileTitle);
// Mike_Cal_Copy or Preamp_Cal_Copy of Current_Driver_Data by Mike_Cal_Use / Preamp_Cal_Use;
// 0.00 columns when neither is ticked. Both ticked shows the path and leaves any existing
// file untouched (result 0). 1 written.
int WriteCalibrationExport(HWND owner, const char* path);

// Fill the open dialogs of the calibration files: "Target Files (*.TRG)", "Text Files (*.TXT)",
// all.
void InitMikeCalDialog(HWND owner);
void InitPreampCalDialog(HWND owner);
// Open dialog, then the reader for a chosen file. Both buffers hold 2,048 characters. 1 when a
// file was read; 0 when the dialog was cancelled or the file refused (and told).
int OpenMikeCalFile(HWND owner, char* fileName, char* fileTitle);
int OpenPreampCalFile(HWND owner, char* fileName, char* fileTitle);
// A TRG file into Mike_Cal_Data / Preamp_Cal_Data, 0 dB at the first bin above 1 kHz.
// 1 read; 0 and the calibration unchanged when the file could not be read whole.
int ReadMikeCalFile(HWND owner, const char* path);
int ReadPreampCalFile(HWND owner, const char* path);

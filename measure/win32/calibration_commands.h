// measure/win32/calibration_commands.h — the MLS page's calibration commands: the curve the
// "Calibration File Data" dialog (calibration_dialog.h) synthesises, the calibration-file
// imports, showing and resetting the curves, the template, and the conversion of a 48 kHz
// measurement to 44.1 kHz. Win32 header.
#pragma once

#include <windows.h>

#include "platform/dimensions.h"

// The file-name and title buffers of the two calibration-file dialogs; they keep the last
// name between uses.
extern char Mike_Cal_Name[Path_Text];
extern char Mike_Cal_Title[Path_Text];
extern char Preamp_Cal_Name[Path_Text];
extern char Preamp_Cal_Title[Path_Text];

// The commands, each as the page's button runs it; `page` owns their boxes.
void CreateCalibrationFiles(HWND page);      // "Create Cal. Files"
void ImportMikeCalibration();                // "Import Cal. Mike File"
void ImportPreampCalibration();              // "Import Cal. Preamp File"
void ShowCalibrationFiles();                 // "Show Cal. Files"
void ResetCalibrationFiles();                // "Reset Cal. Files"
void ToggleTemplate(HWND page, int& shown);  // "Template"; `shown` is the page's flag, 1 or 0
// "From 48kHz IR": resamples both responses by decimation or by linear interpolation, as the
// page chose, then has the page show them as after a run.
void ConvertFrom48kHz(HWND page, bool byDecimation, void (*showResponses)());

constexpr const char* Both_Cal_Uses_Text = "Please Select Either Mike File Or Preamp File For Construction";

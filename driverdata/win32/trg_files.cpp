// driverdata/win32/trg_files.cpp — TRG export and calibration import, bound to the working store.
#include "driverdata/win32/trg_files.h"

#include <commdlg.h>

#include "driverdata/driverdata.h"
#include "driverdata/trg_text.h"
#include "measure/measure.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "network/axes.h"

namespace {

constexpr DWORD Path_Chars = 2048;
constexpr DWORD Export_Title_Chars = 256;

// The filter lists are pairs of texts ending in an empty text.
const char Export_Filter[] =
    "Export SPL/Phase (*.TRG)\0*.trg\0Export SPL/Phase (*.TXT)\0*.txt\0All Files (*.*)\0*.*\0";
const char Calibration_Filter[] = "Target Files (*.TRG)\0*.trg\0Text Files (*.TXT)\0*.txt\0All Files (*.*)\0*.*\0";

// The three dialog descriptions; each Init fills one, the Choose and Open calls use it.
OPENFILENAMEA Export_Dialog;
OPENFILENAMEA Mike_Cal_Dialog;
OPENFILENAMEA Preamp_Cal_Dialog;

void Describe(OPENFILENAMEA& ofn, HWND owner, const char* filter, DWORD titleChars, DWORD flags) {
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nMaxFile = Path_Chars;
    ofn.nMaxFileTitle = titleChars;
    ofn.lpstrDefExt = "*.*";
    ofn.Flags = flags;
}

// Shows the described dialog on the caller's buffers; true for a chosen name. A description
// that no Init has filled yet gets its defaults first.
bool AskForFile(OPENFILENAMEA& ofn, HWND owner, char* fileName, char* fileTitle, bool save) {
    if (ofn.lStructSize == 0) {
        if (save) Describe(ofn, owner, Export_Filter, Export_Title_Chars, OFN_OVERWRITEPROMPT);
        else Describe(ofn, owner, Calibration_Filter, Path_Chars, OFN_HIDEREADONLY | OFN_CREATEPROMPT);
    }
    ofn.hwndOwner = owner;
    ofn.lpstrFile = fileName;
    ofn.lpstrFileTitle = fileTitle;
    return (save ? SxSaveFileDialog(&ofn) : SxOpenFileDialog(&ofn)) != FALSE;
}

}  // namespace

void InitSplExportDialog(HWND owner) {
    Describe(Export_Dialog, owner, Export_Filter, Export_Title_Chars, OFN_OVERWRITEPROMPT);
}

void ChooseSplExportFile(HWND owner, char* fileName, char* fileTitle) {
    if (AskForFile(Export_Dialog, owner, fileName, fileTitle, true)) WriteSplPhaseExport(owner, fileName);
}

int WriteSplPhaseExport(HWND owner, const char* path) {
    if (!Current_Driver_Data) return 0;
    const std::string text =
        FormatSplPhaseExport(Bin_Frequency, Current_Driver_Data->Lin_Hbt_Re, Current_Driver_Data->Lin_Hbt_Im);
    return SaveTrgText(owner, path, text);
}

void ChooseCalExportFile(HWND owner, char* fileName, char* fileTitle) {
    if (AskForFile(Export_Dialog, owner, fileName, fileTitle, true)) WriteCalibrationExport(owner, fileName);
}

int WriteCalibrationExport(HWND owner, const char* path) {
    if (!Current_Driver_Data) return 0;
    // Decided before the file is touched: with both curves chosen there is nothing to write,
    // and a file already there stays as it was.
    const Cal_Export_Choice choice = CalExportChoiceOf(Mike_Cal_Use, Preamp_Cal_Use);
    if (choice == Cal_Export_Choice::Both) {
        SxMessageBox(owner, path, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 0;
    }
    const std::string text = FormatCalibrationExport(Bin_Frequency, Current_Driver_Data->Mike_Cal_Copy,
                                                     Current_Driver_Data->Preamp_Cal_Copy, choice);
    return SaveTrgText(owner, path, text);
}

void InitMikeCalDialog(HWND owner) {
    Describe(Mike_Cal_Dialog, owner, Calibration_Filter, Path_Chars, OFN_HIDEREADONLY | OFN_CREATEPROMPT);
}

void InitPreampCalDialog(HWND owner) {
    Describe(Preamp_Cal_Dialog, owner, Calibration_Filter, Path_Chars, OFN_HIDEREADONLY | OFN_CREATEPROMPT);
}

int OpenMikeCalFile(HWND owner, char* fileName, char* fileTitle) {
    return AskForFile(Mike_Cal_Dialog, owner, fileName, fileTitle, false) ? ReadMikeCalFile(owner, fileName) : 0;
}

int OpenPreampCalFile(HWND owner, char* fileName, char* fileTitle) {
    return AskForFile(Preamp_Cal_Dialog, owner, fileName, fileTitle, false) ? ReadPreampCalFile(owner, fileName) : 0;
}

int ReadMikeCalFile(HWND owner, const char* path) {
    if (!Mike_Cal_Data) return 0;
    return ReadTrgCalibrationFile(owner, path, Mike_Cal_Token_Chars, Bin_Frequency, Mike_Cal_Data);
}

int ReadPreampCalFile(HWND owner, const char* path) {
    if (!Preamp_Cal_Data) return 0;
    return ReadTrgCalibrationFile(owner, path, Preamp_Cal_Token_Chars, Bin_Frequency, Preamp_Cal_Data);
}

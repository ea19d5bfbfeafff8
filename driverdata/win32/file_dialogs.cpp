// driverdata/win32/file_dialogs.cpp — the driver and project file dialogs, and the file routines
// bound to the working store.
#include "driverdata/win32/file_dialogs.h"

#include <commdlg.h>

#include "driverdata/driver_file.h"
#include "driverdata/driverdata.h"
#include "network/network.h"
#include "platform/file_dialog.h"
#include "shell/preferences.h"
#include "store/store.h"

OPENFILENAMEA Driver_File_Dialog;
OPENFILENAMEA Project_File_Dialog;

namespace {

// Filter lists: label and pattern pairs, the list ended by an empty pair.
constexpr char Driver_Filters[] =
    "Woofer Files (*.WFR)\0*.wfr\0"
    "UpperBass Files (*.UBA)\0*.uba\0"
    "Midrange Files (*.MRD)\0*.mrd\0"
    "Tweeter Files (*.TWE)\0*.twe\0"
    "S/Tweeter Files (*.STW)\0*.stw\0"
    "All Drivers (*.WFR;*.UBA;*.MRD;*.TWE;*.STW;)\0*.wfr;*.uba;*.mrd;*.twe;*.stw;\0";
constexpr char Project_Filters[] = "Project Files (*.HIF)\0*.hif\0";

constexpr DWORD Open_Options = OFN_HIDEREADONLY | OFN_CREATEPROMPT;
constexpr DWORD Save_Options = OFN_OVERWRITEPROMPT;

void FillDescription(OPENFILENAMEA& description, HWND owner, const char* filters, const char* defaultExtension) {
    description = OPENFILENAMEA{};
    description.lStructSize = sizeof(OPENFILENAMEA);
    description.hwndOwner = owner;
    description.lpstrFilter = filters;
    description.nFilterIndex = 1;
    description.nMaxFile = Path_Text;   // the callers' path and title buffers
    description.nMaxFileTitle = Path_Text;
    description.lpstrDefExt = defaultExtension;
}

bool ShowDialog(OPENFILENAMEA& description, File_Dialog_Kind kind, HWND owner, char* path, char* title) {
    description.hwndOwner = owner;
    description.lpstrFile = path;
    description.lpstrFileTitle = title;
    description.Flags = kind == File_Dialog_Kind::Open ? Open_Options : Save_Options;
    return SxFileDialog(kind, &description) != FALSE;
}

// The wait cursor while a record is moved; the arrow afterwards.
class Wait_Cursor {
public:
    Wait_Cursor() { SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT))); }
    ~Wait_Cursor() { SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))); }
};

// The records that file reads go into and saves are prepared in, kept from one to the next
// so that their memory is in use: the first touch of 303 MB of fresh pages costs more than
// reading the file. Each is the block its last read or save swapped out.
Driver_Record* Driver_Spare = nullptr;
Project_Record* Project_Spare = nullptr;

Driver_File_Work CurrentDriverWork() {
    if (!Driver_Spare) Driver_Spare = AllocateStoreBlockLike(Current_Driver_Data);
    return {&Current_Driver_Data, &Driver_Spare, Baffle_Data, Mike_Cal_Data, Preamp_Cal_Data,
            Plot_Start_Freq_Index, Plot_Stop_Freq_Index};
}

Project_Working_State WorkingState() {
    return {Pane_Records,  Output_Fir_Table,       &Bass_Mode,       &SX_Buffer_Size,
            &Ir_Opt_Method, &Output_Layout,        &Inputs_Mode,     &Lp_Wide_Window,
            &Sample_24Bit_Flag, &Preferred_Capture_Device, &Preferred_Render_Device, &Spare_Device_Int,
            &Work_Network_Channel};
}

// A record for a load becomes pr_file, so it comes from the store like pr_file, and the
// record it replaces goes back the same way.
Project_Record* AllocateLoadRecord() { return AllocateStoreBlockLike(pr_file); }
void ReleaseLoadRecord(Project_Record* record) { FreeStoreBlock(record); }

constexpr Project_Record_Blocks Load_Record_Blocks = {AllocateLoadRecord, ReleaseLoadRecord, &Project_Spare};

}  // namespace

void ReleaseFileSpares() {
    FreeStoreBlock(Driver_Spare);
    FreeStoreBlock(Project_Spare);
    Driver_Spare = nullptr;
    Project_Spare = nullptr;
}

void InitDriverFileDialog(HWND owner) { FillDescription(Driver_File_Dialog, owner, Driver_Filters, "*.*"); }

int OpenDriverFile(HWND owner, char* path, char* title) {
    if (!ShowDialog(Driver_File_Dialog, File_Dialog_Kind::Open, owner, path, title)) return 0;
    return ReadDriverFile(owner, path);
}

int ReadDriverFile(HWND owner, const char* path) { return LoadDriverFile(owner, path, CurrentDriverWork()); }

int SaveDriverFileAs(HWND owner, char* path, char* title) {
    if (!ShowDialog(Driver_File_Dialog, File_Dialog_Kind::Save, owner, path, title)) return 0;
    return WriteDriverFile(owner, path);
}

int WriteDriverFile(HWND owner, const char* path) { return StoreDriverFile(owner, path, CurrentDriverWork()); }

void InitProjectFileDialog(HWND owner) { FillDescription(Project_File_Dialog, owner, Project_Filters, "hif"); }

int OpenProjectFile(HWND owner, char* path, char* title, void (*replacing)()) {
    if (!ShowDialog(Project_File_Dialog, File_Dialog_Kind::Open, owner, path, title)) return 0;
    return ReadProjectFile(owner, path, replacing);
}

int ReadProjectFile(HWND owner, const char* path, void (*replacing)()) {
    Wait_Cursor wait;
    return LoadProjectFile(owner, path, pr_file, Load_Record_Blocks, WorkingState(), replacing);
}

int SaveProjectFileAs(HWND owner, char* path, char* title) {
    if (!ShowDialog(Project_File_Dialog, File_Dialog_Kind::Save, owner, path, title)) return 0;
    return WriteProjectFile(owner, path);
}

int WriteProjectFile(HWND owner, const char* path) {
    Wait_Cursor wait;
    return StoreProjectFile(owner, path, *pr_file, WorkingState());
}

Project_Read_Status ReadProjectRecordFile(const char* path, int* repaired) {
    Wait_Cursor wait;
    return ReadProjectRecord(path, pr_file, Load_Record_Blocks, repaired);
}

int UnpackProjectRecord() { return UnpackProject(*pr_file, WorkingState()); }

// driverdata/project_file.h — project files: the raw image of a Project_Record, 303,332,072
// bytes, recognised by their length alone; the same files are the ten profiles. Pure: no
// <windows.h>; the records and working variables come in as arguments, the messages go
// through the message-box seam.
#pragma once

#include <cstdint>

#include "driverdata/project_record.h"
#include "platform/dimensions.h"

constexpr const char* Project_Not_Recognized_Text = "This Project File is NOT Recognized";
constexpr int Fir_Floats_Cleared = 262144;     // what a project load clears of each Output_Fir_Table array

// The working state that a project record is unpacked into and packed from: the nine pane
// records and the working variables of the moved settings.
struct Project_Working_State {
    Pane_Record* const* panes;   // [Channel_Count], pane k + 1 at [k]
    float* const* firTables;     // Output_Fir_Table, [Output_Port_Count]
    int* Bass_Mode;
    int* SX_Buffer_Size;
    int* Ir_Opt_Method;
    int* Output_Layout;
    int* Inputs_Mode;
    int* Lp_Wide_Window;
    int* Sample_24Bit_Flag;
    int* Preferred_Capture_Device;
    int* Preferred_Render_Device;
    int* Spare_Device_Int;
    int32_t* Work_Network_Channel;   // set to 0 (none) by the unpack: every pane record changed
};

// How a record for a load is obtained and given back: the same way the store allocates and
// releases pr_file, since the loaded record becomes pr_file.
struct Project_Record_Blocks {
    Project_Record* (*allocate)();   // nullptr when there is no room
    void (*release)(Project_Record* record);
    // Where loads keep the record they replaced, to read the next file into: its 303 MB are
    // already in use, where a fresh block costs a page fault for every 4 kB the read fills.
    // nullptr: every load allocates, and the replaced record is released.
    Project_Record** spare = nullptr;
};

enum class Project_Read_Status {
    Read,             // `current` is the new record, its texts terminated
    Not_Opened,       // the file cannot be opened
    Not_Recognized,   // wrong length, failed or short read, or a setting out of range
    No_Room,          // no record could be allocated for the load
};

// The checked read. The file is read whole into the spare record (or one allocated for this
// load); only when every byte came and CheckProjectSettings passes do the two records swap:
// the loaded one becomes `current` and the previous one the spare (or is released), so a
// refused or failed read loses nothing. The floats are never refused: RepairPaneRecord and
// RepairProjectSettings replace those that are not numbers or infinite, and `repaired` (when
// given) receives how many they replaced, 0 unless Read. Nothing is unpacked and no message
// is shown: each caller reports in its own words, and tells of a repair with
// TellValuesRepaired.
Project_Read_Status ReadProjectRecord(const char* path, Project_Record*& current, const Project_Record_Blocks& blocks,
                                      int* repaired = nullptr);

// Takes a freshly read record apart: the nine slots into the pane records byte for byte,
// Bass_Mode and SX_Buffer_Size, the first Fir_Floats_Cleared floats of every Output_Fir_Table
// array cleared, the other moved settings in tail order, and a KZR_Gain below 0.1 (compared
// in double) or not finite set to 0.5 in the record, without a word. Nothing derived
// (Block_Frames) is recomputed. Returns 0.
int UnpackProject(Project_Record& record, const Project_Working_State& state);

// The slots from the pane records and the moved settings into the tail, the seven ints at
// tail offset 5,308 and the six at 5,344 cleared.
void PackProject(Project_Record& record, const Project_Working_State& state);

// ReadProjectRecord, then UnpackProject on the new record. Refusals are shown: the path when
// the file cannot be opened or no record can be had, else "This Project File is NOT
// Recognized"; a load that repaired values tells so once, with the path, after the unpack.
// `replacing` (when given) runs once the file is accepted and before anything is unpacked: there
// the caller gives up what of its current design the unpack does not overwrite. A refused file
// never reaches it, so it changes nothing. Returns 1 when read and unpacked, else 0.
int LoadProjectFile(void* owner, const char* path, Project_Record*& current, const Project_Record_Blocks& blocks,
                    const Project_Working_State& state, void (*replacing)() = nullptr);

// PackProject, then the whole record to `path` through a temporary file; a failure shows the
// path and leaves the previous file as it was. Returns 1 when written, else 0.
int StoreProjectFile(void* owner, const char* path, Project_Record& record, const Project_Working_State& state);

// driverdata/driver_file.cpp — reading and writing driver files.
#include "driverdata/driver_file.h"

#include <cstring>
#include <utility>

#include "driverdata/driverdata.h"
#include "driverdata/record_validation.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

// The outcome selects the message in LoadDriverFile: Not_Opened and No_Room both show the path,
// Not_Recognized shows a fixed sentence.
enum class Driver_Read { Read, Not_Opened, No_Room, Not_Recognized };

// The constant 0 lets a caller show the message and return its own failure value in one statement.
int Tell(void* owner, const char* text) {
    SxMessageBox(owner, text, File_Message_Caption, Sx_Mb_IconWarning);
    return 0;
}

// The whole file into `into`; the record is the driver's only when the result is Read. Its
// curves are repaired then, `repaired` counting the values replaced.
Driver_Read ReadDriverRecord(const char* path, Driver_Record* into, int& repaired) {
    Record_File_Reader file(path);
    if (!file.Opened()) return Driver_Read::Not_Opened;
    // The length is compared before the null test, so a file of the wrong size is reported as not
    // recognized even when there is no spare record.
    if (file.Length() != static_cast<long long>(sizeof(Driver_Record))) return Driver_Read::Not_Recognized;
    if (!into) return Driver_Read::No_Room;
    if (!file.ReadAll(into, sizeof(Driver_Record))) return Driver_Read::Not_Recognized;
    // Both checks must return 0 before the repair runs. A refusal here leaves the rejected bytes
    // in the spare, but the caller then never reaches its swap.
    if (CheckDriverSettings(*into) != 0 || CheckBaffleState(*into) != 0) return Driver_Read::Not_Recognized;
    repaired = RepairDriverRecord(*into);
    return Driver_Read::Read;
}

// The callers pass whole numbers, so 0 and negatives become 1 while 7 stays 7.
float RaisedToOne(float coordinate) { return coordinate < 1.0f ? 1.0f : coordinate; }

// What a save writes into the record besides the user's data.
void BringUpToDate(Driver_Record& record, const Driver_File_Work& work) {
    record.Saved_Plot_Start_Index = work.plotStartIndex;
    record.Saved_Plot_Stop_Index = work.plotStopIndex;
    // The size comes from the destination array, so work.mikeCal must point to at least that many
    // bytes; the same holds for preampCal below.
    std::memcpy(record.Mike_Cal_Copy, work.mikeCal, sizeof record.Mike_Cal_Copy);
    std::memcpy(record.Preamp_Cal_Copy, work.preampCal, sizeof record.Preamp_Cal_Copy);
    CopyModelToBaffleState(*work.baffle, record);
}

}  // namespace

void CopyBaffleStateToModel(const Driver_Record& record, Baffle_Record& baffle) {
    for (int i = 0; i < 5; ++i) {
        // Nodes lie as x, y pairs, so node 3 is read from words 6 and 7. The cast drops the
        // fraction: 12.9 becomes 12.
        baffle.Baffle_Nodes[i].x = static_cast<int32_t>(record.Baffle_State_Nodes[2 * i]);
        baffle.Baffle_Nodes[i].y = static_cast<int32_t>(record.Baffle_State_Nodes[2 * i + 1]);
    }
    // These two counts are globals, not members of `baffle`, so the call changes shared state
    // whichever Baffle_Record is passed.
    Baffle_Segment_Count = record.Baffle_State_Segment_Count;
    Edge_Element_Count = record.Baffle_State_Edge_Element_Count;
    baffle.Baffle_Node_Count = record.Baffle_State_Node_Count;
    baffle.Baffle_Closed_Flag = static_cast<int32_t>(record.Baffle_State_Closed_Flag);
    baffle.Baffle_Edit_Mode = Baffle_Mode_Move;
    baffle.Baffle_Insert_Index = 1;

    // Slot n occupies words 2n and 2n + 1 and the microphone words 8 and 9, a layout that leaves
    // room for exactly four slots.
    const int32_t* position = record.Baffle_State_Positions;
    Baffle_Driver_Slot& first = baffle.Baffle_Driver_Slots[0];
    // The first slot is taken as stored: a 0 stays 0 here, whereas the other slots and the
    // microphone would get 1.
    first.x = static_cast<float>(position[0]);
    first.y = static_cast<float>(position[1]);
    first.placed = 1;
    for (int slot = 1; slot < Baffle_Driver_Slot_Count; ++slot) {
        Baffle_Driver_Slot& driver = baffle.Baffle_Driver_Slots[slot];
        driver.x = RaisedToOne(static_cast<float>(position[2 * slot]));
        driver.y = RaisedToOne(static_cast<float>(position[2 * slot + 1]));
        driver.placed = 0;
    }
    baffle.Baffle_Mic_Position.x = RaisedToOne(static_cast<float>(position[8]));
    baffle.Baffle_Mic_Position.y = RaisedToOne(static_cast<float>(position[9]));
}

void CopyModelToBaffleState(const Baffle_Record& baffle, Driver_Record& record) {
    for (int i = 0; i < 5; ++i) {
        record.Baffle_State_Nodes[2 * i] = static_cast<float>(baffle.Baffle_Nodes[i].x);
        record.Baffle_State_Nodes[2 * i + 1] = static_cast<float>(baffle.Baffle_Nodes[i].y);
    }
    record.Baffle_State_Edge_Element_Count = Edge_Element_Count;
    record.Baffle_State_Node_Count = baffle.Baffle_Node_Count;
    record.Baffle_State_Segment_Count = Baffle_Segment_Count;
    record.Baffle_State_Closed_Flag = static_cast<float>(baffle.Baffle_Closed_Flag);
    int32_t* position = record.Baffle_State_Positions;
    for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot) {
        // Truncation makes a save lossy: a driver at 14.8 is stored as 14 and comes back as 14.0
        // on the next load.
        position[2 * slot] = static_cast<int32_t>(baffle.Baffle_Driver_Slots[slot].x);
        position[2 * slot + 1] = static_cast<int32_t>(baffle.Baffle_Driver_Slots[slot].y);
    }
    position[8] = static_cast<int32_t>(baffle.Baffle_Mic_Position.x);
    position[9] = static_cast<int32_t>(baffle.Baffle_Mic_Position.y);
}

int LoadDriverFile(void* owner, const char* path, const Driver_File_Work& work) {
    int repaired = 0;
    switch (ReadDriverRecord(path, *work.spare, repaired)) {
    case Driver_Read::Not_Opened:
    case Driver_Read::No_Room: return Tell(owner, path);
    case Driver_Read::Not_Recognized: return Tell(owner, Driver_Not_Recognized_Text);
    case Driver_Read::Read: break;
    }
    // Only the pointers change places, so the reference to the driver record has to be taken after
    // this line.
    std::swap(*work.driver, *work.spare);
    Driver_Record& driver = **work.driver;
    TerminateDriverTexts(driver);
    CopyBaffleStateToModel(driver, *work.baffle);
    if (repaired) TellValuesRepaired(owner, path);
    return 1;
}

int StoreDriverFile(void* owner, const char* path, const Driver_File_Work& work) {
    // The record is brought up to date in the spare, so a save that fails changes nothing.
    Driver_Record* saved = *work.spare;
    if (!saved) return Tell(owner, path);
    // The whole record is copied first because BringUpToDate overwrites only some of its fields.
    std::memcpy(saved, *work.driver, sizeof(Driver_Record));
    BringUpToDate(*saved, work);
    if (!WriteRecordFile(path, saved, sizeof(Driver_Record))) return Tell(owner, path);
    // Swapping after the write makes the record in use the one that matches the file; the earlier
    // record becomes the next spare.
    std::swap(*work.driver, *work.spare);
    work.baffle->Baffle_Driver_Slots[0].placed = 1;
    return 1;
}

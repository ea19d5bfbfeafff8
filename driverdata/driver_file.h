// driverdata/driver_file.h — driver files: the raw image of a Driver_Record, 4,251,248 bytes,
// recognised by their length alone. Pure: no <windows.h>; the records come in as arguments
// and the messages go through the message-box seam.
#pragma once

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"

constexpr const char* Driver_Not_Recognized_Text = "This Driver File is NOT Recognized";
constexpr const char* File_Message_Caption = "SX Message";

// What a driver file is read into and written from, besides the file itself.
struct Driver_File_Work {
    Driver_Record** driver;     // &Current_Driver_Data: a load or a save swaps a record in
    Driver_Record** spare;      // a record of the same size to read into and save from; it
                                // keeps the record swapped out (null: no room for a read or a save)
    Baffle_Record* baffle;      // Baffle_Data, exchanged with the record's Baffle_State words
    const Cal_Pair* mikeCal;    // Mike_Cal_Data, Bin_Axis_Size pairs
    const Cal_Pair* preampCal;  // Preamp_Cal_Data, Bin_Axis_Size pairs
    int plotStartIndex;         // Plot_Start_Freq_Index
    int plotStopIndex;          // Plot_Stop_Freq_Index
};

// Reads the driver file at `path` into the driver record and its baffle words into
// work.baffle, Edge_Element_Count and Baffle_Segment_Count. The file is read whole into the
// spare record, and the two records swap only when every byte came and its settings and
// baffle words are in range; otherwise nothing changes and the user is told: the path when
// the file cannot be opened (or no room can be had for the read), "This Driver File is NOT
// Recognized" for a wrong length, a failed or short read, or a setting out of range. Every
// finite float loads as it is; values that are not numbers or infinite are replaced by empty
// data or a scalar's fresh value (RepairDriverRecord) and the user is told once, with the
// path. The calibration copies stay in the record; Mike_Cal_Data and Preamp_Cal_Data are not
// touched.
// Returns 1 when read, else 0. `owner` is the message boxes' owner window.
int LoadDriverFile(void* owner, const char* path, const Driver_File_Work& work);

// Brings a copy of the record in the spare up to date (saved plot range, calibration copies,
// baffle words), writes it to `path` through a temporary file and swaps it in; driver slot 1
// of the baffle becomes placed. When the file cannot be written the path is shown, the
// previous file stays as it was and neither the record nor the baffle changes. Returns 1
// when written, else 0.
int StoreDriverFile(void* owner, const char* path, const Driver_File_Work& work);

// The two directions of the Baffle_State exchange.
// Record -> model: the five first nodes and the closed flag truncated, the counts, Move mode,
// insert index 1, driver slot 1 placed at its position, slots 2..4 and the microphone with
// every coordinate below 1.0 raised to 1.0, slots 2..4 not placed.
void CopyBaffleStateToModel(const Driver_Record& record, Baffle_Record& baffle);
// Model -> record: nodes 0..4 as floats, the counts, the closed flag as a float, and the
// driver and microphone positions truncated to whole grid units.
void CopyModelToBaffleState(const Baffle_Record& baffle, Driver_Record& record);

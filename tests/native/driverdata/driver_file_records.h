// What the driver file tests read into and save from: the current record and the spare (a
// read or a save that succeeds swaps them), the baffle model, the calibration curves in force
// and the plot range, with the globals they change put back afterwards.
#pragma once

#include <memory>
#include <vector>

#include "driverdata/driver_file.h"
#include "file_test_support.h"
#include "record_test_support.h"

struct Driver_File_Records {
    Driver_File_Work Work() {
        return {&driver, &spare, baffle.get(), mike.data(), preamp.data(), Plot_Start_Freq_Index,
                Plot_Stop_Freq_Index};
    }

    Globals_Guard guard;
    Test_Folder folder;
    std::unique_ptr<Driver_Record, Free_Deleter> records[2] = {PatternRecord<Driver_Record>(),
                                                               PatternRecord<Driver_Record>()};
    Driver_Record* driver = records[0].get();
    Driver_Record* spare = records[1].get();
    std::unique_ptr<Baffle_Record, Free_Deleter> baffle = PatternRecord<Baffle_Record>();
    std::vector<Cal_Pair> mike = std::vector<Cal_Pair>(Bin_Axis_Size);
    std::vector<Cal_Pair> preamp = std::vector<Cal_Pair>(Bin_Axis_Size);
};

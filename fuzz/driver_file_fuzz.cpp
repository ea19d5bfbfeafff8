// fuzz/driver_file_fuzz.cpp — the driver-file reader: a file is recognised by its exact
// length, so the input is laid over a default record at the place its first byte chooses
// (plus a 16-bit offset), written out whole and loaded as the program loads a driver. An
// accepted record's curves and calibration copies are finite, its texts terminated, its
// baffle words in range, and the calibration the HBT editor makes of its linear model is
// finite; a refused file leaves the record, the baffle and the edge counts as they were.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "driverdata/driver_file.h"
#include "driverdata/driverdata.h"
#include "driverdata/hbt_plot.h"
#include "driverdata/record_validation.h"
#include "fuzz_checks.h"
#include "platform/message_box.h"

namespace {

// Where an input may land: the blocks a hostile file would change.
constexpr size_t Anchors[] = {
    0,
    offsetof(Driver_Record, Log_Spl),
    offsetof(Driver_Record, Log_Hbt_Re),
    offsetof(Driver_Record, Lin_Spl),
    offsetof(Driver_Record, Lin_Phase),
    offsetof(Driver_Record, Lin_Hbt_Re),
    offsetof(Driver_Record, Lin_Hbt_Im),
    offsetof(Driver_Record, dr),
    offsetof(Driver_Record, Snap_Mls_Texts_0),
    offsetof(Driver_Record, Baffle_State_Nodes),
    offsetof(Driver_Record, Mike_Cal_Copy),
    offsetof(Driver_Record, Preamp_Cal_Copy),
    offsetof(Driver_Record, File_Text_4247052),
};

void RequireCurvesFinite(const Driver_Record& r) {
    RequireFinite(r.Log_Spl, Log_Grid_Points, "Log_Spl");
    RequireFinite(r.Log_Phase, Log_Grid_Points, "Log_Phase");
    RequireFinite(r.Log_Hbt_Re, Log_Grid_Points, "Log_Hbt_Re");
    RequireFinite(r.Log_Hbt_Im, Log_Grid_Points, "Log_Hbt_Im");
    RequireFinite(r.Lin_Spl, Bin_Axis_Size, "Lin_Spl");
    RequireFinite(r.Lin_Phase, Bin_Axis_Size, "Lin_Phase");
    RequireFinite(r.Lin_Hbt_Re, Bin_Axis_Size, "Lin_Hbt_Re");
    RequireFinite(r.Lin_Hbt_Im, Bin_Axis_Size, "Lin_Hbt_Im");
    RequireFinite(&r.Mike_Cal_Copy[0].db, 2 * Bin_Axis_Size, "Mike_Cal_Copy");
    RequireFinite(&r.Preamp_Cal_Copy[0].db, 2 * Bin_Axis_Size, "Preamp_Cal_Copy");
}

struct State {
    std::string path;
    std::unique_ptr<Driver_Record> defaults, driver, spareRecord, before, scratch;
    std::unique_ptr<Baffle_Record> baffle, baffleBefore;
    std::unique_ptr<Cal_Pair[]> cal;
    Driver_Record* current;   // the record in force; a load swaps it with `spare`
    Driver_Record* spare;
    State() : defaults(new Driver_Record), driver(new Driver_Record), spareRecord(new Driver_Record), before(new Driver_Record),
              scratch(new Driver_Record), baffle(new Baffle_Record()), baffleBefore(new Baffle_Record()),
              cal(new Cal_Pair[Bin_Axis_Size]), current(driver.get()), spare(spareRecord.get()) {
        path = "/tmp/sorvanti_driver_fuzz_" + std::to_string(getpid()) + ".drv";
        std::memset(defaults.get(), 0, sizeof(Driver_Record));
        InitDriverRecord(defaults.get());
        SetMessageBoxFunction([](void*, const char*, const char*, unsigned) { return Sx_Id_Ok; });
    }
    ~State() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static State s;
    const Laid_Input in = LayInput(data, size, Anchors, sizeof(Driver_Record));
    std::memcpy(s.scratch.get(), s.defaults.get(), sizeof(Driver_Record));
    std::memcpy(reinterpret_cast<unsigned char*>(s.scratch.get()) + in.at, in.data, in.size);
    FILE* f = std::fopen(s.path.c_str(), "wb");
    Require(f && std::fwrite(s.scratch.get(), 1, sizeof(Driver_Record), f) == sizeof(Driver_Record), "write");
    std::fclose(f);

    // The record in force before the load: one the program might hold, full of its own values.
    std::memcpy(s.current, s.defaults.get(), sizeof(Driver_Record));
    std::memset(s.baffle.get(), 0, sizeof(Baffle_Record));
    Edge_Element_Count = 7;
    Baffle_Segment_Count = 5;
    std::memcpy(s.before.get(), s.current, sizeof(Driver_Record));
    std::memcpy(s.baffleBefore.get(), s.baffle.get(), sizeof(Baffle_Record));

    const Driver_File_Work work{&s.current, &s.spare, s.baffle.get(), s.cal.get(), s.cal.get(), 3, 2699};
    if (!LoadDriverFile(nullptr, s.path.c_str(), work)) {
        Require(std::memcmp(s.current, s.before.get(), sizeof(Driver_Record)) == 0, "a refused file changed the record");
        Require(std::memcmp(s.baffle.get(), s.baffleBefore.get(), sizeof(Baffle_Record)) == 0, "a refused file changed the baffle");
        Require(Edge_Element_Count == 7 && Baffle_Segment_Count == 5, "a refused file changed the edge counts");
        return 0;
    }
    const Driver_Record& r = *s.current;
    Require(CheckDriverSettings(r) == 0 && CheckBaffleState(r) == 0, "accepted settings out of range");
    Require(std::memchr(r.Efficiency_Text, 0, sizeof r.Efficiency_Text) && std::memchr(r.Delay_Text, 0, sizeof r.Delay_Text) &&
                std::memchr(r.File_Text_4247052, 0, sizeof r.File_Text_4247052) &&
                std::memchr(r.file_spare_text, 0, sizeof r.file_spare_text),
            "a text not terminated");
    RequireCurvesFinite(r);
    RequireFinite(&s.baffle->Baffle_Mic_Position.x, 1, "Baffle_Mic_Position");

    // What the HBT editor's "Use As Mike Cal File" makes of the linear model.
    UseLinearHbtAsCalibration(*s.current, Hbt_Cal_Target::Mike, s.cal.get(), nullptr);
    RequireFinite(&s.cal[0].db, 2 * Bin_Axis_Size, "the calibration made of Lin_Hbt");
    return 0;
}

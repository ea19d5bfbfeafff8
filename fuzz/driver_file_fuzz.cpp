// fuzz/driver_file_fuzz.cpp — the driver-file reader: a file is recognised by its exact
// length, so the input is laid over a default record at the place its first byte chooses
// (plus a 16-bit offset), written out whole and loaded as the program loads a driver. An
// accepted record's curves, calibration copies and scalars keep every finite value of the
// file bit for bit and hold empty data or a fresh record's value where the file held no
// number (told once, with the path), no float of the record is left that is not a number,
// its texts are terminated, its baffle words in range, and the calibration the HBT editor makes
// of its linear model is finite. Saved as the program saves it, it opens again with the
// bytes it was saved with and nothing to repair. A refused file leaves the record, the
// baffle and the edge counts as they were.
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

// Each value of a loaded curve: the file's, bit for bit, where that was finite, else `empty`.
// Returns whether any was replaced.
bool RequireKept(const float* file, const float* loaded, size_t count, float empty, const char* what) {
    bool replaced = false;
    for (size_t i = 0; i < count; ++i) {
        const float value = file[i];
        const float expected = std::isfinite(value) ? value : empty;
        replaced |= !std::isfinite(value);
        Require(std::memcmp(&expected, &loaded[i], sizeof expected) == 0, what);
    }
    return replaced;
}

// The same for a model's bins: one part not finite empties the whole bin to 1 + 0j.
bool RequireKeptBins(const float* fileRe, const float* fileIm, const float* re, const float* im, size_t count,
                     const char* what) {
    bool replaced = false;
    for (size_t i = 0; i < count; ++i) {
        const bool finite = std::isfinite(fileRe[i]) && std::isfinite(fileIm[i]);
        const float expected[2] = {finite ? fileRe[i] : 1.0f, finite ? fileIm[i] : 0.0f};
        replaced |= !finite;
        Require(std::memcmp(&expected[0], &re[i], sizeof(float)) == 0 &&
                    std::memcmp(&expected[1], &im[i], sizeof(float)) == 0,
                what);
    }
    return replaced;
}

// Each value of a loaded scalar block: the file's, bit for bit, where that was finite, else a
// fresh record's. Returns whether any was replaced.
bool RequireKeptOrFresh(const float* file, const float* loaded, const float* fresh, size_t count, const char* what) {
    bool replaced = false;
    for (size_t i = 0; i < count; ++i) {
        const bool finite = std::isfinite(file[i]);
        replaced |= !finite;
        Require(std::memcmp(finite ? &file[i] : &fresh[i], &loaded[i], sizeof(float)) == 0, what);
    }
    return replaced;
}

// Returns whether the load had to replace anything.
bool RequireCurvesKeptOrRepaired(const Driver_Record& f, const Driver_Record& r) {
    bool replaced = RequireKept(f.Log_Spl, r.Log_Spl, Log_Grid_Points, 1.0f, "Log_Spl");
    replaced |= RequireKept(f.Lin_Spl, r.Lin_Spl, Bin_Axis_Size, 1.0f, "Lin_Spl");
    replaced |= RequireKept(f.Log_Phase, r.Log_Phase, Log_Grid_Points, 0.0f, "Log_Phase");
    replaced |= RequireKept(f.Lin_Phase, r.Lin_Phase, Bin_Axis_Size, 0.0f, "Lin_Phase");
    replaced |= RequireKeptBins(f.Log_Hbt_Re, f.Log_Hbt_Im, r.Log_Hbt_Re, r.Log_Hbt_Im, Log_Grid_Points, "Log_Hbt");
    replaced |= RequireKeptBins(f.Lin_Hbt_Re, f.Lin_Hbt_Im, r.Lin_Hbt_Re, r.Lin_Hbt_Im, Bin_Axis_Size, "Lin_Hbt");
    // dB and degrees of a calibration pair both become 0.
    replaced |= RequireKept(&f.Mike_Cal_Copy[0].db, &r.Mike_Cal_Copy[0].db, 2 * Bin_Axis_Size, 0.0f, "Mike_Cal_Copy");
    replaced |= RequireKept(&f.Preamp_Cal_Copy[0].db, &r.Preamp_Cal_Copy[0].db, 2 * Bin_Axis_Size, 0.0f,
                            "Preamp_Cal_Copy");
    return replaced;
}

// The scalar blocks of the record, each of which a load keeps or gives a fresh record's values.
struct Scalar_Block {
    const char* name;
    size_t offset;
    size_t count;
};
constexpr size_t Settings = offsetof(Driver_Record, dr);
constexpr Scalar_Block Scalar_Blocks[] = {
    {"dr.Hbt_Distance", Settings + offsetof(Driver_Settings, Hbt_Distance), 1},
    {"dr.spare_floats", Settings + offsetof(Driver_Settings, spare_floats), 10},
    {"Diffraction_Mic_Distance", offsetof(Driver_Record, Diffraction_Mic_Distance), 1},
    {"enclosure_spare_floats", offsetof(Driver_Record, enclosure_spare_floats), 10},
    {"print_spare", offsetof(Driver_Record, print_spare), 10},
    {"plot_spare", offsetof(Driver_Record, plot_spare), 10},
    {"mls_spare_floats", offsetof(Driver_Record, mls_spare_floats), 10},
    {"file_spare", offsetof(Driver_Record, file_spare), 10},
};

const float* FloatsAt(const Driver_Record& record, size_t offset) {
    return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(&record) + offset);
}

// The same for the scalars, against a fresh record `d`.
bool RequireScalarsKeptOrRepaired(const Driver_Record& f, const Driver_Record& r, const Driver_Record& d) {
    bool replaced = false;
    for (const Scalar_Block& b : Scalar_Blocks)
        replaced |= RequireKeptOrFresh(FloatsAt(f, b.offset), FloatsAt(r, b.offset), FloatsAt(d, b.offset), b.count,
                                       b.name);
    return replaced;
}

struct State {
    std::string path, savedPath;
    std::unique_ptr<Driver_Record> defaults, driver, spareRecord, before, scratch;
    std::unique_ptr<Baffle_Record> baffle, baffleBefore;
    std::unique_ptr<Cal_Pair[]> cal;
    Driver_Record* current;   // the record in force; a load swaps it with `spare`
    Driver_Record* spare;
    State() : defaults(new Driver_Record), driver(new Driver_Record), spareRecord(new Driver_Record), before(new Driver_Record),
              scratch(new Driver_Record), baffle(new Baffle_Record()), baffleBefore(new Baffle_Record()),
              cal(new Cal_Pair[Bin_Axis_Size]), current(driver.get()), spare(spareRecord.get()) {
        path = ScratchPath("driver_fuzz.drv");
        savedPath = ScratchPath("driver_fuzz_saved.drv");
        std::memset(defaults.get(), 0, sizeof(Driver_Record));
        InitDriverRecord(defaults.get());
        RecordMessages();
    }
    ~State() {
        std::remove(path.c_str());
        std::remove(savedPath.c_str());
    }
};

std::unique_ptr<State> g_state;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeStateBeforeTheFirstInput(g_state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    State& s = *g_state;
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
    g_told.Forget();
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
    const bool curvesRepaired = RequireCurvesKeptOrRepaired(*s.scratch, r);
    const bool scalarsRepaired = RequireScalarsKeptOrRepaired(*s.scratch, r, *s.defaults);
    RequireToldRepair(curvesRepaired || scalarsRepaired, s.path, "the message of a repair");
    RequireDriverRecordFinite(r);
    RequireFinite(&s.baffle->Baffle_Mic_Position.x, 1, "Baffle_Mic_Position");

    // What the HBT editor's "Use As Mike Cal File" makes of the linear model.
    UseLinearHbtAsCalibration(*s.current, Hbt_Cal_Target::Mike, s.cal.get(), nullptr);
    RequireFinite(&s.cal[0].db, 2 * Bin_Axis_Size, "the calibration made of Lin_Hbt");

    // Saved as the program saves it, the driver opens again as it was saved.
    g_told.Forget();
    Require(StoreDriverFile(nullptr, s.savedPath.c_str(), work) == 1, "saving an accepted driver");
    std::memcpy(s.before.get(), s.current, sizeof(Driver_Record));
    Require(LoadDriverFile(nullptr, s.savedPath.c_str(), work) == 1, "a saved driver refused");
    RequireToldRepair(false, s.savedPath, "a saved driver repaired");
    Require(std::memcmp(s.current, s.before.get(), sizeof(Driver_Record)) == 0, "a saved driver opened otherwise");
    return 0;
}

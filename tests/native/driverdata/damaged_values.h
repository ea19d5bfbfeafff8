// The values a damaged or extreme file brings in, and the float fields of a driver record
// that hold them: what a loader keeps (every finite value, bit for bit) and what it replaces
// (a value that is not a number or infinite, by the field's empty data).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "driverdata/driver_record.h"
#include "driverdata/record_validation.h"

constexpr float Nan_Value = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf_Value = std::numeric_limits<float>::infinity();

struct Loaded_Value {
    const char* name;
    float value;
};
// Levels of 3,000 and -1,001 dB are what the program's own dialogs can write.
constexpr Loaded_Value Loaded_Values[] = {
    {"NaN", Nan_Value},  {"+inf", Inf_Value},   {"-inf", -Inf_Value}, {"+3e38", 3e38f},
    {"-3e38", -3e38f},   {"3,000", 3000.0f},    {"-1,001", -1001.0f},
};

// A float field of a record; a complex bin names its other part too, which the test sets
// to a value of its own so that the repair of the whole bin shows. The loaded values go to
// neighbouring places of the field, value i at offset + i * step.
struct Damaged_Field {
    const char* name;
    size_t offset;
    float empty;             // what a value that is not finite becomes
    size_t partner;          // the bin's other part, 0 for none
    float partnerEmpty;
    long step;
};

constexpr long Up = sizeof(float), Down = -Up;
constexpr long Pair_Up = sizeof(Cal_Pair), Pair_Down = -Pair_Up;
constexpr size_t Last_Log = sizeof(float) * (Log_Grid_Points - 1);
constexpr size_t Last_Bin = sizeof(float) * (Bin_Axis_Size - 1);
constexpr size_t Last_Used_Bin = sizeof(float) * (Element_Bins - 1);
constexpr size_t Last_Pair = sizeof(Cal_Pair) * (Bin_Axis_Size - 1);

inline const Damaged_Field Driver_Fields[] = {
    {"Log_Spl", offsetof(Driver_Record, Log_Spl) + 400, 1.0f, 0, 0.0f, Up},
    {"Lin_Spl, last bins", offsetof(Driver_Record, Lin_Spl) + Last_Bin, 1.0f, 0, 0.0f, Down},
    {"Log_Phase", offsetof(Driver_Record, Log_Phase), 0.0f, 0, 0.0f, Up},
    {"Lin_Phase", offsetof(Driver_Record, Lin_Phase) + 4000, 0.0f, 0, 0.0f, Up},
    {"Log_Hbt_Re, last points", offsetof(Driver_Record, Log_Hbt_Re) + Last_Log, 1.0f,
     offsetof(Driver_Record, Log_Hbt_Im) + Last_Log, 0.0f, Down},
    {"Log_Hbt_Im", offsetof(Driver_Record, Log_Hbt_Im) + 28, 0.0f, offsetof(Driver_Record, Log_Hbt_Re) + 28, 1.0f, Up},
    {"Lin_Hbt_Re, first bins", offsetof(Driver_Record, Lin_Hbt_Re), 1.0f, offsetof(Driver_Record, Lin_Hbt_Im), 0.0f,
     Up},
    {"Lin_Hbt_Im, last used bins", offsetof(Driver_Record, Lin_Hbt_Im) + Last_Used_Bin, 0.0f,
     offsetof(Driver_Record, Lin_Hbt_Re) + Last_Used_Bin, 1.0f, Down},
    {"Lin_Hbt_Re, last bins", offsetof(Driver_Record, Lin_Hbt_Re) + Last_Bin, 1.0f,
     offsetof(Driver_Record, Lin_Hbt_Im) + Last_Bin, 0.0f, Down},
    {"Mike_Cal_Copy dB", offsetof(Driver_Record, Mike_Cal_Copy) + 8 * 5, 0.0f, 0, 0.0f, Pair_Up},
    {"Mike_Cal_Copy degrees, last pairs", offsetof(Driver_Record, Mike_Cal_Copy) + Last_Pair + 4, 0.0f, 0, 0.0f,
     Pair_Down},
    {"Preamp_Cal_Copy dB, last pairs", offsetof(Driver_Record, Preamp_Cal_Copy) + Last_Pair, 0.0f, 0, 0.0f,
     Pair_Down},
    {"Preamp_Cal_Copy degrees", offsetof(Driver_Record, Preamp_Cal_Copy) + 4, 0.0f, 0, 0.0f, Pair_Up},
    // The spare float blocks, ten floats each: a fresh record's 0 stands for a lost value.
    {"dr.spare_floats", offsetof(Driver_Record, dr) + offsetof(Driver_Settings, spare_floats), 0.0f, 0, 0.0f, Up},
    {"enclosure_spare_floats, last", offsetof(Driver_Record, enclosure_spare_floats) + 36, 0.0f, 0, 0.0f, Down},
    {"print_spare", offsetof(Driver_Record, print_spare) + 8, 0.0f, 0, 0.0f, Up},
    {"plot_spare, last", offsetof(Driver_Record, plot_spare) + 36, 0.0f, 0, 0.0f, Down},
    {"mls_spare_floats", offsetof(Driver_Record, mls_spare_floats), 0.0f, 0, 0.0f, Up},
    {"file_spare", offsetof(Driver_Record, file_spare) + 12, 0.0f, 0, 0.0f, Up},
};

// A record's scalars that are one float: where each is and what a fresh record holds there.
struct Scalar_Field {
    const char* name;
    size_t offset;
    float fresh;
};
inline const Scalar_Field Driver_Scalars[] = {
    {"dr.Hbt_Distance", offsetof(Driver_Record, dr) + offsetof(Driver_Settings, Hbt_Distance), 1.0f},
    {"Diffraction_Mic_Distance", offsetof(Driver_Record, Diffraction_Mic_Distance), 100.0f},
};

constexpr float Partner_Value = 2.5f;

inline void PutFloat(void* record, size_t offset, float value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

inline size_t Place(size_t offset, long step, size_t i) { return offset + static_cast<size_t>(step * long(i)); }

// What place i of a field holds after a load (its other part with `partner`).
inline float LoadedAt(const Damaged_Field& field, size_t i, bool partner) {
    const float value = Loaded_Values[i].value;
    if (std::isfinite(value)) return partner ? Partner_Value : value;
    return partner ? field.partnerEmpty : field.empty;
}

// Every loaded value into the field of a record image, or only the finite ones; `loaded`:
// as the loader must leave them.
inline void Damage(void* record, const Damaged_Field& field, bool finiteOnly, bool loaded = false) {
    for (size_t i = 0; i < std::size(Loaded_Values); ++i) {
        const float value = Loaded_Values[i].value;
        if (finiteOnly && !std::isfinite(value)) continue;
        PutFloat(record, Place(field.offset, field.step, i), loaded ? LoadedAt(field, i, false) : value);
        if (field.partner)
            PutFloat(record, Place(field.partner, field.step, i), loaded ? LoadedAt(field, i, true) : Partner_Value);
    }
}

inline uint32_t BitsAt(const void* record, size_t offset) {
    uint32_t bits;
    std::memcpy(&bits, static_cast<const unsigned char*>(record) + offset, sizeof bits);
    return bits;
}

inline uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The field of a loaded record, bit for bit, place by place so that a failure names the value.
inline void ExpectFieldLoaded(const void* record, const Damaged_Field& field, bool finiteOnly) {
    for (size_t i = 0; i < std::size(Loaded_Values); ++i) {
        if (finiteOnly && !std::isfinite(Loaded_Values[i].value)) continue;
        EXPECT_EQ(BitsAt(record, Place(field.offset, field.step, i)), BitsOf(LoadedAt(field, i, false)))
            << field.name << ", " << Loaded_Values[i].name;
        if (field.partner) {
            EXPECT_EQ(BitsAt(record, Place(field.partner, field.step, i)), BitsOf(LoadedAt(field, i, true)))
                << field.name << ", the other part of " << Loaded_Values[i].name;
        }
    }
}

// How many values of a field are not finite: what a load replaces.
constexpr int Not_Finite_Values = 3;

inline std::string RepairMessage(const std::string& path) { return path + "\n\n" + Values_Repaired_Text; }

// Helpers shared by the driverdata tests: raw reads at file offsets, pattern-filled records
// and a guard that puts back every global the tests change.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "driverdata/driverdata.h"
#include "shell/preferences.h"
#include "shell/print_settings.h"
#include "store/store.h"

constexpr unsigned char Pattern = 0xA5;   // no default of the records contains this byte

template <typename T>
T ValueAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

inline std::string TextAt(const void* record, size_t offset, size_t size) {
    const char* text = static_cast<const char*>(record) + offset;
    return std::string(text, strnlen(text, size));
}

struct Free_Deleter {
    void operator()(void* block) const { std::free(block); }
};

// Raw storage as the store allocates it, filled with the pattern.
template <typename T>
std::unique_ptr<T, Free_Deleter> PatternRecord() {
    void* block = std::malloc(sizeof(T));
    std::memset(block, Pattern, sizeof(T));
    return std::unique_ptr<T, Free_Deleter>(static_cast<T*>(block));
}

// The project record is 303 MB; only its tail is filled, the pane slots stay untouched.
inline std::unique_ptr<Project_Record, Free_Deleter> PatternProjectRecord() {
    auto* record = static_cast<Project_Record*>(std::malloc(sizeof(Project_Record)));
    std::memset(&record->tail, Pattern, sizeof record->tail);
    return std::unique_ptr<Project_Record, Free_Deleter>(record);
}

// Copies of the globals the fillers read or write, restored when the guard ends.
class Globals_Guard {
public:
    Globals_Guard() { Save(); }
    ~Globals_Guard() { Restore(); }

private:
    template <typename T>
    struct Saved {
        T* where;
        T value;
    };
#define SX_GLOBALS(X)                                                                                  \
    X(Plot_Start_Freq_Index) X(Plot_Stop_Freq_Index) X(Print_Scale_Percent) X(Print_Landscape)         \
    X(Print_Scale_Text) X(Print_Offset_X) X(Print_Offset_Y) X(Print_Colour_Count)                      \
    X(Mls_Spare_Texts_0) X(Mls_Output_Level) X(Mls_Spare_Texts_1) X(Add_Db_To_Spl_Text)               \
    X(Merge_Frequency_Text) X(Mls_Spare_Texts_2) X(Mls_Length_Index) X(Spl_Smoothing_Index)            \
    X(Mls_Window_Type) X(Mls_Window_Width_Text) X(Pulse_Delay_Text) X(Complex_Smoothing_Index)         \
    X(SX_Buffer_Size) X(Bass_Mode) X(Lp_Wide_Window) X(Ir_Opt_Method) X(Inputs_Mode) X(Output_Layout) \
    X(Sample_24Bit_Flag) X(Preferred_Capture_Device) X(Preferred_Render_Device) X(Spare_Device_Int)    \
    X(Edge_Element_Count) X(Baffle_Segment_Count) X(Baffle_Data) X(Current_Driver_Data)
#define SX_DECLARE(name) Saved<std::remove_reference_t<decltype(name)>> saved_##name{&name, {}};
    SX_GLOBALS(SX_DECLARE)
#undef SX_DECLARE
    void Save() {
#define SX_SAVE(name) std::memcpy(&saved_##name.value, &name, sizeof name);
        SX_GLOBALS(SX_SAVE)
#undef SX_SAVE
    }
    void Restore() {
#define SX_RESTORE(name) std::memcpy(&name, &saved_##name.value, sizeof name);
        SX_GLOBALS(SX_RESTORE)
#undef SX_RESTORE
    }
#undef SX_GLOBALS
};

// fuzz/preferences_fuzz.cpp — the preferences file read (a short file fills the defaulted
// record from its start) and applied to the settings the program runs with: the texts end
// inside their fields, the indices stay inside their tables, and the read delay turns into
// an offset inside the capture.
#include <unistd.h>

#include <memory>
#include <string>

#include "fuzz_checks.h"
#include "measure/mls_capture.h"
#include "shell/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static auto record = std::make_unique<Preferences_Record>();
    // The reader takes a path: one file per process, removed when the process ends.
    static const struct Temporary_File {
        std::string path = "/tmp/sorvanti_preferences_fuzz_" + std::to_string(getpid()) + ".prf";
        ~Temporary_File() { std::remove(path.c_str()); }
    } file;
    const std::string& path = file.path;
    FILE* f = std::fopen(path.c_str(), "wb");
    Require(f != nullptr, "temporary file");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    InitPreferenceRecord(record.get());
    Pref_Data = record.get();
    Require(ReadPreferencesFile(path.c_str(), record.get()), "an existing file not read");
    ApplyPreferenceRecord();

    const Preferences_Record& r = *record;
    RequireTerminated(r.Speed_Of_Sound_Text, sizeof r.Speed_Of_Sound_Text, "speed of sound text");
    RequireTerminated(r.Last_Driver_File, sizeof r.Last_Driver_File, "last driver file");
    RequireTerminated(r.Last_Project_File, sizeof r.Last_Project_File, "last project file");
    RequireTerminated(r.Mike_Cal_File, sizeof r.Mike_Cal_File, "microphone calibration file");
    RequireTerminated(r.Preamp_Cal_File, sizeof r.Preamp_Cal_File, "preamplifier calibration file");
    RequireTerminated(Speed_Of_Sound_Text, sizeof Speed_Of_Sound_Text, "applied speed of sound text");
    RequireTerminated(Mls_Output_Delay, sizeof Mls_Output_Delay, "applied output delay text");
    RequireTerminated(Add_Db_To_Spl_Text, sizeof Add_Db_To_Spl_Text, "applied level text");
    RequireTerminated(Merge_Frequency_Text, sizeof Merge_Frequency_Text, "applied merge text");
    RequireTerminated(Pre_Emphasis_Text, sizeof Pre_Emphasis_Text, "applied pre-emphasis text");
    RequireTerminated(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, "applied window width text");
    Require(Plot_Start_Freq_Index >= 0 && Plot_Start_Freq_Index <= 7, "plot start index");
    Require(Plot_Stop_Freq_Index >= 0 && Plot_Stop_Freq_Index <= 7, "plot stop index");
    Require(Output_Layout >= 0 && Output_Layout <= 2, "output layout");
    Require(Inputs_Mode >= 0 && Inputs_Mode <= 3, "inputs mode");
    Require(Mls_Rate_Index >= 0 && Mls_Rate_Index <= 2, "MLS rate index");
    for (const Pen_Entry& pen : Curve_Pens)
        Require(pen.thickness >= 1 && pen.thickness <= 4 && pen.type >= 1 && pen.type <= 3, "pen");
    for (int rate : {44100, 48000, 96000}) {
        const int32_t offset = MlsReadOffsetSlots(rate, r.Mls_Read_Delay_Ms);
        Require(offset >= 0 && offset <= Mls_Max_Read_Offset, "read offset");
    }
    return 0;
}

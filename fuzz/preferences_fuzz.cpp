// fuzz/preferences_fuzz.cpp — the preferences file read (a short file fills the defaulted
// record from its start) and applied to the settings the program runs with: the texts end
// inside their fields, the indices stay inside their tables, and the read delay turns into
// an offset inside the capture. The settings the preferences hand into every project are
// packed into one (PackProject), and the project opens again with what was packed and
// nothing to repair.
//
// A project file is a 303 MB image whose panes the preferences never touch, so one image of
// cleared panes is written once and each pack writes only its tail into it, the bytes the
// program's save would write. What is packed depends on nothing but the working variables
// behind the working state, so a set of them that already opened is not tried again: most
// inputs change none of them and cost no read of the image.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "fuzz_checks.h"
#include "measure/mls_capture.h"
#include "platform/record_file.h"
#include "project_records.h"
#include "shell/preferences.h"

namespace {

constexpr size_t Tail = offsetof(Project_Record, tail);

// The values PackProject takes from the working state, other than the panes.
using Packed_Settings = std::array<int, 10>;

struct State {
    Project_Records records;
    std::string path = ScratchPath("preferences_fuzz.prf"), projectPath = ScratchPath("preferences_fuzz.hif");
    std::unique_ptr<Preferences_Record> record{new Preferences_Record};
    std::unique_ptr<Pane_Record> pane{new Pane_Record};   // every slot of the project, cleared
    Pane_Record* panes[Channel_Count];
    std::vector<float> fir = std::vector<float>(Fir_Floats_Cleared);
    float* firs[Output_Port_Count];
    int32_t workChannel = 0;
    Project_Working_State working;
    int fd = -1;
    std::set<Packed_Settings> opened;

    State() {
        std::memset(pane.get(), 0, sizeof(Pane_Record));
        for (Pane_Record*& p : panes) p = pane.get();
        for (float*& f : firs) f = fir.data();
        working = {panes, firs, &Bass_Mode, &SX_Buffer_Size, &Ir_Opt_Method, &Output_Layout, &Inputs_Mode,
                   &Lp_Wide_Window, &Sample_24Bit_Flag, &Preferred_Capture_Device, &Preferred_Render_Device,
                   &Spare_Device_Int, &workChannel};
        InitProjectSettings(records.current);
        PackProject(*records.current, working);
        Require(WriteRecordFile(projectPath.c_str(), records.current, sizeof(Project_Record)),
                "writing the project image");
        fd = open(projectPath.c_str(), O_WRONLY);
        Require(fd >= 0, "opening the project image");
        RecordMessages();
    }
    ~State() {
        close(fd);
        std::remove(path.c_str());
        std::remove(projectPath.c_str());
    }
    Packed_Settings Settings() const {
        const Project_Working_State& w = working;
        return {*w.Bass_Mode, *w.SX_Buffer_Size, *w.Ir_Opt_Method, *w.Output_Layout, *w.Inputs_Mode,
                *w.Lp_Wide_Window, *w.Sample_24Bit_Flag, *w.Preferred_Capture_Device, *w.Preferred_Render_Device,
                *w.Spare_Device_Int};
    }
};

std::unique_ptr<State> g_state;

// The project saved with the settings now in force opens again as it was packed.
void RequireProjectOpens(State& s) {
    const Packed_Settings settings = s.Settings();
    if (s.opened.count(settings)) return;
    Project_Record*& current = s.records.current;
    PackProject(*current, s.working);
    const Project_Settings_Tail packed = current->tail;
    Require(pwrite(s.fd, &packed, sizeof packed, static_cast<off_t>(Tail)) == static_cast<ssize_t>(sizeof packed),
            "writing the packed tail");
    g_told.Forget();
    Require(LoadProjectFile(nullptr, s.projectPath.c_str(), current, s.records.Blocks(), s.working) == 1,
            "a project saved after the preferences refused");
    RequireToldRepair(false, s.projectPath, "a project saved after the preferences repaired");
    Require(std::memcmp(&current->tail, &packed, sizeof packed) == 0,
            "a project saved after the preferences opened otherwise");
    Require(s.Settings() == settings, "a project saved after the preferences brought other settings");
    s.opened.insert(settings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeStateBeforeTheFirstInput(g_state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    State& s = *g_state;
    FILE* f = std::fopen(s.path.c_str(), "wb");
    Require(f != nullptr, "temporary file");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    Preferences_Record* const record = s.record.get();
    InitPreferenceRecord(record);
    Pref_Data = record;
    Require(ReadPreferencesFile(s.path.c_str(), record), "an existing file not read");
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
    RequireProjectOpens(s);
    return 0;
}

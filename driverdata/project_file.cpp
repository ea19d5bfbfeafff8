// driverdata/project_file.cpp — reading, unpacking, packing and writing project files.
#include "driverdata/project_file.h"

#include <cmath>
#include <cstring>

#include "driverdata/record_validation.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

constexpr const char* Project_Message_Caption = "SX Message";
constexpr double Least_KZR_Gain = 0.1;

int Tell(void* owner, const char* text) {
    SxMessageBox(owner, text, Project_Message_Caption, Sx_Mb_IconWarning);
    return 0;
}

// The record a load reads into: the spare when there is one, else a fresh block. Unless it
// is handed over it goes back where it came from, so a failed load keeps the spare.
class Load_Record {
public:
    explicit Load_Record(const Project_Record_Blocks& blocks) : blocks_(blocks), record_(Take(blocks)) {}
    ~Load_Record() {
        if (record_) GiveBack(record_);
    }
    Project_Record* get() const { return record_; }
    Project_Record* HandOver() {
        Project_Record* record = record_;
        record_ = nullptr;
        return record;
    }
    // The record the load replaced, kept as the next spare where there is a place for one.
    void GiveBack(Project_Record* record) const {
        if (blocks_.spare && !*blocks_.spare)
            *blocks_.spare = record;
        else
            blocks_.release(record);
    }

private:
    static Project_Record* Take(const Project_Record_Blocks& blocks) {
        if (!blocks.spare || !*blocks.spare) return blocks.allocate();
        Project_Record* spare = *blocks.spare;
        *blocks.spare = nullptr;
        return spare;
    }

    const Project_Record_Blocks& blocks_;
    Project_Record* record_;
};

}  // namespace

Project_Read_Status ReadProjectRecord(const char* path, Project_Record*& current, const Project_Record_Blocks& blocks,
                                      int* repaired) {
    if (repaired) *repaired = 0;
    Record_File_Reader file(path);
    if (!file.Opened()) return Project_Read_Status::Not_Opened;
    if (file.Length() != static_cast<long long>(sizeof(Project_Record))) return Project_Read_Status::Not_Recognized;
    Load_Record loaded(blocks);
    if (!loaded.get()) return Project_Read_Status::No_Room;
    if (!file.ReadAll(loaded.get(), sizeof(Project_Record))) return Project_Read_Status::Not_Recognized;
    if (CheckProjectSettings(loaded.get()->tail) != 0) return Project_Read_Status::Not_Recognized;
    int replaced = RepairProjectSettings(loaded.get()->tail);
    for (Pane_Record& pane : loaded.get()->panes) replaced += RepairPaneRecord(pane);
    if (repaired) *repaired = replaced;

    // No thread holds the record while a project loads, so the old one can go at once.
    Project_Record* previous = current;
    current = loaded.HandOver();
    if (previous) loaded.GiveBack(previous);
    TerminateProjectTexts(current->tail);
    return Project_Read_Status::Read;
}

int UnpackProject(Project_Record& record, const Project_Working_State& state) {
    for (int k = 0; k < Channel_Count; ++k) std::memcpy(state.panes[k], &record.panes[k], sizeof(Pane_Record));
    *state.Work_Network_Channel = 0;

    Project_Settings_Tail& tail = record.tail;
    *state.Bass_Mode = tail.Bass_Mode;
    *state.SX_Buffer_Size = tail.SX_Buffer_Size;
    for (int o = 0; o < Output_Port_Count; ++o)
        std::memset(state.firTables[o], 0, sizeof(float) * Fir_Floats_Cleared);
    *state.Ir_Opt_Method = TailIrOptMethod(tail);
    *state.Output_Layout = tail.Output_Layout;
    *state.Inputs_Mode = tail.Inputs_Mode;
    *state.Lp_Wide_Window = tail.Lp_Wide_Window;
    *state.Sample_24Bit_Flag = tail.Sample_24Bit_Flag;
    *state.Preferred_Capture_Device = tail.Preferred_Capture_Device;
    *state.Preferred_Render_Device = tail.Preferred_Render_Device;
    *state.Spare_Device_Int = tail.Spare_Device_Int;

    // The read has already told of and replaced a gain that is not a number; the test stays
    // for a record that did not come through it.
    if (!std::isfinite(tail.KZR_Gain) || static_cast<double>(tail.KZR_Gain) < Least_KZR_Gain)
        tail.KZR_Gain = Default_KZR_Gain;
    return 0;
}

void PackProject(Project_Record& record, const Project_Working_State& state) {
    for (int k = 0; k < Channel_Count; ++k) std::memcpy(&record.panes[k], state.panes[k], sizeof(Pane_Record));

    Project_Settings_Tail& tail = record.tail;
    TailIrOptMethod(tail) = *state.Ir_Opt_Method;
    tail.Bass_Mode = *state.Bass_Mode;
    tail.Sample_24Bit_Flag = *state.Sample_24Bit_Flag;
    tail.SX_Buffer_Size = *state.SX_Buffer_Size;
    tail.Output_Layout = *state.Output_Layout;
    tail.Inputs_Mode = *state.Inputs_Mode;
    tail.Lp_Wide_Window = *state.Lp_Wide_Window;
    tail.Preferred_Capture_Device = *state.Preferred_Capture_Device;
    std::memset(tail.zeroed_5308, 0, sizeof tail.zeroed_5308);
    tail.Preferred_Render_Device = *state.Preferred_Render_Device;
    tail.Spare_Device_Int = *state.Spare_Device_Int;
    std::memset(tail.zeroed_5344, 0, sizeof tail.zeroed_5344);
}

int LoadProjectFile(void* owner, const char* path, Project_Record*& current, const Project_Record_Blocks& blocks,
                    const Project_Working_State& state, void (*replacing)()) {
    int repaired = 0;
    switch (ReadProjectRecord(path, current, blocks, &repaired)) {
    case Project_Read_Status::Not_Opened:
    case Project_Read_Status::No_Room: return Tell(owner, path);
    case Project_Read_Status::Not_Recognized: return Tell(owner, Project_Not_Recognized_Text);
    case Project_Read_Status::Read: break;
    }
    if (replacing) replacing();
    UnpackProject(*current, state);
    if (repaired) TellValuesRepaired(owner, path);
    return 1;
}

int StoreProjectFile(void* owner, const char* path, Project_Record& record, const Project_Working_State& state) {
    PackProject(record, state);
    if (!WriteRecordFile(path, &record, sizeof(Project_Record))) return Tell(owner, path);
    return 1;
}

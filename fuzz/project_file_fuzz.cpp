// fuzz/project_file_fuzz.cpp — the project-file reader. A project file is a 303 MB record
// image, so one default file is written once and each input is laid into it at the place
// its first byte chooses (plus a 16-bit offset), loaded as the program loads a project, and
// taken out again. The two records the reader takes turns with are allocated once, and so
// are the nine pane records the slots unpack into. An accepted project's settings are in
// range, its texts terminated, its KZR gain usable and no float of its tail or of any pane
// is left that is not a number: the slots and the gain keep the file's bytes unless a value
// was not a number, which is told once with the path, and the pane the last slot opens into
// the Work_Network stays finite. Saved as the program saves it, the project opens again with
// the bytes it was saved with and nothing to repair. A refused file leaves the current
// record, the pane records and every working variable as they were. Each input costs the
// read of the whole image, and an accepted one a save and a second read, so this program
// runs about one input a second.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "driverdata/record_validation.h"
#include "fuzz_checks.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/record_file.h"
#include "project_records.h"

namespace {

constexpr size_t Tail = offsetof(Project_Record, tail);
constexpr size_t Pane_Bytes = sizeof(Pane_Record);

// Where an input may land: the tail's settings and texts, and the tables of three slots.
constexpr size_t Anchors[] = {
    Tail,
    Tail + offsetof(Project_Settings_Tail, reserved_5228),
    Tail + offsetof(Project_Settings_Tail, KZR_Gain),
    Tail + offsetof(Project_Settings_Tail, Output_Windows),
    0,
    4 * Pane_Bytes + offsetof(Pane_Record, Element_Layout),
    8 * Pane_Bytes + offsetof(Pane_Record, Driver_Responses),
    8 * Pane_Bytes + offsetof(Pane_Record, Driver_Responses) + offsetof(Driver_Response, level),
    2 * Pane_Bytes + offsetof(Pane_Record, Correction),
    8 * Pane_Bytes + offsetof(Pane_Record, Driver_Paths) + 31 * Path_Text,
};

constexpr int Sentinel = -77;

// The slots an input reaches: [first, last]; none (first > last) for one in the tail.
struct Slot_Range {
    size_t first, last;
};
Slot_Range SlotsOf(const Laid_Input& in) {
    if (in.at >= Tail || in.size == 0) return {1, 0};
    const size_t end = std::min(in.at + in.size, Tail);
    return {in.at / Pane_Bytes, (end - 1) / Pane_Bytes};
}

struct State {
    Project_Records records;
    std::string path = ScratchPath("project_fuzz.hif"), savedPath = ScratchPath("project_fuzz_saved.hif");
    int fd = -1;
    std::unique_ptr<Pane_Record> paneRecords[Channel_Count];
    std::unique_ptr<Project_Record> defaults{new Project_Record};   // the default image
    std::vector<float> fir = std::vector<float>(Fir_Floats_Cleared, 1.5f);
    Pane_Record* panes[Channel_Count];
    float* firs[Output_Port_Count];
    int ints[10];
    int32_t workChannel;
    Project_Working_State working;
    std::vector<unsigned char> saved;

    State() {
        for (int k = 0; k < Channel_Count; ++k) {
            Pane_Records[k] = &records.current->panes[k];
            paneRecords[k].reset(new Pane_Record);
            panes[k] = paneRecords[k].get();
        }
        ClearAllPanes();
        InitProjectSettings(records.current);
        for (float*& f : firs) f = fir.data();
        working = {panes, firs, &ints[0], &ints[1], &ints[2], &ints[3], &ints[4], &ints[5], &ints[6], &ints[7],
                   &ints[8], &ints[9], &workChannel};
        Require(WriteRecordFile(path.c_str(), records.current, sizeof(Project_Record)), "writing the default project");
        std::memcpy(records.spare, records.current, sizeof(Project_Record));
        std::memcpy(defaults.get(), records.current, sizeof(Project_Record));
        fd = open(path.c_str(), O_RDWR);
        Require(fd >= 0, "opening the default project");
        // The pane of the last slot is the one opened into the Work_Network.
        Pane_Records[0] = panes[Channel_Count - 1];
        for (int k = 1; k < Channel_Count; ++k) Pane_Records[k] = nullptr;
        RecordMessages();
    }
    ~State() {
        close(fd);
        std::remove(path.c_str());
        std::remove(savedPath.c_str());
    }
    void Put(size_t at, const void* bytes, size_t count) {
        Require(pwrite(fd, bytes, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count), "laying the input");
    }
    float FileKzrGain() const {
        float gain;
        constexpr off_t at = Tail + offsetof(Project_Settings_Tail, KZR_Gain);
        Require(pread(fd, &gain, sizeof gain, at) == static_cast<ssize_t>(sizeof gain), "reading the file's gain");
        return gain;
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
    const Laid_Input in = LayInput(data, size, Anchors, sizeof(Project_Record));
    const unsigned char* current = reinterpret_cast<const unsigned char*>(s.records.current);
    s.saved.assign(current + in.at, current + in.at + in.size);
    const Project_Settings_Tail tailBefore = s.records.current->tail;
    s.Put(in.at, in.data, in.size);
    const float fileKzrGain = s.FileKzrGain();

    for (int& v : s.ints) v = Sentinel;
    s.workChannel = 3;
    s.fir[0] = 1.5f;
    for (Pane_Record* pane : s.panes) pane->Node_Count = Sentinel;
    Project_Record* const before = s.records.current;
    const Project_Record_Blocks blocks = s.records.Blocks();
    g_told.Forget();
    const int loaded = LoadProjectFile(nullptr, s.path.c_str(), s.records.current, blocks, s.working);

    if (!loaded) {
        Require(s.records.current == before, "a refused file replaced the record");
        Require((in.size == 0 || std::memcmp(current + in.at, s.saved.data(), in.size) == 0) &&
                    std::memcmp(&s.records.current->tail, &tailBefore, sizeof tailBefore) == 0,
                "a refused file changed the record");
        for (int v : s.ints) Require(v == Sentinel, "a refused file changed a working variable");
        for (const Pane_Record* pane : s.panes) Require(pane->Node_Count == Sentinel, "a refused file changed a pane");
        Require(s.workChannel == 3 && s.fir[0] == 1.5f, "a refused file changed the FIR tables");
        s.Put(in.at, s.saved.data(), in.size);
        return 0;
    }
    Project_Settings_Tail& tail = s.records.current->tail;
    Require(CheckProjectSettings(tail) == 0, "accepted settings out of range");
    RequireTerminated(tail.Opened_Project_Path, sizeof tail.Opened_Project_Path, "Opened_Project_Path");
    RequireTerminated(&tail.Hotkey_Output_Texts[0][0], sizeof tail.Hotkey_Output_Texts, "Hotkey_Output_Texts");
    Require(tail.KZR_Gain >= 0.1f, "KZR_Gain below 0.1");
    Require(!std::isfinite(fileKzrGain) || std::memcmp(&fileKzrGain, &tail.KZR_Gain, sizeof fileKzrGain) == 0 ||
                fileKzrGain < 0.1f,
            "a usable KZR_Gain changed");
    RequireProjectTailFinite(tail);
    for (const Pane_Record& pane : s.records.current->panes) RequirePaneRecordFinite(pane);
    Require(s.workChannel == 0 && s.fir[0] == 0.0f, "the unpack");
    // Only a repair changed the bytes of the slots the input reached or a gain that was not a
    // number, which was told.
    const Slot_Range slots = SlotsOf(in);
    const size_t slotBytes = in.at >= Tail ? 0 : std::min(in.size, Tail - in.at);
    const unsigned char* accepted = reinterpret_cast<const unsigned char*>(s.records.current);
    RequireToldRepair(std::memcmp(accepted + in.at, in.data, slotBytes) != 0 || !std::isfinite(fileKzrGain), s.path,
                      "the message of a repair");

    // The last slot, as its pane opens it.
    LoadPaneRecord(1);
    RequireFinite(&Element_Driver_Response[0].re[0], FloatsIn(Element_Driver_Response), "Element_Driver_Response");
    RequireFinite(&Element_Correction[0][0].re, FloatsIn(Element_Correction), "Element_Correction");

    // Saved as the program saves it, the project opens again as it was saved.
    g_told.Forget();
    Require(StoreProjectFile(nullptr, s.savedPath.c_str(), *s.records.current, s.working) == 1,
            "saving an accepted project");
    Project_Record* const saved = s.records.current;
    Require(LoadProjectFile(nullptr, s.savedPath.c_str(), s.records.current, blocks, s.working) == 1,
            "a saved project refused");
    RequireToldRepair(false, s.savedPath, "a saved project repaired");
    std::remove(s.savedPath.c_str());   // 303 MB, in memory where the folder is a RAM disk
    Require(s.records.current != saved && std::memcmp(s.records.current, saved, sizeof(Project_Record)) == 0,
            "a saved project opened otherwise");

    // The current record goes back to the default image for the next input (the reader
    // overwrites the other one); the save changed only the tail and the slots the input reached.
    for (size_t k = slots.first; k <= slots.last; ++k)
        std::memcpy(&s.records.current->panes[k], &s.defaults->panes[k], Pane_Bytes);
    s.records.current->tail = s.defaults->tail;
    s.Put(in.at, s.saved.data(), in.size);
    return 0;
}

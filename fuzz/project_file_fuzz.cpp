// fuzz/project_file_fuzz.cpp — the project-file reader. A project file is a 303 MB record
// image, so one default file is written once and each input is laid into it at the place
// its first byte chooses (plus a 16-bit offset), loaded as the program loads a project, and
// taken out again. The two records the reader takes turns with are allocated once, and the
// nine slots unpack into one pane record. An accepted project's settings are in range, its
// texts terminated, its KZR gain usable and its panes' curves finite, and the pane it opens
// into the Work_Network stays finite; a refused file leaves the current record, the pane
// record and every working variable as they were. Each input costs the read of the whole
// image, so this program runs a few inputs a second.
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
#include "platform/message_box.h"
#include "platform/record_file.h"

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

// The reader's two records: it allocates the one that is not current.
Project_Record* g_records[2];
Project_Record* g_current;
Project_Record* AllocateOther() { return g_current == g_records[0] ? g_records[1] : g_records[0]; }
void ReleaseNothing(Project_Record*) {}

constexpr int Sentinel = -77;

struct State {
    std::string path;
    int fd = -1;
    std::unique_ptr<Pane_Record> pane{new Pane_Record};
    std::vector<float> fir = std::vector<float>(Fir_Floats_Cleared, 1.5f);
    Pane_Record* panes[Channel_Count];
    float* firs[Output_Port_Count];
    int ints[10];
    int32_t workChannel;
    Project_Working_State working;
    std::vector<unsigned char> saved;

    State() {
        g_records[0] = new Project_Record;
        g_records[1] = new Project_Record;
        for (int k = 0; k < Channel_Count; ++k) {
            Pane_Records[k] = &g_records[0]->panes[k];
            panes[k] = pane.get();
        }
        ClearAllPanes();
        InitProjectSettings(g_records[0]);
        g_current = g_records[0];
        for (float*& f : firs) f = fir.data();
        working = {panes, firs, &ints[0], &ints[1], &ints[2], &ints[3], &ints[4], &ints[5], &ints[6], &ints[7],
                   &ints[8], &ints[9], &workChannel};
        path = "/tmp/sorvanti_project_fuzz_" + std::to_string(getpid()) + ".hif";
        Require(WriteRecordFile(path.c_str(), g_current, sizeof(Project_Record)), "writing the default project");
        std::memcpy(g_records[1], g_records[0], sizeof(Project_Record));
        fd = open(path.c_str(), O_RDWR);
        Require(fd >= 0, "opening the default project");
        Pane_Records[0] = pane.get();
        for (int k = 1; k < Channel_Count; ++k) Pane_Records[k] = nullptr;
        std::memcpy(pane.get(), &g_records[0]->panes[0], Pane_Bytes);
        SetMessageBoxFunction([](void*, const char*, const char*, unsigned) { return Sx_Id_Ok; });
    }
    ~State() {
        close(fd);
        std::remove(path.c_str());
    }
    void Put(size_t at, const void* bytes, size_t count) {
        Require(pwrite(fd, bytes, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count), "laying the input");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static State s;
    const Laid_Input in = LayInput(data, size, Anchors, sizeof(Project_Record));
    const unsigned char* current = reinterpret_cast<const unsigned char*>(g_current);
    s.saved.assign(current + in.at, current + in.at + in.size);
    const Project_Settings_Tail tailBefore = g_current->tail;
    s.Put(in.at, in.data, in.size);

    for (int& v : s.ints) v = Sentinel;
    s.workChannel = 3;
    s.fir[0] = 1.5f;
    s.pane->Node_Count = Sentinel;
    Project_Record* const before = g_current;
    const Project_Record_Blocks blocks{AllocateOther, ReleaseNothing};
    const int loaded = LoadProjectFile(nullptr, s.path.c_str(), g_current, blocks, s.working);

    if (!loaded) {
        Require(g_current == before, "a refused file replaced the record");
        Require((in.size == 0 || std::memcmp(current + in.at, s.saved.data(), in.size) == 0) &&
                    std::memcmp(&g_current->tail, &tailBefore, sizeof tailBefore) == 0,
                "a refused file changed the record");
        for (int v : s.ints) Require(v == Sentinel, "a refused file changed a working variable");
        Require(s.workChannel == 3 && s.fir[0] == 1.5f && s.pane->Node_Count == Sentinel,
                "a refused file changed the panes or the FIR tables");
    } else {
        Project_Settings_Tail& tail = g_current->tail;
        Require(CheckProjectSettings(tail) == 0, "accepted settings out of range");
        RequireTerminated(tail.Opened_Project_Path, sizeof tail.Opened_Project_Path, "Opened_Project_Path");
        RequireTerminated(&tail.Hotkey_Output_Texts[0][0], sizeof tail.Hotkey_Output_Texts, "Hotkey_Output_Texts");
        RequireFinite(&tail.KZR_Gain, 1, "KZR_Gain");
        Require(tail.KZR_Gain >= 0.1f, "KZR_Gain below 0.1");
        Require(s.workChannel == 0 && s.fir[0] == 0.0f, "the unpack");
        for (const Pane_Record& pane : g_current->panes) Require(CheckPaneRecord(pane) == 0, "an accepted pane");

        // The last slot, as its pane opens it.
        LoadPaneRecord(1);
        RequireFinite(&Element_Driver_Response[0].re[0], sizeof Element_Driver_Response / sizeof(float),
                      "Element_Driver_Response");
        RequireFinite(&Element_Correction[0][0].re, sizeof Element_Correction / sizeof(float), "Element_Correction");

        // The new current record goes back to the default image for the next input.
        if (in.size) std::memcpy(reinterpret_cast<unsigned char*>(g_current) + in.at, s.saved.data(), in.size);
        g_current->tail = tailBefore;
    }
    s.Put(in.at, s.saved.data(), in.size);
    return 0;
}

// Project and driver files: save and open through the code the menu commands run (minus the
// dialogs), against a plain write and read of the same number of bytes with the C library,
// in the same run and the same folder. Best of several rounds, ours and the reference taking
// turns at going first.
//
//   file_bench [folder]      (default: the system's temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "driverdata/driver_file.h"
#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

constexpr int Rounds = 5;
constexpr size_t Alignment = 64;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename T>
T* Block() {
    return static_cast<T*>(std::aligned_alloc(Alignment, (sizeof(T) + Alignment - 1) / Alignment * Alignment));
}

Project_Record* AllocateRecord() { return Block<Project_Record>(); }
void ReleaseRecord(Project_Record* record) { std::free(record); }
Project_Record* Spare_Record = nullptr;   // the record loads read into, as the program keeps it
constexpr Project_Record_Blocks Blocks = {AllocateRecord, ReleaseRecord, &Spare_Record};

// The C library's write of the same bytes. `safe`: the way our saves go, through a temporary
// file that is pushed to the disk and then renamed over the target; otherwise straight into
// the target, a line for information.
void PlainWrite(const std::string& path, const void* data, size_t bytes, bool safe) {
    const std::string target = safe ? path + ".tmp" : path;
    FILE* file = std::fopen(target.c_str(), "wb");
    if (!file || std::fwrite(data, 1, bytes, file) != bytes) std::abort();
    if (safe && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) std::abort();
    if (std::fclose(file) != 0) std::abort();
    if (safe && std::rename(target.c_str(), path.c_str()) != 0) std::abort();
}

void PlainRead(const std::string& path, void* data, size_t bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file || std::fread(data, 1, bytes, file) != bytes) std::abort();
    std::fclose(file);
}

struct Pair {
    double ours = 1e30;
    double plain = 1e30;
};

// Our operation and its reference, one after the other in the order given, so that neither
// always runs on the caches and the disk queue that the other left behind.
void TimePair(Pair& pair, bool oursFirst, const std::function<void()>& ours, const std::function<void()>& plain) {
    if (oursFirst) pair.ours = std::min(pair.ours, Seconds(ours));
    pair.plain = std::min(pair.plain, Seconds(plain));
    if (!oursFirst) pair.ours = std::min(pair.ours, Seconds(ours));
}

void Row(const char* what, size_t bytes, const Pair& pair) {
    const double megabytes = bytes / 1048576.0;
    std::printf("%-22s %11zu %10.1f %10.1f %8.0f %8.0f %6.2f\n", what, bytes, pair.ours * 1e3, pair.plain * 1e3,
                megabytes / pair.ours, megabytes / pair.plain, pair.ours / pair.plain);
}

int Fail(void*, const char* text, const char*, unsigned) {
    std::fprintf(stderr, "file_bench: %s\n", text);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string ours = (folder / "file_bench_ours").string();
    const std::string plain = (folder / "file_bench_plain").string();
    SetMessageBoxFunction(Fail);

    // The project: nine pane records, the record, the FIR tables and the working variables.
    Pane_Record* panes[9];
    for (auto& pane : panes) {
        pane = Block<Pane_Record>();
        std::memset(pane, 0x21, sizeof(Pane_Record));
    }
    Project_Record* record = Block<Project_Record>();
    std::memset(record, 0, sizeof(Project_Record));
    InitProjectSettings(record);
    std::vector<std::vector<float>> fir(Output_Port_Count, std::vector<float>(Fir_Floats, 1.0f));
    float* firTables[Output_Port_Count];
    for (int o = 0; o < Output_Port_Count; ++o) firTables[o] = fir[o].data();
    int moved[10] = {0, 1, 0, 1, 0, 1, 1, 0, 0, 0};
    int32_t workChannel = 0;
    const Project_Working_State state = {panes, firTables, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4],
                                         &moved[5], &moved[6], &moved[7], &moved[8], &moved[9], &workChannel};
    auto* plainBuffer = Block<Project_Record>();
    std::memset(plainBuffer, 0x33, sizeof(Project_Record));

    // The driver: the record, the baffle and the two calibrations.
    Driver_Record* driver = Block<Driver_Record>();
    std::memset(driver, 0, sizeof(Driver_Record));
    InitDriverRecord(driver);
    Baffle_Record* baffle = Block<Baffle_Record>();
    std::memset(baffle, 0, sizeof(Baffle_Record));
    std::vector<Cal_Pair> mike(Bin_Axis_Size, Cal_Pair{0.5f, 1.0f}), preamp(Bin_Axis_Size, Cal_Pair{0.0f, 0.0f});
    Driver_Record* driverSpare = Block<Driver_Record>();
    std::memset(driverSpare, 0, sizeof(Driver_Record));
    const Driver_File_Work work = {&driver, &driverSpare, baffle, mike.data(), preamp.data(), 3, 6};
    auto* plainDriver = Block<Driver_Record>();
    std::memset(plainDriver, 0x44, sizeof(Driver_Record));

    // Rows: our operation against the C library moving the same bytes; a save against a write
    // through a flushed temporary file, as ours. "fresh" references read into memory allocated
    // for that read, as a checked read without a spare record would.
    Pair projectSave, projectSaveNoFlush, projectPack, projectWrite, projectOpen, projectOpenFresh, projectRead,
        projectReadFresh;
    Pair driverSave, driverSaveNoFlush, driverOpen, driverOpenFresh;
    for (int round = 0; round < Rounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        // The write without a flush goes first: the file each open reads was last saved as ours.
        projectSaveNoFlush.plain = std::min(projectSaveNoFlush.plain, Seconds([&] {
            PlainWrite(plain, plainBuffer, sizeof(Project_Record), false);
        }));
        TimePair(
            projectSave, oursFirst,
            [&] {
                if (StoreProjectFile(nullptr, ours.c_str(), *record, state) != 1) std::abort();
            },
            [&] { PlainWrite(plain, plainBuffer, sizeof(Project_Record), true); });
        projectPack.ours = std::min(projectPack.ours, Seconds([&] { PackProject(*record, state); }));
        projectWrite.ours = std::min(projectWrite.ours, Seconds([&] {
            if (!WriteRecordFile(ours.c_str(), record, sizeof(Project_Record))) std::abort();
        }));
        TimePair(
            projectOpen, oursFirst,
            [&] {
                if (LoadProjectFile(nullptr, ours.c_str(), record, Blocks, state) != 1) std::abort();
            },
            [&] { PlainRead(plain, plainBuffer, sizeof(Project_Record)); });
        projectRead.ours = std::min(projectRead.ours, Seconds([&] {
            if (ReadProjectRecord(ours.c_str(), record, Blocks) != Project_Read_Status::Read) std::abort();
        }));
        projectReadFresh.plain = std::min(projectReadFresh.plain, Seconds([&] {
            Project_Record* fresh = AllocateRecord();
            PlainRead(plain, fresh, sizeof(Project_Record));
            ReleaseRecord(fresh);
        }));

        for (int repeat = 0; repeat < 20; ++repeat) {
            const bool driverFirst = (round + repeat) % 2 == 0;
            // As with the project, the plain file is last saved the way ours is.
            driverSaveNoFlush.plain = std::min(driverSaveNoFlush.plain, Seconds([&] {
                PlainWrite(plain, plainDriver, sizeof(Driver_Record), false);
            }));
            TimePair(
                driverSave, driverFirst,
                [&] {
                    if (StoreDriverFile(nullptr, ours.c_str(), work) != 1) std::abort();
                },
                [&] { PlainWrite(plain, plainDriver, sizeof(Driver_Record), true); });
            TimePair(
                driverOpen, driverFirst,
                [&] {
                    if (LoadDriverFile(nullptr, ours.c_str(), work) != 1) std::abort();
                },
                [&] { PlainRead(plain, plainDriver, sizeof(Driver_Record)); });
            driverOpenFresh.plain = std::min(driverOpenFresh.plain, Seconds([&] {
                Driver_Record* fresh = Block<Driver_Record>();
                PlainRead(plain, fresh, sizeof(Driver_Record));
                std::free(fresh);
            }));
        }
    }
    std::remove(ours.c_str());
    std::remove(plain.c_str());
    projectPack.plain = projectWrite.plain = projectSave.plain;
    projectSaveNoFlush.ours = projectSave.ours;
    driverSaveNoFlush.ours = driverSave.ours;
    projectOpenFresh = {projectOpen.ours, projectReadFresh.plain};
    projectRead.plain = projectOpen.plain;
    projectReadFresh.ours = projectRead.ours;
    driverOpenFresh.ours = driverOpen.ours;

    std::printf("folder: %s, best of %d rounds (driver: %d)\n", folder.c_str(), Rounds, Rounds * 20);
    std::printf("%-22s %11s %10s %10s %8s %8s %6s\n", "operation", "bytes", "ours_ms", "plain_ms", "ours_MB/s",
                "plain_MB/s", "ratio");
    Row("project save", sizeof(Project_Record), projectSave);
    Row("  vs write, no flush", sizeof(Project_Record), projectSaveNoFlush);
    Row("  pack only", sizeof(Project_Record), projectPack);
    Row("  temporary file only", sizeof(Project_Record), projectWrite);
    Row("project open", sizeof(Project_Record), projectOpen);
    Row("  vs fresh memory", sizeof(Project_Record), projectOpenFresh);
    Row("  checked read only", sizeof(Project_Record), projectRead);
    Row("  ... vs fresh memory", sizeof(Project_Record), projectReadFresh);
    Row("driver save", sizeof(Driver_Record), driverSave);
    Row("  vs write, no flush", sizeof(Driver_Record), driverSaveNoFlush);
    Row("driver open", sizeof(Driver_Record), driverOpen);
    Row("  vs fresh memory", sizeof(Driver_Record), driverOpenFresh);
    return 0;
}

// fuzz/fuzz_checks.h — what every loader target asserts about what a loader accepted. A
// failed check aborts, which libFuzzer reports as a finding with the input that caused it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"
#include "driverdata/record_validation.h"
#include "fuzz/record_members.h"
#include "platform/finite_floats.h"
#include "platform/message_box.h"

inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// How many floats a block of them holds (a table of records of floats, say).
template <typename T>
constexpr size_t FloatsIn(const T&) {
    constexpr size_t bytes = sizeof(T);
    return bytes / sizeof(float);
}

// The programs look at millions of floats an input: the walk that names the first bad one
// runs only when there is one.
inline void RequireFinite(const float* values, size_t count, const char* what) {
    if (AllFinite(values, count)) return;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) {
            std::fprintf(stderr, "not finite at %zu (%g): ", i, static_cast<double>(values[i]));
            Require(false, what);
        }
}

// Every float member of a record, as its layout lists them (fuzz/record_members.h), whatever
// the loaders' repairs look at: after a load that was accepted, none is NaN or infinite.
template <typename Record, size_t N>
void RequireFloatMembersFinite(const Record& r, const Member_Span (&members)[N]) {
    const char* base = reinterpret_cast<const char*>(&r);
    for (const Member_Span& m : members)
        if (m.kind == Member_Kind::Floats)
            RequireFinite(reinterpret_cast<const float*>(base + m.offset), m.size / sizeof(float), m.name);
}

inline void RequireDriverRecordFinite(const Driver_Record& r) { RequireFloatMembersFinite(r, Driver_Record_Members); }
inline void RequirePaneRecordFinite(const Pane_Record& r) { RequireFloatMembersFinite(r, Pane_Record_Members); }
inline void RequireProjectTailFinite(const Project_Settings_Tail& tail) {
    RequireFloatMembersFinite(tail, Project_Settings_Tail_Members);
}

// A text field holds its terminator within its size.
inline void RequireTerminated(const char* text, size_t size, const char* what) {
    Require(std::memchr(text, '\0', size) != nullptr, what);
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size);

// What LLVMFuzzerInitialize does in a program whose records span hundreds of megabytes: its
// State made (records allocated and defaulted, default files written), then the empty input,
// which libFuzzer runs first anyway, walked once, so that the first touch of every page of
// the records and files, many times an input's own work, is not timed as an input.
template <typename State>
void MakeStateBeforeTheFirstInput(std::unique_ptr<State>& state) {
    state = std::make_unique<State>();
    static const unsigned char none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
}

// Where a program keeps its files: a RAM disk when there is one with room for a few project
// files, so that the saves' flush to disk does not set the pace. A container's RAM disk is
// often a few megabytes, where a 303 MB save would fail.
inline bool RamDiskHasRoom() {
    struct statvfs disk;
    if (access("/dev/shm", W_OK) != 0 || statvfs("/dev/shm", &disk) != 0) return false;
    constexpr unsigned long long Room = 2ull << 30;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >= Room;
}
inline std::string ScratchPath(const std::string& name) {
    static const bool ramDisk = RamDiskHasRoom();
    return (ramDisk ? "/dev/shm/" : "/tmp/") + std::string("sorvanti_") + std::to_string(getpid()) + "_" + name;
}

// The message boxes a program asked for since the last Forget: how many, and the last text.
struct Told_Messages {
    int count = 0;
    std::string last;
    void Forget() {
        count = 0;
        last.clear();
    }
};
inline Told_Messages g_told;
inline void RecordMessages() {
    SetMessageBoxFunction([](void*, const char* text, const char*, unsigned) {
        ++g_told.count;
        g_told.last = text;
        return Sx_Id_Ok;
    });
}

// A load that repaired values told so exactly once, naming the file; one that did not told nothing.
inline void RequireToldRepair(bool repaired, const std::string& path, const char* what) {
    if (!repaired) {
        Require(g_told.count == 0, what);
        return;
    }
    Require(g_told.count == 1 && g_told.last == path + "\n\n" + Values_Repaired_Text, what);
}

// Reads little-endian values from the front of a fuzz input, zero once it runs out.
struct Fuzz_Bytes {
    const unsigned char* data;
    size_t size;
    unsigned Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    float Float() {
        unsigned char b[4] = {static_cast<unsigned char>(Byte()), static_cast<unsigned char>(Byte()),
                              static_cast<unsigned char>(Byte()), static_cast<unsigned char>(Byte())};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

// Where a record program lays its input: the first byte picks one of the anchors, the next
// two (big-endian) an offset from it, and the rest lands there, cut at the record's end.
struct Laid_Input {
    size_t at;
    const unsigned char* data;
    size_t size;
};
template <size_t N>
Laid_Input LayInput(const unsigned char* data, size_t size, const size_t (&anchors)[N], size_t recordBytes) {
    Fuzz_Bytes in{data, size};
    const size_t anchor = anchors[in.Byte() % N];
    size_t at = anchor + (in.Byte() << 8);
    at += in.Byte();
    if (at > recordBytes) at = recordBytes;
    return {at, in.data, in.size < recordBytes - at ? in.size : recordBytes - at};
}

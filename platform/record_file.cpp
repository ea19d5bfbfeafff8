// platform/record_file.cpp — record files with a replace-after-complete-write save.
#include "platform/record_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Test hooks: how the following saves fail, and how many bytes of a file a read brings at
// most (-1: all of them).
std::atomic<Save_Failure> g_saveFailure{Save_Failure::None};
std::atomic<long long> g_readLimit{-1};

// Saves this process began so far; with the process id it names each save's own temporary
// file, so two saves of the same record, in this program or in another, never write one file.
std::atomic<unsigned> Save_Counter{0};

unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string TemporaryName(const char* path) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lu-%u.tmp", ProcessId(), Save_Counter.fetch_add(1) + 1);
    return std::string(path) + suffix;
}

// Pushes the written bytes to the disk, so that a power loss after the replace cannot leave
// the new name on a file whose data never arrived.
bool FlushToDisk(FILE* file, Save_Failure failure) {
    if (std::fflush(file) != 0) return false;
    if (failure == Save_Failure::Disk_Full) {
        errno = ENOSPC;
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool ReplaceFile(const std::string& from, const char* to, Save_Failure failure) {
    if (failure == Save_Failure::Replace_Refused) return false;
#ifdef _WIN32
    // Windows refuses to replace a file that another save is replacing at that moment, or that
    // a reader holds open; both let go within milliseconds, so the save tries again for a while
    // before it reports failure.
    constexpr int Attempts = 40;
    constexpr DWORD Pause_Ms = 25;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == Attempts) return false;
        Sleep(Pause_Ms);
    }
#else
    return std::rename(from.c_str(), to) == 0;
#endif
}

}  // namespace

bool WriteRecordFile(const char* path, const void* data, size_t bytes) {
    const Save_Failure failure = g_saveFailure.load();
    const std::string temporary = TemporaryName(path);
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    // A failing disk takes fewer bytes than it was given; only all of them count as written.
    const size_t taken = failure == Save_Failure::Short_Write && bytes > 0 ? bytes - 1 : bytes;
    const bool written = std::fwrite(data, 1, taken, file) == bytes;
    const bool flushed = written && FlushToDisk(file, failure);
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && ReplaceFile(temporary, path, failure)) return true;
    std::remove(temporary.c_str());
    return false;
}

long ReadRecordFile(const char* path, void* data, size_t capacity) {
    Record_File_Reader file(path);
    if (!file.Opened() || file.Length() < 0) return -1;
    const size_t held = static_cast<unsigned long long>(file.Length()) < capacity ? static_cast<size_t>(file.Length())
                                                                                  : capacity;
    if (held > LONG_MAX || !file.ReadAll(data, held)) return -1;
    return static_cast<long>(held);
}

long long RecordFileLength(const char* path) { return Record_File_Reader(path).Length(); }

namespace {

FILE* AsFile(void* file) { return static_cast<FILE*>(file); }

}  // namespace

void SetRecordReadLimit(long long bytes) { g_readLimit.store(bytes); }

size_t RecordReadAllowance(uint64_t offset, size_t bytes) {
    const long long limit = g_readLimit.load();
    if (limit < 0) return bytes;
    if (offset >= static_cast<uint64_t>(limit)) return 0;
    const uint64_t left = static_cast<uint64_t>(limit) - offset;
    return left < bytes ? static_cast<size_t>(left) : bytes;
}

void SetSaveFailure(Save_Failure failure) { g_saveFailure.store(failure); }

Record_File_Reader::Record_File_Reader(const char* path) : file_(std::fopen(path, "rb")), length_(-1) {
    if (!file_) return;
    FILE* file = AsFile(file_);
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) == 0) length_ = _ftelli64(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0) length_ = -1;
#else
    if (fseeko(file, 0, SEEK_END) == 0) length_ = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) length_ = -1;
#endif
}

Record_File_Reader::~Record_File_Reader() {
    if (file_) std::fclose(AsFile(file_));
}

bool Record_File_Reader::ReadAll(void* data, size_t bytes) {
    if (!file_) return false;
    if (bytes == 0) return true;
    return std::fread(data, 1, RecordReadAllowance(0, bytes), AsFile(file_)) == bytes;
}

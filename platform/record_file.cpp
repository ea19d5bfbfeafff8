// platform/record_file.cpp — record files with a replace-after-complete-write save.
#include "platform/record_file.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool ReplaceFile(const std::string& from, const char* to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to) == 0;
#endif
}

}  // namespace

bool WriteRecordFile(const char* path, const void* data, size_t bytes) {
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, bytes, file) == bytes;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && ReplaceFile(temporary, path)) return true;
    std::remove(temporary.c_str());
    return false;
}

long ReadRecordFile(const char* path, void* data, size_t capacity) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    const size_t got = std::fread(data, 1, capacity, file);
    std::fclose(file);
    return static_cast<long>(got);
}

long long RecordFileLength(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    long long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fclose(file);
    return length;
}

namespace {

long long g_readLimit = -1;   // test hook: bytes a whole-record read delivers at most

FILE* AsFile(void* file) { return static_cast<FILE*>(file); }

}  // namespace

void SetRecordReadLimit(long long bytes) { g_readLimit = bytes; }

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
    size_t wanted = bytes;
    if (g_readLimit >= 0 && static_cast<unsigned long long>(g_readLimit) < wanted)
        wanted = static_cast<size_t>(g_readLimit);
    return std::fread(data, 1, wanted, AsFile(file_)) == bytes;
}

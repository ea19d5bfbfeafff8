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

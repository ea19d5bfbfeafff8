// platform/record_file.h — reading and writing the system's record files (raw images).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes `bytes` bytes to a temporary file beside `path`, named for this save alone (process id
// and a counter), pushes it to the disk and replaces `path` with it only once every byte was
// written and the file closed, so a failed save never destroys the previous file and two saves
// at once, from one program or two, leave one whole record or the other. Under Windows a
// replace that meets another save's or a reader's open file is tried again for about a second.
// Returns false (and leaves `path` untouched, without a temporary file) on any failure.
bool WriteRecordFile(const char* path, const void* data, size_t bytes);

// Reads the file at `path` into `data`, as far as `capacity` bytes go. Returns the number of
// bytes read, or -1 when the file cannot be opened or a read brings less than the file holds
// (up to `capacity`): a caller never takes part of a file for the whole of it.
long ReadRecordFile(const char* path, void* data, size_t capacity);

// The length of the file at `path`, or -1 when it cannot be opened or its length cannot be taken.
long long RecordFileLength(const char* path);

// One checked read of a record file: the file is opened once, so the length that is tested
// and the bytes that are read belong to the same file.
class Record_File_Reader {
public:
    explicit Record_File_Reader(const char* path);
    ~Record_File_Reader();
    Record_File_Reader(const Record_File_Reader&) = delete;
    Record_File_Reader& operator=(const Record_File_Reader&) = delete;

    bool Opened() const { return file_ != nullptr; }
    // The file's length in bytes, or -1 when it could not be taken.
    long long Length() const { return length_; }
    // Reads exactly `bytes` bytes from the start of the file into `data`; false on a read
    // error or a short read.
    bool ReadAll(void* data, size_t bytes);

private:
    void* file_;   // the C library's FILE
    long long length_;
};

// Tests make every following read of a file stop after its first `bytes` bytes, as a failing
// disk would (-1: reads are whole again): ReadRecordFile, Record_File_Reader and the readers
// that ask RecordReadAllowance.
void SetRecordReadLimit(long long bytes);

// How many of the `bytes` bytes at `offset` of a file a read may bring under the read limit:
// for a reader that reads through the system's own file services (the WAV files).
size_t RecordReadAllowance(uint64_t offset, size_t bytes);

// Tests make every following WriteRecordFile fail the way a failing disk would, until they
// set None again. The save then returns false, keeps the previous file and removes its
// temporary file, as for a real failure.
enum class Save_Failure {
    None,
    Short_Write,       // the write takes one byte less than it was given
    Disk_Full,         // the written bytes cannot be pushed to the disk (ENOSPC)
    Replace_Refused,   // the finished temporary file may not replace the target
};
void SetSaveFailure(Save_Failure failure);

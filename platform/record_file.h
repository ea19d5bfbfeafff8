// platform/record_file.h — reading and writing the system's record files (raw images).
#pragma once

#include <cstddef>

// Writes `bytes` bytes to a temporary file beside `path`, named for this save alone (process id
// and a counter), pushes it to the disk and replaces `path` with it only once every byte was
// written and the file closed, so a failed save never destroys the previous file and two saves
// at once, from one program or two, leave one whole record or the other. Under Windows a
// replace that meets another save's or a reader's open file is tried again for about a second.
// Returns false (and leaves `path` untouched, without a temporary file) on any failure.
bool WriteRecordFile(const char* path, const void* data, size_t bytes);

// Reads at most `capacity` bytes of the file at `path` into `data`. Returns the number of
// bytes read, or -1 when the file cannot be opened.
long ReadRecordFile(const char* path, void* data, size_t capacity);

// The length of the file at `path`, or -1 when it cannot be opened.
long long RecordFileLength(const char* path);

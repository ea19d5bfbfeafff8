// Helpers of the driver and project file tests: a folder of their own, files made to a
// length without writing it (sparse), byte comparison of large files, a file-size limit that
// makes every write beyond it fail, and the message-box recorder.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/record_file.h"
#include "platform/record_text.h"

class Test_Folder {
public:
    Test_Folder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("sx_files_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Test_Folder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    size_t EntryCount() const {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++count;
        return count;
    }

private:
    std::filesystem::path path_;
};

// A file of `length` bytes, all zero but for `bytes` at `offset`, without writing the zeros.
inline void MakeSparseFile(const std::string& path, unsigned long long length, unsigned long long offset = 0,
                           const void* bytes = nullptr, size_t count = 0) {
    { FILE* create = std::fopen(path.c_str(), "wb"); ASSERT_NE(create, nullptr); std::fclose(create); }
    std::filesystem::resize_file(path, length);
    if (!bytes) return;
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseeko(file, static_cast<off_t>(offset), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes, 1, count, file), count);
    std::fclose(file);
}

inline std::vector<unsigned char> ReadBytes(const std::string& path, unsigned long long offset, size_t count) {
    std::vector<unsigned char> bytes(count);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    fseeko(file, static_cast<off_t>(offset), SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, count, file));
    std::fclose(file);
    return bytes;
}

inline bool SameFileBytes(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<unsigned char> ba(1 << 20), bb(1 << 20);
    while (same) {
        const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

// While it lives, writes past `bytes` in any file fail (as on a full disk) instead of
// raising SIGXFSZ.
class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~File_Size_Limit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

// Every box is recorded and answered with OK; the recorder is emptied first.
inline void RecordMessageBoxes() {
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
}

// Exactly one warning box with this text and the caption "SX Message".
inline void ExpectOneWarning(const std::string& text) {
    const auto& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, "SX Message");
    EXPECT_EQ(boxes[0].flags, Sx_Mb_IconWarning);
}

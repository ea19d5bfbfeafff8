// Saves of one record file from two programs and two threads at once, as Windows replaces
// files: every file seen is one whole record, and a save that cannot replace the file keeps
// the old one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/record_file.h"
#include "support/folder_listing.h"

namespace {

constexpr size_t Record_Bytes = 256 * 1024;
constexpr int Rounds = 300;
constexpr const char* Saver_Variable = "SORVANTI_SAVER_PATH";

std::vector<unsigned char> Record(unsigned char writer, size_t bytes) {
    return std::vector<unsigned char>(bytes, writer);
}

// Whether the file is one whole record of one writer (a file another save holds open to
// replace it cannot be read right then, and counts as whole).
testing::AssertionResult IsOneWholeRecord(const std::string& path, size_t bytes) {
    std::vector<unsigned char> read(bytes + 1);
    const long got = ReadRecordFile(path.c_str(), read.data(), read.size());
    if (got < 0) return testing::AssertionSuccess();
    if (static_cast<size_t>(got) != bytes) return testing::AssertionFailure() << got << " bytes";
    for (size_t i = 1; i < bytes; ++i) {
        if (read[i] != read[0]) return testing::AssertionFailure() << "mixed at byte " << i;
    }
    return testing::AssertionSuccess();
}

class RecordFileTest : public testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH], name[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        GetTempFileNameA(temp, "sxr", 0, name);
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        dir_ = name;
    }
    void TearDown() override {
        for (const auto& name : FolderNames(dir_)) DeleteFileA((dir_ + "\\" + name).c_str());
        RemoveDirectoryA(dir_.c_str());
    }
    std::string Path(const char* name) const { return dir_ + "\\" + name; }
    std::string dir_;
};

// Saves many times in the program started by the test below; skipped in a plain run.
TEST(RecordFileSaver, SavesTheNamedFileManyTimes) {
    const char* path = std::getenv(Saver_Variable);
    if (path == nullptr) GTEST_SKIP() << "runs as the second program of a test";
    const auto mine = Record(2, Record_Bytes);
    int failed = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (!WriteRecordFile(path, mine.data(), mine.size())) ++failed;
    }
    EXPECT_EQ(failed, 0);
}

TEST_F(RecordFileTest, TwoProgramsSavingTheSameFileLeaveOneWholeRecord) {
    const std::string path = Path("shared.prj");
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(0, Record_Bytes).data(), Record_Bytes));

    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = std::string("\"") + exe + "\" --gtest_filter=RecordFileSaver.*";
    SetEnvironmentVariableA(Saver_Variable, path.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION other{};
    const BOOL started = CreateProcessA(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &other);
    SetEnvironmentVariableA(Saver_Variable, nullptr);
    ASSERT_TRUE(started);

    // No check returns before the other program has ended: it would go on saving into the
    // folder that this test's clean-up removes, beside the tests that follow.
    const auto mine = Record(1, Record_Bytes);
    int failed = 0;
    std::string firstMixed;   // the first record seen that was not one writer's whole record
    for (int round = 0; round < Rounds; ++round) {
        if (!WriteRecordFile(path.c_str(), mine.data(), mine.size())) ++failed;
        const testing::AssertionResult whole = IsOneWholeRecord(path, Record_Bytes);
        if (!whole && firstMixed.empty()) firstMixed = "round " + std::to_string(round) + ": " + whole.message();
    }
    const bool ended = WaitForSingleObject(other.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(other.hProcess, 1);
        WaitForSingleObject(other.hProcess, INFINITE);
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(other.hProcess, &exitCode);
    CloseHandle(other.hProcess);
    CloseHandle(other.hThread);
    EXPECT_EQ(firstMixed, "");
    ASSERT_TRUE(ended) << "the other program did not end within two minutes";
    EXPECT_EQ(exitCode, 0u) << "the other program's saves failed";
    EXPECT_EQ(failed, 0);   // a replace that meets the other's or a read waits for it
    EXPECT_TRUE(IsOneWholeRecord(path, Record_Bytes));
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"shared.prj"});
}

TEST_F(RecordFileTest, TwoThreadsSavingTheSameFileLeaveOneWholeRecord) {
    const std::string path = Path("shared.wfr");
    std::vector<std::thread> savers;
    std::vector<int> failures(2, 0);
    for (unsigned char writer = 1; writer <= 2; ++writer) {
        savers.emplace_back([&path, &failures, writer] {
            const auto mine = Record(writer, Record_Bytes);
            for (int round = 0; round < Rounds / 3; ++round) {
                if (!WriteRecordFile(path.c_str(), mine.data(), mine.size())) ++failures[writer - 1];
            }
        });
    }
    for (auto& saver : savers) saver.join();
    EXPECT_EQ(failures, std::vector<int>(2, 0));
    EXPECT_TRUE(IsOneWholeRecord(path, Record_Bytes));
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"shared.wfr"});
}

TEST_F(RecordFileTest, ASaveThatCannotReplaceTheFileKeepsTheOldOne) {
    const std::string path = Path("Woofer.wfr");
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(7, 4000).data(), 4000));
    // Another program holds the file open without letting it be deleted or replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteRecordFile(path.c_str(), Record(8, Record_Bytes).data(), Record_Bytes));
    CloseHandle(held);
    EXPECT_EQ(RecordFileLength(path.c_str()), 4000);
    EXPECT_TRUE(IsOneWholeRecord(path, 4000));
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"Woofer.wfr"});
}

}  // namespace

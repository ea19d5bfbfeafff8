/*
 * Checks that record files are saved whole or not at all, and that short reads are reported as
 * failures. The first fixture gives each test a temporary folder, where saves replace one another,
 * compete between processes and threads, or fail partway. Each record is filled with its writer's
 * number, so a file mixed from two saves can be recognised, and a listing of the folder shows any
 * leftover file. The second fixture writes a ten-byte file and reads it through
 * Record_File_Reader, with and without an imposed read limit.
 */
#include "platform/record_file.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fresh folder per test, removed with everything in it.
class RecordFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/sx_record_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }

    void TearDown() override {
        // Names() has finished listing before the first file is unlinked, and rmdir removes only
        // an empty folder, so the files go first.
        for (const auto& name : Names()) unlink((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }

    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // Hidden files are listed too, so a temporary file left by a save would show. The order is
    // whatever readdir gives; the tests here expect a single name, so they need no sorting.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (DIR* folder = opendir(dir_.c_str())) {
            while (dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(folder);
        }
        return names;
    }

private:
    std::string dir_;
};

// A record every byte of which says who wrote it, so a file mixed from two saves shows.
std::vector<unsigned char> Record(unsigned char writer, size_t bytes) {
    return std::vector<unsigned char>(bytes, writer);
}

// Whether the file at `path` is one whole record of one writer (or cannot be opened right now).
testing::AssertionResult IsOneWholeRecord(const std::string& path, size_t bytes) {
    // One byte more than a record, so a file that is too long returns bytes + 1 and fails the
    // length check instead of passing as cut to size.
    std::vector<unsigned char> read(bytes + 1);
    const long got = ReadRecordFile(path.c_str(), read.data(), read.size());
    // A file that cannot be opened counts as a success, so the tests also compare Names() to see
    // that the file is there.
    if (got < 0) return testing::AssertionSuccess();
    if (static_cast<size_t>(got) != bytes) return testing::AssertionFailure() << got << " bytes";
    for (size_t i = 1; i < bytes; ++i) {
        if (read[i] != read[0]) {
            return testing::AssertionFailure() << "byte " << i << " of writer " << int(read[i])
                                               << " in a record of writer " << int(read[0]);
        }
    }
    return testing::AssertionSuccess();
}

// Large enough for saves to overlap, and well above the 16 KiB limit used in the failed save.
constexpr size_t Record_Bytes = 256 * 1024;
constexpr int Rounds = 300;

TEST_F(RecordFileTest, ASaveReplacesTheFileAndLeavesNothingElse) {
    const std::string path = Path("SX_Preferences.pre");
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(1, 1000).data(), 1000));
    // The second record is shorter: if it merely overwrote the start of the first, the length
    // would stay 1000 instead of 700.
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(2, 700).data(), 700));
    EXPECT_EQ(RecordFileLength(path.c_str()), 700);
    EXPECT_TRUE(IsOneWholeRecord(path, 700));
    unsigned char first = 0;
    EXPECT_EQ(ReadRecordFile(path.c_str(), &first, 1), 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(Names(), std::vector<std::string>{"SX_Preferences.pre"});
}

TEST_F(RecordFileTest, TwoProcessesSavingTheSameFileLeaveOneWholeRecord) {
    const std::string path = Path("shared.prj");
    // Puts a whole record in place before the fork, so there is a file to read from the first
    // round on.
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(0, Record_Bytes).data(), Record_Bytes));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto mine = Record(2, Record_Bytes);
        int failed = 0;
        for (int round = 0; round < Rounds; ++round) {
            if (!WriteRecordFile(path.c_str(), mine.data(), mine.size())) ++failed;
        }
        // _exit leaves at once, without running the fixture's TearDown, which would delete the
        // folder the parent still uses, or the remaining tests a second time. The exit status is
        // the only way the child's failures reach the parent.
        _exit(failed == 0 ? 0 : 1);
    }
    // No check returns before the other process is reaped: it would go on saving into the
    // folder that the next test's clean-up removes.
    const auto mine = Record(1, Record_Bytes);
    int failed = 0;
    std::string firstMixed;   // the first record seen that was not one writer's whole record
    for (int round = 0; round < Rounds; ++round) {
        if (!WriteRecordFile(path.c_str(), mine.data(), mine.size())) ++failed;
        // The record read back may be either process's, since the other can save in between; it
        // only has to be whole.
        const testing::AssertionResult whole = IsOneWholeRecord(path, Record_Bytes);
        if (!whole && firstMixed.empty()) firstMixed = "round " + std::to_string(round) + ": " + whole.message();
    }
    int status = 0;
    const pid_t reaped = waitpid(child, &status, 0);
    EXPECT_EQ(firstMixed, "");
    ASSERT_EQ(reaped, child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves failed";
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(IsOneWholeRecord(path, Record_Bytes));
    EXPECT_EQ(Names(), std::vector<std::string>{"shared.prj"});
}

TEST_F(RecordFileTest, TwoThreadsSavingTheSameFileLeaveOneWholeRecord) {
    const std::string path = Path("shared.wfr");
    std::vector<std::thread> savers;
    std::vector<int> failures(2, 0);
    for (unsigned char writer = 1; writer <= 2; ++writer) {
        // The writer number is captured by value because the loop changes it while the threads
        // run. Each thread counts in its own element of failures, so no lock is needed, and the
        // counts are read only after the joins.
        savers.emplace_back([&, writer] {
            const auto mine = Record(writer, Record_Bytes);
            for (int round = 0; round < Rounds / 3; ++round) {
                if (!WriteRecordFile(path.c_str(), mine.data(), mine.size())) ++failures[writer - 1];
            }
        });
    }
    // The savers are joined before any check can end the test: a thread still running when
    // the test returns would end the whole program.
    std::string firstMixed;
    // This thread only reads while the two savers write 100 rounds each. Early looks may come
    // before the first save, when there is no file to open, and those pass.
    for (int look = 0; look < Rounds; ++look) {
        const testing::AssertionResult whole = IsOneWholeRecord(path, Record_Bytes);
        if (!whole && firstMixed.empty()) firstMixed = "look " + std::to_string(look) + ": " + whole.message();
    }
    for (auto& saver : savers) saver.join();
    EXPECT_EQ(firstMixed, "");
    EXPECT_EQ(failures, std::vector<int>(2, 0));
    EXPECT_TRUE(IsOneWholeRecord(path, Record_Bytes));
    EXPECT_EQ(Names(), std::vector<std::string>{"shared.wfr"});
}

// Files of this process may grow no further than `bytes` while it lives; writes beyond fail
// as on a full disk instead of ending the process.
class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error instead, so it is set before the limit drops.
        previousSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        // Only the soft limit is lowered; with the hard limit untouched, the destructor can raise
        // it again without privileges.
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~File_Size_Limit() {
        // The limit is lifted before the signal's old handling returns, the reverse of the
        // constructor's order.
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousSignal_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(RecordFileTest, AFailedSaveKeepsTheOldFile) {
    const std::string path = Path("Woofer.wfr");
    ASSERT_TRUE(WriteRecordFile(path.c_str(), Record(7, 4000).data(), 4000));
    {
        // 16 KiB lies between the old record of 4000 bytes and the new one of 262144, so the save
        // can begin but cannot finish. The limit holds for the whole process, so the block ends it
        // before the checks below.
        File_Size_Limit full(16 * 1024);
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(WriteRecordFile(path.c_str(), Record(8, Record_Bytes).data(), Record_Bytes));
    }
    EXPECT_EQ(RecordFileLength(path.c_str()), 4000);
    EXPECT_TRUE(IsOneWholeRecord(path, 4000));
    unsigned char first = 0;
    ReadRecordFile(path.c_str(), &first, 1);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(Names(), std::vector<std::string>{"Woofer.wfr"});

    // The folder in this path does not exist: the save must fail, and the listing shows that it
    // did not create the folder either.
    EXPECT_FALSE(WriteRecordFile(Path("no folder/Woofer.wfr").c_str(), Record(9, 10).data(), 10));
    EXPECT_EQ(Names(), std::vector<std::string>{"Woofer.wfr"});
}

}  // namespace

// The one-open record reader: its length and its whole reads.
namespace {

class RecordFileReader : public ::testing::Test {
protected:
    void SetUp() override {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite("0123456789", 1, 10, file);
        std::fclose(file);
    }
    void TearDown() override {
        // The read limit is not tied to one reader, so one left set would carry over into later
        // tests.
        SetRecordReadLimit(-1);
        std::remove(path.c_str());
    }
    // The process id keeps two runs of the tests at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("sx_reader_" + std::to_string(::getpid()))).string();
};

TEST_F(RecordFileReader, GivesTheLengthAndReadsTheWholeFile) {
    Record_File_Reader reader(path.c_str());
    ASSERT_TRUE(reader.Opened());
    EXPECT_EQ(reader.Length(), 10);
    std::vector<char> data(10);
    EXPECT_TRUE(reader.ReadAll(data.data(), data.size()));
    EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
}

TEST_F(RecordFileReader, AReadThatComesShortFails) {
    // Asks for 11 bytes of a 10-byte file. The limits then show the boundary for a request of 10:
    // 9 makes it come short, 10 lets it through. Each check opens a new reader, so each starts at
    // the beginning of the file.
    std::vector<char> data(11);
    EXPECT_FALSE(Record_File_Reader(path.c_str()).ReadAll(data.data(), data.size()));
    SetRecordReadLimit(9);
    EXPECT_FALSE(Record_File_Reader(path.c_str()).ReadAll(data.data(), 10));
    SetRecordReadLimit(10);
    EXPECT_TRUE(Record_File_Reader(path.c_str()).ReadAll(data.data(), 10));
}

TEST_F(RecordFileReader, AMissingFileIsNotOpened) {
    Record_File_Reader reader((path + ".missing").c_str());
    EXPECT_FALSE(reader.Opened());
    // -1 tells a missing file from an empty one, and ReadAll may still be called on the unopened
    // reader: it returns false.
    EXPECT_EQ(reader.Length(), -1);
    char byte;
    EXPECT_FALSE(reader.ReadAll(&byte, 1));
}

}  // namespace

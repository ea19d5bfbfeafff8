// The one-open record reader: its length and its whole reads.
#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
        SetRecordReadLimit(-1);
        std::remove(path.c_str());
    }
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
    EXPECT_EQ(reader.Length(), -1);
    char byte;
    EXPECT_FALSE(reader.ReadAll(&byte, 1));
}

}  // namespace

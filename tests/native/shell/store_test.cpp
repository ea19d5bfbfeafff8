// The working store: record sizes, initial contents, and failure codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"
#include "driverdata/pane_record.h"
#include "engine/input_stage.h"
#include "shell/preferences.h"
#include "store/store.h"

TEST(StoreRecords, SizesAreTheFileLayouts) {
    EXPECT_EQ(sizeof(Driver_Record), 4251248u);
    EXPECT_EQ(sizeof(Pane_Record), 33702800u);
    EXPECT_EQ(sizeof(Project_Record), 303332072u);
    EXPECT_EQ(sizeof(Preferences_Record), 63432u);
    EXPECT_EQ(sizeof(Baffle_Record), 1840u);
}

class StoreTest : public testing::Test {
protected:
    void TearDown() override {
        FreeWorkBuffers1();
        FreeWorkBuffers2();
        FreeWorkBuffers3();
        SetStoreAllocationFailure(-1);
    }
};

TEST_F(StoreTest, InitialContents) {
    ASSERT_EQ(AllocateWorkBuffers1(), 0);
    ASSERT_EQ(AllocateWorkBuffers2(), 0);
    ASSERT_EQ(AllocateWorkBuffers3(), 0);
    for (int port = 0; port < 17; ++port) {
        for (int k : {0, 1, 131072, Transfer_Bins - 1}) {
            EXPECT_EQ(Output_Transfer_Spectra[port][k].re, 1.0f);
            EXPECT_EQ(Output_Transfer_Spectra[port][k].im, 0.0f);
            EXPECT_EQ(Output_Phase_Reference[port][k].re, 1.0e-7f);
            EXPECT_EQ(Output_Phase_Reference[port][k].im, 0.0f);
        }
    }
    for (int b = 0; b < 18; ++b) {
        for (int i = 0; i < Curve_Floats; ++i) {
            const bool pen = b < 12 && i >= 131074 && i <= 131076;
            const float expected = pen ? 255.0f : (b < 12 && b % 2 == 0) ? 1.0f : 0.0f;
            ASSERT_EQ(Post_Buffers[b][i], expected) << "buffer " << b << " float " << i;
        }
    }
    EXPECT_EQ(Plot_Curves[169][Curve_Floats - 1], 0.0f);
    EXPECT_EQ(Output_Final_Response[15][Response_Bins - 1].re, 0.0f);
    EXPECT_EQ(Mike_Cal_Data[131071].db, 0.0f);
    EXPECT_EQ(Kernel_Partition_Space[EngineSpaceFloats(Engine_Array_Kind::Partitions) - 1], 0.0f);
    EXPECT_EQ(Spectrum_History_Space[EngineSpaceFloats(Engine_Array_Kind::History) - 1], 0.0f);
    EXPECT_EQ(Input_Spectrum_History[8][15][0], 0.0f);
    EXPECT_NE(Net_Matrices.Branch_Source, nullptr);
    EXPECT_NE(Net_Matrices.Node_Matrix[63], nullptr);
    for (const void* block : {static_cast<const void*>(Fft_W_Table), static_cast<const void*>(Output_Kernel_Partitions[3][5]),
                              static_cast<const void*>(Input_Spectrum_History[2][7]), static_cast<const void*>(pr_file)})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << "vector code wants cache-line aligned blocks";
}

// An injected failure at a chosen request returns that request's code and leaves every
// later pointer of the allocator null.
TEST_F(StoreTest, FailureStopsAtTheFirstFailedRequest) {
    struct Case {
        int allocator;
        int failingRequest;  // 0-based ordinal within the allocator's requests
        int code;
    };
    const Case cases[] = {
        {1, 0, 1},     // pr_file
        {1, 11, 1},    // a transfer spectrum
        {1, 64, 7},    // the Plot_Curves table (11 + 17 + 2 + 17 + 17 = 64)
        {1, 65, 8},    // the first curve
        {1, 235, 7},   // Output_Incidence table (65 + 170)
        {1, 236, 8},   // its first row
        {2, 0, 7},     // Diffraction_Plot_Buffers table
        {3, 0, 7},     // Output_Fir_Table table
        {3, 17, 1},    // Resample_Work
        {3, 18, 1},    // Ref_Impulse
        {3, 19, 2},    // Meas_Impulse
        {3, 32, 9},    // the first input block
    };
    int (*allocators[])() = {AllocateWorkBuffers1, AllocateWorkBuffers2, AllocateWorkBuffers3};
    for (const Case& c : cases) {
        SetStoreAllocationFailure(c.failingRequest);
        EXPECT_EQ(allocators[c.allocator - 1](), c.code) << "allocator " << c.allocator << " request " << c.failingRequest;
        SetStoreAllocationFailure(-1);
        FreeWorkBuffers1();
        FreeWorkBuffers2();
        FreeWorkBuffers3();
    }
    SetStoreAllocationFailure(2);  // the first pane record
    EXPECT_EQ(AllocateWorkBuffers1(), 1);
    EXPECT_NE(pr_file, nullptr);
    EXPECT_NE(SX_Driver_Data, nullptr);
    EXPECT_EQ(Pane_Records[0], nullptr);
    EXPECT_EQ(Output_Transfer_Spectra[0], nullptr);
    EXPECT_EQ(Plot_Curves, nullptr);
    EXPECT_EQ(Output_Final_Response, nullptr);
    FreeWorkBuffers1();
    // The engine's blocks, each placed in its page, count one request each, each space of the
    // engine's arrays one: request 51 is the history's space (32 + the input blocks' space + 16
    // tails + the 2 transform tables). Its arrays are null with it, the input blocks' lie in theirs.
    SetStoreAllocationFailure(51);
    EXPECT_EQ(AllocateWorkBuffers3(), 9) << "a failed history space returns code 9";
    EXPECT_NE(Fft_W_Table, nullptr) << "request 50, the twiddle table, was obtained";
    EXPECT_EQ(Spectrum_History_Space, nullptr) << "request 51, the history's space, failed";
    EXPECT_EQ(Input_Spectrum_History[0][0], nullptr) << "the history's arrays lie in no space";
    EXPECT_NE(Input_Block_Buffers[0], nullptr) << "the input blocks lie in their space";
}

// The arrays a convolution bank streams at once (a port's eight history slots, an output's
// eight kernel partitions and its accumulator) start on cache lines of their own, each half of
// them too at B = 512, where the imaginary half starts 2 KiB into an array: within one page
// offset they would share cache sets and evict each other. So do the arrays of the input stage
// (an input block, its port's history slots and the transform's tables) and of an output's
// staging (its accumulator and overlap tail, and the tables). Every array stays 64-byte
// aligned, at every block size the arrays are laid out for.
TEST_F(StoreTest, EngineBlocksWalkedTogetherStartOnLinesOfTheirOwn) {
    ASSERT_EQ(AllocateWorkBuffers3(), 0);
    struct Group {
        std::string what;
        std::vector<const void*> blocks;
        uintptr_t span;  // offsets taken modulo this
    };
    for (int b : {512, 1024, 2048, 4096}) {
        SCOPED_TRACE("laid out for B = " + std::to_string(b));
        LayOutEngineArrays(b);
        std::vector<Group> groups;
        const void* tables[] = {Fft_W_Table, Fft_Ip_Work};
        for (int o = 0; o < Output_Port_Count; ++o) {
            for (int row = 0; row < Input_Port_Count; ++row) {
                Group mac{"multiply-accumulate of history row " + std::to_string(row) + " and output " + std::to_string(o), {}, 2048};
                for (int k = 0; k < 8; ++k) {
                    mac.blocks.push_back(Input_Spectrum_History[row][k]);
                    mac.blocks.push_back(Output_Kernel_Partitions[o][k]);
                }
                mac.blocks.push_back(Output_Block_Spectra[o]);
                groups.push_back(mac);
            }
            groups.push_back({"staging of output " + std::to_string(o), {Output_Block_Spectra[o], Output_Overlap_Tails[o], tables[0], tables[1]}, 4096});
        }
        for (int port = 0; port < Input_Port_Count; ++port) {
            Group input{"input stage of port " + std::to_string(port + 1), {Input_Block_Buffers[Input_Port_Buffer_Entry[port]], tables[0], tables[1]}, 4096};
            for (int k = 0; k < 8; ++k) input.blocks.push_back(Input_Spectrum_History[Input_Port_History_Row[port]][k]);
            groups.push_back(input);
        }
        for (const Group& group : groups) {
            std::set<uintptr_t> offsets;
            for (const void* block : group.blocks) {
                const uintptr_t address = reinterpret_cast<uintptr_t>(block);
                ASSERT_EQ(address % 64, 0u) << group.what << ": every array starts on a cache line";
                offsets.insert(address % group.span);
            }
            EXPECT_EQ(offsets.size(), group.blocks.size())
                << group.what << ": no two of its " << group.blocks.size() << " arrays start on one line of a "
                << group.span << "-byte span";
        }
    }
}

// Every block the store hands out holds its entry's size to the last byte, and no two of them
// share a byte: the tables of rows, the engine's spaces and tails (placed on lines of pages),
// every other block, and a second block (AllocateStoreBlock) for every single-block slot, all
// held at once. Every block is marked whole before any is read back, so that AddressSanitizer
// stops at a block that ends past its allocation, and a block that overlaps another reads back
// the other's marks, which name it.
namespace {

// Every 8-byte word of a block carries the block's ordinal + 1 in its upper half, so that no two
// blocks share a word (and zeroed memory is no block's), and the word's byte offset within its
// stretch of the block in the lower half, which tells where in its block a stray word was
// written. A block is marked and read back a stretch at a time: one pattern serves every stretch.
constexpr size_t Mark_Stretch = size_t(1) << 16;

struct MarkedBlock {
    std::string what;
    unsigned char* bytes;
    size_t size;
};

std::vector<uint64_t> MarksOf(size_t ordinal, size_t size) {
    std::vector<uint64_t> marks((std::min(size, Mark_Stretch) + 7) / 8);
    for (size_t word = 0; word < marks.size(); ++word) marks[word] = (uint64_t(ordinal + 1) << 32) | (word * 8);
    return marks;
}

void WriteMarks(const MarkedBlock& block, size_t ordinal) {
    const std::vector<uint64_t> marks = MarksOf(ordinal, block.size);
    for (size_t at = 0; at < block.size; at += Mark_Stretch)
        std::memcpy(block.bytes + at, marks.data(), std::min(Mark_Stretch, block.size - at));
}

// Empty when block `ordinal` holds all its marks; otherwise its first byte that does not, and
// whose mark stands there.
std::string MarksMissing(const std::vector<MarkedBlock>& blocks, size_t ordinal) {
    const MarkedBlock& block = blocks[ordinal];
    const std::vector<uint64_t> marks = MarksOf(ordinal, block.size);
    const auto* expected = reinterpret_cast<const unsigned char*>(marks.data());
    for (size_t at = 0; at < block.size; at += Mark_Stretch) {
        const size_t length = std::min(Mark_Stretch, block.size - at);
        if (std::memcmp(block.bytes + at, expected, length) == 0) continue;
        size_t byte = 0;
        while (block.bytes[at + byte] == expected[byte]) ++byte;
        const size_t word = byte / 8 * 8;
        uint64_t found = 0;
        std::memcpy(&found, block.bytes + at + word, std::min<size_t>(8, length - word));
        const uint64_t owner = (found >> 32) - 1;
        std::ostringstream text;
        text << block.what << ": byte " << at + byte << " of " << block.size << " holds ";
        if (owner < blocks.size() && owner != ordinal)
            text << "the mark of byte " << (found & 0xFFFFFFFF) + byte % 8 << " of a " << Mark_Stretch << "-byte stretch of "
                 << blocks[owner].what;
        else
            text << "no other block's mark (word 0x" << std::hex << found << ")";
        return text.str();
    }
    return {};
}

}  // namespace

TEST_F(StoreTest, EveryBlockHoldsItsWholeSizeToTheLastByte) {
    ASSERT_EQ(AllocateWorkBuffers1(), 0);
    ASSERT_EQ(AllocateWorkBuffers2(), 0);
    ASSERT_EQ(AllocateWorkBuffers3(), 0);
    struct RowTable {
        void** table;
        std::vector<void*> rows;  // put back once the marks are read, for the release
    };
    std::vector<MarkedBlock> blocks;
    std::vector<RowTable> tables;
    std::vector<void*> seconds;
    auto Add = [&](std::string what, void* bytes, size_t size) {
        blocks.push_back({std::move(what), static_cast<unsigned char*>(bytes), size});
    };
    for (int allocator = 1; allocator <= 3; ++allocator)
        for (const Store_Block_Entry& entry : StoreBlocks(allocator)) {
            const std::string name = entry.name;
            const size_t size = entry.count * entry.elementSize;
            if (entry.rows > 0) {
                void** table = static_cast<void**>(*entry.slots);
                tables.push_back({table, std::vector<void*>(table, table + entry.rows)});
                Add(name + " table of rows", table, sizeof(void*) * entry.rows);
                for (int r = 0; r < entry.rows; ++r) Add(name + " row " + std::to_string(r), table[r], size);
                continue;
            }
            for (int s = 0; s < entry.slotCount; ++s) {
                Add(name + " block " + std::to_string(s), entry.slots[s], size);
                seconds.push_back(AllocateStoreBlock(&entry.slots[s]));
                if (seconds.back())
                    Add(name + " second block " + std::to_string(s), seconds.back(), size);
                else
                    ADD_FAILURE() << name << " second block " << s << " was not obtained";
            }
        }
    for (size_t i = 0; i < blocks.size(); ++i) WriteMarks(blocks[i], i);
    std::vector<std::string> missing;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (std::string where = MarksMissing(blocks, i); !where.empty()) missing.push_back(std::move(where));
    std::string shown;
    for (size_t i = 0; i < std::min<size_t>(missing.size(), 10); ++i) shown += "\n  " + missing[i];
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << blocks.size()
                                 << " blocks do not read back their own marks:" << shown;
    for (const RowTable& t : tables) std::copy(t.rows.begin(), t.rows.end(), t.table);
    for (void* second : seconds) FreeStoreBlock(second);
}

// The table describes every record as large as its type: a reader that fills a record
// from a file, or the release, relies on nothing else.
TEST(StoreTable, RecordBlocksHoldTheirRecords) {
    struct Record {
        const void* slot;
        size_t bytes;
    };
    const Record records[] = {
        {&pr_file, sizeof(Project_Record)},         {&SX_Driver_Data, sizeof(Driver_Record)},
        {&Current_Driver_Data, sizeof(Driver_Record)}, {&Pane_Records[0], sizeof(Pane_Record)},
        {&Pref_Data, sizeof(Preferences_Record)},   {&Baffle_Data, sizeof(Baffle_Record)},
    };
    for (const Record& record : records) {
        int found = 0;
        for (int allocator = 1; allocator <= 3; ++allocator)
            for (const Store_Block_Entry& entry : StoreBlocks(allocator))
                if (entry.rows == 0 && record.slot >= static_cast<const void*>(entry.slots) &&
                    record.slot < static_cast<const void*>(entry.slots + entry.slotCount)) {
                    ++found;
                    EXPECT_EQ(entry.count * entry.elementSize, record.bytes) << entry.name;
                }
        EXPECT_EQ(found, 1);
    }
    EXPECT_TRUE(StoreBlocks(0).empty());
    EXPECT_TRUE(StoreBlocks(4).empty());
}

// A second project record taken over by a pointer swap: the release frees the current one
// (AddressSanitizer reports a leak or a double free otherwise).
TEST_F(StoreTest, SwappedRecordIsReleasedAsTheCurrentOne) {
    ASSERT_EQ(AllocateWorkBuffers1(), 0);
    Project_Record* incoming = AllocateStoreBlockLike(pr_file);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(incoming) % 64, 0u);
    reinterpret_cast<unsigned char*>(incoming)[sizeof(Project_Record) - 1] = 0x5A;
    Project_Record* previous = pr_file;
    pr_file = incoming;
    FreeStoreBlock(previous);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(pr_file)[sizeof(Project_Record) - 1], 0x5A);
    FreeWorkBuffers1();
    EXPECT_EQ(pr_file, nullptr);
}

TEST_F(StoreTest, SecondBlocksAreFilledAsTheStoreFillsThem) {
    Complex* spectrum = AllocateStoreBlockLike(Output_Transfer_Spectra[3]);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum[Transfer_Bins - 1].re, 1.0f);
    FreeStoreBlock(spectrum);
    int notInTheTable = 0;
    EXPECT_EQ(AllocateStoreBlock(&notInTheTable), nullptr);
    EXPECT_EQ(AllocateStoreBlock(&Plot_Curves), nullptr);  // a table of rows, not one block
    SetStoreAllocationFailure(0);
    EXPECT_EQ(AllocateStoreBlockLike(Baffle_Data), nullptr);
}

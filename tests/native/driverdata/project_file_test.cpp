// Project files at their real size: the checked read that takes the loaded record over and
// repairs values that are not numbers, the unpack into the pane records and working
// variables, the pack and the save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "damaged_values.h"
#include "driverdata/project_file.h"
#include "driverdata/record_validation.h"
#include "file_test_support.h"
#include "record_test_support.h"

namespace {

constexpr size_t Project_Bytes = sizeof(Project_Record);
// The file holds the record byte for byte, so this is the place of the settings both in memory and
// in the file.
constexpr size_t Tail_Offset = offsetof(Project_Record, tail);

// Blocks for the loaded record, counted so that every one can be seen given back.
int g_allocated = 0;
int g_released = 0;
// Makes the next allocations return null, as when there is no room for the loaded record.
bool g_allocationFails = false;

// The block comes back uninitialised, so what a load leaves unwritten is arbitrary. A failed
// request is not counted, which keeps the two counters equal when nothing was handed out.
Project_Record* AllocateCounted() {
    if (g_allocationFails) return nullptr;
    ++g_allocated;
    return static_cast<Project_Record*>(std::malloc(sizeof(Project_Record)));
}

void ReleaseCounted(Project_Record* record) {
    ++g_released;
    std::free(record);
}

// No place for a spare is given here, so a load that succeeds releases the record it replaces.
constexpr Project_Record_Blocks Counted_Blocks = {AllocateCounted, ReleaseCounted};

// What a load's `replacing` step saw: how often it ran, and the first pane's element count then.
int g_replacingRuns = 0;
// -1 stands for a step that never ran, since 0 is the count of a cleared pane.
int32_t g_elementsWhenReplacing = -1;
const Pane_Record* g_firstPane = nullptr;
// The step takes no arguments, so it reaches the first pane through g_firstPane, which SetUp has
// to set before a load can run it.
void NoteReplacing() {
    ++g_replacingRuns;
    g_elementsWhenReplacing = g_firstPane->Element_Count;
}

// A cheap fingerprint of a large block: a refused read must leave every byte as it was.
uint64_t Fingerprint(const void* data, size_t bytes) {
    // Reads eight bytes at a time, so the block must be aligned for that and a remainder below
    // eight bytes would be left out. The project record of 303,332,072 bytes divides evenly.
    const auto* words = static_cast<const uint64_t*>(data);
    uint64_t sum = 0;
    // The running sum goes into each step, so the order of the words counts. Xor, multiplying by
    // an odd number and adding can each be undone, so a single changed word always changes the
    // result.
    for (size_t i = 0; i < bytes / 8; ++i) sum = (sum ^ words[i]) * 0x100000001B3ull + i;
    return sum;
}

class ProjectFile : public ::testing::Test {
protected:
    // The 600 MB of records are allocated once for the suite: first touches of fresh pages
    // would cost more than the tests themselves.
    static void SetUpTestSuite() {
        // The panes are separate blocks and hold nothing defined until SetUp fills them, which it
        // does before every test.
        for (auto& pane : panes) pane = static_cast<Pane_Record*>(std::malloc(sizeof(Pane_Record)));
        suiteRecord = static_cast<Project_Record*>(std::malloc(sizeof(Project_Record)));
    }
    static void TearDownTestSuite() {
        for (auto& pane : panes) std::free(pane);
        std::free(suiteRecord);
    }

    // The records are shared by the suite, so everything a test may have changed is set again
    // here: counters, panes, FIR buffers and the current record.
    void SetUp() override {
        RecordMessageBoxes();
        g_allocated = g_released = 0;
        g_allocationFails = false;
        g_replacingRuns = 0;
        g_elementsWhenReplacing = -1;
        g_firstPane = panes[0];
        for (int k = 0; k < 9; ++k) FillPane(*panes[k], k);
        for (int o = 0; o < 16; ++o) {
            // The 1.5 is a marker: a load has to turn the front part into zeros, and a refused
            // load has to leave it alone.
            fir[o].assign(Fir_Floats, 1.5f);
            // Taken after the assign, which may move the vector's storage.
            firPointers[o] = fir[o].data();
        }
        current = suiteRecord;
        // Neither a file's zeros nor the fill of any pane uses this byte, so a slot that a save or
        // a load passes over can be recognised.
        std::memset(current->panes, 0x5A, sizeof current->panes);
        InitProjectSettings(current);
    }
    // A load may have released the record the suite began with. If the pointer were not handed on,
    // the next SetUp would write to freed memory and the end of the suite would free it a second
    // time.
    void TearDown() override {
        // A load hands the suite another record; the suite keeps whichever is current.
        suiteRecord = current;
        // Lifts the limit here as well, since a test that stops at a failed assertion would
        // otherwise pass it on to the next one.
        SetRecordReadLimit(-1);
        SetMessageBoxFunction(nullptr);
    }

    // Every field of a pane differs from the other panes' and from a cleared pane.
    static void FillPane(Pane_Record& pane, int k) {
        // Sets the padding too, so whole panes can be compared as bytes. Read as floats, bytes
        // from 0x10 to 0x18 are tiny finite numbers, which a load has no reason to repair.
        std::memset(&pane, 0x10 + k, sizeof pane);
        pane.Node_Count = 3 + k;
        pane.Wire_Count = 5 + k;
        pane.Tool_Mode = k % 2 ? 5 : 1;
        pane.Element_Count = 7 + k;
        // This entry and the next set high indexes of their tables, so a copy that stops early
        // loses them.
        pane.Element_Table[31][15] = 1000.0f + k;
        pane.Correction[31][65535] = Complex{0.25f * k, -1.0f};
        pane.Driver_Responses[0].level = 90.0f + k;
        std::snprintf(pane.Driver_Names[3], Path_Text, "Woofer %d", k);
        std::snprintf(pane.Driver_Paths[31], Path_Text, "C:\\drivers\\pane%d.WFR", k);
    }

    // Hands out the addresses of the fixture's own variables, so an unpack writes straight into
    // them. The list is matched by position, and as most entries are pointers to int, a swapped
    // pair would compile without a word.
    Project_Working_State State() {
        return {panes, firPointers, &bassMode, &bufferSize, &irOptMethod, &outputLayout, &inputsMode,
                &lpWideWindow, &sample24Bit, &captureDevice, &renderDevice, &spareDevice, &workChannel};
    }

    // The remainders keep each setting in a small range; the buffer size stays within 0 to 3, as a
    // read refuses 4. Bases 1 and 2 differ in all ten settings: the buffer size is 2 and then 3,
    // the output layout 0 and then 1. The work channel is not among them.
    void SetMoved(int base) {
        bassMode = base % 4;
        bufferSize = (base + 1) % 4;
        irOptMethod = base % 2;
        outputLayout = (base + 2) % 3;
        inputsMode = (base + 3) % 4;
        lpWideWindow = (base + 1) % 2;
        sample24Bit = base % 2;
        captureDevice = base + 4;
        renderDevice = base + 5;
        spareDevice = base + 6;
    }

    uint64_t PanesFingerprint() const {
        // Multiplying before each addition makes the order count, so two panes that changed places
        // give another sum.
        uint64_t sum = 0;
        for (const Pane_Record* pane : panes) sum = sum * 31 + Fingerprint(pane, sizeof(Pane_Record));
        return sum;
    }

    // The tail of a file, as bytes of the record.
    static Project_Settings_Tail TailOfFile(const std::string& path) {
        Project_Settings_Tail tail{};
        const auto bytes = ReadBytes(path, Tail_Offset, sizeof tail);
        // Only a non-fatal check is possible here, because a fatal one cannot leave a function
        // that returns a value. After a short read the tail stays all zero, and nothing is copied
        // from beyond the bytes.
        EXPECT_EQ(bytes.size(), sizeof tail);
        if (bytes.size() == sizeof tail) std::memcpy(&tail, bytes.data(), sizeof tail);
        return tail;
    }

    static inline Pane_Record* panes[9] = {};
    static inline Project_Record* suiteRecord = nullptr;
    Globals_Guard guard;
    Test_Folder folder;
    std::vector<float> fir[16];
    float* firPointers[16] = {};
    Project_Record* current = nullptr;
    int bassMode = 0, bufferSize = 1, irOptMethod = 0, outputLayout = 1, inputsMode = 0, lpWideWindow = 1,
        sample24Bit = 1, captureDevice = 0, renderDevice = 0, spareDevice = 0;
    // Starts away from 0, because a load sets it to 0 and a refused load must leave it as it is.
    int32_t workChannel = 3;
};

TEST_F(ProjectFile, SaveReadSaveIsByteIdentical) {
    SetMoved(1);
    Project_Settings_Tail& tail = current->tail;
    tail.SX_Sampling = 2;
    tail.System_Config = 5;
    tail.Volume_Position = 40;
    tail.SPL_Only_EQ = 1;
    tail.KZR_Gain = 0.7f;
    SetText(tail.Hotkey_Output_Texts[3], "12");
    tail.Output_Windows[15].Output_Window_Type = 9;
    tail.Output_Windows[15].Output_Window_Length = 1024;
    tail.Fifo_Preroll_Blocks = 3;
    const std::string first = folder.File("System.hif");
    const std::string second = folder.File("Again.hif");
    // The save packs the panes and the moved settings into the record before it writes, so the
    // record in memory changes as well.
    ASSERT_EQ(StoreProjectFile(nullptr, first.c_str(), *current, State()), 1);
    EXPECT_EQ(std::filesystem::file_size(first), 303332072u);
    const uint64_t savedPanes = PanesFingerprint();
    // Taken after the save, so it holds the settings that the pack has put into the tail; this is
    // what the file must bring back.
    const Project_Settings_Tail savedTail = current->tail;

    // Another design in memory: cleared panes, other variables, other live settings.
    for (Pane_Record* pane : panes) std::memset(pane, 0, sizeof(Pane_Record));
    // Moves all ten settings away from the saved ones, so that none can match later without having
    // been loaded.
    SetMoved(2);
    InitProjectSettings(current);
    ASSERT_EQ(LoadProjectFile(nullptr, first.c_str(), current, Counted_Blocks, State(), NoteReplacing), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(g_replacingRuns, 1);
    // The panes were cleared above and the file brings 7 elements for the first one, so 0 shows
    // that the step ran before the unpack.
    EXPECT_EQ(g_elementsWhenReplacing, 0) << "the caller gives up its design before the unpack";
    EXPECT_EQ(panes[0]->Element_Count, 7);
    EXPECT_EQ(g_allocated, 1);
    EXPECT_EQ(g_released, 1) << "the previous record was given back";

    EXPECT_EQ(PanesFingerprint(), savedPanes);
    EXPECT_EQ(std::memcmp(&current->tail, &savedTail, sizeof savedTail), 0);
    // The loaded settings are copied first, because the next line overwrites the same variables to
    // work out the expected ones.
    const int moved[10] = {bassMode, bufferSize, irOptMethod, outputLayout, inputsMode,
                           lpWideWindow, sample24Bit, captureDevice, renderDevice, spareDevice};
    SetMoved(1);
    const int expected[10] = {bassMode, bufferSize, irOptMethod, outputLayout, inputsMode,
                              lpWideWindow, sample24Bit, captureDevice, renderDevice, spareDevice};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(moved[i], expected[i]) << "moved setting " << i;
    for (int o = 0; o < 16; ++o) {
        EXPECT_EQ(fir[o][0], 0.0f) << "output " << o + 1;
        EXPECT_EQ(fir[o][262143], 0.0f) << "output " << o + 1;
        EXPECT_EQ(fir[o][262144], 1.5f) << "only the first 262,144 floats are cleared";
    }
    EXPECT_EQ(workChannel, 0);

    ASSERT_EQ(StoreProjectFile(nullptr, second.c_str(), *current, State()), 1);
    // Saving what was loaded has to give the same file again, which covers panes, tail and padding
    // at once.
    EXPECT_TRUE(SameFileBytes(first, second));
    EXPECT_EQ(folder.EntryCount(), 2u) << "no temporary file stays behind";
    // Each file is about 303 MB, so the tests remove theirs as soon as they are done with them.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

TEST_F(ProjectFile, UnpackCopiesEverySlotByteForByte) {
    // The slots are filled in reverse, slot 0 with pattern 8, and the panes are cleared
    // afterwards. What they hold after the unpack can then come only from the slot with the same
    // index.
    for (int k = 0; k < 9; ++k) FillPane(current->panes[k], 8 - k);
    for (Pane_Record* pane : panes) std::memset(pane, 0, sizeof(Pane_Record));
    // The expected result is 0 here, unlike the 1 of a load or save that succeeds.
    EXPECT_EQ(UnpackProject(*current, State()), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(std::memcmp(panes[k], &current->panes[k], sizeof(Pane_Record)), 0) << "pane " << k + 1;
}

// The limit of 0.1 is itself still usable: 0.0999999 is replaced and 0.1 is kept. A value that is
// not a number is neither below nor above the limit, so it needs its own case, and so does
// positive infinity, which no lower limit would catch.
TEST_F(ProjectFile, UnpackSetsAnUnusableKzrGainToOneHalf) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float loaded;
        float expected;
    } cases[] = {
        {0.05f, 0.5f},  {0.0f, 0.5f},       {-0.3f, 0.5f},  {0.0999999f, 0.5f}, {0.1f, 0.1f},
        {0.7f, 0.7f},   {1.0f, 1.0f},       {nan, 0.5f},    {inf, 0.5f},        {-inf, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        current->tail.KZR_Gain = c.loaded;
        UnpackProject(*current, State());
        // The new value is looked for in the record itself, so the unpack corrects its source as
        // well.
        EXPECT_EQ(current->tail.KZR_Gain, c.expected);
    }
}

TEST_F(ProjectFile, UnpackLeavesTheBlockLengthToItsCallers) {
    // The fixture starts with buffer size 1, bass mode 0 and method 0, so 3, 2 and 1 below can
    // only have come from the tail.
    current->tail.SX_Buffer_Size = 3;
    current->tail.Bass_Mode = 2;
    TailIrOptMethod(current->tail) = 1;
    UnpackProject(*current, State());
    EXPECT_EQ(bufferSize, 3);
    EXPECT_EQ(bassMode, 2);
    EXPECT_EQ(irOptMethod, 1);
}

TEST_F(ProjectFile, EverySaveClearsTheTwoIntRunsAndWritesTheMovedSettings) {
    SetMoved(5);
    // Both runs are filled with something other than 0, so the zeros in the file must be the work
    // of the save.
    for (auto& word : current->tail.zeroed_5308) word = -1;
    for (auto& word : current->tail.zeroed_5344) word = 77;
    const std::string path = folder.File("Zeroed.hif");
    ASSERT_EQ(StoreProjectFile(nullptr, path.c_str(), *current, State()), 1);
    // Read back from the file and not from the record, so the checks see what was really written.
    const Project_Settings_Tail tail = TailOfFile(path);
    for (int32_t word : tail.zeroed_5308) EXPECT_EQ(word, 0);
    for (int32_t word : tail.zeroed_5344) EXPECT_EQ(word, 0);
    EXPECT_EQ(tail.Bass_Mode, bassMode);
    EXPECT_EQ(tail.SX_Buffer_Size, bufferSize);
    EXPECT_EQ(TailIrOptMethod(tail), irOptMethod);
    EXPECT_EQ(tail.Output_Layout, outputLayout);
    EXPECT_EQ(tail.Inputs_Mode, inputsMode);
    EXPECT_EQ(tail.Lp_Wide_Window, lpWideWindow);
    EXPECT_EQ(tail.Sample_24Bit_Flag, sample24Bit);
    EXPECT_EQ(tail.Preferred_Capture_Device, captureDevice);
    EXPECT_EQ(tail.Preferred_Render_Device, renderDevice);
    EXPECT_EQ(tail.Spare_Device_Int, spareDevice);
    // The sixteen outputs use entries 0 to 15; the one behind them has to keep its length of 256
    // through the pack.
    EXPECT_EQ(tail.Output_Windows[16].Output_Window_Length, 256) << "window entry 16 is untouched";
    // The ninth slot begins eight panes into the file. The record held 0x5A there before the save,
    // so matching bytes must have been packed from the ninth pane.
    const auto slot8 = ReadBytes(path, 8ull * sizeof(Pane_Record), 64);
    EXPECT_EQ(std::memcmp(slot8.data(), panes[8], 64), 0);
    std::filesystem::remove(path);
}

// The checked read alone: the loaded record becomes current, texts terminated, and values
// whose handling is defined (an unknown configuration) load as they are.
TEST_F(ProjectFile, CheckedReadTakesTheLoadedRecordOver) {
    Project_Settings_Tail tail = current->tail;
    // The text fills its whole field without a terminator. The read has to end it in the last
    // byte, which leaves 2047 characters, and 19 for the hotkey text below.
    std::memset(tail.Opened_Project_Path, 'p', sizeof tail.Opened_Project_Path);
    std::memset(tail.Hotkey_Output_Texts[19], '9', sizeof tail.Hotkey_Output_Texts[19]);
    tail.System_Config = 7;
    const std::string path = folder.File("Zeros.hif");
    // Only the tail is written into the file, and everything in front of it reads as zeros. This
    // gives a project of full size with empty panes.
    MakeSparseFile(path, Project_Bytes, Tail_Offset, &tail, sizeof tail);

    // Kept only to compare addresses, since the read releases the record behind it.
    Project_Record* previous = current;
    ASSERT_EQ(ReadProjectRecord(path.c_str(), current, Counted_Blocks), Project_Read_Status::Read);
    EXPECT_NE(current, previous);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(std::strlen(current->tail.Opened_Project_Path), 2047u);
    EXPECT_EQ(std::strlen(current->tail.Hotkey_Output_Texts[19]), 19u);
    EXPECT_EQ(current->tail.System_Config, 7);
    // The record in use before had 0x5A in all its panes, so a 0 here shows that the panes came
    // from the file as well.
    EXPECT_EQ(current->panes[4].Element_Count, 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the checked read leaves the telling to its caller";
    std::filesystem::remove(path);
}

// With a place for a spare, the replaced record is kept and the next load reads into it:
// after the first load nothing is allocated or released, and a refused read keeps both.
TEST_F(ProjectFile, LoadsReadIntoTheSpareAndSwapTheRecords) {
    // Empty at first, so the first read still has to allocate a record; it then leaves the
    // replaced one here for the second read.
    Project_Record* spare = nullptr;
    const Project_Record_Blocks blocks = {AllocateCounted, ReleaseCounted, &spare};
    const std::string path = folder.File("Good.hif");
    MakeSparseFile(path, Project_Bytes, Tail_Offset, &current->tail, sizeof current->tail);
    Project_Record* const first = current;
    ASSERT_EQ(ReadProjectRecord(path.c_str(), current, blocks), Project_Read_Status::Read);
    Project_Record* const second = current;
    EXPECT_EQ(spare, first);
    ASSERT_EQ(ReadProjectRecord(path.c_str(), current, blocks), Project_Read_Status::Read);
    EXPECT_EQ(current, first);
    EXPECT_EQ(spare, second);
    EXPECT_EQ(current->panes[4].Element_Count, 0) << "the file was read into the spare";
    EXPECT_EQ(g_allocated, 1);
    EXPECT_EQ(g_released, 0);

    // The current record is given a pattern the file does not have. If the refused read went into
    // it and not into the spare, the fingerprint would change.
    std::memset(current->panes, 0x5A, sizeof current->panes);
    const uint64_t currentPrint = Fingerprint(current, Project_Bytes);
    // The read breaks off 100 bytes before the end, inside the tail, when the panes have already
    // gone into the spare.
    SetRecordReadLimit(static_cast<long long>(Project_Bytes) - 100);
    EXPECT_EQ(ReadProjectRecord(path.c_str(), current, blocks), Project_Read_Status::Not_Recognized);
    SetRecordReadLimit(-1);
    EXPECT_EQ(current, first);
    EXPECT_EQ(spare, second);
    EXPECT_EQ(Fingerprint(current, Project_Bytes), currentPrint);
    EXPECT_EQ(g_allocated, 1);
    EXPECT_EQ(g_released, 0);
    // TearDown passes on only the current record, so the test has to give back the spare itself.
    ReleaseCounted(spare);
    std::filesystem::remove(path);
}

// Every refusal: its message, the current record and the pane records as they were, the
// record allocated for the load given back.
TEST_F(ProjectFile, RefusedReadsLoseNothing) {
    const Project_Settings_Tail goodTail = current->tail;
    // Writes a project of full size whose tail differs from a good one only by the given edit, so
    // a refusal can have no other cause.
    const auto withTail = [&](const char* name, auto edit) {
        Project_Settings_Tail tail = goodTail;
        edit(tail);
        const std::string path = folder.File(name);
        MakeSparseFile(path, Project_Bytes, Tail_Offset, &tail, sizeof tail);
        return path;
    };
    const auto ofLength = [&](const char* name, unsigned long long length) {
        const std::string path = folder.File(name);
        MakeSparseFile(path, length);
        return path;
    };
    const std::string missing = folder.File("Missing.hif");
    const std::string good = withTail("Good.hif", [](Project_Settings_Tail&) {});
    const struct {
        const char* what;
        std::string path;
        long long readLimit;
        bool allocationFails;
        // The text expected in the warning: the file's path when it cannot be opened or there is
        // no room for it, and the general text when its length or contents are refused.
        std::string message;
    } cases[] = {
        {"no such file", missing, -1, false, missing},
        {"one byte short", ofLength("Short.hif", Project_Bytes - 1), -1, false, Project_Not_Recognized_Text},
        {"one byte long", ofLength("Long.hif", Project_Bytes + 1), -1, false, Project_Not_Recognized_Text},
        {"read stops in the tail", good, static_cast<long long>(Project_Bytes) - 100, false,
         Project_Not_Recognized_Text},
        {"no room for the load", good, -1, true, good},
        {"buffer size 4", withTail("Buffer.hif", [](auto& t) { t.SX_Buffer_Size = 4; }), -1, false,
         Project_Not_Recognized_Text},
        {"sampling index -1", withTail("Rate.hif", [](auto& t) { t.SX_Sampling = -1; }), -1, false,
         Project_Not_Recognized_Text},
        {"window type 10", withTail("Window.hif", [](auto& t) { t.Output_Windows[7].Output_Window_Type = 10; }), -1,
         false, Project_Not_Recognized_Text},
    };

    current->tail.KZR_Gain = 0.02f;   // an unpack would change it
    const Project_Record* before = current;
    // Both fingerprints are taken once, before the first case, and compared after the last, so a
    // change made by any of the refused loads would show.
    const uint64_t currentPrint = Fingerprint(current, Project_Bytes);
    const uint64_t panesPrint = PanesFingerprint();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecordedMessageBoxes();
        // Counted anew for each case. The sum may be 0 or 1, depending on how far the load got,
        // but each record taken has to be given back.
        g_allocated = g_released = 0;
        g_allocationFails = c.allocationFails;
        SetRecordReadLimit(c.readLimit);
        EXPECT_EQ(LoadProjectFile(nullptr, c.path.c_str(), current, Counted_Blocks, State(), NoteReplacing), 0);
        SetRecordReadLimit(-1);
        ExpectOneWarning(c.message);
        EXPECT_EQ(g_replacingRuns, 0) << "a refused file gives up nothing of the design";
        EXPECT_EQ(current, before);
        EXPECT_EQ(g_allocated, g_released);
        // A load that succeeds sets the work channel and the front of the FIR buffers to 0, so 3
        // and 1.5 show that no unpack has begun.
        EXPECT_EQ(workChannel, 3);
        EXPECT_EQ(fir[0][0], 1.5f);
    }
    g_allocationFails = false;
    EXPECT_EQ(Fingerprint(current, Project_Bytes), currentPrint);
    EXPECT_EQ(PanesFingerprint(), panesPrint);
}

// The pane values a project brings, each kind in another pane.
constexpr size_t Responses = offsetof(Pane_Record, Driver_Responses);
constexpr size_t Slot_32 = Responses + 31 * sizeof(Driver_Response);
constexpr size_t Corrections = offsetof(Pane_Record, Correction);
// The index of the last bin of the last slot. The size_t widens the product before it is
// multiplied by the size of a Complex.
constexpr size_t Last_Correction = Corrections + sizeof(Complex) * (size_t{Max_Elements} * Element_Bins - 1);
// Steps in bytes from one complex value to the next; the downward one lets a field start at its
// last bins and walk back.
constexpr long Complex_Up = sizeof(Complex), Complex_Down = -Complex_Up;
struct Pane_Field {
    int pane;
    Damaged_Field field;
};
// Behind the name come the offset of the first value and what it is repaired to, then the other
// half of the complex number with its own repaired value, and the step. A damaged half resets
// both, so the bin becomes 1 + 0i. A level has no other half, and its entry holds zeros there.
const Pane_Field Curve_Fields[] = {
    {0, {"driver response re", Responses, 1.0f, Responses + offsetof(Driver_Response, im), 0.0f, Up}},
    {1, {"driver response im, last bins of slot 32", Slot_32 + offsetof(Driver_Response, im) + Last_Used_Bin, 0.0f,
         Slot_32 + Last_Used_Bin, 1.0f, Down}},
    {8, {"driver levels of slots 32 down", Slot_32 + offsetof(Driver_Response, level), 0.0f, 0, 0.0f,
         -static_cast<long>(sizeof(Driver_Response))}},
    {4, {"correction re, last bins", Last_Correction, 1.0f, Last_Correction + 4, 0.0f, Complex_Down}},
    {2, {"correction im", Corrections + 4, 0.0f, Corrections, 1.0f, Complex_Up}},
};

// Each of the sixteen Element_Params, its loaded values in slots 1..7 (of pane 1 + p % 9),
// and the value a cleared record holds in its place.
constexpr float Cleared_Params[Element_Param_Count] = {0, 0, 100, 10000, 0, 0, 1000, 1, 0, 0, 0, 0, 1, 0, 0, 0};
// From one parameter to the same one in the next element slot, which is sixteen floats further on.
constexpr long Slot_Up = sizeof(float) * Element_Param_Count;
const std::vector<Pane_Field> Pane_Fields = [] {
    std::vector<Pane_Field> fields(std::begin(Curve_Fields), std::end(Curve_Fields));
    // The fields keep only pointers to these names, so the strings must outlive the function. The
    // array has a fixed size, which means that no string moves after its pointer was taken.
    static std::string names[Element_Param_Count];
    for (int p = 0; p < Element_Param_Count; ++p) {
        names[p] = "Element_Table [" + std::to_string(p) + "]";
        fields.push_back({p % 9, {names[p].c_str(), offsetof(Pane_Record, Element_Table) + sizeof(float) * p,
                                  Cleared_Params[p], 0, 0.0f, Slot_Up}});
    }
    return fields;
}();

// A project the program saved opens again, whatever its panes hold: finite values bit for bit,
// however large, those that are not numbers or infinite as empty data with one message
// naming the file. The checked read tells its callers how many it replaced.
TEST_F(ProjectFile, PaneValuesAreKeptOrRepairedNeverRefused) {
    const std::string path = folder.File("Damaged.hif");
    // The finite pass must load without a message. The second pass stores every kind of value, and
    // its file is the one still there for the checks at the end.
    for (const bool finiteOnly : {true, false}) {
        SCOPED_TRACE(finiteOnly ? "finite values only" : "every value");
        for (const auto& f : Pane_Fields) Damage(panes[f.pane], f.field, finiteOnly);
        // The save writes the values as they are, damaged ones included, and leaves the repair to
        // the load.
        ASSERT_EQ(StoreProjectFile(nullptr, path.c_str(), *current, State()), 1);
        // What the load must bring; other values in the panes until then.
        for (const auto& f : Pane_Fields) Damage(panes[f.pane], f.field, finiteOnly, true);
        // Taken while the panes hold just what the load should bring, before they are spoiled
        // again below.
        const uint64_t expected = PanesFingerprint();
        // The 7 in each field and the node count of -1 make sure that panes which the load did not
        // write cannot pass.
        for (const auto& f : Pane_Fields) PutFloat(panes[f.pane], f.field.offset, 7.0f);
        for (Pane_Record* pane : panes) pane->Node_Count = -1;

        ClearRecordedMessageBoxes();
        ASSERT_EQ(LoadProjectFile(nullptr, path.c_str(), current, Counted_Blocks, State()), 1);
        for (const auto& f : Pane_Fields) {
            ExpectFieldLoaded(panes[f.pane], f.field, finiteOnly);
            // The record's own slot has to show the repaired values too, and not just the pane
            // unpacked from it.
            ExpectFieldLoaded(&current->panes[f.pane], f.field, finiteOnly);
        }
        // Covers all the bytes outside the damaged fields as well, so a repair that touched a
        // neighbouring value would show.
        EXPECT_EQ(PanesFingerprint(), expected);
        if (finiteOnly) {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
            continue;
        }
        ExpectOneWarning(RepairMessage(path));
        const std::string again = folder.File("Again.hif");
        ASSERT_EQ(StoreProjectFile(nullptr, again.c_str(), *current, State()), 1);
        ClearRecordedMessageBoxes();
        ASSERT_EQ(LoadProjectFile(nullptr, again.c_str(), current, Counted_Blocks, State()), 1);
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the repaired project saved again needs no repair";
        EXPECT_EQ(PanesFingerprint(), expected);
        std::filesystem::remove(again);
        ClearRecordedMessageBoxes();
        int repaired = 0;
        // Reads the damaged file once more, which still has its values because the repaired
        // project was saved under another name.
        ASSERT_EQ(ReadProjectRecord(path.c_str(), current, Counted_Blocks, &repaired), Project_Read_Status::Read);
        EXPECT_EQ(repaired, static_cast<int>(Pane_Fields.size()) * Not_Finite_Values) << "a bin counts once";
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << "the checked read leaves the telling to its caller";
    }
    std::filesystem::remove(path);
}

// The tail's one float: a KZR_Gain that is not a number, or infinite, takes a fresh tail's
// 0.5 with the message of every repair; a finite one is kept bit for bit, but for one below
// 0.1, which the unpack raises to 0.5 without a word, as it always has.
TEST_F(ProjectFile, KzrGainIsKeptOrRepairedNeverRefused) {
    const struct {
        float loaded;
        float expected;
        bool told;
    } cases[] = {
        {Nan_Value, 0.5f, true}, {Inf_Value, 0.5f, true}, {-Inf_Value, 0.5f, true},
        {3e38f, 3e38f, false},   {0.7f, 0.7f, false},     {0.05f, 0.5f, false},
    };
    const Project_Settings_Tail goodTail = current->tail;
    const std::string path = folder.File("Kzr.hif");
    Project_Record* spare = nullptr;   // the loads take turns with two records
    const Project_Record_Blocks blocks = {AllocateCounted, ReleaseCounted, &spare};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        Project_Settings_Tail tail = goodTail;
        tail.KZR_Gain = c.loaded;
        MakeSparseFile(path, Project_Bytes, Tail_Offset, &tail, sizeof tail);
        ClearRecordedMessageBoxes();
        ASSERT_EQ(LoadProjectFile(nullptr, path.c_str(), current, blocks, State()), 1);
        // Compared as bits, so a finite gain must come back without any rounding.
        EXPECT_EQ(BitsOf(current->tail.KZR_Gain), BitsOf(c.expected));
        if (c.told)
            ExpectOneWarning(RepairMessage(path));
        else
            EXPECT_TRUE(RecordedMessageBoxes().empty());
    }
    // The loads take turns with two records; the one not in use at the end belongs to the test.
    ReleaseCounted(spare);
    std::filesystem::remove(path);
}

TEST_F(ProjectFile, AFailedSaveKeepsTheOldFile) {
    const std::string path = folder.File("Kept.hif");
    {
        FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("the previous project", old);
        std::fclose(old);
    }
    {
        // 16 << 20 is 16,777,216 bytes, far less than the 303,332,072 of a project, so the save
        // breaks off while it is still writing panes.
        File_Size_Limit limit(16 << 20);
        EXPECT_EQ(StoreProjectFile(nullptr, path.c_str(), *current, State()), 0);
    }
    ExpectOneWarning(path);
    // Up to 100 bytes are asked for and only the 20 of the old text may come back, so anything
    // added behind it would show.
    const auto kept = ReadBytes(path, 0, 100);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the previous project");
    EXPECT_EQ(folder.EntryCount(), 1u) << "the temporary file is gone";
}

}  // namespace

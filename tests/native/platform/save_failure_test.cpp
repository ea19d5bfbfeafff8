// The program's files on a disk that fails. Every save whose code is pure meets a write that
// comes short, a full disk and a replace that is refused: it shows its own message, keeps the
// previous file byte for byte and leaves nothing else in the folder, and once the disk works
// again the same save replaces the file. Every pure reader meets a read that stops half-way
// and a file one byte short: a refused file changes nothing the program held.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driverdata/driver_file.h"
#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "driverdata/trg_text.h"
#include "engine/ir_file.h"
#include "network/element_dialogs.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "player/playlist.h"
#include "shell/client_area.h"
#include "shell/preferences.h"
#include "store/store.h"

namespace {

// A folder of the test's own, removed with what it holds.
class Folder {
public:
    Folder() {
        char name[] = "/tmp/sx_save_XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~Folder() {
        for (const std::string& name : Names()) std::remove(File(name).c_str());
        rmdir(path_.c_str());
    }
    bool Made() const { return !path_.empty(); }
    std::string Dir() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return Dir() + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

// The file's first `limit` bytes, or all of them.
std::string ReadBytes(const std::string& path, size_t limit = SIZE_MAX) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        size_t got;
        while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
        std::fclose(file);
    }
    return bytes.substr(0, limit);
}

std::string BytesOf(const void* data, size_t bytes) { return std::string(static_cast<const char*>(data), bytes); }

// Every box is recorded and answered with OK.
void RecordBoxes() {
    InstallMessageBoxRecorder(Sx_Id_Ok);
    ClearRecordedMessageBoxes();
}

// The boxes shown, as "caption: text" with the flags, for one comparison that names them all.
std::vector<std::string> Boxes() {
    std::vector<std::string> shown;
    for (const Recorded_Message_Box& box : RecordedMessageBoxes())
        shown.push_back(box.caption + ": " + box.text + " (flags " + std::to_string(box.flags) + ")");
    return shown;
}

// A case of a table named by what it pairs: "Driver_ShortWrite".
template <typename Pair>
std::string CaseName(const testing::TestParamInfo<Pair>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

std::string Box(const std::string& text, unsigned flags) {
    return "SX Message: " + text + " (flags " + std::to_string(flags) + ")";
}

// ------------------------------------------------------------------------------- the saves

// One save of the program: the file it writes in `folder`, the save itself (true when it
// reports the file written) and the box it shows when it fails.
struct Saver {
    const char* name;
    const char* file;
    std::function<bool(const Folder& folder, const std::string& path)> save;
    std::function<std::string(const std::string& path)> failureBox;
};

constexpr unsigned Ok_Warning = Sx_Mb_Ok | Sx_Mb_IconWarning;

bool SavePreferencesInto(const Folder& folder, const std::string&) {
    EXPECT_EQ(AllocateWorkBuffers2(), 0);
    Client_Width = 1200;
    Client_Height = 800;
    InitPreferenceRecord(Pref_Data);
    ApplyPreferenceRecord();
    SavePreferences(folder.Dir().c_str(), nullptr);
    FreeWorkBuffers2();
    return RecordedMessageBoxes().empty();   // the save tells only of a failure
}

bool SaveDriver(const Folder&, const std::string& path) {
    auto driver = std::make_unique<Driver_Record>();
    auto spare = std::make_unique<Driver_Record>();
    InitDriverRecord(driver.get());
    Driver_Record* current = driver.get();
    Driver_Record* other = spare.get();
    Baffle_Record baffle{};
    const std::vector<Cal_Pair> mike(Bin_Axis_Size, Cal_Pair{1.0f, 2.0f}), preamp(Bin_Axis_Size);
    const Driver_File_Work work{&current, &other, &baffle, mike.data(), preamp.data(), 3, 6};
    const int written = StoreDriverFile(nullptr, path.c_str(), work);
    EXPECT_EQ(current, written ? spare.get() : driver.get()) << "a failed save keeps the record in place";
    return written == 1;
}

// The project record is 303 MB; its nine panes are packed from one pane record.
bool SaveProject(const Folder&, const std::string& path) {
    struct Free {
        void operator()(void* block) const { std::free(block); }
    };
    std::unique_ptr<Project_Record, Free> record(static_cast<Project_Record*>(std::calloc(1, sizeof(Project_Record))));
    std::unique_ptr<Pane_Record, Free> pane(static_cast<Pane_Record*>(std::calloc(1, sizeof(Pane_Record))));
    if (!record || !pane) return false;
    InitProjectSettings(record.get());
    Pane_Record* panes[Channel_Count];
    for (Pane_Record*& p : panes) p = pane.get();
    int settings[10] = {0, 1, 0, 1, 0, 1, 0, 0, 0, 0};
    int32_t channel = 2;
    const Project_Working_State state{panes,        nullptr,       &settings[0], &settings[1], &settings[2],
                                      &settings[3], &settings[4],  &settings[5], &settings[6], &settings[7],
                                      &settings[8], &settings[9],  &channel};
    return StoreProjectFile(nullptr, path.c_str(), *record, state) == 1;
}

bool SavePlaylistFile(const Folder&, const std::string& path) {
    auto record = std::make_unique<Playlist>();
    InitPlaylist(*record);
    return WritePlaylistFile(*record, nullptr, path.c_str()) == 1;
}

bool SaveTrg(const Folder&, const std::string& path) {
    std::string text;
    for (int k = 0; k < 50; ++k) AppendTrgLine(text, 10.0f * k, -0.5f * k, 3.0f * k);
    return SaveTrgText(nullptr, path.c_str(), text) == 1;
}

bool SaveImpulse(const std::string& path, int format) {
    constexpr int Block = 512;
    std::vector<float> taps(2 * 8 * Block, 0.0f);
    for (int n = 0; n < 8 * Block; ++n) taps[2 * n] = 0.5f / (1 + n);
    const Ir_File_Request request{nullptr, path.c_str(), format, taps.data(), taps.data(), Block, 0, 48000};
    return WriteIrFile(request) == 1;
}

const Saver Savers[] = {
    {"Preferences", Preferences_File_Name, SavePreferencesInto,
     [](const std::string&) { return Box("Unable To SAVE Preferences File", Ok_Warning); }},
    {"Driver", "Woofer.WFR", SaveDriver, [](const std::string& path) { return Box(path, Sx_Mb_IconWarning); }},
    {"Project", "Living Room.HIF", SaveProject, [](const std::string& path) { return Box(path, Sx_Mb_IconWarning); }},
    {"Playlist", "Evening.ply", SavePlaylistFile, [](const std::string& path) { return Box(path, Ok_Warning); }},
    {"SplPhaseText", "Woofer.TRG", SaveTrg, [](const std::string& path) { return Box(path, Ok_Warning); }},
    {"ImpulseText", "Output 3.txt",
     [](const Folder&, const std::string& path) { return SaveImpulse(path, Ir_Format_Raw_Text); },
     [](const std::string& path) { return Box(path, Ok_Warning); }},
    {"ImpulseWav", "Output 3.wav",
     [](const Folder&, const std::string& path) { return SaveImpulse(path, Ir_Format_Wav_Mono); },
     [](const std::string&) { return Box("Failed To Open WAV File", Ok_Warning); }},
};

struct Failure_Kind {
    const char* name;
    Save_Failure failure;
};
// Failures name their case by these, not by the bytes of the table's entries.
void PrintTo(const Saver& saver, std::ostream* out) { *out << saver.name; }
void PrintTo(const Failure_Kind& kind, std::ostream* out) { *out << kind.name; }
const Failure_Kind Failure_Kinds[] = {
    {"DiskWorks", Save_Failure::None},
    {"ShortWrite", Save_Failure::Short_Write},
    {"DiskFull", Save_Failure::Disk_Full},
    {"ReplaceRefused", Save_Failure::Replace_Refused},
};

class SaveFailure : public testing::TestWithParam<std::tuple<Saver, Failure_Kind>> {
protected:
    void TearDown() override {
        SetSaveFailure(Save_Failure::None);
        SetMessageBoxFunction(nullptr);
    }
};

// Without a failure the same save replaces the file, so that a failure above is the disk's.
TEST_P(SaveFailure, ShowsItsMessageKeepsThePreviousFileAndLeavesNothingElse) {
    const Saver& saver = std::get<0>(GetParam());
    const Save_Failure failure = std::get<1>(GetParam()).failure;
    Folder folder;
    ASSERT_TRUE(folder.Made());
    const std::string path = folder.File(saver.file);
    // Bytes no save of the program writes, of a length none of them has.
    std::string previous;
    for (int line = 0; line < 40; ++line)
        previous += "the previous " + std::string(saver.file) + ", line " + std::to_string(line) + "\n";
    WriteBytes(path, previous);

    RecordBoxes();
    SetSaveFailure(failure);
    const bool saved = saver.save(folder, path);
    SetSaveFailure(Save_Failure::None);
    if (failure == Save_Failure::None) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_NE(ReadBytes(path, previous.size()), previous) << "the file was not replaced";
    } else {
        EXPECT_FALSE(saved) << "the save reported the file written";
        EXPECT_EQ(Boxes(), std::vector<std::string>{saver.failureBox(path)});
        EXPECT_TRUE(ReadBytes(path) == previous) << "the previous file is not whole: " << ReadBytes(path).size() << " bytes";
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{saver.file});
}

INSTANTIATE_TEST_SUITE_P(EverySaver, SaveFailure, testing::Combine(testing::ValuesIn(Savers), testing::ValuesIn(Failure_Kinds)),
                         CaseName<SaveFailure::ParamType>);

// ----------------------------------------------------------------------------- the readers

// What one reader works on: the whole file the test writes, the read, and what the program
// holds, as bytes, before and after it.
class Read_Target {
public:
    virtual ~Read_Target() = default;
    virtual std::string WholeFile() const = 0;
    virtual bool Read(const Folder& folder, const std::string& path) = 0;   // true: the file was taken
    virtual std::string Held() const = 0;
};

class Preferences_Target : public Read_Target {
public:
    Preferences_Target() {
        EXPECT_EQ(AllocateWorkBuffers2(), 0);
        Client_Width = 1200;
        Client_Height = 800;
        InitPreferenceRecord(Pref_Data);
        ApplyPreferenceRecord();
    }
    ~Preferences_Target() override { FreeWorkBuffers2(); }
    std::string WholeFile() const override {
        auto record = std::make_unique<Preferences_Record>();
        InitPreferenceRecord(record.get());
        record->Plot_Start_Freq_Index = 2;
        std::strcpy(record->Last_Project_File, "D:\\speakers\\den.HIF");
        return BytesOf(record.get(), sizeof *record);
    }
    bool Read(const Folder& folder, const std::string&) override {
        LoadPreferences(folder.Dir().c_str());
        return RecordedMessageBoxes().empty();   // the load tells only of a refusal
    }
    std::string Held() const override {
        return BytesOf(Pref_Data, sizeof *Pref_Data) + std::to_string(Plot_Start_Freq_Index);
    }
};

class Driver_Target : public Read_Target {
public:
    Driver_Target() {
        InitDriverRecord(records_[0].get());
        std::memset(records_[1].get(), 0x5A, sizeof(Driver_Record));
        std::strcpy(records_[0]->Efficiency_Text, "70.0");
    }
    std::string WholeFile() const override {
        auto record = std::make_unique<Driver_Record>();
        InitDriverRecord(record.get());
        std::strcpy(record->Efficiency_Text, "91.5");
        for (int k = 0; k < Bin_Axis_Size; ++k) record->Lin_Spl[k] = 60.0f + 0.001f * k;
        return BytesOf(record.get(), sizeof *record);
    }
    bool Read(const Folder&, const std::string& path) override {
        const Driver_File_Work work{&current_, &spare_, &baffle_, mike_.data(), mike_.data(), 3, 6};
        return LoadDriverFile(nullptr, path.c_str(), work) == 1;
    }
    std::string Held() const override {
        return BytesOf(current_, sizeof(Driver_Record)) + BytesOf(&baffle_, sizeof baffle_);
    }

private:
    std::unique_ptr<Driver_Record> records_[2] = {std::make_unique<Driver_Record>(), std::make_unique<Driver_Record>()};
    Driver_Record* current_ = records_[0].get();
    Driver_Record* spare_ = records_[1].get();
    Baffle_Record baffle_{};
    std::vector<Cal_Pair> mike_ = std::vector<Cal_Pair>(Bin_Axis_Size);
};

// The output-port dialog's read of a driver into its element (48 kHz, buffer index 1).
class Driver_Image_Target : public Read_Target {
public:
    Driver_Image_Target() {
        response_->level = -1.0f;
        for (int bin = 0; bin < Element_Bins; ++bin) response_->re[bin] = response_->im[bin] = 2.0f;
    }
    std::string WholeFile() const override {
        auto record = std::make_unique<Driver_Record>();
        record->dr.Sampling = 1;
        record->dr.Buffer_Size = 1;
        std::strcpy(record->Efficiency_Text, "87.5");
        for (int k = 0; k < Bin_Axis_Size; ++k) record->Lin_Hbt_Re[k] = 0.5f + k;
        return BytesOf(record.get(), sizeof *record);
    }
    bool Read(const Folder&, const std::string& path) override {
        return LoadDriverImage(path.c_str(), scratch_.get(), 1, 1, *response_, nullptr) == 1;
    }
    std::string Held() const override { return BytesOf(response_.get(), sizeof(Driver_Response)); }

private:
    std::unique_ptr<Driver_Record> scratch_ = std::make_unique<Driver_Record>();
    std::unique_ptr<Driver_Response> response_ = std::make_unique<Driver_Response>();
};

class Playlist_Target : public Read_Target {
public:
    Playlist_Target() {
        InitPlaylist(*record_);
        std::strcpy(record_->Entries[0].Song_Title, "Held song.wav");
        record_->Song_Count = record_->Next_Slot = 1;
    }
    std::string WholeFile() const override {
        auto record = std::make_unique<Playlist>();
        InitPlaylist(*record);
        for (int i = 0; i < 3; ++i) std::snprintf(record->Entries[i].Song_Title, 256, "Song %d.wav", i + 1);
        record->Song_Count = record->Next_Slot = 3;
        return BytesOf(record.get(), sizeof *record);
    }
    bool Read(const Folder&, const std::string& path) override {
        return ReadPlaylistFile(*record_, nullptr, path.c_str()) == 1;
    }
    std::string Held() const override { return BytesOf(record_.get(), sizeof(Playlist)); }

private:
    std::unique_ptr<Playlist> record_ = std::make_unique<Playlist>();
};

// A microphone calibration on an axis without a bin above 1 kHz, so its levels stand as read.
class Calibration_Target : public Read_Target {
public:
    std::string WholeFile() const override {
        std::string text;
        for (int k = 0; k < 400; ++k) AppendTrgLine(text, 2.5f * k, 0.25f * k, -0.5f * k);
        return text;
    }
    bool Read(const Folder&, const std::string& path) override {
        return ReadTrgCalibrationFile(nullptr, path.c_str(), Mike_Cal_Token_Chars, axis_.data(), curve_.data()) == 1;
    }
    std::string Held() const override { return BytesOf(curve_.data(), curve_.size() * sizeof(Cal_Pair)); }

private:
    std::vector<float> axis_ = std::vector<float>(Bin_Axis_Size, 10.0f);
    std::vector<Cal_Pair> curve_ = std::vector<Cal_Pair>(Bin_Axis_Size, Cal_Pair{5.0f, 6.0f});
};

// One reader with its refusals. A file one byte short is refused where the format is known by
// its length; the preferences and playlists take what it holds and a text is whatever it holds,
// as their formats have always been read.
struct Reader {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<Read_Target>()> make;
    std::function<std::string(const std::string& path)> shortReadBox;
    std::function<std::string(const std::string& path)> shortFileBox;   // empty: the file is taken
};

template <typename T>
std::unique_ptr<Read_Target> Make() {
    return std::make_unique<T>();
}
std::string PathBox(const std::string& path) { return Box(path, Ok_Warning); }

const Reader Readers[] = {
    {"Preferences", Preferences_File_Name, Make<Preferences_Target>,
     [](const std::string&) { return Box("Unable To OPEN Preferences File", Ok_Warning); }, nullptr},
    {"Driver", "Tweeter.WFR", Make<Driver_Target>,
     [](const std::string&) { return Box(Driver_Not_Recognized_Text, Sx_Mb_IconWarning); },
     [](const std::string&) { return Box(Driver_Not_Recognized_Text, Sx_Mb_IconWarning); }},
    {"OutputPortDriver", "Midrange.WFR", Make<Driver_Image_Target>,
     [](const std::string&) { return Box(Driver_Open_Failed_Text, Ok_Warning); },
     [](const std::string&) { return Box(Driver_Image_Refused_Text, Ok_Warning); }},
    {"Playlist", "Night.ply", Make<Playlist_Target>, PathBox, nullptr},
    {"Calibration", "Mike.trg", Make<Calibration_Target>, PathBox, nullptr},
};

enum class Read_Kind { Whole, Short_Read, One_Byte_Short };
struct Read_Kind_Entry {
    const char* name;
    Read_Kind kind;
};
void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }
void PrintTo(const Read_Kind_Entry& kind, std::ostream* out) { *out << kind.name; }
const Read_Kind_Entry Read_Kinds[] = {
    {"WholeFile", Read_Kind::Whole},
    {"ShortRead", Read_Kind::Short_Read},
    {"FileOneByteShort", Read_Kind::One_Byte_Short},
};

class ReadFailure : public testing::TestWithParam<std::tuple<Reader, Read_Kind_Entry>> {
protected:
    void TearDown() override {
        SetRecordReadLimit(-1);
        SetMessageBoxFunction(nullptr);
    }
};

// The project's and the profiles' reader has the same rows in project_file_test.cpp
// (RefusedReadsLoseNothing), on a record of its full 303 MB.
TEST_P(ReadFailure, ARefusedFileChangesNothingHeld) {
    const Reader& reader = std::get<0>(GetParam());
    const Read_Kind kind = std::get<1>(GetParam()).kind;
    Folder folder;
    ASSERT_TRUE(folder.Made());
    const std::unique_ptr<Read_Target> target = reader.make();
    const std::string path = folder.File(reader.file);
    const std::string whole = target->WholeFile();
    WriteBytes(path, kind == Read_Kind::One_Byte_Short ? whole.substr(0, whole.size() - 1) : whole);
    const std::string before = target->Held();
    RecordBoxes();

    // A read that fails half-way, as a failing disk's does.
    if (kind == Read_Kind::Short_Read) SetRecordReadLimit(static_cast<long long>(whole.size() / 2));
    const bool taken = target->Read(folder, path);
    SetRecordReadLimit(-1);

    const bool refused = kind == Read_Kind::Short_Read || (kind == Read_Kind::One_Byte_Short && reader.shortFileBox);
    if (refused) {
        EXPECT_FALSE(taken);
        const std::string box = kind == Read_Kind::Short_Read ? reader.shortReadBox(path) : reader.shortFileBox(path);
        EXPECT_EQ(Boxes(), std::vector<std::string>{box});
        EXPECT_TRUE(target->Held() == before) << "what the program held changed";
    } else {
        EXPECT_TRUE(taken);
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_FALSE(target->Held() == before) << "the file was not taken";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReadFailure, testing::Combine(testing::ValuesIn(Readers), testing::ValuesIn(Read_Kinds)),
                         CaseName<ReadFailure::ParamType>);

}  // namespace

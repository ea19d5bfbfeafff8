// fuzz/write_fuzz_seeds.cpp — writes the seeds of the fuzz programs from the program's own
// writers: TRG exports, RES images, a saved playlist, the preferences, a saved driver, the
// two-way channel's pane, a packed project, and impulse and response texts in the layout the
// exports use. Each seed starts with the bytes its program reads its choices from.
// Long files are cut short: every reader here takes a short file as the start of a long one
// (the RES program lays a short input over a whole image).
//   write_fuzz_seeds <corpus folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/driver_file.h"
#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "driverdata/trg_text.h"
#include "measure/mls_files.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "player/playlist.h"
#include "shell/preferences.h"

namespace {

std::string folder;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + target + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

std::string FloatBytes(float f) { return Bytes(&f, sizeof f); }

std::vector<float> LinearAxis() {
    std::vector<float> hz(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k) hz[k] = k == 0 ? 0.01f : static_cast<float>(k * 48000.0 / 4096.0);
    return hz;
}

// The first `lines` lines of a text.
std::string FirstLines(const std::string& text, int lines) {
    size_t at = 0;
    for (int i = 0; i < lines && at != std::string::npos; ++i) at = text.find('\n', at + 1);
    return at == std::string::npos ? text : text.substr(0, at + 1);
}

std::string WithoutCr(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

void TrgSeeds() {
    const std::vector<float> hz = LinearAxis();
    std::vector<Cal_Pair> copy(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k)
        copy[k] = Cal_Pair{static_cast<float>(2.0 * std::sin(k * 0.01) - 0.5), static_cast<float>(170.0 * std::cos(k * 0.02))};
    // The reference bin above 1 kHz is line 86: keep it.
    const std::string text = FirstLines(FormatCalibrationExport(hz.data(), copy.data(), nullptr, Cal_Export_Choice::Mike), 120);
    Write("trg_calibration", "mike_export", std::string(1, '\0') + FloatBytes(85.0f) + text);
    Write("trg_calibration", "preamp_export_lf", std::string(1, '\1') + FloatBytes(-20.0f) + WithoutCr(text));

    // The converters read the same exports: frequency, level, phase.
    std::vector<float> re(Bin_Axis_Size), im(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        re[k] = static_cast<float>(1.0 / (1.0 + k * 0.001));
        im[k] = static_cast<float>(-0.3 * std::sin(k * 0.001));
    }
    const std::string spl = FirstLines(FormatSplPhaseExport(hz.data(), re.data(), im.data()), 300);
    const std::string header = "Response\r\nMeasured at 1 m, 2.83 V\r\nSmoothing 1/6 oct\r\nHz dB deg\r\n";
    auto prefix = [](int kind, int ticks, int erase, int columns, float e, float d, float s) {
        return std::string{static_cast<char>(kind), static_cast<char>(ticks), static_cast<char>(erase),
                           static_cast<char>(columns)} +
               FloatBytes(e) + FloatBytes(d) + FloatBytes(s);
    };
    Write("import_text", "imp_crlf", prefix(0, 7, 0, 3, 90.0f, 0.0f, 0.0f) + spl);
    Write("import_text", "lms_header_lf", prefix(1, 7, 4, 3, 0.0f, 0.25f, 3.0f) + WithoutCr(header + spl));
    Write("import_text", "clio_header_crlf", prefix(2, 7, 4, 3, 0.0f, 0.0f, -6.0f) + header + spl);
}

void ImpulseSeeds() {
    std::string text;
    char line[48];
    for (int n = 0; n < 200; ++n) {
        const double v = n < 3 ? 0.0 : std::exp(-0.05 * (n - 3)) * std::cos(0.7 * (n - 3));
        std::snprintf(line, sizeof line, "%d\t%.6e\r\n", n, v);
        text += line;
    }
    Write("impulse_text", "decay_two_columns", text);
    Write("impulse_text", "decay_lf", WithoutCr(text));
}

void ResSeeds() {
    for (int width : {0, 1}) {
        const int captureBytes = ResCaptureBytes(width);
        std::vector<uint8_t> capture(static_cast<size_t>(captureBytes) + 1);
        for (size_t i = 0; i + 4 <= capture.size(); i += 4) {
            const double t = static_cast<double>(i / 4);
            const int32_t v = static_cast<int32_t>(20000.0 * std::sin(t * 0.05)) * (width ? 256 : 1);
            if (width) std::memcpy(&capture[i], &v, 4);
            else {
                const int16_t left = static_cast<int16_t>(v), right = static_cast<int16_t>(-v / 2);
                std::memcpy(&capture[i], &left, 2);
                std::memcpy(&capture[i + 2], &right, 2);
            }
        }
        std::vector<uint8_t> image(static_cast<size_t>(ResFileBytes(width)));
        const int written = BuildResImage(capture.data(), width, 1, 5, image.data());
        // Size choice (two-field file of this width, page set to match), a read offset, then
        // the image's first 4 KiB and its last 28 bytes.
        std::string seed{static_cast<char>(width ? 2 | 8 : 0), '\0', '\x10'};
        seed += Bytes(image.data(), 4096);
        seed += Bytes(image.data() + written - Res_Three_Field_Extra, Res_Three_Field_Extra);
        Write("res_image", width ? "saved_24bit_head" : "saved_16bit_head", seed);
    }
}

void PlaylistSeed() {
    auto record = std::make_unique<Playlist>();
    InitPlaylist(*record);
    const Song_Format formats[2] = {{16, 2, 44100}, {24, 6, 96000}};
    const char* paths[2] = {"C:\\Music\\first song.wav", "D:\\Songs\\Live\\track two.WAV"};
    for (int i = 0; i < 2; ++i) {
        Playlist_Entry& entry = record->Entries[record->Next_Slot];
        entry.Song_File_Bytes = SongFileBytes(40000000 + i);
        FillSongEntry(entry, paths[i], entry.Song_File_Bytes, formats[i]);
        CommitAddedSong(*record);
    }
    // The two songs' entries and the start of the third, blank one.
    Write("playlist", "two_songs_head", Bytes(record.get(), 3 * sizeof(Playlist_Entry)));
}

// The preferences a fresh program saves.
void PreferencesSeed() {
    auto record = std::make_unique<Preferences_Record>();
    std::memset(record.get(), 0, sizeof *record);
    InitPreferenceRecord(record.get());
    Write("preferences", "defaults", Bytes(record.get(), sizeof *record));
    // A damaged file: every setting that goes into projects out of its range.
    record->Sample_24Bit_Flag = 2;
    record->Output_Layout = 3;
    record->Inputs_Mode = -1;
    record->Preferred_Capture_Device = -1;
    record->Preferred_Render_Device = INT32_MIN;
    record->Spare_Device_Int = INT32_MAX;
    Write("preferences", "project_settings_out_of_range", Bytes(record.get(), sizeof *record));
}

// A few KB of a record image, as a record program reads it: the index of the anchor it was
// cut at (offset 0 from there), then the bytes.
struct Record_Slice {
    const char* name;
    char anchor;
    size_t offset;
    size_t bytes;
};

template <size_t N>
void WriteSlices(const std::string& target, const char* image, const Record_Slice (&slices)[N]) {
    for (const Record_Slice& slice : slices)
        Write(target, slice.name, std::string{slice.anchor, '\0', '\0'} + Bytes(image + slice.offset, slice.bytes));
}

// A driver file as the program saves a fresh record; each seed is a few KB of it at one of the
// driver program's anchors (the anchor's index, then a 16-bit offset into it).
void DriverSeeds() {
    auto record = std::make_unique<Driver_Record>();
    std::memset(record.get(), 0, sizeof *record);
    InitDriverRecord(record.get());
    for (int k = 0; k < Bin_Axis_Size; ++k) record->Lin_Spl[k] = static_cast<float>(85.0 + 3.0 * std::sin(k * 0.001));
    auto baffle = std::make_unique<Baffle_Record>();
    std::memset(baffle.get(), 0, sizeof *baffle);
    std::vector<Cal_Pair> cal(Bin_Axis_Size, Cal_Pair{0.5f, -3.0f});
    const std::string path = folder + "/driver_file.tmp";
    Driver_Record* current = record.get();
    auto spareRecord = std::make_unique<Driver_Record>();
    Driver_Record* spare = spareRecord.get();
    const Driver_File_Work work{&current, &spare, baffle.get(), cal.data(), cal.data(), 3, 2699};
    if (!StoreDriverFile(nullptr, path.c_str(), work)) std::exit(1);
    std::vector<char> image(sizeof(Driver_Record));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(image.data(), 1, image.size(), f) != image.size()) std::exit(1);
    std::fclose(f);
    std::remove(path.c_str());
    const Record_Slice seeds[] = {
        {"texts", 0, 0, 1600},
        {"log_spl", 1, offsetof(Driver_Record, Log_Spl), 2048},
        {"lin_spl", 3, offsetof(Driver_Record, Lin_Spl), 2048},
        {"lin_hbt_re", 5, offsetof(Driver_Record, Lin_Hbt_Re), 2048},
        {"settings", 7, offsetof(Driver_Record, dr), 1024},
        {"baffle_words", 8, offsetof(Driver_Record, Snap_Mls_Texts_0), 608},
        {"mike_cal", 10, offsetof(Driver_Record, Mike_Cal_Copy), 2048},
    };
    WriteSlices("driver_file", image.data(), seeds);
}

// The two-way channel a fresh start builds, over which the pane program lays its inputs, with
// a driver on its first output; each seed is a few KB of it at one of the program's anchors
// (10, 12 and 13: that output's response, level and correction).
void PaneSeeds() {
    auto record = std::make_unique<Pane_Record>();
    Pane_Records[0] = record.get();
    ClearPaneRecord(1);
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel(1);
    int output = 0;
    while (output < Max_Elements && Work_Element_Layout[output][Layout_Kind] != Kind_Output) ++output;
    if (output == Max_Elements) std::exit(1);
    Driver_Response& driver = Element_Driver_Response[output];
    for (int bin = 0; bin < Element_Bins; ++bin) {
        driver.re[bin] = 1.0f / (1.0f + bin * 0.001f);
        driver.im[bin] = static_cast<float>(-0.3 * std::sin(bin * 0.001));
        Element_Correction[output][bin] = {1.0f + bin * 0.001f, static_cast<float>(0.3 * std::sin(bin * 0.001))};
    }
    driver.level = 3000.0f;   // a level the output dialog takes from a driver's text
    std::snprintf(Element_Driver_Names[output], Path_Text, "Woofer.WFR");
    SavePaneRecord(1);
    Pane_Records[0] = nullptr;
    const char* image = reinterpret_cast<const char*>(record.get());
    const size_t response = offsetof(Pane_Record, Driver_Responses) + output * sizeof(Driver_Response);
    const Record_Slice seeds[] = {
        {"counts_and_elements", 0, 0, 2064},
        {"layout", 4, offsetof(Pane_Record, Element_Layout), 2048},
        {"names", 8, offsetof(Pane_Record, Driver_Names), 1024},
        {"output_response", 10, response, 2048},
        {"output_level", 12, response + offsetof(Driver_Response, level), 4},
        {"output_correction", 13, offsetof(Pane_Record, Correction) + output * sizeof(Complex[Element_Bins]), 2048},
    };
    WriteSlices("pane_record", image, seeds);
}

// A fresh project as a save packs it: the tail's settings from the working variables' start-up
// values and nine cleared slots. Each seed is a piece of the tail or of slot 9.
void ProjectSeeds() {
    auto record = std::make_unique<Project_Record>();
    auto pane = std::make_unique<Pane_Record>();
    Pane_Records[0] = pane.get();
    ClearPaneRecord(1);
    Pane_Records[0] = nullptr;
    InitProjectSettings(record.get());
    std::vector<float> fir(Fir_Floats_Cleared);
    Pane_Record* panes[Channel_Count];
    float* firs[Output_Port_Count];
    for (Pane_Record*& p : panes) p = pane.get();
    for (float*& f : firs) f = fir.data();
    int spare = 0;
    int32_t channel = 0;
    const Project_Working_State state{panes, firs, &Bass_Mode, &SX_Buffer_Size, &Ir_Opt_Method, &Output_Layout,
                                      &Inputs_Mode, &Lp_Wide_Window, &Sample_24Bit_Flag, &Preferred_Capture_Device,
                                      &Preferred_Render_Device, &spare, &channel};
    PackProject(*record, state);
    const char* image = reinterpret_cast<const char*>(record.get());
    const size_t tail = offsetof(Project_Record, tail);
    const Record_Slice seeds[] = {
        {"tail_settings", 1, tail + offsetof(Project_Settings_Tail, reserved_5228), 1644},
        {"slot9_driver", 6, 8 * sizeof(Pane_Record) + offsetof(Pane_Record, Driver_Responses), 1024},
    };
    WriteSlices("project_file", image, seeds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    folder = argv[1];
    TrgSeeds();
    ImpulseSeeds();
    ResSeeds();
    PlaylistSeed();
    PreferencesSeed();
    DriverSeeds();
    PaneSeeds();
    ProjectSeeds();
    return 0;
}

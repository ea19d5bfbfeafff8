// measure/win32/measurement_files.cpp — RES files, impulse text imports, "Save IR" and the
// calibration export of the MLS page.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "driverdata/win32/trg_files.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_capture.h"
#include "measure/mls_files.h"
#include "platform/dimensions.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "player/wasapi_format.h"
#include "player/win32/wav_check.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Fills the two impulse arrays from a file the user picks, and writes the last kept capture back
// to disk. ReadMeasurementFile shows the dialog, chooses a reader by the last three letters of the
// name and returns a Saved_Run_Step telling the caller to deconvolve, only display, or stop. A RES
// image holds raw samples, so it passes through the capture buffer and channel conversion and
// still needs deconvolving. Text and WAV files already hold a response, so they get an artificial
// reference pulse and go straight to display. Opening and saving share one dialog structure and
// the same global name and title buffers.
OPENFILENAMEA Mls_File_Dialog;
char Mls_File_Name[Mls_File_Chars];
char Mls_File_Title[Mls_File_Chars];

namespace {

// Each label and each pattern ends with its own zero; the literal's implicit terminator supplies
// the second zero in a row that ends the list for the file dialog.
constexpr char Measurement_Filter[] =
    "MLS Impulse (*.RES)\0*.res\0Text Files (*.txt)\0*.txt\0WAV Files (*.wav)\0*.wav\0All Files (*.*)\0*.*\0";
constexpr int Text_Peak_Samples = 526998;
constexpr int Wav_Impulse_Start = 50;   // the imported response begins here, the reference pulse one later

void Warn(const char* text, const char* caption) {
    SxMessageBox(Frame_Window, text, caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// The whole file, or false when it cannot be opened or read whole (a file beyond `limit`
// bytes is read no further than that, so its size still tells).
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t& size, size_t limit) {
    Record_File_Reader file(path);
    if (file.Length() < 0) return false;
    size = static_cast<size_t>(file.Length());
    // Only the read is capped, not the reported size: with a limit of 4, a 10-byte file delivers 4
    // bytes and still reports 10.
    const size_t held = size < limit ? size : limit;
    // The extra zero byte terminates text for the number parser and keeps data() non-null for an
    // empty file.
    bytes.assign(held + 1, 0);
    return file.ReadAll(bytes.data(), held);
}

// Compares the last three characters only, folding A-Z in the name to lower case, so `extension`
// must be three lower-case letters: "A.RES" matches "res". A name shorter than three characters
// matches nothing.
bool EndsWith(const char* name, const char* extension) {
    const size_t length = strnlen(name, Mls_File_Chars - 1);
    if (length < 3) return false;
    for (int i = 0; i < 3; ++i) {
        char c = name[length - 3 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

void PaintMeter(float scale) {
    if (Mls_Page_Display.drawMeter) Mls_Page_Display.drawMeter(Mls_In_Peak * scale, Mls_Ref_Peak * scale);
}

float LargestMagnitude(const float* values, int count) {
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
        if (std::fabs(values[i]) > largest) largest = std::fabs(values[i]);
    return largest;
}

// Leaves the same state a live capture would: raw samples in Mls_Capture_Buffer, the rate, length
// and order set, the sequence generated and both channels converted into the impulse arrays. A
// file whose bit depth differs from the current setting is refused with a message before any of
// that state is touched.
Saved_Run_Step ReadResFile(HWND page) {
    std::vector<uint8_t> bytes;
    size_t size = 0;
    if (!ReadWholeFile(Mls_File_Name, bytes, size, Res_Max_File_Bytes)) {
        Warn(Mls_File_Name, "Unable To Open");
        return Saved_Run_Step::Deconvolve;
    }
    Res_Fields fields{};
    switch (ParseResImage(bytes.data(), size, Sample_24Bit_Flag, fields)) {
    case Res_Kind::Is_16Bit_Two_Fields: Warn("MLS  Is Set To 24bit", "SX Message"); return Saved_Run_Step::Stop;
    case Res_Kind::Is_16Bit_Three_Fields: Warn("MLS Is Set To 24bit", "SX Message"); return Saved_Run_Step::Stop;
    case Res_Kind::Is_24Bit: Warn("MLS  Is Set To 16bit", "SX Message"); return Saved_Run_Step::Stop;
    case Res_Kind::Unrecognised: return Saved_Run_Step::Deconvolve;
    case Res_Kind::Recognised: break;
    }
    if (!EnsureMlsCaptureBuffers()) return Saved_Run_Step::Stop;
    std::memcpy(Mls_Capture_Buffer, bytes.data(), static_cast<size_t>(fields.captureBytes));
    Mls_Rate_Index = fields.rateIndex;
    // Selecting an entry by message raises no selection-change notification, so the page's rate
    // handler does not run; that is why the index itself is set above.
    SendDlgItemMessageA(page, IDC_MLS_RATE, CB_SETCURSEL, Mls_Rate_Index, 0);
    Mls_Length_Index = fields.lengthIndex;
    // Index 0 stands for order 13 and index 5 for order 18, the pair the page sets when it opens.
    Mls_Order = Mls_Length_Index + 13;
    GenerateMlsSequence(Mls_Order);
    const int kept = fields.sample24Bit ? Mls_Saved_Bytes_24Bit : Mls_Saved_Bytes_16Bit;
    // SaveMeasurementFile writes from this copy, so a measurement just read can be saved again
    // under another name.
    std::memcpy(Mls_Saved_Buffer, Mls_Capture_Buffer, static_cast<size_t>(kept));

    int32_t offset = 0;
    // The delay is given in milliseconds, so its size in slots depends on the rate just taken from
    // the file. It stays 0 when delayed reading is off or no preferences are loaded.
    if (Delay_Read == 1 && Pref_Data) offset = MlsReadOffsetSlots(SamplingRateOfIndex(Mls_Rate_Index), Pref_Data->Mls_Read_Delay_Ms);
    const Mls_Capture_Peaks peaks = ConvertMlsChannels(Mls_Capture_Buffer, fields.sample24Bit, offset,
                                                       Invert_Mls_Reference, Invert_Mls_Data, Ref_Impulse, Meas_Impulse);
    Mls_Ref_Peak = peaks.reference;
    Mls_In_Peak = peaks.microphone;
    PaintMeter(fields.sample24Bit ? 1.0f / 1200.0f : 1.0f / 1000.0f);
    return Saved_Run_Step::Deconvolve;
}

Saved_Run_Step ReadTextFile() {
    std::vector<uint8_t> bytes;
    size_t size = 0;
    if (!ReadWholeFile(Mls_File_Name, bytes, size, static_cast<size_t>(1) << 30)) {
        Warn(Mls_File_Name, "Unable To Open");
        return Saved_Run_Step::Deconvolve;
    }
    // A file beyond the read's limit is parsed as far as it was read (all but the terminating 0).
    const int count = ReadImpulseNumbers(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1, Meas_Impulse,
                                         Impulse_Text_Max_Numbers);
    // A lone pulse stands in for the recorded reference. RunMls has zeroed the array beforehand,
    // so this is the largest value in it and the reference meter receives 32500 / 1000 = 32.5.
    Ref_Impulse[52] = 32500.0f;
    char text[128];
    std::snprintf(text, sizeof text, "File=%d bytes, Data=%d points", static_cast<int>(size), count - 1);
    Warn(text, "Warning !! Importing Impulse Response TXT File");
    Ref_Peak_Index = Meas_Peak_Index = 1;
    Mls_Ref_Peak = LargestMagnitude(Ref_Impulse, Text_Peak_Samples);
    Mls_In_Peak = LargestMagnitude(Meas_Impulse, Text_Peak_Samples);
    PaintMeter(1.0f / 1000.0f);
    KeepMlsDisplayCurves();
    return Saved_Run_Step::Display;
}

// An impulse response from a 24-bit WAV file into Meas_Impulse from index 50, against a single
// reference pulse at 51. Every refusal has been shown and ends the command.
Saved_Run_Step ReadWavImpulse() {
    Wav_File_Check file{};
    if (!WalkWavFile(Mls_File_Name, "Failed to open WAV file 3", file)) return Saved_Run_Step::Stop;
    const int channels = file.format.channels, bits = file.format.bitsPerSample;
    const int rate = static_cast<int>(file.format.samplesPerSec);
    char text[160];
    // Samples are unpacked as three bytes each: any other width would import noise.
    if (bits != 24) {
        std::snprintf(text, sizeof text, "Bits Per Channel = %d", bits);
        SxMessageBox(Frame_Window, text, "SX Message", Sx_Mb_Ok);
        CloseWavFile(file);
        return Saved_Run_Step::Stop;
    }
    // The new block is zeroed and has 8 spare bytes past the chunk; nothrow turns a failed
    // allocation into the null tested below instead of an exception.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(file.dataBytes) + 8]());
    if (!data) {
        SxMessageBox(Frame_Window, "Unable to Allocate 'data' chunk", "SX Message", Sx_Mb_Ok);
        CloseWavFile(file);
        return Saved_Run_Step::Stop;
    }
    const uint32_t read = ReadWavData(file, data.get(), file.dataBytes);
    // Closed as soon as the samples are in memory, so the file is not held open while the message
    // boxes below wait for an answer. The refusals above close it themselves.
    CloseWavFile(file);
    // The chunk is cut to what the file holds, so a read that brings less failed.
    if (read < file.dataBytes) {
        Warn("Failed to open WAV file 3", "SX Message");
        return Saved_Run_Step::Stop;
    }
    std::snprintf(text, sizeof text, "WAV File %d Bytes, Channels = %d, Bits Per Channel = %d, Sampling = %d ",
                  static_cast<int>(read), channels, bits, rate);
    SxMessageBox(Frame_Window, text, "SX Message", Sx_Mb_Ok);
    // Only a two-channel file raises the question; with any other channel count the flag stays
    // true.
    bool left = true;
    if (channels == 2)
        left = SxMessageBox(Frame_Window, "Importing LEFT Channel? [Press YES]\nImporting RIGHT Channel [Press NO]",
                            "SX Message", Sx_Mb_YesNo | Sx_Mb_IconWarning) == Sx_Id_Yes;
    // The capacity is reduced by the same 50 as the start, so the unpacked samples cannot run past
    // the end of Meas_Impulse.
    UnpackWavImpulse(data.get(), read, channels, left, Meas_Impulse + Wav_Impulse_Start, Impulse_Floats - Wav_Impulse_Start);
    data.reset();
    Ref_Impulse[Wav_Impulse_Start + 1] = 32000.0f;
    Ref_Peak_Index = Meas_Peak_Index = 1;
    // Bytes serve as a generous upper bound for samples: 3000 data bytes of mono hold 1000 samples
    // ending at index 1049, and 3008 entries are searched. The sum is 64-bit so that adding 8
    // cannot wrap, and it is then capped at the array length.
    const int64_t peakSamples = static_cast<int64_t>(file.dataBytes) + 8;
    const int counted = peakSamples < Impulse_Floats ? static_cast<int>(peakSamples) : Impulse_Floats;
    Mls_Ref_Peak = LargestMagnitude(Ref_Impulse, counted);
    Mls_In_Peak = LargestMagnitude(Meas_Impulse, counted);
    PaintMeter(1.0f / 1000.0f);
    KeepMlsDisplayCurves();
    return Saved_Run_Step::Display;
}

}  // namespace

// Clears the whole structure first, so no flag or pointer of an earlier open or save survives. The
// callers must then attach the name and title buffers and their own flags.
void InitMeasurementFileDialog(HWND owner) {
    std::memset(&Mls_File_Dialog, 0, sizeof Mls_File_Dialog);
    Mls_File_Dialog.lStructSize = sizeof(OPENFILENAMEA);
    Mls_File_Dialog.hwndOwner = owner;
    Mls_File_Dialog.lpstrFilter = Measurement_Filter;
    Mls_File_Dialog.nMaxFile = Mls_File_Chars;
    Mls_File_Dialog.nMaxFileTitle = Mls_File_Chars;
    Mls_File_Dialog.lpstrDefExt = "*.*";
}

bool ChooseMeasurementFile() {
    InitMeasurementFileDialog(Frame_Window);
    // The buffer still holds the last name used, which the dialog offers as its initial entry.
    Mls_File_Dialog.lpstrFile = Mls_File_Name;
    Mls_File_Dialog.lpstrFileTitle = Mls_File_Title;
    Mls_File_Dialog.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    // Hotkeys are off exactly while the modal dialog is up, so letters typed as a file name do not
    // act as commands.
    Hotkeys_Suspended = 1;
    const bool chosen = SxOpenFileDialog(&Mls_File_Dialog);
    Hotkeys_Suspended = 0;
    Mls_File_Name[Mls_File_Chars - 1] = '\0';
    return chosen;
}

Saved_Run_Step ReadMeasurementFile(HWND page) {
    const bool chosen = ChooseMeasurementFile();
    const bool res = EndsWith(Mls_File_Name, "res"), txt = EndsWith(Mls_File_Name, "txt"),
               wav = EndsWith(Mls_File_Name, "wav");
    if (!res && !txt && !wav) return Saved_Run_Step::Deconvolve;
    // After a cancel the buffer can still hold the previous file's name, so the extension alone
    // would read that file again.
    if (!chosen) {
        Engine_Running.store(0);
        return Saved_Run_Step::Stop;
    }
    if (res) return ReadResFile(page);
    if (txt) return ReadTextFile();
    return ReadWavImpulse();
}

bool WriteResFile(const char* path) {
    if (!Mls_Saved_Buffer) return false;
    std::vector<uint8_t> image(Res_Max_File_Bytes);
    const int bytes = BuildResImage(Mls_Saved_Buffer, Sample_24Bit_Flag, Mls_Rate_Index, Mls_Length_Index, image.data());
    // A byte count of zero or less counts as failure, and nothing is written to the path.
    return bytes > 0 && WriteRecordFile(path, image.data(), static_cast<size_t>(bytes));
}

void SaveMeasurementFile() {
    // Leaves without a message while a stream is busy, before a first run, or when there is no
    // kept capture to write.
    if (Engine_Running.load() != 0 || Mls_Run_Done != 1 || !Mls_Saved_Buffer) return;
    ProposeMeasurementName(Mls_File_Title, sizeof Mls_File_Title, Mls_Rate_Index);
    ProposeMeasurementName(Mls_File_Name, sizeof Mls_File_Name, Mls_Rate_Index);
    InitMeasurementFileDialog(Frame_Window);
    Mls_File_Dialog.lpstrFile = Mls_File_Name;
    Mls_File_Dialog.lpstrFileTitle = Mls_File_Title;
    Mls_File_Dialog.Flags = OFN_OVERWRITEPROMPT;
    Hotkeys_Suspended = 1;
    const bool chosen = SxSaveFileDialog(&Mls_File_Dialog);
    Hotkeys_Suspended = 0;
    if (!chosen) return;
    Mls_File_Name[Mls_File_Chars - 1] = '\0';
    if (!WriteResFile(Mls_File_Name)) Warn(Mls_File_Name, "SX Message");
}

void ExportCalibrationFile() {
    // Refuses only when both calibrations are switched on, since one export cannot tell which of
    // the two is meant; one or none passes.
    if (Mike_Cal_Use == 1 && Preamp_Cal_Use == 1) {
        Warn("Please Select Either Mike File Or Preamp File For Saving", "SX Message");
        return;
    }
    InitSplExportDialog(Frame_Window);
    ChooseCalExportFile(Frame_Window, Export_File_Path, Export_File_Title);
}

// measure/mls_store.cpp — the sequence, the playback signal, the capture conversion, the
// deconvolution and the analysis windows bound to the working store and the preferences.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/engine.h"
#include "measure/impulse_windows.h"
#include "measure/measure.h"
#include "measure/mls_capture.h"
#include "measure/mls_sequence.h"
#include "measure/mls_signal.h"
#include "platform/decimal_text.h"
#include "platform/message_box.h"
#include "player/wasapi_format.h"
#include "shell/preferences.h"

namespace {

constexpr int Mls_In_Pen = 17;    // Curve_Pens entry "MLS In"
constexpr int Mls_Ref_Pen = 18;   // Curve_Pens entry "MLS Ref"
// Room_Eq_Buffers holds the reference curves at 0 to 5 and the microphone curves at 6 to 11, so
// this count is also the offset from one half to the other.
constexpr int Room_Eq_Locations = 6;

// What differs between the two users of a capture.
struct User_Variant {
    Mls_User_Display* display;
    float* refPeak;
    float* inPeak;
    float meterScale16Bit;
    float meterScale24Bit;
    int textX;               // x of the debug texts
    int displaySamples;      // length of the kept display copies
};

// The pointers in the result refer to the global peaks and display of that user, so a write
// through refPeak or inPeak changes the stored value itself.
User_Variant VariantOf(Mls_User user) {
    if (user == Mls_User::Room_Eq)
        return {&Room_Eq_Display, &Room_Eq_Ref_Peak, &Room_Eq_In_Peak, 0.0011061946902654867f, 1.0f / 1200.0f, 600,
                3100};
    return {&Mls_Page_Display, &Mls_Ref_Peak, &Mls_In_Peak, 1.0f / 1200.0f, 1.0f / 1200.0f, 650, 2000};
}

uint32_t* SequenceBits() { return reinterpret_cast<uint32_t*>(Mls_Sequence_Bits); }

int MeasurementRate() { return SamplingRateOfIndex(Mls_Rate_Index); }

// The five fields go out in the order red, green, blue, thickness, type; both display copies pass
// them on in this layout.
void PenOf(int entry, int32_t pen[5]) {
    const Pen_Entry& p = Curve_Pens[entry];
    pen[0] = p.red;
    pen[1] = p.green;
    pen[2] = p.blue;
    pen[3] = p.thickness;
    pen[4] = p.type;
}

// Context of one deconvolution run: where its texts and copies go.
struct Run {
    Mls_User user;
    User_Variant variant;
    // Null means there is no buffer to keep the copy in; KeepReference and KeepMicrophone then
    // skip the write.
    float* refCurve;
    float* inCurve;
};

void DrawDebugText(void* context, int y, const char* text) {
    const Run& run = *static_cast<Run*>(context);
    if (run.variant.display->drawText) run.variant.display->drawText(run.variant.textX, y, text);
}

void KeepReference(void* context, const float* ref) {
    const Run& run = *static_cast<Run*>(context);
    int32_t pen[5];
    PenOf(Mls_Ref_Pen, pen);
    if (run.refCurve) WriteMlsDisplayCurve(run.refCurve, ref, run.variant.displaySamples, pen);
}

void KeepMicrophone(void* context, const float* meas) {
    const Run& run = *static_cast<Run*>(context);
    int32_t pen[5];
    PenOf(Mls_In_Pen, pen);
    if (run.inCurve) WriteMlsDisplayCurve(run.inCurve, meas, run.variant.displaySamples, pen);
}

// Room EQ gets false, after a message, when either peak index is 0. The page gets true in every
// case and only shows the numbers: peaks at 50 and 350 read as Delta 300.
bool ReportMicrophonePeak(void* context, int refPeak, int measPeak, float measValue) {
    const Run& run = *static_cast<Run*>(context);
    if (run.user == Mls_User::Room_Eq) {
        if (refPeak != 0 && measPeak != 0) return true;
        SxMessageBox(run.variant.display->messageOwner, "Please Generate Impulse Response First", "SX Message",
                     Sx_Mb_Ok | Sx_Mb_IconWarning);
        return false;
    }
    if (run.variant.display->setSplTitle) {
        char title[128];
        std::snprintf(title, sizeof title, "Ref %d,  Meas %d, IR[Meas] %.1f, Delta %d  ", refPeak, measPeak,
                      static_cast<double>(measValue), measPeak - refPeak);
        run.variant.display->setSplTitle(title);
    }
    return true;
}

}  // namespace

void GenerateMlsSequence(int order) {
    // When the build reports failure the function leaves here, so the page's title callback is not
    // called with a stale or partial text.
    if (!BuildMlsSequence(order, SequenceBits(), Mls_Input_Tags, Mls_Output_Tags, Mls_Sequence_Title,
                          sizeof Mls_Sequence_Title))
        return;
    if (Mls_Page_Display.setImpulseTitle) Mls_Page_Display.setImpulseTitle(Mls_Sequence_Title);
}

void GenerateMlsSignal(int order) {
    // The range check comes before the sequence is rebuilt, so a refused order leaves the
    // sequence, its tags and the playback buffer as they were.
    if (order < Mls_Min_Order || order > Mls_Max_Order) return;
    // The sequence must be rebuilt first: its bits and both tag arrays are inputs of the signal
    // below and have to belong to the same order.
    GenerateMlsSequence(order);
    const Mls_Signal_Settings settings{order,
                                       ReadDecimalInt(Mls_Output_Delay, sizeof Mls_Output_Delay),
                                       Mls_Output_Level,
                                       ReadDecimalFloat(Pre_Emphasis_Text, sizeof Pre_Emphasis_Text),
                                       Both_Channels,
                                       Sample_24Bit_Flag,
                                       MeasurementRate()};
    const Mls_Signal_Arrays arrays{Mls_Playback_Buffer,     SequenceBits(),          Mls_Input_Tags,
                                   Mls_Output_Tags,         Hadamard_Work,           Ref_Impulse,
                                   Output_Overlap_Tails[0], Output_Overlap_Tails[1], Output_Overlap_Tails[2],
                                   Fft_Ip_Work,             Fft_W_Table};
    WriteMlsSignal(settings, arrays);
}

int FastHadamardTransform(int n) {
    HadamardTransform(Hadamard_Work, n);
    return 1;
}

// Without a capture buffer nothing changes, not even the peaks of the previous run. Otherwise the
// two channels land in Ref_Impulse and Meas_Impulse, where DeconvolveMlsCapture takes them up, so
// this has to run before it.
void ConvertMlsCapture(Mls_User user) {
    if (Mls_Capture_Buffer == nullptr) return;
    const User_Variant v = VariantOf(user);
    const bool is24Bit = Sample_24Bit_Flag != 0;
    // The raw bytes are copied before the conversion; the sample format decides how many.
    if (Mls_Saved_Buffer)
        std::memcpy(Mls_Saved_Buffer, Mls_Capture_Buffer, is24Bit ? Mls_Saved_Bytes_24Bit : Mls_Saved_Bytes_16Bit);
    *v.refPeak = 0.0f;
    *v.inPeak = 0.0f;

    // The read delay applies to the page alone, and only with Delay_Read at 1 and preferences
    // loaded. Room EQ converts with offset 0.
    int32_t offset = 0;
    if (user == Mls_User::Page && Delay_Read == 1 && Pref_Data != nullptr)
        offset = MlsReadOffsetSlots(MeasurementRate(), Pref_Data->Mls_Read_Delay_Ms);
    const Mls_Capture_Peaks peaks = ConvertMlsChannels(Mls_Capture_Buffer, Sample_24Bit_Flag, offset,
                                                       Invert_Mls_Reference, Invert_Mls_Data, Ref_Impulse, Meas_Impulse);
    *v.refPeak = peaks.reference;
    *v.inPeak = peaks.microphone;

    // The scale turns a peak into a meter reading: at 1/1200 a peak of 600 draws 0.5, while the
    // 16-bit Room EQ scale is about 1/904, so there a peak of 904 draws 1.0. The microphone is
    // passed first, then the reference.
    const float scale = is24Bit ? v.meterScale24Bit : v.meterScale16Bit;
    if (v.display->drawMeter) v.display->drawMeter(*v.inPeak * scale, *v.refPeak * scale);
}

bool DeconvolveMlsCapture(Mls_User user, int roomEqLocation) {
    Run run{user, VariantOf(user), nullptr, nullptr};
    if (user == Mls_User::Room_Eq) {
        if (run.variant.display->showWaitCursor) run.variant.display->showWaitCursor();
        // Location 2 keeps its curves in buffers 2 and 8. With a location outside 0 to 5 the
        // deconvolution still runs, but no copies are kept.
        if (Room_Eq_Buffers && roomEqLocation >= 0 && roomEqLocation < Room_Eq_Locations) {
            run.refCurve = Room_Eq_Buffers[roomEqLocation];
            run.inCurve = Room_Eq_Buffers[Room_Eq_Locations + roomEqLocation];
        }
    } else if (Mls_Curve_Buffers) {
        run.refCurve = Mls_Curve_Buffers[20];
        run.inCurve = Mls_Curve_Buffers[21];
    }

    const Mls_Deconvolution_Settings settings{Mls_Order,          MeasurementRate(), Render_Start_Tick,
                                              Capture_Start_Tick, Ms_Per_Tick,       Wasapi_Debug_Mode};
    const Mls_Deconvolution_Arrays arrays{Ref_Impulse,   Meas_Impulse,   Main_Impulse_Window, Kernel_Shift_Buffer,
                                          Hadamard_Work, Mls_Input_Tags, Mls_Output_Tags};
    // The hooks receive the address of the local run and cast it back to Run, so they are valid
    // only until this function returns.
    const Mls_Deconvolution_Hooks hooks{&run, DrawDebugText, KeepReference, ReportMicrophonePeak, KeepMicrophone};
    const Mls_Deconvolution_Result result = DeconvolveMlsChannels(settings, arrays, hooks);
    // The lag and both peak indices are stored even when the result is false. Index 0 counts as no
    // peak, the same test ReportMicrophonePeak makes for Room EQ.
    Thread_Lag_Ms = result.lagMs;
    Ref_Peak_Index = result.refPeak;
    Meas_Peak_Index = result.measPeak;
    return result.refPeak != 0 && result.measPeak != 0;
}

void KeepMlsDisplayCurves() {
    if (!Mls_Curve_Buffers) return;
    // Entries 20 and 21 must stay the same pair that DeconvolveMlsCapture picks for the page.
    Run run{Mls_User::Page, VariantOf(Mls_User::Page), Mls_Curve_Buffers[20], Mls_Curve_Buffers[21]};
    KeepReference(&run, Ref_Impulse);
    KeepMicrophone(&run, Meas_Impulse);
}

// Can be called repeatedly: a buffer that exists keeps its contents, and a new one starts zeroed.
// If only one allocation succeeds the result is false, but that buffer stays and the next call
// tries just the other.
bool EnsureMlsCaptureBuffers() {
    for (uint8_t** buffer : {&Mls_Capture_Buffer, &Mls_Saved_Buffer})
        if (!*buffer) *buffer = new (std::nothrow) uint8_t[Mls_Capture_Bytes]();
    return Mls_Capture_Buffer && Mls_Saved_Buffer;
}

int BuildImpulseWindows() {
    // Widths and windows both depend on Mls_Order, so the windows must be rebuilt after a change
    // of order, window type or width text.
    FillImpulseWindows(Main_Impulse_Window, Meas_Impulse_Window, Mls_Window_Type,
                       ImpulseWindowWidths(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, Mls_Order), Mls_Order);
    return 0;
}

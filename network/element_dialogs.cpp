// network/element_dialogs.cpp — Done, Cancel and the driver of the three element dialogs.
#include "network/element_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "driverdata/record_validation.h"
#include "network/network.h"
#include "platform/decimal_text.h"
#include "platform/dialog_text.h"
#include "platform/float_range.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

namespace {

constexpr const char* Message_Caption = "SX Message";

void Warn(void* owner, const char* text, const char* caption = Message_Caption) {
    SxMessageBox(owner, text, caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// A text's value over the whole of its field.
float ValueOf(const char* text) { return ReadDecimalFloat(text, Number_Text_Bytes); }

// An edit's text, as far as the dialog reads it, becomes the dialog's text and gives the value.
float TakeText(char (&field)[Number_Text_Bytes], const char* typed, size_t maxChars) {
    CopyFieldText(field, typed, maxChars);
    return ValueOf(field);
}

// The first stored slot whose parameter `index` is exactly `value` gets one warning: sharing
// a port is allowed here, the network check refuses what cannot be played.
void WarnIfPortTaken(Pane_Record* const* stored, int index, float value, const char* text, void* owner) {
    for (int channel = 0; channel < Channel_Count; ++channel) {
        if (!stored[channel]) continue;
        for (int slot = 0; slot < Max_Elements; ++slot) {
            if (stored[channel]->Element_Table[slot][index] == value) {
                Warn(owner, text);
                return;
            }
        }
    }
}

bool IsWideKeele(float family) { return family == 8.0f || family == 9.0f; }
bool IsNarrowKeele(float family) { return family == 10.0f || family == 11.0f; }

// Linkwitz has no odd orders: the 6 and 18 dB slopes, low-pass and high-pass.
bool IsOddLinkwitz(float family, float slope) {
    return family == 2.0f && (slope == 0.0f || slope == 2.0f || slope == 5.0f || slope == 7.0f);
}

Element_Done SetR(Filter_Element_Dialog& dialog, float* params, float r, const char* text, void* owner) {
    params[Param_Q] = r;
    FormatField(dialog.qText, Number_Text_Bytes, "%f", params[Param_Q]);
    Warn(owner, text);
    return Element_Done::Show_R;
}

constexpr float Band_Low = 10.0f;
constexpr float Band_High = 40000.0f;

bool BandInRange(float f) { return f >= Band_Low && f <= Band_High; }

void WarnSettingMismatch(void* owner, const char* format, int file, int project, const char* caption) {
    char text[128];
    std::snprintf(text, sizeof text, format, file, project);
    Warn(owner, text, caption);
}

}  // namespace

float* CurrentElementParams() {
    if (Current_Element < 0 || Current_Element >= Max_Elements) return nullptr;
    return Work_Element_Table[Current_Element];
}

int ListEntryOf(float value, int count) {
    if (!(value >= 0.0f) || value >= static_cast<float>(count)) return -1;
    return static_cast<int>(value);
}

// --- Input port ------------------------------------------------------------------------------
void OpenInputPort(Input_Port_Dialog& dialog, const float* params) {
    FormatField(dialog.portText, Port_Chars, "%.0f", params[Param_Input_Port]);
}

Element_Done InputPortDone(Input_Port_Dialog& dialog, float* params, const char* typed, Pane_Record* const* stored,
                           void* owner) {
    char port[Port_Chars + 1];
    CopyFieldText(port, typed, Port_Chars);
    // A change behind the point is no change of port: the element keeps its value.
    if (ReadDecimalInt(port, Port_Chars) == ReadDecimalInt(dialog.portText, Port_Chars)) return Element_Done::End;
    const float value = ReadDecimalFloat(port, Port_Chars);
    params[Param_Input_Port] = value;
    WarnIfPortTaken(stored, Param_Input_Port, value, Input_Port_Taken_Text, owner);
    if (value < 1.0f || value > 9.0f) {
        Warn(owner, Input_Port_Range_Text);
        params[Param_Input_Port] = ReadDecimalFloat(dialog.portText, Port_Chars);
        return Element_Done::Restore_Port;
    }
    CopyFieldText(dialog.portText, port, Port_Chars);
    return Element_Done::End;
}

void InputPortCancel(const Input_Port_Dialog& dialog, float* params) {
    params[Param_Input_Port] = ReadDecimalFloat(dialog.portText, Port_Chars);
}

// --- Filter element --------------------------------------------------------------------------
void OpenFilterElement(Filter_Element_Dialog& dialog, const float* params) {
    dialog.family = params[Param_Family];
    dialog.slope = params[Param_Slope];
    FormatField(dialog.frequencyText, Number_Text_Bytes, "%.1f", params[Param_Frequency]);
    FormatField(dialog.gainText, Number_Text_Bytes, "%f", params[Param_Gain]);
    FormatField(dialog.qText, Number_Text_Bytes, "%f", params[Param_Q]);
}

Element_Done FilterElementDone(Filter_Element_Dialog& dialog, float* params, const Filter_Element_Typed& typed,
                               void* owner) {
    params[Param_Gain] = TakeText(dialog.gainText, typed.gain, Filter_Gain_Chars);
    if (params[Param_Gain] > 100.0f) params[Param_Gain] = 100.0f;
    params[Param_Q] = TakeText(dialog.qText, typed.q, Filter_Q_Chars);
    if (params[Param_Q] > 1000.0f) params[Param_Q] = 1000.0f;
    params[Param_Frequency] = TakeText(dialog.frequencyText, typed.frequency, Filter_Frequency_Chars);

    const float family = params[Param_Family], r = params[Param_Q];
    if (IsOddLinkwitz(family, params[Param_Slope])) {
        Warn(owner, Linkwitz_Refused_Text);
        return Element_Done::Stay;
    }
    if (IsWideKeele(family) && (r < 2.0f || r > 4.0f)) return SetR(dialog, params, 3.0f, Wide_Keele_Refused_Text, owner);
    // The stored R against the double 1.1: an R typed as 1.1 rounds to a float just above it.
    if (IsNarrowKeele(family) && (static_cast<double>(r) < 1.1 || r > 3.0f))
        return SetR(dialog, params, 2.0f, Narrow_Keele_Refused_Text, owner);
    return Element_Done::End;
}

void FilterElementCancel(const Filter_Element_Dialog& dialog, float* params) {
    params[Param_Frequency] = ValueOf(dialog.frequencyText);
    params[Param_Gain] = ValueOf(dialog.gainText);
    params[Param_Q] = ValueOf(dialog.qText);
    params[Param_Family] = dialog.family;
    params[Param_Slope] = dialog.slope;
}

// --- Output port -----------------------------------------------------------------------------
void OpenOutputPort(Output_Port_Dialog& dialog, const float* params) {
    dialog.f1 = params[Param_F1];
    dialog.f2 = params[Param_F2];
    FormatField(dialog.portText, Port_Chars, "%.0f", params[Param_Output_Port]);
    FormatField(dialog.delayText, Number_Text_Bytes, "%f", params[Param_Delay]);
    FormatField(dialog.cabsText, Opening_Cut_Chars, "%f", params[Param_Cabs_Delay]);
    FormatField(dialog.gainText, Opening_Cut_Chars, "%f", params[Param_Channel_Gain]);
}

Element_Done OutputPortFields(Output_Port_Dialog& dialog, float* params, const Output_Port_Typed& typed,
                              Pane_Record* const* stored, void* owner) {
    params[Param_Channel_Gain] = TakeText(dialog.gainText, typed.gain, Output_Gain_Chars);
    params[Param_Delay] = TakeText(dialog.delayText, typed.delay, Output_Delay_Chars);
    params[Param_Cabs_Delay] = TakeText(dialog.cabsText, typed.cabs, Output_Delay_Chars);

    char port[Port_Chars + 1];
    CopyFieldText(port, typed.port, Port_Chars);
    const float value = ReadDecimalFloat(port, Port_Chars);
    if (ReadDecimalInt(port, Port_Chars) != ReadDecimalInt(dialog.portText, Port_Chars)) {
        params[Param_Output_Port] = value;
        WarnIfPortTaken(stored, Param_Output_Port, value, Output_Port_Taken_Text, owner);
    }
    params[Param_Output_Port] = value;
    if (value < 1.0f || value > 16.0f) {
        Warn(owner, Output_Port_Range_Text);
        params[Param_Output_Port] = ReadDecimalFloat(dialog.portText, Port_Chars);
        return Element_Done::Restore_Port;
    }
    CopyFieldText(dialog.portText, port, Port_Chars);

    float& f1 = params[Param_F1];
    float& f2 = params[Param_F2];
    f1 = ReadDecimalFloat(typed.f1, Output_Band_Chars);
    f2 = ReadDecimalFloat(typed.f2, Output_Band_Chars);
    if (!BandInRange(f1) || !BandInRange(f2)) {
        // An F2 below the band means no upper edge: the band runs to the top.
        f1 = f1 < Band_Low ? Band_Low : f1 > Band_High ? Band_High : f1;
        f2 = f2 < Band_Low ? Band_High : f2 > Band_High ? Band_High : f2;
        Warn(owner, Eq_Band_Reset_Text);
        return Element_Done::Show_Band;
    }
    return Element_Done::End;
}

float CabsDelayLimit(int sampling, int bufferIndex) {
    // The CABS delay line holds a fixed number of blocks, so its reach depends on both.
    static constexpr float Limits[3][4] = {
        {44.0f, 88.0f, 176.0f, 0.0f},   // 44,100 Hz
        {41.0f, 84.0f, 168.0f, 0.0f},   // 48,000 Hz
        {0.0f, 41.0f, 84.0f, 168.0f},   // 96,000 Hz
    };
    if (sampling < 0 || sampling > 2 || bufferIndex < 0 || bufferIndex > 3) return 0.0f;
    return Limits[sampling][bufferIndex];
}

Element_Done CheckCabsDelay(const float* params, int sampling, int bufferIndex, void* owner) {
    const float limit = CabsDelayLimit(sampling, bufferIndex);
    if (limit <= 0.0f || !(params[Param_Cabs_Delay] > limit)) return Element_Done::End;
    char text[64];
    std::snprintf(text, sizeof text, "WARNING! Maximum Delay is %.1fms", static_cast<double>(limit));
    Warn(owner, text);
    return Element_Done::Stay;
}

void OutputPortCancel(const Output_Port_Dialog& dialog, float* params) {
    params[Param_F1] = dialog.f1;
    params[Param_F2] = dialog.f2;
    params[Param_Output_Port] = ReadDecimalFloat(dialog.portText, Port_Chars);
    params[Param_Delay] = ValueOf(dialog.delayText);
    params[Param_Cabs_Delay] = ValueOf(dialog.cabsText);
    params[Param_Channel_Gain] = ValueOf(dialog.gainText);
}

void InvertDriverModel(const Complex* model, Complex* correction) {
    for (int bin = 0; bin < Element_Bins; ++bin) {
        const float re = model[bin].re, im = model[bin].im;
        const float d = re * re + im * im;
        if (std::isnormal(d)) {
            correction[bin] = {re / d, -im / d};
            continue;
        }
        // Past about 1.8e19 the square leaves the float range (a correction of 0, or NaN from
        // inf/inf), and below about 1e-19 it has lost its precision: the same quotient, wide.
        // A model of exactly 0 has no reciprocal and takes the neutral correction.
        const double wideRe = re, wideIm = im, wideD = wideRe * wideRe + wideIm * wideIm;
        correction[bin] = wideD == 0.0 ? Complex{1.0f, 0.0f}
                                       : Complex{ClampToFloat(wideRe / wideD), ClampToFloat(-wideIm / wideD)};
    }
}

void ResetDriverResponse(Driver_Response& response) {
    for (int bin = 0; bin < Element_Bins; ++bin) {
        response.re[bin] = 1.0f;
        response.im[bin] = 0.0f;
    }
}

int LoadDriverImage(const char* path, Driver_Record* scratch, int sampling, int bufferIndex,
                    Driver_Response& response, void* owner) {
    Record_File_Reader file(path);
    if (!file.Opened()) {
        Warn(owner, Driver_Open_Failed_Text);
        return 0;
    }
    if (file.Length() != static_cast<long long>(sizeof(Driver_Record))) {
        Warn(owner, Driver_Image_Refused_Text);
        return 0;
    }
    if (!file.ReadAll(scratch, sizeof(Driver_Record))) {
        Warn(owner, Driver_Open_Failed_Text);
        return 0;
    }
    TerminateDriverTexts(*scratch);
    // One NaN or infinite bin would make the whole minimum-phase model, and so the correction,
    // NaN: such bins become 1 + 0j, and the rest of the driver is used.
    if (RepairDriverRecord(*scratch) != 0) TellValuesRepaired(owner, path);
    // A driver sampled otherwise does not fit the project's bins: it is refused, and the driver
    // the element had stays.
    if (scratch->dr.Sampling != sampling) {
        WarnSettingMismatch(owner, "SX_Driver_Data->dr.Sampling = %d, pr_file->SX_Sampling = %d ",
                            scratch->dr.Sampling, sampling, Driver_Sampling_Caption);
        return 0;
    }
    if (scratch->dr.Buffer_Size != bufferIndex) {
        WarnSettingMismatch(owner, "SX_Driver_Data->dr.Buffer_Size = %d, SX_Buffer_Size = %d ",
                            scratch->dr.Buffer_Size, bufferIndex, Driver_Buffer_Caption);
        return 0;
    }
    std::memcpy(response.re, scratch->Lin_Hbt_Re, sizeof response.re);
    std::memcpy(response.im, scratch->Lin_Hbt_Im, sizeof response.im);
    response.level = ReadDecimalFloat(scratch->Efficiency_Text, sizeof scratch->Efficiency_Text);
    return 1;
}

void ClearLoadedDriver(int slot) {
    if (slot < 0 || slot >= Max_Elements) return;
    ResetDriverResponse(Element_Driver_Response[slot]);
    for (int bin = 0; bin < Element_Bins; ++bin) Element_Correction[slot][bin] = {1.0f, 0.0f};
    if (Complex_Scratch)
        for (int bin = 0; bin < Element_Bins; ++bin) Complex_Scratch[bin] = {1.0f, 0.0f};
    CopyFieldText(Element_Driver_Names[slot], No_Driver_Name, Path_Text);
    CopyFieldText(Element_Driver_Paths[slot], "", Path_Text);
    CopyFieldText(Driver_Browse_Path, "", Path_Text);
}

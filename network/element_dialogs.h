// network/element_dialogs.h — what the input-port, filter-element and output-port dialogs do
// with the texts typed into them: the opening texts, Done, Cancel, the output's correction,
// Clear Loaded Driver and the reading of a chosen driver file. Pure: no <windows.h>; every
// message goes through the message-box seam, owned by `owner` (the dialog).
//
// Each function works on one element's Element_Params (`params`, 16 floats). The dialogs
// scan the stored networks (`stored`, the nine Pane_Records, null entries skipped), never the
// Work_Network, so the channel being edited takes part as it was before the dialog opened.
#pragma once

#include <cstddef>

#include "driverdata/driver_record.h"
#include "driverdata/pane_record.h"
#include "platform/dimensions.h"

// Longest texts the dialogs read from their edits, in characters.
constexpr size_t Port_Chars = 4;
constexpr size_t Filter_Gain_Chars = 7;
constexpr size_t Filter_Q_Chars = 7;
constexpr size_t Filter_Frequency_Chars = 9;
constexpr size_t Output_Gain_Chars = 19;
constexpr size_t Output_Delay_Chars = 9;
constexpr size_t Output_Band_Chars = 11;
constexpr size_t Output_Path_Chars = 2046;
constexpr size_t Opening_Cut_Chars = 9;   // the output's gain and CABS texts as first shown

// A text that holds "%f" of any float (46 characters) and every read above.
constexpr size_t Number_Text_Bytes = 64;

// Centimetres of sound per millisecond, for the delay distances.
constexpr double Cm_Per_Ms = 34.4;

constexpr const char* Input_Port_Taken_Text = "WARNING! This INPUT Port Number Is Already Allocated";
constexpr const char* Input_Port_Range_Text =
    "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR";
constexpr const char* Linkwitz_Refused_Text = "Option NOT Applicable To Linkwitz Filters";
constexpr const char* Wide_Keele_Refused_Text =
    "Option NOT Applicable To Wide Keele Filters <2.0 - 4.0>, Setting R = 3.0";
constexpr const char* Narrow_Keele_Refused_Text =
    "Option NOT Applicable To Narrow Keele Filters <1.1 -- 3.0>, Setting R = 2.0";
constexpr const char* Output_Port_Taken_Text = "WARNING! This OUTPUT Port Number Is Already Allocated";
constexpr const char* Output_Port_Range_Text = "OUTPUT Port Is Out Of Range (1.....16)";
constexpr const char* Eq_Band_Reset_Text = "EQ Band Is Out Of Range, And Is Being Reset To: 10....40000Hz";
constexpr const char* Driver_Open_Failed_Text = "Unable to Open This Driver File";
constexpr const char* Driver_Image_Refused_Text = "This File Is Not Recognized As SX9 File";
constexpr const char* Driver_Sampling_Caption = "This File Was Sampled at Different Frequency";
constexpr const char* Driver_Buffer_Caption = "This File Has Different Buffer Size";
constexpr const char* No_Driver_Name = "No File Loaded";

// How a Done ended: the dialog ends with IDOK, or stays open and the procedure puts back
// into its edit what the step left to be shown.
enum class Element_Done {
    End,
    Stay,           // nothing to put back
    Restore_Port,   // the port text of the dialog into edit 1020
    Show_R,         // the filter's Q/R text into edit 1517
    Show_Band,      // F1 and F2 of the element, "%.2f", into edits 1602 and 1603
};

// The Element_Params of the Work_Network's slot Current_Element; nullptr when no slot is.
float* CurrentElementParams();

// The list entry a stored float picks: its whole part when it is one of `count` entries,
// else -1 (no entry).
int ListEntryOf(float value, int count);

// --- Input port ------------------------------------------------------------------------------
struct Input_Port_Dialog {
    char portText[Port_Chars + 1];   // [0] "%.0f" as shown at opening, then as last accepted
};

void OpenInputPort(Input_Port_Dialog& dialog, const float* params);
// `typed`: the text of edit 1020.
Element_Done InputPortDone(Input_Port_Dialog& dialog, float* params, const char* typed,
                           Pane_Record* const* stored, void* owner);
void InputPortCancel(const Input_Port_Dialog& dialog, float* params);

// --- Filter element --------------------------------------------------------------------------
struct Filter_Element_Dialog {
    float family;   // [4] at opening, bit for bit
    float slope;    // [5] at opening
    char frequencyText[Number_Text_Bytes];
    char gainText[Number_Text_Bytes];
    char qText[Number_Text_Bytes];
};

struct Filter_Element_Typed {
    const char* gain;        // edit 1515
    const char* q;           // edit 1517
    const char* frequency;   // edit 1506
};

void OpenFilterElement(Filter_Element_Dialog& dialog, const float* params);
Element_Done FilterElementDone(Filter_Element_Dialog& dialog, float* params, const Filter_Element_Typed& typed,
                               void* owner);
void FilterElementCancel(const Filter_Element_Dialog& dialog, float* params);

// --- Output port -----------------------------------------------------------------------------
struct Output_Port_Dialog {
    float f1;   // [2] at opening, bit for bit
    float f2;   // [3] at opening
    char portText[Port_Chars + 1];
    char delayText[Number_Text_Bytes];   // channel delay
    char cabsText[Number_Text_Bytes];    // CABS delay
    char gainText[Number_Text_Bytes];
};

struct Output_Port_Typed {
    const char* gain;    // edit 1615
    const char* delay;   // edit 1518
    const char* cabs;    // edit 1516
    const char* port;    // edit 1020
    const char* f1;      // edit 1602
    const char* f2;      // edit 1603
};

void OpenOutputPort(Output_Port_Dialog& dialog, const float* params);
// Done up to the correction: End means the correction and the delay limit come next.
Element_Done OutputPortFields(Output_Port_Dialog& dialog, float* params, const Output_Port_Typed& typed,
                              Pane_Record* const* stored, void* owner);
// The last step of Done: the CABS delay [9] against the limit of the project's sampling index
// (0..2) and buffer-size index (0..3).
Element_Done CheckCabsDelay(const float* params, int sampling, int bufferIndex, void* owner);
// The limit in ms; 0 where the combination has none.
float CabsDelayLimit(int sampling, int bufferIndex);
void OutputPortCancel(const Output_Port_Dialog& dialog, float* params);

// The correction 1 / H over Element_Bins bins, in single precision as the solver multiplies it;
// where the square of |H| leaves the float range, worked out wide and kept finite.
void InvertDriverModel(const Complex* model, Complex* correction);

// A driver response of 1 + 0j in every bin; its level stays.
void ResetDriverResponse(Driver_Response& response);

// Reads the driver file at `path` whole into `scratch` (SX_Driver_Data), replaces its values
// that are not numbers or infinite by empty data (telling the user once, with the path) and,
// when it was sampled as the project is (`sampling`, `bufferIndex`), takes its first
// Element_Bins linear bins and its level into `response`. A refused file, one of another
// sampling or buffer size too, leaves the response as it was. Returns 1 when taken.
int LoadDriverImage(const char* path, Driver_Record* scratch, int sampling, int bufferIndex,
                    Driver_Response& response, void* owner);

// The element slot's driver and correction become 1 + 0j, so do the first Element_Bins bins of
// Complex_Scratch; its name "No File Loaded", its path and Driver_Browse_Path empty.
void ClearLoadedDriver(int slot);

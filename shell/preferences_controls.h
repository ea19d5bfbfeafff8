// shell/preferences_controls.h — the System-Wide Preferences window as data and as actions:
// its controls in creation order, what it paints, which boxes it checks, what each control
// does to the settings, and the sampling-rate and block-size changes that rebuild the bin
// axis and clear every design result. Pure: the window (preferences_window.cpp) reads its
// controls and hands their values in.
#pragma once

#include <cstdint>

#include "platform/dimensions.h"
#include "shell/pen_editor.h"

// Control ids besides the pen editor's (shell/pen_editor.h).
enum Preference_Control_Id {
    Inputs_1_2_Box = 10001,
    Inputs_1_12_Box = 10002,
    Inputs_1_8_Box = 10003,
    Inputs_1_6_Box = 10004,
    Invert_Mls_Data_Box = 10023,
    Invert_Mls_Reference_Box = 10024,
    Outputs_8_Box = 10025,
    Outputs_8_Spdif_Box = 10026,
    Outputs_16_Box = 10027,
    Mls_Output_Delay_Edit = 10028,
    Capture_Device_List_Id = 10029,
    Render_Device_List_Id = 10030,
    Wasapi_Debug_Box = 10035,
    Autostart_Box = 10048,
    Player_Mode_Box = 10050,
    Output_Queue_List = 10051,
    Buffer_Size_List = 10052,
    Bass_Standard_Box = 10056,
    Bass_Kzr_Input_Box = 10057,
    Bass_Summed_Box = 10058,
    Bass_Kzr_Output_Box = 10059,
    Render_Timing_Box = 10062,
    Capture_Timing_Box = 10063,
    Mls_16_Bit_Box = 10064,
    Mls_24_Bit_Box = 10065,
    Sampling_List = 10120,
};

enum class Preference_Control_Kind { Scroll_Bar, List_Box, Check_Box, Edit_Box };

// One control of the window. List boxes with fixed rows carry them; the endpoint lists are
// filled from the endpoint names. An edit box names its text: Hotkey_Output_Texts[hotkey],
// or Mls_Output_Delay when hotkey is -1, read up to maxChars characters.
struct Preference_Control {
    int id;
    Preference_Control_Kind kind;
    const char* text;
    int x, y, width, height;
    const char* const* rows;
    int rowCount;
    int hotkey;
    int maxChars;
};

constexpr int Preference_Control_Count = 63;
extern const Preference_Control Preference_Controls[Preference_Control_Count];
// The entry of `id`, or nullptr.
const Preference_Control* FindPreferenceControl(int id);

constexpr int Endpoint_List_Rows = 100;
constexpr int Hotkey_Chars_Read = 7;
constexpr int Mls_Delay_Chars_Read = 9;

// The edit boxes in the order the repaint walks the focus through them.
constexpr int Preference_Focus_Walk[] = {10028, 10054, 10055, 10152, 10154, 10153, 10155,
                                         10060, 10061, 10158, 10159, 10160, 10042, 10043};

// What the window paints besides its controls. Colours are 0x00BBGGRR.
struct Painted_Frame {
    int left, top, right, bottom;   // corners rounded by 10 x 10
};
struct Painted_Text {
    int x, y;
    const char* text;
    uint32_t colour;
};
enum class Stroke_Pen { Azure_5, Green_5, Magenta_5, Purple_5 };
struct Painted_Stroke {
    int y;   // from x 540 to 560
    Stroke_Pen pen;
};
extern const Painted_Frame Preference_Frames[5];
extern const Painted_Text Preference_Texts[33];
extern const Painted_Stroke Preference_Strokes[11];

// The pens' rows in this window: entry 0 at y 300.
constexpr Pen_Row_Layout Preference_Pen_Rows{0, 300};
// Where Edit_Pen's red, green and blue are written ("%d     ").
constexpr int Preference_Colour_Text_X = 325;
constexpr int Preference_Colour_Text_Y[3] = {190, 210, 230};

// The sampling-rate and block-size changes, on explicit targets. The settings sit on a floor
// below the bin axis, so its builders come in as well.
struct Rate_Block_Targets {
    int32_t* sxSampling;        // the project's SX_Sampling
    int* sxBufferSize;          // SX_Buffer_Size
    int32_t* driverSampling;    // Sampling of the current driver's settings
    int32_t* driverBufferSize;  // Buffer_Size of the current driver's settings
    int* blockFrames;           // B
    int* blockPadStart;         // 2B
    int* fftFloatCount;         // 4B
    float* binHz;               // Bin_Axis_Size entries
    float* const* firTables;    // [Output_Port_Count]
    float* const* curves;       // [Plot_Curve_Count], Curve_Floats each
    Complex* const* transfer;   // [Output_Port_Count], the designed filters
    Complex* const* phaseReference;  // [Output_Port_Count]
    int (*blockFramesOf)(int sxBufferSize);                           // BlockFramesOf
    int (*buildBinFrequency)(float* binHz, int sxSampling, int blockFrames);   // BuildBinFrequency
};
constexpr int Fir_Floats_Cleared_By_Block_Size = 524288;
constexpr int Spectrum_Bins_Cleared = 65536;
constexpr float Cleared_Phase_Reference = 1e-7f;

enum class Rate_Block_Setting { Sampling, Block_Size };
// Takes `row` of the sampling or block-size list as the new setting, for the project and the
// current driver alike. A block size of rows 0..3 sets B, 2B and 4B (another row leaves
// them). Then the bin axis is rebuilt for the project's rate and B (left as it is when
// either is out of range), every curve record is zeroed and each output's spectra cleared;
// a block size also clears the filters' impulse tables.
void ChangeRateOrBlockSize(const Rate_Block_Targets& targets, Rate_Block_Setting setting, int row);

// Every setting the window edits.
struct Preference_Targets {
    int* inputsMode;
    int* outputLayout;
    int* invertMlsData;
    int* invertMlsReference;
    char* mlsOutputDelay;             // 11 bytes
    int* preferredCaptureDevice;
    int* preferredRenderDevice;
    int* wasapiDebugMode;
    int32_t* autostart;
    int32_t* playerMode;
    int32_t* fifoPrerollBlocks;
    int* bassMode;
    int32_t* renderTiming;            // Render_Waits_First_Block
    int32_t* captureTiming;           // Capture_Waits_Render_Ready
    int* sample24BitFlag;
    char* hotkeyTexts;                // the project's Hotkey_Output_Texts, rows of hotkeyTextBytes
    int hotkeyTextBytes;
    int* selectFlags;                 // Pen_Count
    Pen_Entry* pens;                  // Pen_Count
    Pen_Entry* editPen;
    Rate_Block_Targets rateBlock;
};

struct Check_State {
    int id;
    bool checked;
};

// What one control's notification changed in the boxes.
struct Preference_Checks {
    Check_State boxes[Pen_Count];
    int count = 0;
};

// The action of control `id`: `focusedRow` is a list's focused row, `typedText` an edit box's
// text (only its first 7 or 9 characters are kept). Ids without an action change nothing.
Preference_Checks ActOnPreferenceControl(const Preference_Targets& targets, int id, int focusedRow,
                                         const char* typedText);

// The check states a repaint sets: every settings box checked or not, and the box of each
// selected pen checked (the others are left as they are). Returns the number written.
constexpr int Preference_Check_State_Count = 20 + Pen_Count;
int PreferenceCheckStates(const Preference_Targets& targets, Check_State out[Preference_Check_State_Count]);

// The endpoint list's row for a preferred device: -1 (no row) outside the list.
inline int EndpointRowOf(int preferred) { return preferred >= 0 && preferred < Endpoint_List_Rows ? preferred : -1; }
// How many rows of an endpoint list take a listed name; the rest show empty texts.
inline int NamedEndpointRows(int endpointCount) {
    return endpointCount < 0 ? 0 : endpointCount > Endpoint_List_Rows ? Endpoint_List_Rows : endpointCount;
}

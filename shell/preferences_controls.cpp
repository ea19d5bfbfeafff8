// shell/preferences_controls.cpp — the System-Wide Preferences window's tables and actions.
#include "shell/preferences_controls.h"

#include <algorithm>
#include <cstring>

#include "platform/dialog_text.h"

namespace {

using Kind = Preference_Control_Kind;

// The position of a row is what gets stored as the setting, never its text, so reordering these
// rows would change the meaning of stored settings: "48000" is sampling 1 because it is the second
// row.
const char* const Sampling_Rows[3] = {"44100", "48000", "96000"};
// Rows 0..3 are the block sizes that set B, 2B and 4B. The focused row's number goes to
// blockFramesOf, so the order here has to agree with that function.
const char* const Block_Size_Rows[4] = {"512 samples", "1024 samples", "2048 samples", "4096 samples"};
// The row number is stored unchanged in fifoPrerollBlocks, so row n has to read as n buffers.
const char* const Queue_Rows[5] = {"No Buffers", "1 Buffer", "2 Buffers", "3 Buffers", "4 Buffers"};

// The three zeros at the end (no rows, hotkey 0, no characters) are fillers. A hotkey of 0 is a
// real text row for an edit box, but ActOnPreferenceControl looks at that field only when the kind
// is Edit_Box.
constexpr Preference_Control Bar(int id, int y) { return {id, Kind::Scroll_Bar, "", 60, y, 255, 14, nullptr, 0, 0, 0}; }
constexpr Preference_Control Box(int id, const char* text, int x, int y, int w, int h) {
    return {id, Kind::Check_Box, text, x, y, w, h, nullptr, 0, 0, 0};
}
constexpr Preference_Control List(int id, int x, int y, int w, int h, const char* const* rows, int count) {
    return {id, Kind::List_Box, "", x, y, w, h, rows, count, 0, 0};
}
constexpr Preference_Control Hotkey(int id, int x, int y, int hotkey) {
    return {id, Kind::Edit_Box, "", x, y, 30, 20, nullptr, 0, hotkey, Hotkey_Chars_Read};
}
// Entries step by 20 pixels without a gap: entry 14 sits at y 580, entry 15 at 600 and entry 18 at
// 660. Preference_Pen_Rows also puts entry 0 at y 300, so the two have to move together.
constexpr Preference_Control PenBox(int entry) {
    const int y = entry < 15 ? 300 + 20 * entry : 600 + 20 * (entry - 15);
    return {Pen_Check_Box_Ids[entry], Kind::Check_Box, Pen_Labels[entry], 10, y, 200, 20, nullptr, 0, 0, 0};
}

// Whether box `id` shows `value` among the boxes first.. of a one-of-several choice.
Check_State OneOf(int id, int value, int firstId) { return {id, value == id - firstId}; }

// A click on an on/off box: a setting that counts as set becomes 0 and the box unchecked,
// any other becomes 1 and the box checked.
Check_State Toggle(int id, int32_t& setting, bool countedSet) {
    setting = countedSet ? 0 : 1;
    return {id, !countedSet};
}

// The invert boxes keep 1 (as measured) or -1 (inverted); the box shows -1.
Check_State ToggleInvert(int id, int32_t& setting) {
    // Any value other than 1 becomes 1, so after one click the setting is 1 or -1 whatever was
    // loaded. A stored 0 shows unchecked, turns into 1 and stays unchecked; the next click gives
    // -1 and checks the box.
    const bool invert = setting == 1;
    setting = invert ? -1 : 1;
    return {id, invert};
}

}  // namespace

// The order is the creation order, and the number of entries has to equal
// Preference_Control_Count: with fewer, the rest of the array would be zero-filled controls with
// id 0. The hotkey numbers are rows of the project's hotkey texts and do not follow the screen
// order; row 7 has no edit box here.
const Preference_Control Preference_Controls[Preference_Control_Count] = {
    Bar(Pen_Red_Bar_Id, 190),
    Bar(Pen_Green_Bar_Id, 210),
    Bar(Pen_Blue_Bar_Id, 230),
    List(Pen_Thickness_List_Id, 80, 255, 100, 40, Pen_Thickness_Items, 4),
    List(Pen_Type_List_Id, 220, 255, 90, 40, Pen_Type_Items, 3),
    PenBox(0), PenBox(1), PenBox(2), PenBox(3), PenBox(4), PenBox(5), PenBox(6), PenBox(7),
    PenBox(8), PenBox(9), PenBox(10), PenBox(11), PenBox(12), PenBox(13), PenBox(14),
    PenBox(15), PenBox(16), PenBox(17), PenBox(18),
    Box(Invert_Mls_Data_Box, "Invert MLS Data Channel", 630, 165, 200, 25),
    Box(Invert_Mls_Reference_Box, "Invert MLS Reference Channel", 630, 190, 220, 25),
    Box(Inputs_1_2_Box, "Inputs 1-2", 630, 265, 85, 15),
    Box(Inputs_1_12_Box, "Inputs 1-12", 630, 290, 92, 15),
    Box(Inputs_1_8_Box, "Inputs 1-8", 630, 315, 85, 15),
    Box(Inputs_1_6_Box, "Inputs 1-6", 630, 340, 85, 15),
    Box(Outputs_8_Box, "8 Outputs", 730, 265, 80, 15),
    Box(Outputs_16_Box, "16 Outputs", 730, 290, 90, 15),
    Box(Outputs_8_Spdif_Box, "8 + SPDIF", 730, 315, 90, 15),
    Box(Bass_Standard_Box, "Standard", 830, 265, 90, 15),
    Box(Bass_Kzr_Input_Box, "KZR Input", 830, 290, 107, 15),
    Box(Bass_Summed_Box, "Summed L+R", 830, 315, 107, 15),
    Box(Bass_Kzr_Output_Box, "KZR Output", 560, 530, 100, 15),
    Box(Autostart_Box, "AUTOSTART", 420, 165, 100, 15),
    Box(Player_Mode_Box, "Player Mode", 420, 190, 105, 15),
    Box(Wasapi_Debug_Box, "WASAPI De-Bug Mode", 420, 215, 165, 15),
    Box(Render_Timing_Box, "Render Timing", 630, 390, 120, 15),
    Box(Capture_Timing_Box, "Capture Timing", 630, 415, 120, 15),
    {Mls_Output_Delay_Edit, Kind::Edit_Box, "", 850, 220, 50, 20, nullptr, 0, -1, Mls_Delay_Chars_Read},
    List(Capture_Device_List_Id, 10, 40, 300, 120, nullptr, 0),
    List(Render_Device_List_Id, 320, 40, 300, 120, nullptr, 0),
    Hotkey(10054, 500, 550, 10),
    Hotkey(10055, 500, 572, 11),
    Hotkey(10060, 500, 594, 12),
    Hotkey(10061, 500, 616, 13),
    Hotkey(10152, 500, 300, 0),
    Hotkey(10154, 500, 322, 1),
    Hotkey(10153, 500, 344, 2),
    Hotkey(10155, 500, 366, 3),
    Hotkey(10158, 500, 435, 4),
    Hotkey(10159, 500, 457, 5),
    Hotkey(10160, 500, 479, 6),
    Hotkey(10042, 580, 550, 8),
    Hotkey(10043, 580, 572, 9),
    Box(Mls_16_Bit_Box, "16 Bit MLS", 650, 115, 120, 15),
    Box(Mls_24_Bit_Box, "24 Bit MLS", 650, 135, 120, 15),
    List(Sampling_List, 650, 40, 105, 70, Sampling_Rows, 3),
    List(Buffer_Size_List, 770, 40, 105, 70, Block_Size_Rows, 4),
    List(Output_Queue_List, 770, 410, 110, 70, Queue_Rows, 5),
};

// These are corner coordinates, not sizes: the first frame is 895 wide and 156 high. A control
// moved in Preference_Controls does not take its frame along.
const Painted_Frame Preference_Frames[5] = {
    {5, 2, 900, 158}, {5, 160, 400, 690}, {405, 260, 570, 390}, {405, 395, 570, 505}, {405, 510, 665, 642},
};

namespace {
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Azure = 0xFF8000;     // RGB(0, 128, 255)
constexpr uint32_t Green = 0x008000;     // RGB(0, 128, 0)
constexpr uint32_t Magenta = 0xD100D1;   // RGB(209, 0, 209)
}  // namespace

// Labels are tied to their controls by coordinates alone. "Output 3" at y 300 belongs to the edit
// box at y 300, and each "+" at x 570 stands before the second edit box of the Sub 1 and Sub 2
// rows.
const Painted_Text Preference_Texts[33] = {
    {10, 5, "Audio Devices", Black},
    {10, 19, "Preferred Input WASAPI Device", Black},
    {320, 19, "Preferred Output WASAPI Device 1", Black},
    {630, 220, "Delay MLS Output By [samples]", Black},
    {770, 390, "Output Queue", Black},
    {10, 165, "Graph Colour Scheme", Black},
    {10, 190, "Red", Black},
    {10, 210, "Green", Black},
    {10, 230, "Blue", Black},
    {10, 250, "Thickness", Black},
    {185, 250, "Type", Black},
    {315, 280, "Thick / Type", Black},
    {410, 265, "REAR LOUDSPEAKERS", Black},
    {410, 280, "[Left / Right Arrows]", Azure},
    {410, 300, "Output 3", Black},
    {410, 322, "Output 4", Black},
    {410, 344, "Output 5", Black},
    {410, 366, "Output 6", Black},
    {410, 400, "TWEETERS", Black},
    {410, 415, "[Home / End]", Green},
    {410, 435, "Tweeter 1", Black},
    {410, 457, "Tweeter 2", Black},
    {410, 479, "Tweeter 3", Black},
    {410, 515, "SUBWOOFERS", Black},
    {410, 530, "[Insert / Delete]", Magenta},
    {410, 550, "Sub 1", Black},
    {410, 572, "Sub 2", Black},
    {410, 594, "Sub 3 CABS", Black},
    {410, 616, "Sub 4 CABS", Black},
    {570, 550, "+", Black},
    {570, 572, "+", Black},
    {650, 20, "Sampling [Hz]", Black},
    {770, 20, "Buffer Size", Black},
};

// Each stroke lies 8 pixels below the top of the hotkey edit box in its row, just to the right of
// it: the box at y 300 gives 308, the one at y 616 gives 624. Moving a box means moving its stroke
// too.
const Painted_Stroke Preference_Strokes[11] = {
    {308, Stroke_Pen::Azure_5},   {330, Stroke_Pen::Azure_5},   {352, Stroke_Pen::Azure_5},
    {374, Stroke_Pen::Azure_5},   {443, Stroke_Pen::Green_5},   {465, Stroke_Pen::Green_5},
    {487, Stroke_Pen::Green_5},   {558, Stroke_Pen::Magenta_5}, {580, Stroke_Pen::Magenta_5},
    {602, Stroke_Pen::Purple_5},  {624, Stroke_Pen::Purple_5},
};

const Preference_Control* FindPreferenceControl(int id) {
    for (const Preference_Control& control : Preference_Controls)
        if (control.id == id) return &control;
    return nullptr;
}

// The row is not compared with the current setting, so choosing the row already in force also
// rebuilds the axis and clears the design results.
void ChangeRateOrBlockSize(const Rate_Block_Targets& t, Rate_Block_Setting setting, int row) {
    if (setting == Rate_Block_Setting::Block_Size) {
        *t.sxBufferSize = row;
        *t.driverBufferSize = row;
        // The row has been stored by now, even if blockFramesOf answers 0 for it; in that case the
        // three sizes keep their earlier values. With 1024 frames they become 1024, 2048 and 4096.
        if (const int frames = t.blockFramesOf(row); frames != 0) {
            *t.blockFrames = frames;
            *t.blockPadStart = 2 * frames;
            *t.fftFloatCount = 4 * frames;
        }
    } else {
        *t.sxSampling = row;
        *t.driverSampling = row;
    }
    // This has to follow the assignments above, because it reads the new rate and the new B
    // through the same targets. Run earlier, it would build the axis for the old setting.
    t.buildBinFrequency(t.binHz, *t.sxSampling, *t.blockFrames);
    // A change of sampling rate leaves the impulse tables as they are, while the curves and
    // spectra below are cleared for both settings.
    if (setting == Rate_Block_Setting::Block_Size)
        for (int port = 0; port < Output_Port_Count; ++port)
            std::fill_n(t.firTables[port], Fir_Floats_Cleared_By_Block_Size, 0.0f);
    for (int curve = 0; curve < Plot_Curve_Count; ++curve) std::fill_n(t.curves[curve], Curve_Floats, 0.0f);
    for (int port = 0; port < Output_Port_Count; ++port) {
        std::fill_n(t.transfer[port], Spectrum_Bins_Cleared, Complex{0.0f, 0.0f});
        // Unlike the transfer spectra, the phase reference is not cleared to zero but to a tiny
        // positive real value.
        std::fill_n(t.phaseReference[port], Spectrum_Bins_Cleared, Complex{Cleared_Phase_Reference, 0.0f});
    }
}

// The kind of control decides the path: edit boxes are found through the table, pen boxes through
// their entry number, and the rest through the switch. The result holds just the boxes the caller
// has to redraw, so edit boxes and lists return a count of 0. A pen click is the largest case and
// fills all Pen_Count places.
Preference_Checks ActOnPreferenceControl(const Preference_Targets& t, int id, int focusedRow, const char* typedText) {
    Preference_Checks result;
    auto check = [&result](int boxId, bool checked) { result.boxes[result.count++] = {boxId, checked}; };
    auto oneOf = [&](int& setting, int value, std::initializer_list<int> boxes, int chosen) {
        setting = value;
        for (int box : boxes) check(box, box == chosen);
    };
    const Preference_Control* control = FindPreferenceControl(id);
    if (control && control->kind == Kind::Edit_Box) {
        // The size comes from the global array Mls_Output_Delay, since sizeof on the pointer in
        // the targets would give the size of a pointer. The hotkey texts have no such array here,
        // so their row length arrives as hotkeyTextBytes and also gives the offset: hotkey 4
        // starts at 4 * hotkeyTextBytes.
        if (control->hotkey < 0)
            CopyFieldText(t.mlsOutputDelay, sizeof Mls_Output_Delay, typedText, Mls_Delay_Chars_Read);
        else
            CopyFieldText(t.hotkeyTexts + control->hotkey * t.hotkeyTextBytes, static_cast<size_t>(t.hotkeyTextBytes),
                          typedText, Hotkey_Chars_Read);
        return result;
    }
    if (const int entry = PenEntryOfCheckBox(id); entry >= 0) {
        SelectSinglePen(t.selectFlags, entry);
        // All pen boxes are reported, not just the clicked one, because the previously selected
        // ones must be unchecked. PreferenceCheckStates would not do that, as it lists selected
        // pens only.
        for (int k = 0; k < Pen_Count; ++k) check(Pen_Check_Box_Ids[k], k == entry);
        return result;
    }
    // Not initialised, so a case has to either assign it and break, or return. Breaking without an
    // assignment would report a garbage box.
    Check_State box;
    switch (id) {
    case Inputs_1_2_Box:
    case Inputs_1_12_Box:
    case Inputs_1_8_Box:
    case Inputs_1_6_Box:
        // The subtraction relies on the four ids being consecutive and in the order of the
        // setting's values: 10003 - 10001 gives 2, inputs 1-8.
        oneOf(*t.inputsMode, id - Inputs_1_2_Box, {Inputs_1_2_Box, Inputs_1_12_Box, Inputs_1_8_Box, Inputs_1_6_Box}, id);
        return result;
    case Outputs_8_Box:
    case Outputs_16_Box:
    case Outputs_8_Spdif_Box: {
        // The ids do not follow the stored values here: 16 outputs is id 10027 but layout 1, and 8
        // + SPDIF is id 10026 but layout 2. Subtracting the first id would swap the two.
        const int layout = id == Outputs_8_Box ? 0 : id == Outputs_16_Box ? 1 : 2;
        oneOf(*t.outputLayout, layout, {Outputs_8_Box, Outputs_16_Box, Outputs_8_Spdif_Box}, id);
        return result;
    }
    case Bass_Standard_Box:
    case Bass_Kzr_Input_Box:
    case Bass_Summed_Box:
    case Bass_Kzr_Output_Box:
        oneOf(*t.bassMode, id - Bass_Standard_Box,
              {Bass_Standard_Box, Bass_Kzr_Input_Box, Bass_Summed_Box, Bass_Kzr_Output_Box}, id);
        return result;
    case Mls_16_Bit_Box:
    case Mls_24_Bit_Box:
        oneOf(*t.sample24BitFlag, id - Mls_16_Bit_Box, {Mls_16_Bit_Box, Mls_24_Bit_Box}, id);
        return result;
    case Invert_Mls_Data_Box: box = ToggleInvert(id, *t.invertMlsData); break;
    case Invert_Mls_Reference_Box: box = ToggleInvert(id, *t.invertMlsReference); break;
    // Autostart counts as set only at 1, so a stored 2 shows checked and its first click
    // makes it 1; the others count any value but 0.
    case Wasapi_Debug_Box: box = Toggle(id, *t.wasapiDebugMode, *t.wasapiDebugMode == 1); break;
    case Autostart_Box: box = Toggle(id, *t.autostart, *t.autostart == 1); break;
    case Player_Mode_Box: box = Toggle(id, *t.playerMode, *t.playerMode != 0); break;
    case Render_Timing_Box: box = Toggle(id, *t.renderTiming, *t.renderTiming != 0); break;
    case Capture_Timing_Box: box = Toggle(id, *t.captureTiming, *t.captureTiming != 0); break;
    case Capture_Device_List_Id: *t.preferredCaptureDevice = focusedRow; return result;
    case Render_Device_List_Id: *t.preferredRenderDevice = focusedRow; return result;
    case Output_Queue_List: *t.fifoPrerollBlocks = focusedRow; return result;
    case Buffer_Size_List: ChangeRateOrBlockSize(t.rateBlock, Rate_Block_Setting::Block_Size, focusedRow); return result;
    case Sampling_List: ChangeRateOrBlockSize(t.rateBlock, Rate_Block_Setting::Sampling, focusedRow); return result;
    case Pen_Thickness_List_Id:
        // The zero-based row is handed on unconverted, although Pen_Entry counts thickness and
        // type from 1.
        SetSelectedPenStyle(*t.editPen, t.selectFlags, t.pens, Pen_Style_Field::Thickness, focusedRow);
        return result;
    case Pen_Type_List_Id:
        SetSelectedPenStyle(*t.editPen, t.selectFlags, t.pens, Pen_Style_Field::Type, focusedRow);
        return result;
    // The colour scroll bars also end up here, having no case of their own, and change nothing.
    default: return result;
    }
    check(box.id, box.checked);
    return result;
}

// The settings boxes always take 20 entries and the selected pens up to Pen_Count more, so `out`
// needs the full 39 places. With one pen selected the result is 21. A new settings box must also
// raise Preference_Check_State_Count.
int PreferenceCheckStates(const Preference_Targets& t, Check_State out[Preference_Check_State_Count]) {
    int n = 0;
    out[n++] = {Invert_Mls_Data_Box, *t.invertMlsData == -1};
    out[n++] = {Invert_Mls_Reference_Box, *t.invertMlsReference == -1};
    // A layout outside 0..2 leaves all three boxes unchecked; the input and bass groups behave the
    // same way outside 0..3.
    out[n++] = {Outputs_8_Box, *t.outputLayout == 0};
    out[n++] = {Outputs_16_Box, *t.outputLayout == 1};
    out[n++] = {Outputs_8_Spdif_Box, *t.outputLayout == 2};
    out[n++] = {Wasapi_Debug_Box, *t.wasapiDebugMode == 1};
    for (int id = Inputs_1_2_Box; id <= Inputs_1_6_Box; ++id) out[n++] = OneOf(id, *t.inputsMode, Inputs_1_2_Box);
    out[n++] = {Autostart_Box, *t.autostart != 0};
    out[n++] = {Player_Mode_Box, *t.playerMode != 0};
    for (int id = Bass_Standard_Box; id <= Bass_Kzr_Output_Box; ++id) out[n++] = OneOf(id, *t.bassMode, Bass_Standard_Box);
    out[n++] = {Render_Timing_Box, *t.renderTiming != 0};
    out[n++] = {Capture_Timing_Box, *t.captureTiming != 0};
    // Any value but 0 counts as 24 bit, so exactly one of these two boxes is checked whatever the
    // setting holds.
    out[n++] = {Mls_16_Bit_Box, *t.sample24BitFlag == 0};
    out[n++] = {Mls_24_Bit_Box, *t.sample24BitFlag != 0};
    for (int k = 0; k < Pen_Count; ++k)
        if (t.selectFlags[k] == 1) out[n++] = {Pen_Check_Box_Ids[k], true};
    return n;
}

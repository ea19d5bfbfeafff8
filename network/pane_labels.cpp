// network/pane_labels.cpp — titles, raster, labels, node numbers and node parameters of a
// pane, from its record.
#include "network/pane_labels.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "network/network.h"
#include "network/output_node.h"

namespace {

// Turns a Pane_Record into lists a painter can draw: the title, the raster limits, the labels of
// an element and the node numbers. ElementLabels picks a helper by the element's kind, and the
// helpers append through a Label_List, which formats each text and places it relative to the
// element's terminal 1. The record is only read, except by WritePaneNodeParams, which stores node
// numbers in its parameter table. No state is kept between calls; results go into arrays the
// caller owns.
constexpr Label_Colour Output_Port_Colour = {164, 0, 0};
constexpr Label_Colour Input_Port_Colour = {0, 164, 0};
constexpr Label_Colour Name_Colour = {128, 0, 0};       // names, phase, "By-Passed", "RoomEQ"
constexpr Label_Colour Output_Value_Colour = {0, 128, 0};
constexpr Label_Colour Filter_Value_Colour = {0, 0, 128};

constexpr int Glyph_Limit_X = 1000;   // elements parked at or beyond it are not drawn
// One byte less than a label's text buffer, so the longest name still leaves room for the
// terminator.
constexpr int Name_Bytes = Path_Text - 1;

// A stored parameter as the whole number 0..count-1 it names, or -1: a fraction, NaN or a
// value outside the table names nothing.
int WholeIndex(float value, int count) {
    // Both comparisons are false for NaN, so it is turned away here. The range is settled before
    // the cast, since converting an out-of-range float to int is undefined. With a count of 12,
    // 11.0 gives 11, 12.0 fails here and 11.5 fails the next test.
    if (!(value >= 0.0f && value < static_cast<float>(count))) return -1;
    if (value != std::floor(value)) return -1;
    return static_cast<int>(value);
}

// Appends to the caller's array, which must have room for Max_Element_Labels entries. A new list
// starts again at entry 0.
class Label_List {
public:
    Label_List(Pane_Label* labels, int32_t x1, int32_t y1) : labels_(labels), x1_(x1), y1_(y1) {}

    // The attribute's indices count the implicit this as argument 1, which makes format the sixth.
    void Add(Label_Font font, Label_Colour colour, int dx, int dy, const char* format, ...)
        __attribute__((format(printf, 6, 7))) {
        // Further labels are dropped silently. An output element uses all 11 entries, so another
        // label there needs a larger Max_Element_Labels.
        if (count_ >= Max_Element_Labels) return;
        Pane_Label& label = labels_[count_++];
        va_list args;
        va_start(args, format);
        std::vsnprintf(label.text, sizeof label.text, format, args);
        va_end(args);
        label.font = font;
        label.colour = colour;
        // The sum is made in 64 bits because a stored coordinate near the int32_t limit would
        // overflow before GdiCoordinate sees it.
        label.x = GdiCoordinate(static_cast<int64_t>(x1_) + dx);
        label.y = GdiCoordinate(static_cast<int64_t>(y1_) + dy);
    }

    int Count() const { return count_; }

private:
    Pane_Label* labels_;
    int32_t x1_, y1_;
    int count_ = 0;
};

void OutputLabels(const float* p, const char* driverName, Label_List& list) {
    // The length is measured within a bound and handed to "%.*s" as its precision, so a name
    // without a terminator is not read past its field.
    const int nameLength = static_cast<int>(strnlen(driverName, Name_Bytes));
    list.Add(Label_Font::Title, Output_Port_Colour, 15, 8, "Out%.0f", p[Param_Output_Port]);
    list.Add(Label_Font::Small, Name_Colour, 5, 30, "%.*s", nameLength, driverName);
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 40, "%s",
             p[Param_Include] == 1.0f ? "OK To Plot" : "Do NOT Plot");
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 50, "F1: %.1f Hz", p[Param_F1]);
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 60, "F2: %.1f Hz", p[Param_F2]);
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 70, "Del:");
    // The value is a label of its own, so it starts at a fixed offset of 35 whatever the width of
    // the caption.
    list.Add(Label_Font::Label, Output_Value_Colour, 35, 70, "%.3f ms", p[Param_Delay]);
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 90, "Gain: %.1f dB", p[Param_Channel_Gain]);
    list.Add(Label_Font::Label, Output_Value_Colour, 15, 100, "CABS:");
    list.Add(Label_Font::Label, Output_Value_Colour, 45, 100, "%.3f ms", p[Param_Cabs_Delay]);
    list.Add(Label_Font::Label, Name_Colour, 15, 80, "%s", p[Param_Polarity] == 1.0f ? "IN Phase" : "OUT of Phase");
}

// The family decides which parameters are shown and under which captions: 0 to 2 slope and Fo, 3
// Q, gain and Fo, 4 to 7 gain and Fc, 8 to 11 R and Fc. A family that names nothing yields no
// labels at all.
void FilterLabels(const float* p, Label_List& list) {
    const int family = WholeIndex(p[Param_Family], 12);
    if (family < 0) return;
    list.Add(Label_Font::Small, Name_Colour, -5, 17, "%s", Filter_Family_Names[family]);
    // Each format passed here must consume exactly one floating-point value.
    const auto value = [&](int dy, const char* format, float v) {
        list.Add(Label_Font::Label, Filter_Value_Colour, 5, dy, format, v);
    };
    if (family <= 2) {
        // A slope no name stands for (only a damaged file holds one) leaves its line empty.
        const int slope = WholeIndex(p[Param_Slope], 10);
        if (slope >= 0) list.Add(Label_Font::Label, Filter_Value_Colour, 5, 30, "%s", Filter_Slope_Names[slope]);
        value(40, "Fo: %.1f Hz", p[Param_Frequency]);
    } else if (family == 3) {
        value(30, "Q: %.3f", p[Param_Q]);
        value(40, "Gain: %.2f", p[Param_Gain]);
        value(50, "Fo: %.1f Hz", p[Param_Frequency]);
    } else if (family <= 7) {
        value(30, "Gain: %.1f", p[Param_Gain]);
        value(40, "Fc: %.1f Hz", p[Param_Frequency]);
    } else {
        // These families keep the value captioned R in the Param_Q entry.
        value(30, "R: %.1f", p[Param_Q]);
        value(40, "Fc: %.1f Hz", p[Param_Frequency]);
    }
}

void RoomEqLabels(const float* p, Label_List& list) {
    list.Add(Label_Font::Label, Name_Colour, -5, 18, "RoomEQ");
    list.Add(Label_Font::Label, Filter_Value_Colour, 5, 30, "F1: %.1f Hz", p[Param_F1]);
    list.Add(Label_Font::Label, Filter_Value_Colour, 5, 40, "F2: %.1f Hz", p[Param_F2]);
}

}  // namespace

const char* PaneTitle(int channel, int32_t bassMode) {
    static const char* const Fixed_Titles[Channel_Count] = {"Front-Left", "Center", "Front-Right", "Rear-Left", nullptr,
                                                "Rear-Right", nullptr, "Side Left", "Side Right"};
    static const char* const Sub_1_Titles[4] = {"Subwoofer 1", "Sub 1 KZR", "Sub 1 SUM", "S1 CABS+KZR"};
    static const char* const Sub_2_Titles[4] = {"Subwoofer 2", "Sub 2 KZR", "Sub 2 SUM", "S2 CABS+KZR"};
    if (channel < 1 || channel > Channel_Count) return nullptr;
    // Channels 5 and 7 must branch off here, because their entries in Fixed_Titles are null.
    if (channel == 5 || channel == 7) {
        if (bassMode < 0 || bassMode > 3) return nullptr;
        return channel == 5 ? Sub_1_Titles[bassMode] : Sub_2_Titles[bassMode];
    }
    return Fixed_Titles[channel - 1];
}

int BoundedCount(int32_t count) { return count < 0 ? 0 : count > Max_Elements ? Max_Elements : count; }

// A 400 by 305 area gives 39 and 29, so the last dot lies at (390, 290). A side below 20 gives 0
// or less, hence no dots.
Raster_Grid RasterGrid(int right, int bottom) { return {right / 10 - 1, bottom / 10 - 1}; }

bool ElementHasGlyph(const Pane_Record& record, int slot) {
    return record.Element_Layout[slot][Layout_X1] < Glyph_Limit_X;
}

// The slot is not checked, so callers must pass 0 to Max_Elements - 1.
int ElementLabels(const Pane_Record& record, int slot, Pane_Label labels[Max_Element_Labels]) {
    const int32_t* layout = record.Element_Layout[slot];
    const float* p = record.Element_Table[slot];
    Label_List list(labels, layout[Layout_X1], layout[Layout_Y1]);
    switch (layout[Layout_Kind]) {
    case Kind_Output:
        OutputLabels(p, record.Driver_Names[slot], list);
        break;
    case Kind_Input:
        list.Add(Label_Font::Title, Input_Port_Colour, -20, -30, "In%.0f", p[Param_Input_Port]);
        break;
    case Kind_Filter:
    case Kind_Room_Eq:
        // Only exactly 1.0 counts as by-passed, and that single label then replaces the family
        // name and all values.
        if (p[Param_Bypass] == 1.0f)
            list.Add(Label_Font::Small, Name_Colour, -5, 17, "By-Passed");
        else if (layout[Layout_Kind] == Kind_Filter)
            FilterLabels(p, list);
        else
            RoomEqLabels(p, list);
        break;
    default: break;
    }
    return list.Count();
}

// Goes by the kinds, not the stored element count, so a gap ends the walk: with slots 0, 1 and 3
// filled the result is 2.
int LabelledSlotCount(const Pane_Record& record) {
    int slot = 0;
    while (slot < Max_Elements && record.Element_Layout[slot][Layout_Kind] > 0) ++slot;
    return slot;
}

void WritePaneNodeParams(Pane_Record& record) {
    const int slots = LabelledSlotCount(record);
    bool inputSeen = false;
    for (int slot = 0; slot < slots; ++slot) {
        const int32_t* layout = record.Element_Layout[slot];
        if (layout[Layout_Kind] == Kind_Input && !inputSeen) {
            inputSeen = true;
            record.Element_Table[slot][Param_Input_Node] = static_cast<float>(layout[Layout_Node1]);
        } else if (layout[Layout_Kind] == Kind_Output) {
            int32_t node;
            // The node is used only when the lookup succeeds; otherwise the stored parameter stays
            // as it was.
            if (OutputElementNode(record.Element_Layout, slot, node))
                record.Element_Table[slot][Param_Output_Node] = static_cast<float>(node);
        }
    }
}

int PaneNodeNumbers(const Pane_Record& record, Node_Number numbers[Max_Node_Numbers]) {
    int count = 0;
    for (int slot = 0; slot < Max_Elements; ++slot) {
        const int32_t* layout = record.Element_Layout[slot];
        // Slot 0 is exempt from the position test. The test precedes the switch, so a slot of
        // unknown kind is skipped without ending the walk, provided its x is above 0.
        if (slot > 0 && layout[Layout_X1] <= 0) break;
        struct Offsets {
            int dx1, dy1, dx2, dy2;
            bool second;
        };
        Offsets at;
        switch (layout[Layout_Kind]) {
        case Kind_Output: at = {4, -5, -12, -6, true}; break;
        case Kind_Input: at = {0, 0, 0, 0, true}; break;
        case Kind_Filter:
        case Kind_Room_Eq: at = {-8, -12, -5, -12, true}; break;
        // A joint has its number written for terminal 1 only.
        case Kind_Joint: at = {2, 0, 0, 0, false}; break;
        case Kind_Ground: at = {-12, 0, -12, 0, true}; break;
        default: continue;
        }
        const auto add = [&](int32_t node, int32_t x, int32_t y, int dx, int dy) {
            // Cleared layouts hold -1 as their nodes, while node 0 is a real number and is
            // written.
            if (node < 0) return;
            // Needs no bounds test: at most two numbers for each of the Max_Elements slots fit
            // Max_Node_Numbers exactly.
            numbers[count++] = {node, GdiCoordinate(static_cast<int64_t>(x) + dx),
                                GdiCoordinate(static_cast<int64_t>(y) + dy)};
        };
        add(layout[Layout_Node1], layout[Layout_X1], layout[Layout_Y1], at.dx1, at.dy1);
        if (at.second) add(layout[Layout_Node2], layout[Layout_X2], layout[Layout_Y2], at.dx2, at.dy2);
    }
    return count;
}

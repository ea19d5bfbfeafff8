// platform/axis_labels.h — which labels of a scale get drawn. Where the scale is crowded (the
// lines one decade apart at the low end of a log axis, many time marks on a narrow window) the
// labels would print over each other and none could be read; a label whose box would meet one
// already drawn on the same scale is left out instead. Its grid line is the painter's and stays.
// Pure: the painter measures the text and asks.
#pragma once

// A text's box in client pixels; right and bottom lie just outside it.
struct Axis_Label_Box {
    int left, top, right, bottom;
};

// Blank pixels kept at least between two labels side by side, so that "0.5" and "0.6" never
// read as one number; the painter asks for the width of a blank in its font where that is more.
constexpr int Axis_Label_Min_Gap = 2;

// Whether two boxes share a pixel, or come closer side by side than `gap` pixels.
bool AxisLabelBoxesMeet(const Axis_Label_Box& a, const Axis_Label_Box& b, int gap);

// The labels of one paint's scales, in drawing order. A paint holds at most a few dozen.
class Axis_Label_Row {
public:
    // Takes the box and answers true when it meets no box taken before, nor comes closer to
    // one side by side than `gap` pixels (Axis_Label_Min_Gap at least); false leaves the row as
    // it was (and a full row takes nothing more).
    bool Admit(const Axis_Label_Box& box, int gap);
    // Takes a box that is drawn in any case (a unit such as "Hz"), so that labels keep clear of it.
    void Keep(const Axis_Label_Box& box);
    int Count() const { return count_; }

private:
    static constexpr int Capacity = 128;
    Axis_Label_Box drawn_[Capacity];
    int count_ = 0;
};

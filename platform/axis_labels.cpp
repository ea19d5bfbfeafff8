// platform/axis_labels.cpp — the one rule that thins out crowded scale labels.
#include "platform/axis_labels.h"

// Tests each new box against those already taken, so the label that asks first wins the place.
// Right edges are exclusive: with a gap of 2, a box ending at 10 clears one starting at 12 but
// meets one starting at 11.
bool AxisLabelBoxesMeet(const Axis_Label_Box& a, const Axis_Label_Box& b, int gap) {
    const bool rowsShared = a.top < b.bottom && b.top < a.bottom;
    const bool columnsNear = a.left < b.right + gap && b.left < a.right + gap;
    return rowsShared && columnsNear;
}

bool Axis_Label_Row::Admit(const Axis_Label_Box& box, int gap) {
    if (count_ == Capacity) return false;
    if (gap < Axis_Label_Min_Gap) gap = Axis_Label_Min_Gap;
    for (int i = 0; i < count_; ++i)
        if (AxisLabelBoxesMeet(drawn_[i], box, gap)) return false;
    drawn_[count_++] = box;
    return true;
}

void Axis_Label_Row::Keep(const Axis_Label_Box& box) {
    // A full row drops the box, but Admit then refuses every label, so none can cross it.
    if (count_ < Capacity) drawn_[count_++] = box;
}

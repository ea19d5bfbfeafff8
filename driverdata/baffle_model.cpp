// driverdata/baffle_model.cpp — the default baffle and the calculator's two example presets.
#include <cstdio>

#include "driverdata/driverdata.h"
#include "platform/decimal_text.h"
#include "platform/record_text.h"

namespace {

// An empty outline on a raster of 1 cm, ready for the given edit mode.
void ClearOutline(Baffle_Record& b, int editMode) {
    // The whole node table is zeroed, beyond the old count too, so no coordinates of an earlier
    // outline stay behind the new one.
    for (Baffle_Node& node : b.Baffle_Nodes) node = {0, 0};
    b.Baffle_Node_Count = 0;
    SetText(b.Baffle_Raster_Text, "1.0");
    b.Baffle_Edit_Mode = editMode;
    b.Baffle_Closed_Flag = Baffle_Outline_Open;
    // Insert mode puts a node after the node with this index, so the value 1 fits only once the
    // outline has at least two nodes.
    b.Baffle_Insert_Index = 1;
}

// 80 x 80 grid steps, counter-clockwise from the bottom edge, as the edge builder requires.
void SetDefaultSquare(Baffle_Record& b) {
    // The fifth entry repeats the first: it is the closing copy that a closed outline keeps in the
    // slot after its last counted node.
    const Baffle_Node square[5] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {0, 0}};
    for (int i = 0; i < 5; ++i) b.Baffle_Nodes[i] = square[i];
    // Four corners are counted; the closing copy in slot 4 is left out, as AddBaffleNode does when
    // it closes an outline.
    b.Baffle_Node_Count = 4;
    b.Baffle_Closed_Flag = Baffle_Outline_Closed;
}

// Positions are in grid units. Slot 0 lands on (40, 40), the centre of the default 80 x 80 square,
// and is the only slot whose last field is 1.
void SetDefaultDriverSlots(Baffle_Record& b) {
    b.Baffle_Driver_Slots[0] = {40.0f, 40.0f, 1};
    b.Baffle_Driver_Slots[1] = {45.0f, 50.0f, 0};
    b.Baffle_Driver_Slots[2] = {40.0f, 45.0f, 0};
    b.Baffle_Driver_Slots[3] = {35.0f, 40.0f, 0};
}

// A null callback is skipped, so a sink without it still gets the record filled in the same way.
void SetLabel(const Baffle_Dialog_Sink& dialog, int controlId, const char* text) {
    if (dialog.SetLabel) dialog.SetLabel(dialog.dialog, controlId, text);
}

void SetCheck(const Baffle_Dialog_Sink& dialog, int controlId, int checked) {
    if (dialog.SetCheck) dialog.SetCheck(dialog.dialog, controlId, checked);
}

// A position in centimetres: grid units times the raster.
void ShowPosition(const Baffle_Dialog_Sink& dialog, const Baffle_Record& b, int controlId, const char* format,
                  float x, float y) {
    // The raster is read back from the record's text, so ClearOutline must have stored "1.0"
    // before a position is shown; 40 grid units then read as 40.0 cm.
    const double raster = ReadDecimal(b.Baffle_Raster_Text, sizeof b.Baffle_Raster_Text);
    char text[96];
    // The products are doubles, as the two %f fields of the format need. A text longer than 95
    // characters is cut and still terminated.
    std::snprintf(text, sizeof text, format, x * raster, y * raster);
    SetLabel(dialog, controlId, text);
}

void ShowDriver1(const Baffle_Dialog_Sink& dialog, const Baffle_Record& b) {
    const Baffle_Driver_Slot& slot = b.Baffle_Driver_Slots[0];
    ShowPosition(dialog, b, Baffle_Driver1_Label_Id, "Driver 1 X=%.1f, Y=%.1f [cm]", slot.x, slot.y);
}

void PlaceMicrophone(const Baffle_Dialog_Sink& dialog, Baffle_Record& b) {
    b.Baffle_Mic_Position = {40.0f, 40.0f};
    ShowPosition(dialog, b, Baffle_Mic_Label_Id, "MK X=%.1f,  Y=%.1f [cm]", b.Baffle_Mic_Position.x,
                 b.Baffle_Mic_Position.y);
}

}  // namespace

// Clearing comes first because ClearOutline zeroes the nodes and the count and opens the outline,
// which SetDefaultSquare then fills and closes.
int InitDiffractionModel() {
    Baffle_Record& b = *Baffle_Data;
    ClearOutline(b, Baffle_Mode_Move);
    SetDefaultDriverSlots(b);
    Baffle_Segment_Count = 0;
    SetDefaultSquare(b);
    // A successful BuildBaffleEdgeElements replaces this count and Baffle_Segment_Count with the
    // number of edge points it cut.
    Edge_Element_Count = 4;
    b.Baffle_Mic_Position = {40.0f, 40.0f};
    b.Baffle_Closed_Flag = Baffle_Outline_Closed;
    return 0;
}

int LoadBaffleExample1(const Baffle_Dialog_Sink& dialog) {
    Baffle_Record& b = *Baffle_Data;
    ClearOutline(b, Baffle_Mode_Add);
    for (Baffle_Driver_Slot& slot : b.Baffle_Driver_Slots) slot = {0.0f, 0.0f, 0};
    Baffle_Segment_Count = 0;
    SetDefaultSquare(b);
    Edge_Element_Count = 4;
    b.Baffle_Driver_Slots[0] = {40.0f, 40.0f, 1};
    ShowDriver1(dialog, b);
    // DiffractionModelOf takes two drivers only for a mode above 0, so the preset computes with
    // driver 1 alone.
    Current_Driver_Data->Driver_Mode = 0;
    // The four boxes are set one by one so that just the one matching Baffle_Mode_Add stays
    // checked, whichever mode was shown before.
    SetCheck(dialog, Baffle_Add_Check_Id, 1);
    SetCheck(dialog, Baffle_Insert_Check_Id, 0);
    SetCheck(dialog, Baffle_Delete_Check_Id, 0);
    SetCheck(dialog, Baffle_Move_Check_Id, 0);
    b.Baffle_Edit_Mode = Baffle_Mode_Add;
    if (dialog.SetTitle) dialog.SetTitle(dialog.dialog, "ADDING NODE");
    PlaceMicrophone(dialog, b);
    return 0;
}

// Add mode for drawing the outline by hand; the mode boxes and the title stay as they are.
int LoadBaffleExample2(const Baffle_Dialog_Sink& dialog) {
    Baffle_Record& b = *Baffle_Data;
    ClearOutline(b, Baffle_Mode_Add);
    Baffle_Segment_Count = 0;
    Edge_Element_Count = 0;
    Current_Driver_Data->Driver_Mode = 0;
    PlaceMicrophone(dialog, b);
    // The slots must be filled before ShowDriver1, which takes the label's position from slot 0.
    SetDefaultDriverSlots(b);
    ShowDriver1(dialog, b);
    return 0;
}

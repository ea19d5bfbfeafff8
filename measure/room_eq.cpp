// measure/room_eq.cpp — the room equaliser's shared state.
#include "measure/room_eq.h"

int Room_Eq_Location;
int Room_Eq_Threshold_Pos = 70;
int Show_Room_Eq_Phase = 1;
int Show_Room_Eq_Spl = 1;
int Show_Equalized_Room = 1;
int Room_Eq_Last_Buffer_Size;
int Room_Eq_Start_Freq_Index = 3;
int Room_Eq_Stop_Freq_Index = 6;

int32_t Room_Eq_Threshold_Line[Bin_Axis_Size];
float Room_Eq_Frequency_Grid[Room_Eq_Grid_Points];
float Room_Eq_Level_Work[Curve_Floats];

bool RoomEqLocationMeasured(const float* const* buffers, int location) {
    // The location is range-checked before it is used as an index, so a null store or a location
    // such as 6 gives false without touching an entry. The store's own entries must already be
    // allocated.
    return buffers && location >= 0 && location < Room_Eq_Locations &&
           buffers[Room_Eq_Level + location][Room_Eq_Data_Field] == 1.0f;
}

float Ref_Correction_Db[Bin_Axis_Size];
float Ref_Phase_Rad[Bin_Axis_Size];

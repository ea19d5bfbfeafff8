// driverdata/baffle.h — the enclosure-baffle model of the diffraction calculator.
// Positions are grid units: x to the right, y upward, one step Baffle_Raster_Text cm.
// The record lives only in memory; the driver file carries a part of it (Baffle_State).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int Baffle_Node_Slots = 64;       // 63 distinct nodes at most, plus the closing copy
constexpr int Baffle_Max_Nodes = 63;
constexpr int Baffle_Driver_Slot_Count = 4;
constexpr int Baffle_Grid_Max_X = 101;      // the canvas shows x = 0..101
constexpr int Baffle_Grid_Max_Y = 116;      // and y = 0..116
constexpr int Edge_Table_Capacity = 300;    // edge points and elements the engine can hold

constexpr int Baffle_Outline_Open = 0;
constexpr int Baffle_Outline_Closed = 2;

// Baffle_Edit_Mode: what a left click on the canvas does.
constexpr int Baffle_Mode_Add = 1;
constexpr int Baffle_Mode_Insert = 2;
constexpr int Baffle_Mode_Delete = 3;
constexpr int Baffle_Mode_Move = 8;

struct Baffle_Node {
    int32_t x, y;
};

struct Baffle_Driver_Slot {
    float x, y;
    int32_t placed;   // 1: the driver is part of the model
};

struct Baffle_Point {
    float x, y;
};

// C++ cannot give a type and a variable the same name: the record is `Baffle_Data`
// (driverdata/driverdata.h), its type Baffle_Record.
struct Baffle_Record {
    Baffle_Node Baffle_Nodes[Baffle_Node_Slots];   // drawing order; entry count = closing copy
    int32_t Baffle_Node_Count;                     // distinct nodes, 0..63
    Baffle_Driver_Slot Baffle_Driver_Slots[Baffle_Driver_Slot_Count];  // slots 1..4 at [0..3]
    Baffle_Point Baffle_Mic_Position;
    char Baffle_Raster_Text[10];                   // cm per grid step
    uint8_t reserved_582[2];
    int32_t Baffle_Closed_Flag;                    // 0 open, 2 closed
    int32_t Baffle_Insert_Index;                   // "Insert After N"
    int32_t Baffle_Edit_Mode;                      // Baffle_Mode_*
    uint8_t reserved_596[1244];
};
static_assert(sizeof(Baffle_Record) == 1840, "Baffle_Data is 1,840 bytes");
static_assert(offsetof(Baffle_Record, Baffle_Node_Count) == 512);
static_assert(offsetof(Baffle_Record, Baffle_Driver_Slots) == 516);
static_assert(offsetof(Baffle_Record, Baffle_Mic_Position) == 564);
static_assert(offsetof(Baffle_Record, Baffle_Raster_Text) == 572);
static_assert(offsetof(Baffle_Record, Baffle_Closed_Flag) == 584);

// driverdata/project_record.h — the whole design: nine pane slots and the settings tail.
// A project file is its raw image, so every member sits at its file offset.
//
// Live fields of the tail are used in place, inside pr_file. Moved fields are working
// variables of their own (Bass_Mode, SX_Buffer_Size, Output_Layout, ...): a project load
// copies them out of the tail and a save copies them back; nothing else looks at them here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driverdata/pane_record.h"

constexpr int Hotkey_Text_Count = 20;
constexpr int Hotkey_Text_Size = 20;
constexpr int Output_Window_Entries = 32;   // entry o (0..15) belongs to sound-card output o + 1
constexpr int Ir_Opt_Method_Entry = 17;     // Ir_Opt_Method is word 0 of this window entry
constexpr float Default_KZR_Gain = 0.5f;    // a fresh tail's, and what an unusable one becomes

struct Output_Window_Entry {
    int32_t Output_Window_Length;   // length L of the output's impulse-response window
    int32_t Output_Window_Type;     // window type 0..9
    int32_t reserved[6];
};
static_assert(sizeof(Output_Window_Entry) == 32);

struct Project_Settings_Tail {
    char Opened_Project_Path[2048];
    uint8_t reserved_2048[3180];
    int32_t reserved_5228[4];
    int32_t SX_Sampling;                  // live: 0 = 44,100, 1 = 48,000, 2 = 96,000 Hz
    int32_t reserved_5248;
    int32_t System_Config;                // live: 0 Stereo .. 6 2.2 KZR
    int32_t reserved_5256;
    int32_t Volume_Position;              // live: 0..66, gain in dB = position - 51
    int32_t reserved_5264;
    int32_t SPL_Only_EQ;                  // live: the "SPL Only EQ" box
    int32_t Bass_Mode;                    // moved
    int32_t reserved_5276;
    int32_t Lp_Wide_Window;               // moved
    int32_t Inputs_Mode;                  // moved
    int32_t Output_Layout;                // moved
    int32_t Sample_24Bit_Flag;            // moved
    int32_t reserved_5296[2];
    int32_t Preferred_Capture_Device;     // moved
    int32_t zeroed_5308[7];               // 0 in every saved file
    int32_t Preferred_Render_Device;      // moved
    int32_t Spare_Device_Int;             // moved
    int32_t zeroed_5344[6];               // 0 in every saved file
    char Hotkey_Output_Texts[Hotkey_Text_Count][Hotkey_Text_Size];  // live: output numbers of the level keys
    int32_t SX_Buffer_Size;               // moved
    int32_t Render_Waits_First_Block;     // live: "Render Timing"
    int32_t Fifo_Preroll_Blocks;          // live: "Output Queue" 0..4
    int32_t Capture_Waits_Render_Ready;   // live: "Capture Timing"
    int32_t reserved_5784[6];
    float KZR_Gain;                       // live: linear gain of the KZR phantom bass
    int32_t reserved_5812[9];
    Output_Window_Entry Output_Windows[Output_Window_Entries];  // live; entry 17 word 0 is Ir_Opt_Method
};
static_assert(sizeof(Project_Settings_Tail) == 6872, "settings tail is a file layout");
static_assert(offsetof(Project_Settings_Tail, reserved_5228) == 5228);
static_assert(offsetof(Project_Settings_Tail, SX_Sampling) == 0x147C);
static_assert(offsetof(Project_Settings_Tail, System_Config) == 0x1484);
static_assert(offsetof(Project_Settings_Tail, Volume_Position) == 5260);
static_assert(offsetof(Project_Settings_Tail, SPL_Only_EQ) == 0x1494);
static_assert(offsetof(Project_Settings_Tail, Bass_Mode) == 0x1498);
static_assert(offsetof(Project_Settings_Tail, Lp_Wide_Window) == 5280);
static_assert(offsetof(Project_Settings_Tail, Inputs_Mode) == 0x14A4);
static_assert(offsetof(Project_Settings_Tail, Output_Layout) == 0x14A8);
static_assert(offsetof(Project_Settings_Tail, Sample_24Bit_Flag) == 0x14AC);
static_assert(offsetof(Project_Settings_Tail, Preferred_Capture_Device) == 0x14B8);
static_assert(offsetof(Project_Settings_Tail, Preferred_Render_Device) == 0x14D8);
static_assert(offsetof(Project_Settings_Tail, Spare_Device_Int) == 0x14DC);
static_assert(offsetof(Project_Settings_Tail, Hotkey_Output_Texts) == 0x14F8);
static_assert(offsetof(Project_Settings_Tail, SX_Buffer_Size) == 0x1688);
static_assert(offsetof(Project_Settings_Tail, Render_Waits_First_Block) == 0x168C);
static_assert(offsetof(Project_Settings_Tail, Fifo_Preroll_Blocks) == 0x1690);
static_assert(offsetof(Project_Settings_Tail, Capture_Waits_Render_Ready) == 0x1694);
static_assert(offsetof(Project_Settings_Tail, KZR_Gain) == 5808);
static_assert(offsetof(Project_Settings_Tail, Output_Windows) == 5848);
static_assert(offsetof(Project_Settings_Tail, Output_Windows) + Ir_Opt_Method_Entry * sizeof(Output_Window_Entry) == 6392,
              "Ir_Opt_Method's place");

// The tail's copy of Ir_Opt_Method shares its word with window entry 17.
inline int32_t& TailIrOptMethod(Project_Settings_Tail& tail) {
    return tail.Output_Windows[Ir_Opt_Method_Entry].Output_Window_Length;
}
inline int32_t TailIrOptMethod(const Project_Settings_Tail& tail) {
    return tail.Output_Windows[Ir_Opt_Method_Entry].Output_Window_Length;
}

struct Project_Record {
    Pane_Record panes[9];   // slot k holds Pane k + 1
    Project_Settings_Tail tail;
};
static_assert(sizeof(Project_Record) == 303332072, "Project_Record is a file layout");
static_assert(offsetof(Project_Record, tail) == 303325200, "tail offset");

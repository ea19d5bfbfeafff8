// player/globals.cpp — definitions of the shared state declared in player/player.h.
#include "player/player.h"

#include <cstring>
#include <cwchar>

// Defines the player's shared state and the few functions that store, copy or gather it. Endpoint
// names are cut to fit their slots, whereas an endpoint id that is too long is refused; ids are
// stored, copied and cleared under one lock. For live playback, LiveTimingTexts and
// CurrentOutputRoles collect separate variables into one value that the caller owns.
int Capture_Endpoint_Count = 0;
int Render_Endpoint_Count = 0;
char Capture_Device_Names[Endpoint_Slots][Endpoint_Name_Chars] = {};
char Render_Device_Names[Endpoint_Slots][Endpoint_Name_Chars] = {};

// Guards the characters of both id buffers; go through the functions below so that no thread sees
// a half-written id.
std::mutex Endpoint_Id_Lock;
wchar_t pwszID_Delta_Capture[Endpoint_Id_Chars] = {};
wchar_t pwszID_Delta_Render[Endpoint_Id_Chars] = {};

char Loaded_Project_Name[Path_Text] = {};

static wchar_t* IdBuffer(int direction) {
    if (direction == Stream_Capture) return pwszID_Delta_Capture;
    if (direction == Stream_Render) return pwszID_Delta_Render;
    return nullptr;
}

bool StorePreferredEndpointId(int direction, const wchar_t* id) {
    wchar_t* target = IdBuffer(direction);
    if (!target || !id) return false;
    const size_t length = wcslen(id);
    // An id needs room for its terminator, so the longest accepted has Endpoint_Id_Chars - 1
    // characters. A longer one is refused whole and the id stored before stays.
    if (length >= static_cast<size_t>(Endpoint_Id_Chars)) return false;
    std::lock_guard<std::mutex> hold(Endpoint_Id_Lock);
    wmemcpy(target, id, length + 1);
    return true;
}

bool CopyPreferredEndpointId(int direction, wchar_t* out, size_t outChars) {
    if (!out || outChars == 0) return false;
    // Emptied before the remaining checks, so a caller that ignores a false result still holds a
    // terminated string.
    out[0] = L'\0';
    const wchar_t* source = IdBuffer(direction);
    if (!source) return false;
    std::lock_guard<std::mutex> hold(Endpoint_Id_Lock);
    const size_t length = wcsnlen(source, Endpoint_Id_Chars - 1);
    // An empty buffer means that no id is stored. An id that just fills outChars is refused too,
    // since its terminator would not fit.
    if (length == 0 || length >= outChars) return false;
    wmemcpy(out, source, length);
    out[length] = L'\0';
    return true;
}

void ClearPreferredEndpointIds() {
    std::lock_guard<std::mutex> hold(Endpoint_Id_Lock);
    pwszID_Delta_Capture[0] = L'\0';
    pwszID_Delta_Render[0] = L'\0';
}

bool StoreEndpointName(char (*names)[Endpoint_Name_Chars], int index, const char* name) {
    if (!names || index < 0 || index >= Endpoint_Slots) return false;
    char* slot = names[index];
    // A null name empties the slot, and a long one keeps its first Endpoint_Name_Chars - 1
    // characters; both count as stored.
    const size_t length = name ? strnlen(name, Endpoint_Name_Chars - 1) : 0;
    if (length) memcpy(slot, name, length);
    slot[length] = '\0';
    return true;
}

// ---------------------------------------------------------------- live playback

#include <cstdio>

#include "engine/engine.h"

int64_t Counter_Frequency = 0;

HWND__* Input_Meter_Window = nullptr;
HWND__* Output_Meter_Window = nullptr;

void* Render_Ready_Event = nullptr;
void* Capture_Ready_Event = nullptr;
void* First_Block_Event = nullptr;

uint8_t* Wav_Block_Buffer = nullptr;
Render_Queue Render_Fifo;
Direct_Render_Handover Direct_Render;

float Input_Peak_Levels[8] = {};
float Output_Peak_Levels[16] = {};

std::atomic<int> Test_Tone_Port{0};
std::atomic<float> Test_Tone_Frequency{1000.0f};
double Test_Tone_Phase = 0.0;

int Rear_Outputs[4] = {};
int Cabs_Sub_Outputs[2] = {};
int Tweeter_Outputs[3] = {};

// Text form of the starting Test_Tone_Frequency; change the two together.
char Test_Tone_Text[10] = "1000.0";
int Profile_Request = 0;

std::atomic<uint32_t> Capture_Block_End_Tick{0};
uint32_t Capture_Previous_Start_Tick = 0;

Live_Timing_Readout Live_Timing;

// Each figure is loaded on its own with relaxed order, so one set of texts may mix values from
// neighbouring updates. That suits a display, not a calculation.
Live_Timing_Texts LiveTimingTexts(const Live_Timing_Readout& r) {
    Live_Timing_Texts t;
    FormatMsText(t.processing, sizeof t.processing, "Pt=", r.processingMs.load(std::memory_order_relaxed), "  ");
    FormatMsText(t.loop, sizeof t.loop, "Lt=", r.loopMs.load(std::memory_order_relaxed), "");
    snprintf(t.blocks, sizeof t.blocks, "Fr=%d", r.blockCount.load(std::memory_order_relaxed));
    for (int i = 0; i < 2; ++i)
        FormatMsText(t.lag[i], sizeof t.lag[i], "D1=", r.lagMs[i].load(std::memory_order_relaxed), "  ");
    snprintf(t.queue, sizeof t.queue, "Buffers=%d ", r.queuedBlocks.load(std::memory_order_relaxed));
    return t;
}

Output_Roles CurrentOutputRoles() {
    Output_Roles roles;
    roles.bassFeedTarget1 = Bass_Feed_Target_1;
    roles.bassFeedTarget2 = Bass_Feed_Target_2;
    for (int i = 0; i < 2; ++i) roles.cabsSub[i] = Cabs_Sub_Outputs[i];
    for (int i = 0; i < 4; ++i) roles.rear[i] = Rear_Outputs[i];
    return roles;
}

uint8_t* Wav_Data = nullptr;
int32_t Wav_Data_Bytes = 0;
int32_t Wav_24Bit = 0;
int32_t Song_Index = 0;
std::atomic<int32_t> New_Song_Flag{0};

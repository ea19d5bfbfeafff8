// player/player.h — shared state of the audio streaming and player subsystem that other
// subsystems read. Pure: no <windows.h>.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/dimensions.h"
#include "player/level_meter_scale.h"
#include "player/live_block.h"
#include "player/render_queue.h"
#include "platform/dimensions.h"
#include "resources/resource_ids.h"  // the list boxes that show the endpoint lists

// Stream directions; also the index of the endpoint tables below.
constexpr int Stream_Capture = 0;
constexpr int Stream_Render = 1;

constexpr int Endpoint_Slots = 100;        // names kept per direction
constexpr int Endpoint_Name_Chars = 512;   // one name slot, terminator included
constexpr int Endpoint_Id_Chars = 512;     // one endpoint id, terminator included

// The endpoint lists of the last listing of each direction (UI thread).
extern int Capture_Endpoint_Count;
extern int Render_Endpoint_Count;
extern char Capture_Device_Names[Endpoint_Slots][Endpoint_Name_Chars];
extern char Render_Device_Names[Endpoint_Slots][Endpoint_Name_Chars];

// The ids of the preferred endpoints. The UI thread replaces them while a stream thread may
// be about to open one, so they live in fixed buffers behind Endpoint_Id_Lock: write them
// with StorePreferredEndpointId, read them with CopyPreferredEndpointId. Empty = none yet.
extern std::mutex Endpoint_Id_Lock;
extern wchar_t pwszID_Delta_Capture[Endpoint_Id_Chars];
extern wchar_t pwszID_Delta_Render[Endpoint_Id_Chars];

// Stores `id` as the preferred endpoint of `direction`. An id that does not fit is not
// stored (the previous one stays): a cut id would name another endpoint or none.
// Returns false when nothing was stored.
bool StorePreferredEndpointId(int direction, const wchar_t* id);
// Copies the preferred id of `direction` into `out` (terminated); returns false and leaves
// an empty text when there is none.
bool CopyPreferredEndpointId(int direction, wchar_t* out, size_t outChars);
// Forgets both ids (tests, and a fresh start).
void ClearPreferredEndpointIds();

// Writes `name` into slot `index` of a name table: bounded and terminated; an index outside
// the table stores nothing. Returns false when nothing was stored.
bool StoreEndpointName(char (*names)[Endpoint_Name_Chars], int index, const char* name);

// The file name of the project last loaded by the autostart or a profile switch, shown by the
// player dialogs (UI thread). Empty until then.
extern char Loaded_Project_Name[Path_Text];

// ---------------------------------------------------------------- live playback

// Windows handles, named without <windows.h>: HWND is a pointer to this tag, HANDLE a void*.
struct HWND__;

// The performance counter's ticks per second and the milliseconds of one tick, fetched by
// every player dialog when it opens.
extern int64_t Counter_Frequency;
extern float Ms_Per_Tick;  // shared with the measurements, defined with them (measure/globals.cpp)

// The meter controls (10128 input, 10129 output) of the dialog that runs playback.
extern HWND__* Input_Meter_Window;
extern HWND__* Output_Meter_Window;

// The start hand-shake of live playback: auto-reset events that the starting dialog creates.
extern void* Render_Ready_Event;
extern void* Capture_Ready_Event;
extern void* First_Block_Event;

// Buffers of live playback, allocated by the player dialogs before the threads start.
extern uint8_t* Wav_Block_Buffer;          // the current capture packet: B frames, at most 48 B bytes
extern Render_Queue Render_Fifo;           // output queue of Fifo_Preroll_Blocks 1..4
extern Direct_Render_Handover Direct_Render;  // hand-over of Fifo_Preroll_Blocks 0

// Peaks of the last block, for the meters.
extern float Input_Peak_Levels[8];         // [port - 1], 24-bit scale
extern float Output_Peak_Levels[16];       // [output - 1], int32 scale

// The test tone: Test_Tone_Port 0 none, 1..16 one output, 17 all; changed by the dialogs
// while blocks run. The phase is the capture thread's and carries over from run to run.
extern std::atomic<int> Test_Tone_Port;
extern std::atomic<float> Test_Tone_Frequency;
extern double Test_Tone_Phase;

// Output roles that colour the output meter (output numbers 1..16, 0 = none).
extern int Rear_Outputs[4];
extern int Cabs_Sub_Outputs[2];
extern int Tweeter_Outputs[3];

// The test tone's frequency as last typed in the Test Tones dialog (9 characters at most).
extern char Test_Tone_Text[10];

// The profile a digit hot key asked for: 1..9 and 0, read by the player dialog's profile timer.
extern int Profile_Request;

// Timing of the capture thread's blocks: low 32 bits of the performance counter at the end
// of the last block's processing, and at the start of the previous block.
extern std::atomic<uint32_t> Capture_Block_End_Tick;
extern uint32_t Capture_Previous_Start_Tick;

// The numbers behind the timing texts. The audio threads never wait for the UI thread, so
// they leave the numbers here and the dialog's own timer shows them (ShowLiveTimingTexts).
struct Live_Timing_Readout {
    std::atomic<float> processingMs{0.0f};  // "Pt=", control 50
    std::atomic<float> loopMs{0.0f};        // "Lt=", control 5032
    std::atomic<int> blockCount{0};         // "Fr=", control 5034
    std::atomic<float> lagMs[2] = {};       // "D1=" of alternate periods: controls 5030, 5031
    std::atomic<int> queuedBlocks{0};       // "Buffers=", control 5036
    std::atomic<int> capturePosted{0};      // the capture thread has written its numbers
    std::atomic<int> renderPosted{0};       // the render thread has written its numbers
};
extern Live_Timing_Readout Live_Timing;

// The controls of the timing texts on the player dialogs.
constexpr int Processing_Time_Text = 50;
constexpr int Loop_Time_Text = 5032;
constexpr int Block_Count_Text = 5034;
constexpr int Lag_Text_Even = 5030;
constexpr int Lag_Text_Odd = 5031;
constexpr int Queue_Depth_Text = 5036;

// The texts exactly as the dialogs show them.
struct Live_Timing_Texts {
    char processing[32];   // "Pt=%u.%u  "
    char loop[32];         // "Lt=%u.%u"
    char blocks[32];       // "Fr=%d"
    char lag[2][32];       // "D1=%u.%u  "
    char queue[32];        // "Buffers=%d "
};
Live_Timing_Texts LiveTimingTexts(const Live_Timing_Readout& readout);

// The meter controls' ids and the output roles as the meters read them.
constexpr int Input_Meter_Control = 10128;
constexpr int Output_Meter_Control = 10129;
Output_Roles CurrentOutputRoles();

// ---------------------------------------------------------------- the WAV player

// The current song: its whole 'data' chunk as the file stores it (interleaved little-endian
// PCM), loaded by the WAV player's song loader and freed by it or by the WAV render thread.
// Null while no song is loaded. Wav_Data_Bytes: the bytes loaded, whole frames only.
extern uint8_t* Wav_Data;
extern int32_t Wav_Data_Bytes;
// Sample width of the last WAV file that passed its check with settings applied: 0 16 bits, 1 24 bits.
extern int32_t Wav_24Bit;
// The playlist entry (0-based) the song loader loads next; a click in the playlist sets it.
extern int32_t Song_Index;
// 1: the user chose another song in the playlist; the WAV render thread ends its song at the
// next block and the loader clears it.
extern std::atomic<int32_t> New_Song_Flag;

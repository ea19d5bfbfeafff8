// player/player.h — shared state of the audio streaming and player subsystem that other
// subsystems read. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <mutex>

// The linear frequency axis of every spectrum and design curve: bin k at k·fs/(8B) Hz, bin 0
// stored as 0.01 Hz. Built when a player dialog opens (network/axes.h).
extern float Bin_Frequency[131072];
// The frequency of each column of a 2000-column logarithmic plot over the plot range.
extern float Screen_Frequency_Grid[2000];
// The 3,100-point logarithmic axis of the driver curves: 2,000 steps from the plot start
// (point 699) to the plot stop (point 2699), reaching below and above (network/axes.h).
extern float Plot_Frequency_Grid[3100];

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

// The list boxes of the System-Wide Preferences window (shell/shell.h: Preferences_Window)
// that show the endpoint lists.
constexpr int Capture_Device_List = 10029;
constexpr int Render_Device_List = 10030;

// player/player.h — shared state of the audio streaming and player subsystem that other
// subsystems read. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <mutex>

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

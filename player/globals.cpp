// player/globals.cpp — definitions of the shared state declared in player/player.h.
#include "player/player.h"

#include <cstring>
#include <cwchar>

int Capture_Endpoint_Count = 0;
int Render_Endpoint_Count = 0;
char Capture_Device_Names[Endpoint_Slots][Endpoint_Name_Chars] = {};
char Render_Device_Names[Endpoint_Slots][Endpoint_Name_Chars] = {};

std::mutex Endpoint_Id_Lock;
wchar_t pwszID_Delta_Capture[Endpoint_Id_Chars] = {};
wchar_t pwszID_Delta_Render[Endpoint_Id_Chars] = {};

static wchar_t* IdBuffer(int direction) {
    if (direction == Stream_Capture) return pwszID_Delta_Capture;
    if (direction == Stream_Render) return pwszID_Delta_Render;
    return nullptr;
}

bool StorePreferredEndpointId(int direction, const wchar_t* id) {
    wchar_t* target = IdBuffer(direction);
    if (!target || !id) return false;
    const size_t length = wcslen(id);
    if (length >= static_cast<size_t>(Endpoint_Id_Chars)) return false;
    std::lock_guard<std::mutex> hold(Endpoint_Id_Lock);
    wmemcpy(target, id, length + 1);
    return true;
}

bool CopyPreferredEndpointId(int direction, wchar_t* out, size_t outChars) {
    if (!out || outChars == 0) return false;
    out[0] = L'\0';
    const wchar_t* source = IdBuffer(direction);
    if (!source) return false;
    std::lock_guard<std::mutex> hold(Endpoint_Id_Lock);
    const size_t length = wcsnlen(source, Endpoint_Id_Chars - 1);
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
    const size_t length = name ? strnlen(name, Endpoint_Name_Chars - 1) : 0;
    if (length) memcpy(slot, name, length);
    slot[length] = '\0';
    return true;
}

// player/win32/endpoints.cpp — listing the active endpoints of one direction.
#include "player/win32/endpoints.h"

#include <mmdeviceapi.h>
#include <initguid.h>  // defines the friendly-name key here
#include <functiondiscoverykeys_devpkey.h>

#include <string>

#include "platform/audio_devices.h"
#include "player/player.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// The friendly name in the ANSI code page, whole; the caller bounds it to its slot.
std::string AnsiName(const PROPVARIANT& value) {
    if (value.vt != VT_LPWSTR || !value.pwszVal) return std::string();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, value.pwszVal, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string name(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, value.pwszVal, -1, name.data(), bytes, nullptr, nullptr);
    name.resize(static_cast<size_t>(bytes) - 1);
    return name;
}

// Lists endpoint i: its friendly name into the table and the list box, and its id when it
// is the preferred one. Returns false when a call failed (the listing ends).
bool ListOneEndpoint(IMMDeviceCollection* collection, int direction, UINT i, int preferred,
                     char (*names)[Endpoint_Name_Chars], HWND listBox) {
    IMMDevice* device = nullptr;
    if (FAILED(collection->Item(i, &device))) return false;

    bool ok = true;
    LPWSTR id = nullptr;
    IPropertyStore* store = nullptr;
    PROPVARIANT name;
    PropVariantInit(&name);
    if (static_cast<int>(i) == preferred) {
        // Kept in the locked buffer; the enumerator's string goes back at once.
        ok = SUCCEEDED(device->GetId(&id));
        if (ok) StorePreferredEndpointId(direction, id);
        CoTaskMemFree(id);
        id = nullptr;
    }
    ok = ok && SUCCEEDED(device->GetId(&id)) && SUCCEEDED(device->OpenPropertyStore(STGM_READ, &store)) &&
         SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &name));
    if (ok) {
        char text[Endpoint_Name_Chars];
        lstrcpynA(text, AnsiName(name).c_str(), Endpoint_Name_Chars);
        if (listBox) SendMessageA(listBox, LB_DELETESTRING, i, 0);
        // Names beyond the table are not kept; the count and the list box still show them.
        StoreEndpointName(names, static_cast<int>(i), text);
        if (listBox) SendMessageA(listBox, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
    }
    CoTaskMemFree(id);
    PropVariantClear(&name);
    if (store) store->Release();
    device->Release();
    return ok;
}

}  // namespace

void ListEndpoints(int direction, int preferred, HWND listOwner, int listId) {
    const bool capture = direction == Stream_Capture;
    int& count = capture ? Capture_Endpoint_Count : Render_Endpoint_Count;
    char (*names)[Endpoint_Name_Chars] = capture ? Capture_Device_Names : Render_Device_Names;
    const HWND listBox = listOwner ? GetDlgItem(listOwner, listId) : nullptr;

    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CreateAudioDeviceEnumerator(&enumerator))) return;
    IMMDeviceCollection* collection = nullptr;
    UINT n = 0;
    bool ok = SUCCEEDED(enumerator->EnumAudioEndpoints(capture ? eCapture : eRender,
                                                       DEVICE_STATE_ACTIVE, &collection)) &&
              SUCCEEDED(collection->GetCount(&n));
    if (ok) count = static_cast<int>(n);
    for (UINT i = 0; ok && i < n; ++i)
        ok = ListOneEndpoint(collection, direction, i, preferred, names, listBox);
    if (collection) collection->Release();
    enumerator->Release();
    if (ok && listBox) SendMessageA(listBox, LB_SETCURSEL, static_cast<WPARAM>(preferred), 0);
}

void ListCaptureEndpoints() {
    ListEndpoints(Stream_Capture, Preferred_Capture_Device, Preferences_Window, Capture_Device_List);
}

void ListRenderEndpoints() {
    ListEndpoints(Stream_Render, Preferred_Render_Device, Preferences_Window, Render_Device_List);
}

// The endpoint lists on the virtual sound card: names, counts, the preferred id and the list
// boxes of the preferences window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "player/win32/endpoints.h"
#include "player/player.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

// Widens one char at a time, so it is right only for ASCII text, which the ids and names built in
// these tests are.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Builds the string up to the first null, so it relies on the copy being terminated even when no
// id is stored; the tests read that case as an empty string.
std::wstring PreferredId(int direction) {
    wchar_t id[Endpoint_Id_Chars];
    CopyPreferredEndpointId(direction, id, Endpoint_Id_Chars);
    return id;
}

// LB_GETTEXT takes no buffer size, so the length is asked for first. The limit is cast to the
// signed LRESULT: a bad index answers LB_ERR, which is -1, passes the check and leaves the empty
// string, while a length equal to the buffer size is refused because the terminator would not fit.
std::string ListText(HWND list, int index) {
    char text[Endpoint_Name_Chars + 8] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, index, 0) >= static_cast<LRESULT>(sizeof text)) return "<too long>";
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// The name tables, counts, preferred ids and window handle are globals of the program, so each
// test starts by resetting them. The two preferred positions are not reset: a test that calls
// ListCaptureEndpoints or ListRenderEndpoints sets the position for that direction first.
class WasapiEndpoints : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        card.Install();
        ClearPreferredEndpointIds();
        // -1 can't be a real count, so a listing that found nothing (0) differs from one that
        // never got as far as counting.
        Capture_Endpoint_Count = Render_Endpoint_Count = -1;
        memset(Capture_Device_Names, 0, sizeof Capture_Device_Names);
        memset(Render_Device_Names, 0, sizeof Render_Device_Names);
        Preferences_Window = nullptr;
    }
    void TearDown() override {
        Preferences_Window = nullptr;
        ClearPreferredEndpointIds();
        CoUninitialize();
    }
    // A stand-in for the preferences window with its two list boxes; kept for the whole
    // program, as destroying windows is slow under Wine without a window manager.
    static HWND PreferencesStandIn() {
        static HWND window = [] {
            HWND w = CreateAudioTestWindow("System-Wide Preferences");
            // The child id travels in the menu parameter, which is how GetDlgItem finds the box
            // later. Without LBS_SORT the entries keep the order they were added in, so a row
            // number equals the endpoint's position.
            for (int id : {Capture_Device_List, Render_Device_List})
                CreateWindowA("LISTBOX", "", WS_CHILD | WS_VISIBLE, id == Capture_Device_List ? 10 : 400, 10, 380,
                              300, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                              nullptr);
            return w;
        }();
        // The window outlives the test that made it, so rows left by an earlier test must go
        // before the next one counts them.
        for (int id : {Capture_Device_List, Render_Device_List}) SendDlgItemMessageA(window, id, LB_RESETCONTENT, 0, 0);
        return window;
    }
    // Numbers from 0 on each call: prefix "cap" and count 3 give ids {cap}.0 to {cap}.2 with names
    // "cap 0" to "cap 2".
    void AddEndpoints(EDataFlow flow, const char* prefix, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            card.AddEndpoint(flow, Wide(std::string("{") + prefix + "}." + n), Wide(std::string(prefix) + " " + n));
        }
    }

    Virtual_Sound_Card card;
};

TEST_F(WasapiEndpoints, ListsFillNamesCountsPreferredIdsAndListBoxes) {
    card.AddEndpoint(eCapture, L"{cap}.line", L"Line In");
    // Placed between the two active endpoints on purpose: position 1 must then mean S/PDIF In, as
    // positions count active endpoints only.
    card.AddEndpoint(eCapture, L"{cap}.gone", L"Unplugged Mic", DEVICE_STATE_UNPLUGGED);
    card.AddEndpoint(eCapture, L"{cap}.spdif", L"S/PDIF In");
    card.AddEndpoint(eRender, L"{ren}.outs", L"Outputs 1-16");
    card.AddEndpoint(eRender, L"{ren}.hdmi", L"HDMI");
    const HWND prefs = PreferencesStandIn();
    Preferences_Window = prefs;
    Preferred_Capture_Device = 1;
    Preferred_Render_Device = 0;

    ListCaptureEndpoints();
    ListRenderEndpoints();

    EXPECT_EQ(Capture_Endpoint_Count, 2);  // the unplugged one is not active
    EXPECT_STREQ(Capture_Device_Names[0], "Line In");
    EXPECT_STREQ(Capture_Device_Names[1], "S/PDIF In");
    EXPECT_EQ(PreferredId(Stream_Capture), L"{cap}.spdif");
    EXPECT_EQ(Render_Endpoint_Count, 2);
    EXPECT_STREQ(Render_Device_Names[1], "HDMI");
    EXPECT_EQ(PreferredId(Stream_Render), L"{ren}.outs");

    const HWND captureList = GetDlgItem(prefs, Capture_Device_List);
    const HWND renderList = GetDlgItem(prefs, Render_Device_List);
    ASSERT_EQ(SendMessageA(captureList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListText(captureList, 1), "S/PDIF In");
    EXPECT_EQ(SendMessageA(captureList, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ListText(renderList, 0), "Outputs 1-16");
    EXPECT_EQ(SendMessageA(renderList, LB_GETCURSEL, 0, 0), 0);

    // A repeated listing (every paint of the window) replaces the entries instead of adding.
    ListCaptureEndpoints();
    EXPECT_EQ(SendMessageA(captureList, LB_GETCOUNT, 0, 0), 2);
    // Each card object the listings obtained has been released again, over the repeated call too.
    EXPECT_EQ(card.LiveObjects(), 0);
}

TEST_F(WasapiEndpoints, WithoutThePreferencesWindowOnlyTheTablesChange) {
    card.AddEndpoint(eRender, L"{ren}.a", L"First");
    // The window exists, but Preferences_Window stays null from SetUp. The empty list box at the
    // end shows that the listing goes by that global.
    const HWND prefs = PreferencesStandIn();
    Preferred_Render_Device = 0;
    ListRenderEndpoints();
    EXPECT_EQ(Render_Endpoint_Count, 1);
    EXPECT_STREQ(Render_Device_Names[0], "First");
    EXPECT_EQ(SendDlgItemMessageA(prefs, Render_Device_List, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(WasapiEndpoints, APreferredPositionBeyondTheListKeepsThePreviousId) {
    AddEndpoints(eCapture, "cap", 3);
    // Three endpoints have positions 0 to 2, so 7 matches none, yet the count is still updated.
    ListEndpoints(Stream_Capture, 7, nullptr, 0);
    EXPECT_EQ(Capture_Endpoint_Count, 3);
    EXPECT_EQ(PreferredId(Stream_Capture), L"");  // never set: none

    ListEndpoints(Stream_Capture, 2, nullptr, 0);
    EXPECT_EQ(PreferredId(Stream_Capture), L"{cap}.2");
    // 3 is the first position past the end. The id stored for position 2 must survive it.
    ListEndpoints(Stream_Capture, 3, nullptr, 0);
    EXPECT_EQ(PreferredId(Stream_Capture), L"{cap}.2");
}

TEST_F(WasapiEndpoints, NoActiveEndpointLeavesNamesAndIdAsTheyWere) {
    AddEndpoints(eRender, "ren", 2);
    ListEndpoints(Stream_Render, 1, nullptr, 0);
    card.ClearEndpoints();
    // A disabled endpoint is left out just like an unplugged one, so the active list is empty
    // although the card has an endpoint.
    card.AddEndpoint(eRender, L"{ren}.off", L"Disabled", DEVICE_STATE_DISABLED);
    ListEndpoints(Stream_Render, 1, nullptr, 0);
    EXPECT_EQ(Render_Endpoint_Count, 0);
    // Only the count drops to 0; the old names stay in the table, so a reader has to go by the
    // count.
    EXPECT_STREQ(Render_Device_Names[0], "ren 0");
    EXPECT_STREQ(Render_Device_Names[1], "ren 1");
    EXPECT_EQ(PreferredId(Stream_Render), L"{ren}.1");
}

TEST_F(WasapiEndpoints, MoreThanAHundredEndpointsAndLongNamesStayInTheirTables) {
    AddEndpoints(eCapture, "cap", 103);
    card.AddEndpoint(eCapture, L"{cap}.long", std::wstring(600, L'N'));
    const HWND prefs = PreferencesStandIn();
    // The 103 numbered endpoints take positions 0 to 102, which puts the long-named one at 103.
    Preferred_Capture_Device = 103;
    Preferences_Window = prefs;
    ListCaptureEndpoints();

    EXPECT_EQ(Capture_Endpoint_Count, 104);  // the count stays true
    EXPECT_STREQ(Capture_Device_Names[99], "cap 99");
    EXPECT_STREQ(Render_Device_Names[0], "");  // the table after it is untouched
    EXPECT_EQ(PreferredId(Stream_Capture), L"{cap}.long");  // a position beyond the table still works
    const HWND list = GetDlgItem(prefs, Capture_Device_List);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 104);
    EXPECT_EQ(ListText(list, 102), "cap 102");
    EXPECT_EQ(ListText(list, 103), std::string(Endpoint_Name_Chars - 1, 'N'));  // cut and terminated
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 103);

    card.ClearEndpoints();
    // The long name now lands at position 0, which has a slot in the table, so the cut is checked
    // there as well as in the list box. The new letter proves that the slot, which held "cap 0",
    // was rewritten.
    card.AddEndpoint(eCapture, L"{cap}.long", std::wstring(600, L'M'));
    ListEndpoints(Stream_Capture, 0, nullptr, 0);
    EXPECT_EQ(strlen(Capture_Device_Names[0]), static_cast<size_t>(Endpoint_Name_Chars - 1));
    EXPECT_EQ(Capture_Device_Names[0][0], 'M');
}

TEST_F(WasapiEndpoints, AFailingCallEndsTheListingWithWhatItHas) {
    AddEndpoints(eRender, "ren", 4);
    card.InjectFault(Card_Call::GetValue, E_OUTOFMEMORY, eRender, 2);  // the third name fails
    const HWND prefs = PreferencesStandIn();
    Preferences_Window = prefs;
    // Lies behind the failing name at position 2, so the listing ends before it can store an id or
    // select a row.
    Preferred_Render_Device = 3;
    ListRenderEndpoints();
    // The count covers all four endpoints although only two names were read, so it doesn't tell
    // how many names are filled in.
    EXPECT_EQ(Render_Endpoint_Count, 4);
    EXPECT_STREQ(Render_Device_Names[1], "ren 1");
    EXPECT_STREQ(Render_Device_Names[2], "");
    EXPECT_EQ(PreferredId(Stream_Render), L"");  // position 3 was never reached
    EXPECT_EQ(SendDlgItemMessageA(prefs, Render_Device_List, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(card.LiveObjects(), 0);  // what it held is released

    // Without an enumerator nothing changes.
    card.InjectFault(Card_Call::CreateEnumerator, REGDB_E_CLASSNOTREG);
    // The listing above left 4 here, and a successful new one would give 4 again. Only a different
    // value can show that nothing was written.
    Render_Endpoint_Count = -1;
    ListRenderEndpoints();
    EXPECT_EQ(Render_Endpoint_Count, -1);
}

}  // namespace

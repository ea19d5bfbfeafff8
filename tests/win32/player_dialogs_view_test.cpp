// The three player dialogs as a user first sees them, on the real start-up: the level meters
// drawn at rest and again after every repaint, the whole gain text inside its control, and
// the WAV player's loop texts clear of the volume bar.
#include "design_player_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "player/level_meter_scale.h"
#include "player/play_protocol.h"
#include "support/screen_capture.h"

namespace {

struct Player_Case {
    const char* name;
    int menuCommand;   // 0: the dialog the start-up opens
    HWND* dialog;
    bool fittedGainFont;
};
const Player_Case Players[] = {
    {"system_design", 0, &Design_Dialog, false},
    {"player_control", IDM_PLAYER_MODE, &Player_Dialog, true},
    {"wav_player", IDM_WAVE_PLAYER_MODE, &Wav_Player_Dialog, true},
};

COLORREF PenColour(Meter_Pen pen) {
    switch (pen) {
    case Meter_Orange: return RGB(255, 164, 0);
    case Meter_Blue: return RGB(0, 128, 255);
    case Meter_Magenta: return RGB(255, 0, 255);
    case Meter_Purple: return RGB(128, 0, 128);
    default: return RGB(0, 164, 0);
    }
}

// The start-up with the virtual sound card, the System Design dialog open.
class PlayerDialogsView : public DesignPlayerTest {
protected:
    static HWND Open(const Player_Case& player) {
        if (player.menuCommand) Command(player.menuCommand);
        PumpMessagesFor(300);   // every paint the opening queued has run
        return *player.dialog;
    }

    static COLORREF Pixel(HWND control, int x, int y) {
        HDC dc = GetDC(control);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(control, dc);
        return c;
    }

    // The top line and every stub of both meters, in the bars' own colours.
    static void ExpectMetersAtRest(HWND dialog, const std::string& when) {
        const Output_Roles roles = CurrentOutputRoles();
        for (const int id : {Input_Meter_Control, Output_Meter_Control}) {
            HWND meter = GetDlgItem(dialog, id);
            ASSERT_NE(meter, nullptr);
            RECT r;
            GetClientRect(meter, &r);
            const bool input = id == Input_Meter_Control;
            EXPECT_EQ(Pixel(meter, 8, 23), RGB(0, 0, 0)) << when << ": top line of meter " << id;
            for (int n = 1; n <= (input ? 8 : 16); ++n) {
                const COLORREF pen = PenColour(input ? InputPortPen(n) : OutputPen(n, roles));
                EXPECT_EQ(Pixel(meter, 4 + 8 * (n - 1), r.bottom - 4), pen) << when << ": stub " << n << " of meter " << id;
            }
        }
    }

    static void ScreenshotIfAsked(HWND dialog, const char* name) {
        if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR"))
            WriteScreenshot(dialog, (std::string(dir) + "\\" + name + ".bmp").c_str());
    }
};

TEST_F(PlayerDialogsView, MetersShowEveryStubAtRestAndAfterEveryRepaint) {
    for (const Player_Case& player : Players) {
        SCOPED_TRACE(player.name);
        HWND dialog = Open(player);
        ASSERT_NE(dialog, nullptr);
        ExpectMetersAtRest(dialog, "opened");
        ScreenshotIfAsked(dialog, player.name);

        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessagesFor(100);
        ExpectMetersAtRest(dialog, "dialog repainted");

        // A meter uncovered alone repaints alone.
        HWND output = GetDlgItem(dialog, Output_Meter_Control);
        InvalidateRect(output, nullptr, TRUE);
        UpdateWindow(output);
        ExpectMetersAtRest(dialog, "output meter repainted");
    }
}

// The widest gain text of any volume position, up to its ")", in the control's own font
// fits the control; the font is the title face and weight at the largest size that fits.
TEST_F(PlayerDialogsView, GainTextFitsItsControlInTheTitleFaceAtTheLargestSizeThatFits) {
    for (const Player_Case& player : Players) {
        if (!player.fittedGainFont) continue;
        SCOPED_TRACE(player.name);
        HWND dialog = Open(player);
        ASSERT_NE(dialog, nullptr);
        HWND control = GetDlgItem(dialog, IDC_GAIN_TEXT);
        const HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA look{};
        ASSERT_NE(GetObjectA(font, sizeof look, &look), 0);
        EXPECT_STREQ(look.lfFaceName, "Arial");
        EXPECT_EQ(look.lfWeight, FW_BOLD);
        EXPECT_LE(look.lfHeight, 24);
        EXPECT_GE(look.lfHeight, 8);

        RECT room;
        GetClientRect(control, &room);
        auto widest = [&](HFONT f) {
            HDC dc = GetDC(control);
            HGDIOBJ previous = SelectObject(dc, f);
            int most = 0;
            for (int position = 0; position <= Volume_Positions; ++position) {
                char text[64];
                FormatGainText(text, sizeof text, position, MasterGainOf(position));
                const std::string shown(text, GainTextVisibleChars(text));
                EXPECT_EQ(shown.back(), ')');
                SIZE size{};
                GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
                most = std::max<int>(most, size.cx);
            }
            SelectObject(dc, previous);
            ReleaseDC(control, dc);
            return most;
        };
        EXPECT_LE(widest(font), room.right) << "at " << look.lfHeight << " pixels";
        if (look.lfHeight < 24) {
            LOGFONTA larger = look;
            larger.lfHeight += 1;
            larger.lfWidth = (larger.lfHeight * 14 + 12) / 24;
            const HFONT next = CreateFontIndirectA(&larger);
            EXPECT_GT(widest(next), room.right) << "one size larger does not fit";
            DeleteObject(next);
        }
    }
}

TEST_F(PlayerDialogsView, WavPlayerLoopTextsStayClearOfTheVolumeBar) {
    HWND dialog = Open(Players[2]);
    ASSERT_NE(dialog, nullptr);
    auto rectOf = [&](int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT bar = rectOf(IDC_VOLUME);
    RECT client;
    GetClientRect(dialog, &client);
    for (const int id : {IDC_WAV_LOOP_TEXT_EVEN, IDC_WAV_LOOP_TEXT_ODD}) {
        const RECT label = rectOf(id);
        RECT common;
        EXPECT_FALSE(IntersectRect(&common, &label, &bar)) << id;
        EXPECT_GE(label.top, bar.bottom + 2) << id << " leaves a gap below the bar";
        EXPECT_LE(label.bottom, client.bottom) << id;
    }
}

}  // namespace

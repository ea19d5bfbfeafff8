// The live level keys: which messages they take, the steps from 1.0 to every floor and
// ceiling with the stored values and the caption figures, the volume range of each dialog,
// the KZR gain, the reset and the digits.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "player/hot_keys.h"
#include "player/play_protocol.h"

namespace {

// Windows virtual-key codes. The digit keys need no names here, because their codes equal the
// characters '0' to '9'.
constexpr unsigned Escape = 0x1B, PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
                   Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E;

// A player dialog's state as the keys see it, everything at its opening values.
struct Keys {
    // Indexed from 0, while the output numbers in the lists below count from 1: output 3 is
    // gains[2].
    std::atomic<float> gains[16];
    float kzr = 0.5f;
    int volume = 30;
    int rear[4] = {3, 4, 5, 6};
    int tweeters[3] = {7, 8, 9};
    int sub1 = 5, sub2 = 7;
    float last = 0.0f;
    // -1 means no profile has been asked for; a digit key puts its digit here.
    int request = -1;
    const Hot_Key_Instance& instance;

    explicit Keys(const Hot_Key_Instance& which = Player_Panel_Keys) : instance(which) {
        for (auto& g : gains) g.store(1.0f);
    }

    // Built afresh for each stroke, so changes a test makes to the lists or the volume count from
    // the next key on. Gains, KZR gain, last gain and request go in by address, and the keys write
    // to them directly.
    Hot_Key_Targets Targets() {
        return {gains, &kzr, volume, rear, tweeters, sub1, sub2, &last, &request};
    }
    // One stroke; the volume's new position is taken as the dialog takes it.
    Hot_Key_Effect Press(unsigned key) {
        const Hot_Key_Effect effect = ApplyHotKey(instance, key, Targets());
        if (effect.outcome == Hot_Key_Outcome::Volume) volume = effect.volumePosition;
        return effect;
    }
    // Presses the key as well as returning its text, so every call counts as a stroke and moves
    // the gains one step further.
    std::string Caption(unsigned key) {
        const Hot_Key_Effect effect = Press(key);
        EXPECT_EQ(effect.outcome, Hot_Key_Outcome::Caption);
        return effect.caption;
    }
    // Takes an output number from 1 to 16 and does not check it; 0 or 17 would read outside the
    // array.
    float Gain(int output) const { return gains[output - 1].load(); }
};

std::string Figure(const char* format, double db) {
    char text[32];
    snprintf(text, sizeof text, format, db);
    return text;
}

TEST(HotKeyAcceptance, OnlyKeyDownsOfTheTableWithTheDialogOpenAndNotSuspended) {
    struct Case {
        int code;
        int suspended;
        bool open;
        unsigned message;
        uintptr_t key;
        bool accepted;
        const char* what;
    };
    // Messages 0x0100, 0x0101, 0x0102 and 0x0104 are key-down, key-up, character and system
    // key-down. Each refused row departs from an accepted one in a single respect. The last key,
    // 0x125, has the low byte of Left (0x25), so a check that first narrowed the value to a byte
    // would wrongly take it.
    const Case cases[] = {
        {0, 0, true, 0x0100, Left, true, "Left key-down"},
        {0, 0, true, 0x0100, '5', true, "digit 5"},
        {0, 0, true, 0x0100, '0', true, "digit 0"},
        {0, 0, true, 0x0100, Escape, true, "Esc"},
        {-1, 0, true, 0x0100, Left, false, "negative hook code"},
        {0, 1, true, 0x0100, Left, false, "suspended"},
        {0, 0, false, 0x0100, Left, false, "own dialog closed"},
        {0, 0, true, 0x0101, Left, false, "key-up"},
        {0, 0, true, 0x0104, Left, false, "system key-down (Alt)"},
        {0, 0, true, 0x0102, '5', false, "character"},
        {0, 0, true, 0x0100, 0x60, false, "keypad 0"},
        {0, 0, true, 0x0100, 0x65, false, "keypad 5"},
        {0, 0, true, 0x0100, 0x69, false, "keypad 9"},
        {0, 0, true, 0x0100, 'A', false, "letter"},
        {0, 0, true, 0x0100, 0x10, false, "Shift"},
        {0, 0, true, 0x0100, 0x70, false, "F1"},
        {0, 0, true, 0x0100, 0x2F, false, "the key before 0"},
        {0, 0, true, 0x0100, 0x3A, false, "the key after 9"},
        {0, 0, true, 0x0100, 0x125, false, "a wParam beyond the key codes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotKeyAccepted(c.code, c.suspended, c.open, c.message, c.key), c.accepted) << c.what;
}

TEST(HotKeyAcceptance, ControlsThatTakeTypedKeysAreKnownByTheirClass) {
    // The class name is compared whole and without regard to case: "EDIT" matches, but neither
    // "Editor" nor "Edi" does.
    for (const char* typing : {"Edit", "EDIT", "edit", "ComboBox", "ComboLBox", "ListBox", "SysListView32"})
        EXPECT_TRUE(ClassTakesTypedKeys(typing)) << typing;
    for (const char* other : {"Button", "Static", "ScrollBar", "#32770", "Editor", "Edi", "", "msctls_trackbar32"})
        EXPECT_FALSE(ClassTakesTypedKeys(other)) << other;
    EXPECT_FALSE(ClassTakesTypedKeys(nullptr));
}

TEST(HotKeyAcceptance, AStrokeOfferedAgainActsOnce) {
    // Only the addresses of these two matter; they stand for two different window handles.
    int windowA = 0, windowB = 0;
    // The remembered stroke outlasts a call, so one left by earlier code could otherwise make the
    // first offer look like a repeat.
    ForgetLastStroke();
    EXPECT_TRUE(FirstOfferOfStroke({&windowA, Left, 1000}));
    EXPECT_FALSE(FirstOfferOfStroke({&windowA, Left, 1000})) << "the same message in the next dialog's processing";
    // Only the time differs from the stroke before. A held key repeats with new times, and each
    // repeat has to act.
    EXPECT_TRUE(FirstOfferOfStroke({&windowA, Left, 1033})) << "an auto-repeat";
    EXPECT_TRUE(FirstOfferOfStroke({&windowA, Right, 1033})) << "another key";
    EXPECT_TRUE(FirstOfferOfStroke({&windowB, Right, 1033})) << "another window";
    ForgetLastStroke();
    EXPECT_TRUE(FirstOfferOfStroke({&windowB, Right, 1033}));
}

// Figures -2 .. -18 for the first nine Left strokes, then the floor; Right to the ceiling.
TEST(HotKeyGains, RearStepsFromUnityToTheFloorAndTheCeiling) {
    Keys keys;
    for (int stroke = 1; stroke <= 12; ++stroke) {
        // One stroke is 2 dB: the ninth shows -18, the tenth reaches -20, and the eleventh and
        // twelfth stay there.
        const int db = stroke < 10 ? -2 * stroke : -20;
        EXPECT_EQ(keys.Caption(Left), "REAR 3,4,5,6 " + std::to_string(db) + " DOWN") << stroke;
    }
    // Compared exactly, because strokes at the floor must leave 0.1 itself and not a product of
    // ten rounded factors close to it.
    for (int output : keys.rear) EXPECT_EQ(keys.Gain(output), 0.1f) << output;
    EXPECT_EQ(keys.last, 0.1f);

    Keys up;
    std::string caption;
    for (int stroke = 0; stroke < 10; ++stroke) caption = up.Caption(Right);
    EXPECT_EQ(caption, "REAR 3,4,5,6 20 UP");
    EXPECT_EQ(up.Gain(3), 10.0f);
    EXPECT_EQ(up.Caption(Right), "REAR 3,4,5,6 20 UP");
    EXPECT_EQ(up.Gain(6), 10.0f);
    EXPECT_EQ(up.Gain(1), 1.0f) << "outputs outside the list keep their gain";
}

TEST(HotKeyGains, TweeterStepsEndAtTheStoredTenDecibelLimits) {
    Keys down;
    std::string caption;
    // Tweeter keys move 1 dB a stroke, half the rear step, so ten strokes from unity reach -10 dB,
    // a gain of about 0.316.
    for (int stroke = 0; stroke < 10; ++stroke) caption = down.Caption(Home);
    EXPECT_EQ(caption, "TWE 7,8,9 -10 DOWN");
    EXPECT_EQ(down.Gain(7), 0.31622776f);
    EXPECT_EQ(down.Caption(Home), "TWE 7,8,9 -10 DOWN");
    EXPECT_EQ(down.Gain(9), 0.31622776f);

    // Ten End strokes land just below the ceiling test and stay; the eleventh stores the limit.
    Keys up;
    for (int stroke = 0; stroke < 10; ++stroke) caption = up.Caption(End);
    // The tweeter figure fills three characters, hence two spaces before 10 here and before -0 in
    // the next test; the rear figure is not padded.
    EXPECT_EQ(caption, "TWE 7,8,9  10 UP");
    EXPECT_EQ(up.Gain(8), 3.1622775f);
    EXPECT_EQ(up.Caption(End), "TWE 7,8,9  10 UP");
    EXPECT_EQ(up.Gain(8), 3.1622777f);
}

TEST(HotKeyGains, ADownAndUpAgainShowsTheRoundedFactors) {
    Keys rear;
    rear.Caption(Left);
    EXPECT_EQ(rear.Caption(Right), "REAR 3,4,5,6 0 UP");
    EXPECT_EQ(rear.Gain(3), 1.0f);

    Keys tweeter;
    tweeter.Caption(Home);
    // The down and up factors do not multiply back to exactly 1. The result is the float just
    // below it, whose level is a tiny negative number that prints as -0. The rear pair above does
    // return to 1.0.
    EXPECT_EQ(tweeter.Caption(End), "TWE 7,8,9  -0 UP");
    EXPECT_EQ(tweeter.Gain(7), 0.99999994f);
}

TEST(HotKeyGains, SubwooferStepsShowOneDecimalOfTheLastOutputStepped) {
    Keys keys;
    EXPECT_EQ(keys.Caption(Insert), "SUB 5, 7, -2.0 DOWN");
    EXPECT_EQ(keys.Gain(5), 0.794328234f);
    EXPECT_EQ(keys.Gain(7), 0.794328234f);
    keys.gains[6].store(0.5f);   // output 7, the last of the list, sets the figure
    // Output 7 goes from 0.5, about -6.02 dB, up 2 dB to -4.02, printed as -4.0. Output 5 is back
    // at 0 dB by then, so a figure taken from the first output would read 0.0.
    const std::string caption = keys.Caption(Delete);
    EXPECT_EQ(caption, "SUB 5, 7, " + Figure("%.1f", 20.0 * std::log10(double(keys.Gain(7)))) + " UP");
    EXPECT_EQ(caption, "SUB 5, 7, -4.0 UP");
    EXPECT_EQ(keys.Gain(5), 1.0f);
    // Output 5 is at the ceiling after ten of these, but output 7 starts from -4.02 dB and stands
    // at about 19.98 after twelve. The next stroke takes it to the limit.
    for (int stroke = 0; stroke < 12; ++stroke) keys.Caption(Delete);
    EXPECT_EQ(keys.Caption(Delete), "SUB 5, 7, 20.0 UP");
    EXPECT_EQ(keys.Gain(5), 10.0f);
    // The whole way from 20 to -20 dB takes twenty strokes; the remaining ones press against the
    // floor.
    for (int stroke = 0; stroke < 25; ++stroke) keys.Caption(Insert);
    EXPECT_EQ(keys.Caption(Insert), "SUB 5, 7, -20.0 DOWN");
    EXPECT_EQ(keys.Gain(7), 0.1f);
}

TEST(HotKeyGains, RepeatedAndSharedOutputsAreSteppedEachTime) {
    Keys twice;
    twice.rear[1] = 3;   // output 3 in two rear fields
    // The caption says -2 because its figure comes from output 6, the last in the list, although
    // output 3 has already dropped by 4 dB.
    EXPECT_EQ(twice.Caption(Left), "REAR 3,3,5,6 -2 DOWN");
    // The second step is worked out in long double and rounded to float once; the exact comparison
    // depends on the same rounding here.
    EXPECT_EQ(twice.Gain(3), static_cast<float>(static_cast<long double>(0.794328234f) * 0.794328234L));
    EXPECT_EQ(Figure("%.0f", 20.0 * std::log10(double(twice.Gain(3)))), "-4");

    Keys shared;
    shared.tweeters[0] = 5;   // output 5 is a rear and a tweeter output, and a subwoofer
    shared.Caption(Left);
    shared.Caption(Home);
    shared.Caption(Insert);
    // Rear -2, tweeter -1 and subwoofer -2 add up to -5 dB, within the rounding of three float
    // products.
    EXPECT_NEAR(20.0 * std::log10(double(shared.Gain(5))), -5.0, 1e-5);
}

// Numbers outside 1..16 are printed as they stand but step nothing; the figure is that of the
// last output stepped, so it can come from an earlier key.
TEST(HotKeyGains, OutputsOutsideTheSixteenAreSkippedButPrinted) {
    Keys keys;
    keys.rear[0] = 0;
    keys.rear[2] = 17;
    keys.rear[3] = -3;
    // Only output 4 is stepped. The invalid 17 and -3 come after it in the list and do not disturb
    // its figure.
    EXPECT_EQ(keys.Caption(Left), "REAR 0,4,17,-3 -2 DOWN");
    for (int output = 1; output <= 16; ++output) EXPECT_EQ(keys.Gain(output), output == 4 ? 0.794328234f : 1.0f) << output;

    keys.sub1 = 0;
    keys.sub2 = 99;
    // Neither subwoofer number is valid, so nothing moves and the last gain still holds output 4's
    // -2 dB, even though the key was an upward one.
    EXPECT_EQ(keys.Caption(Delete), "SUB 0, 99, -2.0 UP") << "the figure of the rear step before";
}

TEST(HotKeyGains, TheRearCaptionAndKzrOffsetDifferByDialog) {
    // A KZR gain whose figure lies between the roundings that the two offsets give.
    const double target = std::pow(10.0, -10.0515 / 20.0);
    struct Case {
        const Hot_Key_Instance* instance;
        const char* rear;
        const char* kzr;
    };
    const Case cases[] = {
        {&Design_Panel_Keys, "REA 3,4,5,6 -2 DOWN", "KZR -10.1dB UP"},
        {&Player_Panel_Keys, "REAR 3,4,5,6 -2 DOWN", "KZR -10.0dB UP"},
        {&Wav_Player_Keys, "REAR 3,4,5,6 -2 DOWN", "KZR -10.0dB UP"},
    };
    for (const Case& c : cases) {
        Keys keys(*c.instance);
        EXPECT_EQ(keys.Caption(Left), c.rear);
        // PageUp multiplies by 1.25892541, or 2 dB, so dividing by it first makes the stroke land
        // on the target. A figure of -10.0515 rounds to -10.1, but raising it by little more than
        // 0.0015 gives -10.0.
        keys.kzr = static_cast<float>(target / 1.25892541);
        EXPECT_EQ(keys.Caption(PageUp), c.kzr);
    }
}

TEST(HotKeyKzr, PageUpToUnityAndPageDownToTheFloor) {
    Keys up;
    EXPECT_EQ(up.Caption(PageUp), "KZR -4.0dB UP");
    EXPECT_EQ(up.Caption(PageUp), "KZR -2.0dB UP");
    // From 0.5, or -6.02 dB, three 2 dB steps end at about -0.02 dB, which prints as -0.0. The
    // gain is still under 1, so it takes a fourth stroke to store unity.
    EXPECT_EQ(up.Caption(PageUp), "KZR -0.0dB UP");
    EXPECT_NEAR(up.kzr, 0.9976, 0.0001);
    EXPECT_LT(up.kzr, 1.0f);
    EXPECT_EQ(up.Caption(PageUp), "KZR 0.0dB UP");
    EXPECT_EQ(up.kzr, 1.0f);
    EXPECT_EQ(up.Caption(PageUp), "KZR 0.0dB UP");
    EXPECT_EQ(up.kzr, 1.0f);

    Keys down;
    std::string caption;
    // Seven steps down from -6.02 dB would come to -20.02, just past the floor, so the seventh
    // stores 0.1.
    for (int stroke = 0; stroke < 7; ++stroke) caption = down.Caption(PageDown);
    EXPECT_EQ(caption, "KZR -20.0dB DOWN");
    EXPECT_EQ(down.kzr, 0.1f);
    EXPECT_EQ(down.last, 0.0f) << "the KZR keys leave the last output gain alone";
    for (int output = 1; output <= 16; ++output) EXPECT_EQ(down.Gain(output), 1.0f);
}

TEST(HotKeyKzr, WithoutAProjectTheKzrKeysDoNothing) {
    Keys keys;
    Hot_Key_Targets targets = keys.Targets();
    // A null KZR gain stands for having no project open. PageUp then has nothing to change, while
    // Esc still resets the outputs and returns its caption.
    targets.kzrGain = nullptr;
    EXPECT_EQ(ApplyHotKey(Player_Panel_Keys, PageUp, targets).outcome, Hot_Key_Outcome::None);
    EXPECT_EQ(ApplyHotKey(Player_Panel_Keys, Escape, targets).outcome, Hot_Key_Outcome::Caption);
}

TEST(HotKeyReset, EscResetsTheGainsAndLeavesTheVolumeAndTheLastGain) {
    Keys keys;
    keys.Caption(Left);
    keys.Caption(End);
    keys.Caption(PageDown);
    keys.Press(Up);
    const int volume = keys.volume;
    // Left by the End stroke, since PageDown and Up do not touch it. After the reset it no longer
    // matches any output's gain, all of which are back at 1.0.
    const float last = keys.last;
    const Hot_Key_Effect effect = keys.Press(Escape);
    ASSERT_EQ(effect.outcome, Hot_Key_Outcome::Caption);
    EXPECT_STREQ(effect.caption, "SUB 5, 7, 0.0 RESET");
    EXPECT_EQ(keys.kzr, 0.5f);
    for (int output = 1; output <= 16; ++output) EXPECT_EQ(keys.Gain(output), 1.0f) << output;
    EXPECT_EQ(keys.volume, volume);
    EXPECT_EQ(keys.last, last);
}

TEST(HotKeyVolume, UpAndDownStayWithinEachDialogsRange) {
    struct Case {
        const Hot_Key_Instance* instance;
        int from;
        unsigned key;
        int to;
    };
    // A stroke moves the volume by 3 and the result is then held between 0 and the dialog's top,
    // 66 for the design panel and 63 for the other two. So 62 Up gives 65, held to 63, and from 64
    // the Up key actually lowers the position. A start of 90 Down gives 87, held to 66.
    const Case cases[] = {
        {&Design_Panel_Keys, 30, Up, 33},     {&Design_Panel_Keys, 30, Down, 27},
        {&Design_Panel_Keys, 64, Up, 66},     {&Design_Panel_Keys, 66, Up, 66},
        {&Player_Panel_Keys, 60, Up, 63},     {&Player_Panel_Keys, 62, Up, 63},
        {&Player_Panel_Keys, 63, Up, 63},     {&Player_Panel_Keys, 64, Up, 63},
        {&Player_Panel_Keys, 65, Up, 63},     {&Player_Panel_Keys, 66, Up, 63},
        {&Wav_Player_Keys, 66, Up, 63},       {&Design_Panel_Keys, 3, Down, 0},
        {&Player_Panel_Keys, 2, Down, 0},     {&Wav_Player_Keys, 1, Down, 0},
        {&Player_Panel_Keys, 4, Down, 1},     {&Player_Panel_Keys, 0, Down, 0},
        // Positions outside the bar that a loaded project may hold come back into range.
        {&Design_Panel_Keys, 90, Down, 66},   {&Player_Panel_Keys, -20, Up, 0},
        {&Player_Panel_Keys, 80, Up, 63},
    };
    for (const Case& c : cases) {
        Keys keys(*c.instance);
        keys.volume = c.from;
        const Hot_Key_Effect effect = keys.Press(c.key);
        EXPECT_EQ(effect.outcome, Hot_Key_Outcome::Volume);
        EXPECT_EQ(effect.volumePosition, c.to) << c.from << (c.key == Up ? " Up" : " Down");
        EXPECT_STREQ(effect.caption, "") << "the volume keys write no caption";
    }
    // The gain the dialog then sets: position 0 is silence, 1 the quietest that plays.
    EXPECT_EQ(MasterGainOf(0), 0.0f);
    // About -50 dB.
    EXPECT_NEAR(MasterGainOf(1), 0.00316, 0.000005);
}

TEST(HotKeyProfiles, DigitsRequestTheirProfileAndNameTheDialogsTimer) {
    for (unsigned digit = 0; digit <= 9; ++digit)
        for (const auto& [instance, timer] : {std::pair{&Design_Panel_Keys, 10111u}, std::pair{&Player_Panel_Keys, 10111u},
                                              std::pair{&Wav_Player_Keys, 5045u}}) {
            Keys keys(*instance);
            const Hot_Key_Effect effect = keys.Press('0' + digit);
            EXPECT_EQ(effect.outcome, Hot_Key_Outcome::Profile);
            EXPECT_EQ(effect.timer, timer);
            EXPECT_EQ(keys.request, static_cast<int>(digit));
            // The request keeps the digit as typed, and only ProfileSlotOf turns it into a
            // zero-based slot: 1 gives slot 0, 9 gives slot 8, and 0 comes last as slot 9.
            EXPECT_EQ(ProfileSlotOf(keys.request), digit == 0 ? 9 : static_cast<int>(digit) - 1);
            for (int output = 1; output <= 16; ++output) EXPECT_EQ(keys.Gain(output), 1.0f);
        }
}

TEST(HotKeyProfiles, KeysOutsideTheTableDoNothing) {
    // These go straight to ApplyHotKey without the acceptance check, so it must ignore foreign
    // keys by itself: keypad 0 and 9, the letter A, Shift, and the codes just before Insert and
    // before the digit 0.
    for (unsigned key : {0x60u, 0x69u, 0x41u, 0x10u, 0x2Cu, 0x2Fu}) {
        Keys keys;
        EXPECT_EQ(keys.Press(key).outcome, Hot_Key_Outcome::None) << key;
        EXPECT_EQ(keys.request, -1);
        EXPECT_EQ(keys.volume, 30);
    }
}

}  // namespace

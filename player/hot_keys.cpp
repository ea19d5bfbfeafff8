// player/hot_keys.cpp — the live level keys: acceptance, the key table and the steps.
#include "player/hot_keys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Turns key presses into level changes for the live player. HotKeyAccepted filters messages,
// FirstOfferOfStroke recognises a stroke that was already offered, and ApplyHotKey selects the
// handler; these do not call one another, so the caller has to combine them. Gain keys write
// straight through the targets and return a caption, while a volume key only returns the new
// position for the caller to apply. A digit key stores a profile request and returns a timer value
// with it.
float Hotkey_Last_Gain = 0.0f;

const Hot_Key_Instance Design_Panel_Keys = {66, 10111, "REA", 0.000001};
const Hot_Key_Instance Player_Panel_Keys = {63, 10111, "REAR", 0.0001};
const Hot_Key_Instance Wav_Player_Keys = {63, 5045, "REAR", 0.0001};

namespace {

// Virtual keys of the table.
constexpr unsigned Key_Escape = 0x1B;
constexpr unsigned Key_Page_Up = 0x21;
constexpr unsigned Key_Page_Down = 0x22;
constexpr unsigned Key_End = 0x23;
constexpr unsigned Key_Home = 0x24;
constexpr unsigned Key_Left = 0x25;
constexpr unsigned Key_Up = 0x26;
constexpr unsigned Key_Right = 0x27;
constexpr unsigned Key_Down = 0x28;
constexpr unsigned Key_Insert = 0x2D;
constexpr unsigned Key_Delete = 0x2E;
constexpr unsigned Key_0 = 0x30;
constexpr unsigned Key_9 = 0x39;

// The factors stand for ±2 dB and ±1 dB; they are the rounded figures the keys have always
// multiplied by, so a step down and up again does not always land on the start.
constexpr double Step_Down = 0.794328234;
constexpr double Step_Up = 1.25892541;
constexpr double Tweeter_Step_Down = 0.891250938;
constexpr double Tweeter_Step_Up = 1.12201845;

// Limits: the figure a stored gain is tested against and the value stored instead. The
// tweeter tests lie just outside ±10 dB, so the stored limits are exact ±10 dB.
constexpr double Gain_Floor_Test = 0.1;
constexpr float Gain_Floor = 0.1f;
constexpr double Gain_Ceiling_Test = 10.0;
constexpr float Gain_Ceiling = 10.0f;
constexpr double Tweeter_Floor_Test = 0.3163;
constexpr float Tweeter_Floor = 0.31622776f;
constexpr double Tweeter_Ceiling_Test = 3.163;
constexpr float Tweeter_Ceiling = 3.1622777f;
constexpr double Kzr_Ceiling_Test = 1.0;
constexpr float Kzr_Ceiling = 1.0f;
constexpr float Kzr_Reset = 0.5f;
constexpr int Volume_Step = 3;

// One key direction: `up` decides whether a result above or below `test` is replaced by `limit`.
// The pair is separate so that the stored limit need not equal the tested figure.
struct Gain_Key {
    double factor;
    bool up;
    double test;
    float limit;
};
// The SUB keys use this pair as well, so a change here alters both groups.
constexpr Gain_Key Rear_Down = {Step_Down, false, Gain_Floor_Test, Gain_Floor};
constexpr Gain_Key Rear_Up = {Step_Up, true, Gain_Ceiling_Test, Gain_Ceiling};
constexpr Gain_Key Tweeter_Down = {Tweeter_Step_Down, false, Tweeter_Floor_Test, Tweeter_Floor};
constexpr Gain_Key Tweeter_Up = {Tweeter_Step_Up, true, Tweeter_Ceiling_Test, Tweeter_Ceiling};

Hot_Key_Stroke g_lastStroke{};
bool g_haveLastStroke = false;

// Steps every output of `outputs` in list order; a number outside 1..16 is skipped. Each
// gain is stored once, already held at its limit.
void StepOutputs(const Hot_Key_Targets& t, const int* outputs, int count, const Gain_Key& key) {
    // An output listed twice is stepped twice: two entries of 3 with Rear_Up take its gain from
    // 1.0 to about 1.585, or 4 dB.
    for (int i = 0; i < count; ++i) {
        const int output = outputs[i];
        if (output < 1 || output > 16) continue;
        std::atomic<float>& gain = t.outputGain[output - 1];
        const float stepped = SteppedGain(gain.load(std::memory_order_relaxed), key.factor, key.up, key.test, key.limit);
        gain.store(stepped, std::memory_order_relaxed);
        *t.lastGain = stepped;
    }
}

// Reports the last output stepped, even if the others in the group stand at different gains. When
// every output was skipped, it repeats the figure left by an earlier step.
double LastGainDb(const Hot_Key_Targets& t) { return 20.0 * std::log10(static_cast<double>(*t.lastGain)); }

// The format is chosen at run time, so the values must match the conversions of both the UP and
// the DOWN text. Text that is too long is cut to the caption's size.
Hot_Key_Effect Caption(const char* format, auto... values) {
    Hot_Key_Effect effect;
    effect.outcome = Hot_Key_Outcome::Caption;
    snprintf(effect.caption, sizeof effect.caption, format, values...);
    return effect;
}

Hot_Key_Effect RearKey(const Hot_Key_Instance& instance, const Hot_Key_Targets& t, const Gain_Key& key) {
    StepOutputs(t, t.rearOutputs, 4, key);
    const int* o = t.rearOutputs;
    return Caption(key.up ? "%s %d,%d,%d,%d %.0f UP" : "%s %d,%d,%d,%d %.0f DOWN", instance.rearWord, o[0], o[1],
                   o[2], o[3], LastGainDb(t));
}

// From 1.0, ten steps up reach about 3.1623, still under the 3.163 test; the eleventh gives about
// 3.55 and is held at 3.1622777.
Hot_Key_Effect TweeterKey(const Hot_Key_Targets& t, const Gain_Key& key) {
    StepOutputs(t, t.tweeterOutputs, 3, key);
    const int* o = t.tweeterOutputs;
    return Caption(key.up ? "TWE %d,%d,%d  %.0f UP" : "TWE %d,%d,%d %.0f DOWN", o[0], o[1], o[2], LastGainDb(t));
}

Hot_Key_Effect SubKey(const Hot_Key_Targets& t, const Gain_Key& key) {
    const int outputs[2] = {t.bassTarget1, t.bassTarget2};
    StepOutputs(t, outputs, 2, key);
    return Caption(key.up ? "SUB %d, %d, %.1f UP" : "SUB %d, %d, %.1f DOWN", outputs[0], outputs[1], LastGainDb(t));
}

Hot_Key_Effect KzrKey(const Hot_Key_Instance& instance, const Hot_Key_Targets& t, bool up) {
    if (!t.kzrGain) return {};
    // The target is a plain float, so access goes through atomic_ref, as it does in ResetKey.
    std::atomic_ref<float> kzr(*t.kzrGain);
    const float stepped = up ? SteppedGain(kzr.load(std::memory_order_relaxed), Step_Up, true, Kzr_Ceiling_Test, Kzr_Ceiling)
                             : SteppedGain(kzr.load(std::memory_order_relaxed), Step_Down, false, Gain_Floor_Test, Gain_Floor);
    kzr.store(stepped, std::memory_order_relaxed);
    // The offset keeps the logarithm finite. A gain of 0 stays 0 on a step up, and with an offset
    // of 0.0001 the caption reads -80.0dB instead of minus infinity.
    const double db = 20.0 * std::log10(static_cast<double>(stepped) + instance.kzrCaptionOffset);
    return Caption(up ? "KZR %.1fdB UP" : "KZR %.1fdB DOWN", db);
}

// Sets all 16 outputs to 1.0, not just those in the key groups, and KZR to 0.5, about -6 dB. The
// last gain and the volume position stay as they are.
Hot_Key_Effect ResetKey(const Hot_Key_Targets& t) {
    if (t.kzrGain) std::atomic_ref<float>(*t.kzrGain).store(Kzr_Reset, std::memory_order_relaxed);
    for (int o = 0; o < 16; ++o) t.outputGain[o].store(1.0f, std::memory_order_relaxed);
    return Caption("SUB %d, %d, %.1f RESET", t.bassTarget1, t.bassTarget2, 20.0 * std::log10(1.0));
}

// A loaded project may hold a position outside the bar's range; the next step brings it in.
Hot_Key_Effect VolumeKey(const Hot_Key_Instance& instance, const Hot_Key_Targets& t, int step) {
    // With a highest position of 66, 65 + 3 gives 68 and is held at 66, while 1 - 3 gives -2 and
    // becomes 0.
    int position = t.volumePosition + step;
    if (position > instance.highestVolume) position = instance.highestVolume;
    if (position < 0) position = 0;
    Hot_Key_Effect effect;
    effect.outcome = Hot_Key_Outcome::Volume;
    effect.volumePosition = position;
    return effect;
}

Hot_Key_Effect ProfileKey(const Hot_Key_Instance& instance, const Hot_Key_Targets& t, unsigned key) {
    *t.profileRequest = static_cast<int>(key - Key_0);
    Hot_Key_Effect effect;
    effect.outcome = Hot_Key_Outcome::Profile;
    effect.timer = instance.profileTimer;
    return effect;
}

}  // namespace

float SteppedGain(float gain, double factor, bool up, double test, float limit) {
    const float stored = static_cast<float>(static_cast<long double>(gain) * static_cast<long double>(factor));
    if (up ? static_cast<double>(stored) > test : static_cast<double>(stored) < test) return limit;
    return stored;
}

// Must list the same keys as ApplyHotKey: a key missing here is never accepted, and one missing
// there yields an empty effect.
bool IsHotKey(unsigned virtualKey) {
    switch (virtualKey) {
    case Key_Escape:
    case Key_Page_Up:
    case Key_Page_Down:
    case Key_End:
    case Key_Home:
    case Key_Left:
    case Key_Up:
    case Key_Right:
    case Key_Down:
    case Key_Insert:
    case Key_Delete:
        return true;
    }
    return virtualKey >= Key_0 && virtualKey <= Key_9;
}

bool HotKeyAccepted(int hookCode, int suspended, bool ownDialogOpen, unsigned message, uintptr_t wparam) {
    if (hookCode < 0) return false;
    if (suspended != 0) return false;
    if (!ownDialogOpen) return false;
    if (message != Hot_Key_Message) return false;
    // The range is checked before the cast; otherwise a 64-bit value such as 0x100000025 would
    // shrink to 0x25 and pass as the Left key.
    return wparam <= 0xFF && IsHotKey(static_cast<unsigned>(wparam));
}

bool ClassTakesTypedKeys(const char* className) {
    static const char* const typing[] = {"Edit", "ComboBox", "ComboLBox", "ListBox", "SysListView32"};
    if (!className) return false;
    for (const char* name : typing) {
        // Class names compare without regard to case, as the system registers them.
        size_t i = 0;
        while (name[i] && className[i] && (name[i] | 0x20) == (className[i] | 0x20)) ++i;
        // Both strings must end together, so "EditBox" does not match "Edit" although its first
        // four letters do.
        if (!name[i] && !className[i]) return true;
    }
    return false;
}

bool FirstOfferOfStroke(const Hot_Key_Stroke& stroke) {
    // Window, key and time must all agree for a repeat. Only the latest stroke is remembered, so
    // an older one offered again after another counts as new.
    if (g_haveLastStroke && g_lastStroke.window == stroke.window && g_lastStroke.key == stroke.key &&
        g_lastStroke.time == stroke.time)
        return false;
    g_lastStroke = stroke;
    g_haveLastStroke = true;
    return true;
}

void ForgetLastStroke() { g_haveLastStroke = false; }

Hot_Key_Effect ApplyHotKey(const Hot_Key_Instance& instance, unsigned virtualKey, const Hot_Key_Targets& targets) {
    switch (virtualKey) {
    case Key_Up: return VolumeKey(instance, targets, Volume_Step);
    case Key_Down: return VolumeKey(instance, targets, -Volume_Step);
    case Key_Left: return RearKey(instance, targets, Rear_Down);
    case Key_Right: return RearKey(instance, targets, Rear_Up);
    case Key_Home: return TweeterKey(targets, Tweeter_Down);
    case Key_End: return TweeterKey(targets, Tweeter_Up);
    case Key_Page_Up: return KzrKey(instance, targets, true);
    case Key_Page_Down: return KzrKey(instance, targets, false);
    case Key_Escape: return ResetKey(targets);
    case Key_Insert: return SubKey(targets, Rear_Down);
    case Key_Delete: return SubKey(targets, Rear_Up);
    }
    // The range check keeps the digit subtraction in ProfileKey within 0 to 9; 0x37 becomes
    // request 7.
    if (virtualKey >= Key_0 && virtualKey <= Key_9) return ProfileKey(instance, targets, virtualKey);
    return {};
}

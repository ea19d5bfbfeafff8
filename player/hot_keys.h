// player/hot_keys.h — the live level keys of the player dialogs: which key-down messages they
// take, and what each key does to the volume, the output gains, the KZR gain and the profile
// request. Pure: no <windows.h>; player/win32/hot_keys_hook.h puts it on the UI thread's keys.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The gain that the most recent rear, tweeter or subwoofer step left; shared by the three
// dialogs' keys for the whole run of the program.
extern float Hotkey_Last_Gain;

// What tells one dialog's keys from another's.
struct Hot_Key_Instance {
    int highestVolume;        // the highest position Up reaches
    unsigned profileTimer;    // the own dialog's timer that a digit arms
    const char* rearWord;     // first word of the Left / Right caption
    double kzrCaptionOffset;  // added to KZR_Gain before the caption's logarithm
};
extern const Hot_Key_Instance Design_Panel_Keys;   // System Design + Player
extern const Hot_Key_Instance Player_Panel_Keys;   // Player Control
extern const Hot_Key_Instance Wav_Player_Keys;     // WAV player

constexpr unsigned Hot_Key_Message = 0x0100;   // WM_KEYDOWN
constexpr unsigned Profile_Key_Ms = 200;       // a digit loads its profile this long after the last digit

// Whether `virtualKey` is one of the level or digit keys (the keypad's digits are not).
bool IsHotKey(unsigned virtualKey);

// The checks before a message is looked at, in their order: a negative hook code, the keys
// suspended, the own dialog closed, a message other than a key-down, a key that is not ours.
bool HotKeyAccepted(int hookCode, int suspended, bool ownDialogOpen, unsigned message, uintptr_t wparam);

// Window classes whose controls take typed text or navigate a list with the arrows: keys
// addressed to such a control in another window are the user's typing there, not ours.
bool ClassTakesTypedKeys(const char* className);

// One key stroke as the message carries it. The message loop offers the same message to the
// dialog processing of every open player dialog, and each offering reaches the hooks.
struct Hot_Key_Stroke {
    const void* window;
    uintptr_t key;
    uint32_t time;
};
// True the first time a stroke is offered, false when it is the stroke acted on last. The
// memory is shared by every instance so that one stroke acts once in all.
bool FirstOfferOfStroke(const Hot_Key_Stroke& stroke);
void ForgetLastStroke();

// The state the keys read and write. The gains are stored once per value (atomically), as
// the real-time threads read them while blocks run.
struct Hot_Key_Targets {
    std::atomic<float>* outputGain;   // 16 gains, [output - 1]
    float* kzrGain;                   // the project's KZR gain; null while there is no project
    int volumePosition;               // the project's volume position now
    const int* rearOutputs;           // 4 output numbers, Left / Right
    const int* tweeterOutputs;        // 3 output numbers, Home / End
    int bassTarget1, bassTarget2;     // the two subwoofers, Insert / Delete / Esc
    float* lastGain;                  // Hotkey_Last_Gain
    int* profileRequest;              // Profile_Request
};

// What is left for the dialog once a key has acted.
enum class Hot_Key_Outcome { None, Caption, Volume, Profile };
struct Hot_Key_Effect {
    Hot_Key_Outcome outcome = Hot_Key_Outcome::None;
    char caption[64] = "";   // Caption: the own dialog's new window text
    int volumePosition = 0;  // Volume: the new position, through SetVolumePosition
    unsigned timer = 0;      // Profile: the own dialog's timer to arm for Profile_Key_Ms
};

// Carries out one accepted key. The digits set the profile request only: the caller arms
// the timer and stops playback.
Hot_Key_Effect ApplyHotKey(const Hot_Key_Instance& instance, unsigned virtualKey, const Hot_Key_Targets& targets);

// One gain step as the keys take it: the product in extended precision stored as a float,
// then held at the limit. Exposed for the tests of the limits.
float SteppedGain(float gain, double factor, bool up, double test, float limit);

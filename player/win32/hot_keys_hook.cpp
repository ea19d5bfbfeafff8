// player/win32/hot_keys_hook.cpp — the live level keys on the UI thread's message-filter hooks.
#include "player/win32/hot_keys_hook.h"

#include <cstdio>

#include "driverdata/driverdata.h"
#include "driverdata/record_validation.h"
#include "driverdata/win32/file_dialogs.h"
#include "engine/engine.h"
#include "player/hot_keys.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "player/win32/volume_bar.h"
#include "platform/message_box.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Turns key strokes seen by the message filter of the UI thread into live level changes or a
// profile request. Each hook procedure gives its key set and dialog to RunKeyHook, which tests the
// message, lets ActOnKey carry out the effect and hands the message on whatever the outcome.
// InstallKeyHook and RemoveKeyHook keep the table of handles and the shared handle in step. A
// profile key only arms a timer and stops the engine; ReadRequestedProfile loads the file later,
// once the run is over.
HHOOK Key_Hook_Handle = nullptr;

namespace {

struct Installed_Hook {
    HOOKPROC hook;
    HHOOK handle;
};
// One slot per procedure, so a procedure can be installed once at most; a null handle means not
// installed.
Installed_Hook Installed[3] = {{DesignPanelKeyHook, nullptr}, {PlayerPanelKeyHook, nullptr}, {WavPlayerKeyHook, nullptr}};

Installed_Hook* SlotOf(HOOKPROC hook) {
    for (Installed_Hook& slot : Installed)
        if (slot.hook == hook) return &slot;
    return nullptr;
}

// The keys are offered every key-down of the thread. Typing into an edit field or moving
// through a list of another window (the preferences' output numbers, say) is not meant for
// playback: a digit there would replace the project in memory.
bool MeantForTheKeys(HWND ownDialog, HWND target) {
    // Accepts the dialog's own controls before looking at their class, so a digit typed in an edit
    // field of this dialog still acts as a hot key.
    if (!target || target == ownDialog || IsChild(ownDialog, target)) return true;
    char className[64] = "";
    GetClassNameA(target, className, sizeof className);
    return !ClassTakesTypedKeys(className);
}

// Built afresh for each key, because pr_file may be null or replaced between strokes. The volume
// goes in as a plain value, so a change to it comes back in the effect and ActOnKey applies it.
Hot_Key_Targets CurrentTargets() {
    Hot_Key_Targets t{};
    t.outputGain = Output_Gain;
    t.kzrGain = pr_file ? &pr_file->tail.KZR_Gain : nullptr;
    t.volumePosition = pr_file ? std::atomic_ref<int32_t>(pr_file->tail.Volume_Position).load() : Volume_After_Stop;
    t.rearOutputs = Rear_Outputs;
    t.tweeterOutputs = Tweeter_Outputs;
    t.bassTarget1 = Bass_Feed_Target_1;
    t.bassTarget2 = Bass_Feed_Target_2;
    t.lastGain = &Hotkey_Last_Gain;
    t.profileRequest = &Profile_Request;
    return t;
}

void ActOnKey(const Hot_Key_Instance& instance, HWND ownDialog, unsigned key) {
    const Hot_Key_Effect effect = ApplyHotKey(instance, key, CurrentTargets());
    switch (effect.outcome) {
    case Hot_Key_Outcome::None: break;
    case Hot_Key_Outcome::Caption: SetWindowTextA(ownDialog, effect.caption); break;
    case Hot_Key_Outcome::Volume: SetVolumePosition(ownDialog, effect.volumePosition); break;
    case Hot_Key_Outcome::Profile:
        // Arming again restarts the delay: of several digits only the last one's profile loads.
        SetTimer(ownDialog, effect.timer, Profile_Key_Ms, nullptr);
        // The audio loops poll this flag and stop their streams, so the run winds down while the
        // timer is still counting.
        Engine_Running.store(0);
        break;
    }
}

LRESULT RunKeyHook(const Hot_Key_Instance& instance, HWND ownDialog, int code, WPARAM wparam, LPARAM lparam) {
    const MSG* message = reinterpret_cast<const MSG*>(lparam);
    // With two dialogs open, CallNextHookEx offers the same message to both hooks; window, key and
    // time together identify the stroke. That test stands last so that a stroke this hook turns
    // down is not recorded here and another hook can still take it.
    if (message && HotKeyAccepted(code, Hotkeys_Suspended, ownDialog != nullptr, message->message, message->wParam) &&
        MeantForTheKeys(ownDialog, message->hwnd) &&
        FirstOfferOfStroke({message->hwnd, message->wParam, static_cast<uint32_t>(message->time)}))
        ActOnKey(instance, ownDialog, static_cast<unsigned>(message->wParam));
    return CallNextHookEx(Key_Hook_Handle, code, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK DesignPanelKeyHook(int code, WPARAM wparam, LPARAM lparam) {
    return RunKeyHook(Design_Panel_Keys, Design_Dialog, code, wparam, lparam);
}

LRESULT CALLBACK PlayerPanelKeyHook(int code, WPARAM wparam, LPARAM lparam) {
    return RunKeyHook(Player_Panel_Keys, Player_Dialog, code, wparam, lparam);
}

LRESULT CALLBACK WavPlayerKeyHook(int code, WPARAM wparam, LPARAM lparam) {
    return RunKeyHook(Wav_Player_Keys, Wav_Player_Dialog, code, wparam, lparam);
}

void InstallKeyHook(HOOKPROC hook) {
    Installed_Hook* slot = SlotOf(hook);
    if (!slot) return;
    // Must come before the slot is overwritten, or the old handle would be lost and its hook could
    // no longer be removed.
    RemoveKeyHook(hook);
    slot->handle = SetWindowsHookExA(WH_MSGFILTER, hook, nullptr, GetCurrentThreadId());
    if (slot->handle) Key_Hook_Handle = slot->handle;
}

void RemoveKeyHook(HOOKPROC hook) {
    Installed_Hook* slot = SlotOf(hook);
    if (!slot || !slot->handle) return;
    UnhookWindowsHookEx(slot->handle);
    if (Key_Hook_Handle == slot->handle) {
        Key_Hook_Handle = nullptr;
        // The loop runs to the end, so the last filled slot in table order wins, not the latest
        // installed: with all three in place, removing the WAV player's hook leaves the Player
        // Control one.
        for (const Installed_Hook& other : Installed)
            if (other.handle && &other != slot) Key_Hook_Handle = other.handle;
    }
    slot->handle = nullptr;
}

Project_Read_Status ReadRequestedProfile() {
    const int slot = ProfileSlotOf(Profile_Request);
    char path[Path_Text] = "";
    if (slot >= 0) snprintf(path, sizeof path, "%s", Pref_Data->Profile_Paths[slot]);
    int repaired = 0;
    const Project_Read_Status status = ReadProjectRecordFile(path, &repaired);
    const char* refusal = nullptr;
    switch (status) {
    case Project_Read_Status::Read:
        // Only a profile that was taken becomes the project remembered for the next start.
        snprintf(Pref_Data->Last_Project_File, sizeof Pref_Data->Last_Project_File, "%s", path);
        UnpackProjectRecord();
        if (repaired) TellValuesRepaired(Frame_Window, path);
        break;
    case Project_Read_Status::Not_Opened: refusal = "Requested Profile Not Found"; break;
    case Project_Read_Status::Not_Recognized: refusal = "This Project File Is Not recognized"; break;
    // The message text is the path itself, which stays valid until the box below closes.
    case Project_Read_Status::No_Room: refusal = path; break;
    }
    if (refusal) SxMessageBox(Frame_Window, refusal, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return status;
}

// platform/message_box.cpp — the message-box seam and the recorder that tests install.
#include "platform/message_box.h"

#include <deque>
#include <mutex>

namespace {

// Passes a message box request to the installed function, or answers it silently by default when
// there is none. The recorder is one such function: it stores the request, then takes its answer
// from the front of a queue. The recorder's lock does not cover this pointer, so install a
// function before other threads ask for boxes.
Message_Box_Function g_function = nullptr;

std::mutex g_recorderLock;  // boxes may be asked from worker threads (audio errors)
std::vector<Recorded_Message_Box> g_recorded;
std::deque<int> g_answers;
int g_fallback = Sx_Id_Ok;

int DefaultAnswer(unsigned flags) {
    // The low four bits hold the button set, so icons do not matter: 0x24 leaves 4 and answers
    // Yes, 0x21 leaves 1 and answers OK.
    const unsigned buttons = flags & 0xF;
    return (buttons == Sx_Mb_YesNo || buttons == Sx_Mb_YesNoCancel) ? Sx_Id_Yes : Sx_Id_Ok;
}

int RecordingBox(void*, const char* text, const char* caption, unsigned flags) {
    std::lock_guard<std::mutex> hold(g_recorderLock);
    g_recorded.push_back({text ? text : "", caption ? caption : "", flags});
    if (g_answers.empty()) return g_fallback;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

}  // namespace

int SxMessageBox(void* owner, const char* text, const char* caption, unsigned flags) {
    if (!g_function) return DefaultAnswer(flags);
    return g_function(owner, text, caption, flags);
}

Message_Box_Function SetMessageBoxFunction(Message_Box_Function function) {
    Message_Box_Function previous = g_function;
    g_function = function;
    return previous;
}

void InstallMessageBoxRecorder(int fallbackAnswer) {
    {
        std::lock_guard<std::mutex> hold(g_recorderLock);
        g_recorded.clear();
        g_answers.clear();
        g_fallback = fallbackAnswer;
    }
    SetMessageBoxFunction(RecordingBox);
}

void QueueMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> hold(g_recorderLock);
    g_answers.push_back(answer);
}

// A reference to the live list, not a copy: later boxes extend it and a clear empties it.
const std::vector<Recorded_Message_Box>& RecordedMessageBoxes() { return g_recorded; }

void ClearRecordedMessageBoxes() {
    std::lock_guard<std::mutex> hold(g_recorderLock);
    g_recorded.clear();
    g_answers.clear();
}

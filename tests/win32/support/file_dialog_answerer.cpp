// tests/win32/support/file_dialog_answerer.cpp — the file-dialog answerer of the tests.
#include "support/file_dialog_answerer.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace {

// Guards both Requests and Answers.
std::mutex Answerer_Lock;  // dialogs may ask from their own threads
std::vector<File_Dialog_Request> Requests;
std::deque<std::optional<std::string>> Answers;  // nullopt: cancel

std::vector<std::string> FilterTexts(const char* filter) {
    std::vector<std::string> texts;
    if (filter == nullptr) return texts;
    // The filter is a run of terminated texts closed by an empty one: "Text\0*.txt\0\0" gives
    // "Text" and "*.txt", each step passing one text and its terminator.
    for (const char* text = filter; *text != '\0'; text += std::strlen(text) + 1) texts.push_back(text);
    return texts;
}

std::string TextOrEmpty(const char* text) { return text ? text : ""; }

// Hands `path` back as GetOpenFileNameA does: the path, the offsets of its name and
// extension, and the name alone in the file-title buffer when there is one.
BOOL AnswerWithPath(OPENFILENAMEA* ofn, const std::string& path) {
    // The terminator must fit too: a buffer of 260 takes a path of up to 259 chars.
    if (ofn->lpstrFile == nullptr || path.size() + 1 > ofn->nMaxFile) {
        // The dialog's answer to a buffer too small: the needed size in its first two bytes.
        if (ofn->lpstrFile != nullptr && ofn->nMaxFile >= 2) {
            const WORD needed = static_cast<WORD>(path.size() + 1);
            std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.find_last_of("\\/");
    // For "C:\dir\a.txt" the last slash is at 6, so the name starts at 7; the dot at 8 puts the
    // extension at 9. In "C:\v1.2\notes" the dot lies before the name, so the extension offset is
    // the path's length, 13.
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        const std::string name = path.substr(nameAt);
        // A name too long is cut to leave room for the terminator. The check above for a size over
        // 0 keeps the unsigned subtraction from wrapping.
        const size_t kept = name.size() < ofn->nMaxFileTitle - 1 ? name.size() : ofn->nMaxFileTitle - 1;
        std::memcpy(ofn->lpstrFileTitle, name.c_str(), kept);
        ofn->lpstrFileTitle[kept] = '\0';
    }
    return TRUE;
}

BOOL Answer(File_Dialog_Kind kind, OPENFILENAMEA* ofn) {
    std::lock_guard<std::mutex> hold(Answerer_Lock);
    // Copied before an answer is given, since AnswerWithPath overwrites lpstrFile, from which the
    // initial name is taken.
    File_Dialog_Request request{kind,
                                ofn->hwndOwner,
                                ofn->lStructSize,
                                FilterTexts(ofn->lpstrFilter),
                                ofn->nFilterIndex,
                                TextOrEmpty(ofn->lpstrTitle),
                                ofn->Flags,
                                TextOrEmpty(ofn->lpstrDefExt),
                                TextOrEmpty(ofn->lpstrInitialDir),
                                TextOrEmpty(ofn->lpstrFile),
                                ofn->nMaxFile,
                                false};
    BOOL result = FALSE;
    if (!Answers.empty()) {
        const std::optional<std::string> answer = Answers.front();
        Answers.pop_front();
        if (answer) result = AnswerWithPath(ofn, *answer);
    }
    // False for a cancel, for an empty queue and for a path that did not fit.
    request.answered = result != FALSE;
    Requests.push_back(request);
    return result;
}

}  // namespace

void InstallFileDialogAnswerer() {
    // Emptied first, so that no old answer meets the first request.
    ClearRecordedFileDialogs();
    SetFileDialogFunction(Answer);
}

// Recorded requests stay readable after removal, and unused answers stay queued until cleared.
void RemoveFileDialogAnswerer() { SetFileDialogFunction(nullptr); }

void QueueFileDialogPath(const char* path) {
    std::lock_guard<std::mutex> hold(Answerer_Lock);
    // The text is copied, so the caller's buffer need not outlive this call; path must not be
    // null.
    Answers.emplace_back(std::string(path));
}

void QueueFileDialogCancel() {
    std::lock_guard<std::mutex> hold(Answerer_Lock);
    Answers.emplace_back(std::nullopt);
}

std::vector<File_Dialog_Request> RecordedFileDialogs() {
    std::lock_guard<std::mutex> hold(Answerer_Lock);
    return Requests;
}

void ClearRecordedFileDialogs() {
    std::lock_guard<std::mutex> hold(Answerer_Lock);
    Requests.clear();
    Answers.clear();
}

// shell/name_proposal.cpp — the frame caption and the Save Driver As proposal.
#include "shell/name_proposal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds the frame caption and the suggested save name as plain text in the caller's buffer, the
// suffix coming from two tables indexed by block size and rate.
constexpr const char* Block_Size_Texts[] = {"0512", "1024", "2048", "4096"};
constexpr const char* Rate_Texts[] = {"44", "48", "96"};
constexpr int Block_Size_Text_Count = 4;
constexpr int Rate_Text_Count = 3;

}  // namespace

void BuildFrameTitle(const char* path, char* out, size_t outSize) {
    if (outSize == 0) return;
    std::snprintf(out, outSize, "%s - %s", Base_Frame_Title, path ? path : "");
}

bool ProposeDriverFileName(const char* name, int bufferSizeIndex, int samplingIndex, char* out,
                           size_t outSize) {
    if (bufferSizeIndex < 0 || bufferSizeIndex >= Block_Size_Text_Count) return false;
    if (samplingIndex < 0 || samplingIndex >= Rate_Text_Count) return false;

    // Working on a copy is what lets `out` be the same buffer as `name`.
    const std::string text = name ? name : "";
    const size_t slash = text.find_last_of('\\');
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = text.find_last_of('.');
    // A dot in a folder name, or a leading dot of the file name, is not an extension.
    const bool hasExtension = dot != std::string::npos && dot > fileStart;
    const size_t keep = hasExtension ? dot : fileStart;

    // "D:\a.b\W8.drv" with indices 1 and 1 keeps "D:\a.b\W8" and becomes "D:\a.b\W8_1024b_48k".
    std::string proposal = text.substr(0, keep);
    proposal += '_';
    proposal += Block_Size_Texts[bufferSizeIndex];
    proposal += "b_";
    proposal += Rate_Texts[samplingIndex];
    proposal += 'k';
    // The extra 1 is the terminator; a name that is too long is refused, not cut.
    if (proposal.size() + 1 > outSize) return false;
    std::memcpy(out, proposal.c_str(), proposal.size() + 1);
    return true;
}

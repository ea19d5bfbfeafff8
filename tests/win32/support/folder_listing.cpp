/*
 * Lists the names in a folder, files and subfolders alike, sorted because the search promises no
 * order.
 */
#include "support/folder_listing.h"

#include <windows.h>

#include <algorithm>

std::vector<std::string> FolderNames(const std::string& dir, const char* except) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    // A folder that cannot be searched gives an empty list, not an error.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != ".." && !(except && name == except)) names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

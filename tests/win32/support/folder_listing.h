// The names of the files in a test's folder, for tests that assert what a save left there.
#pragma once

#include <string>
#include <vector>

// The names in `dir` but "." and "..", and but `except` when given, in sorted order.
std::vector<std::string> FolderNames(const std::string& dir, const char* except = nullptr);

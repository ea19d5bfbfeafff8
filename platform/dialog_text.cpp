// platform/dialog_text.cpp — bounded texts and formatted numbers of dialog fields.
#include "platform/dialog_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Room for any double in any format of one conversion with a few words around it: "%f" of
// DBL_MAX is 316 characters.
constexpr size_t Formatted_Number_Bytes = 512;

}  // namespace

size_t FieldChars(size_t fieldBytes, size_t maxChars) {
    if (fieldBytes == 0) return 0;
    return maxChars < fieldBytes - 1 ? maxChars : fieldBytes - 1;
}

size_t CopyFieldText(char* field, size_t fieldBytes, const char* text, size_t maxChars) {
    if (field == nullptr || fieldBytes == 0) return 0;
    const size_t limit = FieldChars(fieldBytes, maxChars);
    size_t length = 0;
    if (text != nullptr) {
        while (length < limit && text[length] != '\0') ++length;
        std::memmove(field, text, length);
    }
    std::memset(field + length, 0, fieldBytes - length);
    return length;
}

size_t FormatField(char* field, size_t fieldBytes, size_t maxChars, const char* format, double value) {
    char formatted[Formatted_Number_Bytes];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    const int written = std::snprintf(formatted, sizeof formatted, format, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (written < 0) formatted[0] = '\0';
    return CopyFieldText(field, fieldBytes, formatted, maxChars);
}

// platform/dialog_text.h — the pure half of the dialog kit (platform/dialog_kit.h tells how a
// dialog uses it): texts cut to a field's limit, numbers formatted for a field, and the
// answer of a dialog's validation. Pure.
#pragma once

#include <cstddef>

// The longest text a dialog field ever holds, in characters: the path fields (2,046
// characters and the terminator in 2,048 bytes).
constexpr size_t Max_Field_Chars = 2047;

// How many characters a field of `fieldBytes` bytes keeps of a text read with the limit
// `maxChars`: the limit, but never more than the field holds besides its terminator.
size_t FieldChars(size_t fieldBytes, size_t maxChars);

// Copies at most FieldChars(fieldBytes, maxChars) characters of `text` (nullptr reads as
// empty) into `field`, terminates it and clears the bytes after the terminator, so a record
// holds the same bytes whatever the field held before. Returns the characters kept.
size_t CopyFieldText(char* field, size_t fieldBytes, const char* text, size_t maxChars);

template <size_t N>
size_t CopyFieldText(char (&field)[N], const char* text, size_t maxChars) {
    return CopyFieldText(field, N, text, maxChars);
}

// Formats `value` with a printf format of exactly one double conversion ("%f", "%.1f",
// "%.0f", "[Node %.0f]") into a buffer that holds any float ("%f" of 3.4e38 is 46
// characters), then keeps what CopyFieldText keeps. Returns the characters kept.
size_t FormatField(char* field, size_t fieldBytes, size_t maxChars, const char* format, double value);

template <size_t N>
size_t FormatField(char (&field)[N], size_t maxChars, const char* format, double value) {
    return FormatField(field, N, maxChars, format, value);
}

// What a dialog's validation says about the texts it was given: accepted, or the system's
// message to show and the control it is about (0 for none). The message is a literal of the
// validation function, so the verdict can be kept and compared.
struct Dialog_Verdict {
    const char* message = nullptr;
    int control = 0;

    bool Accepted() const { return message == nullptr; }
};

inline Dialog_Verdict Accept() { return {}; }
inline Dialog_Verdict Refuse(const char* message, int control) { return {message, control}; }

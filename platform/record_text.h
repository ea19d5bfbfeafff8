// platform/record_text.h — the text fields of the records: zero-terminated strings in
// fixed char arrays.
#pragma once

#include <cstddef>
#include <cstring>

// Writes `text` into the field, cut to fit, and clears the rest of the field so that a
// defaulted record is the same byte for byte in every build.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    size_t length = 0;
    while (length < N - 1 && text[length] != '\0') ++length;
    std::memcpy(field, text, length);
    std::memset(field + length, 0, N - length);
}

template <size_t M, size_t N>
void SetTexts(char (&fields)[M][N], const char* const (&texts)[M]) {
    for (size_t i = 0; i < M; ++i) SetText(fields[i], texts[i]);
}

// A text loaded from a file may lack its terminator; its last byte becomes one.
template <size_t N>
void TerminateText(char (&field)[N]) {
    field[N - 1] = '\0';
}

template <size_t M, size_t N>
void TerminateText(char (&fields)[M][N]) {
    for (auto& field : fields) TerminateText(field);
}

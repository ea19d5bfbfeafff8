// platform/decimal_text.h — the one reader of decimal numbers typed into dialogs or found in
// text files. Pure.
//
// A text yields its leading decimal number: blanks, an optional sign, digits with an optional
// point, and an optional exponent (e or E, optional sign, digits). Only the first `maxChars`
// characters are looked at, so a field longer than its limit reads as the limit cuts it.
// There is no number (0 is returned) when the text starts otherwise; "inf", "nan" and
// hexadecimal never read as numbers. No text yields a non-finite value: a magnitude beyond the
// float range is limited to the largest float.
#pragma once

#include <cstddef>
#include <cstdint>

// The leading decimal number as a double within ±FLT_MAX (exact for every float it can give).
double ReadDecimal(const char* text, size_t maxChars);

// The same number as a float.
float ReadDecimalFloat(const char* text, size_t maxChars);

// The leading whole number (blanks, sign, digits; a point ends it), saturated to the 32-bit
// range: "long" is 32 bits under mingw, so the system's integer fields never hold more.
int32_t ReadDecimalInt(const char* text, size_t maxChars);

// Whether `text` (within `maxChars`) holds a decimal number at all.
bool HasDecimal(const char* text, size_t maxChars);

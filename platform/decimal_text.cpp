// platform/decimal_text.cpp — the strict decimal reader.
#include "platform/decimal_text.h"

#include <cfloat>
#include <charconv>
#include <climits>

namespace {

// Reads the number at the start of a text that may lack a terminator within the limit. Limit
// bounds the text and FindNumber marks the digits and notes the sign; then the decimal reader
// hands that span to from_chars, while the integer reader adds up the digits itself. The sign is
// applied last in both, so range checks before it deal with magnitudes.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the number of text[0, n) lies: [begin, end) without blanks and sign.
struct Number_Span {
    size_t begin = 0;
    size_t end = 0;
    bool negative = false;
    bool found = false;
};

size_t Limit(const char* text, size_t maxChars) {
    size_t n = 0;
    // A null text counts as empty, so the callers find no number and never index it.
    if (text == nullptr) return 0;
    while (n < maxChars && text[n] != '\0') ++n;
    return n;
}

Number_Span FindNumber(const char* text, size_t n, bool allowFraction) {
    Number_Span span;
    size_t i = 0;
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        span.negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no leading plus, so the span starts after either sign.
    span.begin = i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (allowFraction && i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // A lone sign or point stops here; "5." and ".5" pass with one digit each.
    if (digits == 0) return span;
    span.found = true;
    span.end = i;
    if (allowFraction && i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent joins the span only when a digit follows: "2e+" ends after the 2, "2e+3" is
        // taken whole.
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) ++j;
            span.end = j;
        }
    }
    return span;
}

// Decides overflow from underflow for a number from_chars could not represent: the decimal
// exponent of its first significant digit.
bool Overflows(const char* s, size_t length) {
    long long position = 0;  // of the first non-zero digit, relative to the point
    bool seenPoint = false, seenNonZero = false;
    long long leadingIntDigits = 0, fractionZeros = 0;
    size_t i = 0;
    for (; i < length && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') { seenPoint = true; continue; }
        if (!seenNonZero && s[i] == '0') {
            if (seenPoint) ++fractionZeros;
            continue;
        }
        seenNonZero = true;
        if (!seenPoint) ++leadingIntDigits;
    }
    if (!seenNonZero) return false;
    // "1234" gives 4, "0.5" gives 0 and "0.05" gives -1. Adding the exponent shows the direction:
    // "0.001e400" gives -2 + 400, an overflow, and "1e-400" gives 1 - 400, an underflow.
    position = leadingIntDigits > 0 ? leadingIntDigits : -fractionZeros;
    long long exponent = 0;
    if (i < length) {
        ++i;
        bool negative = false;
        if (i < length && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        for (; i < length; ++i) {
            // Further digits are dropped once the exponent reaches a billion, so a long run of
            // them cannot overflow the sum.
            if (exponent < 1000000000LL) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return position + exponent > 0;
}

}  // namespace

double ReadDecimal(const char* text, size_t maxChars) {
    const size_t n = Limit(text, maxChars);
    const Number_Span span = FindNumber(text, n, true);
    if (!span.found) return 0.0;
    double value = 0.0;
    const char* first = text + span.begin;
    const char* last = text + span.end;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars reports too large and too small alike and leaves the value untouched, so the text
    // itself has to decide.
    if (result.ec == std::errc::result_out_of_range) {
        value = Overflows(first, span.end - span.begin) ? DBL_MAX : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // A double such as 1e39 is finite but beyond float; the cut keeps the cast in ReadDecimalFloat
    // in range.
    if (value > FLT_MAX) value = FLT_MAX;
    return span.negative ? -value : value;
}

float ReadDecimalFloat(const char* text, size_t maxChars) {
    return static_cast<float>(ReadDecimal(text, maxChars));
}

int32_t ReadDecimalInt(const char* text, size_t maxChars) {
    const size_t n = Limit(text, maxChars);
    const Number_Span span = FindNumber(text, n, false);
    if (!span.found) return 0;
    long long value = 0;
    for (size_t i = span.begin; i < span.end; ++i) {
        value = value * 10 + (text[i] - '0');
        // 2147483648 must pass because its negative is INT32_MIN. Anything larger saturates with
        // either sign, so the loop can stop before the sum overflows.
        if (value > static_cast<long long>(INT32_MAX) + 1) break;
    }
    if (span.negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool HasDecimal(const char* text, size_t maxChars) {
    return FindNumber(text, Limit(text, maxChars), true).found;
}

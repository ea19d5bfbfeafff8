// The ways a text's lines end, as the systems and programs that write them end them: CR, LF,
// CR LF, and a last line that ends in its last number.
#pragma once

struct Line_End_Case {
    const char* name;
    const char* between;   // ends each line but the last
    const char* last;      // ends the last line
};

inline constexpr Line_End_Case Line_End_Cases[] = {
    {"CR", "\r", "\r"},
    {"LF", "\n", "\n"},
    {"CR LF", "\r\n", "\r\n"},
    {"CR LF, none after the last number", "\r\n", ""},
    {"LF, none after the last number", "\n", ""},
};

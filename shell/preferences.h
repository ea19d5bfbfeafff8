// shell/preferences.h — the system-wide preferences record, stored as "SX_Preferences.pre".
#pragma once

#include <cstdint>

struct Preferences_Record {
    uint8_t bytes[63432];
};
static_assert(sizeof(Preferences_Record) == 63432, "Preferences_Record is a file layout");

// driverdata/baffle.h — the enclosure-baffle model of the diffraction calculator.
#pragma once

#include <cstdint>

struct Baffle_Record {
    uint8_t bytes[1840];
};
static_assert(sizeof(Baffle_Record) == 1840, "Baffle_Data is 1,840 bytes");

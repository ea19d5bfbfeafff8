// driverdata/driver_record.h — a loudspeaker driver's record; a driver file is its raw image.
#pragma once

#include <cstdint>

struct Driver_Record {
    uint8_t bytes[4251248];
};
static_assert(sizeof(Driver_Record) == 4251248, "Driver_Record is a file layout");

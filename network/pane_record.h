// network/pane_record.h — one channel's network as stored in its pane record and in a
// project file's channel slot.
#pragma once

#include <cstdint>

struct Pane_Record {
    uint8_t bytes[33702800];
};
static_assert(sizeof(Pane_Record) == 33702800, "Pane_Record is a file layout");

// driverdata/project_record.h — the whole design: nine pane slots and the settings tail.
// A project file is its raw image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network/pane_record.h"

struct Project_Settings_Tail {
    uint8_t bytes[6872];
};
static_assert(sizeof(Project_Settings_Tail) == 6872, "settings tail is a file layout");

struct Project_Record {
    Pane_Record panes[9];
    Project_Settings_Tail tail;
};
static_assert(sizeof(Project_Record) == 303332072, "Project_Record is a file layout");
static_assert(offsetof(Project_Record, tail) == 303325200, "tail offset");

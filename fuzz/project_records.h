// fuzz/project_records.h — the two records a project load takes turns with, held as the
// program holds them: the current one, and the spare that the next file is read into and
// that then keeps the record it replaced. Allocated once, and freed at exit so that the leak
// check has no 600 MB to scan.
#pragma once

#include <memory>

#include "driverdata/project_file.h"
#include "driverdata/project_record.h"

struct Project_Records {
    std::unique_ptr<Project_Record> owned[2] = {std::unique_ptr<Project_Record>(new Project_Record),
                                                std::unique_ptr<Project_Record>(new Project_Record)};
    Project_Record* current = owned[0].get();
    Project_Record* spare = owned[1].get();

    // Every load finds the spare, so nothing is allocated or released: a load that would
    // allocate finds no room and fails.
    Project_Record_Blocks Blocks() {
        return {[]() -> Project_Record* { return nullptr; }, [](Project_Record*) {}, &spare};
    }
};

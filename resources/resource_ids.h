// resources/resource_ids.h — menu command and control ids shared by the .rc script and code.
#pragma once

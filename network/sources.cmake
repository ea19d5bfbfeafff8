# network/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/network/globals.cpp
    ${CMAKE_SOURCE_DIR}/network/pane_store.cpp
    ${CMAKE_SOURCE_DIR}/network/templates.cpp
    ${CMAKE_SOURCE_DIR}/network/connectivity.cpp
    ${CMAKE_SOURCE_DIR}/network/network_outputs.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
)

# measure/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/measure/globals.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
)

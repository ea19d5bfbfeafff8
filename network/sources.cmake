# network/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    network/network_outputs.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
)

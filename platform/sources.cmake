# platform/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
)
list(APPEND SORVANTI_WIN32_SOURCES
)

# player/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/player/globals.cpp
    ${CMAKE_SOURCE_DIR}/player/wasapi_format.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/player/endpoints.cpp
    ${CMAKE_SOURCE_DIR}/player/wasapi_stream.cpp
    ${CMAKE_SOURCE_DIR}/player/system_design_dialog.cpp
)

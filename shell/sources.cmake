# shell/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/shell/client_area.cpp
    ${CMAKE_SOURCE_DIR}/shell/preferences.cpp
    ${CMAKE_SOURCE_DIR}/shell/busy_rules.cpp
    ${CMAKE_SOURCE_DIR}/shell/name_proposal.cpp
    ${CMAKE_SOURCE_DIR}/shell/print_settings.cpp
    ${CMAKE_SOURCE_DIR}/shell/print_layout.cpp
    ${CMAKE_SOURCE_DIR}/shell/layout_geometry.cpp
    ${CMAKE_SOURCE_DIR}/shell/pen_editor.cpp
    ${CMAKE_SOURCE_DIR}/shell/preferences_controls.cpp
    ${CMAKE_SOURCE_DIR}/shell/autostart.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/shell/win32/frame.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/gdi_set.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/menu_commands.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/shell_globals.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/layout_window.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/print.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/preferences_window.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/pen_colour_window.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/pen_controls.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/autostart_timers.cpp
)

# platform/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/platform/message_box.cpp
    ${CMAKE_SOURCE_DIR}/platform/record_file.cpp
    ${CMAKE_SOURCE_DIR}/platform/decimal_text.cpp
    ${CMAKE_SOURCE_DIR}/platform/dialog_text.cpp
    ${CMAKE_SOURCE_DIR}/platform/axis_labels.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/platform/message_box_win32.cpp
    ${CMAKE_SOURCE_DIR}/platform/audio_devices.cpp
    ${CMAKE_SOURCE_DIR}/platform/file_dialog.cpp
    ${CMAKE_SOURCE_DIR}/platform/dialog_kit.cpp
    ${CMAKE_SOURCE_DIR}/platform/axis_label_paint.cpp
)

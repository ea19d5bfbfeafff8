# player/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/player/globals.cpp
    ${CMAKE_SOURCE_DIR}/player/wasapi_format.cpp
    ${CMAKE_SOURCE_DIR}/player/live_block.cpp
    ${CMAKE_SOURCE_DIR}/player/render_queue.cpp
    ${CMAKE_SOURCE_DIR}/player/level_meter_scale.cpp
    ${CMAKE_SOURCE_DIR}/player/play_protocol.cpp
    ${CMAKE_SOURCE_DIR}/player/wav_chunks.cpp
    ${CMAKE_SOURCE_DIR}/player/wav_block.cpp
    ${CMAKE_SOURCE_DIR}/player/playlist.cpp
    ${CMAKE_SOURCE_DIR}/player/hot_keys.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/player/win32/endpoints.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/wasapi_stream.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/level_meters.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/live_capture.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/live_render.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/live_timing_texts.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/system_design_dialog.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/player_dialog_core.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/volume_bar.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/test_tones_dialog.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/wav_check.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/playlist_editor.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/wav_render.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/wav_player_dialog.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/hot_keys_hook.cpp
    ${CMAKE_SOURCE_DIR}/player/win32/player_control_dialog.cpp
)

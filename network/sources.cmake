# network/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/network/globals.cpp
    ${CMAKE_SOURCE_DIR}/network/pane_store.cpp
    ${CMAKE_SOURCE_DIR}/network/templates.cpp
    ${CMAKE_SOURCE_DIR}/network/connectivity.cpp
    ${CMAKE_SOURCE_DIR}/network/axes.cpp
    ${CMAKE_SOURCE_DIR}/network/element_response.cpp
    ${CMAKE_SOURCE_DIR}/network/net_matrix.cpp
    ${CMAKE_SOURCE_DIR}/network/check.cpp
    ${CMAKE_SOURCE_DIR}/network/solver.cpp
    ${CMAKE_SOURCE_DIR}/network/solver_store.cpp
    ${CMAKE_SOURCE_DIR}/network/network_outputs.cpp
    ${CMAKE_SOURCE_DIR}/network/output_node.cpp
    ${CMAKE_SOURCE_DIR}/network/pane_labels.cpp
    ${CMAKE_SOURCE_DIR}/network/glyph_shapes.cpp
    ${CMAKE_SOURCE_DIR}/network/pane_edit.cpp
    ${CMAKE_SOURCE_DIR}/network/channel_compile.cpp
    ${CMAKE_SOURCE_DIR}/network/chart.cpp
    ${CMAKE_SOURCE_DIR}/network/element_dialogs.cpp
    ${CMAKE_SOURCE_DIR}/network/copy_speaker.cpp
    ${CMAKE_SOURCE_DIR}/network/system_presets.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/network/win32/glyphs.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/pane_paint.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/pane_window.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/chart_paint.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/plot_window.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/plot_control.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/input_port_dialog.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/filter_element_dialog.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/output_port_dialog.cpp
    ${CMAKE_SOURCE_DIR}/network/win32/copy_speaker_dialog.cpp
)

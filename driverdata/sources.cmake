# driverdata/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/driverdata/globals.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/record_defaults.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_model.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/record_validation.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/cauchy_sums.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/hilbert_bode.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/hbt_plot.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/response_repair.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/import_text.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/import_preview.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/trg_text.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/driver_file.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/project_file.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction_sweep.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_canvas_geometry.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_editing.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction_curves.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction_chart.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/driverdata/win32/hbt_commands.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/hbt_editor_window.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/hbt_editor_dialog.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/import_dialog.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/trg_files.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/file_dialogs.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/profile_list_dialog.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/baffle_canvas.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/diffraction_dialog.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/win32/diffraction_window.cpp
)

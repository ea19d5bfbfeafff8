# measure/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/measure/mls_sequence.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_signal.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_capture.cpp
    ${CMAKE_SOURCE_DIR}/measure/impulse_windows.cpp
    ${CMAKE_SOURCE_DIR}/measure/globals.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_store.cpp
    ${CMAKE_SOURCE_DIR}/measure/impulse_plot.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_files.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_post.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_freq_pages_plot.cpp
    ${CMAKE_SOURCE_DIR}/measure/calibration.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_spl.cpp
    ${CMAKE_SOURCE_DIR}/measure/mls_resample.cpp
    ${CMAKE_SOURCE_DIR}/measure/room_eq.cpp
    ${CMAKE_SOURCE_DIR}/measure/room_eq_measure.cpp
    ${CMAKE_SOURCE_DIR}/measure/room_eq_compute.cpp
    ${CMAKE_SOURCE_DIR}/measure/room_eq_plot_geometry.cpp
    ${CMAKE_SOURCE_DIR}/measure/room_eq_store.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/measure/win32/measurement_run.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_windows.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_acquire_page.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/measurement_files.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_freq_pages.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_post_page.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_page_table.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/mls_spl_command.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/calibration_dialog.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/calibration_commands.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/room_eq_dialog.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/room_eq_measure_run.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/room_eq_recalculation.cpp
    ${CMAKE_SOURCE_DIR}/measure/win32/room_eq_plots.cpp
)

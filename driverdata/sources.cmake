# driverdata/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/driverdata/globals.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/record_defaults.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_model.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/record_validation.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/diffraction_sweep.cpp
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_canvas_geometry.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/driverdata/baffle_canvas.cpp
)

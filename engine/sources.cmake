# engine/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/engine/fft.cpp
    ${CMAKE_SOURCE_DIR}/engine/fft_fast.cpp
    ${CMAKE_SOURCE_DIR}/engine/kernel_windows.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
)

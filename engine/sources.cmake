# engine/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/engine/fft.cpp
    ${CMAKE_SOURCE_DIR}/engine/fft_fast.cpp
    ${CMAKE_SOURCE_DIR}/engine/fft_sse2.cpp
    ${CMAKE_SOURCE_DIR}/engine/fft_avx2.cpp
    ${CMAKE_SOURCE_DIR}/engine/kernel_windows.cpp
    ${CMAKE_SOURCE_DIR}/engine/globals.cpp
    ${CMAKE_SOURCE_DIR}/engine/block_layout.cpp
    ${CMAKE_SOURCE_DIR}/engine/real_transform.cpp
    ${CMAKE_SOURCE_DIR}/engine/input_stage.cpp
    ${CMAKE_SOURCE_DIR}/engine/kernel_builder.cpp
    ${CMAKE_SOURCE_DIR}/engine/ir_design.cpp
    ${CMAKE_SOURCE_DIR}/engine/ir_plot.cpp
    ${CMAKE_SOURCE_DIR}/engine/ir_sweep.cpp
    ${CMAKE_SOURCE_DIR}/engine/ir_file.cpp
    ${CMAKE_SOURCE_DIR}/engine/convolution_bank.cpp
    ${CMAKE_SOURCE_DIR}/engine/convolution_mac_avx2.cpp
    ${CMAKE_SOURCE_DIR}/engine/staging.cpp
    ${CMAKE_SOURCE_DIR}/engine/worker_handover.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
    ${CMAKE_SOURCE_DIR}/engine/win32/workers.cpp
    ${CMAKE_SOURCE_DIR}/engine/win32/ir_window.cpp
    ${CMAKE_SOURCE_DIR}/engine/win32/ir_spl_window.cpp
    ${CMAKE_SOURCE_DIR}/engine/win32/ir_export_dialog.cpp
)

# mingw-w64 does not keep the stack 32-byte aligned for spilled AVX registers on Win64; have the
# assembler emit unaligned moves in the AVX2 transform so a spill can never fault.
if(SORVANTI_WINDOWS)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/fft_avx2.cpp PROPERTIES
        COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/convolution_mac_avx2.cpp PROPERTIES
        COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
endif()

# engine/: pure files (no <windows.h>) and Win32 files.
list(APPEND SORVANTI_PURE_SOURCES
    engine/globals.cpp
    engine/real_transform.cpp
    engine/input_stage.cpp
    engine/kernel_builder.cpp
    engine/convolution_bank.cpp
    engine/staging.cpp
)
list(APPEND SORVANTI_WIN32_SOURCES
)

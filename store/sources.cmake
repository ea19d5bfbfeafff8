# store/: the working store's table of blocks, above every subsystem. Pure.
list(APPEND SORVANTI_PURE_SOURCES
    ${CMAKE_SOURCE_DIR}/store/store.cpp
)

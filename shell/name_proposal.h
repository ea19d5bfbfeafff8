// shell/name_proposal.h — texts the frame builds from paths: its caption and the name that
// Save Driver As proposes. Pure: no <windows.h>; every result is bounded by its buffer.
#pragma once

#include <cstddef>

constexpr const char* Base_Frame_Title = "Sorvanti V10.0 - Velden";

// out = Base_Frame_Title + " - " + path, cut to fit `outSize` (terminated whenever
// outSize > 0). The base title always comes first, so a caption never loses its name.
void BuildFrameTitle(const char* path, char* out, size_t outSize);

// Proposes the file name under which the current driver record is saved: the folder part
// (up to and including the last '\') is kept, the file name loses its extension (its last
// dot at a position of 1 or more within the file name; with no such dot the whole file
// name goes) and gets "_<block>b_<rate>k", block 0512/1024/2048/4096 for
// bufferSizeIndex 0..3 and rate 44/48/96 for samplingIndex 0..2.
//
// Returns false and leaves `out` untouched when an index is out of range (a suffix from a
// damaged project would mislabel the file) or the proposal does not fit `outSize`; the
// dialog then simply opens on the current name. `out` may be `name`.
bool ProposeDriverFileName(const char* name, int bufferSizeIndex, int samplingIndex, char* out,
                           size_t outSize);

// engine/block_layout.h — where the engine's per-block arrays lie for the block size in use.
//
// The working store gives each kind of the engine's arrays one block of its own, as large as all
// the arrays of the kind together (a space): the input blocks, the spectrum history, the
// accumulators and the kernel partitions. The arrays themselves (Input_Block_Buffers,
// Input_Spectrum_History, Output_Block_Spectra, Output_Kernel_Partitions) lie inside their space
// one after another, each sized for the block at hand (4B floats): a block spends the same work
// on data that lies together, where arrays sized for the largest block spread it over more
// memory, and each block's workers meet it cold (bench/README.md shows what that cost). Sized so,
// a history slot, an accumulator or a partition (32,768 floats) spans sixteen times the floats a
// block uses at 512 frames and twice at 4,096, an input block (131,072 floats) 64 and eight times.
// Each array starts on a page of its own, on its lane's cache line (below).
// Pure: no <windows.h>.
#pragma once

#include <cstddef>

// A page holds 64 cache lines, and where in its page an address lies picks its first-level
// cache set.
constexpr int Store_Page_Lines = 64;
constexpr int Floats_Per_Page = 1024;

// A convolution bank streams seventeen arrays at once: the eight history slots of the port it reads
// and the eight partitions of the output's kernel, each as a real and an imaginary half, and the
// output's accumulator. Arrays at one place in a page meet in the same cache sets and evict each
// other's lines before they are used: engine_bench measured a block of the engine 1.18 to 1.62
// times as long so (its `one page offset` row). Each array therefore takes a lane, and each lane a
// line of its own: a port's history slots lanes 0 to 7, an output's partitions 8 to 15, and 16 to
// 31 for an output's accumulator and overlap tail (eight lanes further on) and the input blocks,
// which meet the history slots and the transform's tables; the tables take partition lanes, as no
// walk meets them with the partitions.
//
// Every lane lies below line 32, so the imaginary halves of the smallest blocks (B = 512: 2 KiB, 32
// lines, into an array) keep lines of their own too. Lanes 0 to 15 take the lines 0 and 3 modulo 4,
// the others 1 and 2: with a kind's arrays every fourth line (256 bytes apart, advancing in step),
// engine_bench measured the engine 2 to 4 % slower at 1,024 frames (the medians 1.019 to 1.043 over
// its placements in the runs bench/README.md and README.md show).
int LaneLine(int lane);
inline int HistorySlotLane(int slot) { return slot % 8; }
inline int PartitionLane(int partition) { return 8 + partition % 8; }
inline int AccumulatorLane(int output) { return 16 + output; }
inline int TailLane(int output) { return 16 + (output + 8) % 16; }
inline int InputBlockLane(int entry) { return 16 + entry; }
inline int TwiddleTableLane() { return 8; }
inline int IndexTableLane() { return 9; }

// Floats from one array's page to the next for blocks of `b` frames: 4B floats (a block
// spectrum with the transform's work space, or an input block's B complex frames twice over)
// and a page, so that each array can start on its lane's line of a page of its own.
constexpr size_t EngineArrayStride(int b) { return 4 * static_cast<size_t>(b) + Floats_Per_Page; }

// The kinds of the engine's arrays, each in a space of its own.
enum class Engine_Array_Kind { Input_Blocks, History, Accumulators, Partitions };

// How many arrays of a kind its space holds, and the floats of its space (as many as the arrays
// of the kind had when each was sized for the largest block).
int EngineArrayCount(Engine_Array_Kind kind);
size_t EngineSpaceFloats(Engine_Array_Kind kind);

// Where array `k` (0 .. EngineArrayCount - 1, in the order below) of a kind lies in `space` for
// blocks of `b` frames (null when the space is null). The order puts the arrays a block uses
// first: the history's slots 0..7 of every row (row by row), then the slots 8..15 nothing
// reads; a kernel's partitions output by output; the accumulators and input blocks in turn.
float* EngineArrayIn(float* space, Engine_Array_Kind kind, int k, int b);
// The lane of array `k` of a kind.
int EngineArrayLane(Engine_Array_Kind kind, int k);
// The pointer table entry of array `k` of a kind (&Input_Spectrum_History[r][s], ...).
float** EngineArraySlot(Engine_Array_Kind kind, int k);

// The spaces' arrays laid out for blocks of `b` frames (512..4096): every entry of the four
// pointer tables set. The store lays them out for the largest block when it allocates the
// spaces, which holds every block size; the players' clear before a run and the kernel builder
// lay them out for the block size of the run, before any worker exists. Other block sizes leave
// them as they are.
void LayOutEngineArrays(int b);

// The block size the arrays are laid out for (0 while the spaces are not allocated). A worker
// runs a block of B frames only where B is no larger: arrays laid out for a smaller block would
// run into each other.
int EngineArraysFrames();

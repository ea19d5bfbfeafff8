// network/solver.h — nodal analysis of one channel network at every bin of the linear axis,
// and what it turns the node voltages into: the per-port filters and predicted responses the
// engine builds its kernels from, and the design curves of the plot. Pure: no <windows.h>,
// everything it reads and writes comes in as arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "driverdata/pane_record.h"
#include "platform/dimensions.h"
#include "shell/preferences.h"
#include "network/net_matrix.h"

constexpr int Published_Bins = 65536;   // entries of a port's spectra that a solve rewrites

// The channel as the solver reads it (the Work_Network).
struct Solve_Network {
    int32_t nodeCount;
    const int32_t (*layout)[Layout_Columns];         // 32 slots
    float (*params)[Element_Param_Count];            // 32 slots; taper kinds store their clamped R
    const Complex (*correction)[Element_Bins];       // 32 rows
    const Driver_Response* driverResponses;          // 32 slots
};

// How the node equations of a bin are solved.
enum Node_Solve_Method {
    Node_Solve_Sparse,           // the constant part formed once, a fixed sparse elimination per bin
    Node_Solve_Dense_Reference,  // the whole matrix formed and a pivoting dense LU, per bin, in double
};

struct Solve_Settings {
    int blockFrames;              // B; bins 0..8B are solved
    const float* binHz;           // frequency of each bin, at least 8B + 1 entries
    int splOnlyEq;                // 1: the system sum keeps each output's phase
    const Pen_Entry* curvePens;   // 19 pens
    float* taperLevel;            // the shared level of the narrow taper elements
    void* messageOwner;
    Node_Solve_Method method = Node_Solve_Sparse;
};

struct Solve_Results {
    Complex* const* transferSpectra;   // [16] × 65536: F·E, entries 0..4B, 0 above
    Complex* const* phaseReference;    // [16] × 65536: F·E·D, entries 0..4B, 0 above
    Complex* const* filterResponse;    // [16] × 65536: F·E over bins 0..8B
    Complex* const* finalResponse;     // [16] × 65536: F·E·D over bins 0..8B
    float* const* plotCurves;          // 170 curve records
    Complex* complexScratch;           // 65536, left cleared
    int* polarity;                     // [16]
    float* kernelDelayMs;              // [16]
    int* delayEnabled;                 // [16]
    int* delayFrames;                  // [16], 0..4B
    int* elementIndex;                 // [16]
};

// Result buffers with storage of their own, for solves that do not write the working store
// (tests, benchmarks).
struct Owned_Solve_Results {
    Complex* transfer[Output_Port_Count];
    Complex* phaseRef[Output_Port_Count];
    Complex* filter[Output_Port_Count];
    Complex* final[Output_Port_Count];
    float* curves[Plot_Curve_Count];
    int polarity[Output_Port_Count] = {};
    float delayMs[Output_Port_Count] = {};
    int enabled[Output_Port_Count] = {};
    int frames[Output_Port_Count] = {};
    int index[Output_Port_Count] = {};

    Owned_Solve_Results();
    Owned_Solve_Results(const Owned_Solve_Results&) = delete;
    Owned_Solve_Results& operator=(const Owned_Solve_Results&) = delete;
    Solve_Results View();

private:
    std::vector<Complex> spectra;      // the four per-port tables, 16 × 65536 each
    std::vector<float> curveValues;    // 170 curve records
    std::vector<Complex> scratch;
};

// Solves the channel. 0 when solved; 1 when the network cannot be solved (a singular node
// matrix, or a network that breaks what the check guarantees: no single input terminal, no
// ground, a node column outside the node rows, a block length other than 512..4096). The
// system sum and the publication into the engine's spectra run only on 0.
int SolveNetwork(const Solve_Network& network, const Solve_Settings& settings, Net_Matrix_Set& matrices,
                 const Solve_Results& results);

// The solve bound to the working store: the Work_Network, Block_Frames, Bin_Frequency,
// SPL_Only_EQ, Curve_Pens and Keele_Taper_Level in, the per-port tables, Plot_Curves and
// Complex_Scratch out, on Net_Matrices.
int SolveChannelNetwork();

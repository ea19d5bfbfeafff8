// One channel network with its own tables for the solver tests and benchmark: flat
// corrections and drivers, every element included with positive polarity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "network/network.h"
#include "network/solver.h"

// Assembles solver input by hand: Add appends one layout row per element and returns its slot, and
// the helpers use that slot to fill in the element's params. The constructor has already given all
// Max_Elements slots a flat response, so a test sets only what differs. View hands out pointers to
// the tables owned here, so the object has to outlive the view, and View is called after the last
// Add because it passes on the nodeCount reached so far.
struct Test_Network {
    int32_t layout[Max_Elements][Layout_Columns] = {};
    float params[Max_Elements][Element_Param_Count] = {};
    std::unique_ptr<Complex[][Element_Bins]> correction{new Complex[Max_Elements][Element_Bins]};
    std::unique_ptr<Driver_Response[]> drivers{new Driver_Response[Max_Elements]};
    int count = 0;
    int32_t nodeCount = 0;

    Test_Network() {
        for (int s = 0; s < Max_Elements; ++s) {
            std::fill_n(correction[s], Element_Bins, Complex{1.0f, 0.0f});
            std::fill_n(drivers[s].re, Element_Bins, 1.0f);
            std::fill_n(drivers[s].im, Element_Bins, 0.0f);
            drivers[s].level = 90.0f;
            params[s][Param_Include] = 1.0f;
            params[s][Param_Polarity] = 1.0f;
        }
    }
    int Add(int32_t kind, int32_t node1, int32_t node2) {
        layout[count][Layout_Kind] = kind;
        layout[count][Layout_Node1] = node1;
        layout[count][Layout_Node2] = node2;
        // Nodes are numbered from 0, so the count is the highest index plus one: Add(kind, 2, 5)
        // raises it to at least 6, even if nodes 3 and 4 are never used.
        nodeCount = std::max({nodeCount, node1 + 1, node2 + 1});
        return count++;
    }
    // A point element has a single node, stored in both columns.
    int Input(int32_t node) { return Add(Kind_Input, node, node); }
    int Ground(int32_t node) { return Add(Kind_Ground, node, node); }
    int Joint(int32_t node) { return Add(Kind_Joint, node, node); }
    int Output(float port, int32_t node, int32_t ground, float delayMs = 0.0f) {
        int slot = Add(Kind_Output, node, ground);
        params[slot][Param_Output_Port] = port;
        params[slot][Param_Delay] = delayMs;
        return slot;
    }
    int Filter(int32_t in, int32_t out, float family, float slope, float fc, float gain = 0, float q = 0) {
        int slot = Add(Kind_Filter, in, out);
        float* p = params[slot];
        p[Param_Family] = family;
        p[Param_Slope] = slope;
        p[Param_Frequency] = fc;
        p[Param_Gain] = gain;
        p[Param_Q] = q;
        return slot;
    }
    Solve_Network View() { return {nodeCount, layout, params, correction.get(), drivers.get()}; }
};


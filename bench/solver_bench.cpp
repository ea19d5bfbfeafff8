// bench/solver_bench.cpp — the channel solve over 32,769 bins (B = 4096), our way against
// the same solve whose node equations are formed whole and solved with a pivoting dense
// complex LU in double precision at every bin. Both run in this process on the same
// networks; the table gives milliseconds per solve and the ratio, and the largest
// difference between the two answers.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "network/axes.h"
#include "network/net_matrix.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "network/templates.h"
#include "network/network_builder.h"

namespace {

constexpr int B = 4096;
constexpr int Bins = 8 * B + 1;

// A network to time, with its name; flat corrections and drivers.
struct Bench_Network : Test_Network {
    const char* name = "";
};

// The stereo system's default channel, as a fresh start builds it.
void DefaultTwoWay(Bench_Network& n) {
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel(1);
    std::copy_n(&Work_Element_Layout[0][0], Max_Elements * Layout_Columns, &n.layout[0][0]);
    std::copy_n(&Work_Element_Table[0][0], Max_Elements * Element_Param_Count, &n.params[0][0]);
    n.nodeCount = Work_Node_Count;
}

// A four-way channel with steep crossovers, shelving and a parametric equaliser.
void FourWay(Bench_Network& n) {
    n.Add(Kind_Input, 0, 0);
    n.Add(Kind_Ground, 1, 1);
    n.Filter(0, 2, 3, 0, 60.0f, -4.0f, 1.5f);
    n.Filter(2, 3, 5, 0, 300.0f, 2.0f);
    const float crossovers[5] = {20.0f, 250.0f, 1200.0f, 5000.0f, 30000.0f};
    for (int way = 0; way < 4; ++way) {
        int32_t a = 4 + 3 * way, b = a + 1, c = a + 2;
        n.Filter(3, a, 0, 8, crossovers[way]);       // Bessel high-pass, 8th order
        n.Filter(a, b, 2, 4, crossovers[way + 1]);   // Linkwitz low-pass, 48 dB/oct
        n.Filter(b, c, 7, 0, 2000.0f, 1.5f);
        n.Output(static_cast<float>(way + 1), c, 1, 0.1f * way);
    }
}

// Near the limits: an equaliser chain and eight ways, 30 elements on 22 nodes.
void EightWay(Bench_Network& n) {
    n.Add(Kind_Input, 0, 0);
    for (int i = 0; i < 4; ++i) n.Filter(i, i + 1, 3, 0, 100.0f * (i + 1), 3.0f - i, 1.0f + i);
    int32_t ground = 21;
    for (int way = 0; way < 8; ++way) {
        int32_t a = 5 + 2 * way, b = a + 1;
        float fc = 40.0f * std::pow(2.0f, static_cast<float>(way));
        n.Filter(4, a, 1, 8, fc);                    // Butterworth high-pass, 24 dB/oct
        n.Filter(a, b, way % 2 ? 0.0f : 2.0f, 3, 2.0f * fc);
        n.Output(static_cast<float>(way + 1), b, ground, 0.05f * way);
    }
    n.Add(Kind_Ground, ground, ground);
}

double TimeSolves(const Solve_Network& net, Solve_Settings settings, Net_Matrix_Set& matrices, Owned_Solve_Results& results,
                  int repeats) {
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (SolveNetwork(net, settings, matrices, results.View()) != 0) std::printf("solve failed\n");
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
    }
    return best;
}

}  // namespace

int main() {
    static float binHz[Bin_Axis_Size];
    BuildBinFrequency(binHz, 1, B);
    Pen_Entry pens[Pen_Count] = {};
    Owned_Net_Matrix_Set matrices;
    Owned_Solve_Results ours, reference;
    float taper = 0.0f;

    static Bench_Network networks[3];
    networks[0].name = "default two-way";
    DefaultTwoWay(networks[0]);
    networks[1].name = "four-way, steep";
    FourWay(networks[1]);
    networks[2].name = "eight-way, 30 elements";
    EightWay(networks[2]);

    std::printf("Channel solve over %d bins (B = %d), best of 5, ms per solve\n\n", Bins, B);
    std::printf("| network | elements | nodes | outputs | ours (ms) | dense double LU (ms) | reference / ours | max rel. diff |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (Bench_Network& n : networks) {
        const Solve_Network net = n.View();
        Solve_Settings fast{B, binHz, 0, pens, &taper, nullptr, Node_Solve_Sparse};
        Solve_Settings dense = fast;
        dense.method = Node_Solve_Dense_Reference;
        double denseMs = TimeSolves(net, dense, matrices.set, reference, 5);
        double fastMs = TimeSolves(net, fast, matrices.set, ours, 5);
        int outputs = 0, elements = 0;
        double worst = 0.0;
        for (int s = 0; s < Max_Elements && n.layout[s][Layout_Kind] > 0; ++s) {
            ++elements;
            if (n.layout[s][Layout_Kind] != Kind_Output) continue;
            ++outputs;
            int p = static_cast<int>(n.params[s][Param_Output_Port]) - 1;
            for (int b = 0; b < Bins; ++b) {
                Complex x = ours.filter[p][b], y = reference.filter[p][b];
                double mag = std::hypot(y.re, y.im);
                if (mag < 1e-6) continue;   // deep stop band: both at the float floor
                worst = std::max(worst, std::hypot(x.re - y.re, x.im - y.im) / mag);
            }
        }
        std::printf("| %s | %d | %d | %d | %.2f | %.2f | %.2f | %.1e |\n", n.name, elements, n.nodeCount, outputs,
                    fastMs, denseMs, denseMs / fastMs, worst);
    }
    return 0;
}

// network/solver.cpp — nodal analysis of a channel network.
//
// The circuit: every output element is a 10 kΩ load between its two nodes; every filter or
// room-EQ element a voltage-controlled source of gain H behind 1 MΩ in and 0.1 Ω out; the
// input terminal a 1 V source behind 0.001 Ω. All element branches end on the ground node.
// The node matrix is A2·Z⁻¹·K·A2ᵀ − A·Y·Aᵀ (A2, A the element- and output-branch incidence,
// Z the branch impedances, K the coupling, Y the loads) and the node voltages solve
// Node·V = −Re(A2·Z⁻¹)·s.
//
// Only the gains H depend on frequency, and each one enters the node matrix as a few fixed
// entries. So the matrix set forms everything else once per solve, and each bin only adds
// the H terms to that constant part and runs a sparse elimination whose pivot order and fill
// were worked out once. A bin whose pivots turn out too small is solved again with a
// pivoting dense LU.
#include "network/solver.h"

#include <algorithm>
#include <cmath>

#include "network/check.h"
#include "network/element_response.h"
#include "network/net_matrix.h"
#include "network/network.h"
#include "network/output_node.h"
#include "platform/float_range.h"
#include "platform/message_box.h"

namespace {

constexpr int Max_Rows = Max_Nodes;   // node rows of a network
constexpr int Max_Sources = Max_Elements;
constexpr int Max_Stamps = 4 * Max_Sources;   // an H term touches at most 2 rows × 2 columns

constexpr double Input_Branch_Impedance = 1e6;    // filter input
constexpr double Output_Branch_Impedance = 0.1;   // filter output
constexpr double Source_Impedance = 0.001;        // input terminal
constexpr float Load_Admittance = 1e-4f;          // output element: 10 kΩ

// Curve family → the Curve_Pens entry whose pen it takes.
struct Curve_Pen_Entry {
    int curve;
    int pen;
};
constexpr Curve_Pen_Entry Per_Output_Pens[10] = {
    {Curve_Filter_Spl, 1},  {Curve_Driver_Spl, 2},   {Curve_Hbt_Spl, 3},        {Curve_Final_Spl, 4},
    {Curve_Filter_Phase, 5}, {Curve_Driver_Phase, 6}, {Curve_Hbt_Phase, 7},      {Curve_Final_Phase, 8},
    {Curve_Hbt_Filter_Spl, 11}, {Curve_Hbt_Filter_Phase, 15},
};
constexpr Curve_Pen_Entry System_Pens[2] = {{Curve_System_Spl, 9}, {Curve_System_Phase, 10}};

// The system draws phase with this rounded factor; curves must match its own.
constexpr float Rounded_Degrees_Per_Radian = 57.288f;
const Complex Phase_Linear_Turn = {static_cast<float>(std::cos(0.0001)), static_cast<float>(std::sin(0.0001))};

inline Complex_Wide Reciprocal(Complex_Wide a) {
    double d = Norm(a);
    return {a.re / d, -a.im / d};
}

inline bool IsFinite(Complex a) { return std::isfinite(a.re) && std::isfinite(a.im); }
inline Complex Finite(Complex a) { return IsFinite(a) ? a : Complex{0.0f, 0.0f}; }
// Products stay within the float range (a huge channel gain, correction or driver): an
// infinity here could only be published as silence.
inline Complex Mul(Complex a, Complex b) { return ProductInFloatRange(a, b); }
inline Complex Scale(Complex a, float s) {
    Complex p = {s * a.re, s * a.im};
    const double wide = s;
    return IsFinite(p) ? p : ClampToFloat(Complex_Wide{wide * a.re, wide * a.im});
}

// The plotted level and phase of a value; anything not finite plots as 0.
inline float Level(double re, double im, float floor) {
    // Power and logarithm are taken wide: the square of a large but finite value does not fit
    // a float, its level does.
    double power = re * re + im * im + floor;
    float level = static_cast<float>(10.0 * std::log10(power));
    return std::isfinite(level) ? level : 0.0f;
}
inline float Level(Complex x, float floor) { return Level(x.re, x.im, floor); }
inline float Phase(Complex x) {
    if (x.re == 0.0f) return 0.0f;
    float phase = Rounded_Degrees_Per_Radian * std::atan2(x.im, x.re);
    return std::isfinite(phase) ? phase : 0.0f;
}
inline float Phase(Complex_Wide x) {
    if (x.re == 0.0) return 0.0f;
    float phase = static_cast<float>(Rounded_Degrees_Per_Radian * std::atan2(x.im, x.re));
    return std::isfinite(phase) ? phase : 0.0f;
}

// e^(−jθ) for the channel delay at f Hz, θ held in single precision.
inline Complex DelayRotation(float f, float delayMs) {
    if (delayMs == 0.0f) return {1.0f, 0.0f};
    float theta = static_cast<float>(std::fmod(2.0 * Pi * f * delayMs * 0.001, 2.0 * Pi));   // finite for any delay
    return {std::cos(theta), -std::sin(theta)};
}

struct Listed_Output {
    int slot;
    int port;        // 1..16 when valid
    int row;         // reduced node row of its node, −1 when it has none (ground, unconnected)
    int include;     // trunc([7])
    float gain;      // 10^(0.05·[13])
    float delayMs;   // [11]
    float polarity;  // [12], as stored
};

struct Source {
    int slot;
    bool roomEq;
    bool bypassed;   // room EQ: passes 1 + 0j
    Filter_Shape shape;
};

struct Stamp {
    int row, col, source;
    Complex_Wide coef;   // Node[row][col] += coef · H[source]
};

// Everything about the channel that holds for every bin.
struct Nodal_Model {
    int rows = 0;            // N, the reduced node count
    int outputBranches = 0;  // No
    int elementBranches = 0; // Ne
    int rowOfNode[Max_Nodes];
    Listed_Output outputs[Max_Elements];
    int outputCount = 0;
    Source sources[Max_Sources];
    int sourceCount = 0;
    Stamp stamps[Max_Stamps];
    int stampCount = 0;
    Complex_Wide base[Max_Rows][Max_Rows];   // the node matrix with every H at 0
    Complex_Wide rhs[Max_Rows];              // −injection

    // The sparse elimination: pivots in order, and per step the rows below and columns right.
    bool sparseUsable = false;
    int pivot[Max_Rows];
    int lowerStart[Max_Rows + 1], upperStart[Max_Rows + 1];
    int lower[Max_Rows * Max_Rows], upper[Max_Rows * Max_Rows];
    int entryCount = 0;
    int entryRow[Max_Rows * Max_Rows], entryCol[Max_Rows * Max_Rows];
};

// Per-bin working values.
struct Bin_Work {
    Complex_Wide h[Max_Sources];
    Complex_Wide m[Max_Rows][Max_Rows];
    Complex_Wide v[Max_Rows];
};

bool NodeInRange(int32_t node, int32_t nodeCount) { return node >= 0 && node < nodeCount; }

// The node of an output element that is not on a ground, as the pane painter stores it; with
// no ground on either terminal the stored value stands.
int32_t OutputNode(const Solve_Network& net, int slot) {
    int32_t node;
    if (OutputElementNode(net.layout, slot, node)) return node;
    return TruncParam(net.params[slot][Param_Output_Node]);
}

void WritePerPortTables(const Nodal_Model& model, const Solve_Network& net, int blockFrames,
                        const Solve_Results& results) {
    std::fill_n(results.elementIndex, Output_Port_Count, 0);
    for (int i = 0; i < model.outputCount; ++i) {
        const Listed_Output& o = model.outputs[i];
        if (o.port < 1) continue;
        int p = o.port - 1;
        const float* params = net.params[o.slot];
        results.elementIndex[p] = o.slot;
        int32_t polarity = TruncParam(params[Param_Polarity]);
        results.polarity[p] = polarity == Invalid_Param_Int ? 0 : polarity;
        results.kernelDelayMs[p] = std::isfinite(params[Param_Delay]) ? params[Param_Delay] : 0.0f;
        float cabs = params[Param_Cabs_Delay];
        if (cabs > 0.0f) {
            // 48 frames per whole millisecond, never beyond the 4B frames of the delay line.
            double frames = std::floor(std::min(static_cast<double>(cabs), 1e6)) * 48.0;
            results.delayEnabled[p] = 1;
            results.delayFrames[p] = static_cast<int>(std::min(frames, 4.0 * blockFrames));
        } else {
            results.delayEnabled[p] = 0;
            results.delayFrames[p] = 0;
        }
    }
}

// Walks the element list and gathers what the solve needs; false when the network breaks
// what the check guarantees, so that no node column ever indexes past the matrices.
bool ListElements(const Solve_Network& net, Nodal_Model& model, int& inputSlot, int& groundNode) {
    int32_t nodeCount = std::min(net.nodeCount, static_cast<int32_t>(Max_Nodes));
    if (nodeCount <= 0) return false;
    int inputs = 0;
    groundNode = -1;
    for (int slot = 0; slot < Max_Elements && net.layout[slot][Layout_Kind] > 0; ++slot) {
        const int32_t* layout = net.layout[slot];
        int32_t kind = layout[Layout_Kind];
        bool usesNodes = kind == Kind_Output || kind == Kind_Input || kind == Kind_Filter || kind == Kind_Ground ||
                         kind == Kind_Room_Eq;
        if (usesNodes && (!NodeInRange(layout[Layout_Node1], nodeCount) || !NodeInRange(layout[Layout_Node2], nodeCount)))
            return false;
        const float* params = net.params[slot];
        if (kind == Kind_Output) {
            Listed_Output& o = model.outputs[model.outputCount++];
            int32_t port = TruncParam(params[Param_Output_Port]);
            o.slot = slot;
            o.port = (port >= 1 && port <= Output_Port_Count) ? port : 0;
            int32_t node = OutputNode(net, slot);
            o.row = NodeInRange(node, nodeCount) ? node : -1;   // turned into a reduced row later
            o.include = TruncParam(params[Param_Include]);
            o.gain = ClampToFloat(std::pow(10.0, 0.05 * params[Param_Channel_Gain]));
            o.delayMs = params[Param_Delay];
            o.polarity = params[Param_Polarity];
        } else if (kind == Kind_Filter || kind == Kind_Room_Eq) {
            Source& s = model.sources[model.sourceCount++];
            s.slot = slot;
            s.roomEq = kind == Kind_Room_Eq;
            s.bypassed = params[Param_Bypass] == 1.0f;
            if (!s.roomEq) s.shape = PrepareFilterShape(net.params[slot]);
        } else if (kind == Kind_Input) {
            ++inputs;
            inputSlot = slot;
        } else if (kind == Kind_Ground && groundNode < 0) {
            groundNode = layout[Layout_Node1];
        }
    }
    return inputs == 1 && groundNode >= 0;
}

// The incidence of all branches, the ground rows removed, split into output and element parts.
void BuildIncidence(const Solve_Network& net, Nodal_Model& model, Net_Matrix_Set& m, int inputSlot, int groundNode) {
    int no = model.outputCount;
    int ne = 2 * model.sourceCount + 1;
    model.outputBranches = no;
    model.elementBranches = ne;
    int32_t** a = m.Output_Incidence;
    for (int i = 0; i < no; ++i) {
        const int32_t* layout = net.layout[model.outputs[i].slot];
        int32_t n1 = layout[Layout_Node1], n2 = layout[Layout_Node2];
        a[std::min(n1, n2)][i] = 1;
        a[std::max(n1, n2)][i] = -1;
    }
    for (int s = 0; s < model.sourceCount; ++s) {
        const int32_t* layout = net.layout[model.sources[s].slot];
        int col = no + 2 * s;
        a[layout[Layout_Node1]][col] = -1;
        a[groundNode][col] = 1;
        a[layout[Layout_Node2]][col + 1] = -1;
        a[groundNode][col + 1] = 1;
    }
    int inputCol = no + ne - 1;
    a[net.layout[inputSlot][Layout_Node2]][inputCol] = -1;
    a[groundNode][inputCol] = 1;

    // Every ground's node is the 0 V reference: its row leaves. So does the row of a node that
    // no branch touches (joints and wires only), which would otherwise make the matrix singular.
    int32_t nodeCount = std::min(net.nodeCount, static_cast<int32_t>(Max_Nodes));
    for (int slot = 0; slot < Max_Elements && net.layout[slot][Layout_Kind] > 0; ++slot)
        if (net.layout[slot][Layout_Kind] == Kind_Ground) std::fill_n(a[net.layout[slot][Layout_Node1]], Net_Dim, 0);
    int rows = 0;
    for (int node = 0; node < nodeCount; ++node) {
        bool touched = std::any_of(a[node], a[node] + no + ne, [](int32_t v) { return v != 0; });
        model.rowOfNode[node] = touched ? rows : -1;
        if (!touched) continue;
        if (rows != node) {
            std::copy_n(a[node], Net_Dim, a[rows]);
            std::fill_n(a[node], Net_Dim, 0);
        }
        ++rows;
    }
    model.rows = rows;
    for (int i = 0; i < model.outputCount; ++i) {
        Listed_Output& o = model.outputs[i];
        if (o.row >= 0) o.row = model.rowOfNode[o.row];
    }

    SplitIncidenceColumns(m.Output_Incidence, m.Element_Incidence, no, no + ne, rows);
    TransposeIncidence(m.Output_Incidence, m.Output_Incidence_T, rows, no);
    TransposeIncidence(m.Element_Incidence, m.Element_Incidence_T, rows, ne);
    m.Branch_Source[ne - 1] = 1.0f;
}

// The constant part of the node matrix with every H at 0, the injection, and where each H
// enters. Returns false when the branch impedances cannot be inverted.
bool FormConstantPart(Nodal_Model& model, Net_Matrix_Set& m) {
    int n = model.rows, no = model.outputBranches, ne = model.elementBranches;
    for (int s = 0; s < model.sourceCount; ++s) {
        int j = 2 * s;
        m.Branch_Impedance[j][j] = {static_cast<float>(Input_Branch_Impedance), 0.0f};
        m.Branch_Impedance[j + 1][j + 1] = {static_cast<float>(Output_Branch_Impedance), 0.0f};
        m.Branch_Coupling[j][j] = {-1.0f, 0.0f};
        m.Branch_Coupling[j + 1][j + 1] = {-1.0f, 0.0f};
    }
    m.Branch_Impedance[ne - 1][ne - 1] = {static_cast<float>(Source_Impedance), 0.0f};
    m.Branch_Coupling[ne - 1][ne - 1] = {1.0f, 0.0f};
    if (InvertComplexBlock(m.Branch_Impedance, ne) != 0) return false;

    MulIncidenceComplex(m.Net_Product_2, m.Element_Incidence, m.Branch_Impedance, n, ne, ne);
    MulRealPartVector(m.Node_Injection, m.Net_Product_2, m.Branch_Source, n, ne);
    MulComplexIncidence(m.Net_Product_1, m.Branch_Coupling, m.Element_Incidence_T, ne, ne, n);

    // K[j+1][j] = H adds Net_Product_2[r][j+1] · H · Element_Incidence_T[j][c] to Node[r][c].
    model.stampCount = 0;
    for (int s = 0; s < model.sourceCount; ++s) {
        int j = 2 * s;
        for (int r = 0; r < n; ++r) {
            Complex u = m.Net_Product_2[r][j + 1];
            if (u.re == 0.0f && u.im == 0.0f) continue;
            for (int c = 0; c < n; ++c) {
                int32_t w = m.Element_Incidence_T[j][c];
                if (w == 0 || model.stampCount == Max_Stamps) continue;
                model.stamps[model.stampCount++] = {r, c, s, {double(u.re) * w, double(u.im) * w}};
            }
        }
    }

    MulComplexComplex(m.Node_Matrix, m.Net_Product_2, m.Net_Product_1, n, ne, n);
    for (int r = 0; r < n; ++r) std::copy_n(m.Node_Matrix[r], n, m.Branch_Coupling[r]);
    for (Complex** table : {m.Net_Product_1, m.Node_Matrix, m.Net_Product_2})
        for (int r = 0; r < Net_Dim; ++r) std::fill_n(table[r], Net_Dim, Complex{0.0f, 0.0f});
    for (int i = 0; i < no; ++i) m.Net_Product_1[i][i] = {Load_Admittance, 0.0f};
    MulIncidenceComplex(m.Net_Product_2, m.Output_Incidence, m.Net_Product_1, n, no, no);
    MulComplexIncidence(m.Node_Matrix, m.Net_Product_2, m.Output_Incidence_T, n, no, n);
    SubtractFromComplex(m.Node_Matrix, m.Branch_Coupling, n);

    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) model.base[r][c] = Widen(m.Node_Matrix[r][c]);
        model.rhs[r] = {-double(m.Node_Injection[r].re), -double(m.Node_Injection[r].im)};
    }
    return true;
}

// Pivot order and fill of the elimination, chosen once: at each step the remaining diagonal
// whose row and column hold the fewest other entries, so a signal chain (a triangular matrix
// under some order) eliminates without any fill.
void PlanElimination(Nodal_Model& model) {
    int n = model.rows;
    bool pattern[Max_Rows][Max_Rows] = {};
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) pattern[r][c] = model.base[r][c].re != 0.0 || model.base[r][c].im != 0.0;
    for (int i = 0; i < model.stampCount; ++i) pattern[model.stamps[i].row][model.stamps[i].col] = true;

    bool done[Max_Rows] = {};
    int lowerCount = 0, upperCount = 0;
    model.sparseUsable = false;
    for (int step = 0; step < n; ++step) {
        int best = -1, bestCost = 0;
        for (int k = 0; k < n; ++k) {
            if (done[k] || !pattern[k][k]) continue;
            int below = 0, right = 0;
            for (int i = 0; i < n; ++i) {
                if (done[i] || i == k) continue;
                below += pattern[i][k];
                right += pattern[k][i];
            }
            if (best < 0 || below * right < bestCost) {
                best = k;
                bestCost = below * right;
            }
        }
        if (best < 0) return;   // no structural pivot left: every bin goes the dense way
        model.pivot[step] = best;
        model.lowerStart[step] = lowerCount;
        model.upperStart[step] = upperCount;
        for (int i = 0; i < n; ++i) {
            if (done[i] || i == best) continue;
            if (pattern[i][best]) model.lower[lowerCount++] = i;
            if (pattern[best][i]) model.upper[upperCount++] = i;
        }
        for (int a = model.lowerStart[step]; a < lowerCount; ++a)
            for (int b = model.upperStart[step]; b < upperCount; ++b) pattern[model.lower[a]][model.upper[b]] = true;
        done[best] = true;
    }
    model.lowerStart[n] = lowerCount;
    model.upperStart[n] = upperCount;
    model.entryCount = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (pattern[r][c]) {
                model.entryRow[model.entryCount] = r;
                model.entryCol[model.entryCount++] = c;
            }
    model.sparseUsable = true;
}

void AddStamps(const Nodal_Model& model, Bin_Work& work) {
    for (int i = 0; i < model.stampCount; ++i) {
        const Stamp& s = model.stamps[i];
        work.m[s.row][s.col] = work.m[s.row][s.col] + s.coef * work.h[s.source];
    }
}

// Dense LU with partial pivoting of work.m (n × n), solving for work.v from rhs; false when
// the matrix is singular.
bool SolveDense(Bin_Work& work, const Complex_Wide* rhs, int n) {
    Complex_Wide b[Max_Rows];
    std::copy_n(rhs, n, b);
    for (int k = 0; k < n; ++k) {
        int best = k;
        double bestNorm = Norm(work.m[k][k]);
        for (int i = k + 1; i < n; ++i) {
            double norm = Norm(work.m[i][k]);
            if (norm > bestNorm) {
                best = i;
                bestNorm = norm;
            }
        }
        if (!(bestNorm > 0.0)) return false;
        if (best != k) {
            std::swap(work.m[k], work.m[best]);
            std::swap(b[k], b[best]);
        }
        Complex_Wide inv = Reciprocal(work.m[k][k]);
        for (int i = k + 1; i < n; ++i) {
            Complex_Wide l = work.m[i][k] * inv;
            if (l.re == 0.0 && l.im == 0.0) continue;
            for (int j = k + 1; j < n; ++j) work.m[i][j] = work.m[i][j] - l * work.m[k][j];
            b[i] = b[i] - l * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        Complex_Wide s = b[k];
        for (int j = k + 1; j < n; ++j) s = s - work.m[k][j] * work.v[j];
        work.v[k] = s * Reciprocal(work.m[k][k]);
    }
    return true;
}

bool SolveDenseFromBase(const Nodal_Model& model, Bin_Work& work) {
    for (int r = 0; r < model.rows; ++r) std::copy_n(model.base[r], model.rows, work.m[r]);
    AddStamps(model, work);
    return SolveDense(work, model.rhs, model.rows);
}

// The planned elimination; falls back to the dense LU when a pivot has all but vanished.
bool SolveSparse(const Nodal_Model& model, Bin_Work& work) {
    if (!model.sparseUsable) return SolveDenseFromBase(model, work);
    int n = model.rows;
    for (int e = 0; e < model.entryCount; ++e) {
        int r = model.entryRow[e], c = model.entryCol[e];
        work.m[r][c] = model.base[r][c];
    }
    AddStamps(model, work);
    double startNorm[Max_Rows];
    for (int k = 0; k < n; ++k) startNorm[k] = Norm(work.m[k][k]);
    Complex_Wide inverse[Max_Rows];
    for (int step = 0; step < n; ++step) {
        int k = model.pivot[step];
        Complex_Wide p = work.m[k][k];
        double norm = Norm(p);
        // A pivot that elimination has cancelled down by ten orders no longer carries its row.
        if (!(norm > 1e-20 * startNorm[k]) || !std::isfinite(norm)) return SolveDenseFromBase(model, work);
        inverse[k] = Reciprocal(p);
        for (int a = model.lowerStart[step]; a < model.lowerStart[step + 1]; ++a) {
            int i = model.lower[a];
            Complex_Wide l = work.m[i][k] * inverse[k];
            work.m[i][k] = l;
            for (int b = model.upperStart[step]; b < model.upperStart[step + 1]; ++b) {
                int j = model.upper[b];
                work.m[i][j] = work.m[i][j] - l * work.m[k][j];
            }
        }
    }
    Complex_Wide y[Max_Rows];
    std::copy_n(model.rhs, n, y);
    for (int step = 0; step < n; ++step) {
        int k = model.pivot[step];
        for (int a = model.lowerStart[step]; a < model.lowerStart[step + 1]; ++a) {
            int i = model.lower[a];
            y[i] = y[i] - work.m[i][k] * y[k];
        }
    }
    for (int step = n - 1; step >= 0; --step) {
        int k = model.pivot[step];
        Complex_Wide s = y[k];
        for (int b = model.upperStart[step]; b < model.upperStart[step + 1]; ++b) {
            int j = model.upper[b];
            s = s - work.m[k][j] * work.v[j];
        }
        work.v[k] = s * inverse[k];
    }
    // Growth in a network with feedback loops can spoil a static order; check the answer.
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(work.v[k].re) || !std::isfinite(work.v[k].im)) return SolveDenseFromBase(model, work);
    return true;
}

// The reference: the whole node matrix formed from the incidence, impedances, coupling and
// loads of this bin in double precision, as (A2·Z⁻¹·K)·A2ᵀ − A·Y·Aᵀ, then a pivoting dense LU.
bool SolveDenseReference(const Nodal_Model& model, const Net_Matrix_Set& m, Bin_Work& work) {
    int n = model.rows, no = model.outputBranches, ne = model.elementBranches;
    static thread_local Complex_Wide zk[Net_Dim][Net_Dim];   // Z⁻¹·K
    static thread_local Complex_Wide left[Max_Rows][Net_Dim];  // A2·Z⁻¹·K
    for (int i = 0; i < ne; ++i) std::fill_n(zk[i], ne, Complex_Wide{0.0, 0.0});
    for (int s = 0; s < model.sourceCount; ++s) {
        int j = 2 * s;
        zk[j][j] = {-1.0 / Input_Branch_Impedance, 0.0};
        zk[j + 1][j + 1] = {-1.0 / Output_Branch_Impedance, 0.0};
        zk[j + 1][j] = Complex_Wide{1.0 / Output_Branch_Impedance, 0.0} * work.h[s];
    }
    zk[ne - 1][ne - 1] = {1.0 / Source_Impedance, 0.0};
    for (int r = 0; r < n; ++r) {
        for (int j = 0; j < ne; ++j) {
            Complex_Wide sum{0.0, 0.0};
            for (int i = 0; i < ne; ++i) sum = sum + Complex_Wide{double(m.Element_Incidence[r][i]), 0.0} * zk[i][j];
            left[r][j] = sum;
        }
    }
    Complex_Wide rhs[Max_Rows];
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            Complex_Wide sum{0.0, 0.0};
            for (int j = 0; j < ne; ++j) sum = sum + left[r][j] * Complex_Wide{double(m.Element_Incidence_T[j][c]), 0.0};
            for (int i = 0; i < no; ++i)
                sum.re -= double(Load_Admittance) * m.Output_Incidence[r][i] * m.Output_Incidence_T[i][c];
            work.m[r][c] = sum;
        }
        rhs[r] = {-m.Element_Incidence[r][ne - 1] / Source_Impedance, 0.0};
    }
    return SolveDense(work, rhs, n);
}

void SetPen(float* curve, const Pen_Entry& pen) {
    curve[Curve_Red_Field] = static_cast<float>(pen.red);
    curve[Curve_Red_Field + 1] = static_cast<float>(pen.green);
    curve[Curve_Red_Field + 2] = static_cast<float>(pen.blue);
    curve[Curve_Width_Field] = static_cast<float>(pen.thickness);
    curve[Curve_Style_Field] = static_cast<float>(pen.type);
}

void WriteOutputCurves(const Listed_Output& o, int b, float f, Complex v, const Solve_Network& net,
                       const Solve_Results& results) {
    int p = o.port - 1;
    float* const* curves = results.plotCurves;
    Complex filter = Scale(v, o.gain);
    curves[Curve_Filter_Spl + p][b] = Level(filter, 1e-13f);
    curves[Curve_Filter_Phase + p][b] = Phase(filter);
    const Driver_Response& driverResponse = net.driverResponses[o.slot];
    Complex driver = {driverResponse.re[b], driverResponse.im[b]};
    curves[Curve_Driver_Spl + p][b] = Level(driver, 1e-16f);
    curves[Curve_Driver_Phase + p][b] = Phase(driver);
    Complex correction = net.correction[o.slot][b];
    curves[Curve_Hbt_Spl + p][b] = Level(correction, 1e-16f);
    curves[Curve_Hbt_Phase + p][b] = Phase(correction);
    Complex corrected = Finite(Mul(filter, correction));
    results.filterResponse[p][b] = corrected;
    curves[Curve_Hbt_Filter_Spl + p][b] = Level(corrected, 1e-16f);
    curves[Curve_Hbt_Filter_Phase + p][b] = Phase(corrected);
    Complex final = Finite(Mul(corrected, driver));
    results.finalResponse[p][b] = final;
    Complex delayed = Mul(final, DelayRotation(f, o.delayMs));
    Complex shown = Scale(delayed, o.polarity);
    curves[Curve_Final_Spl + p][b] = Level(shown, 1e-16f);
    curves[Curve_Final_Phase + p][b] = Phase(shown);
}

// The two response tables of every port end a solve cleared wherever its outputs wrote
// nothing. The bins below `bins` of a port that an output writes are left to the bin loop,
// which writes each of them; every other entry is cleared here.
void ClearUnwrittenResponses(const Nodal_Model& model, int bins, const Solve_Results& results) {
    bool written[Output_Port_Count] = {};
    for (int i = 0; i < model.outputCount; ++i)
        if (model.outputs[i].port >= 1) written[model.outputs[i].port - 1] = true;
    for (int p = 0; p < Output_Port_Count; ++p) {
        const int from = written[p] ? bins : 0;
        std::fill(results.filterResponse[p] + from, results.filterResponse[p] + Published_Bins, Complex{0.0f, 0.0f});
        std::fill(results.finalResponse[p] + from, results.finalResponse[p] + Published_Bins, Complex{0.0f, 0.0f});
    }
}

// Bins [from, to) of the written ports, when a solve stops before the bin loop wrote them.
void ClearWrittenResponses(const Nodal_Model& model, int from, int to, const Solve_Results& results) {
    for (int i = 0; i < model.outputCount; ++i) {
        const int p = model.outputs[i].port - 1;
        if (p < 0) continue;
        std::fill(results.filterResponse[p] + from, results.filterResponse[p] + to, Complex{0.0f, 0.0f});
        std::fill(results.finalResponse[p] + from, results.finalResponse[p] + to, Complex{0.0f, 0.0f});
    }
}

// One output's part of the system sum at bin b, before its polarity: its own phase kept
// (SPL-only equalisation) or replaced by a phase of 0.0001 rad (phase-linear), then delayed.
Complex SystemTerm(const Listed_Output& o, int b, float f, const Solve_Settings& settings,
                   const Solve_Results& results) {
    Complex x = results.finalResponse[o.port - 1][b];
    if (settings.splOnlyEq != 1) {
        // Turning x by minus its own phase plus 0.0001 rad leaves |x| at 0.0001 rad; a value
        // with a real part of exactly 0 counts as phase 0 and is only turned.
        if (x.re != 0.0f) {
            float magnitude = std::hypot(x.re, x.im);
            if (std::isinf(magnitude))
                magnitude = ClampToFloat(std::hypot(static_cast<double>(x.re), static_cast<double>(x.im)));
            x = {magnitude, 0.0f};
        }
        x = Mul(x, Phase_Linear_Turn);
    }
    return Mul(x, DelayRotation(f, o.delayMs));
}

// The system sum: every included output with its polarity and delay. A sum that huge outputs
// carry past the float range is summed again in double, for its level and phase.
void SumSystem(const Nodal_Model& model, const Solve_Settings& settings, const Solve_Results& results) {
    int bins = 8 * settings.blockFrames + 1;
    float* spl = results.plotCurves[Curve_System_Spl];
    float* phase = results.plotCurves[Curve_System_Phase];
    const auto summed = [&](const Listed_Output& o) { return o.port >= 1 && o.include == 1; };
    for (int b = 0; b < bins; ++b) {
        Complex sum = {0.0f, 0.0f};
        float f = settings.binHz[b];
        for (int i = 0; i < model.outputCount; ++i) {
            const Listed_Output& o = model.outputs[i];
            if (!summed(o)) continue;
            const Complex x = SystemTerm(o, b, f, settings, results);
            sum = {sum.re + o.polarity * x.re, sum.im + o.polarity * x.im};
        }
        if (IsFinite(sum)) {
            spl[b] = Level(sum, 1e-16f);
            phase[b] = Phase(sum);
            continue;
        }
        Complex_Wide wideSum = {0.0, 0.0};
        for (int i = 0; i < model.outputCount; ++i) {
            const Listed_Output& o = model.outputs[i];
            if (!summed(o)) continue;
            const Complex x = SystemTerm(o, b, f, settings, results);
            const double sign = o.polarity;
            wideSum = wideSum + Complex_Wide{sign * x.re, sign * x.im};
        }
        spl[b] = Level(wideSum.re, wideSum.im, 1e-16f);
        phase[b] = Phase(wideSum);
    }
    SetPen(spl, settings.curvePens[System_Pens[0].pen]);
    SetPen(phase, settings.curvePens[System_Pens[1].pen]);
    std::fill_n(results.complexScratch, Published_Bins, Complex{0.0f, 0.0f});
}

void Publish(const Nodal_Model& model, int blockFrames, const Solve_Results& results) {
    int bins = 4 * blockFrames + 1;
    for (int i = 0; i < model.outputCount; ++i) {
        const Listed_Output& o = model.outputs[i];
        if (o.port < 1) continue;
        int p = o.port - 1;
        std::copy_n(results.filterResponse[p], bins, results.transferSpectra[p]);
        std::copy_n(results.finalResponse[p], bins, results.phaseReference[p]);
        std::fill(results.transferSpectra[p] + bins, results.transferSpectra[p] + Published_Bins, Complex{0.0f, 0.0f});
        std::fill(results.phaseReference[p] + bins, results.phaseReference[p] + Published_Bins, Complex{0.0f, 0.0f});
    }
}

}  // namespace

int SolveNetwork(const Solve_Network& net, const Solve_Settings& settings, Net_Matrix_Set& matrices,
                 const Solve_Results& results) {
    if (!IsEngineBlockSize(settings.blockFrames)) return 1;
    static thread_local Nodal_Model model;   // about 60 kB: kept off the UI thread's stack
    model.outputCount = model.sourceCount = model.stampCount = model.rows = 0;
    model.sparseUsable = false;
    int inputSlot = -1, groundNode = -1;
    if (!ListElements(net, model, inputSlot, groundNode)) return 1;

    WritePerPortTables(model, net, settings.blockFrames, results);
    ClearNetMatrixSet(matrices);
    BuildIncidence(net, model, matrices, inputSlot, groundNode);
    int bins = 8 * settings.blockFrames + 1;
    ClearUnwrittenResponses(model, bins, results);
    if (!FormConstantPart(model, matrices)) {
        ClearWrittenResponses(model, 0, bins, results);
        SxMessageBox(settings.messageOwner, "Please reconnect network differently 0", "SX Message",
                     Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 1;
    }
    PlanElimination(model);

    for (int i = 0; i < model.outputCount; ++i) {
        const Listed_Output& o = model.outputs[i];
        if (o.port < 1) continue;
        for (const Curve_Pen_Entry& family : Per_Output_Pens)
            SetPen(results.plotCurves[family.curve + o.port - 1], settings.curvePens[family.pen]);
    }

    static thread_local Bin_Work work;
    for (int b = 0; b < bins; ++b) {
        float f = settings.binHz[b];
        for (int s = 0; s < model.sourceCount; ++s) {
            const Source& source = model.sources[s];
            Complex h = source.roomEq ? (source.bypassed ? Complex{1.0f, 0.0f} : net.correction[source.slot][b])
                                      : EvaluateFilterShape(source.shape, f, *settings.taperLevel);
            work.h[s] = Widen(Finite(h));
        }
        bool solved = settings.method == Node_Solve_Dense_Reference ? SolveDenseReference(model, matrices, work)
                                                                     : SolveSparse(model, work);
        if (!solved) {
            ClearWrittenResponses(model, b, bins, results);
            return 1;
        }
        for (int i = 0; i < model.outputCount; ++i) {
            const Listed_Output& o = model.outputs[i];
            if (o.port < 1) continue;
            Complex v = o.row >= 0 ? ClampToFloat(work.v[o.row]) : Complex{0.0f, 0.0f};
            WriteOutputCurves(o, b, f, v, net, results);
        }
    }
    SumSystem(model, settings, results);
    Publish(model, settings.blockFrames, results);
    return 0;
}

Owned_Solve_Results::Owned_Solve_Results()
    : spectra(4 * Output_Port_Count * Published_Bins), curveValues(static_cast<size_t>(Plot_Curve_Count) * Curve_Floats),
      scratch(Published_Bins) {
    Complex** tables[4] = {transfer, phaseRef, filter, final};
    for (int t = 0; t < 4; ++t)
        for (int p = 0; p < Output_Port_Count; ++p)
            tables[t][p] = &spectra[(static_cast<size_t>(t) * Output_Port_Count + p) * Published_Bins];
    for (int i = 0; i < Plot_Curve_Count; ++i) curves[i] = &curveValues[static_cast<size_t>(i) * Curve_Floats];
}

Solve_Results Owned_Solve_Results::View() {
    return {transfer, phaseRef, filter, final, curves, scratch.data(), polarity, delayMs, enabled, frames, index};
}

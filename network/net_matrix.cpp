// network/net_matrix.cpp — dense operations on the solver's fixed 64 × 64 matrix set.
#include "network/net_matrix.h"

#include <algorithm>

namespace {

// Supplies the matrix steps of a network solve: splitting and transposing integer incidence
// matrices, multiplying them with complex ones, subtracting, and inverting in place. The general
// functions work on row tables passed in, and the Net wrappers bind them to the shared
// Net_Matrices. Each wrapper leaves its result there for a later one, so call order matters:
// Net_Product_2 and Node_Matrix each have two products that overwrite them. Block sizes go through
// Dim, so 70 counts as 64 and -3 as 0. Owned_Net_Matrix_Set lays out a separate set in its own
// buffers.
int Dim(int n) { return std::clamp(n, 0, Net_Dim); }

// Works in float, unlike MulWide, which rounds once at the end; exchanging the two shifts the last
// digits of the results.
Complex Mul(Complex a, Complex b) {
    float re = a.re * b.re - a.im * b.im;
    float im = a.im * b.re + a.re * b.im;
    return {re, im};
}

// a × b in double, stored as floats.
Complex MulWide(Complex a, Complex b) {
    double re = static_cast<double>(a.re) * b.re - static_cast<double>(a.im) * b.im;
    double im = static_cast<double>(a.im) * b.re + static_cast<double>(a.re) * b.im;
    return {static_cast<float>(re), static_cast<float>(im)};
}

}  // namespace

// Clears full rows, whatever size was last in use, because the other steps write just the block
// they are given and leave the rest as it was. The vectors are cleared for their first Net_Dim
// entries, as far as the products here reach; Net_Vector_2 to Net_Vector_5 keep their contents.
void ClearNetMatrixSet(Net_Matrix_Set& set) {
    for (int32_t** m : {set.Output_Incidence, set.Output_Incidence_T, set.Element_Incidence, set.Element_Incidence_T})
        for (int r = 0; r < Net_Dim; ++r) std::fill_n(m[r], Net_Dim, 0);
    for (Complex** m : {set.Branch_Impedance, set.Branch_Coupling, set.Node_Matrix, set.Net_Product_1, set.Net_Product_2})
        for (int r = 0; r < Net_Dim; ++r) std::fill_n(m[r], Net_Dim, Complex{0.0f, 0.0f});
    std::fill_n(set.Node_Injection, Net_Dim, Complex{0.0f, 0.0f});
    std::fill_n(set.Node_Voltages, Net_Dim, Complex{0.0f, 0.0f});
    std::fill_n(set.Branch_Source, Net_Dim, 0.0f);
}

// Moves columns start..end-1 to the left edge of the target: with start 3 and end 5, columns 3 and
// 4 become 0 and 1. The source keeps its width, with zeros where the moved columns were, so the
// remaining columns keep their indices. An end at or below start moves nothing.
void SplitIncidenceColumns(int32_t** from, int32_t** to, int start, int end, int rows) {
    start = Dim(start);
    end = Dim(end);
    rows = Dim(rows);
    for (int c = start; c < end; ++c) {
        for (int r = 0; r < rows; ++r) {
            to[r][c - start] = from[r][c];
            from[r][c] = 0;
        }
    }
}

// The two tables must be different matrices: in place, entries would be overwritten before they
// are read. A transpose is a copy, so it has to be taken again after its source changes.
void TransposeIncidence(int32_t** from, int32_t** to, int rows, int cols) {
    rows = Dim(rows);
    cols = Dim(cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) to[j][i] = from[i][j];
}

namespace {

// product[i][j] = Σ over k < inner of term(i, k, j), real and imaginary parts summed separately
// in single precision, k from 0 up.
template <typename Term>
void MulBlock(Complex** product, int rows, int inner, int cols, Term term) {
    // The product must not share storage with an operand, since entries are stored while later
    // ones still read the operands. An inner size of 0 fills the block with zeros; 0 rows or
    // columns leave it untouched.
    rows = Dim(rows);
    inner = Dim(inner);
    cols = Dim(cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            float re = 0.0f, im = 0.0f;
            for (int k = 0; k < inner; ++k) {
                Complex t = term(i, k, j);
                re += t.re;
                im += t.im;
            }
            product[i][j] = {re, im};
        }
    }
}

// An incidence entry enters as its float value, scaling both parts.
Complex Scale(int32_t w, Complex z) { return {static_cast<float>(w) * z.re, static_cast<float>(w) * z.im}; }

}  // namespace

void MulIncidenceComplex(Complex** product, int32_t** left, Complex** right, int rows, int inner, int cols) {
    MulBlock(product, rows, inner, cols, [&](int i, int k, int j) { return Scale(left[i][k], right[k][j]); });
}

// The incidence weight comes from the right matrix here, but Scale takes it first; the order of
// the factors makes no difference to a real weight.
void MulComplexIncidence(Complex** product, Complex** left, int32_t** right, int rows, int inner, int cols) {
    MulBlock(product, rows, inner, cols, [&](int i, int k, int j) { return Scale(right[k][j], left[i][k]); });
}

void MulComplexComplex(Complex** product, Complex** left, Complex** right, int rows, int inner, int cols) {
    MulBlock(product, rows, inner, cols, [&](int i, int k, int j) { return Mul(left[i][k], right[k][j]); });
}

// The result matrix is also the subtrahend: it goes in as R and comes out as minuend - R. Calling
// it twice therefore brings R back, apart from rounding.
void SubtractFromComplex(Complex** result, Complex** minuend, int n) {
    n = Dim(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            result[i][j] = {minuend[i][j].re - result[i][j].re, minuend[i][j].im - result[i][j].im};
}

// Imaginary parts of the matrix are dropped and the output's are set to 0, so the result is purely
// real.
void MulRealPartVector(Complex* out, Complex** m, const float* v, int rows, int inner) {
    rows = Dim(rows);
    inner = Dim(inner);
    for (int i = 0; i < rows; ++i) {
        float re = 0.0f;
        for (int j = 0; j < inner; ++j) re += m[i][j].re * v[j];
        out[i] = {re, 0.0f};
    }
}

// The output must not be the input vector, because each row reads the whole of it. The sign is
// turned once, after the sum.
void MulComplexVectorNegated(Complex* out, Complex** m, const Complex* v, int rows, int inner) {
    rows = Dim(rows);
    inner = Dim(inner);
    for (int i = 0; i < rows; ++i) {
        float re = 0.0f, im = 0.0f;
        for (int j = 0; j < inner; ++j) {
            Complex t = Mul(m[i][j], v[j]);
            re += t.re;
            im += t.im;
        }
        out[i] = {-re, -im};
    }
}

// Each pivot step leaves the pivot at -1/a[p][p] and its row negated; the final negation of the
// whole block turns that bookkeeping into the inverse without a second matrix.
int InvertComplexBlock(Complex** a, int n) {
    // Pivots are taken down the diagonal in order, without exchanging rows, so a zero met there
    // ends the work with 1. The matrix is then partly reduced and neither the original nor an
    // inverse; a caller has to check the result before using it.
    n = Dim(n);
    for (int p = 0; p < n; ++p) {
        Complex pivot = a[p][p];
        // Squares of floats cannot underflow in double, so d is 0 just when both parts of the
        // pivot are 0.
        double d = static_cast<double>(pivot.re) * pivot.re + static_cast<double>(pivot.im) * pivot.im;
        if (d == 0.0) return 1;
        // -1/z is (-re + j·im)/|z|²: a pivot of 3 + 4j gives d = 25 and -0.12 + 0.16j.
        a[p][p] = {static_cast<float>(-pivot.re / d), static_cast<float>(pivot.im / d)};
        for (int i = 0; i < n; ++i)
            if (i != p) a[i][p] = MulWide(a[i][p], a[p][p]);
        // The column already carries the factor -1/pivot and the row does not yet, so adding their
        // product subtracts a[i][p]·a[p][j]/pivot. For rows 2 1 and 1 1, the first step turns the
        // column entry into -0.5 and the last entry into 1 - 0.5 = 0.5.
        for (int i = 0; i < n; ++i) {
            if (i == p) continue;
            for (int j = 0; j < n; ++j) {
                if (j == p) continue;
                Complex t = a[i][p];
                Complex u = a[p][j];
                double re = a[i][j].re + (static_cast<double>(t.re) * u.re - static_cast<double>(t.im) * u.im);
                double im = a[i][j].im + (static_cast<double>(t.im) * u.re + static_cast<double>(t.re) * u.im);
                a[i][j] = {static_cast<float>(re), static_cast<float>(im)};
            }
        }
        // The row is scaled last; done before the update above, the factor -1/pivot would enter
        // twice.
        for (int j = 0; j < n; ++j)
            if (j != p) a[p][j] = MulWide(a[p][j], a[p][p]);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = {-a[i][j].re, -a[i][j].im};
    return 0;
}

int NetClearMatrices() {
    ClearNetMatrixSet(Net_Matrices);
    return 0;
}

// Has to come before both transposes: it fills Element_Incidence and zeroes the moved columns of
// Output_Incidence.
int NetSplitConnection(int start, int end, int rows) {
    SplitIncidenceColumns(Net_Matrices.Output_Incidence, Net_Matrices.Element_Incidence, start, end, rows);
    return 0;
}

int NetTransposeConnection(int rows, int cols) {
    TransposeIncidence(Net_Matrices.Output_Incidence, Net_Matrices.Output_Incidence_T, rows, cols);
    return 0;
}

int NetTransposeConnection2(int rows, int cols) {
    TransposeIncidence(Net_Matrices.Element_Incidence, Net_Matrices.Element_Incidence_T, rows, cols);
    return 0;
}

// Replaces what NetMulConnection2Complex left in Net_Product_2, so that product must have been
// used by then.
int NetMulConnectionComplex(int rows, int inner, int cols) {
    MulIncidenceComplex(Net_Matrices.Net_Product_2, Net_Matrices.Output_Incidence, Net_Matrices.Net_Product_1, rows,
                        inner, cols);
    return 0;
}

int NetMulConnection2Complex(int rows, int inner, int cols) {
    MulIncidenceComplex(Net_Matrices.Net_Product_2, Net_Matrices.Element_Incidence, Net_Matrices.Branch_Impedance,
                        rows, inner, cols);
    return 0;
}

int NetMulComplexConnection2T(int rows, int inner, int cols) {
    MulComplexIncidence(Net_Matrices.Net_Product_1, Net_Matrices.Branch_Coupling, Net_Matrices.Element_Incidence_T,
                        rows, inner, cols);
    return 0;
}

int NetMulComplexConnectionT(int rows, int inner, int cols) {
    MulComplexIncidence(Net_Matrices.Node_Matrix, Net_Matrices.Net_Product_2, Net_Matrices.Output_Incidence_T, rows,
                        inner, cols);
    return 0;
}

int NetMulComplexComplex(int rows, int inner, int cols) {
    MulComplexComplex(Net_Matrices.Node_Matrix, Net_Matrices.Net_Product_2, Net_Matrices.Net_Product_1, rows, inner,
                      cols);
    return 0;
}

// Node_Matrix becomes Branch_Coupling minus its former value, so its product must be complete
// first.
int NetSubtractComplex(int n) {
    SubtractFromComplex(Net_Matrices.Node_Matrix, Net_Matrices.Branch_Coupling, n);
    return 0;
}

// Reads Net_Product_2 as it stands at the call, so whichever product was formed last is the one
// applied to Branch_Source.
int NetMulRealPartVector(int rows, int inner) {
    MulRealPartVector(Net_Matrices.Node_Injection, Net_Matrices.Net_Product_2, Net_Matrices.Branch_Source, rows, inner);
    return 0;
}

int NetMulComplexVectorNegated(int rows, int inner) {
    MulComplexVectorNegated(Net_Matrices.Node_Voltages, Net_Matrices.Node_Matrix, Net_Matrices.Node_Injection, rows,
                            inner);
    return 0;
}

// The two inversions are the Net calls that can return 1; the others return 0 whatever their
// input.
int NetInvertComplexM1(int n) { return InvertComplexBlock(Net_Matrices.Branch_Impedance, n); }

int NetInvertComplexM3(int n) { return InvertComplexBlock(Net_Matrices.Node_Matrix, n); }

// One buffer per entry type holds the matrices back to back, and the row tables point into it: row
// r of matrix m is row m·Net_Dim + r. The set owns nothing, so its pointers are good only while
// this object's buffers stay in place.
Owned_Net_Matrix_Set::Owned_Net_Matrix_Set()
    : ints(4 * Net_Dim * Net_Dim), complexes(5 * Net_Dim * Net_Dim + 5 * Net_Dim + 256), floats(256),
      intRows(4 * Net_Dim), complexRows(5 * Net_Dim) {
    for (int r = 0; r < 4 * Net_Dim; ++r) intRows[r] = &ints[r * Net_Dim];
    for (int r = 0; r < 5 * Net_Dim; ++r) complexRows[r] = &complexes[r * Net_Dim];
    int32_t** intTables[4] = {&intRows[0], &intRows[Net_Dim], &intRows[2 * Net_Dim], &intRows[3 * Net_Dim]};
    set.Output_Incidence = intTables[0];
    set.Output_Incidence_T = intTables[1];
    set.Element_Incidence = intTables[2];
    set.Element_Incidence_T = intTables[3];
    set.Branch_Impedance = &complexRows[0];
    set.Branch_Coupling = &complexRows[Net_Dim];
    set.Node_Matrix = &complexRows[2 * Net_Dim];
    set.Net_Product_1 = &complexRows[3 * Net_Dim];
    set.Net_Product_2 = &complexRows[4 * Net_Dim];
    // The vectors follow the five matrices: five of Net_Dim entries, then the 256 of
    // Node_Injection, which together use up the size given above.
    Complex* vectors = &complexes[5 * Net_Dim * Net_Dim];
    set.Node_Voltages = vectors;
    set.Net_Vector_2 = vectors + Net_Dim;
    set.Net_Vector_3 = vectors + 2 * Net_Dim;
    set.Net_Vector_4 = vectors + 3 * Net_Dim;
    set.Net_Vector_5 = vectors + 4 * Net_Dim;
    set.Node_Injection = vectors + 5 * Net_Dim;   // room for 256
    set.Branch_Source = floats.data();            // room for 256
}

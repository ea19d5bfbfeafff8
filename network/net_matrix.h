// network/net_matrix.h — the solver's dense matrix operations. The Net* operations work on the
// one fixed matrix set `Net_Matrices` of the working store and take only dimensions; each is a
// one-line binding of the block operation below it, which takes its operands explicitly so
// that the pure solver can run on a set it is handed. Pure: no <windows.h>.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dimensions.h"

// The solver's fixed matrix set; matrices are tables of 64 row pointers.
struct Net_Matrix_Set {
    int32_t** Output_Incidence;      // [0]
    int32_t** Output_Incidence_T;    // [1]
    int32_t** Element_Incidence;     // [2]
    int32_t** Element_Incidence_T;   // [3]
    Complex** Branch_Impedance;      // [4]
    Complex** Branch_Coupling;       // [5]
    Complex** Node_Matrix;           // [6]
    Complex** Net_Product_1;         // [7]
    Complex** Net_Product_2;         // [8]
    Complex* Node_Voltages;          // [9]  64 complex
    Complex* Net_Vector_2;           // [10] 64 complex, spare
    Complex* Net_Vector_3;           // [11] 64 complex, spare
    Complex* Net_Vector_4;           // [12] 64 complex, spare
    Complex* Net_Vector_5;           // [13] 64 complex, spare
    Complex* Node_Injection;         // [14] room for 256 complex
    float* Branch_Source;            // [15] room for 256 floats
};
extern Net_Matrix_Set Net_Matrices;

// Operations on Net_Matrices. Every one returns 0; the two inversions return 1 when a pivot
// has a squared magnitude of exactly 0 (no pivot search is made).
int NetClearMatrices();
int NetSplitConnection(int start, int end, int rows);
int NetTransposeConnection(int rows, int cols);
int NetTransposeConnection2(int rows, int cols);
int NetMulConnectionComplex(int rows, int inner, int cols);
int NetMulConnection2Complex(int rows, int inner, int cols);
int NetMulComplexConnection2T(int rows, int inner, int cols);
int NetMulComplexConnectionT(int rows, int inner, int cols);
int NetMulComplexComplex(int rows, int inner, int cols);
int NetSubtractComplex(int n);
int NetMulRealPartVector(int rows, int inner);
int NetMulComplexVectorNegated(int rows, int inner);
int NetInvertComplexM1(int n);
int NetInvertComplexM3(int n);

// The block operations. Matrices are tables of Net_Dim row pointers; every dimension is
// limited to 0..Net_Dim, so a wrong count can never reach past a row. Products and sums are
// formed in single precision, term by term.
void ClearNetMatrixSet(Net_Matrix_Set& set);
// Moves columns start..end-1 of `from` (rows 0..rows-1) to columns 0.. of `to`, leaving zeros.
void SplitIncidenceColumns(int32_t** from, int32_t** to, int start, int end, int rows);
void TransposeIncidence(int32_t** from, int32_t** to, int rows, int cols);
// product = left × right over (rows, inner, cols); product is never an operand.
void MulIncidenceComplex(Complex** product, int32_t** left, Complex** right, int rows, int inner, int cols);
void MulComplexIncidence(Complex** product, Complex** left, int32_t** right, int rows, int inner, int cols);
void MulComplexComplex(Complex** product, Complex** left, Complex** right, int rows, int inner, int cols);
// result[i][j] = minuend[i][j] - result[i][j] over the top-left n × n.
void SubtractFromComplex(Complex** result, Complex** minuend, int n);
// out[i] = (Σ Re(m[i][j]) · v[j], 0)
void MulRealPartVector(Complex* out, Complex** m, const float* v, int rows, int inner);
// out[i] = -(Σ m[i][j] · v[j])
void MulComplexVectorNegated(Complex* out, Complex** m, const Complex* v, int rows, int inner);
// Gauss-Jordan in place, diagonal pivots in order; 0, or 1 at a pivot of zero magnitude.
int InvertComplexBlock(Complex** a, int n);

// A matrix set with storage of its own, laid out as the working store lays out Net_Matrices,
// for solves that do not run on the working store (tests, benchmarks).
struct Owned_Net_Matrix_Set {
    Net_Matrix_Set set{};
    Owned_Net_Matrix_Set();
    Owned_Net_Matrix_Set(const Owned_Net_Matrix_Set&) = delete;
    Owned_Net_Matrix_Set& operator=(const Owned_Net_Matrix_Set&) = delete;

private:
    std::vector<int32_t> ints;
    std::vector<Complex> complexes;
    std::vector<float> floats;
    std::vector<int32_t*> intRows;
    std::vector<Complex*> complexRows;
};

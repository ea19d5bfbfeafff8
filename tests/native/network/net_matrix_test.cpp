// The solver's matrix operations on the working store's matrix set.
#include <gtest/gtest.h>

#include <complex>

#include "network/net_matrix.h"

namespace {

using C = std::complex<double>;

// The matrix operations take no matrix as an argument but work on the global Net_Matrices, so the
// fixture points that global at a set of its own for each test and puts the former one back
// afterwards.
class NetMatrixTest : public ::testing::Test {
protected:
    // The order matters: the former set is saved before it is replaced, and the clearing comes
    // after the swap so that it zeroes the test's own set and not the one that was in place. Tests
    // rely on the zeros for entries they don't write.
    void SetUp() override {
        saved = Net_Matrices;
        Net_Matrices = owned.set;
        NetClearMatrices();
    }
    // Runs after a failed ASSERT too, and before the member owned is destroyed, so the global
    // doesn't go on referring to this test's set.
    void TearDown() override { Net_Matrices = saved; }

    // Writes the listed entries from the top left corner, narrowed to float; entries outside the
    // list keep their former values.
    static void Put(Complex** m, std::initializer_list<std::initializer_list<C>> rows) {
        int i = 0;
        for (auto& row : rows) {
            int j = 0;
            for (C v : row) m[i][j++] = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
            ++i;
        }
    }
    // Real and imaginary parts are compared separately with an absolute tolerance. The default
    // suits floats of about 1; much smaller or larger results need their own.
    static void ExpectNear(Complex got, C want, double tol = 1e-6) {
        EXPECT_NEAR(got.re, want.real(), tol);
        EXPECT_NEAR(got.im, want.imag(), tol);
    }

    Owned_Net_Matrix_Set owned;
    Net_Matrix_Set saved{};
};

TEST_F(NetMatrixTest, InvertsTwoByTwoComplexAgainstHandResult) {
    // det [[1+j, 2], [j, 3-j]] = (1+j)(3-j) - 2j = 4, so the inverse is
    // [[3-j, -2], [-j, 1+j]] / 4.
    Put(Net_Matrices.Node_Matrix, {{C(1, 1), C(2, 0)}, {C(0, 1), C(3, -1)}});
    // The inverse replaces the matrix in place, and the return value is 0 on success and 1 when a
    // pivot is zero.
    ASSERT_EQ(NetInvertComplexM3(2), 0);
    ExpectNear(Net_Matrices.Node_Matrix[0][0], C(0.75, -0.25));
    ExpectNear(Net_Matrices.Node_Matrix[0][1], C(-0.5, 0));
    ExpectNear(Net_Matrices.Node_Matrix[1][0], C(0, -0.25));
    ExpectNear(Net_Matrices.Node_Matrix[1][1], C(0.25, 0.25));
}

TEST_F(NetMatrixTest, InvertsDiagonalAndOneByOneToReciprocals) {
    Put(Net_Matrices.Branch_Impedance, {{C(1e6, 0), 0, 0}, {0, C(0.1, 0), 0}, {0, 0, C(0, 2)}});
    ASSERT_EQ(NetInvertComplexM1(3), 0);
    // The tolerances follow the size of the result, about one millionth of it: 1e-12 for 1e-6 here
    // and 1e-5 for 10 on the next line.
    ExpectNear(Net_Matrices.Branch_Impedance[0][0], C(1e-6, 0), 1e-12);
    ExpectNear(Net_Matrices.Branch_Impedance[1][1], C(10, 0), 1e-5);
    ExpectNear(Net_Matrices.Branch_Impedance[2][2], C(0, -0.5));
    ExpectNear(Net_Matrices.Branch_Impedance[0][1], C(0, 0));

    Put(Net_Matrices.Node_Matrix, {{C(3, 4)}});
    ASSERT_EQ(NetInvertComplexM3(1), 0);
    // 1/(3+4j) = (3-4j)/25 = 0.12 - 0.16j.
    ExpectNear(Net_Matrices.Node_Matrix[0][0], C(0.12, -0.16));
}

TEST_F(NetMatrixTest, InverseOfFourByFourTimesMatrixIsIdentity) {
    // The local copy is needed for the check at the end, because the inversion overwrites
    // Node_Matrix.
    C a[4][4] = {{C(2, 1), C(0.5, 0), C(0, -1), C(1, 0)},
                 {C(1, 0), C(3, -2), C(0.25, 0.5), C(0, 0)},
                 {C(0, 0.5), C(1, 1), C(4, 0), C(-1, 0)},
                 {C(0.5, 0), C(0, 0), C(1, -1), C(2, 2)}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            Net_Matrices.Node_Matrix[i][j] = {static_cast<float>(a[i][j].real()), static_cast<float>(a[i][j].imag())};
    ASSERT_EQ(NetInvertComplexM3(4), 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The product is summed in double, so what is left over comes almost wholly from the
            // float inverse.
            C sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * C(Net_Matrices.Node_Matrix[k][j].re, Net_Matrices.Node_Matrix[k][j].im);
            EXPECT_NEAR(std::abs(sum - C(i == j ? 1 : 0, 0)), 0.0, 1e-5) << i << "," << j;
        }
    }
}

TEST_F(NetMatrixTest, ZeroPivotFailsEvenWhenTheMatrixIsRegular) {
    // No pivot search: the regular [[0, 1], [1, 0]] fails at its first pivot.
    Put(Net_Matrices.Node_Matrix, {{0, 1}, {1, 0}});
    EXPECT_EQ(NetInvertComplexM3(2), 1);
    // A singular matrix fails at the pivot where elimination leaves exactly zero.
    Put(Net_Matrices.Branch_Impedance, {{1, 2}, {2, 4}});
    // The first pivot is 1; eliminating below it leaves 4 - 2·2 = 0, which float arithmetic gives
    // exactly, so the test for an exact zero catches it.
    EXPECT_EQ(NetInvertComplexM1(2), 1);
}

TEST_F(NetMatrixTest, DimensionZeroChangesNothing) {
    Put(Net_Matrices.Node_Matrix, {{C(5, 1)}});
    Net_Matrices.Output_Incidence[0][0] = 1;
    EXPECT_EQ(NetInvertComplexM3(0), 0);
    EXPECT_EQ(NetMulComplexComplex(0, 0, 0), 0);
    EXPECT_EQ(NetSplitConnection(0, 0, 0), 0);
    EXPECT_EQ(NetTransposeConnection(0, 0), 0);
    ExpectNear(Net_Matrices.Node_Matrix[0][0], C(5, 1));
    EXPECT_EQ(Net_Matrices.Output_Incidence[0][0], 1);
    // The source entry is 1, so a transpose that copied even one element would show here.
    EXPECT_EQ(Net_Matrices.Output_Incidence_T[0][0], 0);
}

TEST_F(NetMatrixTest, OversizedDimensionsStayInsideTheSet) {
    // The block operations limit every dimension to the 64 rows that exist.
    EXPECT_EQ(NetInvertComplexM1(1000), 1);   // all-zero matrix: fails at the first pivot
    // 65 is the first size past the limit. An oversized product is cut down and still returns 0,
    // not an error.
    EXPECT_EQ(NetMulComplexComplex(65, 65, 65), 0);
    EXPECT_EQ(NetSplitConnection(0, 200, 200), 0);
}

TEST_F(NetMatrixTest, SplitMovesColumnsAndLeavesZeros) {
    // Each cell gets a distinct nonzero value that tells where it came from: 24 is row 2, column
    // 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) Net_Matrices.Output_Incidence[r][c] = 10 * r + c + 1;
    // The arguments are the first column, the column after the last, and the number of rows. Row
    // 0, [1, 2, 3, 4, 5, 6], becomes [1, 2, 0, 0, 0, 6], and 3, 4, 5 move to columns 0 to 2 of
    // Element_Incidence.
    NetSplitConnection(2, 5, 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Net_Matrices.Output_Incidence[r][0], 10 * r + 1);
        EXPECT_EQ(Net_Matrices.Output_Incidence[r][1], 10 * r + 2);
        for (int c = 2; c < 5; ++c) {
            EXPECT_EQ(Net_Matrices.Output_Incidence[r][c], 0);
            EXPECT_EQ(Net_Matrices.Element_Incidence[r][c - 2], 10 * r + c + 1);
        }
        EXPECT_EQ(Net_Matrices.Output_Incidence[r][5], 10 * r + 6);
        EXPECT_EQ(Net_Matrices.Element_Incidence[r][3], 0);
    }
}

TEST_F(NetMatrixTest, TransposesWriteOnlyTheirBlock) {
    int values[2][3] = {{1, -1, 0}, {0, 1, -1}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            Net_Matrices.Output_Incidence[i][j] = values[i][j];
            // The opposite sign tells the two transposes apart, should one read or write the
            // other's matrix.
            Net_Matrices.Element_Incidence[i][j] = -values[i][j];
        }
    // A marker outside the 3 × 2 block that the transpose fills; it must survive.
    Net_Matrices.Output_Incidence_T[5][5] = 7;
    NetTransposeConnection(2, 3);
    NetTransposeConnection2(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(Net_Matrices.Output_Incidence_T[j][i], values[i][j]);
            EXPECT_EQ(Net_Matrices.Element_Incidence_T[j][i], -values[i][j]);
        }
    EXPECT_EQ(Net_Matrices.Output_Incidence_T[5][5], 7);
}

// The steps form a chain in which later products read what earlier ones left in the set, so they
// can't be reordered without working out the expected values again.
TEST_F(NetMatrixTest, ProductsAndSubtractionFollowTheirOperands) {
    // Element_Incidence (2 × 3) × Branch_Impedance (3 × 3) into Net_Product_2.
    int a2[2][3] = {{-1, 0, 1}, {0, -1, 1}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) Net_Matrices.Element_Incidence[i][j] = a2[i][j];
    Put(Net_Matrices.Branch_Impedance, {{C(1, 1), 0, C(2, 0)}, {0, C(0, 3), 0}, {C(1, 0), 0, C(4, -1)}});
    // Row 0 of the incidence, [-1, 0, 1], gives row 2 of Branch_Impedance minus row 0: [-j, 0,
    // 2-j].
    NetMulConnection2Complex(2, 3, 3);
    ExpectNear(Net_Matrices.Net_Product_2[0][0], C(0, -1));   // -(1+j) + 1
    ExpectNear(Net_Matrices.Net_Product_2[0][2], C(2, -1));   // -2 + (4-j)
    ExpectNear(Net_Matrices.Net_Product_2[1][1], C(0, -3));

    // Net_Product_2 × Net_Product_1 into Node_Matrix, then Branch_Coupling - Node_Matrix.
    Put(Net_Matrices.Net_Product_1, {{C(0, 1), 0}, {C(1, 0), C(2, 0)}, {0, C(1, 1)}});
    NetMulComplexComplex(2, 3, 2);
    // row 0 of P2 = [-j, 0, 2-j]: [(-j)(j), (2-j)(1+j)] = [1, 3+j]
    ExpectNear(Net_Matrices.Node_Matrix[0][0], C(1, 0));
    ExpectNear(Net_Matrices.Node_Matrix[0][1], C(3, 1));
    Put(Net_Matrices.Branch_Coupling, {{C(5, 5), C(1, 0)}, {0, 0}});
    // Node_Matrix is both the subtrahend and the target: (5+5j) - 1 = 4+5j and 1 - (3+j) = -2-j.
    NetSubtractComplex(2);
    ExpectNear(Net_Matrices.Node_Matrix[0][0], C(4, 5));
    ExpectNear(Net_Matrices.Node_Matrix[0][1], C(-2, -1));

    // Real parts of Net_Product_2 times Branch_Source; then the negated node solve product.
    Net_Matrices.Branch_Source[2] = 1.0f;
    // Only Branch_Source[2] is nonzero after the clearing in SetUp, so the product picks out the
    // real parts of column 2.
    NetMulRealPartVector(2, 3);
    ExpectNear(Net_Matrices.Node_Injection[0], C(2, 0));
    ExpectNear(Net_Matrices.Node_Injection[1], C(4, 0));   // Re(P2[1][2]) = Re(4-j)
    Put(Net_Matrices.Node_Matrix, {{C(0, 1), C(1, 0)}, {C(2, 0), 0}});
    // Multiplies by the Node_Injection of the step before, [2, 4]: row 0 is j·2 + 1·4 = 4+2j, and
    // the sign is then turned.
    NetMulComplexVectorNegated(2, 2);
    ExpectNear(Net_Matrices.Node_Voltages[0], C(-4, -2));   // -(2j + 4)
    ExpectNear(Net_Matrices.Node_Voltages[1], C(-4, 0));

    // Incidence on the right: Branch_Coupling × Element_Incidence_T into Net_Product_1.
    NetTransposeConnection2(2, 3);
    Put(Net_Matrices.Branch_Coupling, {{C(-1, 0), 0, 0}, {C(0, 2), C(-1, 0), 0}, {0, 0, C(1, 0)}});
    // The transposed incidence is [[-1, 0], [0, -1], [1, 1]], so entry [1][0] is 2j·(-1) = -2j and
    // entry [2][1] is 1·1 = 1.
    NetMulComplexConnection2T(3, 3, 2);
    ExpectNear(Net_Matrices.Net_Product_1[0][0], C(1, 0));
    ExpectNear(Net_Matrices.Net_Product_1[1][0], C(0, -2));
    ExpectNear(Net_Matrices.Net_Product_1[1][1], C(1, 0));
    ExpectNear(Net_Matrices.Net_Product_1[2][1], C(1, 0));
}

TEST_F(NetMatrixTest, ClearZeroesMatricesAndVectors) {
    Net_Matrices.Output_Incidence[63][63] = 1;
    Net_Matrices.Node_Matrix[63][0] = {1, 1};
    Net_Matrices.Node_Injection[63] = {1, 1};
    Net_Matrices.Node_Injection[100] = {3, 3};   // beyond the cleared 64 entries
    Net_Matrices.Branch_Source[0] = 1.0f;
    NetClearMatrices();
    EXPECT_EQ(Net_Matrices.Output_Incidence[63][63], 0);
    EXPECT_EQ(Net_Matrices.Node_Matrix[63][0].re, 0.0f);
    EXPECT_EQ(Net_Matrices.Node_Injection[63].im, 0.0f);
    // The vector is longer than the part that is cleared: entries 0 to 63 are zeroed, and entry
    // 100 keeps its value.
    EXPECT_EQ(Net_Matrices.Node_Injection[100].re, 3.0f);
    EXPECT_EQ(Net_Matrices.Branch_Source[0], 0.0f);
}

}  // namespace

// The diffraction engine: the edge-element cut and its refusals, the sum at one source point,
// the diaphragm's source points, and the whole-axis sweep against a double-precision sum.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/diffraction.h"
#include "driverdata/driverdata.h"
#include "platform/decimal_text.h"
#include "platform/message_box.h"
#include "driverdata/diffraction_wide_sum.h"

namespace {

// An outline on its own record, closed unless told otherwise.
std::unique_ptr<Baffle_Record> Outline(std::initializer_list<Baffle_Node> nodes, int closed = Baffle_Outline_Closed) {
    // The record is zeroed first, so fields not set below start from 0. The first node is repeated
    // after the last one to close the ring, but the count leaves that copy out: a square has five
    // stored nodes and a count of 4.
    auto b = std::make_unique<Baffle_Record>();
    std::memset(b.get(), 0, sizeof *b);
    int i = 0;
    for (const Baffle_Node& n : nodes) b->Baffle_Nodes[i++] = n;
    b->Baffle_Nodes[i] = *nodes.begin();
    b->Baffle_Node_Count = i;
    b->Baffle_Closed_Flag = closed;
    std::strcpy(b->Baffle_Raster_Text, "1.0");
    b->Baffle_Mic_Position = {40.0f, 40.0f};
    return b;
}

// The corners run counter-clockwise, the orientation the cut accepts. With the raster text \"1.0\"
// a step is 1 cm, and the microphone from Outline sits over the centre.
std::unique_ptr<Baffle_Record> DefaultSquare() { return Outline({{0, 0}, {80, 0}, {80, 80}, {0, 80}}); }

// Edge tables of their own, filled with a mark so that untouched entries show.
struct Tables {
    Baffle_Point outline[Baffle_Node_Slots];
    Baffle_Point points[Edge_Table_Capacity];
    Edge_Element elements[Edge_Table_Capacity];
    // A value that no count can take shows whether the cut wrote to it at all. The segment count
    // below uses the same mark.
    int elementCount = -7;
    int segmentCount = -7;
    Tables() {
        for (Baffle_Point& p : points) p = {-1.0f, -1.0f};
        for (Edge_Element& e : elements) e = {{-1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, -1.0f}};
    }
    // The view points into this object, so it is valid only while the object stays where it is.
    // Assigning a fresh Tables over it keeps the addresses and replaces only the contents.
    Edge_Table_View View() { return {outline, points, elements, &elementCount, &segmentCount}; }
    // The segment count is left out on purpose, since some refusals come after it has been set.
    // The outline is not checked either.
    bool EdgeTablesUntouched() const {
        for (const Baffle_Point& p : points)
            if (p.x != -1.0f || p.y != -1.0f) return false;
        for (const Edge_Element& e : elements)
            if (e.a.x != -1.0f || e.mid.y != -1.0f) return false;
        return elementCount == -7;
    }
};

class EdgeCut : public ::testing::Test {
protected:
    // The recorder stands in for the real message box and answers OK, so a refusal does not stop
    // the run to wait for a user. Messages of earlier tests are cleared so that the counts start
    // from zero.
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
    }
    // The recorder is taken out again so that it does not stay installed for tests outside this
    // fixture.
    void TearDown() override { SetMessageBoxFunction(nullptr); }
    // The return value is 0 when the outline was cut and 1 when it was refused.
    int Cut(const Baffle_Record& b) { return BuildBaffleEdgeElements(b, tables.View(), nullptr); }
    Tables tables;
};

// Each side of 80 steps is cut into 40 elements of 2 steps, and four sides make 160. After a
// successful cut the segment count equals the element count; it no longer holds the four sides
// that were drawn.
TEST_F(EdgeCut, DefaultSquareGivesOneHundredSixtyElementsOfTwoSteps) {
    ASSERT_EQ(Cut(*DefaultSquare()), 0);
    EXPECT_EQ(tables.elementCount, 160);
    EXPECT_EQ(tables.segmentCount, 160);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (int i = 0; i < 160; ++i) {
        const Edge_Element& e = tables.elements[i];
        EXPECT_NEAR(PointDistance(e.a, e.b), 2.0f, 1e-4f) << "element " << i;
        EXPECT_FLOAT_EQ(e.mid.x, (e.a.x + e.b.x) * 0.5f);
        // Element i ends where point i + 1 begins. The remainder brings the last element back to
        // point 0, so the chain has no gap.
        EXPECT_FLOAT_EQ(e.b.x, tables.points[(i + 1) % 160].x);
    }
    EXPECT_FLOAT_EQ(tables.points[40].x, 80.0f);    // each corner starts its side
    EXPECT_FLOAT_EQ(tables.points[40].y, 0.0f);
    EXPECT_FLOAT_EQ(tables.elements[159].b.y, 0.0f);  // the last element closes back to point 0
}

TEST_F(EdgeCut, TriangleGainsOnlyTheMidPointOfItsLongSide) {
    ASSERT_EQ(Cut(*Outline({{0, 0}, {3, 0}, {0, 3}})), 0);
    ASSERT_EQ(tables.elementCount, 4);
    const float expected[4][2] = {{0, 0}, {3, 0}, {1.5f, 1.5f}, {0, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(tables.points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(tables.points[i].y, expected[i][1]) << i;
    }
}

TEST_F(EdgeCut, SegmentsOfOneHundredTwentyTwoStepsOrMoreKeepFiftyNineInteriorPoints) {
    // 130 steps along the bottom, 130.4 back up the slope, 10 down the left side.
    ASSERT_EQ(Cut(*Outline({{0, 0}, {130, 0}, {0, 10}})), 0);
    // Each of the three corners is a point as well. The 10-step side is cut into 5 elements, which
    // takes 4 interior points, so the sum is 125.
    EXPECT_EQ(tables.elementCount, 3 + 59 + 59 + 4);
    EXPECT_FLOAT_EQ(tables.points[59].x, 118.0f);      // the last interior point of the bottom
    EXPECT_FLOAT_EQ(tables.points[60].x, 130.0f);      // then one long element to the corner
    EXPECT_NEAR(PointDistance(tables.elements[59].a, tables.elements[59].b), 12.0f, 1e-4f);
}

struct Refusal_Case {
    const char* name;
    // Each row holds a function that builds its outline when the case runs, so the table itself
    // owns no records.
    std::unique_ptr<Baffle_Record> (*outline)();
    const char* message;   // nullptr: refused without a word
    int segmentCount;      // what the segment count holds afterwards (-7: untouched)
};

// The last column also tells how far the cut got. The open outline, the two nodes and the
// oversized count are refused before segments are counted, while duplicates, wrong orientation and
// excess length are found afterwards.
const Refusal_Case Refusals[] = {
    {"open", [] { return Outline({{0, 0}, {80, 0}, {80, 80}, {0, 80}}, Baffle_Outline_Open); },
     "Unable To Find Closed SPLG (Baffle)", -7},
    {"two nodes", [] { return Outline({{0, 0}, {80, 0}}); }, nullptr, -7},
    {"duplicate", [] { return Outline({{0, 0}, {80, 0}, {80, 80}, {80, 0}}); },
     "Duplicate Points Found\nPlease Use 'Clear' Button\nAnd Then Re-draw The SLPG", 4},
    {"clockwise", [] { return Outline({{80, 0}, {0, 0}, {0, 80}, {80, 80}}); },
     "Boundry Is Oriented CLOCKWISE\nPlease Use 'Clear' Button\nAnd Then Re-draw The SLPG", 4},
    // Six segments of 120 steps and more cut into 360 points.
    {"too long", [] { return Outline({{0, 0}, {120, 0}, {240, 60}, {240, 180}, {120, 240}, {0, 180}}); },
     "SLPG Size Exceeded", 6},
    {"count beyond the table", [] {
         auto b = DefaultSquare();
         b->Baffle_Node_Count = 64;
         return b;
     }, nullptr, -7},
};

TEST_F(EdgeCut, RefusalsSayWhyAndLeaveTheEdgeTablesAlone) {
    for (const Refusal_Case& c : Refusals) {
        SCOPED_TRACE(c.name);
        // The marks have to be renewed for every case, otherwise a count written by one refusal
        // would be taken for the result of the next.
        tables = Tables();
        ClearRecordedMessageBoxes();
        EXPECT_EQ(Cut(*c.outline()), 1);
        if (c.message) {
            // The size is asserted before the first entry is read, and exactly one message is
            // allowed, so a refusal must not report twice.
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message);
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_IconWarning);
        } else {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        }
        EXPECT_EQ(tables.segmentCount, c.segmentCount);
        EXPECT_TRUE(tables.EdgeTablesUntouched());
    }
}

TEST_F(EdgeCut, ExampleTwoLeavesNothingToCut) {
    auto baffle = std::make_unique<Baffle_Record>();
    auto driver = std::make_unique<Driver_Record>();
    // The overload without a record argument works on these global pointers, so they have to be
    // set before the example is loaded and cut.
    Baffle_Data = baffle.get();
    Current_Driver_Data = driver.get();
    LoadBaffleExample2(Baffle_Dialog_Sink{});
    EXPECT_EQ(BuildBaffleEdgeElements(nullptr), 1);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To Find Closed SPLG (Baffle)");
    // The records are destroyed at the end of this test, so the globals must not keep pointing at
    // them.
    Baffle_Data = nullptr;
    Current_Driver_Data = nullptr;
}

TEST(VertexAngle, StaysWithinItsRangeForCollinearAndCoincidentPoints) {
    // The first argument is the vertex. Seen from (0, 0), the other two points lie at a right
    // angle; seen from (1, 0) the angle would be 45 degrees.
    EXPECT_NEAR(VertexAngle({0, 0}, {1, 0}, {0, 1}), 1.5707964f, 1e-6f);
    // Collinear points whose cosine rounds past ±1.
    for (float t = 0.1f; t < 100.0f; t *= 1.37f) {
        // The vertex lies between the two other points here, so the angle is π. In the next call
        // both points lie on the same side of the vertex, so it is 0.
        const float straight = VertexAngle({t, t * 0.3f}, {0, 0}, {3 * t, t * 0.9f});
        const float folded = VertexAngle({t, t * 0.3f}, {3 * t, t * 0.9f}, {7 * t, 2.1f * t});
        EXPECT_TRUE(std::isfinite(straight) && std::isfinite(folded)) << t;
        // The arc cosine is very steep near ±1: a rounding error of 1e-7 in the cosine already
        // moves the angle by about 4.5e-4. Hence the wide tolerance.
        EXPECT_NEAR(straight, 3.1415927f, 2e-3f) << t;
        EXPECT_NEAR(folded, 0.0f, 2e-3f) << t;
    }
    // With a point on the vertex one arm has no length and the cosine would be 0 ÷ 0. The function
    // has to settle on 0 instead of returning a NaN.
    EXPECT_EQ(VertexAngle({1, 1}, {1, 1}, {2, 2}), 0.0f);
}

// --- The sum at one source point -------------------------------------------------------------

class SourcePointSum : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BuildBaffleEdgeElements(*baffle, tables.View(), nullptr), 0);
        // The scene refers to the fixture's tables without owning them. It holds the microphone
        // over the centre, a raster of 1 cm per step and a distance of 100 cm.
        scene = {tables.elements, tables.elementCount, {40.0f, 40.0f}, 1.0f, 100.0f};
        paths.resize(Edge_Table_Capacity);
    }
    // The engine works on a sum passed in by reference, so this helper starts it at zero. It also
    // leaves the working data of each element in paths, where a test can look at it after the
    // call.
    Complex Sum(const Diffraction_Settings& s, float x, float y, float hz) {
        Complex sum{0.0f, 0.0f};
        SumEdgeDiffraction(scene, s, x, y, 0, hz, paths.data(), sum);
        return sum;
    }
    std::unique_ptr<Baffle_Record> baffle = DefaultSquare();
    Tables tables;
    Diffraction_Scene scene{};
    std::vector<Edge_Path> paths;
    // The values are the edge type, both bevel sizes, the round-over radius, directivity, dipole
    // and the piston model.
    Diffraction_Settings square{Edge_Square, 10, 10, 10, 0, 0, 0};
};

TEST_F(SourcePointSum, WithoutEdgesTheDirectSoundAloneIsRealUnlessDirective) {
    scene.elementCount = 0;
    const float r0 = std::sqrt(0.1f * 0.1f + 1.0f);   // 10 steps off the microphone, 1 m in front
    const Complex relative = Sum(square, 50.0f, 40.0f, 1234.5f);
    // Phases are counted relative to the direct path, so that path itself has no phase and its sum
    // is purely real, about 1.990. With directivity the delay stays in: the magnitude is the same
    // but the value is turned, which gives an imaginary part.
    EXPECT_FLOAT_EQ(relative.re, 2.0f / r0);
    EXPECT_EQ(relative.im, 0.0f);
    Diffraction_Settings directive = square;
    directive.directivity = 1;
    const Complex delayed = Sum(directive, 50.0f, 40.0f, 1234.5f);
    EXPECT_NEAR(std::hypot(delayed.re, delayed.im), 2.0f / r0, 1e-5f);
    EXPECT_GT(std::fabs(delayed.im), 0.1f);
}

TEST_F(SourcePointSum, DipoleDoublesEveryEdgeTerm) {
    for (int type : {Edge_Square, Edge_Bevel, Edge_Round}) {
        Diffraction_Settings plain{type, 8, 5, 6, 0, 0, 0};
        Diffraction_Settings dipole = plain;
        dipole.dipole = 1;
        // The source is 7 steps, or 0.07 m, beside the microphone. The direct sound is not
        // doubled, so it is subtracted from the real parts before they are compared. It has no
        // imaginary part, so those are compared as they are.
        const float direct = 2.0f / std::sqrt(0.07f * 0.07f + 1.0f);
        const Complex a = Sum(plain, 33.0f, 40.0f, 2500.0f);
        const Complex b = Sum(dipole, 33.0f, 40.0f, 2500.0f);
        EXPECT_NEAR(b.re - direct, 2.0f * (a.re - direct), 1e-5f) << type;
        EXPECT_NEAR(b.im, 2.0f * a.im, 1e-5f) << type;
        // Without this check, edges that contribute nothing would pass the doubling test as well.
        EXPECT_GT(std::fabs(a.im), 1e-3f) << type;
    }
}

TEST_F(SourcePointSum, NoRasterReplacesTheSumWithOne) {
    scene.raster = 0.0f;
    // The starting value differs from zero to show that it is replaced, not added to.
    Complex sum{5.0f, 6.0f};
    SumEdgeDiffraction(scene, square, 40.0f, 40.0f, 0, 100.0f, paths.data(), sum);
    EXPECT_EQ(sum.re, 1.0f);
    EXPECT_EQ(sum.im, 0.0f);
}

// The direct path has length 0 here, so 2 ÷ r0 has no value. The point is skipped and the sum that
// came in, 5 + 6i, stays as it was.
TEST_F(SourcePointSum, SourceAtTheMicrophoneWithNoDistanceAddsNothing) {
    scene.micDistanceCm = 0.0f;
    Complex sum{5.0f, 6.0f};
    SumEdgeDiffraction(scene, square, 40.0f, 40.0f, 0, 100.0f, paths.data(), sum);
    EXPECT_EQ(sum.re, 5.0f);
    EXPECT_EQ(sum.im, 6.0f);
}

TEST_F(SourcePointSum, SourceOnAnElementStaysFinite) {
    // (1, 0) is the mid point of element 0, (2, 0) an edge point, (3, 0) inside element 1.
    for (int type : {Edge_Square, Edge_Bevel, Edge_Round})
        for (float x : {1.0f, 2.0f, 3.0f, 79.0f}) {
            Diffraction_Settings s{type, 10, 10, 10, 0, 0, 0};
            const Complex sum = Sum(s, x, 0.0f, 5000.0f);
            EXPECT_TRUE(std::isfinite(sum.re) && std::isfinite(sum.im)) << type << " at " << x;
            for (int i = 0; i < tables.elementCount; ++i) {
                // A non-finite angle marks an element that was left out. That is allowed only
                // where the source lies exactly on the element's mid point or its end. At x = 2
                // element 0 may drop out because it ends there, but element 1, which starts there,
                // has to keep its term.
                if (std::isfinite(paths[i].angle)) continue;
                EXPECT_TRUE(PointDistance({x, 0.0f}, tables.elements[i].mid) == 0.0f ||
                            PointDistance({x, 0.0f}, tables.elements[i].b) == 0.0f)
                    << "element " << i << " dropped at " << x;
            }
        }
}

// A value that is not finite becomes the default of 100 cm. Finite values are held to the range
// from 1 to 2000 cm, so zero and negative distances end up at 1.
TEST(MicDistance, FileValuesBecomeSafe) {
    EXPECT_EQ(SafeMicDistanceCm(std::nanf("")), 100.0f);
    EXPECT_EQ(SafeMicDistanceCm(INFINITY), 100.0f);
    EXPECT_EQ(SafeMicDistanceCm(0.0f), 1.0f);
    EXPECT_EQ(SafeMicDistanceCm(-5.0f), 1.0f);
    EXPECT_EQ(SafeMicDistanceCm(1e9f), 2000.0f);
    EXPECT_EQ(SafeMicDistanceCm(55.5f), 55.5f);
}

TEST(PistonSourcePoints, CountsOfAllThirteenModelsMatchTheGridCount) {
    for (int model = 0; model <= 12; ++model) {
        // Grid points (i, j) · step from the corner, within 1.075 r of the centre.
        const int n = model + 2;
        int expected = 0;
        for (int i = 0; i < 2 * n + 2; ++i)
            for (int j = 0; j < 2 * n + 2; ++j) {
                const double u = i - n / 2.0, v = j - n / 2.0;
                if (u < 0.55 * n && v < 0.55 * n && u * u + v * v <= (0.5375 * n) * (0.5375 * n)) ++expected;
            }
        std::vector<Baffle_Point> offsets;
        PistonSourceOffsets(12.5f, model, offsets);
        EXPECT_EQ(static_cast<int>(offsets.size()), expected) << "model " << model;
    }
    std::vector<Baffle_Point> five;
    PistonSourceOffsets(12.5f, 0, five);
    ASSERT_EQ(five.size(), 5u);
    // The order counts too: x moves in the outer loop and y in the inner one, both rising.
    const float expected[5][2] = {{-12.5f, 0}, {0, -12.5f}, {0, 0}, {0, 12.5f}, {12.5f, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(five[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(five[i].y, expected[i][1]);
    }
    // The vector still holds five points from the call before, so this also shows that old
    // contents are dropped when the radius is 0.
    PistonSourceOffsets(0.0f, 3, five);
    EXPECT_TRUE(five.empty());
}

// --- The sweep --------------------------------------------------------------------------------

double Deviation(Complex a, Complex_Wide b) { return std::hypot(a.re - b.re, a.im - b.im); }

struct Sweep_Case {
    int edgeType, drivers, directivity, dipole;
};

class Sweep : public ::testing::Test {
protected:
    // The sweep tests share one scene: the default square, a 25 cm driver, two driver positions
    // and a microphone off the centre, so that symmetry cannot hide a wrong path. The second
    // position counts only when a test sets the driver mode.
    void SetUp() override {
        ASSERT_EQ(BuildBaffleEdgeElements(*baffle, tables.View(), nullptr), 0);
        driver = std::make_unique<Driver_Record>();
        std::strcpy(driver->Diameter_Text, "25.0");
        driver->Diffraction_Mic_Distance = 100.0f;
        baffle->Baffle_Driver_Slots[0] = {40.0f, 40.0f, 1};
        baffle->Baffle_Driver_Slots[1] = {45.0f, 50.0f, 1};
        baffle->Baffle_Mic_Position = {30.0f, 45.0f};
    }
    // Fast and per-bin sweeps against the wide sum at every `every`-th bin and the first few.
    void Compare(const Diffraction_Model& model, const Diffraction_Settings& s, const std::vector<float>& hz,
                 int every) {
        const int bins = static_cast<int>(hz.size());
        std::vector<Complex> fast(bins);
        ASSERT_EQ(SweepBaffleDiffraction(model, s, hz.data(), bins, fast.data()), 0);
        // The reference sum is worked out for a sample only: the first three bins, every bin
        // divisible by the interval, and the last one.
        std::vector<int> sample;
        for (int k = 0; k < bins; ++k)
            if (k < 3 || k % every == 0 || k == bins - 1) sample.push_back(k);
        // The per-bin results are stored in the order of the sample, so they are read with i,
        // while the full sweep is read with the bin number sample[i].
        std::vector<Complex> single(sample.size());
        SweepBaffleDiffractionPerBin(model, s, hz.data(), bins, single.data(), sample);
        double fastWorst = 0, singleWorst = 0, level = 0;
        for (size_t i = 0; i < sample.size(); ++i) {
            const Complex_Wide wide = WideSum(model, s, hz[sample[i]]);
            fastWorst = std::max(fastWorst, Deviation(fast[sample[i]], wide));
            singleWorst = std::max(singleWorst, Deviation(single[i], wide));
            level = std::max(level, std::sqrt(Norm(wide)));
        }
        // Both sweeps are measured against the same double-precision sum. The fast one must not be
        // further off than the plain single-precision sum it takes the place of.
        EXPECT_LE(fastWorst, singleWorst);
        // The next bound is relative to the level, so a result that is zero everywhere must not
        // get that far.
        EXPECT_GT(level, 0.1);
        // The per-bin sum is right within what single precision allows phases of hundreds of
        // radians (thousands with a far microphone and the delay kept in).
        EXPECT_LT(singleWorst, 1e-2 * level);
        RecordProperty("fast_vs_single", std::to_string(fastWorst) + " / " + std::to_string(singleWorst));
    }
    std::unique_ptr<Baffle_Record> baffle = DefaultSquare();
    std::unique_ptr<Driver_Record> driver;
    Tables tables;
};

TEST_F(Sweep, AgreesWithTheWideSumAtLeastAsWellAsThePerBinSum) {
    const std::vector<float> hz = BinAxis(4096, 96000.0f, 512);   // up to 96 kHz in 23.4 Hz steps
    for (int type : {Edge_Square, Edge_Bevel, Edge_Round})
        for (int drivers : {1, 2})
            for (int directivity : {0, 1})
                for (int dipole : {0, 1}) {
                    SCOPED_TRACE(::testing::Message() << "edge " << type << " drivers " << drivers << " directivity "
                                                      << directivity << " dipole " << dipole);
                    // Mode 0 stands for one driver and mode 1 for two. The model is built after
                    // the mode is set because it reads the driver count from the record.
                    driver->Driver_Mode = drivers - 1;
                    const Diffraction_Model model =
                        DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
                    // The piston model depends on the driver count: model 1 gives 12 source points
                    // for one driver, model 0 gives five for each of two.
                    Diffraction_Settings s{type, 7.5f, 4.0f, 6.0f, directivity, dipole, drivers == 1 ? 1 : 0};
                    Compare(model, s, hz, 97);
                }
}

TEST_F(Sweep, WholeAxisWithAFarMicrophone) {
    // The distance is in centimetres and stays within the accepted 2000. Directivity is on in the
    // settings below, so the whole delay remains in the phase: at 10 kHz, 15 m is already about
    // 2,700 radians, which strains single precision.
    driver->Diffraction_Mic_Distance = 1500.0f;
    driver->Driver_Mode = 1;
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
    Compare(model, Diffraction_Settings{Edge_Round, 10, 10, 10, 1, 0, 0}, BinAxis(Bin_Axis_Size, 48000.0f, 1024), 1021);
}

// The float axis strays from k·Δf by different amounts on different axes; each takes its
// own way through the sweep (one transform and differences, two transforms, three).
TEST_F(Sweep, AxesOfOtherSpacings) {
    struct Axis_Case {
        int bins;
        float spacing;
        Baffle_Point mic;
    };
    const Axis_Case axes[] = {
        {Bin_Axis_Size, 48000.0f / 8192.0f, {30.0f, 45.0f}},   // the default Plot's axis
        {512, 20.1f, {0.0f, 0.0f}},
        {1024, 61.7f, {80.0f, 80.0f}},
    };
    for (const Axis_Case& axis : axes) {
        SCOPED_TRACE(axis.bins);
        std::vector<float> hz(axis.bins);
        // Each product is rounded to a float on its own, so the bins lie slightly off k times the
        // spacing, and by how much depends on the spacing.
        for (int k = 0; k < axis.bins; ++k) hz[k] = static_cast<float>(k) * axis.spacing;
        hz[0] = 0.01f;
        baffle->Baffle_Mic_Position = axis.mic;
        driver->Driver_Mode = 0;
        const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
        // The interval keeps the sample to roughly 64 bins whatever the length of the axis. For
        // 512 bins it is 512 ÷ 64 + 1 = 9.
        Compare(model, Diffraction_Settings{Edge_Square, 10, 10, 10, 0, 0, 0}, hz, axis.bins / 64 + 1);
    }
}

TEST_F(Sweep, AnUnevenAxisIsSummedTermByTerm) {
    // The gaps range from 0.25 Hz to 12 kHz, so no common spacing describes this axis. With an
    // interval of 1 in Compare, all ten bins are checked.
    std::vector<float> hz = {0.01f, 13.0f, 17.5f, 400.0f, 401.0f, 2000.0f, 2000.25f, 7777.0f, 19000.0f, 31000.0f};
    driver->Driver_Mode = 1;
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
    Compare(model, Diffraction_Settings{Edge_Bevel, 5, 9, 10, 0, 1, 2}, hz, 1);
}

// --- Sizes far beyond any enclosure ---------------------------------------------------------

// A size as the calculator reads what was typed into its five-character edge fields.
float EdgeField(const char* typed) { return static_cast<float>(ReadDecimal(typed, 5)); }

// The sizes are kept as typed text so that they pass through the same reader and the same length
// limits as real input. "-81e7" fills the five characters of an edge field exactly, and
// "9e9999999" the nine of the others.
struct Far_Case {
    const char* name;
    int edgeType;
    const char *bevelA, *bevelB, *roundR;   // typed into the edge fields
    const char *raster, *diameter;          // typed into the nine-character fields
    Baffle_Point mic;
    int directivity, dipole, drivers, pistonModel;
    float sampleRate;                       // 96 kHz: every bin on k·Δf; 44.1 kHz: most bins off it
};

// Paths from 1e17 m to the end of the float range, whose squares leave it in single precision;
// "9e99" and "9e9999999" are the largest the fields take and read as 3.4e38. A round-over of
// "-81e7" cm is a negative radius whose arc, counted negative, cancelled its path to nothing.
const Far_Case Far_Cases[] = {
    {"bevel 2e19", Edge_Bevel, "2e19", "10", "10", "1.0", "25.0", {40, 40}, 0, 0, 1, 2, 96000.0f},
    {"bevel 9e99", Edge_Bevel, "9e99", "9e99", "10", "1.0", "25.0", {30, 45}, 0, 0, 1, 2, 44100.0f},
    {"bevel -9e99 directive", Edge_Bevel, "-9e99", "-9e99", "10", "1.0", "25.0", {30, 45}, 1, 1, 2, 0, 96000.0f},
    {"round-over 1e20", Edge_Round, "10", "10", "1e20", "1.0", "25.0", {40, 40}, 0, 0, 1, 2, 96000.0f},
    {"round-over 3.4e38", Edge_Round, "10", "10", "9e99", "1.0", "25.0", {40, 40}, 0, 0, 1, 2, 44100.0f},
    {"round-over 4e38 directive", Edge_Round, "10", "10", "4e38", "1.0", "25.0", {30, 45}, 1, 0, 2, 0, 96000.0f},
    {"round-over -9e99", Edge_Round, "10", "10", "-9e99", "1.0", "25.0", {30, 45}, 0, 1, 1, 1, 44100.0f},
    {"round-over -81e7", Edge_Round, "10", "10", "-81e7", "1.0", "25.0", {30, 45}, 0, 0, 1, 0, 96000.0f},
    {"raster 1e20", Edge_Square, "10", "10", "10", "1e20", "25.0", {40, 40}, 0, 0, 1, 2, 96000.0f},
    {"raster 9e9999999", Edge_Square, "10", "10", "10", "9e9999999", "25.0", {40, 40}, 0, 0, 1, 0, 44100.0f},
    {"raster and round-over largest", Edge_Round, "10", "10", "9e99", "9e9999999", "25.0", {40, 40}, 1, 1, 1, 2,
     96000.0f},
    {"raster 1e20 and bevel 9e99", Edge_Bevel, "9e99", "9e99", "10", "1e20", "25.0", {40, 40}, 0, 0, 1, 0, 44100.0f},
    {"diameter 9e9999999", Edge_Round, "10", "10", "10", "1.0", "9e9999999", {40, 40}, 0, 0, 1, 2, 96000.0f},
};

TEST_F(Sweep, SizesFarBeyondAnyEnclosureGiveFiniteResultsThatAgreeWithThePerBinSum) {
    for (const Far_Case& c : Far_Cases) {
        SCOPED_TRACE(c.name);
        // These texts have to be in the records before DiffractionModelOf runs, because the model
        // takes the raster and the diameter from them.
        std::strcpy(baffle->Baffle_Raster_Text, c.raster);
        std::strcpy(driver->Diameter_Text, c.diameter);
        baffle->Baffle_Mic_Position = c.mic;
        driver->Driver_Mode = c.drivers - 1;
        const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
        const Diffraction_Settings s{c.edgeType, EdgeField(c.bevelA), EdgeField(c.bevelB), EdgeField(c.roundR),
                                     c.directivity, c.dipole, c.pistonModel};
        const std::vector<float> hz = BinAxis(4096, c.sampleRate, 512);
        const int bins = static_cast<int>(hz.size());
        std::vector<Complex> fast(bins);
        ASSERT_EQ(SweepBaffleDiffraction(model, s, hz.data(), bins, fast.data()), 0);
        int nonFinite = 0;
        // Bad bins are counted and checked once, so a broken case gives one failure instead of
        // thousands.
        for (const Complex& p : fast) nonFinite += !(std::isfinite(p.re) && std::isfinite(p.im));
        EXPECT_EQ(nonFinite, 0);

        std::vector<int> sample;
        for (int k = 0; k < bins; ++k)
            if (k < 3 || k % 97 == 0 || k == bins - 1) sample.push_back(k);
        std::vector<Complex> single(sample.size());
        SweepBaffleDiffractionPerBin(model, s, hz.data(), bins, single.data(), sample);
        int singleNonFinite = 0;
        for (const Complex& p : single) singleNonFinite += !(std::isfinite(p.re) && std::isfinite(p.im));
        EXPECT_EQ(singleNonFinite, 0);
        // std::max(worst, x) keeps worst when x is a NaN, so the comparison below would miss such
        // a bin. The case has already failed by now, and the loop goes on with the next one.
        if (nonFinite > 0 || singleNonFinite > 0) continue;
        double worst = 0, level = 0;
        for (size_t i = 0; i < sample.size(); ++i) {
            const Complex p = fast[sample[i]];
            // One operand is widened to double before the subtraction, so the difference is not
            // rounded to a float again.
            worst = std::max(worst, std::hypot(static_cast<double>(p.re) - single[i].re,
                                               static_cast<double>(p.im) - single[i].im));
            level = std::max(level, std::hypot(static_cast<double>(single[i].re), static_cast<double>(single[i].im)));
        }
        // The near sources carry the result; those far away add less than it resolves.
        EXPECT_GT(level, 0.1);
        EXPECT_LT(worst, 1e-2 * level);
    }
}

// Each length worked past the float range against the same length in double: within one
// rounding where it fits a float, the largest float where it does not.
TEST(FarLengths, AreWorkedInDoubleWhereTheirSquaresLeaveTheFloatRange) {
    struct Length_Case {
        const char* name;
        float length;
        double wide;
    };
    const double max = FLT_MAX;
    // The first column is worked by the engine's functions, the second by the same formula in
    // double. Some lengths fit a float although their squares do not: the bevel of the largest
    // float both ways is √2 · 3.4e38 · 0.01, about 4.8e36.
    const Length_Case lengths[] = {
        {"40 steps of 1e18 m, 1 m out", MicPathMetres(40.0f, 1e18f, 1.0f), std::hypot(40.0 * 1e18f, 1.0)},
        {"50 steps of 3.4e36 m", MicPathMetres(50.0f, 3.4e36f, 1.0f), 50.0 * 3.4e36f},
        {"113 steps of 3.4e36 m", MicPathMetres(113.0f, 3.4e36f, 1.0f), 113.0 * 3.4e36f},
        {"bevel 2e19 by 10 cm", BevelFaceMetres(2e19f, 10.0f), std::hypot(2e19f, 10.0) * 0.01f},
        {"bevel 9e99 by -9e99 cm", BevelFaceMetres(FLT_MAX, -FLT_MAX), std::hypot(max, max) * 0.01f},
        {"round-over point 3.4e36 m off", OffsetPathMetres(1.0f, -3.4e36f, 0.4f, 3.4e36f),
         std::hypot(1.0 - 3.4e36f, 0.4f + 3.4e36)},
        {"path past the float range", OffsetPathMetres(1.0f, FLT_MAX, FLT_MAX, 0.0f), std::hypot(max + 1.0, max)},
    };
    for (const Length_Case& c : lengths) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(std::isfinite(c.length));
        // 113 steps of 3.4e36 m are about 3.84e38, more than a float can hold, so the result has
        // to be exactly the largest float. 50 steps are 1.7e38 and must come out correctly
        // rounded.
        if (c.wide > max)
            EXPECT_EQ(c.length, FLT_MAX);
        else
            EXPECT_NEAR(c.length / c.wide, 1.0, 0x1p-23);
    }
    // The way along the arc is a length whichever way the radius turns it.
    EXPECT_GT(RoundOverChordMetres(-10.0f), 0.0f);
    // The chord is the same for both signs of the radius. A negative length would be subtracted
    // from the rest of the path and could cancel it.
    EXPECT_EQ(RoundOverChordMetres(-10.0f), RoundOverChordMetres(10.0f));
    EXPECT_TRUE(std::isfinite(RoundOverChordMetres(-FLT_MAX)));
}

// An axis ending in an infinity, which no dialog builds, puts every term's grid position out
// of reach: the transform leaves such terms off its grid instead of indexing anywhere with
// them, and the bins of finite frequency are summed term by term.
TEST_F(Sweep, AnAxisEndingInAnInfinityStaysOnTheTransformsGrid) {
    std::vector<float> hz = BinAxis(64, 48000.0f, 1024);
    hz[63] = INFINITY;
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
    const Diffraction_Settings s{Edge_Bevel, 10, 10, 10, 0, 0, 0};
    // The per-bin array is one shorter because the infinite last bin has no meaningful sum. The
    // fast sweep still gets the whole axis, since the infinity in it is what is being tested.
    std::vector<Complex> fast(64), single(63);
    ASSERT_EQ(SweepBaffleDiffraction(model, s, hz.data(), 64, fast.data()), 0);
    SweepBaffleDiffractionPerBin(model, s, hz.data(), 63, single.data());
    for (int k = 0; k < 63; ++k) {
        ASSERT_TRUE(std::isfinite(fast[k].re) && std::isfinite(fast[k].im)) << k;
        EXPECT_NEAR(fast[k].re, single[k].re, 1e-4) << k;
        EXPECT_NEAR(fast[k].im, single[k].im, 1e-4) << k;
    }
}

TEST_F(Sweep, ModelReadsTheRecordsSafely) {
    // Each of these fields gets a value that cannot be used as it stands. The NaN distance falls
    // back to 100 cm, "3e1cm" is read up to its unit as 30, and the blank before 0.5 is skipped.
    driver->Diffraction_Mic_Distance = std::nanf("");
    std::strcpy(driver->Diameter_Text, "3e1cm");
    std::strcpy(baffle->Baffle_Raster_Text, " 0.5");
    // Any mode other than 0 means two drivers; the number is not taken as a count.
    driver->Driver_Mode = 7;
    // More elements are announced than the table holds, so the count must be cut to the capacity
    // before a sweep reads past the end.
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, 900);
    EXPECT_EQ(model.scene.micDistanceCm, 100.0f);
    EXPECT_EQ(model.diameterCm, 30.0f);
    EXPECT_EQ(model.scene.raster, 0.5f);
    EXPECT_EQ(model.driverCount, 2);
    EXPECT_EQ(model.scene.elementCount, Edge_Table_Capacity);
    EXPECT_EQ(model.drivers[1].y, 50.0f);
}

// With a raster of 0 each source point replaces the running sum with 1, so it is still 1 after the
// last point. Dividing by the five points of piston model 0 gives 0.2 at every frequency, in both
// sweeps.
TEST_F(Sweep, NoRasterGivesOneOverTheSourcePointCount) {
    std::strcpy(baffle->Baffle_Raster_Text, "0");
    const Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
    const std::vector<float> hz = BinAxis(16, 48000.0f, 1024);
    std::vector<Complex> fast(16), single(16);
    const Diffraction_Settings s{Edge_Square, 10, 10, 10, 0, 0, 0};
    SweepBaffleDiffraction(model, s, hz.data(), 16, fast.data());
    SweepBaffleDiffractionPerBin(model, s, hz.data(), 16, single.data());
    for (int k = 0; k < 16; ++k) {
        EXPECT_FLOAT_EQ(fast[k].re, 0.2f);
        EXPECT_EQ(fast[k].re, single[k].re);
        EXPECT_EQ(fast[k].im, 0.0f);
    }
}

}  // namespace

// Where the baffle canvas draws: pixels of grid points, the outline's closing line, the
// driver picture, piston sample points, and the clamps that keep huge values drawable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "driverdata/baffle_canvas_geometry.h"

namespace {

// Clears the whole record first, so the fields a test does not set are zero. Five table entries
// are written but only four are counted: slot 4 is the closing copy of node 0.
Baffle_Record Square(int closedFlag) {
    Baffle_Record b;
    std::memset(&b, 0, sizeof b);
    const Baffle_Node nodes[5] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}, {0, 0}};
    for (int i = 0; i < 5; ++i) b.Baffle_Nodes[i] = nodes[i];
    b.Baffle_Node_Count = 4;
    b.Baffle_Closed_Flag = closedFlag;
    return b;
}

TEST(CanvasPixels, GridPointsMapFourPixelsPerStepFromTheBottomLeft) {
    EXPECT_EQ(NodePixel({0, 0}).x, 4);
    EXPECT_EQ(NodePixel({0, 0}).y, 468);
    EXPECT_EQ(NodePixel({101, 116}).x, 408);
    EXPECT_EQ(NodePixel({101, 116}).y, 4);
    // Fractions survive until the last step: 4 · 40.6 + 4 = 166.4 across and 468 − 4 · 40.6 =
    // 305.6 down. Rounding to the nearest pixel would give 306 for y.
    EXPECT_EQ(GridPixel(40.6f, 40.6f).x, 166);   // 166.4 and 305.6 truncate toward zero
    EXPECT_EQ(GridPixel(40.6f, 40.6f).y, 305);
    // A point off the grid keeps its off-canvas pixel, 4 · (−2) + 4 = −4 and 468 − 480 = −12; it
    // is not pulled back to the border.
    EXPECT_EQ(GridPixel(-2.0f, 120.0f).x, -4);
    EXPECT_EQ(GridPixel(-2.0f, 120.0f).y, -12);
    const Canvas_Rect square = NodeSquare({10, 20});
    // Node (10, 20) is at pixel (44, 388). The square runs from 2 before it to 3 after it, which
    // makes it 5 wide.
    EXPECT_EQ(square.left, 42);
    EXPECT_EQ(square.top, 386);
    EXPECT_EQ(square.right, 47);
    EXPECT_EQ(square.bottom, 391);
    // The number's position is 3 pixels right of the node's pixel and 8 above it.
    EXPECT_EQ(NodeNumberAt({10, 20}).x, 47);
    EXPECT_EQ(NodeNumberAt({10, 20}).y, 380);
    const Microphone_Shape mic = MicrophoneShape({40.0f, 40.0f});
    EXPECT_EQ(mic.circle.left, 156);
    EXPECT_EQ(mic.circle.top, 301);
    EXPECT_EQ(mic.circle.right, 172);
    EXPECT_EQ(mic.circle.bottom, 317);   // centred one pixel below the node row 308
    EXPECT_EQ(mic.line.from.x, 171);
}

TEST(CanvasPixels, EverythingIsClampedBeforeItIsTruncated) {
    // Converting a float outside the int range is undefined in C++, so the clamp has to come
    // before the conversion. A NaN compares false with both limits, so it needs a result of its
    // own, 0.
    EXPECT_EQ(CanvasPixel(1e31f), Canvas_Pixel_Limit);
    EXPECT_EQ(CanvasPixel(-1e31f), -Canvas_Pixel_Limit);
    EXPECT_EQ(CanvasPixel(std::nanf("")), 0);
    // Four times these coordinates overflows an int. The lowest y lands on the positive limit
    // because y is subtracted from 468.
    EXPECT_EQ(NodePixel({2147483647, -2147483647 - 1}).x, Canvas_Pixel_Limit);
    EXPECT_EQ(NodePixel({2147483647, -2147483647 - 1}).y, Canvas_Pixel_Limit);
    // A raster of 1e-30 makes the picture 10^31 pixels wide and the sample points as far out.
    const float scale = DriverPictureScale(25.0f, 1e-30f);
    Driver_Picture picture;
    BuildDriverPicture(scale, picture);
    Driver_Quad quads[Driver_Ring_Point_Count];
    ProjectDriverBand(picture, 8, 0, 0, 0, {100, 100}, 620, quads);
    for (const Driver_Quad& q : quads)
        for (const Canvas_Point& p : q.corner) {
            EXPECT_LE(std::abs(p.x), Canvas_Pixel_Limit);
            EXPECT_LE(std::abs(p.y), Canvas_Pixel_Limit);
        }
    std::vector<Canvas_Rect> squares;
    PistonSampleSquares({100, 100}, 25.0f, 1e-30f, 0, squares);
    ASSERT_EQ(squares.size(), 5u);
    // The clamp must leave the outer points far out on their own sides; collapsing them towards
    // the centre would also satisfy the limit below.
    EXPECT_LT(squares[0].left, -32000);
    EXPECT_GT(squares[4].right, 32000);
    for (const Canvas_Rect& r : squares) EXPECT_LE(std::abs(r.left) + std::abs(r.right), 2 * Canvas_Pixel_Limit);
}

TEST(CanvasOutline, ClosingLineNeedsAClosedFlagAndANode) {
    std::vector<Canvas_Line> lines;
    // Four counted nodes give three lines between neighbours; the line from node 3 back to node 0
    // depends on the flag. One vector serves all the calls, so each call has to replace what the
    // last one left.
    OutlineLines(Square(0), lines);
    EXPECT_EQ(lines.size(), 3u);
    for (int flag : {2, 3, 4}) {
        OutlineLines(Square(flag), lines);
        ASSERT_EQ(lines.size(), 4u) << flag;
        EXPECT_EQ(lines[3].from.x, 4);     // node 3 (0, 80) back to node 0
        EXPECT_EQ(lines[3].from.y, 148);
        EXPECT_EQ(lines[3].to.y, 468);
    }
    // Flag 1 is not zero, yet it draws no closing line, so testing the flag for non-zero would be
    // wrong here.
    OutlineLines(Square(1), lines);
    EXPECT_EQ(lines.size(), 3u);
    Baffle_Record empty = Square(2);
    empty.Baffle_Node_Count = 0;
    OutlineLines(empty, lines);
    EXPECT_TRUE(lines.empty());
    // A count outside the table is brought into 0..Baffle_Max_Nodes before it is used as an index.
    // A closed outline of n nodes has n lines, n − 1 between neighbours and the closing one, hence
    // the bound.
    for (int count : {-5, 1000}) {
        Baffle_Record wild = Square(2);
        wild.Baffle_Node_Count = count;
        OutlineLines(wild, lines);
        EXPECT_LE(lines.size(), static_cast<size_t>(Baffle_Max_Nodes)) << count;
        EXPECT_EQ(CanvasNodeCount(wild), count < 0 ? 0 : Baffle_Max_Nodes);
    }
}

TEST(DriverPicture, DiameterTwentyFiveOnRasterOneGivesScaleSixty) {
    const float scale = DriverPictureScale(25.0f, 1.0f);
    EXPECT_FLOAT_EQ(scale, 60.0f);
    Driver_Picture picture;
    BuildDriverPicture(scale, picture);
    EXPECT_EQ(picture.Driver_Ring_Points, 32);
    // Point 0 lies left of the centre, point 8 above it (y grows downward on the screen).
    EXPECT_FLOAT_EQ(picture.Driver_Picture_Bands[4][0].x, -60.0f);
    // Point 8 of 32 is a quarter turn from point 0. Its coordinate is compared with a tolerance
    // because it comes from float arithmetic.
    EXPECT_NEAR(picture.Driver_Picture_Bands[4][8].y, -60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(picture.Driver_Picture_Bands[4][32].z, 24.0f);   // the cone's inner ring at 0.4 S
    EXPECT_NEAR(picture.Driver_Picture_Bands[5][32].x, -0.05f * 24.0f, 1e-4f);
    // A band holds two rings one after the other: indexes 0 to 31 are the first ring, and 32 is
    // point 0 of the second.
    EXPECT_NEAR(picture.Driver_Picture_Bands[5][32].z, 20.0f - 3.0f, 1e-4f);

    Driver_Quad frame[Driver_Ring_Point_Count], cone[Driver_Ring_Point_Count];
    ProjectDriverBand(picture, 7, 0, 0, 0, {200, 200}, 620, frame);
    ProjectDriverBand(picture, 4, 0, 0, 0, {200, 200}, 620, cone);
    EXPECT_EQ(frame[0].corner[0].x, 141);   // outer rim: 200 − 500 · 72 / 620 = 141.9
    EXPECT_EQ(cone[0].corner[0].x, 151);    // cone rim: 200 − 500 · 60 / 620 = 151.6
    EXPECT_EQ(cone[0].corner[0].y, 200);
    // Quad i runs A i, A i+1, B i+1, B i; the last one wraps to point 0.
    EXPECT_EQ(cone[31].corner[1].x, cone[0].corner[0].x);
    EXPECT_EQ(cone[31].corner[2].x, cone[0].corner[3].x);
}

TEST(PistonSquares, ModelZeroDrawsTheCentreAndFourPointsOnTheAxes) {
    std::vector<Canvas_Rect> squares;
    PistonSampleSquares({164, 308}, 25.0f, 1.0f, 0, squares);
    ASSERT_EQ(squares.size(), 5u);
    // r = 12.5 cm at 3.8 pixels per 1-cm step: 47.5 pixels, truncated to 47.
    const int centres[5][2] = {{164 - 47, 308}, {164, 308 + 47}, {164, 308}, {164, 308 - 47}, {164 + 47, 308}};
    // The offset is truncated before it is added to the centre: 164 − 47 = 117, whereas truncating
    // 164 − 47.5 = 116.5 would give 116. The order tested is left, below, centre, above, right.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(squares[i].left, centres[i][0] - 2) << i;
        EXPECT_EQ(squares[i].top, centres[i][1] - 2) << i;
        EXPECT_EQ(squares[i].right - squares[i].left, 5);
    }
    // The vector still holds five squares from the call above, so this also shows that the early
    // exit empties it.
    PistonSampleSquares({164, 308}, 0.0f, 1.0f, 5, squares);
    EXPECT_TRUE(squares.empty());   // no diameter, no sample points
    // 12.5 cm is now 25 steps of 0.5 cm, and 25 · 3.8 = 95 pixels.
    PistonSampleSquares({164, 308}, 25.0f, 0.5f, 0, squares);
    EXPECT_EQ(squares[0].left, 164 - 95 - 2);   // half the raster, twice the spread
}

TEST(EdgeElementShapes, LineAndSquaresFollowTheElement) {
    // The points are given as start, end and middle. Their x values 2, 4 and 3 become pixels 12,
    // 20 and 16, and each square starts 2 pixels before its own point.
    const Edge_Element e{{2.0f, 0.0f}, {4.0f, 0.0f}, {3.0f, 0.0f}};
    const Edge_Element_Shape s = EdgeElementShape(e);
    EXPECT_EQ(s.line.from.x, 12);
    EXPECT_EQ(s.line.to.x, 20);
    EXPECT_EQ(s.line.from.y, 468);
    EXPECT_EQ(s.startSquare.left, 10);
    EXPECT_EQ(s.startSquare.top, 466);
    EXPECT_EQ(s.startSquare.bottom, 471);
    EXPECT_EQ(s.midSquare.left, 14);
}

TEST(EdgeProfile, EachTypeHasItsOwnSketch) {
    EXPECT_EQ(EdgeProfileSketch(0).profile[0].size(), 3u);
    EXPECT_TRUE(EdgeProfileSketch(0).marks.empty());
    EXPECT_EQ(EdgeProfileSketch(1).marks.size(), 2u);
    EXPECT_EQ(EdgeProfileSketch(1).profile[0][2].y, 60);
    // Only type 2 is checked for an arc, whose two ends are stored apart from the profile's
    // points.
    const Edge_Profile_Sketch round = EdgeProfileSketch(2);
    EXPECT_TRUE(round.hasArc);
    EXPECT_EQ(round.arcStart.x, 100);
    EXPECT_EQ(round.arcEnd.y, 30);
    EXPECT_EQ(round.marks[0].letter[0], 'r');
}

}  // namespace

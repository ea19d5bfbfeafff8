// driverdata/baffle_canvas_geometry.cpp — the shapes of the baffle canvas.
#include "driverdata/baffle_canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Turns the baffle record, driver sizes and edge settings into plain pixel shapes, drawing nothing
// and keeping no state between calls. Integer node positions go through NodePixel and ClampWide,
// floating ones through CanvasPixel, and most shapes are small offsets from those results. The
// caller owns the output vectors, which are cleared before they are filled. The driver picture
// takes two steps: BuildDriverPicture must fill the rings before ProjectDriverBand can rotate and
// project one band of them.
int ClampWide(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -Canvas_Pixel_Limit, Canvas_Pixel_Limit));
}

// Takes the top left corner, not the centre; EdgeElementShape has already stepped back two pixels.
Canvas_Rect SquareAround(int left, int top) { return {left, top, left + 5, top + 5}; }

}  // namespace

int CanvasPixel(float value) {
    // std::clamp lets a NaN through, and converting NaN or an out-of-range float to int is
    // undefined, so both are dealt with before the cast.
    if (std::isnan(value)) return 0;
    const float limited = std::clamp(value, -static_cast<float>(Canvas_Pixel_Limit), static_cast<float>(Canvas_Pixel_Limit));
    return static_cast<int>(limited);
}

Canvas_Point NodePixel(Baffle_Node node) {
    // Widening comes before the multiplication, since 4 · x would overflow 32 bits for large
    // nodes. Node (10, 20) becomes pixel (44, 388).
    return {ClampWide(4 * int64_t{node.x} + 4), ClampWide(468 - 4 * int64_t{node.y})};
}

Canvas_Point GridPixel(float x, float y) { return {CanvasPixel(4.0f * x + 4.0f), CanvasPixel(468.0f - 4.0f * y)}; }

int CanvasNodeCount(const Baffle_Record& baffle) { return std::clamp(baffle.Baffle_Node_Count, 0, Baffle_Max_Nodes); }

void OutlineLines(const Baffle_Record& baffle, std::vector<Canvas_Line>& lines) {
    lines.clear();
    const int count = CanvasNodeCount(baffle);
    for (int i = 0; i + 1 < count; ++i)
        lines.push_back({NodePixel(baffle.Baffle_Nodes[i]), NodePixel(baffle.Baffle_Nodes[i + 1])});
    const int flag = baffle.Baffle_Closed_Flag;
    // The line returns to entry 0 itself, so it does not depend on the closing copy. A single node
    // gives a line from the node to itself.
    if ((flag == 2 || flag == 3 || flag == 4) && count >= 1)
        lines.push_back({NodePixel(baffle.Baffle_Nodes[count - 1]), NodePixel(baffle.Baffle_Nodes[0])});
}

Canvas_Rect NodeSquare(Baffle_Node node) {
    const Canvas_Point p = NodePixel(node);
    // The far edges sit at +3 because GDI leaves out the right and bottom edges, which makes five
    // pixels centred on the node.
    return {ClampWide(int64_t{p.x} - 2), ClampWide(int64_t{p.y} - 2), ClampWide(int64_t{p.x} + 3),
            ClampWide(int64_t{p.y} + 3)};
}

Canvas_Point NodeNumberAt(Baffle_Node node) {
    const Canvas_Point p = NodePixel(node);
    return {ClampWide(int64_t{p.x} + 3), ClampWide(int64_t{p.y} - 8)};
}

// A 20 cm driver on a 1 cm raster has a radius of 10 steps or 40 pixels, and the result is 24 /
// 0.5 = 48.
float DriverPictureScale(float diameterCm, float rasterCm) { return 1.2f * diameterCm / (0.5f * rasterCm); }

void PistonSampleSquares(Canvas_Point centre, float diameterCm, float rasterCm, int pistonModel,
                         std::vector<Canvas_Rect>& squares) {
    squares.clear();
    std::vector<Baffle_Point> offsets;
    PistonSourceOffsets(0.5f * diameterCm, pistonModel, offsets);
    for (const Baffle_Point& o : offsets) {
        // Truncating before the centre is added keeps mirrored samples mirrored in pixels. An
        // offset of 5 cm on a 2 cm raster gives 3.8 · 2.5 = 9.5, hence 9.
        const int px = CanvasPixel(3.8f * o.x / rasterCm);
        const int py = CanvasPixel(3.8f * o.y / rasterCm);
        const int64_t x = int64_t{centre.x} + px;
        const int64_t y = int64_t{centre.y} - py;
        squares.push_back({ClampWide(x - 2), ClampWide(y - 2), ClampWide(x + 3), ClampWide(y + 3)});
    }
}

Microphone_Shape MicrophoneShape(Baffle_Point mic) {
    // A microphone at (50, 50) gets the box 196, 261 to 212, 277 and its line at x = 211, one
    // pixel inside the right edge.
    const int top = CanvasPixel(461.0f - 4.0f * mic.y);
    const int bottom = CanvasPixel(477.0f - 4.0f * mic.y);
    return {{CanvasPixel(4.0f * mic.x - 4.0f), top, CanvasPixel(4.0f * mic.x + 12.0f), bottom},
            {{CanvasPixel(4.0f * mic.x + 11.0f), top}, {CanvasPixel(4.0f * mic.x + 11.0f), bottom}}};
}

Edge_Element_Shape EdgeElementShape(const Edge_Element& element) {
    auto square = [](Baffle_Point p) {
        const int a = CanvasPixel(4.0f * p.x);
        const int b = CanvasPixel(4.0f * p.y);
        return SquareAround(a + 2, 466 - b);
    };
    return {{GridPixel(element.a.x, element.a.y), GridPixel(element.b.x, element.b.y)}, square(element.a),
            square(element.mid)};
}

void BuildDriverPicture(float scale, Driver_Picture& picture) {
    const float s = scale;
    picture.Driver_Picture_Scale = s;
    picture.Driver_Ring_Points = Driver_Ring_Point_Count;
    // Ring A radius and depth of each band, and how ring B follows from it: the factor on
    // x and y and the depth it takes (added to ring A's, or set).
    struct Band {
        float radius, depth, ringScale, depthStep;
        bool depthSet;
        float depthValue;
    };
    // Rows share edges, so changing one means checking its neighbours: the magnet cylinder ends at
    // 0.7 S where the rear pole starts, the cone narrows to S/3 at 0.4 S where the front pole
    // starts, and 0.833 · 1.2 S brings the frame's inner rim to about S, the cone's outer radius.
    const Band bands[Driver_Band_Count] = {
        {s / 3.0f, 0.7f * s, 1.0f, 0.1f * s, false, 0},          // rear pole cylinder
        {0.5f * s, 0.5f * s, 1.0f, 0.2f * s, false, 0},          // magnet cylinder
        {0.5f * s, 0.5f * s, 0.533f, 0.0f, false, 0},            // magnet front face
        {s / 3.0f, 0.4f * s, 1.0f, 0.1f * s, false, 0},          // front pole cylinder
        {s, 0.0f, 1.0f / 3.0f, 0.0f, true, 0.4f * s},            // cone
        {1.2f * s / 3.0f, s / 3.0f, 0.05f, -0.05f * s, false, 0},  // centre cap
        {1.2f * s, 0.0f, 0.833f, 0.0f, false, 0},                // frame ring, rear face
        {1.2f * s, 0.0f, 1.0f, 0.0f, true, -0.05f * s},          // frame ring, edge
        {1.2f * s, -0.05f * s, 0.833f, 0.0f, false, 0},          // frame ring, front face
    };
    for (int b = 0; b < Driver_Band_Count; ++b) {
        Driver_Picture_Point* ring = picture.Driver_Picture_Bands[b];
        float phi = 0.0f;
        for (int k = 0; k < Driver_Ring_Point_Count; ++k) {
            const float theta = phi * 3.1416f / 180.0f;
            ring[k] = {-bands[b].radius * std::cos(theta), -bands[b].radius * std::sin(theta), bands[b].depth};
            // The step is 11.25 degrees, which a float holds exactly, so the running sum does not
            // drift.
            phi += 360.0f / Driver_Ring_Point_Count;
        }
        for (int k = 0; k < Driver_Ring_Point_Count; ++k) {
            const Driver_Picture_Point a = ring[k];
            const float z = bands[b].depthSet ? bands[b].depthValue : a.z + bands[b].depthStep;
            ring[Driver_Ring_Point_Count + k] = {a.x * bands[b].ringScale, a.y * bands[b].ringScale, z};
        }
    }
}

void ProjectDriverBand(const Driver_Picture& picture, int band, float a, float b, float c, Canvas_Point centre,
                       int viewer, Driver_Quad quads[Driver_Ring_Point_Count]) {
    const double toRadians = 3.141592653589793 / 180.0;
    const float s1 = static_cast<float>(std::sin(a * toRadians)), c1 = static_cast<float>(std::cos(a * toRadians));
    const float s2 = static_cast<float>(std::sin(b * toRadians)), c2 = static_cast<float>(std::cos(b * toRadians));
    const float s3 = static_cast<float>(std::sin(c * toRadians)), c3 = static_cast<float>(std::cos(c * toRadians));
    // Driver_Picture_View: screen X and Y of the band's 64 points.
    float screenX[2 * Driver_Ring_Point_Count], screenY[2 * Driver_Ring_Point_Count];
    for (int i = 0; i < 2 * Driver_Ring_Point_Count; ++i) {
        const Driver_Picture_Point& p = picture.Driver_Picture_Bands[band][i];
        // With these coefficients the point turns by c about z first, then by b about x, then by a
        // about y.
        const float x = (c1 * c3 + s1 * s2 * s3) * p.x + (-c1 * s3 + s1 * s2 * c3) * p.y + s1 * c2 * p.z;
        const float y = c2 * s3 * p.x + c2 * c3 * p.y - s2 * p.z;
        const float z = (-s1 * c3 + c1 * s2 * s3) * p.x + (s1 * s3 + c1 * s2 * c3) * p.y + c1 * c2 * p.z;
        float depth = z + static_cast<float>(viewer);
        // The floor of 1 prevents a division by zero and stops points behind the viewer from being
        // projected mirrored.
        if (depth < 1.0f) depth = 1.0f;
        screenX[i] = static_cast<float>(centre.x) + 500.0f * x / depth;
        screenY[i] = static_cast<float>(centre.y) + 500.0f * y / depth;
    }
    for (int i = 0; i < Driver_Ring_Point_Count; ++i) {
        const int j = (i + 1) % Driver_Ring_Point_Count;
        // Walking along ring A and back along ring B keeps the outline from crossing itself. The
        // last quad wraps round: i = 31 gives 31, 0, 32, 63.
        const int order[4] = {i, j, Driver_Ring_Point_Count + j, Driver_Ring_Point_Count + i};
        for (int v = 0; v < 4; ++v) quads[i].corner[v] = {CanvasPixel(screenX[order[v]]), CanvasPixel(screenY[order[v]])};
    }
}

Edge_Profile_Sketch EdgeProfileSketch(int edgeType) {
    Edge_Profile_Sketch sketch{};
    sketch.hasArc = false;
    switch (edgeType) {
    case 0:
        sketch.profile[0] = {{40, 30}, {100, 30}, {100, 80}};
        break;
    case 1:
        sketch.profile[0] = {{40, 30}, {70, 30}, {100, 60}, {100, 80}};
        sketch.marks = {{"b", {85, 17}, {{74, 30}, {98, 30}}}, {"a", {103, 38}, {{100, 33}, {100, 57}}}};
        break;
    case 2:
        sketch.profile[0] = {{40, 30}, {70, 30}};
        sketch.profile[1] = {{100, 60}, {100, 80}};
        sketch.hasArc = true;
        // The box has centre (70, 60) and radius 30, so the arc joins the end of the first
        // polyline to the start of the second.
        sketch.arcBox = {40, 30, 100, 90};
        sketch.arcStart = {100, 60};
        sketch.arcEnd = {70, 30};
        sketch.marks = {{"r", {85, 45}, {{73, 55}, {90, 40}}}};
        break;
    default:
        break;
    }
    return sketch;
}

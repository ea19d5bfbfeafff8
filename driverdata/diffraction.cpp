// driverdata/diffraction.cpp — the edge-element cut, the per-source-point sum and the
// per-bin sweep. Single precision throughout, as the calculator has always computed, but for
// the lengths and phases that leave the float range; the rounded constants (6.284, 3.142, 344)
// are part of the results.
#include "driverdata/diffraction.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "driverdata/driverdata.h"
#include "platform/decimal_text.h"
#include "platform/message_box.h"

Baffle_Point Outline_Points[Baffle_Node_Slots];
Baffle_Point Edge_Points[Edge_Table_Capacity];
Edge_Element Edge_Elements[Edge_Table_Capacity];

namespace {

constexpr float Cut_Step = 2.0f;              // grid units between edge points
constexpr int Max_Interior_Points = 59;       // per segment, however long it is
constexpr float Sound_Speed = 344.0f;         // m/s
constexpr float Omega_Per_Hz = 6.284f;        // the engine's 2π
constexpr float Engine_Pi = 3.142f;           // the engine's π
constexpr float Edge_Source_Scale = -0.8571428571428572f;

void Refuse(void* owner, const char* text) {
    SxMessageBox(owner, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// Appends the interior points of segment a → b that the cut keeps (at most 59).
int CutSegment(Baffle_Point a, Baffle_Point b, Baffle_Point* out) {
    const float length = PointDistance(a, b);
    if (length <= 2.0f * Cut_Step) return 0;
    const int n = static_cast<int>(length / Cut_Step);
    int count = 0;
    if (std::fabs(a.x - b.x) > 0.5f) {
        const float m = (a.y - b.y) / (a.x - b.x);
        const float c = a.y - m * a.x;
        for (int k = 1; k <= Max_Interior_Points; ++k) {
            const float x = a.x + static_cast<float>(k) * (b.x - a.x) / static_cast<float>(n);
            const float y = m * x + c;
            const bool inside = b.x > a.x ? (1.0001f * a.x < x && x < 0.9999f * b.x)
                                          : (1.0001f * b.x < x && x < 0.9999f * a.x);
            if (inside) out[count++] = {x, y};
        }
    } else {
        const float d = std::fabs(a.y - b.y) / static_cast<float>(n);
        for (int k = 1; k <= Max_Interior_Points; ++k) {
            float y;
            bool inside;
            if (a.y > b.y) {
                y = a.y - static_cast<float>(k) * d;
                inside = b.y + 0.025f * d < y && y < 0.9999f * a.y;
            } else {
                y = a.y + static_cast<float>(k) * d;
                inside = 1.0001f * a.y < y && y < b.y - 0.025f * d;
            }
            if (inside) out[count++] = {a.x, y};
        }
    }
    return count;
}

// A length worked in double, as a float: one beyond the float range becomes the largest float.
// Only a raster near the float range's end (3.4e36 m a step) reaches that far, and 3.4e38 m is
// as good as infinitely far: a source's strength falls with its distance, and no precision
// could form the phase of so long a path anyway.
float Narrowed(double metres) { return metres <= FLT_MAX ? static_cast<float>(metres) : FLT_MAX; }

// grid steps times metres per step
float ScaledMetres(float grid, float metres) {
    const float product = grid * metres;
    return product <= FLT_MAX ? product : Narrowed(static_cast<double>(grid) * metres);
}

// √(a² + b²) in double, as a float. Kept apart and cold: no enclosure needs it, and the sum's
// loops stay as short as single precision has them.
[[gnu::cold]] float WideSpan(double a, double b) { return Narrowed(std::hypot(a, b)); }

// The cosine and sine of a phase past the float range, within ±1 where single precision has NaN.
[[gnu::cold]] void TurnWide(double phi, float& c, float& s) {
    c = static_cast<float>(std::cos(phi));
    s = static_cast<float>(std::sin(phi));
}

}  // namespace

float PointDistance(Baffle_Point p, Baffle_Point q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

float VertexAngle(Baffle_Point p, Baffle_Point q, Baffle_Point r) {
    const float t = PointDistance(q, r);
    const float u = PointDistance(p, r);
    const float v = PointDistance(p, q);
    // With P on Q or R there is no angle; 0 keeps the callers' arithmetic finite.
    if (u == 0.0f || v == 0.0f) return 0.0f;
    // Three nearly collinear points can round the cosine just outside [-1, 1].
    const float cosine = std::clamp((u * u + v * v - t * t) / (2.0f * u * v), -1.0f, 1.0f);
    return std::acos(cosine);
}

int BuildBaffleEdgeElements(const Baffle_Record& baffle, const Edge_Table_View& tables, void* owner) {
    if (baffle.Baffle_Closed_Flag != Baffle_Outline_Closed) {
        Refuse(owner, "Unable To Find Closed SPLG (Baffle)");
        return 1;
    }
    const int count = baffle.Baffle_Node_Count;
    if (count < 3 || count > Baffle_Max_Nodes) return 1;

    for (int i = 0; i < count; ++i)
        tables.outlinePoints[i] = {static_cast<float>(baffle.Baffle_Nodes[i].x),
                                   static_cast<float>(baffle.Baffle_Nodes[i].y)};
    *tables.segmentCount = count;
    const Baffle_Point* outline = tables.outlinePoints;

    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (std::fabs(outline[i].x - outline[j].x) < 0.1f && std::fabs(outline[i].y - outline[j].y) < 0.1f) {
                Refuse(owner, "Duplicate Points Found\nPlease Use 'Clear' Button\nAnd Then Re-draw The SLPG");
                return 1;
            }
    if (outline[0].x > outline[1].x) {
        Refuse(owner, "Boundry Is Oriented CLOCKWISE\nPlease Use 'Clear' Button\nAnd Then Re-draw The SLPG");
        return 1;
    }

    // 63 long segments can cut into 3,780 points: cut into room enough for all of them and
    // refuse before the tables are touched when they would not hold the result.
    std::vector<Baffle_Point> points(static_cast<size_t>(count) * (1 + Max_Interior_Points));
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const Baffle_Point a = outline[i];
        const Baffle_Point b = outline[(i + 1) % count];
        points[total++] = a;
        total += CutSegment(a, b, &points[total]);
    }
    if (total > Edge_Table_Capacity) {
        Refuse(owner, "SLPG Size Exceeded");
        return 1;
    }

    for (int i = 0; i < total; ++i) tables.edgePoints[i] = points[i];
    for (int i = 0; i < total; ++i) {
        const Baffle_Point a = tables.edgePoints[i];
        const Baffle_Point b = tables.edgePoints[(i + 1) % total];
        tables.elements[i] = {a, b, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}};
    }
    *tables.elementCount = total;
    *tables.segmentCount = total;
    return 0;
}

int BuildBaffleEdgeElements(void* owner) {
    const Edge_Table_View tables{Outline_Points, Edge_Points, Edge_Elements, &Edge_Element_Count,
                                 &Baffle_Segment_Count};
    return BuildBaffleEdgeElements(*Baffle_Data, tables, owner);
}

float SafeMicDistanceCm(float cm) {
    if (!std::isfinite(cm)) return 100.0f;
    return std::clamp(cm, 1.0f, 2000.0f);
}

Diffraction_Model DiffractionModelOf(const Baffle_Record& baffle, const Driver_Record& driver,
                                     const Edge_Element* elements, int elementCount) {
    Diffraction_Model model{};
    model.scene.elements = elements;
    model.scene.elementCount = std::clamp(elementCount, 0, Edge_Table_Capacity);
    model.scene.mic = baffle.Baffle_Mic_Position;
    model.scene.raster = ReadDecimalFloat(baffle.Baffle_Raster_Text, sizeof baffle.Baffle_Raster_Text - 1);
    model.scene.micDistanceCm = SafeMicDistanceCm(driver.Diffraction_Mic_Distance);
    model.diameterCm = ReadDecimalFloat(driver.Diameter_Text, sizeof driver.Diameter_Text - 1);
    model.driverCount = driver.Driver_Mode > 0 ? 2 : 1;
    model.drivers[0] = {baffle.Baffle_Driver_Slots[0].x, baffle.Baffle_Driver_Slots[0].y};
    model.drivers[1] = {baffle.Baffle_Driver_Slots[1].x, baffle.Baffle_Driver_Slots[1].y};
    return model;
}

void PistonSourceOffsets(float r, int pistonModel, std::vector<Baffle_Point>& offsets) {
    offsets.clear();
    const float step = 2.0f * r / static_cast<float>(pistonModel + 2);
    // A step that does not move would never end the walk (a model index below -1 or a radius
    // that is not a number); there are no source points then.
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    const float limit = 1.1f * r;
    for (float u = -r; u < limit; u += step)
        for (float v = -r; v < limit; v += step)
            if (std::sqrt(u * u + v * v + 1e-7f) <= 1.075f * r) offsets.push_back({u, v});
}

float MicPathMetres(float gridDistance, float metres, float depth) {
    const float across = gridDistance * metres;
    const float squares = across * across + depth * depth;
    if (squares <= FLT_MAX) return std::sqrt(squares);
    return WideSpan(static_cast<double>(gridDistance) * metres, depth);
}

float BevelFaceMetres(float aCm, float bCm) {
    const float squares = aCm * aCm + bCm * bCm;
    if (squares <= FLT_MAX) return std::sqrt(squares) * 0.01f;
    return Narrowed(std::hypot(static_cast<double>(aCm), static_cast<double>(bCm)) * 0.01f);
}

float OffsetPathMetres(float depth, float depthOffset, float side, float sideOffset) {
    const float across = depth + depthOffset;
    const float along = side + sideOffset;
    const float squares = across * across + along * along;
    if (squares <= FLT_MAX) return std::sqrt(squares);
    return WideSpan(static_cast<double>(depth) + depthOffset, static_cast<double>(side) + sideOffset);
}

float RoundOverChordMetres(float radiusCm) { return 2.0f * std::fabs(0.01f * radiusCm) * std::sin(Engine_Pi / 16.0f); }

void BuildEdgePaths(const Diffraction_Scene& scene, float x, float y, Edge_Path* paths) {
    const float metres = scene.raster * 0.01f;
    const float d = scene.micDistanceCm * 0.01f;
    const Baffle_Point s{x, y};
    for (int i = 0; i < scene.elementCount; ++i) {
        const Edge_Element& e = scene.elements[i];
        Edge_Path& p = paths[i];
        p.micDist = MicPathMetres(PointDistance(scene.mic, e.mid), metres, d);
        p.length = ScaledMetres(PointDistance(e.a, e.b), metres);
        p.srcDist = ScaledMetres(PointDistance(s, e.mid), metres);
        const float theta = VertexAngle(e.mid, s, e.b);
        const float half = p.length / 2.0f;
        float q = (half - p.srcDist) / (half + p.srcDist);
        // Halves and distances near the largest float sum past it; their ratio is worked in double.
        if (!(half + p.srcDist <= FLT_MAX))
            q = static_cast<float>((static_cast<double>(half) - p.srcDist) / (static_cast<double>(half) + p.srcDist));
        const float t = std::tan(theta / 2.0f);
        // A source point on the element's mid point, or on its end, sees no defined angle:
        // such an element adds nothing for it (NaN marks it). Elsewhere on the element's line
        // the division runs to an infinity and the angle to its limit, 0 or π.
        if (p.srcDist == 0.0f || (q == 0.0f && t == 0.0f)) {
            p.angle = std::nanf("");
            continue;
        }
        p.angle = std::atan2(q / t + q * t, 1.0f - q * q) + Engine_Pi / 2.0f;
    }
}

int SumEdgeDiffraction(const Diffraction_Scene& scene, const Diffraction_Settings& settings, float x, float y,
                       int k, float hz, Edge_Path* paths, Complex& sum) {
    const float rho = scene.raster;
    if (rho <= 0.0f) {
        sum = {1.0f, 0.0f};
        return 0;
    }
    if (k == 0) BuildEdgePaths(scene, x, y, paths);

    const float metres = rho * 0.01f;
    const float d = scene.micDistanceCm * 0.01f;
    const float r0 = MicPathMetres(PointDistance(scene.mic, {x, y}), metres, d);
    if (r0 == 0.0f) return 0;

    const float omega = Omega_Per_Hz * hz;
    const bool absolute = settings.directivity == 1;
    auto phase = [&](float p) { return absolute ? -omega * p / Sound_Speed : -omega * (p - r0) / Sound_Speed; };
    // The cosine and sine of the phase of a path of `length`. A path whose sum leaves the float
    // range, or whose phase does (1e31 m and more, at the top bins), is turned at `wideLength`,
    // its lengths summed in double, where they stay within ±1 instead of NaN.
    auto turn = [&](float length, double wideLength, float& c, float& s) {
        const float phi = phase(length);
        if (std::isfinite(phi)) {
            c = std::cos(phi);
            s = std::sin(phi);
        } else {
            TurnWide(-static_cast<double>(omega) * (absolute ? wideLength : wideLength - r0) / Sound_Speed, c, s);
        }
    };
    float re = 0.0f, im = 0.0f;
    auto add = [&](float amplitude, float length, double wideLength) {
        float c, s;
        turn(length, wideLength, c, s);
        re += amplitude * c;
        im += amplitude * s;
    };

    const float dipole = settings.dipole == 1 ? 2.0f : 1.0f;
    const float bevelFace = BevelFaceMetres(settings.bevelA, settings.bevelB);
    const float roundR = 0.01f * settings.roundR;
    const float chord = RoundOverChordMetres(settings.roundR);
    const float arcAngle[4] = {Engine_Pi / 8.0f, 0.7855f, 3.0f * Engine_Pi / 8.0f, Engine_Pi / 2.0f};
    const float arcWeight[4] = {0.25f, 0.12f, 0.06f, 0.03f};

    for (int i = 0; i < scene.elementCount; ++i) {
        const Edge_Path& p = paths[i];
        if (!std::isfinite(p.angle)) continue;
        const float rs = p.srcDist;
        const float rm = p.micDist;
        const double wideRs = rs;   // starts a path's sum in double
        switch (settings.edgeType) {
        case Edge_Square: {
            const float g = 0.20536121689276818f;
            add(Edge_Source_Scale * g * p.angle * (1.0f * dipole) / rm, rs + rm, wideRs + rm);
            break;
        }
        case Edge_Bevel: {
            const float g = 0.18724110951987688f;
            const float r2 = OffsetPathMetres(d, 0.01f * settings.bevelA, rs, 0.01f * settings.bevelB);
            add(Edge_Source_Scale * g * p.angle * (0.65f * dipole) / rm, rs + rm, wideRs + rm);
            add(Edge_Source_Scale * g * p.angle * (0.55f * dipole) / (bevelFace + r2), rs + bevelFace + r2,
                wideRs + bevelFace + r2);
            break;
        }
        case Edge_Round: {
            const float g = 0.18189136353359467f;
            add(Edge_Source_Scale * g * p.angle * (0.45f * dipole) / rm, rs + rm, wideRs + rm);
            for (int j = 0; j < 4; ++j) {
                const float u = roundR * std::sin(arcAngle[j]);
                const float v = roundR * (1.0f - std::cos(arcAngle[j]));
                const float rj = OffsetPathMetres(d, v, rs, u);
                const float along = static_cast<float>(j + 1) * chord;
                add(Edge_Source_Scale * g * p.angle * (arcWeight[j] * dipole) / (along + rj), rs + along + rj,
                    wideRs + along + rj);
            }
            break;
        }
        default:
            break;
        }
    }
    float c, s;
    turn(r0, r0, c, s);
    sum.re += 2.0f / r0 * c + re;
    sum.im += 2.0f / r0 * s + im;
    return 0;
}

int SweepBaffleDiffractionPerBin(const Diffraction_Model& model, const Diffraction_Settings& settings,
                                 const float* binHz, int binCount, Complex* pressure,
                                 const std::vector<int>& onlyBins) {
    const Diffraction_Scene& scene = model.scene;
    const int drivers = model.driverCount == 2 ? 2 : 1;
    std::vector<Baffle_Point> offsets;
    PistonSourceOffsets(0.5f * model.diameterCm, settings.pistonModel, offsets);
    const int points = static_cast<int>(offsets.size());

    // Edge_Paths: one row of elements per source point of every driver.
    std::vector<Edge_Path> Edge_Paths(static_cast<size_t>(drivers) * points * std::max(scene.elementCount, 1));
    auto row = [&](int driver, int point) {
        return &Edge_Paths[(static_cast<size_t>(driver) * points + point) * std::max(scene.elementCount, 1)];
    };
    for (int dr = 0; dr < drivers; ++dr)
        for (int pt = 0; pt < points; ++pt)
            BuildEdgePaths(scene, model.drivers[dr].x + offsets[pt].x, model.drivers[dr].y + offsets[pt].y,
                           row(dr, pt));

    const int binsToDo = onlyBins.empty() ? binCount : static_cast<int>(onlyBins.size());
    for (int b = 0; b < binsToDo; ++b) {
        const int k = onlyBins.empty() ? b : onlyBins[b];
        Complex total{0.0f, 0.0f};
        for (int dr = 0; dr < drivers; ++dr) {
            Complex Diffraction_Sum{0.0f, 0.0f};
            for (int pt = 0; pt < points; ++pt)
                SumEdgeDiffraction(scene, settings, model.drivers[dr].x + offsets[pt].x,
                                   model.drivers[dr].y + offsets[pt].y, k, binHz[k], row(dr, pt), Diffraction_Sum);
            // A driver without source points (no diameter) adds nothing rather than 0 / 0.
            if (points == 0) continue;
            const float weight = drivers == 2 ? 0.525f : 1.0f;
            total.re += weight * (Diffraction_Sum.re / static_cast<float>(points));
            total.im += weight * (Diffraction_Sum.im / static_cast<float>(points));
        }
        pressure[b] = total;
    }
    return 0;
}

// driverdata/diffraction.h — the enclosure diffraction engine: the baffle outline cut into
// edge elements, the sum of the direct sound and the edge sources at one source point, and
// the sweep that samples one or two drivers over a whole frequency axis. Pure: every input
// comes in as an argument; the only shared state is the edge tables below.
//
// The calculator's Plot and the MLS page's "Add Diffraction To " both call
// SweepBaffleDiffraction; SweepBaffleDiffractionPerBin is the straightforward per-bin
// evaluation it must agree with, kept for the tests and the benchmark.
#pragma once

#include <vector>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "platform/dimensions.h"

// One edge element: from edge point i (a) to edge point i + 1 (b), and its mid point.
struct Edge_Element {
    Baffle_Point a, b, mid;
};

// The geometry of one edge element seen from one source point, built once per sweep.
struct Edge_Path {
    float length;    // the element's length, m
    float angle;     // the angle it subtends at the source point, radians
    float micDist;   // from its mid point to the microphone, m
    float srcDist;   // from the source point to its mid point, m
};

// The edge tables. Edge_Element_Count and Baffle_Segment_Count (driverdata/driverdata.h) say
// how many entries hold a cut; the canvas draws Baffle_Segment_Count elements.
extern Baffle_Point Outline_Points[Baffle_Node_Slots];
extern Baffle_Point Edge_Points[Edge_Table_Capacity];
extern Edge_Element Edge_Elements[Edge_Table_Capacity];

// Where a cut writes: tables of Baffle_Node_Slots and Edge_Table_Capacity entries and the counts.
struct Edge_Table_View {
    Baffle_Point* outlinePoints;
    Baffle_Point* edgePoints;
    Edge_Element* elements;
    int* elementCount;   // Edge_Element_Count
    int* segmentCount;   // Baffle_Segment_Count
};

// Checks the outline and cuts it into elements of about two grid steps. Returns 0 when cut,
// 1 when refused: an outline that is not closed, one with duplicate nodes, one drawn
// clockwise (node 0 right of node 1) or one whose cut would not fit the tables is reported in
// a box owned by `owner`; fewer than 3 nodes (or a count beyond the node table) is refused
// without a word. A refusal after the outline was copied leaves the segment count at the
// node count and the edge points, elements and element count as they were.
int BuildBaffleEdgeElements(const Baffle_Record& baffle, const Edge_Table_View& tables, void* owner);
// The same on Baffle_Data and the shared tables above.
int BuildBaffleEdgeElements(void* owner);

float PointDistance(Baffle_Point p, Baffle_Point q);
// The angle at P between P→Q and P→R, radians; 0..π even where rounding would leave acos's range.
float VertexAngle(Baffle_Point p, Baffle_Point q, Baffle_Point r);

// Edge_Type
constexpr int Edge_Square = 0;
constexpr int Edge_Bevel = 1;
constexpr int Edge_Round = 2;

// The calculator's settings that the sum and the sweep read.
struct Diffraction_Settings {
    int edgeType;          // Edge_Type: Edge_Square, Edge_Bevel, Edge_Round
    float bevelA, bevelB;  // Edge_Bevel_A, Edge_Bevel_B, cm
    float roundR;          // Edge_Round_R, cm
    int directivity;       // Directivity_Flag: 1 phases include the direct sound's delay
    int dipole;            // Dipole_Flag: 1 doubles every edge source
    int pistonModel;       // Piston_Model 0..12: the diaphragm is sampled in steps of 2r / (index + 2)
};

// The baffle as the sum sees it.
struct Diffraction_Scene {
    const Edge_Element* elements;
    int elementCount;
    Baffle_Point mic;        // Baffle_Mic_Position, grid units
    float raster;            // Baffle_Raster_Text read: cm per grid step
    float micDistanceCm;     // Diffraction_Mic_Distance, made safe by SafeMicDistanceCm
};

// The model of one sweep: the scene, the drivers' centres and their common diameter.
struct Diffraction_Model {
    Diffraction_Scene scene;
    float diameterCm;        // Diameter_Text read
    int driverCount;         // 1, or 2 when Driver_Mode is above 0
    Baffle_Point drivers[2]; // slots 1 and 2
};

// Diffraction_Mic_Distance as the sum may use it: the scroll bar's 1..2000 cm, and the
// default 100 cm for a value that is not a number at all (a file can hold anything).
float SafeMicDistanceCm(float cm);

// The model of Baffle_Data and a driver record over the given elements.
Diffraction_Model DiffractionModelOf(const Baffle_Record& baffle, const Driver_Record& driver,
                                     const Edge_Element* elements, int elementCount);

// The diaphragm's source points as offsets (u, v) from the driver's centre, for a radius r in
// cm and Piston_Model; the canvas draws the same grid.
void PistonSourceOffsets(float r, int pistonModel, std::vector<Baffle_Point>& offsets);

// Fills scene.elementCount paths for the source point (x, y).
void BuildEdgePaths(const Diffraction_Scene& scene, float x, float y, Edge_Path* paths);

// The lengths in metres that the sum and the sweep form alike. Each is worked in single
// precision, as the calculator has always worked it, wherever its squares and products stay in
// the float range, which they do for every enclosure; a raster, bevel or round-over far beyond
// any (about 1e19 cm and more) squares past that range, and the length is then worked in double
// and limited to the largest float where it is stored.
//   from a point `gridDistance` steps across the baffle to the microphone `depth` in front
float MicPathMetres(float gridDistance, float metres, float depth);
//   the bevel's face, its sides given in cm
float BevelFaceMetres(float aCm, float bCm);
//   √((depth + depthOffset)² + (side + sideOffset)²): from a point of the bevel or the round-over
float OffsetPathMetres(float depth, float depthOffset, float side, float sideOffset);

// The chord between two of the round-over's arc points, radius in cm. A negative radius turns
// the arc the other way, as a negative bevel side turns the bevel, but the way along the arc
// stays a length: taken negative it would cancel the distance from the arc point onwards and
// leave the sum dividing by nothing.
float RoundOverChordMetres(float radiusCm);

// Adds the direct sound and the edge sources of source point (x, y) at bin k of frequency
// `hz` to `sum`, in single precision; the paths are built on the call with k = 0 and reused
// for every later bin. A raster of 0 or below sets the sum to (1, 0) instead. Returns 0.
int SumEdgeDiffraction(const Diffraction_Scene& scene, const Diffraction_Settings& settings, float x, float y,
                       int k, float hz, Edge_Path* paths, Complex& sum);

// The complex pressure at the microphone for binCount bins of frequencies binHz: each driver
// sampled at its source points, the sum divided by their count, and with two drivers 0.525
// times each driver's result added. Evaluated in double precision as a sum of complex
// exponentials and stored as Complex. Returns 0.
int SweepBaffleDiffraction(const Diffraction_Model& model, const Diffraction_Settings& settings,
                           const float* binHz, int binCount, Complex* pressure);

// The same, bin by bin with SumEdgeDiffraction in single precision: the first `binCount`
// bins, or, when `onlyBins` is not empty, only the bins it lists, pressure[i] then holding
// the i-th of them.
int SweepBaffleDiffractionPerBin(const Diffraction_Model& model, const Diffraction_Settings& settings,
                                 const float* binHz, int binCount, Complex* pressure,
                                 const std::vector<int>& onlyBins = {});

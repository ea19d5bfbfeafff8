// The diffraction sweep's yardstick for the tests and the benchmark: a plain
// double-precision sum of every source point, written apart from the engine, and the bin axis.
#pragma once

#include <cmath>
#include <vector>

#include "driverdata/diffraction.h"

// The sum of every source point evaluated in double precision: geometry as the engine forms
// it in single precision, amplitudes, path lengths and phases wide.
inline Complex_Wide WideSum(const Diffraction_Model& m, const Diffraction_Settings& s, double hz) {
    const Diffraction_Scene& scene = m.scene;
    std::vector<Baffle_Point> offsets;
    PistonSourceOffsets(0.5f * m.diameterCm, s.pistonModel, offsets);
    // One buffer serves the whole sweep: BuildEdgePaths refills it for each source point, and the
    // element loop below reads it before the next point overwrites it.
    std::vector<Edge_Path> paths(scene.elementCount);
    Complex_Wide total{0, 0};
    // 6.284 is 2π rounded up. The exact value would turn the phase by about 0.047 rad over one
    // metre at 20 kHz, so changing it changes the yardstick.
    const double omega = 6.284 * hz;
    for (int dr = 0; dr < m.driverCount; ++dr) {
        Complex_Wide sum{0, 0};
        for (const Baffle_Point& o : offsets) {
            const float x = m.drivers[dr].x + o.x, y = m.drivers[dr].y + o.y;
            BuildEdgePaths(scene, x, y, paths.data());
            // Positions are in grid units and raster is centimetres per unit, so the factor 0.01
            // brings grid distances to metres.
            const float metres = scene.raster * 0.01f, d = scene.micDistanceCm * 0.01f;
            const float toMic = PointDistance(scene.mic, {x, y}) * metres;
            // The slant path from grid distance and microphone distance: 3 m across and 4 m out
            // give 5 m. It is rounded in float first and widened afterwards.
            const float r0f = std::sqrt(toMic * toMic + d * d);
            const double r0 = r0f;
            auto term = [&](double a, double length) {
                // Directivity 1 keeps the whole path in the phase. Otherwise the phase counts from
                // the direct path r0, so the direct term has phase 0 and an edge term only its
                // extra length.
                const double phi = s.directivity == 1 ? -omega * length / 344.0 : -omega * (length - r0) / 344.0;
                sum.re += a * std::cos(phi);
                sum.im += a * std::sin(phi);
            };
            term(2.0 / r0, r0);
            // A dipole doubles the edge terms through k; the direct term above keeps its 2 / r0.
            const double w = s.dipole == 1 ? 2.0 : 1.0;
            for (int i = 0; i < scene.elementCount; ++i) {
                const Edge_Path& p = paths[i];
                // One angle that is NaN or infinite would spoil the whole sum, so such an element
                // adds nothing.
                if (!std::isfinite(p.angle)) continue;
                const double rs = p.srcDist, rm = p.micDist, k = -0.8571428571428572 * p.angle * w;
                if (s.edgeType == Edge_Square) term(k * 0.20536121689276818 / rm, rs + rm);
                if (s.edgeType == Edge_Bevel) {
                    // The sloping width of the bevel in metres: 3 cm by 4 cm gives 0.05. The
                    // second bevel term travels rs, then this width, then r2.
                    const float sb = std::sqrt(s.bevelA * s.bevelA + s.bevelB * s.bevelB) * 0.01f;
                    const float dd = d + 0.01f * s.bevelA, side = p.srcDist + 0.01f * s.bevelB;
                    const double r2 = std::sqrt(dd * dd + side * side);
                    term(k * 0.18724110951987688 * 0.65 / rm, rs + rm);
                    term(k * 0.18724110951987688 * 0.55 / (sb + r2), rs + sb + r2);
                }
                if (s.edgeType == Edge_Round) {
                    // The chord of one 22.5 degree step, four of which make the quarter round.
                    // With roundR 10 it is about 0.039 m. The absolute value keeps the path length
                    // positive for a negative radius.
                    const float rr = 0.01f * s.roundR, chord = 2.0f * std::fabs(rr) * std::sin(3.142f / 16.0f);
                    const float beta[4] = {3.142f / 8.0f, 0.7855f, 3.0f * 3.142f / 8.0f, 3.142f / 2.0f};
                    const double weight[4] = {0.25, 0.12, 0.06, 0.03};
                    term(k * 0.18189136353359467 * 0.45 / rm, rs + rm);
                    for (int j = 0; j < 4; ++j) {
                        const float dd = d + rr * (1.0f - std::cos(beta[j])), side = p.srcDist + rr * std::sin(beta[j]);
                        const double rj = std::sqrt(dd * dd + side * side);
                        const double along = static_cast<float>(j + 1) * chord;
                        term(k * 0.18189136353359467 * weight[j] / (along + rj), rs + along + rj);
                    }
                }
            }
        }
        // Averages over the source points; two drivers weigh 0.525 each, 1.05 together.
        const double weight = (m.driverCount == 2 ? 0.525 : 1.0) / offsets.size();
        total.re += weight * sum.re;
        total.im += weight * sum.im;
    }
    return total;
}

// bin k at k · fs / 8B, bin 0 at 0.01 Hz, as the player dialogs build the axis.
inline std::vector<float> BinAxis(int bins, float fs, int blockFrames) {
    std::vector<float> hz(bins);
    // At 48000 Hz and 512 frames the spacing is 48000 / 4096 = 11.71875 Hz, so bin 100 lies at
    // 1171.875 Hz.
    const float spacing = fs / static_cast<float>(8 * blockFrames);
    for (int k = 0; k < bins; ++k) hz[k] = static_cast<float>(k) * spacing;
    // Written unconditionally, so bins must be at least 1.
    hz[0] = 0.01f;
    return hz;
}


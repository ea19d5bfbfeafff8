// driverdata/diffraction_sweep.cpp — the whole-axis sweep of the diffraction engine.
//
// At every source point the amplitudes of the direct sound and of the edge sources do not
// depend on the frequency, and every phase is the frequency times a fixed delay. The sweep is
// therefore one sum of complex exponentials, p(f) = Σ A_j exp(i τ_j f), over the delays of all
// source points of all drivers. On the bin axis (bin k at k·Δf, stored in floats) it is a
// Fourier series in the bin number, which a Gaussian-gridded non-uniform FFT evaluates in
// double precision: the terms are spread onto an oversampled grid, transformed once, and the
// Gaussian divided out. What the float axis deviates from k·Δf is taken up by the first one
// or two terms of the Taylor series of exp(i τ_j δ); a bin that is off by more than that
// allows is summed term by term.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "driverdata/diffraction.h"

namespace {

constexpr double Sound_Speed = 344.0;
constexpr double Omega_Per_Hz = 6.284;
constexpr float Engine_Pi_Float = 3.142f;
constexpr double Edge_Source_Scale = -0.8571428571428572;
constexpr double Two_Pi = 2.0 * Pi;

constexpr int Spread_Half_Width = 10;        // grid points each side: about 1e-9 of Σ|A_j|
constexpr double Max_Axis_Offset = 2e-3;     // |τ δ| in radians the Taylor terms may cover
constexpr double Far_Phase = 0x1p30;         // |τ| times the top bin's frequency of a far term

struct Term_List {
    std::vector<double> amplitude;   // A_j
    std::vector<double> delay;       // τ_j, radians per Hz
    void Add(double a, double tau) {
        amplitude.push_back(a);
        delay.push_back(tau);
    }
};

// The terms of one source point with the edge geometry `paths`, each amplitude times `weight`.
void AddSourcePointTerms(const Diffraction_Scene& scene, const Diffraction_Settings& settings, float x, float y,
                         const Edge_Path* paths, double weight, Term_List& terms) {
    const float metres = scene.raster * 0.01f;
    const float dFloat = scene.micDistanceCm * 0.01f;
    const float r0Float = MicPathMetres(PointDistance(scene.mic, {x, y}), metres, dFloat);
    if (r0Float == 0.0f) return;
    const double r0 = r0Float;
    const double reference = settings.directivity == 1 ? 0.0 : r0;
    auto add = [&](double amplitude, double length) {
        terms.Add(weight * amplitude, -Omega_Per_Hz * (length - reference) / Sound_Speed);
    };
    add(2.0 / r0, r0);

    // Distances are geometry and come out of single precision exactly as the per-bin sum
    // forms them; amplitudes, path lengths and phases are formed in double.
    const double dipole = settings.dipole == 1 ? 2.0 : 1.0;
    const float bevelFace = BevelFaceMetres(settings.bevelA, settings.bevelB);
    const float roundR = 0.01f * settings.roundR;
    const float chord = RoundOverChordMetres(settings.roundR);
    const float arcAngle[4] = {Engine_Pi_Float / 8.0f, 0.7855f, 3.0f * Engine_Pi_Float / 8.0f, Engine_Pi_Float / 2.0f};
    const double arcWeight[4] = {0.25, 0.12, 0.06, 0.03};

    for (int i = 0; i < scene.elementCount; ++i) {
        const Edge_Path& p = paths[i];
        if (!std::isfinite(p.angle)) continue;
        const float rsFloat = p.srcDist;
        const double rs = p.srcDist, rm = p.micDist, angle = p.angle;
        switch (settings.edgeType) {
        case Edge_Square:
            add(Edge_Source_Scale * 0.20536121689276818 * angle * dipole / rm, rs + rm);
            break;
        case Edge_Bevel: {
            const double g = 0.18724110951987688;
            const double r2 = OffsetPathMetres(dFloat, 0.01f * settings.bevelA, rsFloat, 0.01f * settings.bevelB);
            add(Edge_Source_Scale * g * angle * 0.65 * dipole / rm, rs + rm);
            add(Edge_Source_Scale * g * angle * 0.55 * dipole / (bevelFace + r2), rs + bevelFace + r2);
            break;
        }
        case Edge_Round: {
            const double g = 0.18189136353359467;
            add(Edge_Source_Scale * g * angle * 0.45 * dipole / rm, rs + rm);
            for (int j = 0; j < 4; ++j) {
                const float u = roundR * std::sin(arcAngle[j]);
                const float v = roundR * (1.0f - std::cos(arcAngle[j]));
                const double rj = OffsetPathMetres(dFloat, v, rsFloat, u);
                const double along = static_cast<float>(j + 1) * chord;
                add(Edge_Source_Scale * g * angle * arcWeight[j] * dipole / (along + rj), rs + along + rj);
            }
            break;
        }
        default:
            break;
        }
    }
}

// exp(-2πi i / n) for i < n / 2 as the product of two short tables, which cost far less to
// make and to keep in the cache than one of n / 2 entries.
struct Twiddles {
    static constexpr size_t Low_Bits = 9;
    std::vector<Complex_Wide> low, high;
    explicit Twiddles(size_t n) {
        const size_t half = n / 2;
        const size_t lowCount = std::min<size_t>(half, size_t{1} << Low_Bits);
        for (size_t i = 0; i < lowCount; ++i) low.push_back(Turn(i, n));
        for (size_t i = 0; i < half; i += lowCount) high.push_back(Turn(i, n));
    }
    static Complex_Wide Turn(size_t i, size_t n) {
        const double angle = Two_Pi * static_cast<double>(i) / static_cast<double>(n);
        return {std::cos(angle), -std::sin(angle)};
    }
    Complex_Wide operator[](size_t i) const {
        return high[i >> Low_Bits] * low[i & ((size_t{1} << Low_Bits) - 1)];
    }
};

// X[m] = Σ x[l] exp(-2πi m l / n) in place, n a power of two. The first stages run block by
// block so that they stay in the cache.
void Transform(Complex_Wide* x, size_t n, const Twiddles& twiddle) {
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    auto stage = [&](size_t from, size_t to, size_t len) {
        const size_t stride = n / len;
        const size_t half = len / 2;
        for (size_t start = from; start < to; start += len) {
            Complex_Wide* a = &x[start];
            Complex_Wide* b = &x[start + half];
            for (size_t k = 0; k < half; ++k) {
                const Complex_Wide w = twiddle[k * stride];
                const Complex_Wide t{b[k].re * w.re - b[k].im * w.im, b[k].re * w.im + b[k].im * w.re};
                b[k] = {a[k].re - t.re, a[k].im - t.im};
                a[k] = {a[k].re + t.re, a[k].im + t.im};
            }
        }
    };
    const size_t block = std::min<size_t>(n, 4096);
    for (size_t from = 0; from < n; from += block)
        for (size_t len = 2; len <= block; len <<= 1) stage(from, from + block, len);
    for (size_t len = block * 2; len <= n; len <<= 1) stage(0, n, len);
}

// p(f) summed term by term.
Complex_Wide DirectSum(const Term_List& terms, double hz) {
    Complex_Wide sum{0.0, 0.0};
    for (size_t j = 0; j < terms.amplitude.size(); ++j) {
        const double phi = terms.delay[j] * hz;
        sum.re += terms.amplitude[j] * std::cos(phi);
        sum.im += terms.amplitude[j] * std::sin(phi);
    }
    return sum;
}

// out[k] += (i δ_k)^power / power! · Σ A_j τ_j^power exp(i k x_j) for k = 0 .. bins - 1,
// with x_j = τ_j Δf and δ_k = f_k − k Δf: one Taylor term of the Gaussian-gridded transform
// of the terms' delays relative to `centre`.
void SeriesOnBins(const Term_List& terms, double centre, const float* binHz, double binStep, int power,
                  Complex_Wide* grid, size_t gridSize,
                  const Twiddles& twiddle, Complex_Wide* out, size_t bins) {
    const size_t modes = gridSize / 2;
    const double h = Two_Pi / static_cast<double>(gridSize);
    const double spread = Pi * Spread_Half_Width / (3.0 * static_cast<double>(modes) * static_cast<double>(modes));
    const double half = static_cast<double>(modes / 2);

    std::vector<double> tail(Spread_Half_Width + 1);   // exp(-(m h)² / 4τ)
    for (int m = 0; m <= Spread_Half_Width; ++m) tail[m] = std::exp(-(m * h) * (m * h) / (4.0 * spread));

    std::fill(grid, grid + gridSize, Complex_Wide{0.0, 0.0});
    for (size_t j = 0; j < terms.amplitude.size(); ++j) {
        const double tau = terms.delay[j] - centre;
        double a = terms.amplitude[j];
        for (int p = 0; p < power; ++p) a *= tau;
        const double x = tau * binStep;
        // A term that is not finite has no place on the grid: its cell would be an index
        // anywhere. The engine forms none, its lengths stay in range; this only guards the grid.
        if (a == 0.0 || !std::isfinite(a) || !std::isfinite(x)) continue;
        // Modes run from -modes/2: the bins' k is that plus modes/2.
        const double shift = x * half;
        const Complex_Wide c{a * std::cos(shift), a * std::sin(shift)};
        // exp(i k x) = exp(-i k y) with y = -x taken into [0, 2π).
        double y = std::fmod(-x, Two_Pi);
        if (y < 0.0) y += Two_Pi;
        const double cell = std::floor(y / h);
        const double offset = y - cell * h;
        const long base = static_cast<long>(cell);
        const double first = std::exp(-offset * offset / (4.0 * spread));
        const double ratio = std::exp(offset * h / (2.0 * spread));
        double up = first, down = first;
        for (int m = 0; m <= Spread_Half_Width; ++m) {
            if (m > 0) {
                up *= ratio;
                down /= ratio;
            }
            const long right = (base + m) % static_cast<long>(gridSize);
            grid[right].re += c.re * up * tail[m];
            grid[right].im += c.im * up * tail[m];
            if (m > 0 && m < Spread_Half_Width) {
                const long left = ((base - m) % static_cast<long>(gridSize) + static_cast<long>(gridSize)) %
                                  static_cast<long>(gridSize);
                grid[left].re += c.re * down * tail[m];
                grid[left].im += c.im * down * tail[m];
            }
        }
    }
    Transform(grid, gridSize, twiddle);
    const double norm = 1.0 / (static_cast<double>(gridSize) * std::sqrt(spread / Pi));
    for (size_t k = 0; k < bins; ++k) {
        const double mode = static_cast<double>(k) - half;
        const size_t index = mode < 0 ? static_cast<size_t>(mode + static_cast<double>(gridSize)) : static_cast<size_t>(mode);
        const double scale = norm * std::exp(mode * mode * spread);
        const Complex_Wide value{grid[index].re * scale, grid[index].im * scale};
        const double offset = static_cast<double>(binHz[k]) - static_cast<double>(k) * binStep;
        if (power == 0) {
            out[k] = value;
        } else if (power == 1) {
            out[k] = out[k] + Complex_Wide{-offset * value.im, offset * value.re};
        } else {
            out[k] = out[k] + Complex_Wide{-0.5 * offset * offset * value.re, -0.5 * offset * offset * value.im};
        }
    }
}

}  // namespace

int SweepBaffleDiffraction(const Diffraction_Model& model, const Diffraction_Settings& settings,
                           const float* binHz, int binCount, Complex* pressure) {
    if (binCount <= 0) return 0;
    const Diffraction_Scene& scene = model.scene;
    const int drivers = model.driverCount == 2 ? 2 : 1;
    std::vector<Baffle_Point> offsets;
    PistonSourceOffsets(0.5f * model.diameterCm, settings.pistonModel, offsets);
    const int points = static_cast<int>(offsets.size());

    // Without a raster every source point leaves (1, 0) behind, which the count then divides.
    if (scene.raster <= 0.0f) {
        Complex value{0.0f, 0.0f};
        for (int dr = 0; dr < drivers && points > 0; ++dr)
            value.re += (drivers == 2 ? 0.525f : 1.0f) * (1.0f / static_cast<float>(points));
        for (int k = 0; k < binCount; ++k) pressure[k] = value;
        return 0;
    }

    Term_List terms;   // every term of every source point
    std::vector<Edge_Path> Edge_Paths(std::max(scene.elementCount, 1));
    for (int dr = 0; dr < drivers && points > 0; ++dr) {
        const double weight = (drivers == 2 ? 0.525 : 1.0) / points;
        for (int pt = 0; pt < points; ++pt) {
            const float x = model.drivers[dr].x + offsets[pt].x;
            const float y = model.drivers[dr].y + offsets[pt].y;
            BuildEdgePaths(scene, x, y, Edge_Paths.data());
            AddSourcePointTerms(scene, settings, x, y, Edge_Paths.data(), weight, terms);
        }
    }
    if (terms.amplitude.empty()) {
        for (int k = 0; k < binCount; ++k) pressure[k] = {0.0f, 0.0f};
        return 0;
    }

    // A bevel, round-over or raster far beyond any enclosure makes paths of tens of kilometres
    // and more. The phase of such a far term passes 2^30 radians at the top bin, and a common
    // delay of that size taken out of the others would round their phases by up to 2^-23
    // radians: the near terms keep the transform below to themselves. The far ones are placed on
    // the grid as they are, at k·Δf: the float axis strays from k·Δf by no more than its own
    // rounding (2^-24 of a bin's frequency), which already leaves a far term's phase free by
    // tens of radians, so Taylor terms would add nothing to it but an overflow. Bins summed term
    // by term sum the far terms too. An ordinary enclosure has no far term: all its terms are near.
    double top = 0.0;
    for (int k = 0; k < binCount; ++k) top = std::max(top, std::fabs(static_cast<double>(binHz[k])));
    auto isFar = [&](double delay) { return std::fabs(delay) * top > Far_Phase; };
    Term_List nearTerms, far;
    const bool split = std::any_of(terms.delay.begin(), terms.delay.end(), isFar);
    if (split)
        for (size_t j = 0; j < terms.delay.size(); ++j)
            (isFar(terms.delay[j]) ? far : nearTerms).Add(terms.amplitude[j], terms.delay[j]);
    const Term_List& near = split ? nearTerms : terms;

    // A common delay taken out keeps the Taylor terms small when the microphone is far.
    double centre = 0.0, reach = 0.0;
    if (!near.delay.empty()) {
        const auto [least, most] = std::minmax_element(near.delay.begin(), near.delay.end());
        centre = 0.5 * (*least + *most);
        reach = 0.5 * (*most - *least);
    }
    const double binStep = binCount > 1 ? static_cast<double>(binHz[binCount - 1]) / (binCount - 1) : 0.0;

    // A bin of the float axis lies within rounding of k·Δf; one that does not (bin 0 at
    // 0.01 Hz, or an axis that is not even) is summed term by term.
    auto onAxis = [&](int k, double offset) {
        return binCount > 1 && std::fabs(offset) <= 0x1p-20 * std::max(std::fabs(static_cast<double>(binHz[k])), binStep) &&
               reach * std::fabs(offset) <= Max_Axis_Offset;
    };
    double largestOffset = 0.0;
    for (int k = 0; k < binCount; ++k) {
        const double offset = binHz[k] - k * binStep;
        if (onAxis(k, offset)) largestOffset = std::max(largestOffset, std::fabs(offset));
    }
    // Usually the offset needs no transform of its own: τ' times the series is its derivative
    // along the bins, which five-point differences give well within the result's precision
    // while the terms turn little from bin to bin. Otherwise one transform per Taylor term.
    const double turn = reach * binStep;   // radians per bin of the fastest term
    const double firstOrder = reach * largestOffset;
    const bool differences = binCount >= 5 && firstOrder * firstOrder * firstOrder / 6.0 <= 1e-10 &&
                             firstOrder * std::pow(turn, 4) / 30.0 <= 1e-10;
    const int powers = differences ? 1 : firstOrder * firstOrder > 1e-10 ? 3 : 2;
    // Left uninitialised: every bin is written by the first Taylor term.
    std::unique_ptr<Complex_Wide[]> series(new Complex_Wide[binCount]);
    std::unique_ptr<Complex_Wide[]> farSeries(far.delay.empty() ? nullptr : new Complex_Wide[binCount]);
    if (binCount > 1) {
        size_t modes = 1;
        while (modes < static_cast<size_t>(binCount)) modes <<= 1;
        std::unique_ptr<Complex_Wide[]> grid(new Complex_Wide[2 * modes]);
        const Twiddles twiddle(2 * modes);
        for (int power = 0; power < powers; ++power)
            SeriesOnBins(near, centre, binHz, binStep, power, grid.get(), 2 * modes, twiddle, series.get(), binCount);
        if (farSeries)
            SeriesOnBins(far, 0.0, binHz, binStep, 0, grid.get(), 2 * modes, twiddle, farSeries.get(), binCount);
    }
    const Complex_Wide* s = series.get();
    for (int k = 0; k < binCount; ++k) {
        const double hz = binHz[k];
        const double offset = hz - k * binStep;
        bool summed = onAxis(k, offset);
        Complex_Wide value = s[k];
        if (summed && differences) {
            // S(k + ε) ≈ S(k) + ε S'(k) + ε² S''(k) / 2 with ε = δ / Δf
            Complex_Wide slope, bend;
            if (k >= 2 && k + 2 < binCount) {
                slope = {(s[k - 2].re - 8.0 * s[k - 1].re + 8.0 * s[k + 1].re - s[k + 2].re) / 12.0,
                         (s[k - 2].im - 8.0 * s[k - 1].im + 8.0 * s[k + 1].im - s[k + 2].im) / 12.0};
                bend = {(-s[k - 2].re + 16.0 * s[k - 1].re - 30.0 * s[k].re + 16.0 * s[k + 1].re - s[k + 2].re) / 12.0,
                        (-s[k - 2].im + 16.0 * s[k - 1].im - 30.0 * s[k].im + 16.0 * s[k + 1].im - s[k + 2].im) / 12.0};
            } else {
                // The ends of the axis, where the float axis is all but exact: three points
                // do, or the bin is summed term by term.
                const int mid = std::clamp(k, 1, binCount - 2);
                slope = {0.5 * (s[mid + 1].re - s[mid - 1].re), 0.5 * (s[mid + 1].im - s[mid - 1].im)};
                bend = {s[mid + 1].re - 2.0 * s[mid].re + s[mid - 1].re, s[mid + 1].im - 2.0 * s[mid].im + s[mid - 1].im};
                if (k != mid || reach * std::fabs(offset) * turn * turn > 1e-10) summed = false;
            }
            const double e = offset / binStep;
            value = {value.re + e * slope.re + 0.5 * e * e * bend.re, value.im + e * slope.im + 0.5 * e * e * bend.im};
        }
        if (summed) {
            // exp(i τ' δ) ≈ 1 + i τ' δ − (τ' δ)² / 2, taken up in the series
            value = Complex_Wide{std::cos(centre * hz), std::sin(centre * hz)} * value;
            if (farSeries) value = value + farSeries[k];
        } else {
            value = DirectSum(near, hz);
            if (farSeries) value = value + DirectSum(far, hz);
        }
        pressure[k] = {static_cast<float>(value.re), static_cast<float>(value.im)};
    }
    return 0;
}

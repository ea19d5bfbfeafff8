// network/element_response.cpp — filter and voicing element responses. Everything is worked in
// double precision and rounded to single at the end; the intermediates that the element's
// definition rounds to single are rounded where they are formed, unless the rounding would take
// them out of the float's normal range (a gain beyond some +-770 dB, or a cut beyond some
// -1,517 dB, or a Q beyond some 1e38): those stay in double.
#include "network/element_response.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "network/network.h"
#include "platform/float_range.h"

// Carries the narrow Keele level from one frequency to the next: EvaluateFilterShape stores it in
// the cosine section (fc to r * fc) and fades it out above. FilterElementResponse uses this one
// variable for all slots, so a sweep must run upward in frequency and finish one slot before the
// next.
float Keele_Taper_Level = 0.0f;

namespace {

// The order counts: EvaluateFilterShape treats everything from Bessel_Lp to Linkwitz_Hp as a
// crossover by a range comparison.
enum Filter_Form {
    Filter_Form_Neutral,       // 1 + 0j: by-passed, or a family/slope that matches nothing
    Filter_Form_Bessel_Lp,
    Filter_Form_Bessel_Hp,
    Filter_Form_Butterworth_Lp,
    Filter_Form_Butterworth_Hp,
    Filter_Form_Linkwitz_Lp,   // square of the Butterworth of half the order
    Filter_Form_Linkwitz_Hp,
    Filter_Form_Parametric,
    Filter_Form_Shelving_Plus,
    Filter_Form_Shelving_Minus,
    Filter_Form_Keele_Wide,    // families 8 and 9
    Filter_Form_Keele_Narrow,  // families 10 and 11
};

constexpr double One_Third = 1.0 / 3.0;

// Slopes 0..4 are low-pass, 5..9 high-pass, of these orders.
constexpr int Slope_Orders[5] = {1, 2, 3, 4, 8};

// Reverse Bessel polynomials, ascending powers, and the scale that puts Fc near -3 dB.
struct Bessel_Poly_Entry {
    int order;
    double scale;
    double coeff[9];
};
constexpr Bessel_Poly_Entry Bessel_Polys[5] = {
    {1, 1.0, {1, 1}},
    {2, 1.35994, {3, 3, 1}},
    {3, 1.74993, {15, 15, 6, 1}},
    {4, 2.13011, {105, 105, 45, 10, 1}},
    {8, 3.17002, {2027025, 2027025, 945945, 270270, 51975, 6930, 630, 36, 1}},
};

// Only an exact whole number matches; 2.5 or NaN gives -1, which PrepareFilterShape turns into the
// neutral shape. FamilyIndex works the same way.
int SlopeIndex(float slope) {
    for (int i = 0; i < 10; ++i)
        if (slope == static_cast<float>(i)) return i;
    return -1;
}

int FamilyIndex(float family) {
    for (int i = 0; i <= 11; ++i)
        if (family == static_cast<float>(i)) return i;
    return -1;
}

// c·(j)^i added to re + j·im.
void AddPowerOfJ(int i, double c, double& re, double& im) {
    // Powers of j repeat after four: for i = 6, 6 & 3 is 2, so c is subtracted from re.
    switch (i & 3) {
    case 0: re += c; break;
    case 1: im += c; break;
    case 2: re -= c; break;
    case 3: im -= c; break;
    }
}

// K / θ(j·g) far out in g, where θ's powers leave the double range: θ(j·g)/g^n, the sum of
// c_i·j^i·h^(n-i) with h = 1/g, stays near c_n, and K/θ is K/(θ/g^n) times h^n.
Complex_Wide BesselValueFarOut(const Bessel_Poly_Entry& poly, double g, bool highPass) {
    const double h = 1.0 / g;
    double re = 0.0, im = 0.0, power = 1.0;   // h^(n-i)
    // Runs from the highest coefficient down, so c_n is taken at weight 1 and the lower ones fade
    // with h. The last pass does not multiply, which leaves power at h^n for the return.
    for (int i = poly.order; i >= 0; --i) {
        AddPowerOfJ(i, poly.coeff[i] * power, re, im);
        if (i > 0) power *= h;
    }
    const double k = poly.coeff[0], m = re * re + im * im;
    return {k * re / m * power, (highPass ? k : -k) * im / m * power};
}

// K / θ(j·g); the high-pass is its conjugate at the inverted g.
Complex_Wide BesselValue(const Bessel_Poly_Entry& poly, double g, bool highPass) {
    double re = 0.0, im = 0.0, power = 1.0;
    for (int i = 0; i <= poly.order; ++i) {
        AddPowerOfJ(i, poly.coeff[i] * power, re, im);
        power *= g;
    }
    // The constant coefficient as numerator makes the response 1 at g = 0. Order 1 gives (1 - jg)
    // / (1 + g²) for the low-pass.
    double k = poly.coeff[0];
    double m = re * re + im * im;
    const Complex_Wide v{k * re / m, (highPass ? k : -k) * im / m};
    return CrossoverLeftTheDoubleRange(v, g) ? BesselValueFarOut(poly, g, highPass) : v;
}

// With D the polynomial at j·g and m its squared magnitude, the low-pass is conj(D) / m and the
// high-pass that times (j·g)^order, which is why re and im trade places at odd orders. At g = 1,
// order 1 gives 0.5 - 0.5j and 0.5 + 0.5j, both about -3 dB. An order not listed gives 1 + 0j.
Complex_Wide ButterworthDirect(int order, double g, bool highPass) {
    double g2 = g * g;
    switch (order) {
    case 1: {
        double m = 1.0 + g2;
        return highPass ? Complex_Wide{g2 / m, g / m} : Complex_Wide{1.0 / m, -g / m};
    }
    case 2: {
        double u = 1.0 - g2;
        double m = u * u + 2.0 * g2;
        return highPass ? Complex_Wide{-g2 * u / m, 1.414 * g2 * g / m} : Complex_Wide{u / m, -1.414 * g / m};
    }
    case 3: {
        double dr = 1.0 - 2.0 * g2, di = 2.0 * g - g2 * g;
        double m = dr * dr + di * di;
        double g3 = g2 * g;
        return highPass ? Complex_Wide{-g3 * di / m, -g3 * dr / m} : Complex_Wide{dr / m, -di / m};
    }
    case 4: {
        double u = 1.0 - g2;
        double dr = 1.0 - 3.4145 * g2 + g2 * g2;
        double di = 2.6134 * g * u;
        double m = dr * dr + 6.8429 * g2 * u * u;
        double g4 = g2 * g2;
        return highPass ? Complex_Wide{g4 * dr / m, -g4 * di / m} : Complex_Wide{dr / m, -di / m};
    }
    case 8: {
        double g4 = g2 * g2, g6 = g4 * g2, g8 = g4 * g4;
        double dr = 1.0 - 13.137 * g2 + 25.688 * g4 - 13.137 * g6 + g8;
        double di = g * (5.126 - 21.846 * g2 + 21.846 * g4 - 5.126 * g6);
        double m = dr * dr + di * di;
        return highPass ? Complex_Wide{g8 * dr / m, -g8 * di / m} : Complex_Wide{dr / m, -di / m};
    }
    }
    return {1.0, 0.0};
}

Complex_Wide ButterworthValue(int order, double g, bool highPass) {
    // A mirrored call needs the opposite pass: a high-pass with mirrored true evaluates the
    // low-pass formula at the ratio handed in.
    return ButterworthOrItsMirror(g, [order, highPass](double ratio, bool mirrored) {
        return ButterworthDirect(order, ratio, highPass != mirrored);
    });
}

// The square of the Butterworth value rounded to single: the mirror of the Butterworth carries
// over, since the rounding of each part commutes with the conjugate.
Complex_Wide LinkwitzValue(int halfOrder, double g, bool highPass) {
    Complex_Wide b = ButterworthValue(halfOrder, g, highPass);
    double a = RoundedToFloatInRange(b.re), c = RoundedToFloatInRange(b.im);
    // (a + jc)² written out. Half order 1 at the crossover squares 0.5 - 0.5j to -0.5j, the -6 dB
    // point.
    return {a * a - c * c, 2.0 * a * c};
}

// Writes the bounded ratio back, so the caller's element changes too: 5 with bounds 2..4 is stored
// as 4.
double ClampTaperRatio(float* params, float low, float high) {
    float r = params[9];
    if (!(r >= low)) r = low;   // also takes a ratio that is not a number to the bound
    if (r > high) r = high;
    params[9] = r;
    return r;
}

// n/d by Smith's ratio: no part is squared or multiplied by another part, so parts up to the
// double range give their quotient wherever it fits.
Complex_Wide Quotient(Complex_Wide n, Complex_Wide d) {
    // Dividing by the larger part of d keeps |r| at 1 or below. For 1 / 2j the second branch has r
    // = 0 and s = 2 and gives -0.5j.
    if (std::fabs(d.re) >= std::fabs(d.im)) {
        const double r = d.im / d.re, s = d.re + d.im * r;
        return {(n.re + n.im * r) / s, (n.im - n.re * r) / s};
    }
    const double r = d.re / d.im, s = d.re * r + d.im;
    return {(n.re * r + n.im) / s, (n.im * r - n.re) / s};
}

Filter_Shape Neutral() {
    Filter_Shape shape{};
    shape.form = Filter_Form_Neutral;
    return shape;
}

}  // namespace

bool CrossoverLeftTheDoubleRange(Complex_Wide value, double g) {
    // A high power of g overflows long before g does: g = 1e40 to the 8th is infinite, and the
    // quotient becomes 0 or NaN. At |g| up to 1 the powers cannot grow, so such a value is not put
    // down to overflow there.
    const bool lost = !std::isfinite(value.re) || !std::isfinite(value.im) || (value.re == 0.0 && value.im == 0.0);
    return lost && std::fabs(g) > 1.0 && std::isfinite(g);
}

Complex_Wide ZeroKeptAtTheSmallestLevel(Complex_Wide value) {
    // Only an exact zero in both parts is replaced; a value with one zero part keeps its phase.
    if (value.re == 0.0 && value.im == 0.0) return {std::numeric_limits<double>::denorm_min(), 0.0};
    return value;
}

double ParametricGainFactor(double gainDb) {
    // 0.025 is 1/40, so this is the square root of the amplitude ratio: +12 dB gives about 1.995,
    // whose square is 3.98. Past the saturation limit the factor stays constant.
    return std::pow(10.0, 0.025 * std::clamp(gainDb, -Parametric_Saturation_Db, Parametric_Saturation_Db));
}

double ShelvingGainFactor(double gainDb) {
    return std::pow(10.0, 0.025 * std::clamp(gainDb, -Shelving_Saturation_Db, Shelving_Saturation_Db));
}

Complex_Wide ParametricQuotient(double g, double a, double c) {
    const double u = 1.0 - g * g;
    // At g = 1 u vanishes and the quotient is a / c, the full gain at the centre; far from fc both
    // sides approach u and the response returns to 1.
    return Quotient({u, a * g}, {u, c * g});
}

Complex_Wide ShelfQuotient(double g, double level, double k, double b) {
    const double g2 = g * g;
    // The level is multiplied in after the division, so the large factor never meets the other
    // large terms of the numerator.
    const Complex_Wide h = Quotient({1.0 - k * g2, b * g}, {k - g2, b * g});
    return {level * h.re, level * h.im};
}

Complex_Wide BesselSlopeResponse(int slope, double f, double fc) {
    // The slope must be 0..9, since nothing here checks it. Slope 7 takes entry 2, the third
    // order, as a high-pass with the inverted ratio fc / f.
    const Bessel_Poly_Entry& poly = Bessel_Polys[slope % 5];
    return slope < 5 ? BesselValue(poly, poly.scale * f / fc, false) : BesselValue(poly, poly.scale * fc / f, true);
}

// Works out everything that does not depend on frequency, so one shape can serve a whole sweep; it
// has to be prepared again after a parameter changes. For the Keele families it also rewrites
// params[9].
Filter_Shape PrepareFilterShape(float* params) {
    if (params[8] == 1.0f) return Neutral();
    int family = FamilyIndex(params[4]);
    if (family < 0) return Neutral();

    Filter_Shape shape = Neutral();
    shape.fc = params[6];
    if (family <= Family_Linkwitz) {
        int slope = SlopeIndex(params[5]);
        if (slope < 0) return Neutral();
        bool highPass = slope >= 5;
        // The meaning of order differs by form. Slope 9 gives 8 here: Butterworth keeps 8, Bessel
        // replaces it by the table index 4, and Linkwitz halves it to 4.
        shape.order = Slope_Orders[slope % 5];
        if (family == Family_Bessel) {
            shape.form = highPass ? Filter_Form_Bessel_Hp : Filter_Form_Bessel_Lp;
            shape.scale = Bessel_Polys[slope % 5].scale;
            shape.order = slope % 5;   // index into Bessel_Polys
        } else if (family == Family_Butterworth) {
            shape.form = highPass ? Filter_Form_Butterworth_Hp : Filter_Form_Butterworth_Lp;
        } else {
            // Linkwitz exists only at the even orders 2, 4 and 8.
            if (shape.order != 2 && shape.order != 4 && shape.order != 8) return Neutral();
            shape.form = highPass ? Filter_Form_Linkwitz_Hp : Filter_Form_Linkwitz_Lp;
            shape.order /= 2;
        }
        return shape;
    }

    double gain = params[10];
    if (family == Family_Q_Parametric) {
        double q = params[9];
        if (q <= 0.001) return Neutral();
        double a = ParametricGainFactor(gain);
        // Dividing for a boost and multiplying for a cut makes equal gains exact opposites apart
        // from rounding: with A the boost's factor, a boost has a = A² / q and c = 1 / q, and the
        // matching cut has the two swapped.
        double l = RoundedToFloatInRange(gain >= 0.0 ? q / a : q * a);
        shape.form = Filter_Form_Parametric;
        shape.a = RoundedToFloatInRange(a / l);
        shape.c = RoundedToFloatInRange(1.0 / (l * a));
        return shape;
    }
    if (family <= Family_Shelving_Plus_12) {
        double a = RoundedToFloatInRange(ShelvingGainFactor(gain));
        // With m = 1, b comes to a + 1, and a common factor 1 + jg cancels from the shelf
        // quotient, leaving a first-order slope. With m = 0, q is 0.707 and the shelf stays second
        // order.
        double m = (family == Family_Shelving_Minus_6 || family == Family_Shelving_Plus_6) ? 1.0 : 0.0;
        double q = RoundedToFloatInRange(1.0 / std::sqrt((a + 1.0 / a) * m + 2.0));
        shape.form = family >= Family_Shelving_Plus_6 ? Filter_Form_Shelving_Plus : Filter_Form_Shelving_Minus;
        shape.level = a;
        shape.b = RoundedToFloatInRange(std::sqrt(a) / q);
        return shape;
    }
    bool wide = family <= Family_Keele_Hp_Narrow;
    // The comparison sends families 8 and 9 to the ratio bounds 2..4, and 10 and 11 to 1..3.
    shape.form = wide ? Filter_Form_Keele_Wide : Filter_Form_Keele_Narrow;
    shape.r = wide ? ClampTaperRatio(params, 2.0f, 4.0f) : ClampTaperRatio(params, 1.0f, 3.0f);
    shape.floor = family == Family_Keele_Hp_Narrow ? 1e-6 : 1e-9;
    // Families 9 and 11 answer 1 - L + 0.0001; the order field carries that choice.
    shape.order = (family == Family_Keele_Hp_Narrow || family == Family_Keele_Tweeter) ? 1 : 0;
    return shape;
}

Complex EvaluateFilterShape(const Filter_Shape& shape, float f, float& taperLevel) {
    // Zero, negative and NaN frequencies all fail this test; the high-pass forms divide by hz.
    if (!(f > 0.0f)) f = 0.01f;
    double hz = f;
    Complex_Wide v{1.0, 0.0};
    switch (shape.form) {
    case Filter_Form_Neutral:
        return {1.0f, 0.0f};
    case Filter_Form_Bessel_Lp:
        v = BesselValue(Bessel_Polys[shape.order], shape.scale * hz / shape.fc, false);
        break;
    case Filter_Form_Bessel_Hp:
        v = BesselValue(Bessel_Polys[shape.order], shape.scale * shape.fc / hz, true);
        break;
    case Filter_Form_Butterworth_Lp:
    case Filter_Form_Butterworth_Hp:
        v = ButterworthValue(shape.order, hz / shape.fc, shape.form == Filter_Form_Butterworth_Hp);
        break;
    case Filter_Form_Linkwitz_Lp:
    case Filter_Form_Linkwitz_Hp:
        v = LinkwitzValue(shape.order, hz / shape.fc, shape.form == Filter_Form_Linkwitz_Hp);
        break;
    case Filter_Form_Parametric: {
        // Coefficients this large were left in double by PrepareFilterShape; the quotient form
        // avoids squaring them.
        if (std::max(shape.a, shape.c) > FLT_MAX) {
            v = ParametricQuotient(hz / shape.fc, shape.a, shape.c);
            break;
        }
        double g = hz / shape.fc, g2 = g * g, u = 1.0 - g2;
        double m = u * u + shape.c * shape.c * g2;
        v = {(u * u + shape.a * shape.c * g2) / m, u * g * (shape.a - shape.c) / m};
        break;
    }
    case Filter_Form_Shelving_Plus:
    case Filter_Form_Shelving_Minus: {
        bool plus = shape.form == Filter_Form_Shelving_Plus;
        // The minus form is the plus form at the inverted ratio with im negated, so its shelf lies
        // below fc. Far inside the shelf the response is a², at fc its magnitude is a, half the
        // gain in dB.
        double g = plus ? hz / shape.fc : shape.fc / hz;
        if (std::max(shape.level, shape.b) > FLT_MAX) {
            v = ShelfQuotient(g, shape.level, shape.level, shape.b);
            if (!plus) v.im = -v.im;
            break;
        }
        double a = shape.level, b = shape.b, g2 = g * g;
        double p = a - g2, q = 1.0 - a * g2;
        double m = b * b * g2 + p * p;
        double im = a * b * g * (p - q) / m;
        v = {a * (b * b * g2 + p * q) / m, plus ? im : -im};
        break;
    }
    case Filter_Form_Keele_Wide:
    case Filter_Form_Keele_Narrow: {
        double g = hz / shape.fc, r = shape.r, level = shape.floor;
        if (g <= 1.0) {
            level = 1.0;
        } else if (g <= r) {
            if (shape.form == Filter_Form_Keele_Wide) {
                double inner = std::cos(Pi * g * One_Third / r);
                // Meets the pass band at g = 1, where the fraction's magnitude is 2 and the level
                // 1, and reaches 0 at g = r, where inner is 0.5.
                level = 0.5 * std::fabs((2.0 * inner - 1.0) / (std::cos(Pi * g * One_Third) - inner));
            } else {
                // Also 1 at g = 1; at g = r = 2 the cosine is -0.5 and the level 1/3, which the
                // next section takes over.
                level = 0.5 / (1.0 - std::cos(Pi * g * One_Third));
                taperLevel = static_cast<float>(level);
            }
        } else if (shape.form == Filter_Form_Keele_Narrow && g <= 2.0 * r) {
            // A straight fade from the stored level at g = r to 0 at g = 2r: with 1/3 stored and r
            // = 2, g = 3 gives 1/6.
            level = taperLevel * (2.0 - g / r);
        }
        // The added 0.0001 keeps the complement at -80 dB where the level is 1, instead of zero.
        v = {shape.order == 1 ? 1.0 - level + 0.0001 : level, 0.0};
        break;
    }
    }
    if (shape.form >= Filter_Form_Bessel_Lp && shape.form <= Filter_Form_Linkwitz_Hp) v = ZeroKeptAtTheSmallestLevel(v);
    Complex out = NarrowKeepingLevel(v);
    // A result that is still not finite mutes this frequency rather than passing NaN on.
    if (!std::isfinite(out.re) || !std::isfinite(out.im)) return {0.0f, 0.0f};
    return out;
}

Complex FilterResponseOfParams(float f, float* params, float& taperLevel) {
    // Prepares the shape anew on each call, so parameter edits take effect at once, and a Keele
    // ratio out of bounds is corrected in params.
    return EvaluateFilterShape(PrepareFilterShape(params), f, taperLevel);
}

int FilterElementResponse(float f, int slot, Complex& response) {
    // A slot outside the table gives the neutral response and returns 1, leaving the taper level
    // alone.
    if (slot < 0 || slot >= Max_Elements) {
        response = {1.0f, 0.0f};
        return 1;
    }
    response = FilterResponseOfParams(f, Work_Element_Table[slot], Keele_Taper_Level);
    return 0;
}

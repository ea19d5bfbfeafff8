// driverdata/cauchy_sums.cpp — Cauchy-kernel sums by a Chebyshev fast multipole method.
#include "driverdata/cauchy_sums.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/dimensions.h"

namespace {

constexpr int Order = 16;      // Chebyshev points per group: kernel interpolated to ~1e-12
constexpr int Leaf_Size = 32;  // points of a group that is not split further

// The points run from right to left: t[0] = cos(π/32) ≈ 0.995 and t[15] ≈ -0.995, so neither end
// of the interval is itself a point. The weights are right only up to a common factor, which Basis
// divides out.
struct Cheb_Table {
    double t[Order];       // points of the first kind on [-1, 1]
    double weight[Order];  // their barycentric weights
    Cheb_Table() {
        for (int m = 0; m < Order; ++m) {
            const double angle = (2 * m + 1) * Pi / (2 * Order);
            t[m] = std::cos(angle);
            weight[m] = (m % 2 ? -1.0 : 1.0) * std::sin(angle);
        }
    }
};
// This table is filled during static initialization, so sums must not be computed from another
// file's static initializer, which may run earlier.
const Cheb_Table Cheb;

struct Group {
    int first, last;  // points [first, last)
    double lo, hi;    // x[first], x[last - 1]
    // Build sets both children or neither, so Leaf needs to test only the first.
    int child[2];     // -1 for a leaf
    bool Leaf() const { return child[0] < 0; }
    double Width() const { return hi - lo; }
    // Maps t[m] from [-1, 1] onto [lo, hi]. With lo = 2 and hi = 6 the centre is 4 and the half
    // width 2, so m = 0 gives about 5.99.
    double Point(int m) const { return 0.5 * (lo + hi) + 0.5 * (hi - lo) * Cheb.t[m]; }
};

// The Lagrange basis of the group's Chebyshev points at x (x within the group's interval).
void Basis(const Group& g, double x, double* out) {
    // Maps x onto [-1, 1]: with lo = 2, hi = 6 and x = 5 this is (10 - 8) / 4 = 0.5. A group of
    // zero width would divide by zero, so callers must keep such groups away.
    const double s = (2.0 * x - g.lo - g.hi) / (g.hi - g.lo);
    double r[Order];
    double total = 0.0;
    for (int m = 0; m < Order; ++m) {
        const double d = s - Cheb.t[m];
        // On a Chebyshev point the quotient below would divide by zero. The basis there is exactly
        // 1 for that point and 0 for the others.
        if (d == 0.0) {
            for (int j = 0; j < Order; ++j) out[j] = j == m ? 1.0 : 0.0;
            return;
        }
        r[m] = Cheb.weight[m] / d;
        total += r[m];
    }
    // Dividing by the total makes the basis values add up to 1, so spreading a charge over the
    // points preserves its sum.
    for (int m = 0; m < Order; ++m) out[m] = r[m] / total;
}

// Holds the group tree and its expansions for one evaluation. Upward and Translate add into the
// moments and locals, which only the constructor zeroes, so a tree is good for a single Run.
class Cauchy_Tree {
public:
    Cauchy_Tree(const double* x, const double* a, const double* b, int n, int window)
        : x_(x), a_(a), b_(b), n_(n), window_(window) {
        // A split needs more than 32 points, so its halves hold at least 16 and there are fewer
        // than n / 8 groups. The reserve covers that: 100 points make 1 + 2 + 4 = 7 groups, with
        // room for 16.
        groups_.reserve(static_cast<size_t>(4 * (n / Leaf_Size + 1)));
        Build(0, n);
        const size_t slots = groups_.size() * Order;
        momentA_.assign(slots, 0.0);
        momentB_.assign(slots, 0.0);
        localA_.assign(slots, 0.0);
        localB_.assign(slots, 0.0);
    }

    // The order is fixed: Interact reads finished moments, and Downward needs the locals Interact
    // has gathered. Near pairs go straight into the sums during Interact, and Downward adds the
    // far part.
    void Run(double* sumA, double* sumB) {
        std::fill(sumA, sumA + n_, 0.0);
        std::fill(sumB, sumB + n_, 0.0);
        Upward();
        Interact(sumA, sumB);
        Downward(sumA, sumB);
    }

private:
    // Needs at least one point, because it reads x_[last - 1]; ComputeCauchySums returns early for
    // n <= 0.
    int Build(int first, int last) {
        const int index = static_cast<int>(groups_.size());
        groups_.push_back(Group{first, last, x_[first], x_[last - 1], {-1, -1}});
        if (last - first > Leaf_Size) {
            const int middle = first + (last - first) / 2;
            const int left = Build(first, middle);
            const int right = Build(middle, last);
            // The group is looked up again by index after the recursion, since push_back may move
            // the vector and a reference taken earlier would dangle.
            groups_[index].child[0] = left;
            groups_[index].child[1] = right;
        }
        return index;
    }

    // Charges to Chebyshev moments, leaves first, parents from their children. Groups are
    // numbered parent before children, so a reverse walk meets children first.
    void Upward() {
        double basis[Order];
        for (int gi = static_cast<int>(groups_.size()) - 1; gi >= 0; --gi) {
            const Group& g = groups_[gi];
            double* ma = &momentA_[gi * Order];
            double* mb = &momentB_[gi * Order];
            if (g.Width() <= 0.0) continue;  // a one-point group is only ever taken pointwise
            if (g.Leaf()) {
                for (int i = g.first; i < g.last; ++i) {
                    // Each charge is shared among the 16 points in proportion to the basis at its
                    // position, so the moments act as substitute charges standing at those points.
                    Basis(g, x_[i], basis);
                    for (int m = 0; m < Order; ++m) {
                        ma[m] += a_[i] * basis[m];
                        mb[m] += b_[i] * basis[m];
                    }
                }
                continue;
            }
            for (int c : g.child) {
                const Group& child = groups_[c];
                if (child.Width() <= 0.0) {
                    // A one-point child: its charge sits at its point.
                    Basis(g, child.lo, basis);
                    for (int m = 0; m < Order; ++m) {
                        ma[m] += a_[child.first] * basis[m];
                        mb[m] += b_[child.first] * basis[m];
                    }
                    continue;
                }
                const double* ca = &momentA_[c * Order];
                const double* cb = &momentB_[c * Order];
                // The child's moments are treated as charges at its own Chebyshev points and
                // spread over the parent's, so the parent never has to visit the original points.
                for (int j = 0; j < Order; ++j) {
                    Basis(g, child.Point(j), basis);
                    for (int m = 0; m < Order; ++m) {
                        ma[m] += ca[j] * basis[m];
                        mb[m] += cb[j] * basis[m];
                    }
                }
            }
        }
    }

    // Groups far enough apart in index (no point of one within the window of the other) and
    // in x (gap at least the wider width) interact through their interpolants.
    bool Separated(const Group& t, const Group& s) const {
        // A group of zero width has no interpolation interval, so its pairs must go down to
        // Direct.
        if (t.Width() <= 0.0 || s.Width() <= 0.0) return false;
        double gapX;
        if (s.first >= t.last) {
            // This is the smallest index distance between the two groups. Translate cannot leave
            // out single pairs, so even the closest one must lie outside the window: for t = [0,
            // 25) and s = [50, 75) it is 50 - 24 = 26, which passes with a window of 25 but not
            // 26.
            if (s.first - (t.last - 1) <= window_) return false;
            gapX = s.lo - t.hi;
        } else if (t.first >= s.last) {
            if (t.first - (s.last - 1) <= window_) return false;
            gapX = t.lo - s.hi;
        } else {
            return false;
        }
        // If t spans 0 to 1 and s spans 2 to 3, the gap of 1 is enough; if s spans 2 to 4, its
        // width of 2 is more than the gap and the pair is split further.
        return gapX >= std::max(t.Width(), s.Width());
    }

    // Starts from the root paired with itself. A pair is either finished by Translate or Direct or
    // replaced by two that cover the same point pairs, so each target and source combination is
    // dealt with exactly once.
    void Interact(double* sumA, double* sumB) {
        std::vector<std::pair<int, int>> pending{{0, 0}};
        while (!pending.empty()) {
            const auto [ti, si] = pending.back();
            pending.pop_back();
            const Group& t = groups_[ti];
            const Group& s = groups_[si];
            if (Separated(t, s)) {
                Translate(ti, si);
            } else if (t.Leaf() && s.Leaf()) {
                Direct(t, s, sumA, sumB);
            } else if (t.Leaf() || (!s.Leaf() && s.Width() > t.Width())) {
                pending.push_back({ti, s.child[0]});
                pending.push_back({ti, s.child[1]});
            } else {
                pending.push_back({t.child[0], si});
                pending.push_back({t.child[1], si});
            }
        }
    }

    // Evaluates the source group's field at the target group's Chebyshev points. Results are
    // added, since one target group can receive from many sources. The denominators cannot vanish,
    // because Separated demands a gap at least as wide as the wider group, and both widths are
    // positive.
    void Translate(int ti, int si) {
        const Group& t = groups_[ti];
        const Group& s = groups_[si];
        double sourcePoint[Order];
        for (int j = 0; j < Order; ++j) sourcePoint[j] = s.Point(j);
        const double* ma = &momentA_[si * Order];
        const double* mb = &momentB_[si * Order];
        double* la = &localA_[ti * Order];
        double* lb = &localB_[ti * Order];
        for (int m = 0; m < Order; ++m) {
            const double target = t.Point(m);
            double accA = 0.0, accB = 0.0;
            for (int j = 0; j < Order; ++j) {
                const double kernel = 1.0 / (sourcePoint[j] - target);
                accA += ma[j] * kernel;
                accB += mb[j] * kernel;
            }
            la[m] += accA;
            lb[m] += accB;
        }
    }

    void Direct(const Group& t, const Group& s, double* sumA, double* sumB) const {
        for (int k = t.first; k < t.last; ++k) {
            const double xk = x_[k];
            double accA = 0.0, accB = 0.0;
            for (int i = s.first; i < s.last; ++i) {
                // The skip also removes i == k, where the kernel would divide by zero, so the
                // window must not be negative. With a window of 2 and k = 10, sources 8 to 12 are
                // left out.
                if (i >= k - window_ && i <= k + window_) continue;
                const double kernel = 1.0 / (x_[i] - xk);
                accA += a_[i] * kernel;
                accB += b_[i] * kernel;
            }
            sumA[k] += accA;
            sumB[k] += accB;
        }
    }

    // Locals from parents to children, then to the points of each leaf.
    void Downward(double* sumA, double* sumB) {
        double basis[Order];
        // Parents have lower numbers than their children, so a group's locals are complete, with
        // its ancestors' share included, before they are passed on.
        for (size_t gi = 0; gi < groups_.size(); ++gi) {
            const Group& g = groups_[gi];
            if (g.Width() <= 0.0) continue;
            const double* la = &localA_[gi * Order];
            const double* lb = &localB_[gi * Order];
            if (g.Leaf()) {
                for (int k = g.first; k < g.last; ++k) {
                    Basis(g, x_[k], basis);
                    double accA = 0.0, accB = 0.0;
                    for (int m = 0; m < Order; ++m) {
                        accA += la[m] * basis[m];
                        accB += lb[m] * basis[m];
                    }
                    sumA[k] += accA;
                    sumB[k] += accB;
                }
                continue;
            }
            for (int c : g.child) {
                const Group& child = groups_[c];
                // A child of zero width is skipped when its own turn comes, so the parent's field
                // goes directly to its point here.
                if (child.Width() <= 0.0) {
                    Basis(g, child.lo, basis);
                    double accA = 0.0, accB = 0.0;
                    for (int m = 0; m < Order; ++m) {
                        accA += la[m] * basis[m];
                        accB += lb[m] * basis[m];
                    }
                    sumA[child.first] += accA;
                    sumB[child.first] += accB;
                    continue;
                }
                double* ca = &localA_[c * Order];
                double* cb = &localB_[c * Order];
                for (int j = 0; j < Order; ++j) {
                    // The parent's interpolant is read at the child's Chebyshev points and added
                    // to what Translate left there.
                    Basis(g, child.Point(j), basis);
                    double accA = 0.0, accB = 0.0;
                    for (int m = 0; m < Order; ++m) {
                        accA += la[m] * basis[m];
                        accB += lb[m] * basis[m];
                    }
                    ca[j] += accA;
                    cb[j] += accB;
                }
            }
        }
    }

    // The arrays are borrowed from the caller and must stay alive and unchanged until Run returns.
    const double* x_;
    const double* a_;
    const double* b_;
    int n_;
    int window_;
    std::vector<Group> groups_;
    std::vector<double> momentA_, momentB_;  // per group, Order moments of each charge set
    std::vector<double> localA_, localB_;    // per group, the far field at its Chebyshev points
};

}  // namespace

// Both outputs need room for n values and are overwritten; for n <= 0 they are left untouched.
// They must not overlap the inputs, because Run clears them before it reads the charges.
void ComputeCauchySums(const double* x, const double* a, const double* b, int n, int window, double* sumA,
                       double* sumB) {
    if (n <= 0) return;
    Cauchy_Tree tree(x, a, b, n, window);
    tree.Run(sumA, sumB);
}

// The layout of a pie's labels: which side, what height, where the leader lines run. Plain
// arithmetic, declared in chart_layout.h.

#include "ui/chart/chart_layout.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace pelmora::chart {

namespace {

constexpr double kKneeGap = 10;  // from the rim out to a leader line's knee
constexpr double kStub = 6;      // the level piece of a leader line, from elbow to end
constexpr double kTextGap = 3;   // from a leader line's end to its text

// Half the width of a pie (its top disc, wall and bottom disc seen together) at height y.
double halfWidthAt(const PieFrame& f, double y) {
    double dy = 0;
    if (y < f.centre.y()) dy = f.centre.y() - y;
    if (y > f.centre.y() + f.wall) dy = y - f.centre.y() - f.wall;
    if (dy <= 0) return f.rx;
    if (f.ry <= 0) return 0;
    const double t = dy / f.ry;
    return t >= 1 ? 0 : f.rx * std::sqrt(1 - t * t);
}

// The point of the pie's outline at `degrees`: on the top disc's rim at the back, at the foot
// of the wall at the front, `out` pixels further out along the angle.
QPointF outlinePoint(const PieFrame& f, double degrees, double out) {
    const double a = qDegreesToRadians(degrees);
    const double sine = std::sin(a);
    const double ry = f.ry + (f.rx > 0 ? out * f.ry / f.rx : out);
    return {f.centre.x() + (f.rx + out) * std::cos(a),
            f.centre.y() - ry * sine + (sine < 0 ? f.wall : 0)};
}

// Whether the segment p-q passes through the ellipse with that centre and radii.
bool throughEllipse(QPointF p, QPointF q, QPointF centre, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return false;
    const double ax = (p.x() - centre.x()) / rx, ay = (p.y() - centre.y()) / ry;
    const double dx = (q.x() - p.x()) / rx, dy = (q.y() - p.y()) / ry;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
    const double x = ax + t * dx, y = ay + t * dy;
    return x * x + y * y < 1;
}

// Whether the segment p-q passes through the rectangle (Liang-Barsky clipping).
bool throughRect(QPointF p, QPointF q, const QRectF& r) {
    if (r.isEmpty()) return false;
    double t0 = 0, t1 = 1;
    const double d[2] = {q.x() - p.x(), q.y() - p.y()};
    const double lo[2] = {r.left() - p.x(), r.top() - p.y()};
    const double hi[2] = {r.right() - p.x(), r.bottom() - p.y()};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (lo[axis] >= 0 || hi[axis] <= 0) return false;
            continue;
        }
        double a = lo[axis] / d[axis], b = hi[axis] / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 >= t1) return false;
    }
    return true;
}

// Whether the segment p-q passes through the pie; touching its outline does not count.
bool throughPie(const PieFrame& f, QPointF p, QPointF q) {
    const double rx = f.rx - 0.5, ry = f.ry - 0.5;
    if (throughEllipse(p, q, f.centre, rx, ry)) return true;
    if (f.wall <= 0) return false;
    return throughEllipse(p, q, f.centre + QPointF(0, f.wall), rx, ry) ||
           throughRect(p, q, QRectF(f.centre.x() - rx, f.centre.y(), 2 * rx, f.wall));
}

// Whether segments a-b and c-d cross or touch other than at a shared end.
bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d) {
    const auto turn = [](QPointF o, QPointF p, QPointF q) {
        const double z = (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
        return z > 1e-9 ? 1 : z < -1e-9 ? -1 : 0;
    };
    if (a == c || a == d || b == c || b == d) return false;
    const int d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    return d1 * d2 <= 0 && d3 * d4 <= 0 && (d1 | d2 | d3 | d4) != 0;
}

bool leadersCross(const PieLabelPlace& a, const PieLabelPlace& b) {
    const QPointF pa[] = {a.anchor, a.knee, a.elbow, a.end};
    const QPointF pb[] = {b.anchor, b.knee, b.elbow, b.end};
    const auto span = [](const QPointF* p, auto coordinate) {
        const auto [lo, hi] = std::minmax({coordinate(p[0]), coordinate(p[1]), coordinate(p[2]), coordinate(p[3])});
        return std::pair{lo, hi};
    };
    const auto x = [](QPointF p) { return p.x(); };
    const auto y = [](QPointF p) { return p.y(); };
    const auto [ay0, ay1] = span(pa, y);
    const auto [by0, by1] = span(pb, y);
    if (ay1 < by0 || by1 < ay0) return false;
    const auto [ax0, ax1] = span(pa, x);
    const auto [bx0, bx1] = span(pb, x);
    if (ax1 < bx0 || bx1 < ax0) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (segmentsCross(pa[i], pa[i + 1], pb[j], pb[j + 1])) return true;
        }
    }
    return false;
}

// How far out from the centre line `centreX` (towards `dir`) the segment a-b reaches while it
// runs through the band of heights (lo, hi); minus infinity when it does not enter the band.
double reachWithin(QPointF a, QPointF b, double lo, double hi, double centreX, double dir) {
    double t0 = 0, t1 = 1;
    const double dy = b.y() - a.y();
    if (std::abs(dy) < 1e-12) {
        if (a.y() <= lo || a.y() >= hi) return -std::numeric_limits<double>::infinity();
    } else {
        double u = (lo - a.y()) / dy, v = (hi - a.y()) / dy;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 >= t1) return -std::numeric_limits<double>::infinity();
    }
    const auto out = [&](double t) { return dir * (a.x() + (b.x() - a.x()) * t - centreX); };
    return std::max(out(t0), out(t1));
}

// Like SpreadLabels, but labels above `middle` only move up and those below only down, as far
// as the height allows: away from the pie, where their leaders always find a way.
std::vector<double> spreadAway(const std::vector<double>& ys, double middle, double lineHeight,
                               double top, double bottom) {
    const size_t n = ys.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });
    std::vector<double> y(n);
    for (size_t k = 0; k < n; ++k) y[k] = ys[order[k]];
    for (size_t k = n; k-- > 1;) {
        if (y[k - 1] < middle) y[k - 1] = std::min(y[k - 1], y[k] - lineHeight);
    }
    for (size_t k = 0; k < n; ++k) {
        y[k] = std::max(y[k], top + lineHeight / 2);
        if (k > 0) y[k] = std::max(y[k], y[k - 1] + lineHeight);
    }
    for (size_t k = n; k-- > 0;) {
        y[k] = std::min(y[k], k + 1 < n ? y[k + 1] - lineHeight : bottom - lineHeight / 2);
    }
    std::vector<double> placed(n);
    for (size_t k = 0; k < n; ++k) placed[order[k]] = y[k];
    return placed;
}

// Places the labels `side` (all on one side, at most as many as fit) at the heights `ys`,
// `spacing` apart, and returns whether every leader line stays clear of the pie and of the
// others.
bool placeSide(const PieFrame& f, const std::vector<PieLabelWish>& wishes,
               std::vector<PieLabelPlace>& places, const std::vector<size_t>& side, bool right,
               const std::vector<double>& ys, double spacing) {
    const size_t n = side.size();
    std::vector<double> wished;
    for (size_t i : side) wished.push_back(places[i].knee.y());
    const double dir = right ? 1 : -1;
    const auto elbowAt = [&](double out, size_t j) { return QPointF(f.centre.x() + dir * out, ys[j]); };
    const auto kneeOut = [&](size_t j) { return dir * (places[side[j]].knee.x() - f.centre.x()); };
    // How far out from the centre each elbow stands: beside the pie's widest point within the
    // text's height, or straight above or below the knee, whichever lies further out; then far
    // enough that the leader does not cut across the pie.
    std::vector<double> outs(n), limits(n);
    for (size_t j = 0; j < n; ++j) {
        const double y = ys[j];
        const double nearest = std::clamp(f.centre.y(), y - spacing / 2, y + spacing / 2);
        const double nearestFoot = std::clamp(f.centre.y() + f.wall, y - spacing / 2, y + spacing / 2);
        const double widest = std::max(halfWidthAt(f, nearest), halfWidthAt(f, nearestFoot));
        // Moving out may cut a text short only as far as beside the pie's widest point, and
        // never below a character or so.
        const double edge = dir * ((right ? f.bounds.right() : f.bounds.left()) - f.centre.x());
        const double besideWidest = edge - f.rx - kKneeGap - kStub - kTextGap;
        const double leastText = std::min(wishes[side[j]].textWidth, std::max(besideWidest, f.fontHeight));
        limits[j] = edge - kStub - kTextGap - leastText;
        outs[j] = std::max(widest + kKneeGap, kneeOut(j));
        while (outs[j] < limits[j] && throughPie(f, places[side[j]].knee, elbowAt(outs[j], j))) {
            outs[j] = std::min(outs[j] + 1, limits[j]);
        }
    }
    // A leader that passes a label's height passes inside its elbow, not through its text;
    // where two leaders still cross, the label that the other one passes moves out (the one
    // moved further from its slice when neither passes the other). Elbows only move out, so
    // this settles; a crowd that has not settled after a few rounds counts as not clear.
    const auto leaderOf = [&](size_t j) {
        PieLabelPlace leader = places[side[j]];
        leader.elbow = elbowAt(outs[j], j);
        leader.end = leader.elbow + QPointF(dir * kStub, 0);
        return leader;
    };
    const auto passes = [&](size_t k, size_t j) {  // k's leader runs past j's height
        return std::min(wished[k], ys[k]) < ys[j] && ys[j] < std::max(wished[k], ys[k]);
    };
    bool moved = true;
    for (size_t round = 0; moved && round <= 3 * n; ++round) {
        moved = false;
        for (size_t j = 0; j < n; ++j) {
            const double lo = ys[j] - spacing / 2, hi = ys[j] + spacing / 2;
            for (size_t k = 0; k < n; ++k) {
                if (k == j) continue;
                const PieLabelPlace& other = places[side[k]];
                const double reach = std::max(reachWithin(other.anchor, other.knee, lo, hi, f.centre.x(), dir),
                                              reachWithin(other.knee, elbowAt(outs[k], k), lo, hi, f.centre.x(), dir));
                const double needed = reach + kTextGap;
                if (outs[j] < needed) {
                    outs[j] = needed;
                    moved = true;
                }
            }
        }
        for (size_t j = 0; j < n; ++j) {
            for (size_t k = j + 1; k < n; ++k) {
                if (!leadersCross(leaderOf(j), leaderOf(k))) continue;
                size_t mover = std::abs(ys[j] - wished[j]) >= std::abs(ys[k] - wished[k]) ? j : k;
                if (passes(k, j)) mover = j;
                if (passes(j, k)) mover = k;
                while (outs[mover] < limits[mover] && leadersCross(leaderOf(j), leaderOf(k))) {
                    outs[mover] = std::min(outs[mover] + 1, limits[mover]);
                    moved = true;
                }
            }
        }
    }
    bool clear = !moved;
    for (size_t j = 0; j < n; ++j) {
        PieLabelPlace& place = places[side[j]];
        place.elbow = elbowAt(outs[j], j);
        if (outs[j] > limits[j] + 1e-9 || throughPie(f, place.knee, place.elbow)) clear = false;
        place.end = place.elbow + QPointF(dir * kStub, 0);
        const double from = place.end.x() + dir * kTextGap;
        const double room = right ? f.bounds.right() - from : from - f.bounds.left();
        const double width = std::max(0.0, std::min(wishes[side[j]].textWidth, room));
        place.textBox = QRectF(right ? from : from - width, ys[j] - spacing / 2, width, spacing);
        place.shown = true;
    }
    for (size_t j = 0; j < n && clear; ++j) {
        for (size_t k = j + 1; k < n && clear; ++k) {
            if (leadersCross(places[side[j]], places[side[k]])) clear = false;
        }
    }
    return clear;
}

}  // namespace

std::vector<PieLabelPlace> LayoutPieLabels(const PieFrame& f,
                                           const std::vector<PieLabelWish>& wishes) {
    std::vector<PieLabelPlace> places(wishes.size());
    const double height = f.bounds.height();
    if (wishes.empty() || f.fontHeight <= 0 || height < f.fontHeight) return places;
    for (size_t i = 0; i < wishes.size(); ++i) {
        PieLabelPlace& place = places[i];
        place.right = std::cos(qDegreesToRadians(wishes[i].midAngle)) >= 0;
        place.anchor = outlinePoint(f, wishes[i].midAngle, 0);
        place.knee = outlinePoint(f, wishes[i].midAngle, kKneeGap);
    }
    for (bool right : {false, true}) {
        // Biggest slices first: the labels of the smallest go when there is no room for them.
        std::vector<size_t> bySize;
        for (size_t i = 0; i < wishes.size(); ++i) {
            if (places[i].right == right) bySize.push_back(i);
        }
        std::stable_sort(bySize.begin(), bySize.end(),
                         [&](size_t a, size_t b) { return wishes[a].weight > wishes[b].weight; });
        const int room = PieLabelCapacity(f.fontHeight, f.bounds.top(), f.bounds.bottom());
        bySize.resize(std::min(bySize.size(), static_cast<size_t>(room)));
        // The `count` biggest labels placed, spread round their wishes first, then away from
        // the pie; whether their leaders came out clear.
        const auto tryCount = [&](size_t count) {
            for (size_t i : bySize) places[i].shown = false;
            if (count == 0) return true;
            std::vector<size_t> side(bySize.begin(), bySize.begin() + static_cast<std::ptrdiff_t>(count));
            std::sort(side.begin(), side.end());
            const double spacing = std::min(std::max(f.lineHeight, f.fontHeight),
                                            height / static_cast<double>(count));
            std::vector<double> wished;
            for (size_t i : side) wished.push_back(places[i].knee.y());
            return placeSide(f, wishes, places, side, right,
                             SpreadLabels(wished, spacing, f.bounds.top(), f.bounds.bottom()), spacing) ||
                   placeSide(f, wishes, places, side, right,
                             spreadAway(wished, f.centre.y() + f.wall / 2, spacing, f.bounds.top(),
                                        f.bounds.bottom()),
                             spacing);
        };
        // Fewer labels when a crowd cannot reach its slices with clear leader lines: the most
        // that come out clear, found by halving.
        if (tryCount(bySize.size())) continue;
        size_t clear = 0, unclear = bySize.size();
        while (unclear - clear > 1) {
            const size_t middle = (clear + unclear) / 2;
            (tryCount(middle) ? clear : unclear) = middle;
        }
        tryCount(clear);
    }
    return places;
}

}  // namespace pelmora::chart

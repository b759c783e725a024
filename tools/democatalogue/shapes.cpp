/*
 * Turns a glyph outline in font units into a cut piece in millimetres. StyleRange finds the
 * vertical extent shared by a style's characters, and ShapePiece scales one glyph into its box.
 * FlattenPath turns the glyph's curves into closed polylines within a chord tolerance.
 * MountingHoles places up to two circles at points far from the edges, found by the best-first
 * cell search of FarthestInsidePoint. PieceOutline and PiecePicture write the same contours and
 * holes as outline entities or as a picture in tenths of a millimetre. Contours end by repeating
 * their first vertex, which the area, inside and distance routines rely on.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "picturewriter.h"

namespace vorna::democatalogue {

namespace {

PointMM Lerp(PointMM a, PointMM b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double Length(double x, double y) { return std::hypot(x, y); }

// De Casteljau evaluation: repeatedly interpolating the control polygon gives the point at t;
// Cubic does one level and hands the remaining three points to Quadratic.
PointMM Quadratic(PointMM p0, PointMM p1, PointMM p2, double t) {
    return Lerp(Lerp(p0, p1, t), Lerp(p1, p2, t), t);
}

PointMM Cubic(PointMM p0, PointMM p1, PointMM p2, PointMM p3, double t) {
    return Quadratic(Lerp(p0, p1, t), Lerp(p1, p2, t), Lerp(p2, p3, t), t);
}

// Roots in (0, 1) of a t^2 + b t + c.
std::vector<double> RootsInside(double a, double b, double c) {
    std::vector<double> roots;
    const double eps = 1e-12;
    // A near-zero leading coefficient is solved as linear, and with b also near zero there is no
    // root. Example: a 0, b 2, c -1 gives t 0.5.
    if (std::abs(a) < eps) {
        if (std::abs(b) > eps) roots.push_back(-c / b);
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            roots.push_back((-b + s) / (2 * a));
            roots.push_back((-b - s) / (2 * a));
        }
    }
    // Roots at or outside the ends are dropped, and so are NaN values; a double root stays twice,
    // which is harmless for the callers that only add points to bounds.
    std::erase_if(roots, [](double t) { return !(t > 0 && t < 1); });
    return roots;
}

// The projection parameter t is clamped to the segment, and a zero-length segment measures to a.
// Example: p (1,1), a (0,0), b (2,0) gives t 0.5 and squared distance 1.
double SquaredSegmentDistance(PointMM p, PointMM a, PointMM b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Vertices closer than this print alike in an outline file (four decimals).
constexpr double kSamePoint = 1e-4;

// Skips a vertex that would print the same as the previous one, so flattened contours hold no
// repeated points.
void AppendVertex(Contour& c, PointMM p) {
    if (c.empty() || Length(p.x - c.back().x, p.y - c.back().y) >= kSamePoint) c.push_back(p);
}

// Shoelace sum over a contour whose last vertex repeats the first; the sign gives the direction of
// travel.
double ContourArea(const Contour& c) {
    double twice = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) twice += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    return twice / 2;
}

// Hole radius in mm is half the clearance, capped at the maximum; below the minimum no hole is
// made. kHolePrecision is the tolerance of the search, and kMaxStretch caps the horizontal scale
// as a multiple of the vertical one.
constexpr double kMaxHoleRadius = 1.5;
constexpr double kMinHoleRadius = 0.5;
constexpr double kHolePrecision = 0.02;
constexpr double kMaxStretch = 1.5;

}  // namespace

// The first point sets all four limits; before that, empty marks the limits as meaningless.
void Bounds::Add(PointMM p) {
    if (empty) {
        xMin = xMax = p.x;
        yMin = yMax = p.y;
        empty = false;
        return;
    }
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
}

// Bounds of the drawn curves, not of their control points. Each segment end and each interior
// extremum of a curve are added, and contours without segments are skipped, so a lone start point
// does not count.
Bounds PathBounds(const GlyphPath& path) {
    Bounds b;
    for (const PathContour& contour : path) {
        if (contour.segments.empty()) continue;
        PointMM from = contour.start;
        b.Add(from);
        for (const PathSegment& s : contour.segments) {
            b.Add(s.to);
            if (s.kind == PathSegment::Kind::Quadratic) {
                // The derivative vanishes where t = (p0 - p1) / (p0 - 2 p1 + p2).
                const double dx = from.x - 2 * s.control1.x + s.to.x;
                const double dy = from.y - 2 * s.control1.y + s.to.y;
                // Passing a = 0 solves dx t + (p1 - p0) = 0 linearly. Example: p0 0, p1 10, p2 0
                // gives dx -20, t 0.5 and an extreme of 5.
                for (double t : RootsInside(0, dx, s.control1.x - from.x))
                    b.Add(Quadratic(from, s.control1, s.to, t));
                for (double t : RootsInside(0, dy, s.control1.y - from.y))
                    b.Add(Quadratic(from, s.control1, s.to, t));
            } else if (s.kind == PathSegment::Kind::Cubic) {
                // The derivative is 3 (a (1-t)^2 + 2 b t (1-t) + c t^2).
                auto extremes = [&](double p0, double p1, double p2, double p3) {
                    // Expanding gives (a - 2b + c) t^2 + 2 (b - a) t + a, which are the
                    // coefficients passed below; it is named bb so as not to hide the bounds b.
                    const double a = p1 - p0, bb = p2 - p1, c = p3 - p2;
                    return RootsInside(a - 2 * bb + c, 2 * (bb - a), a);
                };
                for (double t : extremes(from.x, s.control1.x, s.control2.x, s.to.x))
                    b.Add(Cubic(from, s.control1, s.control2, s.to, t));
                for (double t : extremes(from.y, s.control1.y, s.control2.y, s.to.y))
                    b.Add(Cubic(from, s.control1, s.control2, s.to, t));
            }
            // Each segment starts where the previous one ended.
            from = s.to;
        }
    }
    return b;
}

// Between two vertices a curve departs from its chord by at most an eighth
// of its largest second derivative times the square of the parameter step.
// For a quadratic that derivative is 2 (p0 - 2 p1 + p2) everywhere.
void FlattenQuadratic(PointMM p0, PointMM p1, PointMM p2, double tolerance, std::vector<PointMM>& out) {
    const double d = Length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    // The deviation is at most 2d / (8 n^2), and n is the smallest count that keeps it within
    // tolerance. Example: d 4 mm and tolerance 0.01 give 10 steps. The start point is not emitted,
    // because the caller already holds it.
    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(d / (4 * tolerance)))));
    for (int i = 1; i < n; ++i) out.push_back(Quadratic(p0, p1, p2, static_cast<double>(i) / n));
    out.push_back(p2);
}

// For a cubic the second derivative is 6 ((1-t) a + t b) with
// a = p0 - 2 p1 + p2 and b = p1 - 2 p2 + p3, so at most 6 max(|a|, |b|).
void FlattenCubic(PointMM p0, PointMM p1, PointMM p2, PointMM p3, double tolerance, std::vector<PointMM>& out) {
    const double a = Length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const double b = Length(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
    const double m = std::max(a, b);
    // From 6m / (8 n^2) <= tolerance: m 3 mm and tolerance 0.01 give ceil(sqrt(225)) = 15 steps.
    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(3 * m / (4 * tolerance)))));
    for (int i = 1; i < n; ++i) out.push_back(Cubic(p0, p1, p2, p3, static_cast<double>(i) / n));
    out.push_back(p3);
}

// Control points are scaled before flattening, so the tolerance is measured in output millimetres
// and not in font units.
std::vector<Contour> FlattenPath(const GlyphPath& path, const Scaling& scaling, double tolerance) {
    std::vector<Contour> contours;
    std::vector<PointMM> points;
    for (const PathContour& source : path) {
        Contour c;
        PointMM from = scaling.Apply(source.start);
        AppendVertex(c, from);
        for (const PathSegment& s : source.segments) {
            const PointMM to = scaling.Apply(s.to);
            points.clear();
            switch (s.kind) {
                case PathSegment::Kind::Line:
                    points.push_back(to);
                    break;
                case PathSegment::Kind::Quadratic:
                    FlattenQuadratic(from, scaling.Apply(s.control1), to, tolerance, points);
                    break;
                case PathSegment::Kind::Cubic:
                    FlattenCubic(from, scaling.Apply(s.control1), scaling.Apply(s.control2), to, tolerance, points);
                    break;
            }
            for (PointMM p : points) AppendVertex(c, p);
            from = to;
        }
        // Close on the exact first vertex, so that the file repeats it.
        if (c.size() > 1 && Length(c.back().x - c.front().x, c.back().y - c.front().y) < kSamePoint) c.pop_back();
        // Fewer than three distinct vertices cannot enclose any area.
        if (c.size() < 3) continue;
        c.push_back(c.front());
        // Slivers whose area is below the square of kSamePoint are dropped.
        if (std::abs(ContourArea(c)) < kSamePoint * kSamePoint) continue;
        contours.push_back(std::move(c));
    }
    return contours;
}

Bounds ContourBounds(const std::vector<Contour>& contours) {
    Bounds b;
    for (const Contour& c : contours)
        for (PointMM p : c) b.Add(p);
    return b;
}

// Even-odd ray test over all contours together, so a counter inside an outer contour counts as
// outside whatever its direction. The half-open height test skips horizontal edges, so the
// division never has a zero denominator.
bool InsideShape(const std::vector<Contour>& contours, PointMM p) {
    bool inside = false;
    for (const Contour& c : contours) {
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            const PointMM a = c[i], b = c[i + 1];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
    }
    return inside;
}

// With no edges the result is infinity.
double DistanceToContours(const std::vector<Contour>& contours, PointMM p) {
    double best = INFINITY;
    for (const Contour& c : contours)
        for (size_t i = 0; i + 1 < c.size(); ++i) best = std::min(best, SquaredSegmentDistance(p, c[i], c[i + 1]));
    return std::sqrt(best);
}

// A search over square cells, always refining the cell that could still hold
// the farthest point: no point of a cell can be farther from the contours
// than its centre's distance plus its half diagonal.
std::optional<Clearance> FarthestInsidePoint(const std::vector<Contour>& contours, double precision, PointMM avoid,
                                             double keepAway) {
    const Bounds box = ContourBounds(contours);
    if (box.empty) return std::nullopt;
    const double width = box.xMax - box.xMin, height = box.yMax - box.yMin;
    // The first cells are squares with the side of the shorter extent that tile the box. Their
    // centres can lie outside the shape, where the distance is negative.
    const double size = std::min(width, height);
    if (!(size > 0)) return std::nullopt;

    struct Cell {
        PointMM centre;
        double half = 0;
        double distance = 0;  // signed: negative outside the shape
        double potential = 0;
        bool operator<(const Cell& o) const { return potential < o.potential; }
    };
    auto makeCell = [&](PointMM centre, double half) {
        Cell cell{centre, half, DistanceToContours(contours, centre), 0};
        if (!InsideShape(contours, centre)) cell.distance = -cell.distance;
        // No point of the cell can do better than this. Example: half 1 and centre distance 2 give
        // 3.41.
        cell.potential = cell.distance + half * std::sqrt(2.0);
        return cell;
    };
    auto awayFrom = [&](PointMM p) { return Length(p.x - avoid.x, p.y - avoid.y); };
    // Every point of the cell lies within the avoided disc.
    auto avoided = [&](const Cell& cell) { return awayFrom(cell.centre) + cell.half * std::sqrt(2.0) < keepAway; };

    std::optional<Clearance> best;
    double bestDistance = 0;
    // Start from the middle of the shape, so that where the stroke is as
    // thick everywhere (a bar, a dash) the point stays in its middle.
    const Cell middle = makeCell({box.xMin + width / 2, box.yMin + height / 2}, 0);
    // Holding the middle as the first best lets it survive unless a cell beats it by more than the
    // precision.
    if (middle.distance > 0 && awayFrom(middle.centre) >= keepAway) {
        bestDistance = middle.distance;
        best = Clearance{middle.centre, middle.distance};
    }

    // operator< compares potentials, so the top is always the most promising cell.
    std::priority_queue<Cell> queue;
    for (double x = box.xMin; x < box.xMax; x += size)
        for (double y = box.yMin; y < box.yMax; y += size) {
            Cell cell = makeCell({x + size / 2, y + size / 2}, size / 2);
            if (!avoided(cell)) queue.push(cell);
        }

    // A bound on the work in case of a degenerate shape; ordinary glyphs
    // need a few thousand cells.
    for (int visited = 0; !queue.empty() && visited < 200000; ++visited) {
        const Cell cell = queue.top();
        queue.pop();
        // The top has the highest potential, so once it cannot beat the best by more than the
        // precision, no queued cell can.
        if (cell.potential - bestDistance <= precision) break;
        // A candidate is rejected only when its centre is within keepAway; cells straddling the
        // disc are still split.
        if (cell.distance > bestDistance && awayFrom(cell.centre) >= keepAway) {
            bestDistance = cell.distance;
            best = Clearance{cell.centre, cell.distance};
        }
        // Quarters the cell: each child has half the half-size, centred on one quadrant.
        const double h = cell.half / 2;
        for (double dx : {-h, h})
            for (double dy : {-h, h}) {
                Cell child = makeCell({cell.centre.x + dx, cell.centre.y + dy}, h);
                if (child.potential - bestDistance > precision && !avoided(child)) queue.push(child);
            }
    }
    return best;
}

// Radius is half the clearance, capped at 1.5 mm, and a clearance under 1 mm gives no hole.
// Example: clearance 2.4 gives radius 1.2, and clearance 4 gives 1.5.
std::vector<OutlineCircle> MountingHoles(const std::vector<Contour>& contours, double pieceHeight) {
    std::vector<OutlineCircle> holes;
    const std::optional<Clearance> first = FarthestInsidePoint(contours, kHolePrecision);
    if (!first || first->distance / 2 < kMinHoleRadius) return holes;
    holes.push_back({first->point, std::min(kMaxHoleRadius, first->distance / 2)});

    const Bounds ink = ContourBounds(contours);
    const double inkHeight = ink.yMax - ink.yMin;
    // A second hole is tried only for ink at least 0.6 of the piece height, and at least 0.4 of
    // the ink height away from the first. Example: a piece of 50 with ink of 40 needs 16 mm
    // between the holes.
    if (inkHeight < 0.6 * pieceHeight) return holes;
    const std::optional<Clearance> second =
        FarthestInsidePoint(contours, kHolePrecision, first->point, 0.4 * inkHeight);
    if (second && second->distance / 2 >= kMinHoleRadius)
        holes.push_back({second->point, std::min(kMaxHoleRadius, second->distance / 2)});
    return holes;
}

// low is the lowest ink of any character. top is the highest capital A–Z, or the highest ink of
// all characters when no capital has ink.
VerticalRange StyleRange(const std::vector<CharacterInk>& characters) {
    VerticalRange range;
    bool capitals = false;
    for (const CharacterInk& c : characters) {
        if (c.bounds.empty) continue;
        range.low = std::min(range.low, c.bounds.yMin);
        if (c.code >= 'A' && c.code <= 'Z') {
            // The first capital replaces the starting top, and later capitals only raise it.
            range.top = capitals ? std::max(range.top, c.bounds.yMax) : c.bounds.yMax;
            capitals = true;
        }
    }
    if (!capitals)
        for (const CharacterInk& c : characters)
            if (!c.bounds.empty) range.top = std::max(range.top, c.bounds.yMax);
    return range;
}

Piece ShapePiece(const GlyphPath& glyph, const VerticalRange& range, double advance, double height) {
    Piece piece{advance, height, {}, {}};
    const Bounds ink = PathBounds(glyph);
    // An empty glyph, a non-positive box or a flat range still yields a piece of the box size,
    // with no contours or holes.
    if (ink.empty || !(advance > 0) || !(height > 0) || !(range.top > range.low)) return piece;

    // Vertically: the style's range onto 0..height, the baseline at `base`.
    const double scale = height / (range.top - range.low);
    // base is where y 0 lands, clamped so that a range lying wholly above or below the baseline
    // still keeps it in the box. Example: range -10..40 and height 50 give scale 1 and base 10.
    const double base = std::clamp(-range.low * scale, 0.0, height);
    double sy = scale;
    // Ink beyond the style's range is squeezed vertically to stay in the height. Example: base 10,
    // scale 1 and ink top 45 would reach 55, so sy becomes 40/45.
    if (ink.yMax > 0 && base + ink.yMax * sy > height) sy = (height - base) / ink.yMax;
    if (ink.yMin < 0 && base + ink.yMin * sy < 0) sy = base / -ink.yMin;

    // Horizontally: fill the advance between the margins, keeping within
    // reach of the font's proportions, and centre.
    const double margin = std::min(0.03 * height, 0.08 * advance);
    const double inkWidth = ink.xMax - ink.xMin;
    // Fills the advance less the margins, but never more than kMaxStretch times the vertical
    // scale, so narrow glyphs stay narrow and are centred; ink without width uses the vertical
    // scale.
    const double sx = inkWidth > 0 ? std::min((advance - 2 * margin) / inkWidth, scale * kMaxStretch) : scale;
    // The offset centres the ink. Example: advance 30, ink width 10, sx 1 and xMin 2 give offset
    // 8, so the ink spans 10..20.
    const Scaling scaling{sx, (advance - inkWidth * sx) / 2 - ink.xMin * sx, sy, base};

    // Flattening comes after scaling, so kChordTolerance is in millimetres.
    piece.contours = FlattenPath(glyph, scaling, kChordTolerance);
    piece.holes = MountingHoles(piece.contours, height);
    return piece;
}

Outline PieceOutline(const Piece& piece) {
    Outline outline;
    for (const Contour& c : piece.contours) {
        OutlineEntity e;
        e.kind = OutlineEntity::Kind::Polyline;
        e.polyline.vertices = c;
        e.polyline.terminated = true;
        outline.entities.push_back(std::move(e));
    }
    for (const OutlineCircle& hole : piece.holes) {
        OutlineEntity e;
        e.kind = OutlineEntity::Kind::Circle;
        e.circle = hole;
        outline.entities.push_back(std::move(e));
    }
    return outline;
}

std::string PiecePicture(const Piece& piece) {
    // The picture counts in tenths of a millimetre with y flipped, since rows grow downwards.
    // Example: height 25 mm gives 250, and a point at y 0 maps to row 250.
    const int width = static_cast<int>(std::lround(piece.width * 10));
    const int height = static_cast<int>(std::lround(piece.height * 10));
    auto toPicture = [&](double x, double y) {
        return PicturePoint{static_cast<int>(std::lround(x * 10)), height - static_cast<int>(std::lround(y * 10))};
    };

    PictureWriter picture({0, 0, width, height}, 254);
    picture.SetWindowOrg(0, 0);
    picture.SetWindowExt(width, height);

    std::vector<std::vector<PicturePoint>> polygons;
    for (const Contour& c : piece.contours) {
        std::vector<PicturePoint> polygon;
        for (PointMM p : c) {
            const PicturePoint q = toPicture(p.x, p.y);
            // Vertices that round to the same picture point are merged.
            if (polygon.empty() || !(polygon.back() == q)) polygon.push_back(q);
        }
        // A polygon closes itself.
        if (polygon.size() > 1 && polygon.back() == polygon.front()) polygon.pop_back();
        if (polygon.size() >= 3) polygons.push_back(std::move(polygon));
    }
    // A piece with nothing drawable still gives a blank picture of its size.
    if (polygons.empty()) return picture.Bytes();

    const PictureColour black{0, 0, 0}, white{255, 255, 255};
    // Alternate filling leaves inner contours such as letter counters unfilled, matching the
    // even-odd rule of InsideShape.
    picture.SetPolyFillMode(PolyFillMode::Alternate);
    // A null pen keeps edges from widening the filled area.
    picture.SelectObject(picture.CreatePen(PenStyle::Null, 0, black));
    const uint16_t ink = picture.CreateSolidBrush(black);
    picture.SelectObject(ink);
    picture.PolyPolygon(polygons);
    if (!piece.holes.empty()) {
        // The white brush is selected before the black one is deleted, so the object being deleted
        // is never the selected one.
        picture.SelectObject(picture.CreateSolidBrush(white));
        picture.DeleteObject(ink);
        for (const OutlineCircle& hole : piece.holes) {
            // The circle's bounding box; with y flipped, the top edge comes from centre.y +
            // radius.
            const PicturePoint topLeft = toPicture(hole.centre.x - hole.radius, hole.centre.y + hole.radius);
            const PicturePoint bottomRight = toPicture(hole.centre.x + hole.radius, hole.centre.y - hole.radius);
            picture.Ellipse({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
        }
    }
    return picture.Bytes();
}

}  // namespace vorna::democatalogue

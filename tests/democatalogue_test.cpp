/*
 * Tests the geometry that turns font glyph outlines into printable pieces. It covers curve
 * flattening within kChordTolerance, FlattenPath's scaling and closing of contours, curve-aware
 * bounds, the search for the deepest point inside a shape, mounting-hole placement, the vertical
 * and horizontal fitting done by StyleRange and ShapePiece, and the outline and picture encodings
 * of a finished piece. The helpers at the top measure flattening error independently of the
 * flattening code: they sample the exact Bézier curve and take each sample's distance to the
 * polyline. Box and Round build glyph paths that many cases share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "outline.h"
#include "shapes.h"

namespace vorna::democatalogue {
namespace {

double Distance(PointMM a, PointMM b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(PointMM p, PointMM a, PointMM b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Projects p onto the segment's line and clamps t to [0, 1], so beyond either end the nearest
    // end point counts; a zero-length segment gives t = 0 and the distance to a.
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

double DistanceToPolyline(PointMM p, const std::vector<PointMM>& line) {
    // Starts at infinity, so a polyline of fewer than two points is infinitely far from everything
    // and fails any tolerance check.
    double best = INFINITY;
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
    return best;
}

// Bernstein form over exactly three points; at t = 0 and t = 1 it returns the end points.
PointMM QuadraticAt(const std::vector<PointMM>& c, double t) {
    const double u = 1 - t;
    return {u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x, u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y};
}

PointMM CubicAt(const std::vector<PointMM>& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// Only the size picks the form: three points mean a quadratic, and any other count is read as a
// four-point cubic.
PointMM CurveAt(const std::vector<PointMM>& c, double t) { return c.size() == 3 ? QuadraticAt(c, t) : CubicAt(c, t); }

// The largest distance from the true curve to its flattened polyline.
double ChordError(const std::vector<PointMM>& curve, const std::vector<PointMM>& polyline) {
    double worst = 0;
    // Samples 4001 evenly spaced parameters, so the result is a lower bound on the true worst
    // distance, close to it at this density.
    for (int i = 0; i <= 4000; ++i) worst = std::max(worst, DistanceToPolyline(CurveAt(curve, i / 4000.0), polyline));
    return worst;
}

std::vector<PointMM> Flatten(const std::vector<PointMM>& c, double tolerance) {
    // The output is seeded with the start point because the flatten calls only append the points
    // that follow; a straight curve therefore yields exactly two points.
    std::vector<PointMM> out{c[0]};
    if (c.size() == 3)
        FlattenQuadratic(c[0], c[1], c[2], tolerance, out);
    else
        FlattenCubic(c[0], c[1], c[2], c[3], tolerance, out);
    return out;
}

struct CurveCase {
    const char* name;
    std::vector<PointMM> controls;  // three for a quadratic, four for a cubic
};
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class Flattening : public testing::TestWithParam<CurveCase> {};

TEST_P(Flattening, StaysWithinTheChordToleranceAndEndsOnTheEndPoint) {
    const std::vector<PointMM>& c = GetParam().controls;
    const std::vector<PointMM> line = Flatten(c, kChordTolerance);
    EXPECT_LE(ChordError(c, line), kChordTolerance);
    // Exact equality requires the last point to be the end control itself, not a value computed at
    // t = 1 that could differ in the last bits.
    EXPECT_EQ(line.back(), c.back());
}

// The cases cover a tight and a nearly flat quadratic, a quarter circle, an inflection, a
// self-crossing loop, and a cubic whose first control sits on its start, so its derivative there
// is zero.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Flattening,
    testing::Values(CurveCase{"TightQuadraticTurn", {{0, 0}, {10, 40}, {20, 0}}},
                    CurveCase{"ShallowQuadratic", {{0, 0}, {15, 0.3}, {30, 0}}},
                    CurveCase{"QuarterRoundCubic", {{20, 0}, {20, 11.05}, {11.05, 20}, {0, 20}}},
                    CurveCase{"SCurveCubic", {{0, 0}, {30, 0}, {-10, 25}, {20, 25}}},
                    CurveCase{"LoopingCubic", {{0, 0}, {40, 30}, {-20, 30}, {20, 0}}},
                    CurveCase{"CubicWithCoincidentControls", {{0, 0}, {0, 0}, {10, 10}, {10, 0}}}),
    [](const testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// Collinear, evenly spaced controls trace a straight line, which needs no interior point.
TEST(Flattening, AStraightCurveIsOneSegment) {
    EXPECT_EQ(Flatten({{0, 0}, {5, 5}, {10, 10}}, kChordTolerance).size(), 2u);
    EXPECT_EQ(Flatten({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, kChordTolerance).size(), 2u);
}

// A glyph path of straight-sided boxes, in any units.
PathContour Box(double x0, double y0, double x1, double y1) {
    using K = PathSegment::Kind;
    // Four lines lead from the start back to it, so a flattened box is five points, with the start
    // repeated at the end.
    return {{x0, y0}, {{K::Line, {}, {}, {x1, y0}}, {K::Line, {}, {}, {x1, y1}}, {K::Line, {}, {}, {x0, y1}}, {K::Line, {}, {}, {x0, y0}}}};
}

// A round contour of four cubic quarters around (cx, cy).
PathContour Round(double cx, double cy, double r) {
    using K = PathSegment::Kind;
    // With the controls placed 0.5523 r along the tangents, each cubic quarter lies close to a
    // circular arc.
    const double k = 0.5523 * r;
    return {{cx + r, cy},
            {{K::Cubic, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}},
             {K::Cubic, {cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}},
             {K::Cubic, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}},
             {K::Cubic, {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}}}};
}

TEST(FlattenPath, MeetsTheToleranceInScaledUnitsAndClosesEveryContour) {
    // Font units scaled unevenly into millimetres.
    const PathContour round = Round(500, 400, 400);
    // Each segment is rebuilt below in millimetres through scaling.Apply, so the tolerance must
    // hold after the uneven scaling, not in font units.
    const Scaling scaling{0.04, 3, 0.025, 1};
    const std::vector<Contour> contours = FlattenPath({round}, scaling, kChordTolerance);
    ASSERT_EQ(contours.size(), 1u);
    const Contour& c = contours[0];
    EXPECT_EQ(c.front(), c.back());
    PointMM from = round.start;
    for (const PathSegment& s : round.segments) {
        const std::vector<PointMM> curve{scaling.Apply(from), scaling.Apply(s.control1), scaling.Apply(s.control2),
                                         scaling.Apply(s.to)};
        // The error is measured against the whole flattened contour, so each quarter need only lie
        // near some part of it.
        EXPECT_LE(ChordError(curve, c), kChordTolerance);
        from = s.to;
    }
}

TEST(FlattenPath, LeavesOutContoursThatEncloseNothing) {
    using K = PathSegment::Kind;
    // The spike runs out and back and encloses no area, and the dot has a start but no segments;
    // only the box survives, with its five points.
    const PathContour spike{{0, 0}, {{K::Line, {}, {}, {10, 0}}, {K::Line, {}, {}, {0, 0}}}};
    const PathContour dot{{5, 5}, {}};
    const std::vector<Contour> contours = FlattenPath({spike, Box(0, 0, 1, 1), dot}, {}, kChordTolerance);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].size(), 5u);
}

struct BoundsCase {
    const char* name;
    GlyphPath path;
    Bounds expected;
};
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class CurveBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(CurveBounds, AreTheCurvesExtentNotTheControlPoints) {
    const Bounds b = PathBounds(GetParam().path);
    const Bounds& e = GetParam().expected;
    EXPECT_NEAR(b.xMin, e.xMin, 1e-9);
    EXPECT_NEAR(b.yMin, e.yMin, 1e-9);
    EXPECT_NEAR(b.xMax, e.xMax, 1e-9);
    EXPECT_NEAR(b.yMax, e.yMax, 1e-9);
}

using K = PathSegment::Kind;
// x(t) of the CubicS segment, built from its controls' x values 0, 4, -3, 1. Its derivative 12 -
// 66t + 66t^2 vanishes at the two parameters used below: near t = 0.239 x is about 1.28, and near
// t = 0.761 about -0.28. The bounds therefore run from -0.28 to 1.28 although the controls reach
// from -3 to 4, and the larger t gives xMin.
double SX(double t) { return 12 * t - 33 * t * t + 22 * t * t * t; }
INSTANTIATE_TEST_SUITE_P(
    Shapes, CurveBounds,
    testing::Values(
        // the top of a quadratic arch is half way to its control point
        BoundsCase{"QuadraticArch", {{{0, 0}, {{K::Quadratic, {1, 2}, {}, {2, 0}}, {K::Line, {}, {}, {0, 0}}}}}, {0, 0, 2, 1, false}},
        // a symmetric cubic arch reaches three quarters of its control height
        BoundsCase{"CubicArch", {{{0, 0}, {{K::Cubic, {0, 3}, {3, 3}, {3, 0}}, {K::Line, {}, {}, {0, 0}}}}}, {0, 0, 3, 2.25, false}},
        // an S bulges beyond its end points sideways: x(t) = 12t - 33t^2 + 22t^3,
        // extreme where t = (1 -+ sqrt(3/11)) / 2
        BoundsCase{"CubicS",
                   {{{0, 0}, {{K::Cubic, {4, 1}, {-3, 2}, {1, 3}}, {K::Line, {}, {}, {0, 0}}}}},
                   {SX((1 + std::sqrt(3.0 / 11)) / 2), 0, SX((1 - std::sqrt(3.0 / 11)) / 2), 3, false}},
        BoundsCase{"Boxes", {Box(2, -1, 5, 7), Box(-3, 0, 1, 1)}, {-3, -1, 5, 7, false}}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// Flattens with a default Scaling, for paths already given in millimetres.
std::vector<Contour> Flat(const GlyphPath& path) { return FlattenPath(path, {}, kChordTolerance); }

TEST(FarthestInsidePoint, FindsTheMiddleOfABar) {
    // A 10 by 4 bar's largest inside circle has radius 2 and its centre at y = 2; every x from 2
    // to 8 ties, so only y is checked.
    const auto found = FarthestInsidePoint(Flat({Box(0, 0, 10, 4)}), 0.01);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->distance, 2, 0.01);
    EXPECT_NEAR(found->point.y, 2, 0.01);
}

TEST(FarthestInsidePoint, StaysInTheStrokeAroundACounter) {
    // A square ring: the counter's middle is farthest from every edge but
    // it is not part of the shape.
    const std::vector<Contour> ring = Flat({Box(0, 0, 20, 20), Box(4, 4, 16, 16)});
    const auto found = FarthestInsidePoint(ring, 0.01);
    ASSERT_TRUE(found);
    // The corners are roomiest: on the diagonal, x from the outer sides
    // equals the way to the counter's corner, sqrt(2) (4 - x).
    EXPECT_NEAR(found->distance, 4 * std::sqrt(2.0) / (1 + std::sqrt(2.0)), 0.01);
    EXPECT_TRUE(InsideShape(ring, found->point));
    EXPECT_FALSE(InsideShape(ring, {10, 10}));
}

TEST(FarthestInsidePoint, KeepsAwayFromTheAvoidedPoint) {
    const std::vector<Contour> bar = Flat({Box(0, 0, 40, 4)});
    const auto found = FarthestInsidePoint(bar, 0.01, {20, 2}, 10);
    ASSERT_TRUE(found);
    // Outside the disc of radius 10 around (20, 2) the bar still offers depth 2, since it runs on
    // to x = 0 and x = 40.
    EXPECT_GE(Distance(found->point, {20, 2}), 10);
    EXPECT_NEAR(found->distance, 2, 0.01);
    // Nothing is left when the avoided disc covers the whole shape.
    EXPECT_FALSE(FarthestInsidePoint(bar, 0.01, {20, 2}, 30));
    // A radius of 30 covers the whole bar, whose farthest corner is about 20.1 from (20, 2), and
    // an empty contour list has no inside either, so both searches find nothing.
    EXPECT_FALSE(FarthestInsidePoint({}, 0.01));
}

TEST(FarthestInsidePoint, KeepsToTheMiddleOfAnEvenStroke) {
    // Every x from 1.5 to 10.5 is 1.5 deep in this 12 by 3 bar, so an expected x of 6 means the
    // search settles on the middle of the tie.
    const auto found = FarthestInsidePoint(Flat({Box(0, 8, 12, 11)}), 0.01);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->point.x, 6, 0.01);
    EXPECT_NEAR(found->point.y, 9.5, 0.01);
}

struct HoleCase {
    const char* name;
    GlyphPath path;  // in mm
    double pieceHeight;
    size_t holes;
    double radius;  // of each hole
};
void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

class Holes : public testing::TestWithParam<HoleCase> {};

TEST_P(Holes, LieWhollyInsideTheStrokeWithAMargin) {
    const HoleCase& c = GetParam();
    const std::vector<Contour> contours = Flat(c.path);
    const std::vector<OutlineCircle> holes = MountingHoles(contours, c.pieceHeight);
    ASSERT_EQ(holes.size(), c.holes);
    for (const OutlineCircle& h : holes) {
        EXPECT_NEAR(h.radius, c.radius, 0.02);
        // Each hole must lie inside the shape and keep at least its own diameter of stroke to the
        // nearest edge.
        EXPECT_TRUE(InsideShape(contours, h.centre));
        // as much stroke around the hole as the hole is wide
        EXPECT_GE(DistanceToContours(contours, h.centre), 2 * h.radius - 1e-9);
    }
    if (holes.size() == 2) {
        const Bounds ink = ContourBounds(contours);
        // Two holes must stand apart by at least 0.4 of the shape's height.
        EXPECT_GE(Distance(holes[0].centre, holes[1].centre), 0.4 * (ink.yMax - ink.yMin));
    }
}

// The radii follow the stroke. The full stop and the dash are 3 wide, so their middle is 1.5 deep
// and a 0.75 hole leaves exactly its diameter around it. The stem and the round ring, 4 wide, give
// 1.0, and the 6-wide broad ring gives 1.5. The 0.8-wide hairline could take at most 0.2, and it
// gets no hole.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Holes,
    testing::Values(HoleCase{"HairlineHasNone", {Box(5, 0, 5.8, 30)}, 32, 0, 0},
                    HoleCase{"FullStopHasOne", {Box(1, 0, 4, 3)}, 22, 1, 0.75},
                    HoleCase{"ShortDashHasOne", {Box(0, 8, 12, 11)}, 22, 1, 0.75},
                    HoleCase{"TallStemHasTwo", {Box(2, 0, 6, 30)}, 32, 2, 1.0},
                    HoleCase{"BroadRingHasTwoOfTheLargestSize", {Box(0, 0, 24, 32), Box(6, 6, 18, 26)}, 32, 2, 1.5},
                    HoleCase{"RoundRingHasTwo", {Round(15, 16, 15), Round(15, 16, 11)}, 32, 2, 1.0}),
    [](const testing::TestParamInfo<HoleCase>& info) { return info.param.name; });

// A small style in font units: capitals 700 high (an O a little higher), a
// comma down to -150, an apostrophe up to 750 and an accented capital up
// to 900.
const GlyphPath kH{Box(0, 0, 600, 700)};
const GlyphPath kO{Box(0, -10, 700, 710)};
const GlyphPath kComma{Box(0, -150, 100, 100)};
const GlyphPath kApostrophe{Box(0, 500, 100, 750)};
const GlyphPath kAGrave{Box(0, 0, 600, 900)};
const GlyphPath kNarrow{Box(50, 0, 150, 700)};

VerticalRange SmallStyle() {
    return StyleRange({{'H', PathBounds(kH)},
                       {'O', PathBounds(kO)},
                       {',', PathBounds(kComma)},
                       {'\'', PathBounds(kApostrophe)},
                       {192, PathBounds(kAGrave)}});
}

TEST(StyleRange, RunsFromTheLowestDescentToTheHighestCapital) {
    const VerticalRange r = SmallStyle();
    EXPECT_EQ(r.low, -150);
    // The top is the O's 710; the apostrophe at 750 and the glyph at 192 reaching 900 do not raise
    // it.
    EXPECT_EQ(r.top, 710);
    // Without descenders the range still starts at the baseline.
    EXPECT_EQ(StyleRange({{'H', PathBounds(GlyphPath{Box(0, 20, 600, 700)})}}).low, 0);
    // Without capitals the highest character sets the top.
    EXPECT_EQ(StyleRange({{'-', PathBounds(GlyphPath{Box(0, 200, 300, 300)})}}).top, 300);
}

TEST(ShapePiece, CapitalsFillTheHeightAndShareTheBaselineWithDescenders) {
    const VerticalRange r = SmallStyle();
    // The range spans 710 - (-150) = 860 units fitted into 22 mm, and base, about 3.84 mm, is the
    // baseline's height above the bottom of the piece.
    const double h = 22, scale = h / 860, base = 150 * scale;
    const Bounds capital = ContourBounds(ShapePiece(kO, r, 20, h).contours);
    const Bounds comma = ContourBounds(ShapePiece(kComma, r, 5, h).contours);
    const Bounds accented = ContourBounds(ShapePiece(kAGrave, r, 20, h).contours);
    const Bounds apostrophe = ContourBounds(ShapePiece(kApostrophe, r, 8, h).contours);
    EXPECT_NEAR(capital.yMin, base - 10 * scale, 1e-9);
    EXPECT_NEAR(capital.yMax, h, 1e-9);
    EXPECT_NEAR(comma.yMin, 0, 1e-9);
    EXPECT_NEAR(comma.yMax, base + 100 * scale, 1e-9);
    // What rises above the capitals is squeezed towards the baseline into the box.
    EXPECT_NEAR(accented.yMin, base, 1e-9);
    EXPECT_NEAR(accented.yMax, h, 1e-9);
    EXPECT_NEAR(apostrophe.yMax, h, 1e-9);
    // The apostrophe is scaled so that its top of 750 meets the height: its foot at 500 lands at
    // base + 18.16 x 2/3, about 15.95 mm.
    EXPECT_NEAR(apostrophe.yMin, base + (h - base) * 500 / 750, 1e-9);
}

struct WidthCase {
    const char* name;
    GlyphPath glyph;
    double advance;
    double inkWidth;
};
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class PieceWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(PieceWidth, IsCentredInTheAdvance) {
    const WidthCase& c = GetParam();
    const Piece piece = ShapePiece(c.glyph, SmallStyle(), c.advance, 22);
    // The width always equals the advance, and the ink has equal margins on both sides.
    EXPECT_EQ(piece.width, c.advance);
    EXPECT_EQ(piece.height, 22);
    const Bounds ink = ContourBounds(piece.contours);
    EXPECT_NEAR(ink.xMax - ink.xMin, c.inkWidth, 1e-9);
    EXPECT_NEAR(ink.xMin, c.advance - ink.xMax, 1e-9);
}

const double kScale = 22.0 / 860.0;  // mm per font unit of the small style
const double kMargin = 0.03 * 22;
// kMargin is 0.66 mm on each side. H's 600 units are 15.35 mm and widen to 20 - 1.32 = 18.68,
// within 1.5 times their width. The narrow glyph's 100 units are 2.56 mm and stop at 3.84 mm
// instead of filling the advance.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PieceWidth,
    testing::Values(
        // a little wider than the font draws it, to fill the advance
        WidthCase{"FillsTheAdvance", kH, 20, 20 - 2 * kMargin},
        // squeezed when the font's glyph is wider than the piece
        WidthCase{"SqueezedIntoANarrowAdvance", kH, 10, 10 - 2 * kMargin},
        // never stretched beyond half again its own proportions
        WidthCase{"NarrowGlyphIsNotBloated", kNarrow, 20, 100 * kScale * 1.5}),
    [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

TEST(ShapePiece, ARoundGlyphGetsItsHolesInsideTheStroke) {
    // A ring drawn in 700 font units, shaped into a 22 by 32 piece, keeps both contours and gets
    // two holes with the same clearance as in the Holes cases.
    const GlyphPath o{Round(350, 350, 350), Round(350, 350, 230)};
    const Piece piece = ShapePiece(o, SmallStyle(), 22, 32);
    EXPECT_EQ(piece.contours.size(), 2u);
    ASSERT_EQ(piece.holes.size(), 2u);
    for (const OutlineCircle& h : piece.holes) {
        EXPECT_TRUE(InsideShape(piece.contours, h.centre));
        EXPECT_GE(DistanceToContours(piece.contours, h.centre), 2 * h.radius - 1e-9);
    }
}

TEST(ShapePiece, AnEmptyGlyphIsABlankSpacer) {
    const Piece blank = ShapePiece({}, SmallStyle(), 18, 22);
    EXPECT_EQ(blank.width, 18);
    EXPECT_EQ(blank.height, 22);
    EXPECT_TRUE(blank.contours.empty());
    EXPECT_TRUE(blank.holes.empty());
    // A blank piece writes an outline without entities, and it reads back without ending early.
    const Outline read = ParseOutline(FormatOutline(PieceOutline(blank)));
    EXPECT_TRUE(read.entities.empty());
    EXPECT_FALSE(read.endedEarly);
}

TEST(PieceOutline, ReadsBackAsClosedContoursAndHoles) {
    const Piece piece = ShapePiece({Round(350, 350, 350), Round(350, 350, 230)}, SmallStyle(), 22, 32);
    const Outline read = ParseOutline(FormatOutline(PieceOutline(piece)));
    // Entities read back in order: the contours first, as closed polylines with their vertex
    // counts, then the holes as circles; the radius tolerance allows for the text form.
    ASSERT_EQ(read.entities.size(), piece.contours.size() + piece.holes.size());
    for (size_t i = 0; i < read.entities.size(); ++i) {
        const OutlineEntity& e = read.entities[i];
        if (i < piece.contours.size()) {
            ASSERT_EQ(e.kind, OutlineEntity::Kind::Polyline);
            EXPECT_EQ(e.polyline.vertices.size(), piece.contours[i].size());
            EXPECT_EQ(e.polyline.vertices.front(), e.polyline.vertices.back());
        } else {
            ASSERT_EQ(e.kind, OutlineEntity::Kind::Circle);
            EXPECT_NEAR(e.circle.radius, piece.holes[i - piece.contours.size()].radius, 1e-4);
        }
    }
}

std::string Hex(const std::string& text) {
    std::string out;
    // Turns each pair of hex digits into one byte and skips the space after it, three characters
    // per byte.
    for (size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(PiecePicture, FillsTheContoursInTenthsOfAMillimetreWithYDownward) {
    // A 10 by 20 mm piece with a box contour from (1, 1) to (9, 19) and one hole of radius 1 at
    // (5, 12).
    Piece piece{10, 20, {{{1, 1}, {9, 1}, {9, 19}, {1, 19}, {1, 1}}}, {{{5, 12}, 1}}};
    const std::string bytes = PiecePicture(piece);
    // the box 100 x 200 at 254 units per inch
    EXPECT_EQ(bytes.substr(6, 10), Hex("00 00 00 00 64 00 C8 00 FE 00 "));
    // one polygon of four points, the closing repeat dropped, y turned over
    const size_t polygon = bytes.find(Hex("0D 00 00 00 38 05 01 00 04 00 0A 00 BE 00 5A 00 BE 00 5A 00 0A 00 0A 00 0A 00 "));
    EXPECT_NE(polygon, std::string::npos);
    EXPECT_NE(bytes.find(Hex("04 00 00 00 06 01 01 00 ")), std::string::npos);  // alternate fill
    // the hole: bottom 90, right 60, top 70, left 40
    const size_t hole = bytes.find(Hex("07 00 00 00 18 04 5A 00 3C 00 46 00 28 00 "));
    EXPECT_NE(hole, std::string::npos);
    // The hole must come after the filled polygon.
    EXPECT_GT(hole, polygon);
}

TEST(PiecePicture, OfTheBlankDrawsNothing) {
    const std::string bytes = PiecePicture({18, 22, {}, {}});
    // both headers, window origin and extent, end of file
    EXPECT_EQ(bytes.size(), 22u + 18u + 10u + 10u + 6u);
    // Bytes 10 to 13 carry the piece's size, inside the range the previous test's box check
    // covers, here for 18 by 22 mm.
    EXPECT_EQ(bytes.substr(10, 4), Hex("B4 00 DC 00 "));
}

}  // namespace
}  // namespace vorna::democatalogue

// Shapes of the demo character pieces: a font glyph scaled into the box of
// its piece, flattened to straight segments, with mounting holes, and
// written as an outline and as a picture. Nothing here reads fonts: the
// glyph arrives as a path of line and curve segments in font units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outline.h"

namespace vorna::democatalogue {

// The largest distance, in mm, between a curve and the straight segments
// that stand for it.
constexpr double kChordTolerance = 0.05;

// One segment of a glyph contour, from the end of the previous one (or the
// contour's start) to `to`; curves use one or two control points.
struct PathSegment {
    enum class Kind { Line, Quadratic, Cubic } kind = Kind::Line;
    PointMM control1;
    PointMM control2;
    PointMM to;
};

// A closed contour of a glyph; it closes with a straight segment when the
// last segment does not end at the start.
struct PathContour {
    PointMM start;
    std::vector<PathSegment> segments;
};

// A glyph as the font draws it: contours in font units, y upward; filled
// by the even-odd rule.
using GlyphPath = std::vector<PathContour>;

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;
    void Add(PointMM p);
};

// The extent of the curves themselves (not of their control points).
Bounds PathBounds(const GlyphPath& path);

// x' = sx x + dx, y' = sy y + dy.
struct Scaling {
    double sx = 1, dx = 0, sy = 1, dy = 0;
    PointMM Apply(PointMM p) const { return {sx * p.x + dx, sy * p.y + dy}; }
};

// Append the vertices that follow p0 on the flattened curve, the end point
// last; no point of the curve lies farther than `tolerance` from them.
void FlattenQuadratic(PointMM p0, PointMM p1, PointMM p2, double tolerance, std::vector<PointMM>& out);
void FlattenCubic(PointMM p0, PointMM p1, PointMM p2, PointMM p3, double tolerance, std::vector<PointMM>& out);

// A closed polyline: its last vertex repeats the first.
using Contour = std::vector<PointMM>;

// Scales every contour and flattens its curves (after scaling, so that the
// tolerance holds in the scaled units). Contours that enclose nothing are
// left out.
std::vector<Contour> FlattenPath(const GlyphPath& path, const Scaling& scaling, double tolerance);

Bounds ContourBounds(const std::vector<Contour>& contours);
// Even-odd rule: a point inside a counter is outside the shape.
bool InsideShape(const std::vector<Contour>& contours, PointMM p);
double DistanceToContours(const std::vector<Contour>& contours, PointMM p);

struct Clearance {
    PointMM point;
    double distance = 0;  // from the point to the nearest contour
};

// The point inside the shape that lies farthest from every contour, found
// to within `precision`; points nearer than `keepAway` to `avoid` are not
// taken. Nothing when the shape has no inside point that may be taken.
std::optional<Clearance> FarthestInsidePoint(const std::vector<Contour>& contours, double precision,
                                             PointMM avoid = {}, double keepAway = 0);

// Mounting holes of a piece: one at the point of the stroke farthest from
// its edges, radius half that clearance and at most 1.5 mm, none when the
// stroke is too thin for a 0.5 mm radius; on a piece whose shape is at least
// 0.6 of its height tall, a second one well away from the first when the
// stroke has room for it there.
std::vector<OutlineCircle> MountingHoles(const std::vector<Contour>& contours, double pieceHeight);

// The ink of one character of a style in font units.
struct CharacterInk {
    unsigned char code = 0;
    Bounds bounds;
};

// The font-unit range that a style maps onto the height of its pieces: from
// the lowest descent of all its characters (the baseline at the least) to
// the top of its highest capital A to Z, so that capitals fill the height
// and all characters share one baseline.
struct VerticalRange {
    double low = 0;
    double top = 0;
};
VerticalRange StyleRange(const std::vector<CharacterInk>& characters);

// A character piece in mm, x to the right, y upward, from the bottom-left
// corner of its box (width the advance, height the piece's height).
struct Piece {
    double width = 0;
    double height = 0;
    std::vector<Contour> contours;
    std::vector<OutlineCircle> holes;
};

// Scales a glyph into its piece: vertically by the style's range onto
// 0..height (a glyph reaching above the range, such as a capital with an
// accent, is squeezed towards the baseline to fit); horizontally to fill the
// advance less a small margin on each side, centred, but never stretched
// more than half again beyond the font's own proportions. An empty glyph
// gives a piece with nothing in it (the blank).
Piece ShapePiece(const GlyphPath& glyph, const VerticalRange& range, double advance, double height);

// The outline file of a piece: one closed polyline per contour, one circle
// per hole.
Outline PieceOutline(const Piece& piece);

// The picture of a piece in tenths of a millimetre: the contours filled
// black as one poly-polygon under the alternate rule, the holes as white
// ellipses, y turned downward.
std::string PiecePicture(const Piece& piece);

}  // namespace vorna::democatalogue

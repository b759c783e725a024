// Character pictures (.WMF): Windows metafiles that the preview stretches
// into each character's box. Only the vector part of the format is read:
// window origin and extent, pens, solid and hollow brushes, the fill mode,
// lines, polylines, polygons, ellipses and rectangles.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "text.h"

namespace vorna {

// A point in the picture's own logical units.
struct LogicalPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LogicalPoint&) const = default;
};

// The window of logical units that is stretched onto the target box: its
// origin goes to the box's top-left corner and origin + extent to its
// bottom-right corner. A negative extent flips that axis.
struct PictureFrame {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool operator==(const PictureFrame&) const = default;
};

struct PicturePen {
    Rgb color;
    int width = 0;  // logical units; 0 is the thinnest line of the device
    bool visible = true;
    bool operator==(const PicturePen&) const = default;
};

struct PictureBrush {
    Rgb color;
    bool visible = false;
    bool operator==(const PictureBrush&) const = default;
};

// One step of the drawing, in metafile order. Pens and brushes are already
// resolved through the metafile's object table.
struct PictureOp {
    enum class Kind {
        Pen,        // pen
        Brush,      // brush
        Line,       // points[0] to points[1]: a line from the current position
        Polyline,   // points
        Polygons,   // polygons, filled with the fill rule `winding`
        Ellipse,    // inscribed in the box with corners points[0], points[1]
        Rectangle,  // corners points[0], points[1]
    } kind = Kind::Line;
    PicturePen pen;
    PictureBrush brush;
    std::vector<LogicalPoint> points;
    std::vector<std::vector<LogicalPoint>> polygons;
    bool winding = false;
};

struct Picture {
    // Whether the file began with the placeable header; its bounding box
    // (origin and size) and logical units per inch.
    bool placeable = false;
    PictureFrame bounds;
    int unitsPerInch = 0;
    // The window every drawing step is mapped from: the last window origin
    // and extent set before the first drawing step. A placeable picture
    // starts with its bounding box as the window.
    PictureFrame frame;
    std::vector<PictureOp> ops;
};

// A picture of a piece takes a few hundred KB at most.
constexpr size_t kPictureFileLimit = 16 * 1024 * 1024;

// Reads a picture. False, with the reason in `error` (UTF-8, naming the
// file), when the file is missing or unreadable, is not a metafile, is
// damaged, or draws something that cannot be shown: text, bitmaps, arcs,
// pies, chords, rounded rectangles, regions, flood fills, single pixels,
// fills with hatched or pattern brushes, or a window that changes between
// drawing steps. `picture` is left as it was when false is returned.
bool ReadPicture(const std::filesystem::path& file, Picture& picture, Utf8Text& error);
bool ParsePicture(const std::string& bytes, Picture& picture, Utf8Text& error);

// Stretches the picture's frame onto the device box (left, top)-(right,
// bottom) and draws it: first a black pen of the thinnest width and no
// brush, then the picture's own pens (widths scaled like x) and brushes as
// it selects them. The canvas keeps the last pen and brush the picture set.
void DrawPicture(const Picture& picture, Canvas& canvas, int left, int top, int right, int bottom);

}  // namespace vorna

// Writes Windows metafile pictures (.WMF): the placeable form that the
// preview stretches into a character's box. Only the vector records the
// program needs are offered: window origin and extent, fill mode, pens and
// brushes, polygons, polylines, ellipses, rectangles and lines.
//
//   PictureWriter w({0, 0, 480, 520}, 254);   // 48 x 52 mm in 0.1 mm units
//   w.SetWindowOrg(0, 0);
//   w.SetWindowExt(480, 520);
//   const uint16_t brush = w.CreateSolidBrush({0, 0, 0});
//   w.SelectObject(brush);
//   w.Polygon({{10, 10}, {100, 10}, {50, 200}});
//   WriteFileAtomically(file, w.Bytes());
//
// Coordinates are logical units, x to the right and y downward; every
// coordinate must fit a signed 16-bit number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

struct PicturePoint {
    int x = 0;
    int y = 0;
    bool operator==(const PicturePoint&) const = default;
};

struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct PictureColour {
    uint8_t r = 0, g = 0, b = 0;
};

enum class PolyFillMode : uint16_t { Alternate = 1, Winding = 2 };
enum class PenStyle : uint16_t { Solid = 0, Null = 5 };

class PictureWriter {
public:
    // `bounds` is the picture's box in logical units, `unitsPerInch` the
    // size of a logical unit (254 for tenths of a millimetre).
    PictureWriter(PictureRect bounds, uint16_t unitsPerInch);

    void SetWindowOrg(int x, int y);
    void SetWindowExt(int width, int height);
    void SetPolyFillMode(PolyFillMode mode);

    // Graphics objects take the lowest free slot of the picture's object
    // table; the returned slot is what SelectObject and DeleteObject take.
    uint16_t CreatePen(PenStyle style, int width, PictureColour colour);
    uint16_t CreateSolidBrush(PictureColour colour);
    uint16_t CreateNullBrush();
    void SelectObject(uint16_t slot);
    void DeleteObject(uint16_t slot);  // frees the slot for the next object

    // A closed polygon filled with the brush and outlined with the pen.
    void Polygon(const std::vector<PicturePoint>& points);
    // Several polygons filled together under the fill mode, so that the
    // inner ones of the alternate mode become holes.
    void PolyPolygon(const std::vector<std::vector<PicturePoint>>& polygons);
    void Polyline(const std::vector<PicturePoint>& points);
    void Ellipse(PictureRect box);
    void Rectangle(PictureRect box);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

    // The whole file: placeable header, metafile header, the records so far
    // and the end-of-file record. The writer can go on after it.
    std::string Bytes() const;

private:
    void Record(uint16_t function, const std::vector<uint16_t>& params);
    uint16_t TakeSlot();
    uint16_t CheckedSlot(uint16_t slot) const;

    PictureRect bounds_;
    uint16_t unitsPerInch_;
    std::string records_;
    uint32_t words_ = 0;      // size of the records so far, in 16-bit words
    uint32_t maxRecord_ = 3;  // the end-of-file record has 3 words
    std::vector<bool> slots_;  // object table: true while a slot is taken
};

}  // namespace vorna

/*
 * Builds a placeable Windows metafile in memory. Each drawing or object call becomes one record
 * appended to `records_`: a 32-bit size in words, the function word and its parameter words, all
 * little-endian. While recording, the writer keeps the total record words, the largest record and
 * a slot table of live objects. Bytes() then writes both headers from those counts around the
 * records, followed by the end-of-file record. Coordinates that do not fit 16 bits throw
 * std::out_of_range, and unknown slots throw std::logic_error.
 */
#include "picturewriter.h"

#include <limits>
#include <stdexcept>

namespace vorna {

namespace {

// Record functions of the metafile format.
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kEllipse = 0x0418;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kPolyPolygon = 0x0538;

constexpr uint16_t kBrushSolid = 0;
constexpr uint16_t kBrushNull = 1;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The metafile header is 18 bytes, which is 9 words; it gives its own size and is counted in the
// file size.
constexpr uint16_t kHeaderWords = 9;

// Only -32768..32767 pass, and the result is the two's-complement word, so -1 becomes 0xFFFF.
uint16_t Coord(int v) {
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw std::out_of_range("picture coordinate " + std::to_string(v) + " does not fit 16 bits");
    return static_cast<uint16_t>(static_cast<int16_t>(v));
}

// Low byte first, so 0x020B is written as 0x0B then 0x02.
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Low word first, and each word is low byte first.
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A colour reference: red, green, blue and a zero byte, as two words.
void PutColour(std::vector<uint16_t>& params, PictureColour c) {
    // For r=0x12, g=0x34, b=0x56 the words are 0x3412 and 0x0056, so the fourth byte is zero.
    params.push_back(static_cast<uint16_t>(c.r | (c.g << 8)));
    params.push_back(c.b);
}

void PutPoints(std::vector<uint16_t>& params, const std::vector<PicturePoint>& points) {
    for (const PicturePoint& p : points) {
        params.push_back(Coord(p.x));
        params.push_back(Coord(p.y));
    }
}

// A count above 32767 throws.
uint16_t PointCount(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        throw std::out_of_range("too many points for one picture record");
    return static_cast<uint16_t>(n);
}

// Rectangles of the drawing records stand bottom, right, top, left.
std::vector<uint16_t> BoxParams(PictureRect box) {
    // For the box {left 1, top 2, right 3, bottom 4} the words are 4, 3, 2, 1.
    return {Coord(box.bottom), Coord(box.right), Coord(box.top), Coord(box.left)};
}

}  // namespace

PictureWriter::PictureWriter(PictureRect bounds, uint16_t unitsPerInch)
    : bounds_(bounds), unitsPerInch_(unitsPerInch) {
    // These checks only validate the bounds, so bounds that cannot be written throw here and not
    // later in Bytes().
    Coord(bounds.left);
    Coord(bounds.top);
    Coord(bounds.right);
    Coord(bounds.bottom);
}

void PictureWriter::Record(uint16_t function, const std::vector<uint16_t>& params) {
    // Three header words (two for the size, one for the function) plus the parameters; a
    // three-point Polygon has 1 + 6 parameters, so its size is 10.
    const uint32_t size = 3 + static_cast<uint32_t>(params.size());
    Put32(records_, size);
    Put16(records_, function);
    for (uint16_t p : params) Put16(records_, p);
    words_ += size;
    if (size > maxRecord_) maxRecord_ = size;
}

// The record takes y before x.
void PictureWriter::SetWindowOrg(int x, int y) { Record(kSetWindowOrg, {Coord(y), Coord(x)}); }

void PictureWriter::SetWindowExt(int width, int height) {
    Record(kSetWindowExt, {Coord(height), Coord(width)});
}

void PictureWriter::SetPolyFillMode(PolyFillMode mode) {
    Record(kSetPolyFillMode, {static_cast<uint16_t>(mode)});
}

// Reuses the lowest freed slot, else appends one. With slots {taken, free, taken} it returns 1.
uint16_t PictureWriter::TakeSlot() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = true;
            return static_cast<uint16_t>(i);
        }
    }
    slots_.push_back(true);
    return static_cast<uint16_t>(slots_.size() - 1);
}

uint16_t PictureWriter::CheckedSlot(uint16_t slot) const {
    // Throws for a slot that was never taken or is already deleted.
    if (slot >= slots_.size() || !slots_[slot])
        throw std::logic_error("picture object " + std::to_string(slot) + " does not exist");
    return slot;
}

uint16_t PictureWriter::CreatePen(PenStyle style, int width, PictureColour colour) {
    // Style, then width as x and 0 as y, then the colour.
    std::vector<uint16_t> params{static_cast<uint16_t>(style), Coord(width), 0};
    PutColour(params, colour);
    Record(kCreatePenIndirect, params);
    return TakeSlot();
}

uint16_t PictureWriter::CreateSolidBrush(PictureColour colour) {
    std::vector<uint16_t> params{kBrushSolid};
    PutColour(params, colour);
    params.push_back(0);  // hatch, unused for a solid brush
    Record(kCreateBrushIndirect, params);
    return TakeSlot();
}

uint16_t PictureWriter::CreateNullBrush() {
    Record(kCreateBrushIndirect, {kBrushNull, 0, 0, 0});
    return TakeSlot();
}

void PictureWriter::SelectObject(uint16_t slot) { Record(kSelectObject, {CheckedSlot(slot)}); }

void PictureWriter::DeleteObject(uint16_t slot) {
    // The slot is checked and recorded before it is freed, so deleting the same slot twice throws.
    Record(kDeleteObject, {CheckedSlot(slot)});
    slots_[slot] = false;
}

void PictureWriter::Polygon(const std::vector<PicturePoint>& points) {
    std::vector<uint16_t> params{PointCount(points.size())};
    PutPoints(params, points);
    Record(kPolygon, params);
}

void PictureWriter::PolyPolygon(const std::vector<std::vector<PicturePoint>>& polygons) {
    // The polygon count is one word, so the limit is 65535.
    if (polygons.size() > std::numeric_limits<uint16_t>::max())
        throw std::out_of_range("too many polygons for one picture record");
    std::vector<uint16_t> params{static_cast<uint16_t>(polygons.size())};
    // Every point count comes first, then every polygon's points in the same order.
    for (const auto& polygon : polygons) params.push_back(PointCount(polygon.size()));
    for (const auto& polygon : polygons) PutPoints(params, polygon);
    Record(kPolyPolygon, params);
}

void PictureWriter::Polyline(const std::vector<PicturePoint>& points) {
    std::vector<uint16_t> params{PointCount(points.size())};
    PutPoints(params, points);
    Record(kPolyline, params);
}

void PictureWriter::Ellipse(PictureRect box) { Record(kEllipse, BoxParams(box)); }

void PictureWriter::Rectangle(PictureRect box) { Record(kRectangle, BoxParams(box)); }

void PictureWriter::MoveTo(int x, int y) { Record(kMoveTo, {Coord(y), Coord(x)}); }

void PictureWriter::LineTo(int x, int y) { Record(kLineTo, {Coord(y), Coord(x)}); }

std::string PictureWriter::Bytes() const {
    std::string out;
    // 22 bytes of placeable header, 18 of metafile header and 6 of end-of-file record.
    out.reserve(22 + 18 + records_.size() + 6);

    // Placeable header; its checksum is the XOR of the ten words before it.
    Put32(out, kPlaceableKey);
    Put16(out, 0);  // handle, always 0 on disk
    Put16(out, Coord(bounds_.left));
    Put16(out, Coord(bounds_.top));
    Put16(out, Coord(bounds_.right));
    Put16(out, Coord(bounds_.bottom));
    Put16(out, unitsPerInch_);
    Put32(out, 0);
    uint16_t checksum = 0;
    // The ten words are the key (two words), the handle, the four bounds, the units and the two
    // reserved words.
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(static_cast<unsigned char>(out[i]) |
                                          (static_cast<unsigned char>(out[i + 1]) << 8));
    Put16(out, checksum);

    // Metafile header. Its size counts itself, the records and the
    // end-of-file record; the object count is the size of the object table.
    Put16(out, 1);  // a memory metafile, as written to disk
    Put16(out, kHeaderWords);
    Put16(out, 0x0300);
    // For example, one 10-word Polygon gives 9 + 10 + 3 = 22 words.
    Put32(out, kHeaderWords + words_ + 3);
    // Freed slots still count, because the table keeps its largest size.
    Put16(out, static_cast<uint16_t>(slots_.size()));
    Put32(out, maxRecord_);
    Put16(out, 0);

    out += records_;
    // The end-of-file record has no parameters, so its size is 3.
    Put32(out, 3);
    Put16(out, kEof);
    return out;
}

}  // namespace vorna

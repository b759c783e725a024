/*
 * Parses the bytes of a Windows metafile into a Picture, a list of drawing steps in logical units
 * with one frame, and then draws that Picture scaled into a device rectangle on a Canvas. Parser
 * reads an optional placeable header, the metafile header and then each record in order until the
 * end record. While it reads, it keeps the device-context state (pen, brush, fill mode, window,
 * position), a stack of saved states and an object table whose size the header fixes. The window
 * in effect at the first drawing step becomes the frame, and every later step must see that same
 * window. Pen and brush steps are added only when they differ from the last ones added, and
 * DrawPicture replays the steps through Mapping, which maps the frame onto the rectangle.
 */
#include "picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files.h"
#include "numbers.h"

namespace vorna {

namespace {

// Compared with the first four bytes, read little-endian, to detect the optional placeable header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Headers XORs the first ten 16-bit words of the placeable header (bytes 0 to 19) and compares the
// result with the word at byte 20, so the header needs 22 bytes.
constexpr size_t kPlaceableSize = 22;
// 18 bytes is 9 words, and Headers rejects a metafile header whose own size word is not 9.
constexpr size_t kHeaderSize = 18;

// Record functions.
enum : uint16_t {
    // Records reads the function word at byte 4 of every record, and kEof stops the loop through
    // Finish.
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kOffsetWindowOrg = 0x020F,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kPolyPolygon = 0x0538,
    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    // Objects that take a slot of the table but are never drawn with here.
    kCreateFontIndirect = 0x02FB,
    kCreatePalette = 0x00F7,
    kCreateRegion = 0x06FF,
    // The two pattern brushes become brushes marked not drawable, so the parse fails only if a
    // filled step is drawn while one of them is selected.
    kCreatePatternBrush = 0x01F9,
    kDibCreatePatternBrush = 0x0142,
};

// Records that put something on the page that a canvas cannot draw.
struct Unsupported {
    uint16_t function;
    const char* what;
};
constexpr Unsupported kUnsupported[] = {
    {0x0521, "text"},
    {0x0A32, "text"},
    {0x062F, "text"},
    {0x0817, "an arc"},
    {0x081A, "a pie"},
    {0x0830, "a chord"},
    {0x061C, "a rounded rectangle"},
    {0x041F, "a single pixel"},
    {0x0419, "a flood fill"},
    {0x0548, "a flood fill"},
    {0x0228, "a region"},
    {0x0429, "a region"},
    {0x012A, "a region"},
    {0x012B, "a region"},
    {0x061D, "a pattern block"},
    {0x0922, "a bitmap"},
    {0x0B23, "a bitmap"},
    {0x0940, "a bitmap"},
    {0x0B41, "a bitmap"},
    {0x0D33, "a bitmap"},
    {0x0F43, "a bitmap"},
};

// Compared with parameter words: the fill mode word, the low four bits of a pen's style and a
// brush's style. A fill mode that matches neither value leaves the mode as it was.
constexpr int kAlternate = 1;
constexpr int kWinding = 2;
constexpr int kPenNull = 5;
constexpr int kBrushSolid = 0;
constexpr int kBrushNull = 1;

// Formats a word as "0x" and four upper-case digits, such as 0x020B, for error messages only.
std::string Hex(uint16_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    return s;
}

// Window values that repeated offsets and scalings cannot push out of range.
int Bounded(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

// Little-endian reads with no bounds check: callers make sure that bytes at to at+1 (at+3 for
// U32At) lie inside d.
uint16_t U16At(std::string_view d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8));
}

uint32_t U32At(std::string_view d, size_t at) {
    return static_cast<uint32_t>(U16At(d, at)) | (static_cast<uint32_t>(U16At(d, at + 2)) << 16);
}

// The parameter words of one record. Reading past them gives 0; the record
// handlers check the count first.
class Params {
public:
    // words holds the bytes of a record after its 6 bytes of size and function.
    explicit Params(std::string_view words) : words_(words) {}
    // A trailing odd byte is not counted as a word.
    size_t Count() const { return words_.size() / 2; }
    uint16_t U(size_t i) const { return i < Count() ? U16At(words_, 2 * i) : 0; }
    // Reinterprets the word as signed, so 0xFFFF gives -1.
    int S(size_t i) const { return static_cast<int16_t>(U(i)); }
    // A COLORREF: red, green, blue and a flag byte that is not used.
    Rgb Color(size_t i) const {
        // Word i holds red in its low byte and green in its high byte, and word i+1 holds blue in
        // its low byte: words 0x3412 and 0x0056 give red 0x12, green 0x34 and blue 0x56.
        const uint16_t rg = U(i), b = U(i + 1);
        return Rgb{static_cast<uint8_t>(rg & 0xFF), static_cast<uint8_t>(rg >> 8), static_cast<uint8_t>(b & 0xFF)};
    }

private:
    std::string_view words_;
};

struct Brush {
    PictureBrush brush;
    bool drawable = true;  // false for hatched and pattern brushes
};

// One slot of the object table. Empty marks a free slot that Create fills and that selecting or
// deleting rejects.
struct Object {
    enum class Kind { Empty, Pen, Brush, Other } kind = Kind::Empty;
    PicturePen pen;
    Brush brush;
};

// extentKnown is set by a placeable header or SETWINDOWEXT. Equality compares origin, extent and
// the flag, and Draw uses it to detect a window change after the frame is fixed.
struct Window {
    LogicalPoint origin;
    LogicalPoint extent;
    bool extentKnown = false;
    bool operator==(const Window&) const = default;
};

// What SAVEDC keeps and RESTOREDC brings back.
struct DcState {
    PicturePen pen;
    // Until a brush is selected, the default brush counts as drawable.
    Brush brush{PictureBrush{}, true};
    bool winding = false;
    Window window;
    LogicalPoint position;
};

class Parser {
public:
    explicit Parser(std::string_view data) : data_(data) {}

    // On failure, out is left untouched and error receives the reason.
    bool Run(Picture& out, std::string& error) {
        if (!Headers() || !Records()) {
            error = error_;
            return false;
        }
        out = std::move(picture_);
        return true;
    }

private:
    bool Fail(std::string reason) {
        error_ = std::move(reason);
        return false;
    }

    bool FailAt(size_t at, const std::string& reason) {
        return Fail(reason + " (record at byte " + std::to_string(at) + ")");
    }

    // A placeable header also sets the window, so a file without SETWINDOWEXT still has a frame:
    // left 0, top 0, right 1000 and bottom 500 give origin (0,0) and extent (1000,500).
    bool Headers() {
        if (data_.empty()) return Fail("the file is empty");
        size_t at = 0;
        if (data_.size() >= 4 && U32At(data_, 0) == kPlaceableKey) {
            if (data_.size() < kPlaceableSize) return Fail("the placeable header is truncated");
            uint16_t sum = 0;
            for (size_t i = 0; i < 10; ++i) sum ^= U16At(data_, 2 * i);
            if (sum != U16At(data_, 20)) return Fail("the placeable header's checksum does not match");
            // The bounds are four signed words at bytes 6 to 13, and the extent is right minus
            // left and bottom minus top.
            const int left = static_cast<int16_t>(U16At(data_, 6));
            const int top = static_cast<int16_t>(U16At(data_, 8));
            const int right = static_cast<int16_t>(U16At(data_, 10));
            const int bottom = static_cast<int16_t>(U16At(data_, 12));
            picture_.placeable = true;
            picture_.bounds = PictureFrame{left, top, right - left, bottom - top};
            picture_.unitsPerInch = U16At(data_, 14);
            state_.window = Window{{left, top}, {right - left, bottom - top}, true};
            at = kPlaceableSize;
        }
        // at is 0 or 22 here, and a placeable file already has at least 22 bytes, so the
        // subtraction cannot wrap.
        if (data_.size() - at < 4) {
            return Fail(picture_.placeable ? "the metafile header is truncated"
                                           : "the file is too short to be a Windows metafile");
        }
        const uint16_t type = U16At(data_, at), headerWords = U16At(data_, at + 2);
        // The type word must be 1 or 2, and the header's size word must be 9.
        if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2) {
            return Fail(picture_.placeable ? "the metafile header is damaged" : "not a Windows metafile");
        }
        if (data_.size() - at < kHeaderSize) return Fail("the metafile header is truncated");
        const uint16_t version = U16At(data_, at + 4);
        if (version != 0x0100 && version != 0x0300) {
            return Fail("unknown metafile version " + Hex(version));
        }
        // The object count at header byte 10 sizes the table, and Create fails once every slot
        // holds an object.
        objects_.assign(U16At(data_, at + 10), Object{});
        // Records start right after the 18-byte header, since any other header size was rejected
        // above.
        offset_ = at + kHeaderSize;
        return true;
    }

    // Each record starts with its size in words, which includes the 6 bytes of size and function,
    // so 3 is the smallest size. A size of 5 spans 10 bytes and leaves 2 parameter words. offset_
    // moves past the record before it is handled, and the size is widened to 64 bits before it is
    // doubled.
    bool Records() {
        while (true) {
            const size_t at = offset_;
            const size_t left = data_.size() - at;
            // The last record ended exactly at the end of the file, without an end record.
            if (left == 0) return Fail("the file ends without its end record");
            if (left < 6) return FailAt(at, "the file ends in the middle of a record");
            const uint32_t words = U32At(data_, at);
            const uint16_t function = U16At(data_, at + 4);
            if (words < 3) return FailAt(at, "record size " + std::to_string(words) + " is too small");
            if (static_cast<uint64_t>(words) * 2 > left) {
                return FailAt(at, "record size " + std::to_string(words) + " runs past the end of the file");
            }
            offset_ = at + static_cast<size_t>(words) * 2;
            // Bytes after the end record are ignored.
            if (function == kEof) return Finish(at);
            if (!Record(at, function, Params(data_.substr(at + 6, (static_cast<size_t>(words) - 3) * 2)))) {
                return false;
            }
        }
    }

    // A picture that draws nothing still needs a frame.
    bool Finish(size_t at) { return frozen_ || Freeze(at); }

    bool TooShort(size_t at, uint16_t function) {
        return FailAt(at, "record " + Hex(function) + " is too short for its parameters");
    }

    // Returns false with error_ set when a record cannot be shown or its parameters do not fit.
    // Any function that no case handles is accepted.
    bool Record(size_t at, uint16_t function, const Params& p) {
        for (const Unsupported& u : kUnsupported) {
            if (u.function == function) {
                return FailAt(at, std::string("the picture draws ") + u.what + ", which cannot be shown");
            }
        }
        switch (function) {
            case kSetWindowOrg:
                if (p.Count() < 2) return TooShort(at, function);
                // These records store y before x, so S(1) is x and S(0) is y.
                state_.window.origin = {p.S(1), p.S(0)};
                return true;
            case kSetWindowExt:
                if (p.Count() < 2) return TooShort(at, function);
                state_.window.extent = {p.S(1), p.S(0)};
                state_.window.extentKnown = true;
                return true;
            case kOffsetWindowOrg:
                if (p.Count() < 2) return TooShort(at, function);
                // Offsets add up through Bounded, so repeated records keep the origin within plus
                // or minus 2^30.
                state_.window.origin.x = Bounded(int64_t{state_.window.origin.x} + p.S(1));
                state_.window.origin.y = Bounded(int64_t{state_.window.origin.y} + p.S(0));
                return true;
            case kScaleWindowExt:
                if (p.Count() < 4) return TooShort(at, function);
                // Like GDI, a zero divisor leaves the extent as it was.
                if (state_.window.extentKnown && p.S(0) != 0 && p.S(2) != 0) {
                    // The words are y divisor, y multiplier, x divisor and x multiplier. An x
                    // extent of 1000 with S(3)=3 and S(2)=2 becomes 1500, with integer division
                    // that truncates toward zero. Scaling does nothing until an extent is known.
                    state_.window.extent.x = Bounded(int64_t{state_.window.extent.x} * p.S(3) / p.S(2));
                    state_.window.extent.y = Bounded(int64_t{state_.window.extent.y} * p.S(1) / p.S(0));
                }
                return true;
            case kSetPolyFillMode:
                if (p.Count() < 1) return TooShort(at, function);
                if (p.U(0) == kAlternate) state_.winding = false;
                if (p.U(0) == kWinding) state_.winding = true;
                return true;
            case kSaveDc:
                // Copies the whole state, and the depth of saves has no limit.
                saved_.push_back(state_);
                return true;
            case kRestoreDc:
                if (p.Count() < 1) return TooShort(at, function);
                Restore(p.S(0));
                return true;
            case kCreatePenIndirect: {
                if (p.Count() < 5) return TooShort(at, function);
                Object o;
                o.kind = Object::Kind::Pen;
                // The width is word 1 made positive, the colour starts at word 3, and the pen is
                // invisible when the low four bits of its style match kPenNull.
                o.pen = PicturePen{p.Color(3), std::abs(p.S(1)), (p.U(0) & 0x0F) != kPenNull};
                return Create(at, o);
            }
            case kCreateBrushIndirect: {
                if (p.Count() < 3) return TooShort(at, function);
                Object o;
                o.kind = Object::Kind::Brush;
                const uint16_t style = p.U(0);
                // A solid brush is visible and drawable. A null brush is drawable but invisible,
                // with its colour zeroed so every null brush compares equal in Draw. Any other
                // style keeps its colour but is not drawable.
                o.brush = Brush{PictureBrush{p.Color(1), style == kBrushSolid},
                                style == kBrushSolid || style == kBrushNull};
                if (style == kBrushNull) o.brush.brush.color = Rgb{};
                return Create(at, o);
            }
            case kCreatePatternBrush:
            case kDibCreatePatternBrush: {
                // No parameters are checked, because only the slot matters.
                Object o;
                o.kind = Object::Kind::Brush;
                o.brush = Brush{PictureBrush{}, false};
                return Create(at, o);
            }
            case kCreateFontIndirect:
            case kCreatePalette:
            case kCreateRegion: {
                Object o;
                o.kind = Object::Kind::Other;
                return Create(at, o);
            }
            case kSelectObject: {
                if (p.Count() < 1) return TooShort(at, function);
                const uint16_t index = p.U(0);
                // The index must name a filled slot. Selecting a font, palette or region changes
                // neither the pen nor the brush.
                if (index >= objects_.size() || objects_[index].kind == Object::Kind::Empty) {
                    return FailAt(at, "selects object " + std::to_string(index) + ", which does not exist");
                }
                const Object& o = objects_[index];
                if (o.kind == Object::Kind::Pen) state_.pen = o.pen;
                if (o.kind == Object::Kind::Brush) state_.brush = o.brush;
                // Fonts only matter to text, and a selected region only clips.
                return true;
            }
            case kDeleteObject: {
                if (p.Count() < 1) return TooShort(at, function);
                const uint16_t index = p.U(0);
                if (index >= objects_.size() || objects_[index].kind == Object::Kind::Empty) {
                    return FailAt(at, "deletes object " + std::to_string(index) + ", which does not exist");
                }
                // What is selected stays in use until something else is selected.
                objects_[index] = Object{};
                return true;
            }
            case kMoveTo:
                if (p.Count() < 2) return TooShort(at, function);
                state_.position = {p.S(1), p.S(0)};
                return true;
            case kLineTo: {
                if (p.Count() < 2) return TooShort(at, function);
                PictureOp op;
                op.kind = PictureOp::Kind::Line;
                // The line starts at the current position, which then moves to the line's end.
                op.points = {state_.position, LogicalPoint{p.S(1), p.S(0)}};
                state_.position = op.points[1];
                return Draw(at, std::move(op), false);
            }
            case kPolyline:
            case kPolygon: {
                if (p.Count() < 1) return TooShort(at, function);
                // The count is signed, and n points take 1+2n words in x, y order: three points
                // need 7 words. A negative count is rejected.
                const int n = p.S(0);
                if (n < 0 || static_cast<size_t>(1 + 2 * n) > p.Count()) {
                    return FailAt(at, "the point count " + std::to_string(n) + " does not fit its record");
                }
                std::vector<LogicalPoint> points;
                points.reserve(n);
                for (int i = 0; i < n; ++i) points.push_back({p.S(1 + 2 * i), p.S(2 + 2 * i)});
                PictureOp op;
                if (function == kPolyline) {
                    op.kind = PictureOp::Kind::Polyline;
                    op.points = std::move(points);
                    return Draw(at, std::move(op), false);
                }
                op.kind = PictureOp::Kind::Polygons;
                op.polygons.push_back(std::move(points));
                op.winding = state_.winding;
                return Draw(at, std::move(op), true);
            }
            case kPolyPolygon: {
                if (p.Count() < 1) return TooShort(at, function);
                // Word 0 is the polygon count n, the next n words are the point counts, and all
                // points follow. Two polygons of 3 and 4 points need 1+2+14 = 17 words.
                const size_t n = p.U(0);
                if (1 + n > p.Count()) {
                    return FailAt(at, "the polygon count " + std::to_string(n) + " does not fit its record");
                }
                size_t total = 0;
                for (size_t i = 0; i < n; ++i) total += p.U(1 + i);
                if (1 + n + 2 * total > p.Count()) {
                    return FailAt(at, "the point counts of the polygons do not fit their record");
                }
                PictureOp op;
                op.kind = PictureOp::Kind::Polygons;
                op.winding = state_.winding;
                size_t w = 1 + n;
                for (size_t i = 0; i < n; ++i) {
                    // w walks through the points in order, from the word after the last point
                    // count.
                    std::vector<LogicalPoint> points(p.U(1 + i));
                    for (LogicalPoint& pt : points) {
                        pt = {p.S(w), p.S(w + 1)};
                        w += 2;
                    }
                    op.polygons.push_back(std::move(points));
                }
                return Draw(at, std::move(op), true);
            }
            case kEllipse:
            case kRectangle: {
                if (p.Count() < 4) return TooShort(at, function);
                PictureOp op;
                op.kind = function == kEllipse ? PictureOp::Kind::Ellipse : PictureOp::Kind::Rectangle;
                // The words are bottom, right, top and left, so the points are (left, top) and
                // (right, bottom).
                op.points = {{p.S(3), p.S(2)}, {p.S(1), p.S(0)}};
                return Draw(at, std::move(op), true);
            }
            default:
                // Mapping modes, viewport, clipping, background, text and
                // palette settings, escapes and records not known: nothing
                // that puts anything on the page.
                return true;
        }
    }

    // Fills the lowest free slot, so a deleted object's index is reused before any later one.
    bool Create(size_t at, const Object& o) {
        for (Object& slot : objects_) {
            if (slot.kind == Object::Kind::Empty) {
                slot = o;
                return true;
            }
        }
        return FailAt(at, "creates more objects than its header declares (" + std::to_string(objects_.size()) + ")");
    }

    // RESTOREDC: a negative number counts back from the last saved state,
    // a positive one names a saved state from the first; states saved after
    // it are dropped. A number that names no saved state does nothing.
    void Restore(int n) {
        size_t keep;
        // With three states saved, -1 keeps two, restores saved_[2] and leaves two saved; 2
        // restores saved_[1] and leaves one; 0 does nothing.
        if (n < 0) {
            if (static_cast<size_t>(-n) > saved_.size()) return;
            keep = saved_.size() - static_cast<size_t>(-n);
        } else {
            if (n == 0 || static_cast<size_t>(n) > saved_.size()) return;
            keep = static_cast<size_t>(n) - 1;
        }
        state_ = saved_[keep];
        saved_.resize(keep);
    }

    // Fixes the current window as the frame, either at the first drawing step or, through Finish,
    // at the end record. A negative extent is allowed because it flips that axis, and only a zero
    // extent is rejected.
    bool Freeze(size_t at) {
        const Window& w = state_.window;
        if (!w.extentKnown) return FailAt(at, "no frame: neither a placeable header nor a window extent");
        if (w.extent.x == 0 || w.extent.y == 0) return FailAt(at, "the picture's frame is empty");
        picture_.frame = PictureFrame{w.origin.x, w.origin.y, w.extent.x, w.extent.y};
        frozenWindow_ = w;
        frozen_ = true;
        return true;
    }

    // Adds a drawing step after the pen and brush in effect.
    bool Draw(size_t at, PictureOp op, bool filled) {
        // The frame is fixed once, because Mapping scales every step by that single frame.
        if (!frozen_) {
            if (!Freeze(at)) return false;
        } else if (!(state_.window == frozenWindow_)) {
            return FailAt(at, "the picture changes its window between drawing steps");
        }
        // Only filled steps use the brush, so lines never check it.
        if (filled && !state_.brush.drawable) {
            return FailAt(at, "the picture fills with a hatched or pattern brush, which cannot be shown");
        }
        // drawnPen_ starts as the default pen, so the first step adds a pen step only if the
        // selected pen differs from the default.
        if (!(state_.pen == drawnPen_)) {
            PictureOp pen;
            pen.kind = PictureOp::Kind::Pen;
            pen.pen = drawnPen_ = state_.pen;
            picture_.ops.push_back(std::move(pen));
        }
        if (filled && !(state_.brush.brush == drawnBrush_)) {
            PictureOp brush;
            brush.kind = PictureOp::Kind::Brush;
            brush.brush = drawnBrush_ = state_.brush.brush;
            picture_.ops.push_back(std::move(brush));
        }
        picture_.ops.push_back(std::move(op));
        return true;
    }

    // Views the caller's bytes, which must outlive the Parser; ParsePicture keeps both within one
    // call.
    std::string_view data_;
    size_t offset_ = 0;
    std::string error_;
    Picture picture_;
    DcState state_;
    std::vector<DcState> saved_;
    std::vector<Object> objects_;
    bool frozen_ = false;
    Window frozenWindow_;
    // What the drawing steps so far leave selected on the canvas: DrawPicture
    // starts with these defaults.
    PicturePen drawnPen_;
    PictureBrush drawnBrush_;
};

// Saturates at the int limits instead of converting an out-of-range double.
int ClampToInt(double v) {
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

class Mapping {
public:
    // The scales map the frame onto the rectangle: frame x 0 with width 1000 onto left 100 and
    // right 300 gives sx_ 0.2, so x 500 maps to 100+500*0.2 = 200. A negative frame height gives a
    // negative sy_ and flips y. The frame's width and height must not be zero, which DrawPicture
    // checks.
    Mapping(const PictureFrame& f, int left, int top, int right, int bottom)
        : frame_(f),
          left_(left),
          top_(top),
          sx_((static_cast<double>(right) - left) / f.width),
          sy_((static_cast<double>(bottom) - top) / f.height) {}

    DevicePoint operator()(const LogicalPoint& p) const {
        return {ClampToInt(RoundHalfEven(left_ + (static_cast<double>(p.x) - frame_.x) * sx_)),
                ClampToInt(RoundHalfEven(top_ + (static_cast<double>(p.y) - frame_.y) * sy_))};
    }

    std::vector<DevicePoint> operator()(const std::vector<LogicalPoint>& points) const {
        std::vector<DevicePoint> out;
        out.reserve(points.size());
        for (const LogicalPoint& p : points) out.push_back((*this)(p));
        return out;
    }

    // Pen widths scale by the x factor only, and the absolute value keeps them positive on a
    // flipped axis: width 10 with sx_ 0.2 gives 2.
    int Width(int logical) const { return ClampToInt(RoundHalfEven(std::abs(logical * sx_))); }

private:
    PictureFrame frame_;
    double left_, top_;
    double sx_, sy_;
};

}  // namespace

// On failure, picture is not changed and error receives the parser's reason.
bool ParsePicture(const std::string& bytes, Picture& picture, Utf8Text& error) {
    std::string reason;  // the parser's own words are plain ASCII
    if (Parser(bytes).Run(picture, reason)) return true;
    error = Utf8Text(std::move(reason));
    return false;
}

// Read errors, including a file larger than kPictureFileLimit, come from ReadWholeFile. Parse
// errors are prefixed with the file's display name.
bool ReadPicture(const std::filesystem::path& file, Picture& picture, Utf8Text& error) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes, &error, kPictureFileLimit)) {
        return false;
    }
    Utf8Text reason;
    if (!ParsePicture(bytes, picture, reason)) {
        error = "The picture " + DisplayName(file) + " cannot be shown: " + reason;
        return false;
    }
    return true;
}

// A zero frame draws nothing. Before any step, the canvas gets the default pen scaled by the
// mapping and an invisible brush.
void DrawPicture(const Picture& picture, Canvas& canvas, int left, int top, int right, int bottom) {
    if (picture.frame.width == 0 || picture.frame.height == 0) return;
    const Mapping map(picture.frame, left, top, right, bottom);
    const PicturePen pen;
    canvas.SetPen(pen.color, map.Width(pen.width), pen.visible);
    canvas.SetBrush(Rgb{}, false);

    // Where the canvas's current position is, when a line left it known.
    bool atKnown = false;
    DevicePoint at;
    for (const PictureOp& op : picture.ops) {
        switch (op.kind) {
            case PictureOp::Kind::Pen:
                canvas.SetPen(op.pen.color, map.Width(op.pen.width), op.pen.visible);
                break;
            case PictureOp::Kind::Brush:
                canvas.SetBrush(op.brush.color, op.brush.visible);
                break;
            case PictureOp::Kind::Line: {
                // Steps with fewer than two points are skipped. The parser always gives two.
                if (op.points.size() < 2) break;
                const DevicePoint from = map(op.points[0]), to = map(op.points[1]);
                // In a chain of connected lines, MoveTo is issued only when a line's start differs
                // from where the previous line ended.
                if (!atKnown || !(at == from)) canvas.MoveTo(from.x, from.y);
                canvas.LineTo(to.x, to.y);
                at = to;
                atKnown = true;
                // continue skips the reset below, so the next line still knows where the canvas's
                // position is.
                continue;
            }
            case PictureOp::Kind::Polyline:
                canvas.Polyline(map(op.points));
                break;
            case PictureOp::Kind::Polygons: {
                std::vector<std::vector<DevicePoint>> polygons;
                polygons.reserve(op.polygons.size());
                for (const auto& polygon : op.polygons) polygons.push_back(map(polygon));
                canvas.PolyPolygon(polygons, op.winding);
                break;
            }
            case PictureOp::Kind::Ellipse:
            case PictureOp::Kind::Rectangle: {
                if (op.points.size() < 2) break;
                const DevicePoint a = map(op.points[0]), b = map(op.points[1]);
                // A flipped axis swaps the corners; the canvas wants them in order.
                const int l = std::min(a.x, b.x), r = std::max(a.x, b.x);
                const int t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
                if (op.kind == PictureOp::Kind::Ellipse) {
                    canvas.Ellipse(l, t, r, btm);
                } else {
                    canvas.Rectangle(l, t, r, btm);
                }
                break;
            }
        }
        // Other primitives may move the canvas's current position.
        atKnown = false;
    }
}

}  // namespace vorna

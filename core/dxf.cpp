#include "dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "compose.h"
#include "files.h"
#include "numbers.h"

namespace vorna {

void DxfWriter::Code(int code, std::string_view end) {
    char digits[16];
    const char* last = std::to_chars(digits, digits + sizeof digits, code).ptr;
    Put("  ");
    Put(std::string_view(digits, static_cast<size_t>(last - digits)));
    Put(end);
}

void DxfWriter::Grow(size_t size) {
    auto bigger = std::make_unique_for_overwrite<char[]>(size);
    if (used_ > 0) std::memcpy(bigger.get(), text_.get(), used_);
    text_ = std::move(bigger);
    size_ = size;
}

void DxfWriter::Value(double value) {
    Room(kMaxFixedChars + 2);
    char* const at = text_.get() + used_;
    char* end = WriteFixed(at, value, 2);
    *end++ = '\r';
    *end++ = '\n';
    used_ += static_cast<size_t>(end - at);
}

void DxfWriter::Pair(int code, std::string_view value) {
    Code(code);
    Put(value);
    Put("\r\n");
}

void DxfWriter::PairWithTrailingBlank(int code, std::string_view value) {
    Code(code, " \r\n");
    Put(value);
    Put("\r\n");
}

void DxfWriter::Number(int code, double value) {
    Code(code);
    Value(value);
}

void DxfWriter::Zero(int code) { Pair(code, "0.0"); }

void DxfWriter::Line(const std::string& layer, const PointMM& from, const PointMM& to) {
    Pair(0, "LINE");
    Pair(8, layer);
    Number(10, from.x);
    Number(20, from.y);
    Zero(30);
    Number(11, to.x);
    Number(21, to.y);
    Zero(31);
}

// Most of a drawing is vertices: their constant lines are written as they
// stand in the file.
void DxfWriter::Vertex(const PointMM& p) {
    static constexpr std::string_view kHead = "  0\r\nVERTEX\r\n  8\r\nCONTOUR\r\n  10\r\n";
    static constexpr std::string_view kY = "\r\n  20\r\n";
    static constexpr std::string_view kTail = "\r\n  30\r\n0.0\r\n";
    Room(kHead.size() + kY.size() + kTail.size() + 2 * kMaxFixedChars);
    char* const at = text_.get() + used_;
    char* out = at;
    std::memcpy(out, kHead.data(), kHead.size());
    out = WriteFixed(out + kHead.size(), p.x, 2);
    std::memcpy(out, kY.data(), kY.size());
    out = WriteFixed(out + kY.size(), p.y, 2);
    std::memcpy(out, kTail.data(), kTail.size());
    used_ += static_cast<size_t>(out + kTail.size() - at);
}

void DxfWriter::Hole(const PointMM& c, double radius) {
    Pair(0, "CIRCLE");
    PairWithTrailingBlank(8, "HOLE");
    Number(10, c.x);
    Number(20, c.y);
    Zero(30);
    Number(40, radius);
    Pair(0, "POINT");
    Pair(8, CenterLayer(radius));
    Number(10, c.x);
    Number(20, c.y);
    Zero(30);
}

std::string CenterLayer(double radius) {
    long double tenTimes = static_cast<long double>(radius) * 10.0L;
    // A radius from a damaged file may be beyond any number of the name.
    constexpr long double kLimit = 1e18L;
    if (std::isnan(tenTimes)) tenTimes = 0;
    tenTimes = std::clamp(tenTimes, -kLimit, kLimit);
    return "CENTER" + std::to_string(static_cast<long long>(tenTimes));
}

void WriteOutlineEntities(const Outline& outline, DxfWriter& out, double x0, double y0) {
    auto at = [&](const PointMM& p) { return PointMM{x0 + p.x, y0 + p.y}; };
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline:
                out.Pair(0, "POLYLINE");
                out.Pair(8, "CONTOUR");
                out.Pair(66, "1");
                out.Zero(10);
                out.Zero(20);
                out.Zero(30);
                out.Pair(70, "1");
                for (const PointMM& p : e.polyline.vertices) out.Vertex(at(p));
                // Every polyline is closed with SEQEND, also when its outline
                // file ended without one, so that the drawing stays readable.
                out.Pair(0, "SEQEND");
                break;
            case OutlineEntity::Kind::Circle:
                out.Hole(at(e.circle.centre), e.circle.radius);
                break;
            case OutlineEntity::Kind::Line:
                out.Line("CONTOUR", at(e.line.from), at(e.line.to));
                break;
        }
    }
}

namespace {

// What a vertex takes in the drawing with coordinates of up to five digits
// before the point, and what any other entity takes at most.
constexpr size_t kVertexBytes = 72;
constexpr size_t kEntityBytes = 256;

}  // namespace

std::string FormatDxf(const std::filesystem::path& programDir, const ComposedSlab& slab) {
    OutlineCache outlines(programDir);
    return FormatDxf(slab, outlines);
}

std::string FormatDxf(const ComposedSlab& slab, OutlineCache& outlines) {
    DxfWriter out;
    WriteDxf(slab, outlines, out);
    return out.TakeText();
}

void WriteDxf(const ComposedSlab& slab, OutlineCache& outlines, DxfWriter& out) {
    // A comment the cutting machine passes over: the slab's code, the same
    // as on the proof and the template.
    out.Pair(999, "Vorna Brisko " + SlabCode(slab));
    out.Pair(0, "SECTION");
    out.Pair(2, "ENTITIES");

    const SlabSettings& s = slab.settings;
    const double w = s.iLarghezza, h = s.iAltezza;
    // The slab rectangle: left side upward, top, right side downward, bottom.
    auto panel = [&](const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2) {
        out.Pair(0, "LINE");
        out.Pair(8, "PANEL");
        out.Pair(10, x1);
        out.Pair(20, y1);
        out.Zero(30);
        out.Pair(11, x2);
        out.Pair(21, y2);
        out.Zero(31);
    };
    const std::string W = FormatFixed(w, 2), H = FormatFixed(h, 2);
    panel("0.0", "0.0", "0.0", H);
    panel("0.0", H, W, H);
    panel(W, H, W, "0.0");
    panel(W, "0.0", "0.0", "0.0");

    // Every outline is read first: the drawing's size is then known well
    // enough to write it into one buffer that does not grow.
    struct Piece {
        const Outline* outline;
        double x0, y0;
    };
    std::vector<Piece> pieces;
    size_t size = out.Size() + 64;
    for (const TRecStampa& e : slab.PrintList()) {
        if (e.sFileSagoma.empty()) continue;
        const double x0 = e.dX + s.iBLat - kTemplateOffsetX;
        const double y0 = s.iAltezza - (e.dY + s.iBSup - kTemplateOffsetY) - e.dAltezza;
        const Outline& outline = outlines.Get(e.sFileSagoma);
        pieces.push_back({&outline, x0, y0});
        for (const OutlineEntity& entity : outline.entities)
            size += kEntityBytes + entity.polyline.vertices.size() * kVertexBytes;
    }
    out.Reserve(size);
    for (const Piece& piece : pieces) WriteOutlineEntities(*piece.outline, out, piece.x0, piece.y0);

    out.Pair(0, "ENDSEC");
    out.Pair(0, "EOF");
}

void WriteDxfFile(const std::filesystem::path& programDir, const ComposedSlab& slab,
                  const std::filesystem::path& file) {
    OutlineCache outlines(programDir);
    WriteDxfFile(slab, file, outlines);
}

void WriteDxfFile(const ComposedSlab& slab, const std::filesystem::path& file, OutlineCache& outlines) {
    if (file.empty()) return;
    // Written to the file a megabyte at a time, as it is made.
    AtomicFile written(file);
    DxfWriter out([&](std::string_view part) { written.Write(part); }, size_t{1} << 20);
    WriteDxf(slab, outlines, out);
    out.Finish();
    written.Commit();
}

}  // namespace vorna

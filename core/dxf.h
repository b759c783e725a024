// DXF drawing of the composed slab for the cutting machine: the slab
// rectangle, the contour of every placed character and its holes with their
// centre points. Millimetres, origin at the slab's bottom-left corner, y up.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "outline.h"

namespace vorna {

struct ComposedSlab;

// Writes one entity group at a time: a group-code line and a value line,
// each ended by CR LF. Everything is appended to one text; a drawing of
// many pieces runs to megabytes.
class DxfWriter {
public:
    DxfWriter() = default;
    // A writer that hands its text to `sink` a part of about `part` bytes at
    // a time, and the rest at Finish(): a drawing that goes to a file is
    // never held whole.
    DxfWriter(std::function<void(std::string_view)> sink, size_t part) : sink_(std::move(sink)), part_(part) {}
    void Finish() {
        if (sink_ && used_ > 0) sink_(View());
        used_ = 0;
    }

    // "  0" / "SECTION": two blanks and the code ("  0", "  8", "  10").
    void Pair(int code, std::string_view value);
    // "  8 " / "HOLE": a code line with a trailing blank.
    void PairWithTrailingBlank(int code, std::string_view value);
    // A coordinate: "12.50", always with a point and two decimals.
    void Number(int code, double value);
    // "  30" / "0.0": a value that is always zero.
    void Zero(int code);

    // "  0" LINE "  8" layer "  10" x1 "  20" y1 "  30" 0.0 "  11" x2 "  21" y2 "  31" 0.0
    void Line(const std::string& layer, const PointMM& from, const PointMM& to);
    // "  0" VERTEX "  8" CONTOUR "  10" x "  20" y "  30" 0.0
    void Vertex(const PointMM& p);
    // "  0" CIRCLE "  8 " HOLE "  10" x "  20" y "  30" 0.0 "  40" r, then
    // "  0" POINT "  8" CENTER<10 r> "  10" x "  20" y "  30" 0.0
    void Hole(const PointMM& centre, double radius);

    // Makes room for a text of `bytes` bytes (a writer with a sink, for a part).
    void Reserve(size_t bytes) { Room(sink_ ? std::min(bytes, part_) : bytes); }
    size_t Size() const { return used_; }
    // The text written so far.
    std::string_view View() const { return {text_.get(), used_}; }
    // The text written, as a string of its own; the writer is empty afterwards.
    std::string TakeText() {
        std::string text(View());
        used_ = 0;
        return text;
    }

private:
    // A code line ("  10" CR LF, or "  8 " CR LF with a trailing blank).
    void Code(int code, std::string_view end = "\r\n");
    // A coordinate's value line ("12.50" CR LF).
    void Value(double value);
    // The text is written straight into a buffer that grows by halves of
    // its size when it must: a drawing runs to millions of lines. The
    // buffer is not cleared first: only what is written is ever touched.
    void Room(size_t bytes) {
        if (size_ - used_ >= bytes) return;
        if (sink_ && used_ > 0) {
            sink_(View());
            used_ = 0;
            if (size_ >= bytes) return;
        }
        Grow(std::max(size_ + size_ / 2, used_ + bytes));
    }
    void Grow(size_t size);
    void Put(std::string_view s) {
        Room(s.size());
        std::memcpy(text_.get() + used_, s.data(), s.size());
        used_ += s.size();
    }

    std::function<void(std::string_view)> sink_;
    size_t part_ = 0;
    std::unique_ptr<char[]> text_;  // the text written is its first used_ bytes
    size_t size_ = 0;
    size_t used_ = 0;
};

// The layer of a hole's centre point: "CENTER" and the integer part of ten
// times the radius, taken in extended precision (2.5 -> CENTER25, 1.2 ->
// CENTER11).
std::string CenterLayer(double radius);

// Appends the entities of one outline with its origin at slab point (x0, y0).
void WriteOutlineEntities(const Outline& outline, DxfWriter& out, double x0, double y0);

// The whole drawing of a composed slab as text, its code in a comment first.
// Throws IoError naming an outline file that cannot be read.
// The outlines come from `outlines`, which keeps those a check before the
// drawing has read.
std::string FormatDxf(const ComposedSlab& slab, OutlineCache& outlines);
// The same, written into `out`.
void WriteDxf(const ComposedSlab& slab, OutlineCache& outlines, DxfWriter& out);
// The same with the outlines of the program directory `programDir` read anew.
std::string FormatDxf(const std::filesystem::path& programDir, const ComposedSlab& slab);

// Writes the drawing to `file`; an empty name writes nothing. The file is
// replaced only once the drawing is complete: an error leaves no
// half-written drawing and an existing file as it was. Throws IoError.
void WriteDxfFile(const ComposedSlab& slab, const std::filesystem::path& file, OutlineCache& outlines);
void WriteDxfFile(const std::filesystem::path& programDir, const ComposedSlab& slab, const std::filesystem::path& file);

}  // namespace vorna

// Outline files (.STA): the shape of one character piece at its true size,
// in a small subset of the DXF entity syntax. Coordinates are millimetres,
// x to the right and y upward, from the left end of the piece's baseline
// (the bottom-left corner of its box).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorna {

struct PointMM {
    double x = 0;
    double y = 0;
    bool operator==(const PointMM&) const = default;
};

// A contour: straight segments between consecutive vertices; a closed
// contour repeats its first vertex at the end.
struct OutlinePolyline {
    std::vector<PointMM> vertices;
    // Ended by SEQEND or EOF (as opposed to the end of the file).
    bool terminated = false;
};

struct OutlineCircle {
    PointMM centre;
    double radius = 0;
};

struct OutlineLine {
    PointMM from, to;
};

// The entities of an outline file in file order.
struct OutlineEntity {
    enum class Kind { Polyline, Circle, Line } kind = Kind::Polyline;
    OutlinePolyline polyline;
    OutlineCircle circle;
    OutlineLine line;
};

struct Outline {
    std::vector<OutlineEntity> entities;
    // A polyline header was followed by SEQEND or EOF before any vertex:
    // reading ended there. Its polyline is the last entity, without vertices.
    bool endedEarly = false;
};

// No piece is larger than this, nor placed farther from its corner: a
// coordinate or radius beyond it (or one that is not a number) comes from a
// damaged file.
constexpr double kMaxOutlineMM = 10000;
// An outline file of a piece holds a few thousand vertices at most.
constexpr size_t kOutlineFileLimit = 16 * 1024 * 1024;

// Whether every coordinate and radius of an outline is a finite number
// within kMaxOutlineMM either way.
bool SaneOutline(const Outline& outline);

// Reads an outline file. Keyword lines match after trimming and
// upper-casing; values stand at fixed line distances after them; a value
// that is not a number reads as 0; values missing at the end of the file
// read as 0. Throws IoError naming the file when it is missing, unreadable,
// larger than kOutlineFileLimit or damaged (not SaneOutline): a damaged
// outline never reaches a drawing.
Outline ReadOutlineFile(const std::filesystem::path& file);
Outline ParseOutline(const std::string& content);

// Writes an outline file that ReadOutlineFile reads back: every polyline
// ends with SEQEND, numbers use a point. Throws IoError.
void WriteOutlineFile(const std::filesystem::path& file, const Outline& outline);
std::string FormatOutline(const Outline& outline);

// The outline file of an entry of the print list, as a path of the program
// directory.
std::filesystem::path OutlinePath(const std::filesystem::path& programDir, const std::string& sFileSagoma);

// The outline of an entry of the print list. A missing file is told as the
// character whose outline is missing, with the file's name in the program
// directory; other reading errors as ReadOutlineFile throws them.
Outline ReadCharacterOutline(const std::filesystem::path& programDir, const std::string& sFileSagoma);

// The outlines of one print job or export: a slab repeats its pieces, so
// each file is read the first time it is asked for and kept. Reading
// errors are thrown as ReadOutlineFile throws them.
class OutlineCache {
public:
    // The outlines of the program directory `programDir`.
    explicit OutlineCache(std::filesystem::path programDir) : programDir_(std::move(programDir)) {}
    const Outline& Get(const std::string& sFileSagoma);
    // The outline of `sFileSagoma`, found at `located`, when its file can be
    // read, kept as Get keeps it; null when it cannot.
    const Outline* Usable(const std::string& sFileSagoma, const std::filesystem::path& located);

private:
    std::filesystem::path programDir_;
    std::map<std::string, Outline> outlines_;
};

}  // namespace vorna

/*
 * Reads and writes outline files in a small line-based DXF subset, and caches them per print-list
 * entry. ParseOutline walks the lines with LineReader, picks out POLYLINE, CIRCLE and LINE
 * keywords, and reads each value a fixed number of lines after its keyword, the same spacing
 * FormatOutline writes. ReadOutlineFile adds the size cap and the SaneOutline check.
 * ReadCharacterOutline resolves a print-list name under the program directory and turns a missing
 * file into an operator message. OutlineCache keeps each parsed outline under its name, so later
 * calls return the same object.
 */
#include "outline.h"

#include <cmath>

#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "text.h"

namespace vorna {

namespace {

// Reads the lines of an outline file one by one, as views into the file's
// content; past the end it gives empty lines.
class LineReader {
public:
    // Keeps one line of look-ahead in next_: AtEnd becomes true once no line remains for Next to
    // hand out, so a one-line file starts with AtEnd false and has it true after a single Next.
    explicit LineReader(const std::string& content) : lines_(content), separator_(LocaleDecimalSeparator()) {
        atEnd_ = !lines_.Next(next_);
    }

    bool AtEnd() const { return atEnd_; }
    std::string_view Current() const { return current_; }
    std::string_view Next() {
        current_ = atEnd_ ? std::string_view() : next_;
        if (!atEnd_) atEnd_ = !lines_.Next(next_);
        return current_;
    }
    // Reads n lines; the last one is the value.
    double Value(int n) {
        // Group codes and values alternate, so n counts the lines in between. After CIRCLE,
        // Value(4) passes '  8', the layer '0' and ' 10', then parses x; Value(2) passes ' 20' and
        // parses y. A line that ParseLocaleReal rejects yields 0, not an error.
        for (int k = 0; k < n; ++k) Next();
        double v = 0;
        return ParseLocaleReal(current_, separator_, v) ? v : 0;
    }

private:
    LineCursor lines_;
    char separator_;
    std::string_view next_;  // the line Next gives
    bool atEnd_ = false;
    std::string_view current_;
};

// Whether a line holds the keyword `upper`, in any case, with blanks around it.
[[gnu::always_inline]] inline bool IsKeyword(std::string_view line, std::string_view upper) {
    // This is an equality test after trimming, not a prefix test: 'POLYLINE' does not match LINE.
    // `upper` must already be upper-case, since only the line is converted.
    const std::string_view word = TrimView(line);
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(word[i]) != upper[i]) return false;
    return true;
}

// Reads the vertices of a polyline whose header line was just read.
// Returns false when the file's reading ends here.
bool ReadPolyline(LineReader& in, OutlinePolyline& poly) {
    std::string_view key;
    do {
        // AtEnd is checked before each Next, so running out of lines before any keyword returns
        // false with terminated still false.
        if (in.AtEnd()) return false;  // the file ends inside the header: nothing to draw
        key = in.Next();
    } while (!IsKeyword(key, "VERTEX") && !IsKeyword(key, "SEQEND") && !IsKeyword(key, "EOF"));
    // SEQEND or EOF came before any vertex, so the polyline stays empty and ParseOutline stops
    // reading.
    if (!IsKeyword(key, "VERTEX")) {
        poly.terminated = true;
        return false;
    }
    for (;;) {
        // Same spacing as FormatOutline's VERTEX: layer code and layer, code 10, x; then code 20,
        // y. The z pair that follows is passed over by the search below.
        const double x = in.Value(4);
        const double y = in.Value(2);
        poly.vertices.push_back({x, y});
        if (in.AtEnd() || IsKeyword(in.Current(), "SEQEND")) return true;
        std::string_view trimmed;
        // Passes lines until a VERTEX keyword, a line trimming exactly to SEQEND, or the file's
        // last line; an EOF line ends the polyline only when it is that last line. These two
        // comparisons are case-sensitive, unlike IsKeyword.
        do {
            in.Next();
            trimmed = TrimView(in.Current());
        } while (!IsKeyword(trimmed, "VERTEX") && trimmed != "SEQEND" && !in.AtEnd());
        if (trimmed == "SEQEND" || trimmed == "EOF") {
            poly.terminated = true;
            return true;
        }
        // Only a VERTEX line starts another vertex; the end of the file ends
        // the polyline without one.
        if (!IsKeyword(trimmed, "VERTEX")) return true;
    }
}

// Four decimals, CRLF-terminated, so that each value is exactly one of the lines the reader
// counts.
void AppendNumber(std::string& out, double v) { out += FormatFixed(v, 4) + "\r\n"; }

}  // namespace

Outline ParseOutline(const std::string& content) {
    Outline outline;
    LineReader in(content);
    while (!in.AtEnd()) {
        // Any line that is not one of the three keywords is skipped, including group codes and the
        // SECTION, ENTITIES, ENDSEC and EOF lines.
        const std::string_view key = in.Next();
        OutlineEntity e;
        if (IsKeyword(key, "POLYLINE")) {
            e.kind = OutlineEntity::Kind::Polyline;
            const bool goOn = ReadPolyline(in, e.polyline);
            outline.entities.push_back(std::move(e));
            if (!goOn) {
                // ReadPolyline returns false only before any vertex, so endedEarly is set exactly
                // when goOn is false, including a file that ends inside the header.
                outline.endedEarly = outline.entities.back().polyline.vertices.empty();
                if (outline.endedEarly) break;
            }
        } else if (IsKeyword(key, "CIRCLE")) {
            e.kind = OutlineEntity::Kind::Circle;
            e.circle.centre.x = in.Value(4);
            e.circle.centre.y = in.Value(2);
            // The radius sits four lines after y: ' 30', '0.0', ' 40', then the radius.
            e.circle.radius = in.Value(4);
            outline.entities.push_back(std::move(e));
        } else if (IsKeyword(key, "LINE")) {
            e.kind = OutlineEntity::Kind::Line;
            e.line.from.x = in.Value(4);
            e.line.from.y = in.Value(2);
            // Value(4) also passes the start point's z pair before code 11.
            e.line.to.x = in.Value(4);
            e.line.to.y = in.Value(2);
            in.Value(2);  // z of the end point
            outline.entities.push_back(std::move(e));
        }
    }
    return outline;
}

bool SaneOutline(const Outline& outline) {
    // NaN and infinities fail isfinite. The bound is inclusive on both sides, so 10000 passes and
    // -10000.5 fails; radii get the same test.
    auto sane = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxOutlineMM; };
    auto sanePoint = [&](const PointMM& p) { return sane(p.x) && sane(p.y); };
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline:
                for (const PointMM& p : e.polyline.vertices)
                    if (!sanePoint(p)) return false;
                break;
            case OutlineEntity::Kind::Circle:
                if (!sanePoint(e.circle.centre) || !sane(e.circle.radius)) return false;
                break;
            case OutlineEntity::Kind::Line:
                if (!sanePoint(e.line.from) || !sanePoint(e.line.to)) return false;
                break;
        }
    }
    return true;
}

Outline ReadOutlineFile(const std::filesystem::path& file) {
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(file, content, &error, kOutlineFileLimit)) throw IoError(error);
    Outline outline = ParseOutline(content);
    // The check runs after parsing, so a damaged file throws as a whole and never yields a partial
    // outline.
    if (!SaneOutline(outline))
        throw IoError(OperatorText("SagomaRotta",
                                   "The outline file %1 is damaged: a coordinate is not a number or is beyond 10,000 mm",
                                   {DisplayName(file)}));
    return outline;
}

std::string FormatOutline(const Outline& outline) {
    std::string out = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    for (const OutlineEntity& e : outline.entities) {
        switch (e.kind) {
            case OutlineEntity::Kind::Polyline:
                out += "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n 70\r\n1\r\n";
                for (const PointMM& p : e.polyline.vertices) {
                    out += "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n";
                    AppendNumber(out, p.x);
                    out += " 20\r\n";
                    AppendNumber(out, p.y);
                    out += " 30\r\n0.0\r\n";
                }
                out += "  0\r\nSEQEND\r\n";
                break;
            case OutlineEntity::Kind::Circle:
                out += "  0\r\nCIRCLE\r\n  8\r\n0\r\n 10\r\n";
                AppendNumber(out, e.circle.centre.x);
                out += " 20\r\n";
                AppendNumber(out, e.circle.centre.y);
                out += " 30\r\n0.0\r\n 40\r\n";
                AppendNumber(out, e.circle.radius);
                break;
            case OutlineEntity::Kind::Line:
                out += "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n";
                AppendNumber(out, e.line.from.x);
                out += " 20\r\n";
                AppendNumber(out, e.line.from.y);
                out += " 30\r\n0.0\r\n 11\r\n";
                AppendNumber(out, e.line.to.x);
                out += " 21\r\n";
                AppendNumber(out, e.line.to.y);
                out += " 31\r\n0.0\r\n";
                break;
        }
    }
    out += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return out;
}

void WriteOutlineFile(const std::filesystem::path& file, const Outline& outline) {
    WriteFileAtomically(file, FormatOutline(outline));
}

std::filesystem::path OutlinePath(const std::filesystem::path& programDir, const std::string& sFileSagoma) {
    return ResolvePath(programDir, sFileSagoma);
}

Outline ReadCharacterOutline(const std::filesystem::path& programDir, const std::string& sFileSagoma) {
    const std::filesystem::path file = OutlinePath(programDir, sFileSagoma);
    if (!IsRegularFile(file)) {
        // The file is named after the character's code: the operator is
        // told the character itself.
        int32_t code = -1;
        const Utf8Text shown = DisplayNameIn(programDir, file);
        // A stem such as '65' gives code 65 and a message naming that character. A non-numeric
        // stem, or one outside 0 to 255, falls through to the plain missing-file message.
        if (ParseInt(DisplayName(file.stem()).view(), code) && code >= 0 && code <= 255)
            throw IoError(OperatorText("SagomaKO", "The outline of the character %1 is missing: %2",
                                       {CharacterName(static_cast<unsigned char>(code)), shown}));
        throw IoError(OperatorText("FileManca", "The file %1 does not exist", {shown}));
    }
    return ReadOutlineFile(file);
}

const Outline& OutlineCache::Get(const std::string& sFileSagoma) {
    auto it = outlines_.find(sFileSagoma);
    // ReadCharacterOutline runs before emplace, so a throw leaves no entry and the next Get
    // retries. std::map keeps the returned reference valid across later insertions.
    if (it == outlines_.end()) it = outlines_.emplace(sFileSagoma, ReadCharacterOutline(programDir_, sFileSagoma)).first;
    return it->second;
}

const Outline* OutlineCache::Usable(const std::string& sFileSagoma, const std::filesystem::path& located) {
    auto it = outlines_.find(sFileSagoma);
    // The name alone decides: a cached outline is returned whatever `located` says.
    if (it != outlines_.end()) return &it->second;
    try {
        return &outlines_.emplace(sFileSagoma, ReadOutlineFile(located)).first->second;
    } catch (const IoError&) {
        return nullptr;
    }
}

}  // namespace vorna

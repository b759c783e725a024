#include "styleshapes.h"

#include <fstream>
#include <map>
#include <optional>

#include "advances.h"
#include "files.h"
#include "fonts.h"
#include "shapes.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna::democatalogue {

namespace {

// Shapes are made anew on every run, but a file whose content is already
// right is left alone, and a changed one is replaced through a renamed
// temporary without waiting for the disk: hundreds of small files are
// written, and they can always be made again.
void WriteProgramFile(const fs::path& file, const std::string& content) {
    std::string old;
    if (ReadWholeFile(file, old) && old == content) return;
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw IoError("Unable to write to " + DisplayName(file));
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw IoError("Unable to write to " + DisplayName(file));
    }
}

}  // namespace

std::vector<std::string> WriteStyleShapes(const fs::path& program, const std::string& styleDir,
                                          const std::string& fontName, int slot,
                                          const std::vector<TRecCorpi>& heights) {
    std::vector<std::string> warnings;
    const std::string where = Cp1252ToUtf8(styleDir).str() + ": ";

    // Every character with a piece at some height; the blank is a spacer
    // with nothing drawn, so it needs no glyph.
    std::vector<unsigned char> codes, drawn;
    for (int c = 1; c < 256; ++c) {
        for (const TRecCorpi& h : heights) {
            if (TableAdvance(slot, h.sCorpo, static_cast<unsigned char>(c)) > 0) {
                codes.push_back(static_cast<unsigned char>(c));
                if (c != ' ') drawn.push_back(static_cast<unsigned char>(c));
                break;
            }
        }
    }

    const FontFile font = FindFont(Cp1252ToUtf8(fontName).str());
    if (!font.exact)
        warnings.push_back(where + "no font \"" + Cp1252ToUtf8(fontName).str() + "\", drawn with \"" +
                                   font.family + "\" (" + font.path + ")");
    const std::map<unsigned char, GlyphPath> glyphs = LoadGlyphs(font, drawn);
    for (unsigned char c : drawn)
        if (!glyphs.contains(c))
            warnings.push_back(where + "\"" + font.family + "\" has no glyph for character " +
                                       std::to_string(c) + "; its pieces are left blank");
    auto glyphOf = [&](unsigned char c) -> const GlyphPath* {
        const auto it = glyphs.find(c);
        return c == ' ' || it == glyphs.end() ? nullptr : &it->second;
    };

    // A picture is scaled to any height: it is drawn from the largest one.
    std::map<unsigned char, Piece> pictures;
    std::map<unsigned char, int32_t> pictureHeight;
    for (const TRecCorpi& h : heights) {
        std::vector<CharacterInk> inks;
        for (unsigned char c : drawn)
            if (TableAdvance(slot, h.sCorpo, c) > 0 && glyphOf(c)) inks.push_back({c, PathBounds(*glyphOf(c))});
        const VerticalRange range = StyleRange(inks);

        fs::create_directories(ResolvePath(program, styleDir + h.sCorpo));
        for (unsigned char c : codes) {
            const double advance = TableAdvance(slot, h.sCorpo, c);
            if (!(advance > 0)) continue;
            const GlyphPath* glyph = glyphOf(c);
            Piece piece = glyph ? ShapePiece(*glyph, range, advance, h.iAltezzaMM)
                                : Piece{advance, static_cast<double>(h.iAltezzaMM), {}, {}};
            WriteProgramFile(ResolvePath(program, styleDir + h.sCorpo + "\\" + std::to_string(c) + ".STA"),
                             FormatOutline(PieceOutline(piece)));
            if (!pictureHeight.contains(c) || h.iAltezzaMM > pictureHeight[c]) {
                pictureHeight[c] = h.iAltezzaMM;
                pictures[c] = std::move(piece);
            }
        }
    }
    for (const auto& [c, piece] : pictures) {
        WriteProgramFile(ResolvePath(program, styleDir + std::to_string(c) + ".WMF"), PiecePicture(piece));
    }
    return warnings;
}

}  // namespace vorna::democatalogue

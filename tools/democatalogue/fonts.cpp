/*
 * Finds a scalable font file for a family name through fontconfig and reads glyph outlines from it
 * with FreeType. FindFont builds a pattern, lets fontconfig fill in defaults and pick the best
 * match, and records the file, face index and family it chose. LoadGlyphs opens that file through
 * RAII wrappers around the FreeType library and face. It maps each Windows-1252 code to Unicode
 * and decomposes the unscaled outline into a GlyphPath through four callbacks, which append to the
 * path passed as user data. The face is declared after the library, so it is released first.
 */
#include "fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <stdexcept>

#include "text.h"

namespace vorna::democatalogue {

namespace {

// Lets unique_ptr release a fontconfig object through its C destroy function, skipping null so
// that an empty pointer needs no call.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;

// Coordinates pass through unchanged, so a GlyphPath stays in font units until a Scaling is
// applied to it.
PointMM ToPoint(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

GlyphPath& PathOf(void* user) { return *static_cast<GlyphPath*>(user); }

// Starts a new contour at the point; every segment callback appends to the last contour, so a move
// must come first.
int MoveTo(const FT_Vector* to, void* user) {
    PathOf(user).push_back({ToPoint(to), {}});
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    // A segment before any move has no contour to join; the nonzero return makes
    // FT_Outline_Decompose fail, and LoadGlyphs then drops that glyph.
    if (PathOf(user).empty()) return 1;
    PathOf(user).back().segments.push_back({PathSegment::Kind::Line, {}, {}, ToPoint(to)});
    return 0;
}

// FreeType's conic is a quadratic Bézier: its one control point goes in control1, and control2
// stays empty.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    if (PathOf(user).empty()) return 1;
    PathOf(user).back().segments.push_back({PathSegment::Kind::Quadratic, ToPoint(control), {}, ToPoint(to)});
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    if (PathOf(user).empty()) return 1;
    PathOf(user).back().segments.push_back(
        {PathSegment::Kind::Cubic, ToPoint(control1), ToPoint(control2), ToPoint(to)});
    return 0;
}

// Owns a FreeType library for a single LoadGlyphs call; a failed start throws, and copying is
// deleted so the handle is released only once.
class Library {
public:
    Library() {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
    }
    ~Library() { FT_Done_FreeType(library_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// Opens the face at font.index in the file; it must be destroyed before the Library it came from.
class Face {
public:
    Face(FT_Library library, const FontFile& font) {
        if (FT_New_Face(library, font.path.c_str(), font.index, &face_) != 0)
            throw std::runtime_error("cannot read the font file " + font.path);
    }
    ~Face() { FT_Done_Face(face_); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return face_; }

private:
    FT_Face face_ = nullptr;
};

}  // namespace

FontFile FindFont(const std::string& family) {
    if (!FcInit()) throw std::runtime_error("cannot start fontconfig");
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Substitution runs before matching, so that configured aliases and defaults such as the
    // regular style are filled in.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* file = nullptr;
    // A match without a file name counts as no match at all.
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error("fontconfig finds no font for \"" + family + "\"");

    FontFile font;
    font.path = reinterpret_cast<const char*>(file);
    // If the match carries no FC_INDEX, index keeps its value 0.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.index);
    FcChar8* name = nullptr;
    // The first family name is kept unless another equals the request, ignoring case; that one
    // then wins and sets exact. Example: asking for "romano" with names "Sans", "Romano" gives
    // family "Romano" and exact true.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        const std::string matched = reinterpret_cast<const char*>(name);
        if (i == 0) font.family = matched;
        if (EqualsNoCase(matched, family)) {
            font.family = matched;
            font.exact = true;
        }
    }
    return font;
}

std::map<unsigned char, GlyphPath> LoadGlyphs(const FontFile& font, const std::vector<unsigned char>& codes) {
    const Library library;
    const Face face(library.get(), font);
    // Only outline fonts can be decomposed, so a bitmap-only file is refused.
    if (!(face.get()->face_flags & FT_FACE_FLAG_SCALABLE))
        throw std::runtime_error("the font file " + font.path + " has no outlines");
    // The codes are converted to Unicode below, which needs the Unicode charmap; the result of
    // selecting it is not checked.
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);

    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;

    std::map<unsigned char, GlyphPath> glyphs;
    for (unsigned char code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), Cp1252ToUnicode(code));
        // Glyph index 0 is the missing glyph, so characters the font lacks are left out.
        if (index == 0) continue;
        // Font units, as drawn, without hinting.
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face.get()->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        GlyphPath path;
        // A failed decomposition, including a segment with no preceding move, leaves the code out
        // of the map.
        if (FT_Outline_Decompose(&face.get()->glyph->outline, &funcs, &path) != 0) continue;
        glyphs[code] = std::move(path);
    }
    return glyphs;
}

}  // namespace vorna::democatalogue

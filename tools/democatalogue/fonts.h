// Font access of the demo catalogue: the font file of a face name through
// fontconfig, and glyph outlines read with FreeType.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shapes.h"

namespace vorna::democatalogue {

struct FontFile {
    std::string path;
    int index = 0;         // face index within the file
    std::string family;    // the family fontconfig chose
    bool exact = false;    // the chosen family is the one asked for
};

// The best font file for a family name (UTF-8), as fontconfig chooses it:
// the regular face when the family has several. Throws std::runtime_error
// when fontconfig offers no font at all.
FontFile FindFont(const std::string& family);

// The outlines of the characters (Windows-1252 codes) in font units,
// unhinted. A character the font has no glyph for is left out. Throws
// std::runtime_error when the file cannot be read as a font.
std::map<unsigned char, GlyphPath> LoadGlyphs(const FontFile& font, const std::vector<unsigned char>& codes);

}  // namespace vorna::democatalogue

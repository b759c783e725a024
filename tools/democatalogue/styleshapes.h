// The character shapes of one style: an outline file per character and
// height, and a picture per character.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

namespace vorna::democatalogue {

// Writes, under the style directory `styleDir` (relative to `program`,
// Windows-1252, with its trailing separator), "<height>\<code>.STA" for
// every height and every character with an advance at that height in
// typeface slot `slot`, and "<code>.WMF" for every character with an
// advance at any height (drawn from its largest height). The glyphs come
// from the font that fontconfig finds for `fontName` (Windows-1252).
// Existing files are replaced. Returns warnings (UTF-8) about a font or
// glyph that had to stand in for a missing one. Throws IoError or
// std::runtime_error.
std::vector<std::string> WriteStyleShapes(const std::filesystem::path& program, const std::string& styleDir,
                                          const std::string& fontName, int slot, const std::vector<TRecCorpi>& heights);

}  // namespace vorna::democatalogue

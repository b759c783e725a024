// Layout project files (.LAP): the slab settings and the active layout, one
// value per line, Windows-1252, CR LF.
//
// Two generations exist. The current one writes "|1" behind the line-spacing
// mode on line 1 and keeps typeface and style on two lines of each block; the
// older one has no "|" on line 1 and one combined value per typeface and style
// (below 5: typeface 0 and that style; 5 and above: typeface 1 and style
// value - 5). Both are read; only the current one is written.
#pragma once

#include <filesystem>
#include <string>

#include "layout.h"
#include "text.h"

namespace vorna {

// A layout file holds a few KB; one larger than this is refused unread.
constexpr size_t kLayoutFileLimit = 256 * 1024;

// Reads a layout file into `layout`, which starts again from its defaults.
// Every line is trimmed; a number that cannot be read counts 0; a file that
// ends early reads its missing lines as empty. Values that have no place in
// the file keep their defaults: the prefix of a line without one, the row
// spacing of a first line that has none, layout 2's fixed alignments (2, 0,
// 1, 1), its second half-line's typeface, style, height and spacing (those of
// the first half-line).
// False with the reason in `error` (in the operator's language) when the file
// cannot be read or is no layout file at all: binary bytes (controls other
// than CR, LF and tab), a first line that is not a line-spacing mode (0 or 1,
// with or without "|1"), or a layout type line that is not a number; the
// layout is then left untouched. False too when no layout has its layout
// type: the header values are filled in, the lines are left empty.
// `incomplete`, when given, tells whether the file ended before its last value.
// A file larger than kLayoutFileLimit is refused, naming the limit.
bool ReadLayoutFile(const std::filesystem::path& path, Layout& layout, Utf8Text& error,
                    bool* incomplete = nullptr);
bool ParseLayoutFile(const std::string& content, Layout& layout, Utf8Text& error, bool* incomplete = nullptr);

// The file of a layout in the current generation. Texts are written as they
// are (a line break inside one would shift every later line, so it is written
// as a blank). Values the file keeps fixed are written as such, whatever the
// layout holds: no prefix on lines without one, row spacing 0 on first lines
// without one, layout 2's alignments 2, 0, 0, 1 and its second block copied
// from the first half-line. Missing lines are written as default ones.
// Throws IoError when no layout has the layout type.
std::string FormatLayoutFile(const Layout& layout);

// Writes FormatLayoutFile to `path` atomically: on any failure IoError is
// thrown and an existing file is left as it was. A layout type no layout
// has throws IoError before anything is written.
void WriteLayoutFile(const std::filesystem::path& path, const Layout& layout);

// The title of a project shown after the layout's caption: the last
// component of the file name (after the last "\" or "/"), trimmed, with the
// first ".LAP" in any letter case removed: "C:\Lapidi\Rossi.lap" -> "Rossi",
// "X.LAPIDE.LAP" -> "XIDE.LAP".
std::string ProjectTitle(const std::string& fileName);

// The name proposed for a file made from the slab (a drawing, a proof, a
// print to a file): the project title of its layout file followed by
// `extension`, or `fallback` followed by it while the slab comes from no
// file. "C:\Lapidi\Rossi.LAP", ".dxf" -> "Rossi.dxf".
std::string ProposedFileName(const std::string& layoutFile, const std::string& extension, const std::string& fallback);

}  // namespace vorna

// One slab layout as the editor holds it: the slab settings and, for the
// active layout type, its rows as their controls show them. Layout files
// (.LAP) store exactly this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorna {

// One inscription line of a layout.
struct LayoutLine {
    std::string text;         // as typed (upper case), untrimmed
    int32_t font = 0;         // typeface position; -1 when none is chosen
    int32_t style = 0;        // style position; -1 when none is chosen
    int32_t height = 0;       // height position; -1 when none is chosen
    int32_t spacing = 0;      // spacing between characters, mm
    int32_t alignment = 0;    // 0 left, 1 centre, 2 right
    std::string prefix;       // prefix text, for lines that have one
    int32_t prefixHeight = 0; // height position of the prefix
    int32_t prefixGap = 0;    // gap between prefix and text, mm
    std::string lineSpacing = "0";  // the text of the line's row-spacing edit

    bool operator==(const LayoutLine&) const = default;
};

// The birth and death dates of layouts 1 to 3, which share one set of choices.
struct LayoutDates {
    std::string birth;  // "dd-MM-yyyy" as the date field shows it, or empty
    std::string death;
    int32_t font = 0;
    int32_t style = 0;
    int32_t height = 0;
    int32_t spacing = 0;
    std::string lineSpacing = "0";  // the text of the dates' row-spacing edit

    bool operator==(const LayoutDates&) const = default;
};

struct Layout {
    // Slab settings.
    int32_t iInterlinea = 0;        // 0 automatic line spacing, other values manual
    int32_t iCarattere = 0;         // typeface propagation mode
    int32_t iTipoLastra = 0;        // layout type 0..3 (layouts 1..4)
    int32_t iDimensioniLastra = 0;  // slab dimension mode
    int32_t iAltezza = 0;
    int32_t iLarghezza = 0;
    int32_t iBSup = 0;
    int32_t iBInf = 0;
    int32_t iBLat = 0;
    int32_t iLargDate = 0;

    // The lines of the layout type, in file order: layout 1 has 3 (rows 1,
    // 2 and 5 of the editor), layout 2 has 4 (the two half-lines of the top
    // row, the row with a prefix, the last row), layout 3 has 3 (the last
    // with a prefix), layout 4 has 5 (all with prefixes). In layout 2 the
    // second half-line uses the first one's typeface, style, height and
    // spacing.
    std::vector<LayoutLine> lines;
    LayoutDates dates;         // layouts 1 to 3
    std::string halfLineGap = "0";  // layout 2: the text of the gap between the two half-lines

    bool operator==(const Layout&) const = default;
};

// The number of lines of a layout type (0 when the type is not 0..3).
int LayoutLineCount(int32_t layoutType);
bool LayoutHasDates(int32_t layoutType);
// Whether line `index` of a layout type has a prefix.
bool LayoutLineHasPrefix(int32_t layoutType, int index);

}  // namespace vorna

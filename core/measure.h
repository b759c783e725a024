// Measuring inscription text in millimetres: the width of a run of pieces
// and of a whole row as its gauge shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records.h"

namespace vorna {

class TypefaceCatalogue;

// The width of a run (a line text, a prefix or a date): every character's
// advance rounded to a whole millimetre (halves to even), less the approach
// of each pair with the character before it, plus the spacing between
// characters. 0 for a blank run.
double RunWidth(const TypefaceCatalogue& catalogue, int32_t typeface, int32_t style, int32_t heightIndex,
                const std::string& text, int32_t spacing);

// The right half-line of the split first row of layout 2, which the gauge
// of the row measures with the left one: its text, added with the left
// half-line's choices but without approaches, then the gap between the two.
struct RightHalfLine {
    std::string_view text;
    int32_t gap = 0;
};

// What a row's gauge measures: its text and, when it has a prefix that is
// not blank, the prefix at its own height and the gap between the two
// (only when the text is not blank either); or, with `rightHalf`, the whole
// split row when either half has a text. The row's width in millimetres
// before it is cut to whole millimetres.
double MeasureRowExact(const TypefaceCatalogue& catalogue, const InscriptionRow& row,
                       const RightHalfLine* rightHalf = nullptr);
// The number the gauge shows: the exact width in whole millimetres.
int32_t MeasureRow(const TypefaceCatalogue& catalogue, const InscriptionRow& row,
                   const RightHalfLine* rightHalf = nullptr);

}  // namespace vorna

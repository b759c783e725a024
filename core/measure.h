// Measuring inscription text in millimetres: the width of a run of pieces
// and of a whole row as its gauge shows it.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class TdmVorna;

// The width of a run (a line text, a prefix or a date): every character's
// advance rounded to a whole millimetre (halves to even), less the approach
// of each pair with the character before it, plus the spacing between
// characters. 0 for a blank run.
double RunWidth(const TdmVorna& dm, int32_t typeface, int32_t style, int32_t heightIndex, const std::string& text,
                int32_t spacing);

// What a row's gauge measures.
struct RowMeasure {
    std::string text;
    int32_t spacing = 0;
    int32_t typeface = 0;
    int32_t style = 0;
    int32_t heightIndex = 0;
    bool hasPrefix = false;
    std::string prefix;
    int32_t prefixHeightIndex = -1;
    int32_t prefixGap = -1;
    // The split first row of layout 2: `text` is the left half-line; the
    // right half is added without approaches, then the half-line gap.
    // Counted only while that layout is the one shown.
    bool halves = false;
    std::string rightHalf;
    int32_t halfGap = 0;
};

// The row's width in millimetres before it is cut to whole millimetres.
double MeasureRowExact(const TdmVorna& dm, const RowMeasure& row);
// The number the gauge shows: the exact width in whole millimetres.
int32_t MeasureRow(const TdmVorna& dm, const RowMeasure& row);

}  // namespace vorna

/*
 * Measures a run or a row by summing each character's catalogue advance, rounded half to even,
 * less the approach of each pair, plus the spacing between characters. RunWidth and
 * MeasureRowExact both add their runs through AddRun, so equal texts give equal sums. MeasureRow
 * only cuts the exact width to whole millimetres.
 */
#include "measure.h"

#include "catalogue.h"
#include "numbers.h"
#include "text.h"

namespace vorna {

namespace {

// Adds a run to w in the order the gauge sums it, so that the gauge and the
// composition round the same sums the same way.
void AddRun(const TypefaceCatalogue& catalogue, double& w, int32_t typeface, int32_t style, int32_t heightIndex,
            const std::string& text, int32_t spacing) {
    // The approach of each pair is looked up with both characters upper-cased, so "ab" and "AB"
    // take the same approach; the first character has none.
    std::string pair(2, ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        double a = 0;
        if (i > 0) {
            pair[0] = UpperAscii(text[i - 1]);
            pair[1] = UpperAscii(text[i]);
            a = catalogue.PairApproach(typeface, style, heightIndex, pair);
        }
        w = w + RoundHalfEven(catalogue.CharAdvance(typeface, style, heightIndex, static_cast<unsigned char>(text[i]))) - a;
    }
    // One spacing for each gap between characters: "ROSSI" with spacing 2 adds 4 x 2 = 8.
    w = w + static_cast<double>(static_cast<int64_t>(text.size()) - 1) * spacing;
}

}  // namespace

double RunWidth(const TypefaceCatalogue& catalogue, int32_t typeface, int32_t style, int32_t heightIndex, const std::string& text,
                int32_t spacing) {
    double w = 0;
    if (!IsBlank(text)) AddRun(catalogue, w, typeface, style, heightIndex, text, spacing);
    return w;
}

double MeasureRowExact(const TypefaceCatalogue& catalogue, const InscriptionRow& row, const RightHalfLine* rightHalf) {
    double w = 0;
    const bool hasText = !IsBlank(row.text);
    if (hasText) AddRun(catalogue, w, row.font, row.style, row.height, row.text, row.spacing);
    if (!IsBlank(row.prefix)) {
        AddRun(catalogue, w, row.font, row.style, row.prefixHeight, row.prefix, row.spacing);
        if (hasText) w = w + row.prefixGap;
    } else if (rightHalf) {
        // The right half-line counts only when the prefix is blank. Its characters take the left
        // half-line's typeface, style and height, with no approaches, and the gap is added
        // whenever either half holds text.
        const std::string right = Trim(rightHalf->text);
        if (!Trim(row.text).empty() || !right.empty()) {
            if (!right.empty()) {
                for (char c : right)
                    w = w + RoundHalfEven(catalogue.CharAdvance(row.font, row.style, row.height, static_cast<unsigned char>(c)));
                w = w + static_cast<double>(static_cast<int64_t>(right.size()) - 1) * row.spacing;
            }
            w = w + rightHalf->gap;
        }
    }
    return w;
}

int32_t MeasureRow(const TypefaceCatalogue& catalogue, const InscriptionRow& row, const RightHalfLine* rightHalf) {
    return WholeMillimetres(MeasureRowExact(catalogue, row, rightHalf));
}

}  // namespace vorna

/*
 * Checks the width arithmetic of the typeface catalogue against two shared program directories:
 * single character advances looked up by typeface, height index and character, pair approaches
 * taken from the catalogue's pair lists and scaled to the height, and row widths built from both.
 * Each test builds its own TdmVorna over one of the directories and, where it needs pairs, sets
 * lstStrette1 or lstStrette2 on that instance, so the pairs of one test do not reach another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "datamodule.h"
#include "fixture.h"
#include "measure.h"

namespace vorna {
namespace {

using test::ProgramDir;

// Built on the first call and then shared by every test that calls it.
ProgramDir& Standard() {
    static ProgramDir p;
    return p;
}

ProgramDir& Customised() {
    // Personalizzazione=1 changes the list of heights, as the cases below show: index 0 reads as
    // 2.5 there, and index 4, which answers in the standard edition, gives 0.
    static ProgramDir p({"[Vorna]", "dbMessaggi=VORNA.ITA", "Personalizzazione=1"});
    return p;
}

// The height argument is an index into the edition's list of heights, not a size in millimetres.
// An unknown typeface, a height of -1 and a character with no piece each give 0 instead of
// failing.
TEST(CharAdvance, ReadsTheColumnOfTheTypefaceAndHeightName) {
    TdmVorna std(Standard().Path());
    TdmVorna cust(Customised().Path());
    struct Case {
        const char* what;
        const TdmVorna& dm;
        int32_t typeface, height;
        unsigned char c;
        double advance;
    };
    const Case cases[] = {
        {"Z at 5", std, 0, 5, 'Z', 37.86},
        {"À at 5", std, 0, 5, 192, 37.86},
        {"Ò at 5", std, 0, 5, 210, 37.86},
        {"À elsewhere", std, 0, 4, 192, 0},
        {"Ò in the other typeface", std, 1, 3, 210, 0},
        {"full stop at 2", std, 0, 0, '.', 4},
        {"comma at 2", std, 0, 0, ',', 4.5},
        {"full stop at 2.5", std, 0, 1, '.', 4.5},
        {"height 4 of the standard edition", std, 0, 4, 'A', 38.92},
        {"no fifth height in the customised edition", cust, 0, 4, 'A', 0},
        {"first height of the customised edition is 2.5", cust, 0, 0, 'A', 24.31},
        {"second typeface has four heights", std, 1, 4, 'A', 0},
        {"second typeface at 5", std, 1, 3, 'W', 45.9},
        {"second typeface is the same in both editions", cust, 1, 0, 'I', 6},
        {"lower case has no piece", std, 0, 2, 'a', 0},
        {"blank", std, 0, 2, ' ', 22},
        {"apostrophe at 4", std, 0, 4, '\'', 9.5},
        {"no third typeface", std, 2, 0, 'A', 0},
        {"no height chosen", std, 0, -1, 'A', 0},
    };
    // EXPECT_EQ compares the doubles exactly, and the case's text is printed on a mismatch.
    for (const auto& c : cases) EXPECT_EQ(c.dm.Catalogue().CharAdvance(c.typeface, 0, c.height, c.c), c.advance) << c.what;
}

TEST(PairApproach, TakesTheLastMatchingPairOfTheStyleScaledByHeight) {
    TdmVorna dm(Standard().Path());
    // Entries are style, pair and approach. lstStrette1 serves the first typeface and lstStrette2
    // the second, as the call with typeface 1 shows. AV appears twice for style 0, and the result
    // 2.2 shows that the later entry wins.
    dm.Catalogue().lstStrette1 = {{0, "AV", 1.0}, {1, "TA", 3.0}, {0, "AV", 2.2}, {0, "LT", -1.5}};
    dm.Catalogue().lstStrette2 = {{0, "AV", 2.7}};
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 0, "AV"), 2.2);
    // The approach is scaled by the height's size over a reference size of the typeface: 2.2 × 52
    // / 22 = 5.2 at index 5. At index 0 the factor is 22 / 22, so 2.2 comes back unchanged.
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 5, "AV"), 2.2 * (52.0 / 22.0));  // 5.2 mm at height 5
    EXPECT_NEAR(dm.Catalogue().PairApproach(0, 0, 5, "AV"), 5.2, 1e-12);
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(0, 0, 2, "LT"), -1.5 * 32.0 / 22.0);
    EXPECT_EQ(dm.Catalogue().PairApproach(0, 0, 2, "TA"), 0);  // another style's pair
    EXPECT_EQ(dm.Catalogue().PairApproach(0, 0, 2, "av"), 0);  // pairs are compared exactly
    EXPECT_EQ(dm.Catalogue().PairApproach(0, 0, 2, "VA"), 0);
    // The second typeface scales over 27 instead of 22: 2.7 × 52 / 27 = 5.2 at its index 3.
    EXPECT_DOUBLE_EQ(dm.Catalogue().PairApproach(1, 0, 3, "AV"), 2.7 * 52.0 / 27.0);
    EXPECT_EQ(dm.Catalogue().PairApproach(2, 0, 0, "AV"), 0);
    EXPECT_EQ(dm.Catalogue().PairApproach(0, 0, -1, "AV"), 0);
}

// What the gauge shows for a row (with the right half-line of a split row),
// and the width before rounding.
struct GaugeCase {
    const char* what;
    InscriptionRow row;
    // The width in millimetres before rounding, compared within 1e-9.
    double exact;
    // What MeasureRow gives for the same row: the exact width cut to whole millimetres.
    int32_t shown;
    std::optional<RightHalfLine> rightHalf = std::nullopt;
};

InscriptionRow Row(const char* text, int32_t height, int32_t spacing, int32_t typeface = 0, int32_t style = 0) {
    InscriptionRow r;
    // Comma operators set all five fields in one statement, and the typeface goes into the field
    // named font.
    r.text = text, r.height = height, r.spacing = spacing, r.font = typeface, r.style = style;
    return r;
}

// Takes the row by value and returns a copy with the prefix text, its height index and the gap
// between prefix and text.
InscriptionRow WithPrefix(InscriptionRow r, const char* prefix, int32_t height, int32_t gap) {
    r.prefix = prefix, r.prefixHeight = height, r.prefixGap = gap;
    return r;
}

TEST(Gauge, MeasuresRowsAsTheEditorShowsThem) {
    TdmVorna dm(Standard().Path());
    // Style 1 has the pairs; style 0 none.
    dm.Catalogue().lstStrette1 = {{1, "AV", 2.0}, {1, "ID", 5.0}, {1, "DI", 1.0}, {1, "AB", 3.0}, {1, "A ", 1.0}};
    // Only style 1 carries pairs, so the rows with style 0 show widths without approaches. At the
    // prefix's height index 1 the scale factor is 27 / 22.
    const double dI = 1.0 * 27.0 / 22.0;  // the pair DI at the prefix height 2.5
    // Each character adds its advance, each gap between two measured characters adds the spacing,
    // and each pair found subtracts its scaled approach. For example, AV in style 1 at index 2
    // gives 29 + 30 + 3 − 2 × 32/22 = 59.09, which is shown as 59. Each advance is first rounded
    // half to even, so a comma of 4.5 counts 4 and an apostrophe of 9.5 counts 10. A row of blanks
    // alone measures 0, yet blanks beside text count 22 each.
    const GaugeCase cases[] = {
        {"AV without pairs: 29 + 30 + 3", Row("AV", 2, 3), 62, 62},
        {"AV with a pair of 2 mm at 22 mm", Row("AV", 2, 3, 0, 1), 62 - 2.0 * 32 / 22, 59},
        {"blank then A", Row(" A", 2, 3), 54, 54},
        {"only blanks", Row("   ", 2, 3), 0, 0},
        {"empty", Row("", 2, 3), 0, 0},
        {"one character adds no spacing", Row("A", 2, 6), 29, 29},
        {"a trailing blank is measured", Row("A ", 2, 6), 57, 57},
        {"a trailing blank with its pair", Row("A ", 2, 6, 0, 1), 57 - 32.0 / 22, 56},
        {"comma 4.5 counts 4", Row(",,", 1, 0), 8, 8},
        {"apostrophe 9.5 counts 10", Row("''", 4, 0), 20, 20},
        {"lower case has no advance", Row("ab", 2, 6), 6, 6},
        {"a typeface without slot measures the spacing", Row("ABC", 2, 6, 2), 12, 12},
        {"no height chosen measures the spacing", Row("ABC", -1, 6), 12, 12},
        // Prefix DI at 2.5 (25 + 9 + 6, less the pair DI) + text ANNI at 3 (29+26+26+11 + 3 x 6) + gap 20.
        {"prefix and text", WithPrefix(Row("ANNI", 2, 6, 0, 1), "DI", 1, 20), 40 - dI + 110 + 20, 169},
        {"prefix alone: no gap", WithPrefix(Row("  ", 2, 6, 0, 1), "DI", 1, 20), 40 - dI, 39},
        {"blank prefix: text alone", WithPrefix(Row("ANNI", 2, 6, 0, 1), " ", 1, 20), 110, 110},
        // Half-lines: the right half adds its advances without pairs, then the gap.
        {"both halves", Row("A", 2, 6, 0, 1), 29 + 29 + 26 + 6 + 30, 120, RightHalfLine{" AB ", 30}},
        {"right half only", Row("", 2, 6, 0, 1), 29 + 26 + 6 + 30, 91, RightHalfLine{"AB", 30}},
        {"left half only", Row("A", 2, 6), 29 + 30, 59, RightHalfLine{"  ", 30}},
        {"no half-line text", Row(" ", 2, 6), 0, 0, RightHalfLine{"", 30}},
    };
    // A case without a right half passes nullptr. The right half adds its advances without pairs
    // and leaves out its outer blanks. The gap is added whenever either half has text.
    for (const auto& c : cases) {
        const RightHalfLine* rightHalf = c.rightHalf ? &*c.rightHalf : nullptr;
        EXPECT_NEAR(MeasureRowExact(dm.Catalogue(), c.row, rightHalf), c.exact, 1e-9) << c.what;
        EXPECT_EQ(MeasureRow(dm.Catalogue(), c.row, rightHalf), c.shown) << c.what;
    }
    // RunWidth takes the typeface, height index 2, the text and spacing 3 directly, and gives the
    // same 62 as the AV row without pairs. A run of a blank and a tab measures 0.
    EXPECT_EQ(RunWidth(dm.Catalogue(), 0, 0, 2, "AV", 3), 62);
    EXPECT_EQ(RunWidth(dm.Catalogue(), 0, 0, 2, " \t", 3), 0);
}

TEST(Gauge, CutsWidthsToWholeMillimetresDroppingExactHalves) {
    // At height index 0 the scale factor is 22 / 22, so the approach is subtracted unscaled. A and
    // V are 20 each, so 40 − 0.5 = 39.5 is shown as 39, and 40 − 0.49 = 39.51 as 40.
    TdmVorna dm(Standard().Path());
    // A pair of 0.5 mm at height 2 leaves a width of x.5: shown rounded down.
    dm.Catalogue().lstStrette1 = {{0, "AV", 0.5}, {0, "VA", 0.49}};
    EXPECT_EQ(MeasureRowExact(dm.Catalogue(), Row("AV", 0, 0)), 20 + 20 - 0.5);
    EXPECT_EQ(MeasureRow(dm.Catalogue(), Row("AV", 0, 0)), 39);
    EXPECT_EQ(MeasureRow(dm.Catalogue(), Row("VA", 0, 0)), 40);  // 39.51
}

}  // namespace
}  // namespace vorna

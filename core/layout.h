// One slab layout as the editor holds it: the slab settings and, for the
// active layout type, its rows as their controls show them. Layout files
// (.LAP) store exactly this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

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

struct Layout : SlabSettings {
    // The lines of the layout type, one per `lines` entry of its
    // description (below), in file order.
    std::vector<LayoutLine> lines;
    LayoutDates dates;         // layouts 1 to 3
    std::string halfLineGap = "0";  // layout 2: the text of the gap between the two half-lines

    bool operator==(const Layout&) const = default;
};

// The slab settings as DEFAULT.SET holds them and as a layout file starts:
// twelve lines, line 1 the line-spacing mode, lines 3 and 11 holding nothing
// (written as "0" and empty).
inline constexpr int kSlabSettingsLines = 12;
std::vector<std::string> SlabSettingsText(const SlabSettings& settings);
// Takes the value of line `line` (1..12) of the slab settings; a text that
// is no number counts 0.
void ReadSlabSettingsLine(SlabSettings& settings, int line, const std::string& text);

// ---------------------------------------------------------------------------
// The four layout types, described once. The editor builds its pages from
// these descriptions, the layout file reads and writes its lines by them, the
// print records and the preview's spacing rows are filled from them.
//
// Controls are numbered per layout as the windows name them: the typeface,
// style and spacing lists of a row share one number ("cbFont2L3",
// "cbStile2L3", "edInterspazio2L3"), the height lists, text edits, prefix
// edits, gap edits, line-spacing edits, alignment buttons and gauges have
// their own numbering. 0 stands for "no such control".

// One row of a layout page, top to bottom.
struct RowDescription {
    enum class Kind {
        Line,        // one line of text
        HalfLines,   // two half-lines side by side (layout 2, row 1)
        PrefixLine,  // a prefix and a line
        Dates,       // the birth and the death date, sharing their choices
    };
    Kind kind = Kind::Line;
    int lists = 0;            // number of the typeface, style and spacing controls
    int text = 0;             // number of the text edit (HalfLines: the left half)
    int text2 = 0;            // HalfLines: the right half
    int corpo = 0;            // number of the height list
    int corpoPrefix = 0;      // number of the prefix height list
    int preRiga = 0;          // number of the prefix edit
    int intRighe = 0;         // number of the prefix (or half-line) gap edit
    int intLinea = 0;         // number of the line-spacing edit above the row
    int intLineaDeath = 0;    // Dates on two rows: the line-spacing edit above the death date
    int align = 0;            // number of the alignment buttons; 0: the alignment is fixed
    int gauge = 0;            // number of the gauge
    bool sideBySide = false;  // Dates: both on one row
    int fixedAlignment = 0;   // when align is 0: 0 left, 1 centre, 2 right
    // The preview lists the row's spacing, with the line-spacing edit
    // `previewGap` (0: none) under it, and shows them while the row has
    // something to print: its text or its prefix, the prefix not counted
    // when `previewByText`, both dates; the split top row by its right half.
    bool previewSpacing = true;
    int previewGap = 0;
    bool previewByText = false;
};

// One line of `Layout::lines`: the row it belongs to (for the split top row
// of layout 2, which half) and the line-spacing edit whose text it carries
// in the layout file.
struct FileLine {
    int row = 0;                 // position in `rows`
    bool rightHalf = false;
    int lineSpacing = 0;         // number of the line-spacing edit, 0 for none
    int writtenAlignment = -1;   // the value the file always holds; -1: the line's own
};

// One step of placing a layout on the slab, top to bottom.
struct ComposeStep {
    enum class Kind {
        Line,       // print record `index`
        LineGap,    // down by the line spacing of print record `index`
        DateGap,    // down by the line spacing of date `index`
        Dates,      // the two dates measured together, so that their columns line up
        Date,       // date `index`, centred on a row of its own
        DateLeft,   // date `index`, left of the centre, on the current row
        DateRight,  // date `index`, right of the centre, on the current row
    };
    Kind kind = Kind::Line;
    size_t index = 0;
};

struct LayoutDescription {
    std::vector<RowDescription> rows;  // the page, top to bottom
    std::vector<FileLine> lines;       // the layout's lines, in file and print order
    std::vector<ComposeStep> composition;  // how the slab is placed, top to bottom
    // What the layout file holds after the dates' line-spacing edit.
    enum class AfterDates { Nothing, Zero, HalfLineGap } afterDates = AfterDates::Nothing;

    // Position of the dates in `rows`, -1 for none.
    int DatesRow() const;
    // The line-spacing edit the dates carry: the one above the death date,
    // or above both when they stand side by side.
    int DatesLineSpacing() const;
    bool LineHasPrefix(size_t line) const;
    // The two halves of the split top row of layout 2.
    bool IsLeftHalf(size_t line) const;
    bool IsRightHalf(size_t line) const { return line < lines.size() && lines[line].rightHalf; }
    // Both dates stand on one row.
    bool DatesSideBySide() const;
    // The alignment the editor fixes for a line, -1 when the operator chooses it.
    int FixedAlignment(size_t line) const;
    // The line whose row gives a line its typeface, style, height, spacing
    // and gauge: itself, or for the right half-line the left one.
    size_t ChoicesLine(size_t line) const;
    // The line-spacing edit whose value a line's print record carries. A
    // line without one of its own takes the one of the line below it: an
    // empty line then takes back the gap that follows it.
    int PrintLineSpacing(size_t line) const;
};

// The description of layout 1..4, as the windows number them.
const LayoutDescription& DescribeLayout(int layout);
// The description of a layout type 0..3, nullptr for any other.
const LayoutDescription* FindLayoutType(int32_t layoutType);

// The number of lines of a layout type (0 when the type is not 0..3).
int LayoutLineCount(int32_t layoutType);
bool LayoutHasDates(int32_t layoutType);
// Whether line `index` of a layout type has a prefix.
bool LayoutLineHasPrefix(int32_t layoutType, int index);

}  // namespace vorna

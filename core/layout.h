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

// The birth and death dates of one date row, which share one set of choices.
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
    std::vector<InscriptionRow> lines;
    // The dates of the description's date rows, top to bottom: the first
    // row's in `dates`, those of any further row in `moreDates`. Dates(n)
    // reaches either.
    LayoutDates dates;
    std::vector<LayoutDates> moreDates;
    std::string halfLineGap = "0";  // the text of the gap between two half-lines

    // The dates of date row `pair` (0 the first); the non-const one makes
    // room for them, the const one gives empty dates for a row not held.
    LayoutDates& Dates(size_t pair);
    const LayoutDates& Dates(size_t pair) const;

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
// The layout types, described once. Everything that tells one layout from
// another is here: the editor builds its pages and layout buttons from these
// descriptions and copies the first row's choices by them, the layout file
// reads and writes its lines by them, the print records, the automatic line
// spacing, the composition, the checks, the preview's spacing rows and the
// settings window's choice of layout follow them.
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
        Dates,       // a birth and a death date, sharing their choices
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
    int dateNumber = 0;       // Dates: the number in the date fields' names ("dtpNato1L5"); 0 for none ("dtpNatoL1")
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
        Dates,      // the two dates of date row `index` (0 the first) measured together, so that their columns line up
        Date,       // date `index`, centred on a row of its own
        DateLeft,   // date `index`, left of the centre, on the current row
        DateRight,  // date `index`, right of the centre, on the current row, which then ends below the taller of the two
    };
    Kind kind = Kind::Line;
    size_t index = 0;
};

// A print record: a line record (lstRighe) or a date record (lstDate).
struct PrintRecord {
    bool date = false;
    size_t index = 0;
};

// Two print records that stand on one row, which the automatic line spacing
// counts once: one row fewer, and the height of `givenBack` given back.
struct SharedRow {
    PrintRecord first, second;
    bool always = false;  // whatever their texts; otherwise only when both have one
    PrintRecord givenBack;
};

struct LayoutDescription {
    const char* caption = "";          // catalogue key of the layout's caption ("TLastra1")
    std::vector<RowDescription> rows;  // the page, top to bottom
    std::vector<FileLine> lines;       // the layout's lines, in file and print order
    std::vector<ComposeStep> composition;  // how the slab is placed, top to bottom
    // What the layout file holds after the dates' line-spacing edit.
    // (after the last date row's)
    enum class AfterDates { Nothing, Zero, HalfLineGap } afterDates = AfterDates::Nothing;
    // How the first row's choices reach the other rows of the page. The
    // typeface goes only when iCarattere is 0; the style and the height too,
    // unless `copyAlways` (then they always go).
    bool copyAlways = false;
    // A style that reaches a row with a prefix refills the prefix's heights
    // too; false: the prefix keeps its heights and takes the text's face.
    bool prefixHeightsFollowStyle = true;
    // Print records that share a row, for the automatic line spacing.
    std::vector<SharedRow> sharedRows = {};

    // Position of the first date row in `rows`, -1 for none.
    int DatesRow() const;
    // Positions of the date rows in `rows`, top to bottom; the dates of
    // date row n are date records 2n (birth) and 2n + 1 (death).
    std::vector<int> DatesRows() const;
    // Which date row (0 the first) a row of `rows` is, -1 for none.
    int DatesPair(int row) const;
    // The line-spacing edit the dates of date row `pair` carry: the one
    // above the death date, or above both when they stand side by side.
    int DatesLineSpacing(size_t pair = 0) const;
    bool LineHasPrefix(size_t line) const;
    // The two halves of the split top row of layout 2.
    bool IsLeftHalf(size_t line) const;
    bool IsRightHalf(size_t line) const { return line < lines.size() && lines[line].rightHalf; }
    // Both dates of date row `pair` stand on one row.
    bool DatesSideBySide(size_t pair = 0) const;
    // The half-lines' line records, left and right; false when the layout has none.
    bool HalfLines(size_t& left, size_t& right) const;
    // The alignment the editor fixes for a line, -1 when the operator chooses it.
    int FixedAlignment(size_t line) const;
    // The line whose row gives a line its typeface, style, height, spacing
    // and gauge: itself, or for the right half-line the left one.
    size_t ChoicesLine(size_t line) const;
    // Line `line` of `layoutLines` (a layout's lines, in file order) as the
    // editor shows it, the one rule by which the layout file reads and
    // writes a line and the print records take it: its text; the typeface,
    // style, height and spacing of its choices line; its fixed alignment
    // where the layout fixes one; its prefix, prefix height and gap only
    // where its row has a prefix, and its row-spacing text only where it
    // carries a row-spacing edit (the defaults otherwise). A line past the
    // end of `lines` counts as a default one.
    InscriptionRow LineAsShown(const std::vector<InscriptionRow>& layoutLines, size_t line) const;
    // The line-spacing edit whose value a line's print record carries. A
    // line without one of its own takes the one of the line below it: an
    // empty line then takes back the gap that follows it.
    int PrintLineSpacing(size_t line) const;
};

// How many layouts there are: layouts 1..LayoutCount(), layout types
// 0..LayoutCount() - 1 (the type is the layout's number less one).
int LayoutCount();
// The description of layout 1..LayoutCount(), as the windows number them.
const LayoutDescription& DescribeLayout(int layout);
// The description of a layout type, nullptr for a type no layout has.
const LayoutDescription* FindLayoutType(int32_t layoutType);

// The program's layouts in their place, the layouts given while it lives:
// a test shows so that a layout added to the description is all a new
// layout takes. Not for the program itself.
class LayoutsReplaced {
public:
    explicit LayoutsReplaced(std::vector<LayoutDescription> layouts);
    ~LayoutsReplaced();
    LayoutsReplaced(const LayoutsReplaced&) = delete;
    LayoutsReplaced& operator=(const LayoutsReplaced&) = delete;

private:
    std::vector<LayoutDescription> layouts_;
    const std::vector<LayoutDescription>* before_;
};
// The program's own layouts, 1..n.
std::vector<LayoutDescription> ProgramLayouts();

// The number of lines of a layout type (0 for a type no layout has).
int LayoutLineCount(int32_t layoutType);
bool LayoutHasDates(int32_t layoutType);
// Whether line `index` of a layout type has a prefix.
bool LayoutLineHasPrefix(int32_t layoutType, int index);

}  // namespace vorna

#include "layout.h"

#include <iterator>

#include "numbers.h"

namespace vorna {

namespace {

// The line of each slab setting.
struct SettingLine {
    int line;
    int32_t SlabSettings::*field;
};
constexpr SettingLine kSettingLines[] = {
    {1, &SlabSettings::iInterlinea},       {2, &SlabSettings::iCarattere}, {4, &SlabSettings::iTipoLastra},
    {5, &SlabSettings::iDimensioniLastra}, {6, &SlabSettings::iAltezza},   {7, &SlabSettings::iLarghezza},
    {8, &SlabSettings::iBSup},             {9, &SlabSettings::iBInf},      {10, &SlabSettings::iBLat},
    {12, &SlabSettings::iLargDate},
};

using Kind = RowDescription::Kind;
using Step = ComposeStep::Kind;

// Layout 4: five lines with prefixes; row n has the height lists 2n - 1 and
// 2n, and shows in the preview with the line-spacing edit below it.
RowDescription Layout4Row(int n) {
    return {.kind = Kind::PrefixLine, .lists = n, .text = n, .corpo = 2 * n - 1, .corpoPrefix = 2 * n, .preRiga = n,
            .intRighe = n, .intLinea = n == 1 ? 0 : n, .align = n, .gauge = n, .previewGap = n == 5 ? 0 : n + 1};
}

// The gaps are those of the records' line-spacing edits: the one above the
// next row, or above the dates, is not always carried by the record above it.

const LayoutDescription kLayouts[] = {
    // Layout 1: three lines, the dates on two rows.
    {.caption = "TLastra1",
     .rows = {{.lists = 1, .text = 1, .corpo = 1, .align = 1, .gauge = 1, .previewGap = 2},
              {.lists = 2, .text = 2, .corpo = 2, .intLinea = 2, .align = 2, .gauge = 2, .previewGap = 3},
              {.kind = Kind::Dates, .lists = 3, .corpo = 3, .intLinea = 3, .intLineaDeath = 4, .previewGap = 4},
              {.lists = 4, .text = 4, .corpo = 4, .intLinea = 5, .align = 4, .gauge = 4, .previewGap = 5}},
     .lines = {{.row = 0, .lineSpacing = 3}, {.row = 1, .lineSpacing = 2}, {.row = 3, .lineSpacing = 5}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::LineGap, 0}, {Step::Dates},
                     {Step::Date, 0}, {Step::DateGap, 0}, {Step::Date, 1}, {Step::LineGap, 2}, {Step::Line, 2}},
     .afterDates = LayoutDescription::AfterDates::Zero},
    // Layout 2: two half-lines, a line with prefix, the dates, a last line;
    // every alignment fixed. Its file has always held 0 for the row with a
    // prefix, although that row is centred; the value is never read back.
    // A style from the first row leaves the prefix's heights as they are.
    // The two half-lines count as one row when both have a text.
    {.caption = "TLastra2",
     .rows = {{.kind = Kind::HalfLines, .lists = 1, .text = 1, .text2 = 2, .corpo = 1, .intRighe = 1, .gauge = 1,
               .fixedAlignment = 2, .previewGap = 2},
              {.kind = Kind::PrefixLine, .lists = 2, .text = 3, .corpo = 2, .corpoPrefix = 3, .preRiga = 1,
               .intRighe = 2, .intLinea = 2, .gauge = 2, .fixedAlignment = 1, .previewGap = 3, .previewByText = true},
              {.kind = Kind::Dates, .lists = 3, .corpo = 4, .intLinea = 3, .intLineaDeath = 4, .previewGap = 4},
              {.lists = 4, .text = 4, .corpo = 5, .intLinea = 5, .gauge = 4, .fixedAlignment = 1, .previewGap = 5}},
     .lines = {{.row = 0, .lineSpacing = 3, .writtenAlignment = 2},
               {.row = 0, .rightHalf = true, .writtenAlignment = 0},
               {.row = 1, .lineSpacing = 2, .writtenAlignment = 0},
               {.row = 3, .lineSpacing = 5, .writtenAlignment = 1}},
     .composition = {{Step::Line, 0}, {Step::Line, 1}, {Step::LineGap, 2}, {Step::Line, 2}, {Step::LineGap, 0},
                     {Step::Dates}, {Step::Date, 0}, {Step::DateGap, 0}, {Step::Date, 1}, {Step::LineGap, 3},
                     {Step::Line, 3}},
     .afterDates = LayoutDescription::AfterDates::HalfLineGap,
     .prefixHeightsFollowStyle = false,
     .sharedRows = {{.first = {false, 0}, .second = {false, 1}, .givenBack = {false, 1}}}},
    // Layout 3: two lines, a line with prefix, both dates on one row; the
    // first row's style and height always reach the others. For the row of
    // the dates, the automatic line spacing has always given back the
    // height of the first line, whatever the texts: its slabs stay so.
    {.caption = "TLastra3",
     .rows = {{.lists = 1, .text = 1, .corpo = 1, .align = 1, .gauge = 1, .previewGap = 2},
              {.lists = 2, .text = 2, .corpo = 2, .intLinea = 2, .align = 2, .gauge = 2, .previewGap = 3},
              {.kind = Kind::PrefixLine, .lists = 3, .text = 3, .corpo = 3, .corpoPrefix = 4, .preRiga = 1,
               .intRighe = 1, .intLinea = 3, .align = 3, .gauge = 3, .previewGap = 4},
              {.kind = Kind::Dates, .lists = 4, .corpo = 5, .intLinea = 4, .sideBySide = true,
               .previewSpacing = false}},
     .lines = {{.row = 0}, {.row = 1, .lineSpacing = 2}, {.row = 2, .lineSpacing = 3}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::LineGap, 2}, {Step::Line, 2},
                     {Step::DateGap, 0}, {Step::Dates}, {Step::DateLeft, 0}, {Step::DateRight, 1}},
     .copyAlways = true,
     .sharedRows = {{.first = {true, 0}, .second = {true, 1}, .always = true, .givenBack = {false, 0}}}},
    // Layout 4: five lines with prefixes; the first row's style and height
    // always reach the others.
    {.caption = "TLastra4",
     .rows = {Layout4Row(1), Layout4Row(2), Layout4Row(3), Layout4Row(4), Layout4Row(5)},
     .lines = {{.row = 0}, {.row = 1, .lineSpacing = 2}, {.row = 2, .lineSpacing = 3}, {.row = 3, .lineSpacing = 4},
               {.row = 4, .lineSpacing = 5}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::LineGap, 2}, {Step::Line, 2},
                     {Step::LineGap, 3}, {Step::Line, 3}, {Step::LineGap, 4}, {Step::Line, 4}},
     .copyAlways = true},
    // Layout 5, a couple's slab: a line with prefix ("QUI RIPOSANO"), each
    // name on a line of its own with its birth and death date side by side
    // on the row under it, and a last line. The names stand one above the
    // other, each across the whole width: a name and surname in pieces of a
    // height that reads from a few steps away rarely fit in half a slab,
    // and each pair of dates stays right under the name it belongs to. Each
    // date row counts as one row for the automatic line spacing when both its
    // dates are there, as the half-lines of layout 2 do.
    {.caption = "TLastra5",
     .rows = {{.kind = Kind::PrefixLine, .lists = 1, .text = 1, .corpo = 1, .corpoPrefix = 2, .preRiga = 1,
               .intRighe = 1, .align = 1, .gauge = 1, .previewGap = 2},
              {.lists = 2, .text = 2, .corpo = 3, .intLinea = 2, .align = 2, .gauge = 2, .previewGap = 3},
              {.kind = Kind::Dates, .lists = 3, .corpo = 4, .intLinea = 3, .sideBySide = true, .dateNumber = 1,
               .previewGap = 4},
              {.lists = 4, .text = 3, .corpo = 5, .intLinea = 4, .align = 3, .gauge = 3, .previewGap = 5},
              {.kind = Kind::Dates, .lists = 5, .corpo = 6, .intLinea = 5, .sideBySide = true, .dateNumber = 2,
               .previewGap = 6},
              {.lists = 6, .text = 4, .corpo = 7, .intLinea = 6, .align = 4, .gauge = 4}},
     .lines = {{.row = 0}, {.row = 1, .lineSpacing = 2}, {.row = 3, .lineSpacing = 4}, {.row = 5, .lineSpacing = 6}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::DateGap, 0}, {Step::Dates, 0},
                     {Step::DateLeft, 0}, {Step::DateRight, 1}, {Step::LineGap, 2}, {Step::Line, 2},
                     {Step::DateGap, 2}, {Step::Dates, 1}, {Step::DateLeft, 2}, {Step::DateRight, 3},
                     {Step::LineGap, 3}, {Step::Line, 3}},
     .sharedRows = {{.first = {true, 0}, .second = {true, 1}, .givenBack = {true, 1}},
                    {.first = {true, 2}, .second = {true, 3}, .givenBack = {true, 3}}}},
};

}  // namespace

int LayoutDescription::DatesRow() const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == Kind::Dates) return static_cast<int>(i);
    return -1;
}

std::vector<int> LayoutDescription::DatesRows() const {
    std::vector<int> found;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == Kind::Dates) found.push_back(static_cast<int>(i));
    return found;
}

int LayoutDescription::DatesPair(int row) const {
    const std::vector<int> found = DatesRows();
    for (size_t n = 0; n < found.size(); ++n)
        if (found[n] == row) return static_cast<int>(n);
    return -1;
}

int LayoutDescription::DatesLineSpacing(size_t pair) const {
    const std::vector<int> found = DatesRows();
    if (pair >= found.size()) return 0;
    const RowDescription& dates = rows[static_cast<size_t>(found[pair])];
    return dates.sideBySide ? dates.intLinea : dates.intLineaDeath;
}

bool LayoutDescription::LineHasPrefix(size_t line) const {
    return line < lines.size() && !lines[line].rightHalf &&
           rows[static_cast<size_t>(lines[line].row)].kind == Kind::PrefixLine;
}

bool LayoutDescription::IsLeftHalf(size_t line) const {
    return line < lines.size() && !lines[line].rightHalf &&
           rows[static_cast<size_t>(lines[line].row)].kind == Kind::HalfLines;
}

bool LayoutDescription::DatesSideBySide(size_t pair) const {
    const std::vector<int> found = DatesRows();
    return pair < found.size() && rows[static_cast<size_t>(found[pair])].sideBySide;
}

bool LayoutDescription::HalfLines(size_t& left, size_t& right) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (IsRightHalf(i)) {
            left = ChoicesLine(i);
            right = i;
            return true;
        }
    return false;
}

int LayoutDescription::FixedAlignment(size_t line) const {
    const RowDescription& row = rows[static_cast<size_t>(lines[line].row)];
    if (row.align) return -1;
    return lines[line].rightHalf ? 0 : row.fixedAlignment;
}

size_t LayoutDescription::ChoicesLine(size_t line) const {
    for (size_t i = 0; i < line; ++i)
        if (lines[i].row == lines[line].row) return i;
    return line;
}

InscriptionRow LayoutDescription::LineAsShown(const std::vector<InscriptionRow>& given, size_t line) const {
    static const InscriptionRow missing;
    auto at = [&](size_t i) -> const InscriptionRow& { return i < given.size() ? given[i] : missing; };
    const InscriptionRow& own = at(line);
    const InscriptionRow& choices = at(ChoicesLine(line));
    InscriptionRow shown;
    shown.text = own.text;
    shown.font = choices.font;
    shown.style = choices.style;
    shown.height = choices.height;
    shown.spacing = choices.spacing;
    const int fixed = FixedAlignment(line);
    shown.alignment = fixed >= 0 ? fixed : own.alignment;
    if (LineHasPrefix(line)) {
        shown.prefix = own.prefix;
        shown.prefixHeight = own.prefixHeight;
        shown.prefixGap = own.prefixGap;
    }
    if (lines[line].lineSpacing) shown.lineSpacing = own.lineSpacing;
    return shown;
}

int LayoutDescription::PrintLineSpacing(size_t line) const {
    if (lines[line].lineSpacing || line + 1 >= lines.size()) return lines[line].lineSpacing;
    return lines[line + 1].lineSpacing;
}

std::vector<std::string> SlabSettingsText(const SlabSettings& settings) {
    std::vector<std::string> lines;
    for (int n = 1; n <= kSlabSettingsLines; ++n) {
        int32_t value = 0;
        bool holdsValue = n == 3;  // line 3 is written as 0, line 11 empty
        for (const SettingLine& l : kSettingLines)
            if (l.line == n) value = settings.*l.field, holdsValue = true;
        lines.push_back(holdsValue ? std::to_string(value) : std::string());
    }
    return lines;
}

void ReadSlabSettingsLine(SlabSettings& settings, int line, const std::string& text) {
    for (const SettingLine& l : kSettingLines)
        if (l.line == line) settings.*l.field = IntOr(text, 0);
}

LayoutDates& Layout::Dates(size_t pair) {
    if (pair == 0) return dates;
    if (moreDates.size() < pair) moreDates.resize(pair);
    return moreDates[pair - 1];
}

const LayoutDates& Layout::Dates(size_t pair) const {
    static const LayoutDates none;
    if (pair == 0) return dates;
    return pair <= moreDates.size() ? moreDates[pair - 1] : none;
}

namespace {

// The layouts in use: the program's own, or those a test put in their place.
const std::vector<LayoutDescription>* replaced = nullptr;

}  // namespace

LayoutsReplaced::LayoutsReplaced(std::vector<LayoutDescription> layouts)
    : layouts_(std::move(layouts)), before_(replaced) {
    replaced = &layouts_;
}

LayoutsReplaced::~LayoutsReplaced() { replaced = before_; }

std::vector<LayoutDescription> ProgramLayouts() { return {std::begin(kLayouts), std::end(kLayouts)}; }

int LayoutCount() { return replaced ? static_cast<int>(replaced->size()) : static_cast<int>(std::size(kLayouts)); }

const LayoutDescription& DescribeLayout(int layout) {
    return replaced ? (*replaced)[static_cast<size_t>(layout - 1)] : kLayouts[layout - 1];
}

const LayoutDescription* FindLayoutType(int32_t layoutType) {
    return layoutType >= 0 && layoutType < LayoutCount() ? &DescribeLayout(layoutType + 1) : nullptr;
}

int LayoutLineCount(int32_t layoutType) {
    const LayoutDescription* d = FindLayoutType(layoutType);
    return d ? static_cast<int>(d->lines.size()) : 0;
}

bool LayoutHasDates(int32_t layoutType) {
    const LayoutDescription* d = FindLayoutType(layoutType);
    return d && d->DatesRow() >= 0;
}

bool LayoutLineHasPrefix(int32_t layoutType, int index) {
    const LayoutDescription* d = FindLayoutType(layoutType);
    return d && index >= 0 && d->LineHasPrefix(static_cast<size_t>(index));
}

}  // namespace vorna

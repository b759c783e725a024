#include "layout.h"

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

const LayoutDescription kLayouts[4] = {
    // Layout 1: three lines, the dates on two rows.
    {.rows = {{.lists = 1, .text = 1, .corpo = 1, .align = 1, .gauge = 1, .previewGap = 2},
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
    {.rows = {{.kind = Kind::HalfLines, .lists = 1, .text = 1, .text2 = 2, .corpo = 1, .intRighe = 1, .gauge = 1,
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
     .afterDates = LayoutDescription::AfterDates::HalfLineGap},
    // Layout 3: two lines, a line with prefix, both dates on one row.
    {.rows = {{.lists = 1, .text = 1, .corpo = 1, .align = 1, .gauge = 1, .previewGap = 2},
              {.lists = 2, .text = 2, .corpo = 2, .intLinea = 2, .align = 2, .gauge = 2, .previewGap = 3},
              {.kind = Kind::PrefixLine, .lists = 3, .text = 3, .corpo = 3, .corpoPrefix = 4, .preRiga = 1,
               .intRighe = 1, .intLinea = 3, .align = 3, .gauge = 3, .previewGap = 4},
              {.kind = Kind::Dates, .lists = 4, .corpo = 5, .intLinea = 4, .sideBySide = true,
               .previewSpacing = false}},
     .lines = {{.row = 0}, {.row = 1, .lineSpacing = 2}, {.row = 2, .lineSpacing = 3}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::LineGap, 2}, {Step::Line, 2},
                     {Step::DateGap, 0}, {Step::Dates}, {Step::DateLeft, 0}, {Step::DateRight, 1}}},
    // Layout 4: five lines with prefixes.
    {.rows = {Layout4Row(1), Layout4Row(2), Layout4Row(3), Layout4Row(4), Layout4Row(5)},
     .lines = {{.row = 0}, {.row = 1, .lineSpacing = 2}, {.row = 2, .lineSpacing = 3}, {.row = 3, .lineSpacing = 4},
               {.row = 4, .lineSpacing = 5}},
     .composition = {{Step::Line, 0}, {Step::LineGap, 1}, {Step::Line, 1}, {Step::LineGap, 2}, {Step::Line, 2},
                     {Step::LineGap, 3}, {Step::Line, 3}, {Step::LineGap, 4}, {Step::Line, 4}}},
};

}  // namespace

int LayoutDescription::DatesRow() const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == Kind::Dates) return static_cast<int>(i);
    return -1;
}

int LayoutDescription::DatesLineSpacing() const {
    const int row = DatesRow();
    if (row < 0) return 0;
    const RowDescription& dates = rows[static_cast<size_t>(row)];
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

bool LayoutDescription::DatesSideBySide() const {
    const int row = DatesRow();
    return row >= 0 && rows[static_cast<size_t>(row)].sideBySide;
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

const LayoutDescription& DescribeLayout(int layout) { return kLayouts[layout - 1]; }

const LayoutDescription* FindLayoutType(int32_t layoutType) {
    return layoutType >= 0 && layoutType <= 3 ? &kLayouts[layoutType] : nullptr;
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

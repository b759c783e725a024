/*
 * Turns a layout into print lists and placed pieces. BuildPrintLists copies the layout's lines and
 * date pairs into PrintLists with measured widths and line gaps, then AutoLineSpacing may spread
 * the slab's free height evenly. RespacePrintLists and TakeSpacingRows apply the preview's spacing
 * rows to the lists and back to the layout. Composer then walks the layout description's
 * composition steps from the top border down, adding one piece per character to both the slab's
 * pieces and lstStampa. A Dates step must measure a pair before its Date steps place either date.
 * SlabCode hashes the composed result into a short code.
 */
#include "compose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "catalogue.h"
#include "config.h"
#include "files.h"
#include "measure.h"
#include "messages.h"
#include "numbers.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

// The zero at index 3 is tested before the leading zero is removed: "05-03-1920" becomes
// "05-3-1920" and then "5-3-1920", and "10-05-1920" becomes "10-5-1920".
std::string PrintDateText(const std::string& shown) {
    std::string s = shown;
    if (s.size() >= 4 && s[3] == '0') s.erase(3, 1);
    if (!s.empty() && s[0] == '0') s.erase(0, 1);
    return s;
}

namespace {

// The spacing text is parsed with 0 as IntOr's fallback.
int32_t SpacingOf(const std::string& text) { return IntOr(text, 0); }

// The line records of the half-lines of a layout of `layoutType`, when it
// has them and the lists hold them.
bool HalfLinesOf(int32_t layoutType, const PrintLists& lists, size_t& left, size_t& right) {
    const LayoutDescription* desc = FindLayoutType(layoutType);
    // Both records must lie inside lstRighe, so lists shorter than the layout answer false instead
    // of being indexed past their end.
    return desc && desc->HalfLines(left, right) && left < lists.lstRighe.size() && right < lists.lstRighe.size();
}

}  // namespace


namespace {
Utf8Text NoSuchLayoutType(int32_t type) {
    // The type is counted from 0 in the code and shown to the operator counted from 1.
    return OperatorText("TipoLastraKO", "Layout type %1 does not exist",
                        {Utf8Text::Number(static_cast<int64_t>(type) + 1)});
}
}  // namespace

int32_t AutoLineSpacing(PrintLists& lists, const SlabSettings& slab, const TypefaceCatalogue& catalogue) {
    // A nonzero slab spacing was chosen by the operator and is left as it is; -1 tells the caller
    // that nothing was changed.
    if (slab.iInterlinea != 0) return -1;
    // Row heights: typeface 0 takes the first slot's heights, any other the second's.
    auto height = [&](int32_t typeface, int32_t heightIndex) {
        const auto& heights = catalogue.CorpiOrSecond(typeface);
        if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
        return heights[static_cast<size_t>(heightIndex)].iAltezzaMM;
    };
    // The free height starts as the height between the top and bottom borders. It is held in int64
    // so that subtracting many row heights cannot overflow.
    int64_t free = static_cast<int64_t>(slab.iAltezza) - slab.iBSup - slab.iBInf;
    int64_t rows = 0;
    for (const PrintLine& line : lists.lstRighe) {
        const InscriptionRow& r = line.row;
        // Every line counts as a row, but only a line with text or a prefix uses up height.
        if (!(r.text + r.prefix).empty()) free -= height(r.font, r.height);
        ++rows;
    }
    for (const TRecDateStampa& d : lists.lstDate) {
        if (!d.sData.empty()) free -= height(d.iFont, d.iCorpo);
        ++rows;
    }
    // Records that stand on one row count once, as their layout says.
    auto record = [&](const PrintRecord& r) -> std::optional<std::pair<const std::string*, int32_t>> {
        if (r.date) {
            if (r.index >= lists.lstDate.size()) return std::nullopt;
            const TRecDateStampa& d = lists.lstDate[r.index];
            return std::pair{&d.sData, height(d.iFont, d.iCorpo)};
        }
        if (r.index >= lists.lstRighe.size()) return std::nullopt;
        const InscriptionRow& l = lists.lstRighe[r.index].row;
        return std::pair{&l.text, height(l.font, l.height)};
    };
    if (const LayoutDescription* desc = FindLayoutType(slab.iTipoLastra))
        for (const SharedRow& shared : desc->sharedRows) {
            const auto first = record(shared.first), second = record(shared.second), given = record(shared.givenBack);
            if (!given) continue;
            // A shared row gives back one row and the given record's height. It does so when
            // always is set, or when both of its records exist and hold text.
            if (shared.always || (first && second && !first->first->empty() && !second->first->empty())) {
                free += given->second;
                --rows;
            }
        }
    // There is always at least one gap, so a single row does not divide by zero. Worked example:
    // 300 mm free over 4 rows gives 3 gaps of 100 mm; 100 mm over 3 gaps gives 33.33, rounded to
    // 33.
    const int64_t gaps = std::max<int64_t>(rows - 1, 1);
    double gap = RoundHalfEven(static_cast<double>(free) / static_cast<double>(gaps));
    // Slab dimensions at the ends of their range still give a gap.
    gap = std::clamp(gap, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max()));
    const auto result = static_cast<int32_t>(gap);
    // Every line and every date gets the same gap, replacing the gaps taken from the layout.
    for (PrintLine& r : lists.lstRighe) r.lineGap = result;
    for (TRecDateStampa& d : lists.lstDate) d.iIntLinea = result;
    return result;
}

void BuildPrintLists(PrintLists& lists, const SlabSettings& slab, const TypefaceCatalogue& catalogue,
                     const Layout& layout) {
    const int32_t type = slab.iTipoLastra;
    const LayoutDescription* desc = FindLayoutType(type);
    // An unknown layout type, or a layout with fewer lines than its description, stops the build
    // with a CompositionError before the lists are touched.
    if (!desc) throw CompositionError(NoSuchLayoutType(type));
    const size_t count = desc->lines.size();
    if (layout.lines.size() < count)
        throw CompositionError(OperatorText("RigheKO", "The layout has %1 lines; layout %2 needs %3",
                                            {Utf8Text::Number(layout.lines.size()), Utf8Text::Number(type + 1),
                                             Utf8Text::Number(count)}));
    const auto& L = layout.lines;
    using Kind = RowDescription::Kind;

    const size_t pairs = desc->DatesRows().size();
    // The value of a line-spacing edit, from the line (or the dates) that
    // carries its text.
    auto lineSpacing = [&](int edit) -> int32_t {
        // Edit number 0 means the row has no spacing edit. Otherwise the first line whose
        // description names this edit supplies the text, then the date pairs are searched, and
        // failing both the answer is 0.
        if (!edit) return 0;
        for (size_t i = 0; i < count; ++i)
            if (desc->lines[i].lineSpacing == edit) return SpacingOf(L[i].lineSpacing);
        for (size_t pair = 0; pair < pairs; ++pair)
            if (edit == desc->DatesLineSpacing(pair)) return SpacingOf(layout.Dates(pair).lineSpacing);
        return 0;
    };
    // The gap between the half-lines, the layout's own; 10 mm where there are none.
    size_t left = 0, right = 0;
    const bool halves = desc->HalfLines(left, right);
    // dIntRighe is the gap that ComposeLine and LineWidth later add between the half-lines.
    lists.dIntRighe = halves ? IntOr(layout.halfLineGap, 0) : 10;

    // Every line as the editor shows it.
    std::vector<InscriptionRow> shown;
    shown.reserve(count);
    for (size_t i = 0; i < count; ++i) shown.push_back(desc->LineAsShown(L, i));

    // The gauge of a line's row, measured on its final values.
    auto gauge = [&](size_t i) {
        if (halves && i == left) {
            const RightHalfLine rightHalf{shown[right].text, SpacingOf(layout.halfLineGap)};
            return MeasureRow(catalogue, shown[i], &rightHalf);
        }
        return MeasureRow(catalogue, shown[i]);
    };

    lists.lstRighe.clear();
    lists.lstDate.clear();
    for (size_t i = 0; i < count; ++i) {
        PrintLine line;
        line.row = shown[i];
        // The width comes from the gauge of the line named by ChoicesLine, which can be another
        // line of the same row.
        line.width = gauge(desc->ChoicesLine(i));
        line.lineGap = lineSpacing(desc->PrintLineSpacing(i));
        lists.lstRighe.push_back(std::move(line));
    }
    for (size_t pair = 0; pair < pairs; ++pair) {
        const LayoutDates& dates = layout.Dates(pair);
        // Each pair adds its birth record and then its death record, so record 2p is the birth and
        // 2p+1 the death of pair p; ComposeDateBlock and ComposeDate rely on that order.
        for (const std::string* date : {&dates.birth, &dates.death}) {
            TRecDateStampa d;
            d.sData = PrintDateText(*date);
            d.iFont = dates.font;
            d.iStile = dates.style;
            d.iCorpo = dates.height;
            d.iInterspazio = dates.spacing;
            d.iIntLinea = SpacingOf(dates.lineSpacing);
            lists.lstDate.push_back(d);
        }
    }

    // The rows of spacing controls, top to bottom.
    lists.lstInterlinee.clear();
    for (size_t r = 0; r < desc->rows.size(); ++r) {
        const RowDescription& row = desc->rows[r];
        // Only rows with previewSpacing get an entry, in the same order that ForEachSpacingRow
        // hands out values.
        if (!row.previewSpacing) continue;
        TRecInterlinea entry;
        entry.iIntLinea = lineSpacing(row.previewGap);
        if (row.kind == Kind::Dates) {
            const LayoutDates& dates = layout.Dates(static_cast<size_t>(desc->DatesPair(static_cast<int>(r))));
            entry.iInterspazio = dates.spacing;
            // A dates row counts as present only when both of its dates hold non-blank text.
            entry.bPresente = !IsBlank(dates.birth) && !IsBlank(dates.death);
        }
        for (size_t i = 0; i < count; ++i) {
            if (desc->lines[i].row != static_cast<int>(r)) continue;
            // The row's spacing is taken from the line that holds the row's choices.
            if (desc->ChoicesLine(i) == i) entry.iInterspazio = L[i].spacing;
            if (row.kind == Kind::HalfLines && !desc->lines[i].rightHalf) continue;
            // Each later line of the row overwrites bPresente, so the last line that reaches this
            // point decides. On a half-line row that is the right half.
            entry.bPresente =
                !IsBlank(L[i].text) || (desc->LineHasPrefix(i) && !row.previewByText && !IsBlank(L[i].prefix));
        }
        lists.lstInterlinee.push_back(entry);
    }
    // It is called last, so an automatic gap overwrites the per-line gaps filled above. With a
    // fixed slab spacing it returns -1 and changes nothing.
    AutoLineSpacing(lists, slab, catalogue);
}

namespace {

// The rows of a layout that the preview lists with a spacing, each with the
// values the operator left in it, top to bottom.
template <typename Visit>
void ForEachSpacingRow(const LayoutDescription& desc, const std::vector<SpacingRowValues>& values, Visit visit) {
    // values[n] belongs to the n-th row that has previewSpacing. The walk stops when either the
    // rows or the values run out.
    size_t next = 0;
    for (size_t r = 0; r < desc.rows.size() && next < values.size(); ++r)
        if (desc.rows[r].previewSpacing) visit(static_cast<int>(r), desc.rows[r], values[next++]);
}

}  // namespace

void RespacePrintLists(PrintLists& lists, int32_t layoutType, const Composer& composer,
                       const std::vector<SpacingRowValues>& values) {
    const LayoutDescription* desc = FindLayoutType(layoutType);
    auto& R = lists.lstRighe;
    // An unknown type, or lists shorter than the description, leaves the lists unchanged.
    if (!desc || R.size() < desc->lines.size()) return;
    const size_t count = desc->lines.size();
    using Kind = RowDescription::Kind;

    // The two date records of date row `pair`.
    auto datesOf = [&](size_t pair, auto set) {
        // A pair's records are 2·pair and 2·pair+1, and any record past the end of lstDate is
        // skipped.
        for (size_t d = 2 * pair; d < 2 * pair + 2 && d < lists.lstDate.size(); ++d) set(lists.lstDate[d]);
    };
    const size_t pairs = desc->DatesRows().size();
    ForEachSpacingRow(*desc, values, [&](int r, const RowDescription& row, const SpacingRowValues& v) {
        if (row.kind == Kind::Dates)
            datesOf(static_cast<size_t>(desc->DatesPair(r)), [&](TRecDateStampa& d) { d.iInterspazio = v.spacing; });
        for (size_t i = 0; i < count; ++i)
            if (desc->lines[i].row == r) R[i].row.spacing = v.spacing;
        // A row without a gap edit sets only the spacing.
        if (!row.previewGap) return;
        for (size_t i = 0; i < count; ++i)
            if (desc->PrintLineSpacing(i) == row.previewGap) R[i].lineGap = v.gap;
        for (size_t pair = 0; pair < pairs; ++pair)
            if (desc->DatesLineSpacing(pair) == row.previewGap)
                datesOf(pair, [&](TRecDateStampa& d) { d.iIntLinea = v.gap; });
    });
    // Every line is measured again as its row's gauge measures it.
    for (size_t i = 0; i < count; ++i) {
        const Kind kind = desc->rows[static_cast<size_t>(desc->lines[i].row)].kind;
        const Composer::WidthOf what = kind == Kind::PrefixLine ? Composer::WidthOf::WithPrefix
                                       : kind == Kind::HalfLines ? Composer::WidthOf::WholeRow
                                                                 : Composer::WidthOf::TextOnly;
        // The width is measured on the choices line's row, as BuildPrintLists measures it.
        R[i].width = composer.LineWidth(R[desc->ChoicesLine(i)].row, what);
    }
}

ComposedSlab ComposeSlab(const CompositionInput& input, const std::function<void(const std::string&)>& inform) {
    // No display callback is given, so the pieces are only recorded.
    Composer composer(input);
    composer.ComposeLayout({}, inform);
    return composer.TakeSlab();
}

std::vector<TRecStampa> ComposedSlab::PrintList() const {
    std::vector<TRecStampa> list;
    list.reserve(pieces.size());
    // Every entry has type 1 and sits at the piece's template position.
    for (const PlacedPiece& p : pieces) list.push_back({p.outline, p.templateX, p.templateY, p.width, p.height, 1});
    return list;
}

ComposedSlab::Box ComposedSlab::Extent() const {
    // The box starts as the slab itself, so the extent is never smaller than the slab, and pieces
    // outside it make it larger.
    Box box{0, 0, static_cast<double>(settings.iLarghezza), static_cast<double>(settings.iAltezza)};
    for (const PlacedPiece& p : pieces) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.x + p.width);
        box.bottom = std::max(box.bottom, p.top + p.height);
    }
    return box;
}

namespace {

// Hundredths of a millimetre as a whole number: the same on every machine
// and in every locale.
int64_t Hundredths(double mm) { return static_cast<int64_t>(std::llround(mm * 100)); }

}  // namespace

std::string SlabCode(const ComposedSlab& slab) {
    // FNV-1a over a plain description of the slab, folded to 32 bits.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](const std::string& text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        // A newline byte after each field keeps "ab" followed by "c" apart from "a" followed by
        // "bc".
        hash ^= 0x0A;
        hash *= 1099511628211ull;
    };
    const SlabSettings& s = slab.settings;
    // Only the slab's size and borders, and each piece's character, font, style, height name and
    // position, enter the hash. Widths, outline files and picture paths do not.
    add("slab " + std::to_string(s.iLarghezza) + " " + std::to_string(s.iAltezza) + " " + std::to_string(s.iBSup) +
        " " + std::to_string(s.iBInf) + " " + std::to_string(s.iBLat));
    for (const PlacedPiece& p : slab.pieces)
        add(std::to_string(p.character) + " " + std::to_string(p.font) + " " + std::to_string(p.style) + " " +
            p.heightName + " " + std::to_string(Hundredths(p.x)) + " " + std::to_string(Hundredths(p.top)));
    // The high 32 bits are xored into the low 32, then printed as two groups of four uppercase hex
    // digits: 0x1A2B3C4D becomes "1A2B-3C4D". Those 9 characters fit the 16-byte buffer.
    const auto folded = static_cast<uint32_t>(hash ^ (hash >> 32));
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(folded >> 16), static_cast<unsigned>(folded & 0xFFFF));
    return text;
}

void TakeSpacingRows(Layout& layout, const std::vector<SpacingRowValues>& values) {
    // This writes the preview's values back into the layout. It does nothing for an unknown type
    // or a layout that is too short.
    const LayoutDescription* desc = FindLayoutType(layout.iTipoLastra);
    if (!desc || layout.lines.size() < desc->lines.size()) return;
    using Kind = RowDescription::Kind;
    const size_t pairs = desc->DatesRows().size();
    ForEachSpacingRow(*desc, values, [&](int r, const RowDescription& row, const SpacingRowValues& v) {
        if (row.kind == Kind::Dates) layout.Dates(static_cast<size_t>(desc->DatesPair(r))).spacing = v.spacing;
        for (size_t i = 0; i < desc->lines.size(); ++i)
            if (desc->lines[i].row == r && desc->ChoicesLine(i) == i) layout.lines[i].spacing = v.spacing;
        // With automatic spacing (iInterlinea 0), the computed gaps are not written into the
        // layout.
        if (!row.previewGap || layout.iInterlinea == 0) return;
        for (size_t i = 0; i < desc->lines.size(); ++i)
            if (desc->lines[i].lineSpacing == row.previewGap) layout.lines[i].lineSpacing = std::to_string(v.gap);
        for (size_t pair = 0; pair < pairs; ++pair)
            if (desc->DatesLineSpacing(pair) == row.previewGap) layout.Dates(pair).lineSpacing = std::to_string(v.gap);
    });
}

// ---------------------------------------------------------------------------

const PrintLine& Composer::Line(size_t k) const {
    // The missing line is reported counted from 1.
    if (k >= in_.lists.lstRighe.size())
        throw CompositionError(OperatorText("RigaManca", "Line %1 of the layout is missing", {Utf8Text::Number(k + 1)}));
    return in_.lists.lstRighe[k];
}

const TRecDateStampa& Composer::Date(size_t k) const {
    if (k >= in_.lists.lstDate.size())
        throw CompositionError(OperatorText("DataManca", "Date %1 of the layout is missing", {Utf8Text::Number(k + 1)}));
    return in_.lists.lstDate[k];
}

Composer::Height Composer::HeightOf(int32_t font, int32_t style, int32_t heightIndex, const char* key,
                                    const char* english, size_t line) const {
    // Typeface 0 reads the first slot's heights and any other typeface the second slot's. An index
    // outside the list throws with the caller's message key and line number.
    const auto& heights = in_.catalogue.CorpiOrSecond(font);
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size())
        throw CompositionError(OperatorText(key, english, {Utf8Text::Number(line)}));
    const TRecCorpi& c = heights[static_cast<size_t>(heightIndex)];
    Height h;
    h.font = font;
    h.style = style;
    h.index = heightIndex;
    h.name = c.sCorpo;
    h.h = c.iAltezzaMM;
    h.styleDir = in_.config.StyleFolder(font, style);
    // The height name and a backslash are appended straight onto styleDir.
    h.outlineDir = h.styleDir + c.sCorpo + "\\";
    return h;
}

const Composer::Picture& Composer::PictureOf(const std::string& styleDir, unsigned char c) {
    // The cache is keyed first by style folder (holding the resolved folder) and then by character
    // code (holding the file and whether it exists). ComposeLayout clears it.
    auto folder = pictures_.find(styleDir);
    if (folder == pictures_.end())
        folder = pictures_.emplace(styleDir, PictureFolder{ResolvePath(in_.programDirectory, styleDir), {}}).first;
    auto& pictures = folder->second.pictures;
    auto it = pictures.find(c);
    if (it == pictures.end()) {
        Picture picture;
        // The file name is the decimal character code: 'A' (65) gives 65.WMF.
        picture.file = ResolvePath(folder->second.located, std::to_string(c) + ".WMF");
        std::error_code ec;
        picture.exists = fs::exists(picture.file, ec);
        it = pictures.emplace(c, std::move(picture)).first;
    }
    return it->second;
}

double Composer::Advance(int32_t font, int32_t style, int32_t height, unsigned char c) const {
    return in_.catalogue.CharAdvance(font, style, height, c);
}

void Composer::Place(unsigned char c, double x, double top, double advance, const Height& height,
                     bool pictureChecked) {
    const double h = height.h;
    const Picture& found = PictureOf(height.styleDir, c);
    const fs::path& picture = found.file;
    // Text lines check for the picture first and pass true. Prefixes and dates pass false, so a
    // missing picture throws an IoError that names it.
    if (!pictureChecked && !found.exists)
        throw IoError(OperatorText("FiguraKO", "The picture of the character %1 is missing: %2",
                                   {CharacterName(c), DisplayNameIn(in_.programDirectory, picture)}));
    TRecStampa e;
    // The outline file is the height folder plus the decimal code and ".STA".
    e.sFileSagoma = height.outlineDir + std::to_string(c) + ".STA";
    // The display callback is optional; without it the piece is only recorded.
    if (display_) display_(picture, e.sFileSagoma, x, top, advance, h);
    // Template coordinates are slab coordinates shifted by the offsets that ComposeLayout sets.
    e.dX = x - dOffX;
    e.dY = top - dOffY;
    e.dLarghezza = advance;
    e.dAltezza = h;
    e.iTipo = 1;
    PlacedPiece piece;
    piece.character = c;
    piece.font = height.font;
    piece.style = height.style;
    piece.heightIndex = height.index;
    piece.heightName = height.name;
    piece.place = place_;
    piece.outline = e.sFileSagoma;
    piece.picture = picture;
    piece.x = x;
    piece.top = top;
    piece.width = advance;
    piece.height = h;
    piece.templateX = e.dX;
    piece.templateY = e.dY;
    slab_.pieces.push_back(std::move(piece));
    // The slab's pieces and lstStampa grow together, one entry per piece.
    in_.lists.lstStampa.push_back(std::move(e));
}

void Composer::ComposeLayout(const Display& display, const Inform& inform) {
    display_ = display;
    inform_ = inform;
    // Every piece of state from an earlier run is reset here, so one Composer can compose again.
    pictures_.clear();  // files may have come or gone since the last composition
    lstDateBlocco.clear();
    in_.lists.lstStampa.clear();
    slab_ = {};
    slab_.settings = in_.slab;
    // The offsets turn slab positions into template positions: the lateral and top borders less
    // the template offsets.
    dOffX = in_.slab.iBLat - kTemplateOffsetX;
    dOffY = in_.slab.iBSup - kTemplateOffsetY;

    const LayoutDescription* desc = FindLayoutType(in_.slab.iTipoLastra);
    if (!desc) throw CompositionError(NoSuchLayoutType(in_.slab.iTipoLastra));
    // Composition starts at the top border, in millimetres down the slab.
    double y = in_.slab.iBSup;
    double leftEnd = y;  // where the date left of the centre ends
    for (const ComposeStep& step : desc->composition) {
        switch (step.kind) {
            case ComposeStep::Kind::Line: y = ComposeLine(step.index, y); break;
            case ComposeStep::Kind::LineGap: y += Line(step.index).lineGap; break;
            case ComposeStep::Kind::DateGap: y += Date(step.index).iIntLinea; break;
            case ComposeStep::Kind::Dates: ComposeDateBlock(step.index); break;
            case ComposeStep::Kind::Date: y = ComposeDate(DatePlace::Centre, step.index, y); break;
            // A left-of-centre date records where it ends but does not move y, so the right-hand
            // date starts on the same row.
            case ComposeStep::Kind::DateLeft: leftEnd = ComposeDate(DatePlace::LeftOfCentre, step.index, y); break;
            case ComposeStep::Kind::DateRight:
                // y moves below whichever of the two dates ends lower.
                y = std::max(leftEnd, ComposeDate(DatePlace::RightOfCentre, step.index, y));
                break;
        }
    }
}

double Composer::ComposeLine(size_t k, double y) {
    const PrintLine& printed = Line(k);
    const InscriptionRow& r = printed.row;
    const LayoutDescription* desc = FindLayoutType(in_.slab.iTipoLastra);
    const bool rightHalf = desc && desc->IsRightHalf(k);
    // A right half-line with text restarts at the top border. An empty one first adds its gap,
    // which the early return below takes away again.
    if (rightHalf) {
        if (!r.text.empty())
            y = in_.slab.iBSup;  // the second half-line stands on the top row
        else
            y += printed.lineGap;
    }
    // An empty line returns y less its own gap, so the LineGap step that follows adds nothing
    // overall.
    if (r.text.empty() && r.prefix.empty()) return y - printed.lineGap;  // takes no room, nor its gap

    const Height line = HeightOf(r.font, r.style, r.height, "CorpoRigaKO", "Line %1 has no height chosen", k + 1);
    const double bottom = y + line.h;
    // Only the baseline is rounded half-even to a whole millimetre. Example: y = 12.4 and height
    // 30 give bottom 42.4, baseline 42 and top 12; the unrounded 42.4 is returned.
    const double baseline = RoundHalfEven(bottom);
    const double top = baseline - line.h;

    const double width = in_.slab.iLarghezza;
    double x;
    // Alignment 1 centres the line's width on the slab. Alignment 2 right-aligns it inside the
    // lateral border, or centres a left half-line. Any other value aligns left.
    switch (r.alignment) {
        case 1:
            x = width / 2 - printed.width / 2.0;
            break;
        case 2:
            x = (desc && desc->IsLeftHalf(k)) ? width / 2 - printed.width / 2.0
                                              : width - printed.width - in_.slab.iBLat;
            break;
        default:
            if (rightHalf) {
                // After the first half-line, measured with this line's choices.
                const std::string& first = Line(desc->ChoicesLine(k)).row.text;
                double w0 = 0;
                for (size_t i = 0; i < first.size(); ++i) {
                    w0 += Advance(r.font, r.style, r.height, static_cast<unsigned char>(first[i]));
                    if (i > 0)
                        w0 -= in_.catalogue.PairApproach(r.font, r.style, r.height,
                                                         std::string{UpperAscii(first[i - 1]), UpperAscii(first[i])});
                }
                if (!first.empty()) w0 += static_cast<double>(r.spacing) * static_cast<double>(first.size() - 1);
                // A left-aligned right half-line starts where the whole row begins, plus the
                // half-line gap and the width of the first half. Example: slab 400, row width 200,
                // gap 10 and first half 80 give x = 200 − 100 + 10 + 80 = 190.
                x = width / 2 - printed.width / 2.0 + in_.lists.dIntRighe + WholeMillimetres(w0);
            } else {
                // A left-aligned line starts at the lateral border.
                x = in_.slab.iBLat;
            }
            break;
    }

    // Positions are summed left to right, x + a and then the spacing, as the
    // placing arithmetic is written: another grouping can move a coordinate
    // by its last bit and a rounded drawing coordinate by 0.01 mm.
    if (!r.prefix.empty()) {
        place_ = {SlabPlace::Part::Prefix, k};
        // The prefix pieces are of their own height, on the line's baseline.
        const Height pre = HeightOf(r.font, r.style, r.prefixHeight, "CorpoPrefissoKO",
                                    "The prefix of line %1 has no height chosen", k + 1);
        for (size_t i = 0; i < r.prefix.size(); ++i) {
            const auto c = static_cast<unsigned char>(r.prefix[i]);
            // Pair approaches are looked up by the upper-cased characters of the pair.
            if (i > 0)
                x -= in_.catalogue.PairApproach(r.font, r.style, r.prefixHeight,
                                                std::string{UpperAscii(r.prefix[i - 1]), UpperAscii(r.prefix[i])});
            const double a = Advance(r.font, r.style, r.prefixHeight, c);
            // Prefix pieces stand on the line's baseline: their top is the baseline less the
            // prefix height.
            Place(c, x, baseline - pre.h, a, pre, false);
            x = x + a + r.spacing;
        }
        // This takes back the spacing added after the last prefix piece and puts the prefix gap in
        // its place.
        x = x - r.spacing + r.prefixGap;
    }

    place_ = {SlabPlace::Part::Line, k};
    for (size_t i = 0; i < r.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(r.text[i]);
        if (i > 0)
            x -= in_.catalogue.PairApproach(r.font, r.style, r.height,
                                            std::string{UpperAscii(r.text[i - 1]), UpperAscii(r.text[i])});
        // The picture is checked before placing, so the line stops at the first character that has
        // no picture, without an error, and Place is told the check is done.
        if (!PictureOf(line.styleDir, c).exists) break;  // a piece the style does not have ends the line
        const double a = Advance(r.font, r.style, r.height, c);
        Place(c, x, top, a, line, true);
        x = x + a + r.spacing;
    }
    return bottom;
}

double Composer::PartWidth(const TRecDateStampa& d, const std::string& text) const {
    if (text.empty()) return 0;
    double w = 0;
    // Each advance is rounded before the sum, then one spacing is added between each pair of
    // characters: advances 20.4 and 19.6 with spacing 3 give 20 + 20 + 3 = 43.
    for (char c : text) w += RoundHalfEven(Advance(d.iFont, d.iStile, d.iCorpo, static_cast<unsigned char>(c)));
    return w + static_cast<double>(d.iInterspazio) * static_cast<double>(text.size() - 1);
}

void Composer::ComposeDateBlock(size_t pair) {
    const TRecDateStampa& d0 = Date(2 * pair);
    const TRecDateStampa& d1 = Date(2 * pair + 1);
    // Each date text is prefixed with its symbol and a space, so the date's own text starts at
    // index 2.
    const std::string texts[2] = {"* " + d0.sData, "+ " + d1.sData};
    const TRecDateStampa* dates[2] = {&d0, &d1};
    TRecDate rec[2];

    // Only the birth date decides the mode for both dates. It is "S" when the birth date's own
    // text has at most two characters, otherwise "N".
    sModoDate = texts[0].size() <= 4 ? "S" : "N";
    dLargDate = 0;

    const LayoutDescription* desc = FindLayoutType(in_.slab.iTipoLastra);
    const bool sideBySide = desc && desc->DatesSideBySide(pair);
    // A date on a row of its own gets a symbol column that holds the symbol and a space, each
    // advance rounded.
    if (!sideBySide) {  // dates on rows of their own carry their symbols
        const char symbols[2] = {'*', '+'};
        for (int k = 0; k < 2; ++k) {
            const TRecDateStampa& d = *dates[k];
            rec[k].sSimbolo = std::string(1, symbols[k]);
            rec[k].dSimbolo = RoundHalfEven(Advance(d.iFont, d.iStile, d.iCorpo, symbols[k])) +
                              RoundHalfEven(Advance(d.iFont, d.iStile, d.iCorpo, ' '));
        }
        // Both dates share the wider column, so their parts line up under each other.
        rec[0].dColSimbolo = rec[1].dColSimbolo = std::max(rec[0].dSimbolo, rec[1].dSimbolo);
        dLargDate = rec[0].dColSimbolo;
    }

    if (sModoDate == "N") {
        for (int k = 0; k < 2; ++k) {
            // "* 5-3-1920": the day from the third character to the first
            // hyphen, the month up to the second, the year the rest.
            const std::string& t = texts[k];
            const size_t first = t.find('-', 2);
            const size_t second = first == std::string::npos ? std::string::npos : t.find('-', first + 1);
            // Example: "* 5-3-1920" gives day "5", month "3" and year "1920". Without a hyphen,
            // the whole date is the day and the month and year stay empty.
            rec[k].sGiorno = t.substr(2, first == std::string::npos ? std::string::npos : first - 2);
            if (first != std::string::npos)
                rec[k].sMese = t.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            if (second != std::string::npos) rec[k].sAnno = t.substr(second + 1);
            rec[k].dGiorno = PartWidth(*dates[k], rec[k].sGiorno);
            rec[k].dMese = PartWidth(*dates[k], rec[k].sMese);
        }
        // Day and month columns are as wide as the wider of the two dates.
        rec[0].dColGiorno = rec[1].dColGiorno = std::max(rec[0].dGiorno, rec[1].dGiorno);
        rec[0].dColMese = rec[1].dColMese = std::max(rec[0].dMese, rec[1].dMese);
        // Each separator is the birth date's spacing, its hyphen and the spacing again, and the
        // block holds two of them.
        const double separator = d0.iInterspazio + Advance(d0.iFont, d0.iStile, d0.iCorpo, '-') + d0.iInterspazio;
        dLargDate = dLargDate + rec[0].dColGiorno + separator + rec[0].dColMese + separator;
    } else {
        // In mode "S" the year is everything after the symbol and its space.
        rec[0].sAnno = texts[0].substr(2);
        rec[1].sAnno = texts[1].substr(2);
    }

    for (int k = 0; k < 2; ++k) rec[k].dAnno = PartWidth(*dates[k], rec[k].sAnno);
    rec[0].dColAnno = rec[1].dColAnno = std::max(rec[0].dAnno, rec[1].dAnno);
    dLargDate += rec[0].dColAnno;

    if (in_.slab.iLargDate > 0) {
        // Slack left inside a fixed width is split into fifths. ComposeDate adds one fifth after
        // the symbol, the day, each hyphen and the month. Example: fixed 200 and measured 170 give
        // 6 mm each.
        if (in_.slab.iLargDate >= dLargDate) {
            dExtraDate = (in_.slab.iLargDate - dLargDate) / 5;
            dLargDate = in_.slab.iLargDate;
        } else {
            // A fixed width narrower than the dates tells the operator and keeps the measured
            // width.
            if (inform_) inform_(in_.messages.Lookup("LargFissa"));
            dExtraDate = 0;
        }
    } else {
        dExtraDate = 0;  // no fixed width: no extra gaps
    }
    // The list only grows, so blocks measured for earlier pairs stay in place.
    if (lstDateBlocco.size() < 2 * pair + 2) lstDateBlocco.resize(2 * pair + 2);
    lstDateBlocco[2 * pair] = rec[0];
    lstDateBlocco[2 * pair + 1] = rec[1];
}

double Composer::ComposeDate(DatePlace place, size_t k, double y) {
    const TRecDateStampa& d = Date(k);
    // The pair's Dates step must already have run, or this throws.
    if (k >= lstDateBlocco.size())
        throw CompositionError(OperatorText("DateNonMisurate", "The dates of the layout are not measured"));
    const TRecDate& t = lstDateBlocco[k];
    // A date without a year places nothing and takes back its gap, so the following DateGap adds
    // nothing overall.
    if (t.sAnno.empty()) return y - d.iIntLinea;

    const bool birth = k % 2 == 0;
    const size_t pair = k / 2;
    const Height h = birth ? HeightOf(d.iFont, d.iStile, d.iCorpo, "CorpoNascitaKO", "The birth date has no height chosen", 1)
                           : HeightOf(d.iFont, d.iStile, d.iCorpo, "CorpoMorteKO", "The death date has no height chosen", 2);
    auto adv = [&](unsigned char c) { return Advance(d.iFont, d.iStile, d.iCorpo, c); };
    place_ = {birth ? SlabPlace::Part::Birth : SlabPlace::Part::Death, pair};
    auto place1 = [&](unsigned char c, double x) { Place(c, x, y, adv(c), h, false); };
    auto placeText = [&](const std::string& text, double p) {
        for (char c : text) {
            place1(static_cast<unsigned char>(c), p);
            p = p + adv(static_cast<unsigned char>(c)) + d.iInterspazio;
        }
    };
    // The gap between dates set side by side is the width of a space, a hyphen and a space.
    const double sep = adv(' ') + adv('-') + adv(' ');
    const double half = in_.slab.iLarghezza / 2.0;
    // Example: slab 400, block 150 and separator 30 give a left date starting at 200 − 150 − 15 =
    // 35, a right date at 215, and a centred date at 125.
    double x = place == DatePlace::LeftOfCentre ? half - dLargDate - sep / 2
               : place == DatePlace::Centre    ? half - dLargDate / 2
                                               : half + sep / 2;

    const LayoutDescription* desc = FindLayoutType(in_.slab.iTipoLastra);
    const bool sideBySide = desc && desc->DatesSideBySide(pair);
    if (!sideBySide && !t.sSimbolo.empty()) {
        place1(static_cast<unsigned char>(t.sSimbolo[0]),
               t.dSimbolo < t.dColSimbolo ? x + (t.dColSimbolo - t.dSimbolo) / 2 : x);
        x = x + t.dColSimbolo + dExtraDate;
    }
    if (sModoDate == "N") {
        // The day is right-aligned within its column and the month is centred; each hyphen follows
        // after one spacing.
        placeText(t.sGiorno, t.dGiorno < t.dColGiorno ? x + (t.dColGiorno - t.dGiorno) : x);
        x = x + t.dColGiorno + dExtraDate;
        place1('-', x + d.iInterspazio);
        x = x + adv('-') + 2.0 * d.iInterspazio + dExtraDate;
        placeText(t.sMese, t.dMese < t.dColMese ? x + (t.dColMese - t.dMese) / 2 : x);
        x = x + t.dColMese + dExtraDate;
        place1('-', x + d.iInterspazio);
        x = x + adv('-') + 2.0 * d.iInterspazio + dExtraDate;
    }
    // The year is trimmed and left-aligned at the start of its column.
    placeText(Trim(t.sAnno), x);
    x += t.dColAnno;
    // In year mode, when the dates are side by side, a " - " follows the birth year.
    if (sideBySide && sModoDate == "S" && birth) {
        for (unsigned char c : std::string(" - ")) {
            place1(c, x);
            x += adv(c);
        }
    }
    // Pieces stand at y unrounded, and the date takes exactly its height.
    return y + h.h;
}

int32_t Composer::LineWidth(const InscriptionRow& r, WidthOf what) const {
    // RunWidth is called only for text that is not blank; blank text counts as 0 wide.
    double w = IsBlank(r.text) ? 0 : RunWidth(in_.catalogue, r.font, r.style, r.height, r.text, r.spacing);
    if (what == WidthOf::WithPrefix && !IsBlank(r.prefix)) {
        w += RunWidth(in_.catalogue, r.font, r.style, r.prefixHeight, r.prefix, r.spacing);
        // The prefix gap counts only when there is also text after the prefix.
        if (!IsBlank(r.text)) w += r.prefixGap;
    } else if (size_t left = 0, right = 0;
               what == WidthOf::WholeRow && HalfLinesOf(in_.slab.iTipoLastra, in_.lists, left, right) &&
               !IsBlank(in_.lists.lstRighe[left].row.text + in_.lists.lstRighe[right].row.text)) {
        const std::string& second = in_.lists.lstRighe[right].row.text;
        if (!second.empty()) {
            for (char c : second) w += RoundHalfEven(Advance(r.font, r.style, r.height, static_cast<unsigned char>(c)));
            w += static_cast<double>(r.spacing) * static_cast<double>(second.size() - 1);
        }
        // The half-line gap is added even when the right half is empty, as long as the left half
        // has text.
        w += in_.lists.dIntRighe;
    }
    // The sum is turned into whole millimetres by WholeMillimetres.
    return WholeMillimetres(w);
}

}  // namespace vorna

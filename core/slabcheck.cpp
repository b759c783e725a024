/*
 * Checks a layout before its slab is made and turns the findings into operator-facing text.
 * SlabRuns splits the print lists into runs of characters per row, prefix and date. CheckPieces
 * looks up each character's advance, picture file and outline file through PieceFiles, which
 * caches paths, existence and damage. CheckFit measures the composed pieces against the slab's
 * margins. ComputeStockNeeds and CheckStock count pieces per stock row against stock levels and
 * minimums. CheckSlab runs these in that order on its own copy of the layout, and
 * SlabReport::Lines and the *Text helpers phrase the results through Say.
 */
#include "slabcheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>
#include <tuple>

#include "catalogue.h"
#include "compose.h"
#include "config.h"
#include "files.h"
#include "layoutfile.h"
#include "messages.h"
#include "outline.h"
#include "proof.h"
#include "slablimits.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

void UpperCaseTexts(Layout& layout) {
    for (InscriptionRow& line : layout.lines) {
        // The prefix is uppercased too, so runs and stock lookups see the same characters that get
        // printed.
        line.text = UpperCp1252(line.text);
        line.prefix = UpperCp1252(line.prefix);
    }
}

namespace {

// The characters a date of the date block places, as the composition cuts
// the texts: "* " + date, day up to the first hyphen, month up to the
// second, the year the rest; with a birth date of at most 2 characters the
// whole text is the year. Dates side by side carry no symbols; a birth year
// is followed by " - " there.
std::string DatePieces(bool sideBySide, const std::string& birth, const std::string& date, bool isBirth) {
    // "* " plus a birth date is at most 4 characters only when the birth date has at most 2, e.g.
    // "85"; that decision is taken from the birth text for both dates of the pair.
    const bool wholeText = ("* " + birth).size() <= 4;
    const std::string symbol = sideBySide ? "" : (isBirth ? "*" : "+");
    std::string out;
    if (wholeText) {
        if (date.empty()) return out;
        out = symbol + Trim(date);
        if (sideBySide && isBirth) out += " - ";
        return out;
    }
    // Two leading characters stand in for the "* " the composition prepends, and the search starts
    // after them: "12-03-1950" gives day "12", month "03", year "1950", placed as "*12-03-1950".
    const std::string t = "  " + date;
    const size_t first = t.find('-', 2);
    const size_t second = first == std::string::npos ? std::string::npos : t.find('-', first + 1);
    if (second == std::string::npos) return out;  // no year: nothing is placed
    const std::string day = t.substr(2, first - 2);
    const std::string month = t.substr(first + 1, second - first - 1);
    const std::string year = t.substr(second + 1);
    if (year.empty()) return out;
    return symbol + day + "-" + month + "-" + Trim(year);
}

// Rejects negative indexes as well as those past the end.
bool ValidIndex(size_t size, int32_t index) { return index >= 0 && static_cast<size_t>(index) < size; }

// The checks run on every keystroke and a catalogue lookup reads the
// language file: the few texts they use are looked up once per language file.
const std::string& Say(const TGestMessaggi& messages, const char* key) {
    // This is a function-local static shared by every call and never emptied; the key joins the
    // language file's display name and the key with a newline, so switching language files looks
    // texts up again.
    static std::map<std::string, std::string> said;
    const std::string id = DisplayName(messages.FileName()).str() + '\n' + key;
    auto it = said.find(id);
    if (it == said.end()) it = said.emplace(id, messages.Lookup(key)).first;
    return it->second;
}

// Shows the character and its decimal code, e.g. "A" (65), so a character that is hard to see can
// still be identified.
std::string Quoted(unsigned char c) { return "\"" + std::string(1, static_cast<char>(c)) + "\" (" + std::to_string(c) + ")"; }

}  // namespace

std::vector<SlabRun> SlabRuns(const PrintLists& lists, int32_t layoutType) {
    std::vector<SlabRun> runs;
    using Part = SlabPlace::Part;
    for (size_t k = 0; k < lists.lstRighe.size(); ++k) {
        const InscriptionRow& r = lists.lstRighe[k].row;
        // For each row the prefix comes before the line text, and an empty text adds no run.
        if (!r.prefix.empty()) runs.push_back({{Part::Prefix, k}, r.font, r.style, r.prefixHeight, r.prefix});
        if (!r.text.empty()) runs.push_back({{Part::Line, k}, r.font, r.style, r.height, r.text});
    }
    const LayoutDescription* desc = FindLayoutType(layoutType);
    // An unknown layout type gives no date pairs, so desc is used inside the loop only when it is
    // non-null.
    const size_t pairs = desc ? desc->DatesRows().size() : 0;
    // A pair is read only when lstDate holds both its entries: birth at 2*pair and death at
    // 2*pair+1.
    for (size_t pair = 0; pair < pairs && 2 * pair + 1 < lists.lstDate.size(); ++pair) {
        for (size_t k = 0; k < 2; ++k) {
            const TRecDateStampa& d = lists.lstDate[2 * pair + k];
            // The pair's birth text is always passed as well, because it decides whether the whole
            // text is taken as the year for both dates.
            std::string pieces = DatePieces(desc->DatesSideBySide(pair), lists.lstDate[2 * pair].sData, d.sData, k == 0);
            if (!pieces.empty())
                runs.push_back({{k == 0 ? Part::Birth : Part::Death, pair}, d.iFont, d.iStile, d.iCorpo, std::move(pieces)});
        }
    }
    return runs;
}

const fs::path& PieceFiles::Located(const std::string& relative) {
    auto it = located_.find(relative);
    if (it != located_.end()) return it->second;
    // A slab's pieces lie in a few folders: each folder is looked for once,
    // then only the file in it.
    const size_t cut = relative.find_last_of("\\/");
    // A bare file name is resolved against the program directory directly and skips the folder
    // cache.
    if (cut == std::string::npos) return located_.emplace(relative, ResolvePath(programDir_, relative)).first->second;
    const std::string folder = relative.substr(0, cut);
    auto f = folders_.find(folder);
    if (f == folders_.end()) f = folders_.emplace(folder, ResolvePath(programDir_, folder)).first;
    // The file name is resolved inside the already-resolved folder, so each folder is resolved
    // only once.
    return located_.emplace(relative, ResolvePath(f->second, std::string_view(relative).substr(cut + 1))).first->second;
}

bool PieceFiles::Exists(const std::string& relative) {
    auto it = known_.find(relative);
    if (it != known_.end()) return it->second;
    std::error_code ec;
    // The error_code overload makes a failed status check count as missing instead of throwing.
    const bool exists = fs::is_regular_file(Located(relative), ec);
    known_.emplace(relative, exists);
    return exists;
}

bool PieceFiles::Damaged(const std::string& relative) {
    auto it = damaged_.find(relative);
    if (it != damaged_.end()) return it->second;
    // A missing file is never damaged; Usable runs at most once per existing file because the
    // result is cached.
    const bool damaged = Exists(relative) && !outlines_.Usable(relative, Located(relative));
    damaged_.emplace(relative, damaged);
    return damaged;
}

std::vector<PieceProblem> CheckPieces(const std::vector<SlabRun>& runs, const TypefaceCatalogue& catalogue,
                                      const VornaConfig& config, PieceFiles& files) {
    std::vector<PieceProblem> problems;
    // The key is place, character and fault, so a fault is reported once per character in a text:
    // "ANNA" with no picture for N names N once.
    std::set<std::tuple<int, size_t, unsigned char, int>> seen;
    for (const SlabRun& run : runs) {
        // Only fonts 0 and 1 are checked; other fonts are skipped.
        if (run.font != 0 && run.font != 1) continue;
        const auto& heights = catalogue.Corpi(run.font);
        // A height or style index outside the catalogue's lists gives no problems here.
        if (!ValidIndex(heights.size(), run.height) || !ValidIndex(catalogue.Stili(run.font).size(), run.style))
            continue;
        const std::string& height = heights[static_cast<size_t>(run.height)].sCorpo;
        const std::string styleDir = config.StyleFolder(run.font, run.style);
        for (char ch : run.characters) {
            const auto c = static_cast<unsigned char>(ch);
            auto add = [&](PieceFault fault, std::string file) {
                if (seen.emplace(static_cast<int>(run.place.part), run.place.line, c, static_cast<int>(fault)).second)
                    problems.push_back({run.place, c, fault, std::move(file), height});
            };
            if (catalogue.CharAdvance(run.font, run.style, run.height, c) == 0) add(PieceFault::NoAdvance, {});
            const std::string code = std::to_string(c);
            // The picture is the style folder plus the decimal code plus ".WMF": character 65
            // looks for 65.WMF.
            if (const std::string picture = styleDir + code + ".WMF"; !files.Exists(picture))
                add(PieceFault::NoPicture, picture);
            // The outline lies in a subfolder named after the height, and it is checked for damage
            // only when it exists, so a piece gets at most one outline fault.
            if (const std::string outline = styleDir + height + "\\" + code + ".STA"; !files.Exists(outline))
                add(PieceFault::NoOutline, outline);
            else if (files.Damaged(outline))
                add(PieceFault::DamagedOutline, outline);
        }
    }
    return problems;
}

std::vector<std::string> LeaveOutMissingOutlines(ComposedSlab& slab, PieceFiles& files) {
    std::vector<std::string> missing;
    auto& list = slab.pieces;
    // Pieces with no outline name are kept. Removed outlines are listed once each, in the order
    // first met.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const PlacedPiece& p) {
                                  if (p.outline.empty() || (files.Exists(p.outline) && !files.Damaged(p.outline)))
                                      return false;
                                  if (std::find(missing.begin(), missing.end(), p.outline) == missing.end())
                                      missing.push_back(p.outline);
                                  return true;
                              }),
               list.end());
    return missing;
}

// ---------------------------------------------------------------------------

int32_t UsableWidth(const SlabSettings& slab) {
    // The sum is done in 64 bits so doubling the border cannot overflow, and it is clamped at 0:
    // width 600 with side borders of 40 leaves 520.
    return static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(slab.iLarghezza) - 2 * static_cast<int64_t>(slab.iBLat)));
}

namespace {

// A line's prefix stands on the line's row: both are one text for the fit.
SlabPlace RowPlace(const SlabPlace& place) {
    return place.part == SlabPlace::Part::Prefix ? SlabPlace{SlabPlace::Part::Line, place.line} : place;
}

// Less than this beyond a margin is the arithmetic's, not the slab's.
constexpr double kFitTolerance = 0.005;

}  // namespace

// Each place's pieces merge into one bounding box, and spans keep the order in which their first
// piece appears.
std::vector<FitProblem> CheckFit(const PrintLists& lists, const ComposedSlab& slab) {
    struct Span {
        SlabPlace place;
        double left, right, top, bottom;
    };
    std::vector<Span> spans;  // one per text, in the order they were placed
    for (const PlacedPiece& p : slab.pieces) {
        const SlabPlace place = RowPlace(p.place);
        auto it = std::find_if(spans.begin(), spans.end(), [&](const Span& s) { return s.place == place; });
        if (it == spans.end()) {
            spans.push_back({place, p.x, p.x + p.width, p.top, p.top + p.height});
            continue;
        }
        it->left = std::min(it->left, p.x);
        it->right = std::max(it->right, p.x + p.width);
        it->top = std::min(it->top, p.top);
        it->bottom = std::max(it->bottom, p.top + p.height);
    }
    // A stable sort by top keeps placement order among equal tops, so problems are listed from the
    // top of the slab down.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.top < b.top; });

    const SlabSettings& s = slab.settings;
    const double left = s.iBLat, right = static_cast<double>(s.iLarghezza) - s.iBLat;
    const double bottom = static_cast<double>(s.iAltezza) - s.iBInf;
    const LayoutDescription* desc = FindLayoutType(s.iTipoLastra);
    // Two half-lines share the usable width, less the gap between them.
    const double half = (static_cast<double>(UsableWidth(s)) - lists.dIntRighe) / 2;

    std::vector<FitProblem> problems;
    for (const Span& span : spans) {
        // This is the larger overshoot of the two side margins; it is negative when the span is
        // inside both.
        const double beyond = std::max(left - span.left, span.right - right);
        const bool halfLine = span.place.part == SlabPlace::Part::Line && desc &&
                              (desc->IsLeftHalf(span.place.line) || desc->IsRightHalf(span.place.line));
        // The half-line width is judged only when the span is within the side margins; the bottom
        // is checked independently, so one span can give two problems.
        if (beyond > kFitTolerance)
            problems.push_back({FitProblem::Kind::TooWide, span.place, beyond});
        else if (halfLine && span.right - span.left - half > kFitTolerance)
            problems.push_back({FitProblem::Kind::HalfTooWide, span.place, span.right - span.left - half});
        if (span.bottom - bottom > kFitTolerance)
            problems.push_back({FitProblem::Kind::PastBottom, span.place, span.bottom - bottom});
    }
    return problems;
}

std::string FitProblemText(const TGestMessaggi& messages, int32_t layoutType, const FitProblem& p) {
    // Whole millimetres, rounded up: 0.3 mm beyond is still beyond.
    const std::string mm = std::to_string(static_cast<long long>(std::ceil(p.by - kFitTolerance)));
    const char* key = p.kind == FitProblem::Kind::TooWide       ? "FuoriMarginiLaterali"
                      : p.kind == FitProblem::Kind::HalfTooWide ? "FuoriMetaRiga"
                                                                : "FuoriMargineInferiore";
    return SlabPlaceText(messages, layoutType, p.place) + ": " + FillIn(Say(messages, key), {mm});
}

// ---------------------------------------------------------------------------

StockNeeds ComputeStockNeeds(const TypefaceCatalogue& catalogue, const StockBook& stock, const ComposedSlab& slab) {
    StockNeeds needs;
    for (const PlacedPiece& p : slab.pieces) {
        // A character with no stock counter (a blank) needs no stock.
        const int k = StockCounterFor(p.character);
        if (k < 0) continue;  // a blank is no piece
        const auto& styles = catalogue.StiliOrSecond(p.font);
        const auto& heights = catalogue.CorpiOrSecond(p.font);
        // A style or height outside its list names no stock row.
        const StockKey key = catalogue.StockKeyFor(p.font, p.style, p.heightIndex);
        // If either index is out of range the piece's key names no row, and it is reported as
        // missing.
        const bool known = ValidIndex(styles.size(), p.style) && ValidIndex(heights.size(), p.heightIndex);
        const auto row = known ? stock.Table().Locate(key.font, key.style, key.height) : std::nullopt;
        if (!row) {
            // A missing row is reported once per place and key, however many pieces of that text
            // need it.
            const bool told = std::any_of(needs.missing.begin(), needs.missing.end(), [&](const StockRowMissing& m) {
                return m.place == p.place && m.font == key.font && m.style == key.style && m.height == key.height;
            });
            if (!told) needs.missing.push_back({p.place, key.font, key.style, key.height});
            continue;
        }
        // Rows are found by linear search and appended the first time they are needed, so
        // needs.rows follows piece order.
        auto it = std::find_if(needs.rows.begin(), needs.rows.end(), [&](const StockNeed& n) { return n.row == *row; });
        if (it == needs.rows.end()) it = needs.rows.insert(needs.rows.end(), StockNeed{*row, {}});
        ++it->count[static_cast<size_t>(k)];
    }
    return needs;
}

StockCheck CheckStock(const StockBook& stock, const StockNeeds& needs) {
    StockCheck check;
    check.missing = needs.missing;
    for (const StockNeed& n : needs.rows) {
        const StockRow& row = stock.Table().Row(n.row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t needed = n.count[static_cast<size_t>(k)];
            if (needed == 0) continue;
            const int32_t have = row.Count(k);
            const int32_t minimum = stock.Minimum(k);
            // A shortage takes precedence; otherwise the remainder is compared with the minimum,
            // e.g. 5 in stock, 3 needed and a minimum of 4 leaves 2, which is below the minimum.
            if (needed > have)
                check.shortages.push_back({n.row, k, needed, have});
            else if (have - needed < minimum)
                check.belowMinimum.push_back({n.row, k, needed, have, minimum});
        }
    }
    return check;
}

// ---------------------------------------------------------------------------

OpenedLayout OpenLayoutFile(const fs::path& file) {
    OpenedLayout opened;
    // Texts are uppercased even when reading fails; BoundLayout runs only on a layout that was
    // read.
    opened.read = ReadLayoutFile(file, opened.layout, opened.error, &opened.incomplete);
    UpperCaseTexts(opened.layout);
    if (opened.read) opened.bounded = BoundLayout(opened.layout);
    return opened;
}

// The layout is taken by value, so the invalid dates cleared below never reach the caller.
SlabReport CheckSlab(const TypefaceCatalogue& catalogue, const VornaConfig& config, const TGestMessaggi& messages,
                     const StockBook& stock, Layout layout, PieceFiles& files) {
    SlabReport report;
    report.layoutType = layout.iTipoLastra;
    // Dates are checked before invalid ones are cleared, so the report still names every bad date.
    report.dates = CheckLayoutDates(layout);
    // The pieces and the stock of a date that is not one are not looked at.
    if (const LayoutDescription* desc = FindLayoutType(layout.iTipoLastra))
        for (size_t pair = 0; pair < desc->DatesRows().size(); ++pair)
            for (LayoutDates& dates = layout.Dates(pair); std::string* date : {&dates.birth, &dates.death})
                if (CheckDateText(*date) != DateState::Valid) date->clear();
    // The layout is its own slab, composed on print records of its own.
    PrintLists lists;
    BuildPrintLists(lists, layout.Slab(), catalogue, layout);
    report.pieces = CheckPieces(SlabRuns(lists, layout.iTipoLastra), catalogue, config, files);
    try {
        // If composition throws IoError or CompositionError, its text is kept in Windows-1252 and
        // composed stays false, leaving the fit and stock results empty.
        const ComposedSlab slab =
            ComposeSlab({layout.Slab(), lists, catalogue, config, messages, files.ProgramDirectory()});
        report.composed = true;
        report.fit = CheckFit(lists, slab);
        // Stock is checked only when the stock book reports nothing unavailable; otherwise the
        // unavailability text is kept instead.
        if (stock.Unavailable().empty())
            report.stock = CheckStock(stock, ComputeStockNeeds(catalogue, stock, slab));
        else
            report.stockUnavailable = stock.Unavailable();
    } catch (const IoError& e) {
        report.composition = Utf8ToCp1252(ErrorText(e));
    } catch (const CompositionError& e) {
        report.composition = Utf8ToCp1252(e.what());
    }
    return report;
}

std::vector<std::string> SlabReport::Lines(const TGestMessaggi& messages, const fs::path& programDirectory,
                                           const StockTable& stockTable) const {
    std::vector<std::string> lines;
    // Lines come in a fixed order: dates, pieces, the composition error, fit, stock, then stock
    // unavailability.
    for (const DateProblem& p : dates) lines.push_back(DateProblemText(messages, p));
    for (const PieceProblem& p : pieces) lines.push_back(PieceProblemText(messages, layoutType, programDirectory, p));
    // A piece without its picture stops the composition; the piece check named it.
    if (!composed && pieces.empty() && !composition.empty()) lines.push_back(composition);
    for (const FitProblem& p : fit) lines.push_back(FitProblemText(messages, layoutType, p));
    // Stock lines are added only when the check found something to report, and only after a
    // successful composition.
    if (composed && (!stock.AllThere() || !stock.belowMinimum.empty()))
        for (const std::string& line : StockCheckLines(messages, layoutType, stockTable, stock))
            lines.push_back(line);
    if (!stockUnavailable.empty()) lines.push_back(stockUnavailable);
    return lines;
}

std::string SlabPlaceText(const TGestMessaggi& messages, int32_t layoutType, const SlabPlace& place) {
    switch (place.part) {
        case SlabPlace::Part::Line: return Say(messages, "Riga") + " " + std::to_string(place.line + 1);
        case SlabPlace::Part::Prefix: return Say(messages, "PreRiga") + " " + std::to_string(place.line + 1);
        case SlabPlace::Part::Birth:
        case SlabPlace::Part::Death: {
            // A date number of 0 adds no number to the text.
            const int number = DateNumber(layoutType, place.line);
            return Say(messages, place.part == SlabPlace::Part::Birth ? "DataNato" : "DataMorto") +
                   (number ? " " + std::to_string(number) : std::string());
        }
    }
    // Reached only for a part value outside the enumeration.
    return {};
}

std::string PieceProblemText(const TGestMessaggi& messages, int32_t layoutType, const fs::path& programDirectory,
                             const PieceProblem& p) {
    std::string reason;
    switch (p.fault) {
        case PieceFault::NoAdvance: reason = Say(messages, "PezzoNoMisura"); break;
        case PieceFault::NoPicture: reason = Say(messages, "PezzoNoImmagine"); break;
        case PieceFault::NoOutline: reason = Say(messages, "PezzoNoSagoma") + " " + p.height; break;
        case PieceFault::DamagedOutline:
            reason = Say(messages, "PezzoSagomaRotta") + " " + p.height + ": " +
                     Utf8ToCp1252(DisplayNameIn(programDirectory, ResolvePath(programDirectory, p.file)));
            break;
    }
    return SlabPlaceText(messages, layoutType, p.place) + ": " + Quoted(p.character) + " - " + reason;
}

namespace {

std::string RowName(const StockTable& stock, size_t row) {
    const StockRow& r = stock.Row(row);
    return r.sFont + " " + r.sStile + " " + r.sCorpo;
}

std::string CounterText(int counter) {
    // The counter indexes the table of characters that StockCounterChars returns.
    return Quoted(static_cast<unsigned char>(StockCounterChars()[static_cast<size_t>(counter)]));
}

}  // namespace

std::string StockShortageText(const TGestMessaggi& messages, const StockTable& stock, const StockShortage& s) {
    return RowName(stock, s.row) + ": " + CounterText(s.counter) + " " + Say(messages, "Servono") + " " +
           std::to_string(s.needed) + ", " + Say(messages, "InScorta") + " " + std::to_string(s.inStock) + ", " +
           Say(messages, "Mancano") + " " + std::to_string(s.Short());
}

std::string StockBelowMinimumText(const TGestMessaggi& messages, const StockTable& stock, const StockBelowMinimum& b) {
    // The stock left after this slab, inStock minus needed, is what falls below the minimum.
    return RowName(stock, b.row) + ": " + CounterText(b.counter) + " " + Say(messages, "SottoMinimo") + " " +
           std::to_string(b.inStock - b.needed) + ", " + Say(messages, "Minimo") + " " + std::to_string(b.minimum);
}

std::string StockRowMissingText(const TGestMessaggi& messages, int32_t layoutType, const StockRowMissing& m) {
    return SlabPlaceText(messages, layoutType, m.place) + ": " + Say(messages, "SenzaScorta") + " " + m.font + " " +
           m.style + " " + m.height;
}

std::vector<std::string> StockCheckLines(const TGestMessaggi& messages, int32_t layoutType, const StockTable& stock,
                                         const StockCheck& check) {
    std::vector<std::string> lines;
    for (const StockRowMissing& m : check.missing) lines.push_back(StockRowMissingText(messages, layoutType, m));
    for (const StockShortage& s : check.shortages) lines.push_back(StockShortageText(messages, stock, s));
    for (const StockBelowMinimum& b : check.belowMinimum) lines.push_back(StockBelowMinimumText(messages, stock, b));
    // An empty check is reported with the single ScortaOK text.
    if (lines.empty()) lines.push_back(Say(messages, "ScortaOK"));
    return lines;
}

}  // namespace vorna

#include "slabcheck.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <tuple>

#include "catalogue.h"
#include "datamodule.h"
#include "files.h"
#include "outline.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

void UpperCaseTexts(Layout& layout) {
    for (LayoutLine& line : layout.lines) {
        line.text = UpperCp1252(line.text);
        line.prefix = UpperCp1252(line.prefix);
    }
}

namespace {

// The characters a date of the date block places, as the composition cuts
// the texts: "* " + date, day up to the first hyphen, month up to the
// second, the year the rest; with a birth date of at most 2 characters the
// whole text is the year.
std::string DatePieces(int32_t layoutType, const std::string& birth, const std::string& date, bool isBirth) {
    const bool wholeText = ("* " + birth).size() <= 4;
    const std::string symbol = layoutType == 2 ? "" : (isBirth ? "*" : "+");
    std::string out;
    if (wholeText) {
        if (date.empty()) return out;
        out = symbol + Trim(date);
        if (layoutType == 2 && isBirth) out += " - ";
        return out;
    }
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

bool ValidIndex(size_t size, int32_t index) { return index >= 0 && static_cast<size_t>(index) < size; }

// The checks run on every keystroke and a catalogue lookup reads the
// language file: the few texts they use are looked up once per language file.
const std::string& Say(const TdmVorna& dm, const char* key) {
    static std::map<std::string, std::string> said;
    const std::string id = DisplayName(dm.Messaggi.FileName()) + '\n' + key;
    auto it = said.find(id);
    if (it == said.end()) it = said.emplace(id, dm.Lookup(key)).first;
    return it->second;
}

std::string Quoted(unsigned char c) { return "\"" + std::string(1, static_cast<char>(c)) + "\" (" + std::to_string(c) + ")"; }

}  // namespace

std::vector<SlabRun> SlabRuns(const TdmVorna& dm) {
    std::vector<SlabRun> runs;
    using Part = SlabPlace::Part;
    for (size_t k = 0; k < dm.lstRighe.size(); ++k) {
        const TRecRigheStampa& r = dm.lstRighe[k];
        if (!r.sPreRiga.empty())
            runs.push_back({{Part::Prefix, k}, r.iFont, r.iStile, r.iCorpoPreRiga, r.sPreRiga});
        if (!r.sTesto.empty()) runs.push_back({{Part::Line, k}, r.iFont, r.iStile, r.iCorpo, r.sTesto});
    }
    if (LayoutHasDates(dm.iTipoLastra) && dm.lstDate.size() >= 2) {
        for (size_t k = 0; k < 2; ++k) {
            const TRecDateStampa& d = dm.lstDate[k];
            std::string pieces = DatePieces(dm.iTipoLastra, dm.lstDate[0].sData, d.sData, k == 0);
            if (!pieces.empty())
                runs.push_back({{k == 0 ? Part::Birth : Part::Death, 0}, d.iFont, d.iStile, d.iCorpo, std::move(pieces)});
        }
    }
    return runs;
}

bool PieceFiles::Exists(const TdmVorna& dm, const std::string& relative) {
    auto it = known_.find(relative);
    if (it != known_.end()) return it->second;
    std::error_code ec;
    const bool exists = fs::is_regular_file(dm.Locate(relative), ec);
    known_.emplace(relative, exists);
    return exists;
}

bool PieceFiles::Damaged(const TdmVorna& dm, const std::string& relative) {
    auto it = damaged_.find(relative);
    if (it != damaged_.end()) return it->second;
    const fs::path file = dm.Locate(relative);
    const bool damaged = IsRegularFile(file) && !UsableOutlineFile(file);
    damaged_.emplace(relative, damaged);
    return damaged;
}

std::vector<PieceProblem> CheckPieces(const TdmVorna& dm, PieceFiles& files) {
    std::vector<PieceProblem> problems;
    std::set<std::tuple<int, size_t, unsigned char, int>> seen;
    for (const SlabRun& run : SlabRuns(dm)) {
        if (run.font != 0 && run.font != 1) continue;
        const auto& heights = dm.Corpi(run.font);
        if (!ValidIndex(heights.size(), run.height) || !ValidIndex(dm.Stili(run.font).size(), run.style)) continue;
        const std::string& height = heights[static_cast<size_t>(run.height)].sCorpo;
        const std::string styleDir = StyleFolder(dm, run.font, run.style);
        for (char ch : run.characters) {
            const auto c = static_cast<unsigned char>(ch);
            auto add = [&](PieceFault fault, std::string file) {
                if (seen.emplace(static_cast<int>(run.place.part), run.place.line, c, static_cast<int>(fault)).second)
                    problems.push_back({run.place, c, fault, std::move(file), height});
            };
            if (dm.CharAdvance(run.font, run.style, run.height, c) == 0) add(PieceFault::NoAdvance, {});
            const std::string code = std::to_string(c);
            if (const std::string picture = styleDir + code + ".WMF"; !files.Exists(dm, picture))
                add(PieceFault::NoPicture, picture);
            if (const std::string outline = styleDir + height + "\\" + code + ".STA"; !files.Exists(dm, outline))
                add(PieceFault::NoOutline, outline);
            else if (files.Damaged(dm, outline))
                add(PieceFault::DamagedOutline, outline);
        }
    }
    return problems;
}

std::vector<std::string> LeaveOutMissingOutlines(TdmVorna& dm, PieceFiles& files) {
    std::vector<std::string> missing;
    auto& list = dm.lstStampa;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TRecStampa& e) {
                                  if (e.sFileSagoma.empty() ||
                                      (files.Exists(dm, e.sFileSagoma) && !files.Damaged(dm, e.sFileSagoma)))
                                      return false;
                                  if (std::find(missing.begin(), missing.end(), e.sFileSagoma) == missing.end())
                                      missing.push_back(e.sFileSagoma);
                                  return true;
                              }),
               list.end());
    return missing;
}

// ---------------------------------------------------------------------------

StockNeeds ComputeStockNeeds(const TdmVorna& dm) {
    StockNeeds needs;
    using Part = SlabPlace::Part;
    auto take = [&](const SlabPlace& place, const std::string& text, int32_t font, int32_t style, int32_t height) {
        const auto& styles = dm.StiliOrSecond(font);
        const auto& heights = dm.CorpiOrSecond(font);
        // A style or height outside its list names no stock row: an empty
        // key would match the first row of the typeface by prefix.
        const TdmVorna::StockKey key = dm.StockKeyFor(font, style, height);
        const bool known = ValidIndex(styles.size(), style) && ValidIndex(heights.size(), height);
        const auto row = known ? dm.tbMag.Locate(key.font, key.style, key.height) : std::nullopt;
        if (!row) {
            needs.missing.push_back({place, key.font, key.style, key.height});
            return;
        }
        auto it = std::find_if(needs.rows.begin(), needs.rows.end(), [&](const StockNeed& n) { return n.row == *row; });
        if (it == needs.rows.end()) it = needs.rows.insert(needs.rows.end(), StockNeed{*row, {}});
        for (char c : text) {
            const int k = StockCounterFor(static_cast<unsigned char>(c));
            if (k >= 0) ++it->count[static_cast<size_t>(k)];
        }
    };
    for (size_t k = 0; k < dm.lstRighe.size(); ++k) {
        const TRecRigheStampa& r = dm.lstRighe[k];
        if (!IsBlank(r.sTesto)) take({Part::Line, k}, r.sTesto, r.iFont, r.iStile, r.iCorpo);
        // A prefix without a height of its own is made of pieces of the line's height.
        if (!IsBlank(r.sPreRiga))
            take({Part::Prefix, k}, r.sPreRiga, r.iFont, r.iStile, r.iCorpoPreRiga < 0 ? r.iCorpo : r.iCorpoPreRiga);
    }
    for (size_t k = 0; k < dm.lstDate.size(); ++k) {
        const TRecDateStampa& d = dm.lstDate[k];
        if (Trim(d.sData).size() > 4) take({k == 0 ? Part::Birth : Part::Death, 0}, d.sData, d.iFont, d.iStile, d.iCorpo);
    }
    return needs;
}

StockCheck CheckStock(const TdmVorna& dm, const StockNeeds& needs) {
    StockCheck check;
    check.missing = needs.missing;
    for (const StockNeed& n : needs.rows) {
        const StockRow& row = dm.tbMag.Row(n.row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t needed = n.count[static_cast<size_t>(k)];
            if (needed == 0) continue;
            const int32_t have = row.Count(k);
            const int32_t minimum = MinimumOf(dm.lstQtaMin, k);
            if (needed > have)
                check.shortages.push_back({n.row, k, needed, have});
            else if (have - needed < minimum)
                check.belowMinimum.push_back({n.row, k, needed, have, minimum});
        }
    }
    return check;
}

// ---------------------------------------------------------------------------

std::string SlabPlaceText(const TdmVorna& dm, const SlabPlace& place) {
    switch (place.part) {
        case SlabPlace::Part::Line: return Say(dm, "Riga") + " " + std::to_string(place.line + 1);
        case SlabPlace::Part::Prefix: return Say(dm, "PreRiga") + " " + std::to_string(place.line + 1);
        case SlabPlace::Part::Birth: return Say(dm, "DataNato");
        case SlabPlace::Part::Death: return Say(dm, "DataMorto");
    }
    return {};
}

std::string PieceProblemText(const TdmVorna& dm, const PieceProblem& p) {
    std::string reason;
    switch (p.fault) {
        case PieceFault::NoAdvance: reason = Say(dm, "PezzoNoMisura"); break;
        case PieceFault::NoPicture: reason = Say(dm, "PezzoNoImmagine"); break;
        case PieceFault::NoOutline: reason = Say(dm, "PezzoNoSagoma") + " " + p.height; break;
        case PieceFault::DamagedOutline:
            reason = Say(dm, "PezzoSagomaRotta") + " " + p.height + ": " +
                     Utf8ToCp1252(DisplayNameIn(dm.ProgramDirectory(), dm.Locate(p.file)));
            break;
    }
    return SlabPlaceText(dm, p.place) + ": " + Quoted(p.character) + " - " + reason;
}

namespace {

std::string RowName(const TdmVorna& dm, size_t row) {
    const StockRow& r = dm.tbMag.Row(row);
    return r.sFont + " " + r.sStile + " " + r.sCorpo;
}

std::string CounterText(int counter) {
    return Quoted(static_cast<unsigned char>(StockCounterChars()[static_cast<size_t>(counter)]));
}

}  // namespace

std::string StockShortageText(const TdmVorna& dm, const StockShortage& s) {
    return RowName(dm, s.row) + ": " + CounterText(s.counter) + " " + Say(dm, "Servono") + " " +
           std::to_string(s.needed) + ", " + Say(dm, "InScorta") + " " + std::to_string(s.inStock) + ", " +
           Say(dm, "Mancano") + " " + std::to_string(s.Short());
}

std::string StockBelowMinimumText(const TdmVorna& dm, const StockBelowMinimum& b) {
    return RowName(dm, b.row) + ": " + CounterText(b.counter) + " " + Say(dm, "SottoMinimo") + " " +
           std::to_string(b.inStock - b.needed) + ", " + Say(dm, "Minimo") + " " + std::to_string(b.minimum);
}

std::string StockRowMissingText(const TdmVorna& dm, const StockRowMissing& m) {
    return SlabPlaceText(dm, m.place) + ": " + Say(dm, "SenzaScorta") + " " + m.font + " " + m.style + " " + m.height;
}

std::vector<std::string> StockCheckLines(const TdmVorna& dm, const StockCheck& check) {
    std::vector<std::string> lines;
    for (const StockRowMissing& m : check.missing) lines.push_back(StockRowMissingText(dm, m));
    for (const StockShortage& s : check.shortages) lines.push_back(StockShortageText(dm, s));
    for (const StockBelowMinimum& b : check.belowMinimum) lines.push_back(StockBelowMinimumText(dm, b));
    if (lines.empty()) lines.push_back(Say(dm, "ScortaOK"));
    return lines;
}

}  // namespace vorna

#include "datamodule.h"
#include "slabcheck.h"

#include <algorithm>
#include <ctime>
#include <climits>
#include <cstdint>
#include <limits>
#include <map>
#include <system_error>

#include "advances.h"
#include "catalogue.h"
#include "files.h"
#include "layout.h"
#include "messages.h"
#include "numbers.h"
#include "pgstockstore.h"
#include "stockstore.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

const std::vector<TRecCorpi> kNoHeights;
const std::vector<TRecStile> kNoStyles;

}  // namespace

TdmVorna::TdmVorna(fs::path programDirectory, Start start)
    : programDir_(std::move(programDirectory)),
      removeStaleSaves_(start.removeStaleSaves),
      config_(ConfigurationFile(programDir_)) {
    sFileScorta = "Scorta.maz";
    // A configuration larger than any can be is refused before anything is
    // read by it (in English: the language file is named inside it).
    if (!config_.File().Refusal().empty()) throw IoError(config_.File().Refusal());

    const fs::path language = Locate(config_.LanguageFile());
    std::error_code ec;
    if (!fs::exists(language, ec) || !IsRegularFile(language))
        throw FatalError("Error #1: Language file not found");
    if (fs::file_size(language, ec) > kLanguageFileLimit && !ec)
        throw FatalError(TooLargeText(language, kLanguageFileLimit));
    if (!Messaggi.Open(language)) throw FatalError("Error #2: Unable to open language file");

    const TGestMessaggi* before = OperatorCatalogue();
    SetOperatorCatalogue(&Messaggi);
    try {
        // Counts beyond any sane one are refused, in the operator's language,
        // before anything is read by them.
        if (const Utf8Text refusal = config_.Refusal(); !refusal.empty()) throw IoError(refusal);
        // Saves of an earlier run killed at the wrong moment.
        if (removeStaleSaves_) RemoveStaleTemporaryFiles(programDir_);

        dIntRighe = 0;
        BuildHeightTables();
        SetStockLabels();
        if (start.loadStock) {
            try {
                LoadStock();
            } catch (const IoError& e) {
                // A server out of reach holds up the stock, not the editing of layouts.
                if (!SharedStock()) throw;
                stockUnavailable_ = Utf8ToCp1252(ErrorText(e));
                sharedStore_.reset();
            }
        }
    } catch (...) {
        // The catalogue goes with the module that is not made.
        SetOperatorCatalogue(before);
        throw;
    }
}

TdmVorna::~TdmVorna() {
    if (OperatorCatalogue() == &Messaggi) SetOperatorCatalogue(nullptr);
}

fs::path TdmVorna::Locate(const std::string& relativeCp1252) const { return ResolvePath(programDir_, relativeCp1252); }

void TdmVorna::BuildHeightTables() {
    const bool customised = config_.CustomisedHeights();
    lstCorpi1 = HeightList(0, customised);
    lstCorpi2 = HeightList(1, customised);
    BuildAdvanceColumns();
}

void TdmVorna::BuildAdvanceColumns() {
    for (int slot = 0; slot < 2; ++slot) {
        const auto& heights = Corpi(slot);
        advances_[slot].assign(heights.size(), {});
        for (size_t h = 0; h < heights.size(); ++h)
            for (int c = 0; c < 256; ++c)
                advances_[slot][h][c] = TableAdvance(slot, heights[h].sCorpo, static_cast<unsigned char>(c));
    }
}

void TdmVorna::ReadScaleFactors(const std::string& printer) {
    const PrinterScale scale = config_.ScaleFactors(printer);
    SetFattScalaX(scale.x);
    SetFattScalaY(scale.y);
}

int TdmVorna::SlotOf(const std::string& name) {
    if (name == "Romano") return 0;
    if (name == "Mirage" || name == "Esperia") return 1;
    return -1;
}

std::vector<std::string> TdmVorna::LoadTypefaceCatalogue() {
    std::vector<std::string> names;
    for (const std::string& name : config_.TypefaceNames()) {
        names.push_back(name);
        LoadStyleCatalogue(name);
    }
    return names;
}

void TdmVorna::LoadStyleCatalogue(const std::string& typefaceName) {
    const int slot = SlotOf(typefaceName);
    if (slot < 0) return;
    // A slot takes its styles from the typeface of its own position.
    auto& styles = StiliOrSecond(slot);
    auto& pairs = StretteOrSecond(slot);
    const int32_t count = config_.StyleCount(slot);
    for (int32_t m = 1; m <= count; ++m) {
        styles.push_back(config_.Style(slot, m - 1));
        const fs::path kerning = Locate(styles[static_cast<size_t>(m - 1)].sDirStile + "STRETTE.VRN");
        std::error_code ec;
        // The kerning file is saved in the style's folder.
        if (removeStaleSaves_) RemoveStaleTemporaryFiles(kerning.parent_path());
        if (fs::exists(kerning, ec)) {
            size_t leftOut = 0;
            const auto loaded = LoadKerningFile(kerning, m - 1, &leftOut);
            pairs.insert(pairs.end(), loaded.begin(), loaded.end());
            if (leftOut > 0)
                lstStretteScartate.push_back(Utf8Text(
                    OperatorText("StretteScartate", "%1: %2 pairs left out, their approach is not a number from -100 to 100 mm",
                                 {DisplayNameIn(programDir_, kerning), std::to_string(leftOut)})));
        }
    }
}

const std::vector<TRecCorpi>& TdmVorna::Corpi(int32_t typeface) const {
    return typeface == 0 ? lstCorpi1 : typeface == 1 ? lstCorpi2 : kNoHeights;
}

const std::vector<TRecStile>& TdmVorna::Stili(int32_t typeface) const {
    return typeface == 0 ? lstStili1 : typeface == 1 ? lstStili2 : kNoStyles;
}

const std::vector<TRecCorpi>& TdmVorna::CorpiOrSecond(int32_t typeface) const {
    return typeface == 0 ? lstCorpi1 : lstCorpi2;
}

std::vector<TRecStile>& TdmVorna::StiliOrSecond(int32_t typeface) { return typeface == 0 ? lstStili1 : lstStili2; }
const std::vector<TRecStile>& TdmVorna::StiliOrSecond(int32_t typeface) const {
    return typeface == 0 ? lstStili1 : lstStili2;
}

std::vector<TRecStrette>& TdmVorna::StretteOrSecond(int32_t typeface) {
    return typeface == 0 ? lstStrette1 : lstStrette2;
}
const std::vector<TRecStrette>& TdmVorna::StretteOrSecond(int32_t typeface) const {
    return typeface == 0 ? lstStrette1 : lstStrette2;
}

int32_t TdmVorna::HeightMM(int32_t typeface, int32_t heightIndex) const {
    const auto& heights = Corpi(typeface);
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
    return heights[static_cast<size_t>(heightIndex)].iAltezzaMM;
}

double TdmVorna::CharAdvance(int32_t typeface, int32_t /*style: all styles share the advances*/,
                             int32_t heightIndex, unsigned char character) const {
    if (typeface != 0 && typeface != 1) return 0;
    const auto& columns = advances_[static_cast<size_t>(typeface)];
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= columns.size()) return 0;
    return columns[static_cast<size_t>(heightIndex)][character];
}

double TdmVorna::PairApproach(int32_t typeface, int32_t style, int32_t heightIndex, const std::string& pair) const {
    if (typeface != 0 && typeface != 1) return 0;
    const auto& heights = Corpi(typeface);
    if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
    if (pair.size() != 2) return 0;
    // The whole list is walked: the last matching entry wins.
    const TRecStrette* match = nullptr;
    for (const TRecStrette& p : StretteOrSecond(typeface))
        if (p.iStile == style && p.sCoppia.size() == 2 && p.sCoppia[0] == pair[0] && p.sCoppia[1] == pair[1])
            match = &p;
    if (!match) return 0;
    const double scale = static_cast<double>(heights[static_cast<size_t>(heightIndex)].iAltezzaMM) /
                         static_cast<double>(heights[0].iAltezzaMM);
    return match->dAvvicinamento * scale;
}

int32_t TdmVorna::AutoLineSpacing() {
    if (iInterlinea != 0) return -1;
    // Row heights: typeface 0 takes the first slot's heights, any other the second's.
    auto height = [&](int32_t typeface, int32_t heightIndex) {
        const auto& heights = CorpiOrSecond(typeface);
        if (heightIndex < 0 || static_cast<size_t>(heightIndex) >= heights.size()) return 0;
        return heights[static_cast<size_t>(heightIndex)].iAltezzaMM;
    };
    int64_t free = static_cast<int64_t>(iAltezza) - iBSup - iBInf;
    int64_t rows = 0;
    for (const PrintLine& line : lstRighe) {
        const InscriptionRow& r = line.row;
        if (!(r.text + r.prefix).empty()) free -= height(r.font, r.height);
        ++rows;
    }
    for (const TRecDateStampa& d : lstDate) {
        if (!d.sData.empty()) free -= height(d.iFont, d.iCorpo);
        ++rows;
    }
    // Records that stand on one row count once, as their layout says.
    auto record = [&](const PrintRecord& r) -> std::optional<std::pair<const std::string*, int32_t>> {
        if (r.date) {
            if (r.index >= lstDate.size()) return std::nullopt;
            const TRecDateStampa& d = lstDate[r.index];
            return std::pair{&d.sData, height(d.iFont, d.iCorpo)};
        }
        if (r.index >= lstRighe.size()) return std::nullopt;
        const InscriptionRow& l = lstRighe[r.index].row;
        return std::pair{&l.text, height(l.font, l.height)};
    };
    if (const LayoutDescription* desc = FindLayoutType(iTipoLastra))
        for (const SharedRow& shared : desc->sharedRows) {
            const auto first = record(shared.first), second = record(shared.second), given = record(shared.givenBack);
            if (!given) continue;
            if (shared.always || (first && second && !first->first->empty() && !second->first->empty())) {
                free += given->second;
                --rows;
            }
        }
    const int64_t gaps = std::max<int64_t>(rows - 1, 1);
    double gap = RoundHalfEven(static_cast<double>(free) / static_cast<double>(gaps));
    // Slab dimensions at the ends of their range still give a gap.
    gap = std::clamp(gap, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max()));
    const auto result = static_cast<int32_t>(gap);
    for (PrintLine& r : lstRighe) r.lineGap = result;
    for (TRecDateStampa& d : lstDate) d.iIntLinea = result;
    return result;
}

void TdmVorna::SetStockLabels() {
    stockCaptions[0] = " ";
    stockCaptions[1] = Lookup("Car");
    stockCaptions[2] = Lookup("Corpo");
    for (int k = 0; k < kStockCounters; ++k) stockCaptions[3 + k] = std::string(1, StockCounterChars()[k]);
    tbMag.SetMinimumCaption(Lookup("QtaMin"));
}

bool TdmVorna::SharedStock() const { return !Trim(iniConfig().ReadString("Magazzino", "Server", "")).empty(); }

ApprovalState TdmVorna::CheckApproval(const std::string& layout, const std::string& code) const {
    if (layout.empty()) return {};
    return ApprovalStateOf(OpenStockStore()->LastApproval(layout), code);
}

void TdmVorna::RecordApproval(const Approval& approval) { OpenStockStore()->RecordApproval(approval); }

std::shared_ptr<StockStore> TdmVorna::OpenStockStore() const {
    const std::string server = Trim(iniConfig().ReadString("Magazzino", "Server", ""));
    if (server.empty()) return std::make_shared<FileStockStore>(StockFile(), stockLockWait);
    if (!sharedStore_) sharedStore_ = std::make_shared<PgStockStore>(server, stockLockWait);
    return sharedStore_;
}

void TdmVorna::LoadStock() {
    lstQtaMin.clear();
    lstScortaScartate.clear();
    tbMag.Clear();
    const auto store = OpenStockStore();
    StockState state = store->Read();
    ParseStockFile(state.content, Lookup("QtaMin"), tbMag, lstQtaMin, &lstScortaScartate);
    stockStamp_ = state.stamp;
    MarkStockBase(*store, std::move(state.content));
    bScortaModificata = false;
}

void TdmVorna::MarkStockBase(StockStore& store, std::string stockText) {
    stockBaseText_ = std::move(stockText);
    journalMark_ = store.JournalMark();
}

void TdmVorna::ResetStock() {
    for (size_t i = 0; i < tbMag.Size(); ++i) {
        tbMag.Row(i).counters.fill(0);
        StockMovement m = Movement(MovementKind::Reset, tbMag.Row(i), kManualMovement);
        m.after = 0;
        lstMovimenti.push_back(std::move(m));
    }
    if (tbMag.Size() > 0) bScortaModificata = true;
}

StockMovement TdmVorna::Movement(MovementKind kind, const StockRow& row, const std::string& layout) const {
    StockMovement m;
    m.time = JournalTime(std::time(nullptr));
    m.kind = kind;
    m.sFont = row.bMinimum ? "QtaMin" : row.sFont;
    m.sStile = row.sStile;
    m.sCorpo = row.sCorpo;
    m.layout = layout;
    return m;
}

void TdmVorna::NoteStockEdit(size_t row, int counter, std::optional<int32_t> before) {
    const StockRow& r = tbMag.Row(row);
    const int32_t after = r.Count(counter);
    if (after == before.value_or(0) && r.counters[static_cast<size_t>(counter)].has_value() == before.has_value())
        return;
    StockMovement m = Movement(MovementKind::Edited, r, kManualMovement);
    m.character = std::string(1, StockCounterChars()[static_cast<size_t>(counter)]);
    m.change = after - before.value_or(0);
    m.after = after;
    m.cleared = !r.counters[static_cast<size_t>(counter)].has_value();
    lstMovimenti.push_back(std::move(m));
}

void TdmVorna::NoteStockRowDeleted(size_t row) {
    lstMovimenti.push_back(Movement(MovementKind::Deleted, tbMag.Row(row), kManualMovement));
}

const std::vector<StockMovement>& TdmVorna::Journal() const {
    if (SharedStock()) {
        // On the server: read again when a line was added.
        const auto store = OpenStockStore();
        const uintmax_t mark = store->JournalMark();
        if (!journal_.read || journal_.size != mark) {
            journal_.movements = store->Journal();
            journal_.read = true;
            journal_.size = mark;
        }
        return journal_.movements;
    }
    const fs::path file = JournalFile();
    std::error_code ec;
    const auto time = fs::last_write_time(file, ec);
    const uintmax_t size = ec ? 0 : fs::file_size(file, ec);
    if (ec) {
        journal_ = {};
        return journal_.movements;
    }
    if (!journal_.read || journal_.time != time || journal_.size != size) {
        journal_.movements = ReadJournal(file);
        journal_.read = true;
        journal_.time = time;
        journal_.size = size;
    }
    return journal_.movements;
}

std::vector<StockMovement> TdmVorna::LastTaking() const {
    // The journal is read from its end, only as far back as the last taking
    // reaches: a journal of any length answers at once.
    return OpenStockStore()->LastTaking(lstMovimenti);
}

std::vector<StockMovement> TdmVorna::UndoLastTaking(std::vector<StockMovement>* notPutBack) {
    EnsureStock();
    const std::vector<StockMovement> taking = LastTaking();
    if (taking.empty()) return {};
    // The counts the taking left, checked first: nothing is put back when
    // one would go beyond the limit.
    struct Step {
        StockRow* row;
        int counter;
        int32_t count;
        const StockMovement* taken;
    };
    std::vector<Step> steps;
    for (const StockMovement& taken : taking) {
        if (!taken.change || taken.character.size() != 1) continue;
        const int k = StockCounterFor(static_cast<unsigned char>(taken.character[0]));
        if (k < 0) continue;
        bool putBack = false;
        for (size_t i = 0; i < tbMag.Size(); ++i) {
            StockRow& r = tbMag.Row(i);
            const bool sameRow = (taken.sFont == "QtaMin" ? r.bMinimum : !r.bMinimum && r.sFont == taken.sFont) &&
                                 r.sStile == taken.sStile && r.sCorpo == taken.sCorpo;
            if (!sameRow) continue;
            const int64_t count = int64_t{r.Count(k)} - *taken.change;
            if (!WithinStockLimit(count))
                throw IoError(OperatorText("ScortaLimite", "The count of %1 would go beyond %2: nothing was changed",
                                           {Cp1252ToUtf8(taken.sFont + ' ' + taken.sStile + ' ' + taken.sCorpo + ' ' +
                                                         taken.character),
                                            std::to_string(kStockCountLimit)}));
            steps.push_back({&r, k, static_cast<int32_t>(count), &taken});
            putBack = true;
            break;
        }
        if (!putBack && notPutBack) notPutBack->push_back(taken);
    }
    std::vector<StockMovement> undone;
    for (const Step& step : steps) {
        step.row->counters[static_cast<size_t>(step.counter)] = step.count;
        StockMovement m = Movement(MovementKind::Undone, *step.row, step.taken->layout);
        m.character = step.taken->character;
        m.change = -*step.taken->change;
        m.after = step.count;
        m.id = step.taken->id;
        undone.push_back(m);
    }
    // A taking whose rows are all gone is put back as far as it can be: the
    // undo is still noted, so that it is not offered again.
    if (undone.empty()) {
        StockMovement m = taking.back();
        m.time = JournalTime(std::time(nullptr));
        m.kind = MovementKind::Undone;
        m.change.reset();
        m.after.reset();
        m.character.clear();
        lstMovimenti.push_back(m);
        bScortaModificata = true;
        return undone;
    }
    lstMovimenti.insert(lstMovimenti.end(), undone.begin(), undone.end());
    bScortaModificata = true;
    return undone;
}

std::vector<StockMovement> TdmVorna::MovementsOf(const StockRow& row, size_t limit) const {
    const std::string font = row.bMinimum ? "QtaMin" : row.sFont;
    auto ofRow = [&](const StockMovement& m) { return m.sFont == font && m.sStile == row.sStile && m.sCorpo == row.sCorpo; };
    std::vector<StockMovement> found;
    for (auto it = lstMovimenti.rbegin(); it != lstMovimenti.rend() && found.size() < limit; ++it)
        if (ofRow(*it)) found.push_back(*it);
    if (found.size() >= limit) return found;
    const std::vector<StockMovement>* journal = nullptr;
    try {
        journal = &Journal();
    } catch (const IoError&) {
        return found;  // an unreadable journal shows what is in memory
    }
    for (auto it = journal->rbegin(); it != journal->rend() && found.size() < limit; ++it)
        if (ofRow(*it)) found.push_back(*it);
    return found;
}

bool TdmVorna::StockFileChangedOnDisk() const {
    try {
        return OpenStockStore()->Read().stamp != stockStamp_;
    } catch (const IoError&) {
        return true;
    }
}

fs::path TdmVorna::SaveStock() {
    EnsureStock();
    const auto store = OpenStockStore();
    StockTable table;
    std::vector<std::string> minimums;
    std::vector<StockMovement> applied;
    bool asRead = false;
    std::string written;  // the stock's text after the save
    const StockStore::Changed changed = store->Change([&](const StockState& now, StockStore& journal) {
        std::vector<SkippedStockLine> skipped;
        asRead = now.stamp == stockStamp_;
        if (asRead) {
            // Nobody changed the stock since this copy read it: the table is
            // the stock with this copy's movements applied.
            skipped = lstScortaScartate;
            applied = lstMovimenti;
        } else {
            ParseStockFile(now.content, Lookup("QtaMin"), table, minimums, &skipped);
            // This copy undid a taking that the journal showed not put back
            // then: another copy's undoing of the same taking came after
            // the journal's mark, and only that part is read.
            applied = ApplyMovements(table, minimums, lstMovimenti, UndoneTakings(journal.JournalSince(journalMark_)));
        }
        const std::string saveId = NewMovementId();
        for (StockMovement& m : applied)
            if (m.id.empty()) m.id = saveId;
        StockWrite write;
        write.content = FormatStockFile(asRead ? tbMag : table);
        write.keepOld = !skipped.empty();
        write.write = !applied.empty() || !now.exists || write.content != now.content;
        write.movements = applied;
        written = write.content;
        return write;
    });
    if (!asRead) {
        tbMag = std::move(table);
        lstQtaMin = std::move(minimums);
    }
    savedMovements_ = std::move(applied);
    lstMovimenti.clear();
    stockStamp_ = changed.stamp;
    MarkStockBase(*store, std::move(written));
    lstScortaScartate.clear();
    bScortaModificata = false;
    return changed.copy;
}

void TdmVorna::EnsureStock() {
    if (stockUnavailable_.empty()) return;
    sharedStore_.reset();
    try {
        LoadStock();
    } catch (const IoError& e) {
        stockUnavailable_ = Utf8ToCp1252(ErrorText(e));
        sharedStore_.reset();
        throw;
    }
    stockUnavailable_.clear();
}

bool TdmVorna::FollowStock() {
    if (!stockUnavailable_.empty()) return RefreshStock();
    const std::string signal = OpenStockStore()->Signal();
    if (signal == stockSignal_) return false;
    stockSignal_ = signal;
    return RefreshStock();
}

bool TdmVorna::RefreshStock() {
    if (!stockUnavailable_.empty()) {
        EnsureStock();
        return true;
    }
    // Counts set by hand and not saved yet wait for the save, where another
    // copy's hand on the same count is asked about.
    for (const StockMovement& m : lstMovimenti)
        if (m.kind == MovementKind::Edited) return false;
    const auto store = OpenStockStore();
    StockState state = store->Read();
    if (state.stamp == stockStamp_) return false;
    StockTable table;
    std::vector<std::string> minimums;
    std::vector<SkippedStockLine> skipped;
    ParseStockFile(state.content, Lookup("QtaMin"), table, minimums, &skipped);
    std::vector<StockMovement> pending =
        ApplyMovements(table, minimums, lstMovimenti, UndoneTakings(store->JournalSince(journalMark_)));
    tbMag = std::move(table);
    lstQtaMin = std::move(minimums);
    lstMovimenti = std::move(pending);
    lstScortaScartate = std::move(skipped);
    stockStamp_ = state.stamp;
    MarkStockBase(*store, std::move(state.content));
    return true;
}

bool TdmVorna::StockEditsClash() const {
    const bool edits = std::any_of(lstMovimenti.begin(), lstMovimenti.end(),
                                   [](const StockMovement& m) { return m.kind == MovementKind::Edited; });
    if (!edits) return false;
    try {
        const auto store = OpenStockStore();
        const StockState state = store->Read();
        if (state.stamp == stockStamp_) return false;
        StockTable base, now;
        std::vector<std::string> baseMinimums, minimums;
        ParseStockFile(stockBaseText_, Lookup("QtaMin"), base, baseMinimums);
        ParseStockFile(state.content, Lookup("QtaMin"), now, minimums);
        return !HandEditClashes(base, now, lstMovimenti, store->JournalSince(journalMark_)).empty();
    } catch (const IoError&) {
        return true;  // unreadable: better asked; the save will tell what is wrong
    }
}

TdmVorna::StockKey TdmVorna::StockKeyFor(int32_t typeface, int32_t style, int32_t heightIndex) const {
    StockKey key;
    key.font = typeface == 0 ? "Romano" : "Mirage";
    const auto& styles = StiliOrSecond(typeface);
    const auto& heights = CorpiOrSecond(typeface);
    if (style >= 0 && static_cast<size_t>(style) < styles.size()) key.style = styles[static_cast<size_t>(style)].sStile;
    if (heightIndex >= 0 && static_cast<size_t>(heightIndex) < heights.size())
        key.height = heights[static_cast<size_t>(heightIndex)].sCorpo;
    return key;
}

void TdmVorna::ConsumeStock(const ComposedSlab& slab, const std::function<void(const std::string&)>& onNoStock) {
    EnsureStock();
    const StockNeeds needs = ComputeStockNeeds(*this, slab);
    for (size_t i = 0; i < needs.missing.size(); ++i)
        if (onNoStock) onNoStock(Lookup("NOMAG"));
    // One movement per row and character taken, in table and counter order.
    std::vector<const StockNeed*> ordered;
    for (const StockNeed& need : needs.rows) ordered.push_back(&need);
    std::sort(ordered.begin(), ordered.end(), [](const StockNeed* a, const StockNeed* b) { return a->row < b->row; });
    // Every count the taking leaves, checked first: nothing is taken when
    // one would go beyond the limit.
    for (const StockNeed* need : ordered) {
        const StockRow& r = tbMag.Row(need->row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t taken = need->count[static_cast<size_t>(k)];
            if (taken != 0 && !WithinStockLimit(int64_t{r.Count(k)} - taken))
                throw IoError(OperatorText(
                    "ScortaLimite", "The count of %1 would go beyond %2: nothing was changed",
                    {Cp1252ToUtf8(r.sFont + ' ' + r.sStile + ' ' + r.sCorpo + ' ' +
                                  std::string(1, StockCounterChars()[static_cast<size_t>(k)])),
                     std::to_string(kStockCountLimit)}));
        }
    }
    const std::string time = JournalTime(std::time(nullptr));
    const std::string layout = sFileLayout.empty() ? std::string(kManualMovement) : sFileLayout;
    const std::string id = NewMovementId();
    for (const StockNeed* need : ordered) {
        StockRow& r = tbMag.Row(need->row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t taken = need->count[static_cast<size_t>(k)];
            if (taken == 0) continue;
            // A count read from a damaged file may lie at the end of the range.
            r.counters[static_cast<size_t>(k)] =
                static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{r.Count(k)} - taken));
            bScortaModificata = true;
            StockMovement m = Movement(MovementKind::Taken, r, layout);
            m.time = time;
            m.id = id;
            m.character = std::string(1, StockCounterChars()[static_cast<size_t>(k)]);
            m.change = -taken;
            m.after = r.Count(k);
            lstMovimenti.push_back(std::move(m));
        }
    }
}

}  // namespace vorna

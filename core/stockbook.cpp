/*
 * Keeps the stock table in memory along with the minimums taken from it and the movements not yet
 * saved. SetCount, DeleteRows, Reset, Take and UndoLastTaking change the table, append a movement
 * for each change and set changed_. Load parses the store's text and records its stamp, base text
 * and journal mark. Save and Refresh compare that stamp with the store's: when it differs, the
 * store's current text is parsed again and the pending movements are applied to it. HoldBack marks
 * the book unavailable, and Ensure reloads it before the next use that needs it. TableChanged must
 * follow any change that may reach the minimum row, or cells are coloured against stale minimums.
 */
#include "stockbook.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <future>
#include <system_error>
#include <utility>

#include "files.h"
#include "messages.h"
#include "text.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// "The count of Romano Normale 3 A would go beyond 1000000: nothing was changed"
IoError BeyondLimit(const std::string& font, const std::string& style, const std::string& height,
                    const std::string& character) {
    // The typeface, style, height and character are joined with spaces and converted from
    // Windows-1252 to UTF-8 to fill %1; %2 is the limit as a number.
    return IoError(OperatorText("ScortaLimite", "The count of %1 would go beyond %2: nothing was changed",
                                {Cp1252ToUtf8(font + ' ' + style + ' ' + height + ' ' + character),
                                 Utf8Text::Number(kStockCountLimit)}));
}

// The counter's character as a one-character text, as movements record it; the counter must be
// within 0..41, as it is not checked here.
std::string CounterText(int counter) { return std::string(1, StockCounterChars()[static_cast<size_t>(counter)]); }

bool SameRow(const StockMovement& m, const StockRow& r) {
    // A movement names the minimum row "QtaMin" in any language, so that key matches only the row
    // flagged bMinimum, and other names match only ordinary rows; an ordinary row whose typeface
    // is literally "QtaMin" never matches.
    return (m.sFont == "QtaMin" ? r.bMinimum : !r.bMinimum && r.sFont == m.sFont) && r.sStile == m.sStile &&
           r.sCorpo == m.sCorpo;
}

}  // namespace

StockBook::StockBook(StockStoreSource source) : source_(std::move(source)) {}

int32_t StockBook::Minimum(int counter) const {
    // A counter out of range gives a minimum of 0 instead of failing.
    if (counter < 0 || counter >= kStockCounters) return 0;
    return minimums_[static_cast<size_t>(counter)];
}

StockCellMark StockBook::Mark(size_t row, int counter) const {
    // The row index is not checked.
    return MarkStockCell(table_.Row(row), counter, minimums_);
}

void StockBook::TableChanged() { minimums_ = MinimumsOf(table_); }

void StockBook::Replace(StockTable table) {
    table_ = std::move(table);
    TableChanged();
}

void StockBook::SetMinimumCaption(const std::string& caption) {
    minimumCaption_ = caption;
    // The caption is kept so that every later parse in Load, Save, Refresh and EditsClash gives
    // the minimum row the same caption.
    table_.SetMinimumCaption(caption);
}

StockMovement StockBook::Movement(MovementKind kind, const StockRow& row, const std::string& layout) const {
    StockMovement m;
    m.time = JournalTime(std::time(nullptr));
    m.kind = kind;
    // The minimum row is journalled under its fixed key rather than its caption, so the journal
    // does not depend on the language in use.
    m.sFont = row.bMinimum ? "QtaMin" : row.sFont;
    m.sStile = row.sStile;
    m.sCorpo = row.sCorpo;
    m.layout = layout;
    return m;
}

void StockBook::SetCount(size_t row, int counter, std::optional<int32_t> count) {
    StockRow& r = table_.Row(row);
    auto& cell = r.counters[static_cast<size_t>(counter)];
    // The limit is checked before anything changes, so a refused count leaves both the cell and
    // the movements untouched.
    if (count && !WithinStockLimit(*count)) throw BeyondLimit(r.sFont, r.sStile, r.sCorpo, CounterText(counter));
    // Equal means the same set state and value, so clearing a count of 0 still counts as a change
    // and is recorded.
    if (cell == count) return;
    const std::optional<int32_t> before = cell;
    cell = count;
    StockMovement m = Movement(MovementKind::Edited, r, kManualMovement);
    m.character = CounterText(counter);
    // A count read from a damaged file may lie anywhere in its type's range.
    m.change = static_cast<int32_t>(std::clamp<int64_t>(int64_t{count.value_or(0)} - before.value_or(0), INT32_MIN, INT32_MAX));
    // Example: a count of 5 that is cleared gives change -5, after 0 and cleared true.
    m.after = count.value_or(0);
    m.cleared = !count.has_value();
    movements_.push_back(std::move(m));
    changed_ = true;
    // Editing the minimum row moves the thresholds of every cell's colour.
    if (r.bMinimum) TableChanged();
}

void StockBook::DeleteRows(size_t first, size_t count) {
    if (count == 0) return;
    // The movements are built before Erase, while the rows still hold their names; first + count
    // must lie within the table.
    for (size_t i = first; i < first + count; ++i)
        movements_.push_back(Movement(MovementKind::Deleted, table_.Row(i), kManualMovement));
    table_.Erase(first, count);
    changed_ = true;
    TableChanged();
}

void StockBook::Reset() {
    for (size_t i = 0; i < table_.Size(); ++i) {
        // Filling with 0 sets every counter to a count of 0, so counters that were empty become 0
        // rather than staying empty.
        table_.Row(i).counters.fill(0);
        StockMovement m = Movement(MovementKind::Reset, table_.Row(i), kManualMovement);
        m.after = 0;
        movements_.push_back(std::move(m));
    }
    // Each row gets one Reset movement with no character; an empty table is not marked changed.
    if (table_.Size() > 0) changed_ = true;
    TableChanged();
}

void StockBook::Take(const std::vector<StockNeed>& needs, const std::string& layout) {
    // One movement per row and character taken, in table and counter order.
    std::vector<const StockNeed*> ordered;
    for (const StockNeed& need : needs) ordered.push_back(&need);
    // std::sort is not stable, so needs naming the same row have no set order among themselves.
    std::sort(ordered.begin(), ordered.end(), [](const StockNeed* a, const StockNeed* b) { return a->row < b->row; });
    // Every count the taking leaves, checked first: nothing is taken when
    // one would go beyond the limit.
    for (const StockNeed* need : ordered) {
        const StockRow& r = table_.Row(need->row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t taken = need->count[static_cast<size_t>(k)];
            if (taken != 0 && !WithinStockLimit(int64_t{r.Count(k)} - taken))
                throw BeyondLimit(r.sFont, r.sStile, r.sCorpo, CounterText(k));
        }
    }
    const std::string time = JournalTime(std::time(nullptr));
    // Every movement of this taking shares one time and one id, and the undo copies that id onto
    // its own movements.
    const std::string id = NewMovementId();
    bool minimums = false;
    for (const StockNeed* need : ordered) {
        StockRow& r = table_.Row(need->row);
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t taken = need->count[static_cast<size_t>(k)];
            if (taken == 0) continue;
            // An empty counter counts as 0: taking 3 from an empty count leaves -3.
            r.counters[static_cast<size_t>(k)] = r.Count(k) - taken;
            changed_ = true;
            minimums = minimums || r.bMinimum;
            StockMovement m = Movement(MovementKind::Taken, r, layout);
            m.time = time;
            m.id = id;
            m.character = CounterText(k);
            m.change = -taken;
            m.after = r.Count(k);
            movements_.push_back(std::move(m));
        }
    }
    // Minimums are recomputed only when the minimum row itself lost pieces.
    if (minimums) TableChanged();
}

// The store picks out the last taking, and it is given the unsaved movements as well.
std::vector<StockMovement> StockBook::LastTaking() const { return source_.open()->LastTaking(movements_); }

std::vector<StockMovement> StockBook::UndoLastTaking(std::vector<StockMovement>* notPutBack) {
    // Ensure reloads a book that was held back, and it may throw before anything is changed.
    Ensure();
    const std::vector<StockMovement> taking = LastTaking();
    if (taking.empty()) return {};
    // The counts the taking left, checked first: nothing is put back when
    // one would go beyond the limit.
    struct Step {
        size_t row;
        int counter;
        int32_t count;
        const StockMovement* taken;
    };
    std::vector<Step> steps;
    for (const StockMovement& taken : taking) {
        // Movements with no change, or with a character that is not a single byte or has no
        // counter, are skipped and are not listed in notPutBack.
        if (!taken.change || taken.character.size() != 1) continue;
        const int k = StockCounterFor(static_cast<unsigned char>(taken.character[0]));
        if (k < 0) continue;
        bool putBack = false;
        // The first row with the same names is searched for, as rows may have been added, deleted
        // or moved since the taking.
        for (size_t i = 0; i < table_.Size(); ++i) {
            const StockRow& r = table_.Row(i);
            if (!SameRow(taken, r)) continue;
            // Putting back subtracts the recorded change: a change of -3 on a count of 2 gives 5.
            const int64_t count = int64_t{r.Count(k)} - *taken.change;
            if (!WithinStockLimit(count)) throw BeyondLimit(taken.sFont, taken.sStile, taken.sCorpo, taken.character);
            steps.push_back({i, k, static_cast<int32_t>(count), &taken});
            putBack = true;
            break;
        }
        // A taking whose row is gone is reported to the caller when a list is given.
        if (!putBack && notPutBack) notPutBack->push_back(taken);
    }
    std::vector<StockMovement> undone;
    // The steps are applied only after every one has passed the limit check, so a refusal changes
    // nothing.
    for (const Step& step : steps) {
        StockRow& r = table_.Row(step.row);
        r.counters[static_cast<size_t>(step.counter)] = step.count;
        StockMovement m = Movement(MovementKind::Undone, r, step.taken->layout);
        m.character = step.taken->character;
        m.change = -*step.taken->change;
        m.after = step.count;
        m.id = step.taken->id;
        undone.push_back(m);
    }
    // The book is marked changed even when nothing could be put back, because the undo itself is
    // still recorded.
    changed_ = true;
    // A taking whose rows are all gone is put back as far as it can be: the
    // undo is still noted, so that it is not offered again.
    if (undone.empty()) {
        // Keeps the last movement's names, id and layout, but drops its change, result and
        // character, so the entry records the undo without counts.
        StockMovement m = taking.back();
        m.time = JournalTime(std::time(nullptr));
        m.kind = MovementKind::Undone;
        m.change.reset();
        m.after.reset();
        m.character.clear();
        movements_.push_back(m);
        return undone;
    }
    movements_.insert(movements_.end(), undone.begin(), undone.end());
    TableChanged();
    return undone;
}

const std::vector<StockMovement>& StockBook::Journal() const {
    const auto store = source_.open();
    const std::string signal = store->Signal();
    // The journal is read again only when the store's signal differs from the one seen at the last
    // read.
    if (!journal_.read || journal_.signal != signal) {
        journal_.movements = store->Journal();
        journal_.read = true;
        journal_.signal = signal;
    }
    return journal_.movements;
}

std::vector<StockMovement> StockBook::MovementsOf(const StockRow& row, size_t limit) const {
    const std::string font = row.bMinimum ? "QtaMin" : row.sFont;
    auto ofRow = [&](const StockMovement& m) { return m.sFont == font && m.sStile == row.sStile && m.sCorpo == row.sCorpo; };
    std::vector<StockMovement> found;
    // Newest first: unsaved movements in memory come first, then the journal from its end, until
    // limit is reached; a limit of 0 gives nothing.
    for (auto it = movements_.rbegin(); it != movements_.rend() && found.size() < limit; ++it)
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

size_t StockBook::AddRow(StockRow row) {
    const bool minimum = row.bMinimum;
    // Append returns the row's sorted place, which may differ from the end.
    const size_t at = table_.Append(std::move(row));
    if (minimum) TableChanged();
    return at;
}

void StockBook::Restore(Snapshot snapshot) {
    table_ = std::move(snapshot.table);
    movements_ = std::move(snapshot.movements);
    changed_ = snapshot.changed;
    // Minimums are recomputed from the restored table, since the snapshot holds none.
    TableChanged();
}

void StockBook::MarkBase(StockStore& store, std::string stockText) {
    // EditsClash later compares against the base text, and the mark lets only journal entries
    // written after this point be read.
    baseText_ = std::move(stockText);
    journalMark_ = store.JournalMark();
}

void StockBook::Load() {
    const auto store = source_.open();
    StockState state = store->Read();
    StockTable table;
    std::vector<SkippedStockLine> skipped;
    ParseStockFile(state.content, minimumCaption_, table, &skipped);
    Replace(std::move(table));
    skipped_ = std::move(skipped);
    // Loading discards unsaved movements and clears changed_.
    movements_.clear();
    stamp_ = state.stamp;
    MarkBase(*store, std::move(state.content));
    changed_ = false;
}

fs::path StockBook::Save() {
    Ensure();
    const auto store = source_.open();
    StockTable table;
    std::vector<StockMovement> applied;
    bool asRead = false;
    // Most saves find the stock as this copy read it: its text is made from
    // the table while the store reads the stock again to be sure of that.
    const auto format = [this] { return FormatStockFile(table_); };
    std::future<std::string> text;
    try {
        text = std::async(std::launch::async, format);
    } catch (const std::system_error&) {
        text = std::async(std::launch::deferred, format);  // no thread to be had: made when asked for
    }
    StockStore::Changed changed = store->Change([&](const StockState& now, StockStore& journal) {
        std::vector<SkippedStockLine> skipped;
        // An equal stamp means nobody has written the stock since this copy read it.
        asRead = now.stamp == stamp_;
        // get is called on both branches, so the formatting is always finished and waited for
        // within the callback.
        std::string formatted = text.get();
        if (!asRead) formatted = std::string();  // not this table's text: freed before another is read
        if (asRead) {
            // Nobody changed the stock since this copy read it: the table is
            // the stock with this copy's movements applied.
            skipped = skipped_;
            applied = movements_;
        } else {
            // This parses into the local table, so the book's own table stays as it was until the
            // write succeeds.
            ParseStockFile(now.content, minimumCaption_, table, &skipped);
            // This copy undid a taking that the journal showed not put back
            // then: another copy's undoing of the same taking came after
            // the journal's mark, and only that part is read.
            applied = ApplyMovements(table, movements_, UndoneTakings(journal.JournalSince(journalMark_)));
        }
        const std::string saveId = NewMovementId();
        // Movements without an id, such as hand edits, share one id for this save.
        for (StockMovement& m : applied)
            if (m.id.empty()) m.id = saveId;
        StockWrite write;
        write.content = asRead ? std::move(formatted) : FormatStockFile(table);
        // The rewritten text drops skipped lines, since only rows are formatted.
        write.keepOld = !skipped.empty();
        // Nothing is written when there are no movements, the file exists and the text is
        // unchanged.
        write.write = !applied.empty() || !now.exists || write.content != now.content;
        write.movements = applied;
        return write;
    });
    // Only a table that was parsed again replaces the book's table; a table found as read already
    // matches the stock.
    if (!asRead) Replace(std::move(table));
    savedMovements_ = std::move(applied);
    movements_.clear();
    stamp_ = changed.stamp;
    MarkBase(*store, std::move(changed.content));
    skipped_.clear();
    changed_ = false;
    return changed.copy;
}

void StockBook::HoldBack(std::string why) {
    unavailable_ = std::move(why);
    // Dropping the source lets the next open start afresh; the reason is kept until Ensure loads
    // successfully.
    if (source_.drop) source_.drop();
}

void StockBook::Ensure() {
    if (unavailable_.empty()) return;
    if (source_.drop) source_.drop();
    try {
        Load();
    } catch (const IoError& e) {
        // The reason is stored in Windows-1252 and the error is thrown on, so the book stays held
        // back.
        HoldBack(Utf8ToCp1252(ErrorText(e)));
        throw;
    }
    unavailable_.clear();
}

bool StockBook::Follow() {
    if (!unavailable_.empty()) return Refresh();
    const std::string signal = source_.open()->Signal();
    // The signal gives a cheap test before a full read: when it is unchanged, nothing is read.
    if (signal == signal_) return false;
    signal_ = signal;
    return Refresh();
}

bool StockBook::Refresh() {
    if (!unavailable_.empty()) {
        // A held-back book counts as refreshed once it reloads; Ensure throws when it cannot.
        Ensure();
        return true;
    }
    // Counts set by hand and not saved yet wait for the save, where another
    // copy's hand on the same count is asked about.
    for (const StockMovement& m : movements_)
        if (m.kind == MovementKind::Edited) return false;
    const auto store = source_.open();
    StockState state = store->Read();
    // The stamp is equal, so the stock is as this copy read it.
    if (state.stamp == stamp_) return false;
    StockTable table;
    std::vector<SkippedStockLine> skipped;
    ParseStockFile(state.content, minimumCaption_, table, &skipped);
    std::vector<StockMovement> pending =
        ApplyMovements(table, movements_, UndoneTakings(store->JournalSince(journalMark_)));
    Replace(std::move(table));
    movements_ = std::move(pending);
    skipped_ = std::move(skipped);
    stamp_ = state.stamp;
    MarkBase(*store, std::move(state.content));
    return true;
}

bool StockBook::EditsClash() const {
    const bool edits = std::any_of(movements_.begin(), movements_.end(),
                                   [](const StockMovement& m) { return m.kind == MovementKind::Edited; });
    // Only hand edits can clash; with none, the store is not read at all.
    if (!edits) return false;
    try {
        const auto store = source_.open();
        const StockState state = store->Read();
        if (state.stamp == stamp_) return false;
        StockTable base, now;
        ParseStockFile(baseText_, minimumCaption_, base);
        ParseStockFile(state.content, minimumCaption_, now);
        // The clash is judged across three parts: the stock as read, the stock now, and this
        // copy's edits, with only the journal written since the mark.
        return !HandEditClashes(base, now, movements_, store->JournalSince(journalMark_)).empty();
    } catch (const IoError&) {
        return true;  // unreadable: better asked; the save will tell what is wrong
    }
}

bool StockBook::ChangedInStore() const {
    try {
        // A read failure is reported as a change, so callers treat the stock as possibly moved.
        return source_.open()->Read().stamp != stamp_;
    } catch (const IoError&) {
        return true;
    }
}

}  // namespace vorna

// The stock book: the stock table as this copy of the program holds it, with
// its minimums, the movements made since it was last saved, and the store it
// is read from and saved to. Every change of the stock goes through it, so
// that a change always leaves its movement for the journal and the mark that
// something waits to be saved.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"
#include "stock.h"
#include "stockstore.h"

namespace vorna {

// What a composed slab takes from one stock row: a count for each counter.
struct StockNeed {
    size_t row = 0;  // in the stock table
    std::array<int32_t, kStockCounters> count{};
};

// How the book reaches its store: `open` gives the store (the stock file, or
// the server; throws IoError when it cannot be reached), `drop` forgets a
// connection so that the next `open` tries afresh.
struct StockStoreSource {
    std::function<std::shared_ptr<StockStore>()> open;
    std::function<void()> drop;
};

class StockBook {
public:
    explicit StockBook(StockStoreSource source);

    // --- what it holds ---
    const StockTable& Table() const { return table_; }
    // The minimums: the counts of the minimum row (0 where there is none).
    const StockMinimums& Minimums() const { return minimums_; }
    int32_t Minimum(int counter) const;
    // What to order: the counts below their minimums, with `reserve` more.
    std::vector<OrderLine> OrderList(int32_t reserve) const { return BuildOrderList(table_, minimums_, reserve); }
    // The look of a cell (counter -1 for the text columns).
    StockCellMark Mark(size_t row, int counter) const;
    // Changes not saved to the store yet (pieces taken, a reset, edits).
    bool Changed() const { return changed_; }
    // The movements of those changes, oldest first.
    const std::vector<StockMovement>& Movements() const { return movements_; }
    // The movements the last Save wrote to the journal (an undoing that
    // another copy made meanwhile is not among them).
    const std::vector<StockMovement>& SavedMovements() const { return savedMovements_; }
    // Lines of the stock as it was read that held no row; the next save
    // keeps the old stock as a dated copy first.
    const std::vector<SkippedStockLine>& SkippedLines() const { return skipped_; }
    // Why the stock could not be read (its server out of reach), in the
    // operator's language (Windows-1252); empty when it was read.
    const std::string& Unavailable() const { return unavailable_; }

    // --- changes, each noted as a movement ---
    // The caption of the minimum row in the language in use.
    void SetMinimumCaption(const std::string& caption);
    // Sets a count (nothing: the cell cleared). Throws IoError beyond
    // kStockCountLimit, and changes nothing then.
    void SetCount(size_t row, int counter, std::optional<int32_t> count);
    void DeleteRows(size_t first, size_t count);
    // Every count of every row to 0.
    void Reset();
    // Takes pieces for the slab named `layout`. Every count the taking leaves
    // is checked first: throws IoError, and takes nothing, when one would go
    // beyond the limit.
    void Take(const std::vector<StockNeed>& needs, const std::string& layout);
    // The pieces of the last taking that were not put back yet, saved or
    // not; empty when there are none. The journal is read from its end, only
    // as far back as the taking reaches. Throws IoError.
    std::vector<StockMovement> LastTaking() const;
    // Puts the pieces of the last taking back; returns the movements of
    // putting back. Lines whose row was deleted since are passed over and,
    // when `notPutBack` is given, listed there. Throws IoError, and puts
    // nothing back, when a count would go beyond the limit.
    std::vector<StockMovement> UndoLastTaking(std::vector<StockMovement>* notPutBack = nullptr);
    // The movements of a row, newest first, at most `limit`: those not
    // saved yet and those of the journal.
    std::vector<StockMovement> MovementsOf(const StockRow& row, size_t limit) const;
    // Adds a row without a movement, as if it had been read: for building a
    // stock in code.
    size_t AddRow(StockRow row);

    // What a window keeps to put back when the operator drops its changes.
    struct Snapshot {
        StockTable table;
        std::vector<StockMovement> movements;
        bool changed = false;
    };
    Snapshot Keep() const { return {table_, movements_, changed_}; }
    void Restore(Snapshot snapshot);

    // --- the store ---
    // Reads the stock (completing first a change that a killed copy of the
    // program left unfinished). Throws IoError.
    void Load();
    // Saves the movements into the stock and its journal in one step under
    // the store's lock: when the stock is still as this copy read it, the
    // table is written as it is; when another copy changed it meanwhile, the
    // movements are applied to the stock as it is now (a taking changes
    // counts, an edit sets one) and the table becomes the result. When the
    // stock had lines that hold no row, it is first kept as a dated copy,
    // once; the copy's path is returned (empty when none was made). Throws
    // IoError and keeps the table and the movements as they are.
    std::filesystem::path Save();
    // Brings the table to the stock as it is now, with the unsaved movements
    // applied on top; nothing when the stock did not change or when counts
    // set by hand wait to be saved. True when the table changed. Throws IoError.
    bool Refresh();
    // Refresh, when the store's sign says that the stock changed since the
    // last call: for a window that follows other copies and workstations.
    bool Follow();
    // The stock could not be read (why, in the operator's language): every
    // use of it reads it first (Ensure) and says so when it still cannot.
    void HoldBack(std::string why);
    // Reads the stock when it could not be read before; throws IoError when
    // it still cannot.
    void Ensure();
    // Whether saving now would set by hand a count that another copy also
    // set by hand since this copy read the stock: the operator is asked first.
    bool EditsClash() const;
    // Whether the stock in the store is no longer the one this copy read or
    // last saved.
    bool ChangedInStore() const;

private:
    void Replace(StockTable table);
    void TableChanged();
    StockMovement Movement(MovementKind kind, const StockRow& row, const std::string& layout) const;
    const std::vector<StockMovement>& Journal() const;
    void MarkBase(StockStore& store, std::string stockText);

    StockStoreSource source_;
    std::string minimumCaption_ = "QtaMin";
    StockTable table_;
    StockMinimums minimums_{};
    bool changed_ = false;
    std::vector<StockMovement> movements_;
    std::vector<StockMovement> savedMovements_;
    std::vector<SkippedStockLine> skipped_;
    std::string unavailable_;
    std::string signal_;
    // The stamp of the stock as this copy last read or wrote it, the stock
    // then (as its text: a large stock is not copied at every load and save),
    // and the journal's mark then: what changed since is another copy's doing.
    std::string stamp_;
    std::string baseText_;
    uintmax_t journalMark_ = 0;
    // The journal, read again only when the store's sign changed (the stock
    // window asks at every row the operator moves to).
    struct JournalCache {
        bool read = false;
        std::string signal;
        std::vector<StockMovement> movements;
    };
    mutable JournalCache journal_;
};

}  // namespace vorna

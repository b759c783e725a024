// The stock file store: every change of the stock file and its journal is
// one step under one lock, and one transaction across the two files.
//
// A change writes the new stock beside the old one ("Scorta.maz.new",
// flushed to the disk), then a small marker file ("Scorta.maz.tx") that
// names the new stock and holds the journal lines to append, and only then
// applies it: the journal, then the new stock renamed over the old, then
// the marker removed. So the stock is written once, however large.
// Whoever takes the lock next and finds a marker completes it: the journal
// lines are appended unless the journal already ends with them, and the
// new stock is put in place unless that was done. So after a kill at any
// moment the journal and the stock agree: without a whole marker nothing
// was applied (the marker is written atomically, and a new stock without
// one is removed), a whole marker means the change is finished. A marker
// of the earlier kind, with the whole new stock inside, is completed too.
// A change that fails with an error (not a kill) is rolled back: the
// journal is put back as it was, and the marker and the new stock removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "approval.h"
#include "journal.h"
#include "stock.h"

namespace vorna {

// The lock file and the marker file of a stock file, and the new stock of
// a change (beside the file that a write of the stock reaches).
std::filesystem::path StockLockFile(const std::filesystem::path& stockFile);
std::filesystem::path StockMarkerFile(const std::filesystem::path& stockFile);
std::filesystem::path StockNewFile(const std::filesystem::path& stockFile);

// Writes `stockContent` to the stock file and appends `movements` to its
// journal as one transaction. The caller holds the stock's lock. Throws
// IoError; then the two files are as they were.
void CommitStockChange(const std::filesystem::path& stockFile, const std::string& stockContent,
                       const std::vector<StockMovement>& movements);

// Completes a change a killed process left in its marker; false when there
// was none (a new stock left without its marker is removed). The caller
// holds the stock's lock. Throws IoError when the change cannot be
// completed (the marker stays for the next try).
bool RecoverStockChange(const std::filesystem::path& stockFile);

// The ids of the takings that `journal` shows put back.
std::set<std::string> UndoneTakings(const std::vector<StockMovement>& journal);

// Applies movements to the stock as it stands: a taking or an undoing
// changes a count by its change, an edit sets the count it names, a reset
// sets every count of its row to 0, a deletion removes the row. Rows are
// found by their three names ("QtaMin" is the minimum row). Movements of a
// row the table does not have, and undoings of a taking in `undone`, are
// passed over.
// Returns the movements applied, with the counts after them. Throws
// IoError, and leaves `table` as it was, when a count would go beyond
// kStockCountLimit.
std::vector<StockMovement> ApplyMovements(StockTable& table, const std::vector<StockMovement>& movements,
                                          const std::set<std::string>& undone);

// The counts that `pending` edits by hand and that changed between `base`
// (the stock as this copy read it) and `now` otherwise than by the takings
// and undoings of `since` (the journal lines written meanwhile): somebody
// else set them by hand. As "typeface style height character".
std::vector<std::string> HandEditClashes(const StockTable& base, const StockTable& now,
                                         const std::vector<StockMovement>& pending,
                                         const std::vector<StockMovement>& since);


// The stock as a store holds it at one moment.
struct StockState {
    bool exists = false;  // the store holds a stock at all
    std::string content;  // in the stock file's format
    std::string stamp;    // differs after every change, even one that gives the same counts back
};

// What one change writes: the stock afterwards and the movements that made
// it so (for the journal).
struct StockWrite {
    bool write = false;     // false: nothing to write
    bool keepOld = false;   // keep the stock as it was, once, where the store can (a dated copy of the file)
    std::string content;    // in the stock file's format
    std::vector<StockMovement> movements;
};

// Where the stock lives: a stock file beside its journal, or a database that
// several workstations share. Every change is one step that nobody else's
// change interleaves with.
class StockStore {
public:
    virtual ~StockStore() = default;
    // The stock as it is now. Throws IoError.
    virtual StockState Read() = 0;
    // Every movement of the journal, oldest first. Throws IoError.
    virtual std::vector<StockMovement> Journal() = 0;
    // A mark of the journal as it is now, and the movements written after a
    // mark (all of them when the mark is not known any more).
    virtual uintmax_t JournalMark() = 0;
    virtual std::vector<StockMovement> JournalSince(uintmax_t mark) = 0;
    // The last taking (LastTaking) of the journal followed by `pending`,
    // reading the journal from its end only as far back as the taking
    // reaches: a journal of any length answers at once. Throws IoError.
    virtual std::vector<StockMovement> LastTaking(const std::vector<StockMovement>& pending) = 0;
    using Step = std::function<StockWrite(const StockState& now, StockStore& store)>;
    struct Changed {
        std::filesystem::path copy;  // the kept copy of the old stock, if any
        std::string stamp;           // of the stock afterwards
        std::string content;         // the stock's text afterwards, as the step gave it
    };
    // One change: `step` is given the stock as it is, alone, and says what to
    // write; the store writes it as one transaction with the journal. Throws
    // IoError; then nothing was written.
    virtual Changed Change(const Step& step) = 0;
    // A cheap sign of the stock's state, read without reading the stock: the
    // same sign as last time means nobody changed it meanwhile. Throws IoError.
    virtual std::string Signal() = 0;
    // The approvals of slabs, kept with the stock so that every workstation
    // sharing the stock knows them: a layout's last approval, and a new one.
    // Throw IoError.
    virtual std::optional<Approval> LastApproval(const std::string& layout) = 0;
    virtual void RecordApproval(const Approval& approval) = 0;
};

// The stock file (Scorta.maz) and its journal beside it, under the lock and
// with the marker above.
class FileStockStore : public StockStore {
public:
    FileStockStore(std::filesystem::path stockFile, std::chrono::milliseconds lockWait);
    StockState Read() override;
    std::vector<StockMovement> Journal() override;
    uintmax_t JournalMark() override;
    std::vector<StockMovement> JournalSince(uintmax_t mark) override;
    std::vector<StockMovement> LastTaking(const std::vector<StockMovement>& pending) override;
    Changed Change(const Step& step) override;
    // The stock file's and the journal's times and sizes.
    std::string Signal() override;
    // In Approvazioni.csv beside the stock file.
    std::optional<Approval> LastApproval(const std::string& layout) override;
    void RecordApproval(const Approval& approval) override;

private:
    std::filesystem::path file_;
    std::chrono::milliseconds wait_;
};

}  // namespace vorna

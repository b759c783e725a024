// The stock file store: every change of the stock file and its journal is
// one step under one lock, and one transaction across the two files.
//
// A change is first written whole into a marker file beside the stock
// ("Scorta.maz.tx": the journal lines to append and the new stock), and
// only then applied: the journal, then the stock, then the marker removed.
// Whoever takes the lock next and finds a marker completes it: the journal
// lines are appended unless the journal already ends with them, and the
// stock is written. So after a kill at any moment the journal and the stock
// agree: the marker not complete yet means nothing was applied (the marker
// is written atomically), a complete marker means the change is finished.
// A change that fails with an error (not a kill) is rolled back: the
// journal is put back as it was and the marker removed.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "journal.h"
#include "stock.h"

namespace vorna {

// The lock file and the marker file of a stock file.
std::filesystem::path StockLockFile(const std::filesystem::path& stockFile);
std::filesystem::path StockMarkerFile(const std::filesystem::path& stockFile);

// Writes `stockContent` to the stock file and appends `movements` to its
// journal as one transaction. The caller holds the stock's lock. Throws
// IoError; then the two files are as they were.
void CommitStockChange(const std::filesystem::path& stockFile, const std::string& stockContent,
                       const std::vector<StockMovement>& movements);

// Completes a change a killed process left in its marker; false when there
// was none. The caller holds the stock's lock. Throws IoError when the
// change cannot be completed (the marker stays for the next try).
bool RecoverStockChange(const std::filesystem::path& stockFile);

// The ids of the takings that `journal` shows put back.
std::set<std::string> UndoneTakings(const std::vector<StockMovement>& journal);

// Applies movements to the stock as it stands: a taking or an undoing
// changes a count by its change, an edit sets the count it names, a reset
// sets every count of its row to 0, a deletion removes the row. Rows are
// found by their three names ("QtaMin" is the minimum row). Movements of a
// row the table does not have, and undoings of a taking in `undone`, are
// passed over. The minimum row's edits and resets go to `minimums` too.
// Returns the movements applied, with the counts after them. Throws
// IoError, and leaves `table` as it was, when a count would go beyond
// kStockCountLimit.
std::vector<StockMovement> ApplyMovements(StockTable& table, std::vector<std::string>& minimums,
                                          const std::vector<StockMovement>& movements,
                                          const std::set<std::string>& undone);

// The counts that `pending` edits by hand and that changed between `base`
// (the stock as this copy read it) and `now` otherwise than by the takings
// and undoings of `since` (the journal lines written meanwhile): somebody
// else set them by hand. As "typeface style height character".
std::vector<std::string> HandEditClashes(const StockTable& base, const StockTable& now,
                                         const std::vector<StockMovement>& pending,
                                         const std::vector<StockMovement>& since);

}  // namespace vorna

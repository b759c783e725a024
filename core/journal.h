// The journal of the stock's movements: every change of the stock that
// reaches the stock file, one line each, in a CSV file beside it
// ("MovimentiScorta.csv"), so that the workshop sees who took what, when and
// for which slab, and can put back pieces taken by mistake. And the order
// list: what to buy to bring every count back to its minimum.
//
// The file is text in the program's code page with CR LF line ends, fields
// separated by commas and quoted (RFC 4180) when they hold a comma, a quote
// or a line end. Its first line is the header:
//
//   time,kind,typeface,style,height,character,change,count after,layout,id
//   2026-12-12 21:30:05,taken,Romano,Classico,5,A,-2,14,Rossi.LAP,6759f2a5-1f3c-8e0a41d2
//   2026-12-12 21:31:40,edited,QtaMin,Classico,5,B,3,3,manual,6759f2f4-1f40-03b7c9e1
//   2026-12-12 21:32:00,reset,Romano,Classico,5,,,0,manual,6759f300-1f40-77aa0b12
//   2026-12-12 21:33:10,deleted,Mirage,Bastone,2,,,,manual,6759f336-1f40-c0ffee01
//   2026-12-12 21:40:00,undone,Romano,Classico,5,A,2,16,Rossi.LAP,6759f2a5-1f3c-8e0a41d2
//
// A reset and a deleted row take one line for the whole row (no character,
// no change). The id names the taking on the lines of a taking and of its
// undoing, and the save on the others; journals written before ids were
// kept have nine fields, and their lines are read with an empty id. Past
// kJournalRotateBytes the journal starts afresh and the old one is kept as
// "MovimentiScorta.1.csv" (replacing the older one).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock.h"

namespace vorna {


enum class MovementKind {
    Taken,    // pieces taken for a printed slab
    Edited,   // a count changed in the stock window
    Reset,    // every count of a row set to 0
    Deleted,  // a row removed
    Undone,   // pieces of a taking put back
};

struct StockMovement {
    std::string time;  // "YYYY-MM-DD hh:mm:ss", local time
    MovementKind kind = MovementKind::Edited;
    std::string sFont, sStile, sCorpo;  // the row; "QtaMin" for the minimum row
    std::string character;              // the counter's character; empty for a whole row
    std::optional<int32_t> change;      // pieces added (negative: taken)
    std::optional<int32_t> after;       // the count afterwards
    std::string layout;                 // the layout file's name, or "manual"
    std::string id;                     // the taking's (or the save's) id; empty in old journals
    // In memory only: an edit that cleared the count (`after` is then 0).
    bool cleared = false;

    bool operator==(const StockMovement&) const = default;
};

inline constexpr const char* kJournalFileName = "MovimentiScorta.csv";
inline constexpr const char* kJournalOldFileName = "MovimentiScorta.1.csv";
inline constexpr const char* kJournalHeader =
    "time,kind,typeface,style,height,character,change,count after,layout,id";
inline constexpr const char* kManualMovement = "manual";
inline constexpr size_t kJournalRotateBytes = 1u << 20;
// The program's journal stays near kJournalRotateBytes; one far beyond it was
// not written by the program and is not read whole (nor further back from
// its end than this).
inline constexpr size_t kJournalFileLimit = 64u << 20;
// A movement takes a line of some tens of characters; a longer line than
// this is damaged.
inline constexpr size_t kJournalLineLimit = 16u << 10;

// A field as CSV writes it: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& value);

// The fields of one CSV line; false when a quote is not closed.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);

// "YYYY-MM-DD hh:mm:ss" of a moment, local time.
std::string JournalTime(std::time_t when);

const char* MovementKindName(MovementKind kind);
std::string FormatJournalLine(const StockMovement& movement);
// False for a line that is not a movement (the header, a damaged line, one
// longer than kJournalLineLimit, a change or count beyond kStockCountLimit).
bool ParseJournalLine(std::string_view line, StockMovement& movement);

// A new id for a taking or a save: unique across processes and machines
// for any practical purpose (the time, the process and random bits).
std::string NewMovementId();

// Every movement of a journal file in file order; nothing when it does not
// exist. Lines that are not movements are passed over. Throws IoError when
// the file exists but cannot be read or is larger than kJournalFileLimit.
std::vector<StockMovement> ReadJournal(const std::filesystem::path& file);

// Appends `lines` (each without its line end) to the journal-like CSV file
// `file` that begins with `header`, as a new whole file written atomically:
// a last line left without its line end (an edit by hand) is ended first, so
// that nothing is glued to it. When the file is past `rotateBytes` it is
// first renamed to `oldFile` (replacing it) and a fresh file begins; a kill
// after that rename leaves the old lines under `oldFile` and no journal,
// never a journal under a temporary name. The caller holds the lock of the
// file. Throws IoError.
void AppendJournalLines(const std::filesystem::path& file, const std::filesystem::path& oldFile,
                        std::string_view header, const std::vector<std::string>& lines, size_t rotateBytes);

// For tests: a function called after each step of a change that writes
// several files, with its name ("marker", "rotated", "journal", "stock"), so
// that a test can end the process there and see what a kill leaves. None by
// default.
using WriteStepHook = void (*)(const char* step);
void SetWriteStepHook(WriteStepHook hook);
void WriteStep(const char* step);

// The last taking as LastTaking gives it, reading the journal file from its
// end only as far back as the taking reaches (a file of any length answers
// at once). Throws IoError when the file cannot be read, or when the answer
// lies further back from its end than kJournalFileLimit.
std::vector<StockMovement> ReadLastTaking(const std::filesystem::path& file,
                                          const std::vector<StockMovement>& pending);

// The movements written to a journal file after `mark` (its size at an
// earlier moment), in file order: only what lies after the mark is read.
// All of it when the file is shorter than the mark (it started afresh);
// nothing when it does not exist. Throws IoError when the file cannot be
// read, or when what lies after the mark is larger than kJournalFileLimit.
std::vector<StockMovement> ReadJournalSince(const std::filesystem::path& file, uintmax_t mark);

// Whether a journal file ends with `lines` (whole lines, with their line
// ends), reading only its end; false when it does not exist. Throws IoError
// when it cannot be read.
bool JournalEndsWith(const std::filesystem::path& file, std::string_view lines);

// The last taking as LastTaking gives it, from a journal read from its end
// in pages: `older` adds the next older movements to its argument, newest
// first, and is false when there are none. Pages are asked for only while
// the answer may still lie further back.
std::vector<StockMovement> LastTakingFromEnd(const std::function<bool(std::vector<StockMovement>&)>& older,
                                             const std::vector<StockMovement>& pending);

// The journal file beside a stock file.
std::filesystem::path JournalFileFor(const std::filesystem::path& stockFile);

// The last taking: the movements of the latest printed slab whose pieces
// were taken and not put back since, from `journal` followed by `pending`
// (movements not saved yet). Empty when the last taking was undone or there
// is none. A taking's lines share its id; in a journal written before ids,
// they share their moment and layout and name each row and character once.
std::vector<StockMovement> LastTaking(const std::vector<StockMovement>& journal,
                                      const std::vector<StockMovement>& pending);

// One line of the order list.
struct OrderLine {
    std::string sFont, sStile, sCorpo;
    char character = 0;
    int32_t count = 0, minimum = 0, toOrder = 0;
};

// For every row (the minimum row aside) and counter whose count is below its
// minimum: the count, the minimum and the pieces to order to reach the
// minimum plus `reserve`, in table order (so grouped by typeface, style and
// height) and counter order within a row.
std::vector<OrderLine> BuildOrderList(const StockTable& table, const StockMinimums& minimums, int32_t reserve);

}  // namespace vorna

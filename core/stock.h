// The character stock: one row per typeface, style and height with 42
// counters of pieces, kept sorted by the three names, and the stock file
// Scorta.maz that holds it.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorna {

constexpr int kStockCounters = 42;
constexpr int kStockFileFields = 3 + kStockCounters;
// No count and no movement of the stock goes beyond this, either way: a
// workshop never holds a million pieces of one character, and sums of
// counts and movements stay far from the ends of a 32-bit integer.
constexpr int32_t kStockCountLimit = 1000000;
inline bool WithinStockLimit(int64_t n) { return n >= -kStockCountLimit && n <= kStockCountLimit; }

// Counter field names in file order: iVirgola .. iZero, iA .. iZ, iOAcc.
const std::array<std::string, kStockCounters>& StockCounterNames();
// The character each counter counts (Windows-1252), in the same order.
const std::array<char, kStockCounters>& StockCounterChars();

// One counter of a stock row: a count, or nothing (cleared in the stock
// window), which counts as 0. It is used as std::optional<int32_t> is, and
// takes five bytes instead of eight: a large stock holds millions of them.
// Any 32-bit count is held, as a damaged stock file may give one.
class StockCount {
public:
    constexpr StockCount() = default;
    constexpr StockCount(std::nullopt_t) {}
    constexpr StockCount(int32_t value) : value_(value), set_(true) {}
    constexpr StockCount(const std::optional<int32_t>& value) : value_(value.value_or(0)), set_(value.has_value()) {}
    constexpr operator std::optional<int32_t>() const { return set_ ? std::optional<int32_t>(value_) : std::nullopt; }

    constexpr bool has_value() const { return set_; }
    constexpr explicit operator bool() const { return set_; }
    constexpr int32_t operator*() const { return value_; }
    constexpr int32_t value_or(int32_t fallback) const { return set_ ? value_ : fallback; }
    constexpr void reset() { value_ = 0, set_ = false; }

    friend constexpr bool operator==(const StockCount& a, const StockCount& b) {
        return a.set_ == b.set_ && a.value_ == b.value_;
    }
    friend constexpr bool operator==(const StockCount& a, const std::optional<int32_t>& b) { return a == StockCount(b); }
    friend constexpr bool operator==(const StockCount& a, int32_t b) { return a.set_ && a.value_ == b; }

private:
    int32_t value_ = 0;  // 0 when empty
    bool set_ = false;
} __attribute__((packed));

struct StockRow {
    int32_t iAtuoInc = 0;  // row number given on insertion; not stored in the file
    std::string sFont;     // up to 25 characters
    std::string sStile;    // up to 20 characters
    std::string sCorpo;    // up to 20 characters
    // The row of minimum quantities ("QtaMin" in the file). Its sFont is the
    // caption of that key in the language in use, for display and order.
    bool bMinimum = false;
    // A counter may be empty (cleared in the stock window); it then counts as 0.
    std::array<StockCount, kStockCounters> counters{};

    int32_t Count(int counter) const { return counters[counter].value_or(0); }
};

// The in-memory stock table. Rows stay in ascending byte order of sFont,
// sStile and sCorpo; rows with the same three names keep their insertion
// order.
class StockTable {
public:
    void Clear();
    size_t Size() const { return rows_.size(); }
    const StockRow& Row(size_t index) const { return rows_[index]; }
    StockRow& Row(size_t index) { return rows_[index]; }
    const std::vector<StockRow>& Rows() const { return rows_; }

    // Adds a row at its sorted place and returns that place.
    size_t Append(StockRow row);
    // Adds many rows at once, as if appended one by one in their order, but
    // sorted once: loading a large stock takes n log n, not n squared.
    void AppendAll(std::vector<StockRow> rows);
    // Removes `count` rows from `index` on.
    void Erase(size_t index, size_t count = 1);

    // The first row, in table order, whose three names are the given values
    // (case-sensitive); nothing when none is. A height is its whole name:
    // "3" never finds the row of "3.5".
    std::optional<size_t> Locate(const std::string& font, const std::string& style, const std::string& height) const;
    // The places of every row whose three names are the given values, as
    // [first, last): found by halving, the rows being sorted.
    std::pair<size_t, size_t> EqualRange(const std::string& font, const std::string& style,
                                         const std::string& height) const;

    // Gives the minimum row the caption of the language in use and puts it
    // at its sorted place.
    void SetMinimumCaption(const std::string& caption);

    // A counter by its field name, without regard to case ("ia" and "IA"
    // give iA); -1 when no counter has that name.
    static int CounterByName(const std::string& name);

private:
    std::vector<StockRow> rows_;
    int32_t nextInc_ = 1;
};

// The counter that takes a character, or -1 (blanks, control characters
// and characters without a piece). Both ò and Ò draw on iOAcc.
int StockCounterFor(unsigned char character);
// The counter's field name, or the empty text.
std::string StockFieldFor(unsigned char character);

// The look of a cell of the stock window.
enum class StockCellMark {
    Normal,   // a text column of an ordinary row: the grid's own look
    Minimum,  // any cell of the minimum row: yellow
    Below,    // a count below its minimum: red
    Enough,   // a count at or above its minimum: white
};

// Whether a row is the minimum row: it was read as the "QtaMin" line, whatever
// its caption says in the language in use.
inline bool IsMinimumRow(const StockRow& row) { return row.bMinimum; }

// The minimum of every counter.
using StockMinimums = std::array<int32_t, kStockCounters>;
// The minimums a table holds: the counts of its minimum row (the first one
// read, should there be more; an empty count is 0); all 0 when it has none.
StockMinimums MinimumsOf(const StockTable& table);

// The colouring rule: `counter` is the cell's counter index, or -1 for the
// text columns. An empty count counts as 0.
StockCellMark MarkStockCell(const StockRow& row, int counter, const StockMinimums& minimums);

// A line of the stock file that holds no row (too few fields). The names are
// those the line holds, empty where it holds none.
struct SkippedStockLine {
    size_t line = 0;  // from 1
    std::string sFont, sStile, sCorpo;
};

// Reads the text of a stock file into `table` (emptied first). Lines with
// fewer than 45 fields are skipped, and listed in `skipped` when given;
// from longer lines the first 45 are taken. A counter that is not a number
// reads as 0. The row whose first field is "QtaMin" (in any case) is the
// minimum row, with `qtaMinCaption` as its typeface name, and its 42
// counters as text go to `minimums`.
void ParseStockFile(std::string_view content, const std::string& qtaMinCaption, StockTable& table,
                    std::vector<SkippedStockLine>* skipped = nullptr);
// The text of the stock file: every row in table order, fields joined by
// "|", lines ended by CR LF; the minimum row is written as "QtaMin".
std::string FormatStockFile(const StockTable& table);

// The digits of counts, for the many counts of a large stock: a stock
// repeats its counts row after row, so the last one written is kept.
class CountText {
public:
    std::string_view Of(int32_t count) {
        if (count != last_ || size_ == 0) {
            size_ = static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, count).ptr - digits_);
            last_ = count;
        }
        return {digits_, size_};
    }
    // Writes the count's digits at `out`, which must have room for
    // kPutRoom bytes (the bytes past the digits are scratch), and gives
    // the end of the digits.
    static constexpr size_t kPutRoom = 16;
    char* Put(int32_t count, char* out) {
        Of(count);
        std::memcpy(out, digits_, kPutRoom);  // one fixed-size move instead of a call
        return out + size_;
    }

private:
    int32_t last_ = 0;
    size_t size_ = 0;
    char digits_[kPutRoom] = {};
};

// A stock of a few hundred thousand rows is far more than a workshop keeps:
// a stock file beyond these is refused whole.
constexpr size_t kStockFileLimit = 64 * 1024 * 1024;
constexpr size_t kMaxStockLines = 500000;

// The text of an existing stock file. Throws IoError when it cannot be read
// or is beyond kStockFileLimit or kMaxStockLines, naming the file and the
// limit.
std::string ReadStockFileText(const std::filesystem::path& file);

// ParseStockFile on a file; a missing file gives an empty stock. Throws
// IoError as ReadStockFileText.
void LoadStockFile(const std::filesystem::path& file, const std::string& qtaMinCaption, StockTable& table,
                   std::vector<SkippedStockLine>* skipped = nullptr);

// Writes FormatStockFile; the old file is replaced only when the new one is
// complete; throws IoError.
void SaveStockFile(const std::filesystem::path& file, const StockTable& table);

}  // namespace vorna

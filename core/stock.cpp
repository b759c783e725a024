#include "stock.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <numeric>
#include <iterator>
#include <system_error>
#include <thread>

#include "files.h"
#include "numbers.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

bool RowLess(const StockRow& a, const StockRow& b) {
    if (const int font = a.sFont.compare(b.sFont)) return font < 0;
    if (const int style = a.sStile.compare(b.sStile)) return style < 0;
    return a.sCorpo < b.sCorpo;
}

bool SameNames(const StockRow& a, const StockRow& b) { return !RowLess(a, b) && !RowLess(b, a); }

// True when each of rows [first, last) comes after the next by its names,
// no two the same: the opposite order.
bool Descending(std::vector<StockRow>::const_iterator first, std::vector<StockRow>::const_iterator last) {
    return std::adjacent_find(first, last, [](const StockRow& a, const StockRow& b) { return !RowLess(b, a); }) == last;
}

// Moves rows[m] to its place among the others, which are in order: after
// the rows of the same names that came before it, before those that came after.
void MoveIntoPlace(std::vector<StockRow>& rows, size_t m) {
    const auto at = rows.begin() + static_cast<ptrdiff_t>(m);
    if (m > 0 && RowLess(*at, rows[m - 1]))
        std::rotate(std::upper_bound(rows.begin(), at, *at, RowLess), at, at + 1);
    else
        std::rotate(at, at + 1, std::lower_bound(at + 1, rows.end(), *at, RowLess));
}

// The minimum row is named with the caption of the language in use, so a
// stock in order (or in the opposite order) under its name in the file or
// under another language's caption has that one row out of place. Puts such
// a stock in order by turning it round if need be and moving that row
// alone; false, with the rows untouched, for any other stock.
bool OrderAllButTheMinimumRow(std::vector<StockRow>& rows) {
    const auto isMinimum = [](const StockRow& r) { return r.bMinimum; };
    const auto minimum = std::find_if(rows.begin(), rows.end(), isMinimum);
    if (minimum == rows.end() || std::find_if(minimum + 1, rows.end(), isMinimum) != rows.end()) return false;
    const size_t m = static_cast<size_t>(minimum - rows.begin());
    const bool inner = m > 0 && m + 1 < rows.size();  // rows on both sides of it
    if (std::is_sorted(rows.begin(), minimum, RowLess) && std::is_sorted(minimum + 1, rows.end(), RowLess) &&
        !(inner && RowLess(rows[m + 1], rows[m - 1]))) {
        MoveIntoPlace(rows, m);
        return true;
    }
    // Turned round, rows of the same names would change their order: only
    // when no two rows have the same names.
    if (Descending(rows.begin(), minimum) && Descending(minimum + 1, rows.end()) &&
        !(inner && !RowLess(rows[m + 1], rows[m - 1])) &&
        std::none_of(rows.begin(), rows.end(),
                     [&](const StockRow& r) { return &r != &*minimum && SameNames(r, *minimum); })) {
        std::reverse(rows.begin(), rows.end());
        MoveIntoPlace(rows, rows.size() - 1 - m);
        return true;
    }
    return false;
}

// Sorts rows by their names, rows with the same names keeping their order.
// A row is large (its 42 counters): the order is found on row numbers, and
// then every row is moved once, straight to its place.
void SortRows(std::vector<StockRow>& rows) {
    // A stock written by this program is in order already; one written in
    // the opposite order, with no two rows of the same names, only turns round.
    if (std::is_sorted(rows.begin(), rows.end(), RowLess)) return;
    if (Descending(rows.begin(), rows.end())) {
        std::reverse(rows.begin(), rows.end());
        return;
    }
    if (OrderAllButTheMinimumRow(rows)) return;
    // The order is found on small keys that hold the first bytes of each
    // name (sixteen of the style, eight of the others) and its length: most
    // comparisons end there, without a visit to the rows.
    struct Key {
        uint64_t words[4];   // the typeface's first 8 bytes, the style's 16, the height's 8: big-endian, zeros after the end
        uint32_t row;
        uint8_t lengths[3];  // each name's length up to its prefix's, one more beyond
    };
    constexpr int kWords[3] = {1, 2, 1};  // words of each name's prefix
    constexpr int kFirstWord[3] = {0, 1, 3};
    auto prefix = [](const std::string& name, uint64_t* words, int count, uint8_t& length) {
        const size_t width = 8 * static_cast<size_t>(count);
        unsigned char bytes[16] = {};
        std::memcpy(bytes, name.data(), std::min(name.size(), width));
        for (int w = 0; w < count; ++w) {
            std::memcpy(&words[w], bytes + 8 * w, 8);
            if constexpr (std::endian::native == std::endian::little) words[w] = __builtin_bswap64(words[w]);
        }
        length = static_cast<uint8_t>(std::min(name.size(), width + 1));
    };
    const std::string StockRow::*const fields[3] = {&StockRow::sFont, &StockRow::sStile, &StockRow::sCorpo};
    std::vector<Key> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        keys[i].row = static_cast<uint32_t>(i);
        for (int n = 0; n < 3; ++n)
            prefix(rows[i].*fields[n], keys[i].words + kFirstWord[n], kWords[n], keys[i].lengths[n]);
    }
    // -1, 0 or 1 as name n of row a comes before, is, or comes after that of
    // row b: two different prefixes order their names as the names do;
    // equal ones leave it to the lengths, or to the names when both are longer.
    auto compare = [&](const Key& ka, const Key& kb, int n) {
        for (int w = kFirstWord[n]; w < kFirstWord[n] + kWords[n]; ++w)
            if (ka.words[w] != kb.words[w]) return ka.words[w] < kb.words[w] ? -1 : 1;
        const uint8_t width = static_cast<uint8_t>(8 * kWords[n]);
        if (ka.lengths[n] <= width || kb.lengths[n] <= width)
            return ka.lengths[n] < kb.lengths[n] ? -1 : ka.lengths[n] > kb.lengths[n] ? 1 : 0;
        const int c = (rows[ka.row].*fields[n]).compare(rows[kb.row].*fields[n]);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    // Rows with the same names keep their order: the row number decides last.
    std::sort(keys.begin(), keys.end(), [&](const Key& ka, const Key& kb) {
        for (int n = 0; n < 3; ++n)
            if (const int c = compare(ka, kb, n)) return c < 0;
        return ka.row < kb.row;
    });
    auto order = [&](size_t place) -> size_t { return keys[place].row; };  // the row that goes to `place`
    // Each cycle of places is walked with one row held aside: the row of
    // its first place, which goes to the place the cycle ends at.
    std::vector<bool> placed(rows.size(), false);
    for (size_t first = 0; first < rows.size(); ++first) {
        if (placed[first] || order(first) == first) continue;
        StockRow held = std::move(rows[first]);
        size_t to = first;
        while (order(to) != first) {
            rows[to] = std::move(rows[order(to)]);
            placed[to] = true;
            to = order(to);
        }
        rows[to] = std::move(held);
        placed[to] = true;
    }
}

// Counters written as numbers even when empty: iVirgola .. iZero.
constexpr int kNumericCounters = 15;

}  // namespace

const std::array<std::string, kStockCounters>& StockCounterNames() {
    static const std::array<std::string, kStockCounters> names = [] {
        std::array<std::string, kStockCounters> n = {"iVirgola", "iPunto", "iMeno", "iPiu",     "iAster",
                                                     "iUno",     "iDue",   "iTre",  "iQuattro", "iCinque",
                                                     "iSei",     "iSette", "iOtto", "iNove",    "iZero"};
        for (int k = 0; k < 26; ++k) n[15 + k] = std::string("i") + static_cast<char>('A' + k);
        n[41] = "iOAcc";
        return n;
    }();
    return names;
}

const std::array<char, kStockCounters>& StockCounterChars() {
    static const std::array<char, kStockCounters> chars = [] {
        std::array<char, kStockCounters> c{',', '.', '-', '+', '*', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
        for (int k = 0; k < 26; ++k) c[15 + k] = static_cast<char>('A' + k);
        c[41] = static_cast<char>(0xF2);  // ò
        return c;
    }();
    return chars;
}

void StockTable::Clear() {
    rows_.clear();
    nextInc_ = 1;
}

size_t StockTable::Append(StockRow row) {
    row.iAtuoInc = nextInc_++;
    auto at = std::upper_bound(rows_.begin(), rows_.end(), row, RowLess);
    const auto inserted = rows_.insert(at, std::move(row));
    return static_cast<size_t>(inserted - rows_.begin());
}

void StockTable::AppendAll(std::vector<StockRow> rows) {
    for (StockRow& row : rows) row.iAtuoInc = nextInc_++;
    // A stable sort keeps rows with the same names in their order, after
    // the table's own, as Append does.
    SortRows(rows);
    if (rows_.empty()) {
        rows_ = std::move(rows);
        return;
    }
    const size_t before = rows_.size();
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    std::inplace_merge(rows_.begin(), rows_.begin() + static_cast<ptrdiff_t>(before), rows_.end(), RowLess);
}

void StockTable::Erase(size_t index, size_t count) {
    const auto first = rows_.begin() + static_cast<ptrdiff_t>(std::min(index, rows_.size()));
    const auto last = rows_.begin() + static_cast<ptrdiff_t>(std::min(index + count, rows_.size()));
    rows_.erase(first, last);
}

std::pair<size_t, size_t> StockTable::EqualRange(const std::string& font, const std::string& style,
                                                 const std::string& height) const {
    // -1, 0 or 1 as the row's names come before, are, or come after the ones asked for.
    auto order = [&](const StockRow& r) {
        if (const int c = r.sFont.compare(font)) return c;
        if (const int c = r.sStile.compare(style)) return c;
        return r.sCorpo.compare(height);
    };
    const auto first = std::partition_point(rows_.begin(), rows_.end(), [&](const StockRow& r) { return order(r) < 0; });
    const auto last = std::partition_point(first, rows_.end(), [&](const StockRow& r) { return order(r) == 0; });
    return {static_cast<size_t>(first - rows_.begin()), static_cast<size_t>(last - rows_.begin())};
}

std::optional<size_t> StockTable::Locate(const std::string& font, const std::string& style,
                                         const std::string& height) const {
    const auto [first, last] = EqualRange(font, style, height);
    if (first == last) return std::nullopt;
    return first;
}

void StockTable::SetMinimumCaption(const std::string& caption) {
    bool changed = false;
    for (StockRow& r : rows_)
        if (r.bMinimum && r.sFont != caption) r.sFont = caption, changed = true;
    if (changed) SortRows(rows_);
}

int StockTable::CounterByName(const std::string& name) {
    const auto& names = StockCounterNames();
    for (int k = 0; k < kStockCounters; ++k)
        if (EqualsNoCase(names[k], name)) return k;
    return -1;
}

int StockCounterFor(unsigned char c) {
    switch (c) {
        case ',': return 0;
        case '.': return 1;
        case '-': return 2;
        case '+': return 3;
        case '*': return 4;
        case '0': return 14;
        case 0xF2:  // ò
        case 0xD2:  // Ò: the editor upper-cases, so an ò piece arrives as Ò
            return 41;
        default: break;
    }
    if (c >= '1' && c <= '9') return 5 + (c - '1');
    if (c <= ' ') return -1;
    return StockTable::CounterByName(std::string("i") + static_cast<char>(c));
}

std::string StockFieldFor(unsigned char c) {
    const int k = StockCounterFor(c);
    return k < 0 ? std::string() : StockCounterNames()[k];
}

StockMinimums MinimumsOf(const StockTable& table) {
    // A file with more than one minimum row: the first one it holds.
    const StockRow* first = nullptr;
    for (const StockRow& row : table.Rows())
        if (IsMinimumRow(row) && (!first || row.iAtuoInc < first->iAtuoInc)) first = &row;
    StockMinimums minimums{};
    if (first)
        for (int k = 0; k < kStockCounters; ++k) minimums[static_cast<size_t>(k)] = first->Count(k);
    return minimums;
}

StockCellMark MarkStockCell(const StockRow& row, int counter, const StockMinimums& minimums) {
    if (IsMinimumRow(row)) return StockCellMark::Minimum;
    if (counter < 0 || counter >= kStockCounters) return StockCellMark::Normal;
    return row.Count(counter) < minimums[static_cast<size_t>(counter)] ? StockCellMark::Below : StockCellMark::Enough;
}

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The first kStockFileFields fields of a line, as SplitFieldViews("|")
// gives them (each without the blanks around it); false when the line has
// fewer.
bool RowFields(std::string_view line, std::array<std::string_view, kStockFileFields>& fields) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int i = 0; i < kStockFileFields; ++i) {
        const char* bar = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
        const char* fieldEnd = bar ? bar : end;
        const char* b = p;
        const char* e = fieldEnd;
        while (b < e && IsBlankByte(*b)) ++b;
        while (e > b && IsBlankByte(e[-1])) --e;
        fields[static_cast<size_t>(i)] = std::string_view(b, static_cast<size_t>(e - b));
        if (!bar) return i == kStockFileFields - 1;
        p = bar + 1;
    }
    return true;
}

// A counter as IntOr(field, 0) reads it, with a short way for plain digits.
int32_t CounterValue(std::string_view field) {
    const bool negative = !field.empty() && field[0] == '-';
    const size_t from = negative ? 1 : 0;
    const size_t digits = field.size() - from;
    if (digits == 0 || digits > 9) return IntOr(field, 0);
    int32_t value = 0;
    for (size_t i = from; i < field.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(field[i]) - '0';
        if (d > 9) return IntOr(field, 0);
        value = value * 10 + static_cast<int32_t>(d);
    }
    return negative ? -value : value;
}

// The digits at `p` when fewer than eight stand before another byte and
// eight bytes can be read there: how many, with their value in `value`;
// otherwise 0. The eight bytes are looked at together: which are digits,
// and the digits' value, each in a few operations on one 64-bit word.
int LeadingDigits(const char* p, const char* end, int32_t& value) {
    if constexpr (std::endian::native != std::endian::little) return 0;
    if (end - p < 8) return 0;
    uint64_t word;
    std::memcpy(&word, p, 8);
    // A byte is a digit when its high half is 3 and its low half is 9 at
    // most (adding 6 leaves its high half 3). A carry out of a byte of
    // 0xFA or more reaches only the bytes after it, past the first that is
    // no digit.
    const uint64_t highHalf = (word & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull;
    const uint64_t lowHalf = ((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull;
    const uint64_t other = highHalf | lowHalf;
    if (other == 0) return 0;  // eight digits or more: read one by one
    const int count = std::countr_zero(other) / 8;
    if (count == 0) return 0;
    // The digits moved to the word's top, zeros (leading zeros) below them,
    // then joined pairwise: two digits, four, eight.
    uint64_t v = (word & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - count));
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    value = static_cast<int32_t>(v);
    return count;
}

// The counters of a row whose names end at `p`, read in one pass over the
// line: a count of plain digits is taken as it is scanned, any other field
// is found and read as CounterValue reads it. False when the line holds
// fewer counters than a row has.
bool ReadCounters(const char* p, const char* end, std::array<StockCount, kStockCounters>& counters) {
    for (int k = 0; k < kStockCounters; ++k) {
        if (p >= end || *p != '|') return false;
        const char* const start = ++p;
        while (p < end && IsBlankByte(*p)) ++p;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        const char* const digits = p;
        int32_t value = 0;
        if (int count = 0; (count = LeadingDigits(p, end, value)) > 0) {
            p += count;
        } else {
            const char* const last = end - p > 9 ? p + 9 : end;  // nine digits at most
            for (unsigned d; p < last && (d = static_cast<unsigned char>(*p) - 48u) <= 9; ++p)
                value = value * 10 + static_cast<int32_t>(d);
        }
        const bool plain = p > digits;
        while (p < end && IsBlankByte(*p)) ++p;
        if (plain && (p == end || *p == '|')) {
            counters[static_cast<size_t>(k)] = negative ? -value : value;
            continue;
        }
        const char* bar = static_cast<const char*>(std::memchr(start, '|', static_cast<size_t>(end - start)));
        p = bar ? bar : end;
        const char* b = start;
        const char* e = p;
        while (b < e && IsBlankByte(*b)) ++b;
        while (e > b && IsBlankByte(e[-1])) --e;
        counters[static_cast<size_t>(k)] = CounterValue(std::string_view(b, static_cast<size_t>(e - b)));
    }
    return true;
}

// The names of a row, the first three fields of its line, and where the
// third ends; false when the line has no third bar.
bool RowNames(std::string_view line, std::array<std::string_view, 3>& names, const char*& rest) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (size_t i = 0; i < 3; ++i) {
        const char* bar = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
        if (!bar) return false;
        const char* b = p;
        const char* e = bar;
        while (b < e && IsBlankByte(*b)) ++b;
        while (e > b && IsBlankByte(e[-1])) --e;
        names[i] = std::string_view(b, static_cast<size_t>(e - b));
        p = i < 2 ? bar + 1 : bar;
    }
    rest = p;
    return true;
}

}  // namespace

namespace {

// The rows of `lines`, written one after the other from `out` on (room for
// one row per line); lines that hold no row are listed in `skipped` with
// their numbers counted from `firstNumber`. Gives the number of rows.
size_t ParseStockLines(const std::vector<std::string_view>& lines, const std::string& qtaMinCaption, StockRow* out,
                       std::vector<SkippedStockLine>* skipped, size_t firstNumber) {
    StockRow* next = out;
    std::array<std::string_view, kStockFileFields> f;
    size_t number = firstNumber - 1;
    std::array<std::string_view, 3> names;
    for (std::string_view line : lines) {
        ++number;
        // Lines and fields are views into the text; only the names of a row are copied.
        StockRow& row = *next;
        row.bMinimum = false;
        // The usual row: its names, then its counters read in one pass.
        const char* rest = nullptr;
        if (RowNames(line, names, rest) && !EqualsNoCase(names[0], "QTAMIN") &&
            ReadCounters(rest, line.data() + line.size(), row.counters)) {
            row.sFont = names[0];
            row.sStile = names[1];
            row.sCorpo = names[2];
            ++next;
            continue;
        }
        if (!RowFields(line, f)) {
            std::vector<std::string_view> all;
            SplitFieldViews("|", line, all);
            if (skipped && !IsBlank(line))
                skipped->push_back({number, std::string(all[0]), all.size() > 1 ? std::string(all[1]) : std::string(),
                                    all.size() > 2 ? std::string(all[2]) : std::string()});
            continue;
        }
        row.sFont = f[0];
        if (EqualsNoCase(f[0], "QTAMIN")) {
            row.bMinimum = true;
            row.sFont = qtaMinCaption;
        }
        row.sStile = f[1];
        row.sCorpo = f[2];
        for (int k = 0; k < kStockCounters; ++k) row.counters[k] = CounterValue(f[3 + k]);
        ++next;
    }
    return static_cast<size_t>(next - out);
}

// Where a large stock is cut in two for reading: after the line end
// nearest its middle, where the second part's first line does not begin
// with what would be taken for a byte-order mark. Zero where there is none.
size_t StockHalf(std::string_view content) {
    constexpr size_t kHalvedFrom = size_t{4} << 20;
    if (content.size() < kHalvedFrom) return 0;
    for (size_t lf = content.find('\n', content.size() / 2); lf != std::string_view::npos;
         lf = content.find('\n', lf + 1))
        if (!content.substr(lf + 1).starts_with("\xEF\xBB\xBF")) return lf + 1 < content.size() ? lf + 1 : 0;
    return 0;
}

}  // namespace

void ParseStockFile(std::string_view content, const std::string& qtaMinCaption, StockTable& table,
                    std::vector<SkippedStockLine>* skipped) {
    table.Clear();
    std::vector<StockRow> rows;
    const size_t half = StockHalf(content);
    if (half == 0) {
        const std::vector<std::string_view> lines = SplitLineViews(content);
        rows.resize(lines.size());
        rows.resize(ParseStockLines(lines, qtaMinCaption, rows.data(), skipped, 1));
        table.AppendAll(std::move(rows));
        return;
    }
    // A large stock is read in two halves side by side, the second on a
    // thread of its own, each into its part of one list of rows.
    const std::vector<std::string_view> first = SplitLineViews(content.substr(0, half));
    const std::vector<std::string_view> second = SplitLineViews(content.substr(half));
    rows.resize(first.size() + second.size());
    size_t secondRows = 0;
    std::vector<SkippedStockLine> secondSkipped;
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            secondRows = ParseStockLines(second, qtaMinCaption, rows.data() + first.size(),
                                         skipped ? &secondSkipped : nullptr, first.size() + 1);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    size_t firstRows = 0;
    try {
        firstRows = ParseStockLines(first, qtaMinCaption, rows.data(), skipped, 1);
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed) std::rethrow_exception(failed);
    // The second half's rows follow the first's where lines held no row.
    if (firstRows < first.size())
        std::move(rows.begin() + static_cast<ptrdiff_t>(first.size()),
                  rows.begin() + static_cast<ptrdiff_t>(first.size() + secondRows),
                  rows.begin() + static_cast<ptrdiff_t>(firstRows));
    rows.resize(firstRows + secondRows);
    if (skipped) std::move(secondSkipped.begin(), secondSkipped.end(), std::back_inserter(*skipped));
    table.AppendAll(std::move(rows));
}

std::string ReadStockFileText(const fs::path& file) {
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(file, content, &error, kStockFileLimit)) throw IoError(error);
    size_t lines = 1;
    for (const char *p = content.data(), *end = p + content.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
        ++lines;
    if (lines > kMaxStockLines)
        throw IoError(TooManyText(file, Utf8Text::Number(lines), kMaxStockLines));
    return content;
}

void LoadStockFile(const fs::path& file, const std::string& qtaMinCaption, StockTable& table,
                   std::vector<SkippedStockLine>* skipped) {
    table.Clear();
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    ParseStockFile(ReadStockFileText(file), qtaMinCaption, table, skipped);
}

namespace {

std::string_view FileFont(const StockRow& r) { return r.bMinimum ? std::string_view("QtaMin") : std::string_view(r.sFont); }

}  // namespace

std::string FormatStockFile(const StockTable& table) {
    // The length first: the text is written into a buffer of its exact size
    // (a large stock runs to tens of megabytes).
    size_t size = 0;
    CountText digits;
    for (const StockRow& r : table.Rows()) {
        size += FileFont(r).size() + r.sStile.size() + r.sCorpo.size() + 2 + kStockCounters + 2;
        for (int k = 0; k < kStockCounters; ++k)
            if (r.counters[k])
                size += digits.Of(*r.counters[k]).size();
            else if (k < kNumericCounters)
                ++size;
    }
    std::string content(size + CountText::kPutRoom, '\0');
    char* out = content.data();
    auto put = [&](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    for (const StockRow& r : table.Rows()) {
        put(FileFont(r));
        *out++ = '|';
        put(r.sStile);
        *out++ = '|';
        put(r.sCorpo);
        for (int k = 0; k < kStockCounters; ++k) {
            *out++ = '|';
            if (r.counters[k])
                out = digits.Put(*r.counters[k], out);
            else if (k < kNumericCounters)
                *out++ = '0';
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    content.resize(size);
    return content;
}

void SaveStockFile(const fs::path& file, const StockTable& table) { WriteFileAtomically(file, FormatStockFile(table)); }

}  // namespace vorna

#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <set>
#include <system_error>

#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "stock.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

constexpr MovementKind kKinds[] = {MovementKind::Taken, MovementKind::Edited, MovementKind::Reset,
                                   MovementKind::Deleted, MovementKind::Undone};

}  // namespace

std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

namespace {

// The fields of one CSV line; false when a quote is not closed.
bool SplitCsv(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false, afterQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                afterQuote = true;
            }
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            afterQuote = false;
        } else if (c == '"' && field.empty() && !afterQuote) {
            quoted = true;
        } else {
            field += c;
        }
    }
    if (quoted) return false;
    fields.push_back(std::move(field));
    return true;
}

std::string OptionalNumber(const std::optional<int32_t>& n) { return n ? std::to_string(*n) : std::string(); }

bool ReadOptionalNumber(const std::string& text, std::optional<int32_t>& n) {
    if (text.empty()) {
        n.reset();
        return true;
    }
    int32_t value = 0;
    if (!ParseInt(text, value) || !WithinStockLimit(value)) return false;
    n = value;
    return true;
}

}  // namespace

std::string JournalTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

const char* MovementKindName(MovementKind kind) {
    switch (kind) {
        case MovementKind::Taken: return "taken";
        case MovementKind::Edited: return "edited";
        case MovementKind::Reset: return "reset";
        case MovementKind::Deleted: return "deleted";
        case MovementKind::Undone: return "undone";
    }
    return "";
}

std::string FormatJournalLine(const StockMovement& m) {
    return CsvField(m.time) + ',' + MovementKindName(m.kind) + ',' + CsvField(m.sFont) + ',' + CsvField(m.sStile) +
           ',' + CsvField(m.sCorpo) + ',' + CsvField(m.character) + ',' + OptionalNumber(m.change) + ',' +
           OptionalNumber(m.after) + ',' + CsvField(m.layout) + ',' + CsvField(m.id);
}

std::string NewMovementId() {
    static std::mt19937_64 random{std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                                  static_cast<uint64_t>(std::time(nullptr))};
    char text[48];
    std::snprintf(text, sizeof text, "%llx-%x-%08llx", static_cast<unsigned long long>(std::time(nullptr)),
                  static_cast<unsigned>(::getpid()), static_cast<unsigned long long>(random() & 0xffffffffu));
    return text;
}

bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) { return SplitCsv(line, fields); }

bool ParseJournalLine(std::string_view line, StockMovement& m) {
    if (line.size() > kJournalLineLimit) return false;
    std::vector<std::string> f;
    if (!SplitCsv(line, f) || (f.size() != 9 && f.size() != 10)) return false;
    bool known = false;
    for (MovementKind kind : kKinds)
        if (f[1] == MovementKindName(kind)) m.kind = kind, known = true;
    if (!known || f[0].size() != 19) return false;
    m.time = f[0];
    m.sFont = f[2];
    m.sStile = f[3];
    m.sCorpo = f[4];
    m.character = f[5];
    m.layout = f[8];
    m.id = f.size() > 9 ? f[9] : std::string();
    m.cleared = false;
    return ReadOptionalNumber(f[6], m.change) && ReadOptionalNumber(f[7], m.after);
}

std::vector<StockMovement> ReadJournal(const fs::path& file) {
    std::vector<StockMovement> movements;
    std::error_code ec;
    if (!fs::exists(file, ec)) return movements;
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(file, content, &error, kJournalFileLimit)) throw IoError(error);
    StockMovement m;
    for (const std::string& line : SplitLines(content))
        if (ParseJournalLine(line, m)) movements.push_back(m);
    return movements;
}

namespace {

bool IsTakingOrUndo(const StockMovement& m) { return m.kind == MovementKind::Taken || m.kind == MovementKind::Undone; }

// Looks at movements newest first and tells when they reach far enough back
// to know the last taking: its last line is an undo, or a line of another
// moment lies before the taking's last line (a taking is one moment).
class TakingEnd {
public:
    void See(const StockMovement& m) {
        if (settled_) return;
        if (!found_) {
            if (!IsTakingOrUndo(m)) return;
            found_ = true;
            settled_ = m.kind == MovementKind::Undone;
            time_ = m.time;
        } else if (m.time != time_) {
            settled_ = true;
        }
    }
    bool Settled() const { return settled_; }

private:
    bool found_ = false, settled_ = false;
    std::string time_;
};

// A journal file open for reading by parts, from its end or from a mark, so
// that a journal of any length is never read whole.
class OpenJournal {
public:
    // Throws IoError when the file is no regular file or cannot be opened.
    explicit OpenJournal(const fs::path& file) : file_(file) {
        if (!IsRegularFile(file)) {
            std::string content;
            Utf8Text error;
            ReadWholeFile(file, content, &error);  // names why it is no journal
            throw IoError(error);
        }
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            if (fd_ >= 0) ::close(fd_);
            throw Unreadable();
        }
        size_ = static_cast<uintmax_t>(st.st_size);
    }
    ~OpenJournal() { ::close(fd_); }
    OpenJournal(const OpenJournal&) = delete;
    OpenJournal& operator=(const OpenJournal&) = delete;

    uintmax_t Size() const { return size_; }
    // `length` bytes from `offset` into `bytes`. Throws IoError.
    void Read(uintmax_t offset, size_t length, std::string& bytes) const {
        bytes.resize(length);
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw Unreadable();
            done += static_cast<size_t>(n);
        }
    }

private:
    IoError Unreadable() const {
        return IoError(OperatorText("FileLetturaKO", "The file %1 cannot be read", {DisplayName(file_)}));
    }
    fs::path file_;
    int fd_ = -1;
    uintmax_t size_ = 0;
};

}  // namespace

std::vector<StockMovement> ReadLastTaking(const fs::path& file, const std::vector<StockMovement>& pending) {
    std::vector<StockMovement> older;  // of the journal, newest first
    TakingEnd end;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) end.See(*it);
    auto answer = [&] {
        std::vector<StockMovement> journal(older.rbegin(), older.rend());
        return LastTaking(journal, pending);
    };
    if (end.Settled()) return answer();

    std::error_code ec;
    if (!fs::exists(file, ec)) return answer();
    const OpenJournal journal(file);
    // Blocks are read from the end; `carry` holds the start of the oldest line
    // read so far, whose beginning lies in the block before.
    constexpr size_t kBlock = 64 * 1024;
    uintmax_t position = journal.Size();
    // Of a line longer than any movement only the fact is kept, not its
    // bytes, so that a file without line ends is not gathered whole.
    constexpr size_t kLongestLine = kJournalLineLimit;
    std::string carry;
    bool carryDamaged = false;
    std::string block;
    StockMovement m;
    // CR LF, bare LF and bare CR end a line, as SplitTextLines reads them (a
    // CR LF leaves an empty piece between, which is no movement); the
    // byte-order mark before the first line is none of it.
    auto take = [&](std::string_view line, bool fileStart = false) {
        if (fileStart && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        if (!ParseJournalLine(line, m)) return;
        older.push_back(m);
        end.See(m);
    };
    while (position > 0 && !end.Settled()) {
        if (journal.Size() - position >= kJournalFileLimit) throw IoError(TooLargeText(file, kJournalFileLimit));
        const size_t length = static_cast<size_t>(std::min<uintmax_t>(position, kBlock));
        position -= length;
        journal.Read(position, length, block);
        const std::string_view read(block);
        const size_t first = read.find_first_of("\r\n");
        if (first == std::string_view::npos) {
            // The whole block belongs to the line that the carry began.
            if (!carryDamaged && carry.size() + length <= kLongestLine)
                carry.insert(0, read);
            else
                carryDamaged = true, carry.clear();
            continue;
        }
        // The line the carry began ends here: it starts after the block's
        // last line end. Every line between the block's first and last line
        // ends is whole too; all are taken newest first.
        const size_t last = read.find_last_of("\r\n");
        if (!carryDamaged) take(std::string(read.substr(last + 1)) + carry);
        for (size_t lineEnd = last; lineEnd != first;) {
            const size_t nl = read.find_last_of("\r\n", lineEnd - 1);
            take(read.substr(nl + 1, lineEnd - nl - 1));
            lineEnd = nl;
        }
        carryDamaged = first > kLongestLine;
        carry = carryDamaged ? std::string() : std::string(read.substr(0, first));
    }
    if (position == 0 && !end.Settled() && !carryDamaged) take(carry, true);
    return answer();
}

std::vector<StockMovement> ReadJournalSince(const fs::path& file, uintmax_t mark) {
    std::vector<StockMovement> movements;
    std::error_code ec;
    if (!fs::exists(file, ec)) return movements;
    const OpenJournal journal(file);
    // A journal shorter than it was started afresh: all of it is new.
    const uintmax_t from = journal.Size() >= mark ? mark : 0;
    if (journal.Size() - from > kJournalFileLimit) throw IoError(TooLargeText(file, kJournalFileLimit));
    std::string content;
    journal.Read(from, static_cast<size_t>(journal.Size() - from), content);
    StockMovement m;
    for (const std::string& line : SplitLines(content))
        if (ParseJournalLine(line, m)) movements.push_back(m);
    return movements;
}

std::vector<StockMovement> LastTakingFromEnd(const std::function<bool(std::vector<StockMovement>&)>& older,
                                             const std::vector<StockMovement>& pending) {
    TakingEnd end;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) end.See(*it);
    std::vector<StockMovement> newestFirst;
    while (!end.Settled() && older(newestFirst))
        for (size_t i = 0; i < newestFirst.size() && !end.Settled(); ++i) end.See(newestFirst[i]);
    return LastTaking(std::vector<StockMovement>(newestFirst.rbegin(), newestFirst.rend()), pending);
}

bool JournalEndsWith(const fs::path& file, std::string_view lines) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    const OpenJournal journal(file);
    if (journal.Size() < lines.size()) return false;
    std::string end;
    journal.Read(journal.Size() - lines.size(), lines.size(), end);
    return end == lines;
}

fs::path JournalFileFor(const fs::path& stockFile) { return stockFile.parent_path() / kJournalFileName; }

namespace {
WriteStepHook writeStepHook = nullptr;
}  // namespace

void SetWriteStepHook(WriteStepHook hook) { writeStepHook = hook; }

void WriteStep(const char* step) {
    if (writeStepHook) writeStepHook(step);
}

void AppendJournalLines(const fs::path& file, const fs::path& oldFile, std::string_view header,
                        const std::vector<std::string>& lines, size_t rotateBytes) {
    std::error_code ec;
    std::string content;
    if (fs::exists(file, ec)) {
        // A journal past its rotation is set aside as it is, unread: it may
        // have grown to any length by other hands.
        const uintmax_t size = IsRegularFile(file) ? fs::file_size(file, ec) : 0;
        Utf8Text error;
        if ((ec || size <= rotateBytes) && !ReadWholeFile(file, content, &error)) throw IoError(error);
        if (!ec && size > rotateBytes) {
            if (::rename(file.c_str(), oldFile.c_str()) != 0)
                throw IoError(OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(oldFile)}),
                              FaultOfErrno(errno));
            WriteStep("rotated");
            content.clear();
        }
    }
    if (content.empty())
        content = std::string(header) + "\r\n";
    else if (content.back() != '\n')
        content += "\r\n";
    for (const std::string& line : lines) content += line + "\r\n";
    WriteFileAtomically(file, content);
}

std::vector<StockMovement> LastTaking(const std::vector<StockMovement>& journal,
                                      const std::vector<StockMovement>& pending) {
    auto at = [&](size_t i) -> const StockMovement& {
        return i < journal.size() ? journal[i] : pending[i - journal.size()];
    };
    const size_t total = journal.size() + pending.size();
    size_t end = total;
    while (end > 0 && at(end - 1).kind != MovementKind::Taken) --end;
    if (end == 0) return {};
    const StockMovement& last = at(end - 1);
    // Put back already: by its id, or (lines without one) by any undoing
    // after it.
    for (size_t i = end; i < total; ++i)
        if (at(i).kind == MovementKind::Undone && at(i).id == last.id) return {};
    size_t begin = end - 1;
    if (!last.id.empty()) {
        while (begin > 0 && at(begin - 1).kind == MovementKind::Taken && at(begin - 1).id == last.id) --begin;
    } else {
        // One taking is a run of lines of one moment and layout, each row
        // and character once: a line that repeats one begins the taking before.
        auto key = [](const StockMovement& m) { return m.sFont + '|' + m.sStile + '|' + m.sCorpo + '|' + m.character; };
        std::set<std::string> seen{key(last)};
        while (begin > 0 && at(begin - 1).kind == MovementKind::Taken && at(begin - 1).id.empty() &&
               at(begin - 1).time == last.time && at(begin - 1).layout == last.layout &&
               seen.insert(key(at(begin - 1))).second)
            --begin;
    }
    std::vector<StockMovement> taking;
    for (size_t i = begin; i < end; ++i) taking.push_back(at(i));
    return taking;
}

std::vector<OrderLine> BuildOrderList(const StockTable& table, const StockMinimums& minimums, int32_t reserve) {
    std::vector<OrderLine> lines;
    for (const StockRow& row : table.Rows()) {
        if (IsMinimumRow(row)) continue;
        for (int k = 0; k < kStockCounters; ++k) {
            const int32_t minimum = minimums[static_cast<size_t>(k)];
            const int32_t count = row.Count(k);
            if (count >= minimum) continue;
            const int64_t toOrder = int64_t{minimum} - count + reserve;
            lines.push_back({row.sFont, row.sStile, row.sCorpo, StockCounterChars()[static_cast<size_t>(k)], count,
                             minimum, static_cast<int32_t>(std::clamp<int64_t>(toOrder, 0, INT32_MAX))});
        }
    }
    return lines;
}

}  // namespace vorna

#include "stockstore.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>

#include "filelock.h"
#include "files.h"
#include "messages.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

constexpr std::string_view kMarkerTag = "vorna-stock-change";

fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

std::string JournalBlock(const std::vector<StockMovement>& movements) {
    std::string block;
    for (const StockMovement& m : movements) block += FormatJournalLine(m) + "\r\n";
    return block;
}

// A marker is a line "vorna-stock-change <kind> <sizes...>" and the blocks
// whose sizes it gives:
//  kind 2: "<name bytes> <journal bytes> <stock bytes>", then the name of
//          the new stock file and the journal lines (each with its line end);
//  kind 1 (written by earlier versions): "<journal bytes> <stock bytes>",
//          then the journal lines and the whole new stock.
struct Marker {
    int kind = 0;
    std::string journal;
    fs::path newFile;        // kind 2
    uintmax_t newSize = 0;   // kind 2: the new stock's size
    std::string stock;       // kind 1
};

// The new stock's name in the marker: its file name when it lies beside
// the marker, else its whole path.
std::string MarkerName(const fs::path& marker, const fs::path& newFile) {
    std::error_code ec;
    if (newFile.parent_path() == marker.parent_path()) return newFile.filename().string();
    const fs::path whole = fs::absolute(newFile, ec);
    return (ec ? newFile : whole).string();
}

std::string FormatMarker(const std::string& name, std::string_view journal, size_t stockSize) {
    return std::string(kMarkerTag) + " 2 " + std::to_string(name.size()) + ' ' + std::to_string(journal.size()) + ' ' +
           std::to_string(stockSize) + '\n' + name + std::string(journal);
}

bool ParseMarker(const std::string& text, const fs::path& markerFile, Marker& m) {
    const size_t eol = text.find('\n');
    if (eol == std::string::npos || text.compare(0, kMarkerTag.size(), kMarkerTag) != 0) return false;
    // The sizes after the kind, as many as the kind has.
    std::vector<uintmax_t> sizes;
    std::string_view rest = std::string_view(text).substr(kMarkerTag.size(), eol - kMarkerTag.size());
    while (!rest.empty()) {
        if (rest[0] != ' ') return false;
        rest.remove_prefix(1);
        uintmax_t n = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        if (error != std::errc() || end == rest.data()) return false;
        sizes.push_back(n);
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    }
    const size_t body = text.size() - eol - 1;
    const char* at = text.data() + eol + 1;
    if (sizes.size() == 3 && sizes[0] == 1) {
        if (sizes[1] > body || body - sizes[1] != sizes[2]) return false;
        m.kind = 1;
        m.journal.assign(at, sizes[1]);
        m.stock.assign(at + sizes[1], sizes[2]);
        return true;
    }
    if (sizes.size() == 4 && sizes[0] == 2) {
        if (sizes[1] == 0 || sizes[1] > body || body - sizes[1] != sizes[2]) return false;
        m.kind = 2;
        const fs::path name(std::string(at, sizes[1]));
        m.newFile = name.is_absolute() ? name : markerFile.parent_path() / name;
        m.journal.assign(at + sizes[1], sizes[2]);
        m.newSize = sizes[3];
        return true;
    }
    return false;
}

Utf8Text WriteFailure(const fs::path& file) {
    return OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(file)});
}

std::string ReadIfThere(const fs::path& file, bool& exists) {
    std::error_code ec;
    exists = fs::exists(file, ec);
    std::string content;
    Utf8Text error;
    if (exists && !ReadWholeFile(file, content, &error)) throw IoError(error);
    return content;
}

// Appends the marker's lines to the journal unless it ends with them.
void ApplyJournal(const fs::path& stockFile, const std::string& block) {
    if (block.empty()) return;
    const fs::path journal = JournalFileFor(stockFile);
    if (JournalEndsWith(journal, block)) return;
    std::vector<std::string> lines = SplitLines(block);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    AppendJournalLines(journal, journal.parent_path() / kJournalOldFileName, kJournalHeader, lines,
                       kJournalRotateBytes);
}

StockRow* FindRow(StockTable& table, const StockMovement& m) {
    if (m.sFont == "QtaMin") {
        // The minimum row sorts by its caption in the language in use.
        for (size_t i = 0; i < table.Size(); ++i) {
            StockRow& r = table.Row(i);
            if (r.bMinimum && r.sStile == m.sStile && r.sCorpo == m.sCorpo) return &r;
        }
        return nullptr;
    }
    const auto [first, last] = table.EqualRange(m.sFont, m.sStile, m.sCorpo);
    for (size_t i = first; i < last; ++i)
        if (!table.Row(i).bMinimum) return &table.Row(i);
    return nullptr;
}

const StockRow* FindRow(const StockTable& table, const StockMovement& m) {
    return FindRow(const_cast<StockTable&>(table), m);
}

int CounterOf(const StockMovement& m) {
    return m.character.size() == 1 ? StockCounterFor(static_cast<unsigned char>(m.character[0])) : -1;
}

std::string CellName(const StockMovement& m) { return m.sFont + ' ' + m.sStile + ' ' + m.sCorpo + ' ' + m.character; }

[[noreturn]] void BeyondLimit(const StockMovement& m) {
    throw IoError(OperatorText("ScortaLimite", "The count of %1 would go beyond %2: nothing was changed",
                               {Cp1252ToUtf8(CellName(m)), Utf8Text::Number(kStockCountLimit)}));
}

}  // namespace

fs::path StockLockFile(const fs::path& stockFile) { return Beside(stockFile, ".lock"); }
fs::path StockMarkerFile(const fs::path& stockFile) { return Beside(stockFile, ".tx"); }
fs::path StockNewFile(const fs::path& stockFile) { return Beside(WriteTarget(stockFile), ".new"); }

void CommitStockChange(const fs::path& stockFile, const std::string& stockContent,
                       const std::vector<StockMovement>& movements) {
    const fs::path marker = StockMarkerFile(stockFile);
    const fs::path newFile = StockNewFile(stockFile);
    const fs::path journal = JournalFileFor(stockFile);
    const fs::path oldJournal = journal.parent_path() / kJournalOldFileName;
    const std::string block = JournalBlock(movements);
    // A journal past its rotation is set aside by the change and put back by
    // renaming: only a shorter one is read, to be written back.
    std::error_code ec;
    bool journalExisted = !block.empty() && fs::exists(journal, ec);
    const uintmax_t journalSize = journalExisted && IsRegularFile(journal) ? fs::file_size(journal, ec) : 0;
    const bool rotates = journalExisted && journalSize > kJournalRotateBytes;
    const std::string journalBefore = journalExisted && !rotates ? ReadIfThere(journal, journalExisted) : std::string();

    WriteFileAtomically(newFile, stockContent, WriteFailure(stockFile));
    WriteStep("new");
    try {
        WriteFileAtomically(marker, FormatMarker(MarkerName(marker, newFile), block, stockContent.size()),
                            WriteFailure(stockFile));
    } catch (const IoError&) {
        fs::remove(newFile, ec);
        throw;
    }
    WriteStep("marker");
    // The journal as it was before the change; false when it could not be put back.
    auto putJournalBack = [&](bool written) {
        if (block.empty()) return true;
        if (rotates) {
            // A rotation that happened stays undone: the old journal goes back.
            if (written || !fs::exists(journal, ec)) fs::rename(oldJournal, journal, ec);
            return true;
        }
        if (!written) return true;
        try {
            if (journalExisted)
                WriteFileAtomically(journal, journalBefore);
            else
                fs::remove(journal, ec);
        } catch (const IoError&) {
            return false;
        }
        return true;
    };
    bool journalWritten = false;
    try {
        ApplyJournal(stockFile, block);
        journalWritten = true;
        WriteStep("journal");
        RenameOver(newFile, stockFile);
        WriteStep("stock");
    } catch (const IoError&) {
        // Both files are as they were; a journal that could not be put back
        // keeps the marker, and the next step completes the change.
        if (putJournalBack(journalWritten)) {
            fs::remove(marker, ec);
            fs::remove(newFile, ec);
        }
        throw;
    }
    fs::remove(marker, ec);
}

bool RecoverStockChange(const fs::path& stockFile) {
    const fs::path marker = StockMarkerFile(stockFile);
    bool exists = false;
    const std::string text = ReadIfThere(marker, exists);
    std::error_code ec;
    Marker m;
    if (!exists || !ParseMarker(text, marker, m)) {
        // No marker, or one not ours or not whole: nothing of a change was
        // applied, and its new stock, if any, goes.
        if (exists) fs::remove(marker, ec);
        fs::remove(StockNewFile(stockFile), ec);
        return false;
    }
    if (m.kind == 1) {
        ApplyJournal(stockFile, m.journal);
        WriteFileAtomically(stockFile, m.stock);
    } else if (fs::exists(m.newFile, ec)) {
        if (fs::file_size(m.newFile, ec) != m.newSize || ec)
            throw IoError(OperatorText("FileLetturaKO", "The file %1 cannot be read", {DisplayName(m.newFile)}));
        ApplyJournal(stockFile, m.journal);
        RenameOver(m.newFile, stockFile);
    } else {
        // The new stock is in place already: the journal was written before it.
        ApplyJournal(stockFile, m.journal);
    }
    fs::remove(marker, ec);
    return true;
}

std::set<std::string> UndoneTakings(const std::vector<StockMovement>& journal) {
    std::set<std::string> ids;
    for (const StockMovement& m : journal)
        if (m.kind == MovementKind::Undone && !m.id.empty()) ids.insert(m.id);
    return ids;
}

std::vector<StockMovement> ApplyMovements(StockTable& table, const std::vector<StockMovement>& movements,
                                          const std::set<std::string>& undone) {
    StockTable result = table;
    std::vector<StockMovement> applied;
    for (const StockMovement& given : movements) {
        if (given.kind == MovementKind::Undone && !given.id.empty() && undone.count(given.id)) continue;
        StockRow* row = FindRow(result, given);
        if (!row) continue;
        StockMovement m = given;
        const int k = CounterOf(m);
        switch (m.kind) {
            case MovementKind::Taken:
            case MovementKind::Undone: {
                if (k < 0 || !m.change) break;  // an undoing of rows that are gone: noted only
                const int64_t after = int64_t{row->Count(k)} + *m.change;
                if (!WithinStockLimit(*m.change) || !WithinStockLimit(after)) BeyondLimit(m);
                row->counters[static_cast<size_t>(k)] = static_cast<int32_t>(after);
                m.after = static_cast<int32_t>(after);
                break;
            }
            case MovementKind::Edited: {
                if (k < 0) continue;
                const int32_t value = m.after.value_or(0);
                if (!WithinStockLimit(value)) BeyondLimit(m);
                const int64_t change = int64_t{value} - row->Count(k);
                auto& cell = row->counters[static_cast<size_t>(k)];
                const bool wasEmpty = !cell.has_value();
                if (m.cleared)
                    cell.reset();
                else
                    cell = value;
                if (change == 0 && wasEmpty == m.cleared) continue;  // already so
                m.change = static_cast<int32_t>(change);
                break;
            }
            case MovementKind::Reset:
                row->counters.fill(0);
                break;
            case MovementKind::Deleted:
                result.Erase(static_cast<size_t>(row - &result.Row(0)));
                break;
        }
        applied.push_back(std::move(m));
    }
    table = std::move(result);
    return applied;
}

std::vector<std::string> HandEditClashes(const StockTable& base, const StockTable& now,
                                         const std::vector<StockMovement>& pending,
                                         const std::vector<StockMovement>& since) {
    // What takings and undoings changed meanwhile, cell by cell.
    std::map<std::string, int64_t> counted;
    for (const StockMovement& m : since)
        if ((m.kind == MovementKind::Taken || m.kind == MovementKind::Undone) && m.change)
            counted[CellName(m)] += *m.change;
    std::vector<std::string> clashes;
    std::set<std::string> seen;
    for (const StockMovement& m : pending) {
        if (m.kind != MovementKind::Edited) continue;
        const int k = CounterOf(m);
        if (k < 0 || !seen.insert(CellName(m)).second) continue;
        const StockRow* was = FindRow(base, m);
        const StockRow* is = FindRow(now, m);
        if (!was || !is) continue;
        const auto c = counted.find(CellName(m));
        const int64_t byTakings = c == counted.end() ? 0 : c->second;
        if (int64_t{is->Count(k)} - was->Count(k) != byTakings) clashes.push_back(CellName(m));
    }
    return clashes;
}

FileStockStore::FileStockStore(fs::path stockFile, std::chrono::milliseconds lockWait)
    : file_(std::move(stockFile)), wait_(lockWait) {}

namespace {

// A hash of a text eight bytes at a time, in four lanes that the processor
// works on side by side: a stock of tens of megabytes is stamped on every
// read and write. Stamps are compared within one run only.
uint64_t QuickHash(std::string_view text) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    auto mix = [](uint64_t h, uint64_t word) {
        h = (h ^ word) * kMultiplier;
        return h ^ (h >> 29);
    };
    auto word = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, text.data() + at, 8);
        return w;
    };
    // The lanes are variables of their own, so that they stay in registers.
    uint64_t a = text.size() * kMultiplier, b = 1, c = 2, d = 3;
    size_t i = 0;
    for (; i + 32 <= text.size(); i += 32) {
        a = mix(a, word(i));
        b = mix(b, word(i + 8));
        c = mix(c, word(i + 16));
        d = mix(d, word(i + 24));
    }
    uint64_t h = mix(mix(mix(a, b), c), d);
    for (; i + 8 <= text.size(); i += 8) h = mix(h, word(i));
    uint64_t rest = 0;
    std::memcpy(&rest, text.data() + i, text.size() - i);
    h = (h ^ rest) * kMultiplier;
    return h ^ (h >> 32);
}

// The stock's text, and the journal's size with it: a taking and its undoing
// give the same text back, never the same journal.
std::string StampOf(const fs::path& file, const std::string& content) {
    std::error_code ec;
    const uintmax_t journal = fs::file_size(JournalFileFor(file), ec);
    char text[64];
    std::snprintf(text, sizeof text, "%zx-%jx-%jx", content.size(), static_cast<uintmax_t>(QuickHash(content)),
                  ec ? uintmax_t{0} : journal);
    return text;
}

StockState ReadState(const fs::path& file) {
    StockState state;
    std::error_code ec;
    state.exists = fs::exists(file, ec);
    // Within the size and the count of lines a stock can sanely have.
    if (state.exists) state.content = ReadStockFileText(file);
    if (state.exists) state.stamp = StampOf(file, state.content);
    return state;
}

}  // namespace

std::optional<Approval> FileStockStore::LastApproval(const std::string& layout) {
    return vorna::LastApproval(ApprovalsFileFor(file_), layout);
}

void FileStockStore::RecordApproval(const Approval& approval) { vorna::RecordApproval(ApprovalsFileFor(file_), approval); }

std::string FileStockStore::Signal() {
    std::string signal;
    for (const fs::path& file : {file_, JournalFileFor(file_), StockMarkerFile(file_)}) {
        std::error_code ec;
        const auto time = fs::last_write_time(file, ec);
        const uintmax_t size = ec ? 0 : fs::file_size(file, ec);
        signal += ec ? std::string("-;") : std::to_string(time.time_since_epoch().count()) + ":" + std::to_string(size) + ";";
    }
    return signal;
}

StockState FileStockStore::Read() {
    std::error_code ec;
    if (fs::exists(StockMarkerFile(file_), ec) || fs::exists(StockNewFile(file_), ec)) {
        FileLock lock(StockLockFile(file_), wait_);
        RecoverStockChange(file_);
    }
    return ReadState(file_);
}

std::vector<StockMovement> FileStockStore::Journal() { return ReadJournal(JournalFileFor(file_)); }

uintmax_t FileStockStore::JournalMark() {
    std::error_code ec;
    const uintmax_t size = fs::file_size(JournalFileFor(file_), ec);
    return ec ? 0 : size;
}

std::vector<StockMovement> FileStockStore::JournalSince(uintmax_t mark) {
    return ReadJournalSince(JournalFileFor(file_), mark);
}

std::vector<StockMovement> FileStockStore::LastTaking(const std::vector<StockMovement>& pending) {
    return ReadLastTaking(JournalFileFor(file_), pending);
}

StockStore::Changed FileStockStore::Change(const Step& step) {
    FileLock lock(StockLockFile(file_), wait_);
    RecoverStockChange(file_);
    const StockState now = ReadState(file_);
    StockWrite write = step(now, *this);
    Changed changed;
    if (write.keepOld && now.exists) {
        changed.copy = DatedCopyName(file_, std::time(nullptr));
        WriteFileAtomically(changed.copy, now.content);
    }
    if (write.write) {
        CommitStockChange(file_, write.content, write.movements);
        changed.stamp = StampOf(file_, write.content);
    } else {
        changed.stamp = now.stamp;
    }
    changed.content = std::move(write.content);
    return changed;
}

}  // namespace vorna

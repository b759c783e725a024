/*
 * Reads, parses and appends the CSV approvals journal, and derives an approval state from it.
 * ReadApprovals parses every line with ParseApprovalLine, and LastApproval keeps the layout's
 * latest match. CheckApproval feeds that match to ApprovalStateOf. RecordApproval rewrites the
 * whole file under a lock to add one FormatApprovalLine.
 */
#include "approval.h"

#include <system_error>

#include "filelock.h"
#include "files.h"
#include "journal.h"
#include "messages.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

// A line counts only with exactly four fields, a 19-character time and a non-empty code, so the
// header line ("time" has 4 characters) is rejected and skipped.
bool ParseApprovalLine(std::string_view line, Approval& a) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f) || f.size() != 4 || f[0].size() != 19 || f[2].empty()) return false;
    a = {f[0], f[1], f[2], f[3]};
    return true;
}

std::string FormatApprovalLine(const Approval& a) {
    return CsvField(a.time) + "," + CsvField(a.layout) + "," + CsvField(a.code) + "," + CsvField(a.by);
}

fs::path ApprovalsFileFor(const fs::path& stockFile) { return stockFile.parent_path() / kApprovalsFileName; }

std::vector<Approval> ReadApprovals(const fs::path& file) {
    std::vector<Approval> approvals;
    std::error_code ec;
    if (!fs::exists(file, ec)) return approvals;
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(file, content, &error)) throw IoError(error);
    Approval a;
    for (const std::string& line : SplitLines(content))
        if (ParseApprovalLine(line, a)) approvals.push_back(a);
    return approvals;
}

// Each later match replaces the earlier one, so the last in file order wins.
std::optional<Approval> LastApproval(const fs::path& file, const std::string& layout) {
    std::optional<Approval> last;
    for (Approval& a : ReadApprovals(file))
        if (a.layout == layout) last = std::move(a);
    return last;
}

void RecordApproval(const fs::path& file, const Approval& a) {
    const FileLock lock(fs::path(file.string() + ".lock"));
    std::string content;
    Utf8Text error;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (!ReadWholeFile(file, content, &error)) throw IoError(error);
    }
    // A missing or empty journal starts with its header, which also keeps content.back() below
    // from reading an empty string.
    if (content.empty()) content = std::string(kApprovalsHeader) + "\r\n";
    // A last line without its end (a hand edit) keeps its own line.
    if (content.back() != '\n') content += "\r\n";
    content += FormatApprovalLine(a) + "\r\n";
    WriteFileAtomically(file, content);
}

// With no approval, both flags stay false.
ApprovalState ApprovalStateOf(std::optional<Approval> last, const std::string& code) {
    ApprovalState state;
    if (last) {
        state.approved = true;
        state.matches = last->code == code;
        state.last = std::move(*last);
    }
    return state;
}

ApprovalState CheckApproval(const fs::path& file, const std::string& layout, const std::string& code) {
    // An empty layout name is never approved, and the journal is not read.
    if (layout.empty()) return {};
    return ApprovalStateOf(LastApproval(file, layout), code);
}

}  // namespace vorna

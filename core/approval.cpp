#include "approval.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <system_error>
#include <thread>

#include "files.h"
#include "journal.h"
#include "messages.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

bool ParseApprovalLine(std::string_view line, Approval& a) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f) || f.size() != 4 || f[0].size() != 19 || f[2].empty()) return false;
    a = {f[0], f[1], f[2], f[3]};
    return true;
}

// An exclusive advisory lock on a file beside the journal, held while the
// object lives. Waits up to kWait for another writer to finish.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        const fs::path lock = file.string() + ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw IoError(OperatorText("BloccoKO", "Unable to lock %1: %2", {DisplayName(lock), std::strerror(errno)}),
                          FaultOfErrno(errno));
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                const int error = errno;
                ::close(fd_);
                throw IoError(OperatorText("BloccoKO", "Unable to lock %1: %2", {DisplayName(lock), std::strerror(error)}),
                              FaultOfErrno(error));
            }
            if (std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                throw IoError(OperatorText("BloccoOccupato",
                                           "%1 is held by another copy of the program: nothing was written; try again",
                                           {DisplayName(lock)}));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    static constexpr std::chrono::seconds kWait{10};
    int fd_ = -1;
};

}  // namespace

fs::path ApprovalsFileFor(const fs::path& stockFile) { return stockFile.parent_path() / kApprovalsFileName; }

std::vector<Approval> ReadApprovals(const fs::path& file) {
    std::vector<Approval> approvals;
    std::error_code ec;
    if (!fs::exists(file, ec)) return approvals;
    std::string content, error;
    if (!ReadWholeFile(file, content, &error)) throw IoError(error);
    Approval a;
    for (const std::string& line : SplitLines(content))
        if (ParseApprovalLine(line, a)) approvals.push_back(a);
    return approvals;
}

std::optional<Approval> LastApproval(const fs::path& file, const std::string& layout) {
    std::optional<Approval> last;
    for (Approval& a : ReadApprovals(file))
        if (a.layout == layout) last = std::move(a);
    return last;
}

void RecordApproval(const fs::path& file, const Approval& a) {
    FileLock lock(file);
    std::string content, error;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (!ReadWholeFile(file, content, &error)) throw IoError(error);
    }
    if (content.empty()) content = std::string(kApprovalsHeader) + "\r\n";
    // A last line without its end (a hand edit) keeps its own line.
    if (content.back() != '\n') content += "\r\n";
    content += CsvField(a.time) + "," + CsvField(a.layout) + "," + CsvField(a.code) + "," + CsvField(a.by) + "\r\n";
    WriteFileAtomically(file, content);
}

ApprovalState CheckApproval(const fs::path& file, const std::string& layout, const std::string& code) {
    ApprovalState state;
    if (layout.empty()) return state;
    if (std::optional<Approval> last = LastApproval(file, layout)) {
        state.approved = true;
        state.matches = last->code == code;
        state.last = std::move(*last);
    }
    return state;
}

}  // namespace vorna

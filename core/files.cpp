/*
 * Reads and writes the program's files through POSIX calls. Names shown to the operator are UTF-8,
 * and Windows-1252 names from data files are matched without regard to case. Reads stop at a byte
 * limit. Writes go to a temporary file beside the target, which is renamed over it only once
 * complete. AtomicFile owns that temporary from construction until Commit, and removes it on
 * failure or destruction. Failures become IoError with an IoFault taken from errno, and
 * RemoveStaleTemporaryFiles sweeps away temporaries left by processes that no longer run.
 */
#include "files.h"

#include "messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <cstring>
#include <system_error>

#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// Upper-casing both sides lets names that differ only in case compare equal byte for byte.
std::string FoldedCp1252(std::string_view nameUtf8) { return UpperCp1252(Utf8ToCp1252(nameUtf8)); }

}  // namespace

// The path's bytes are copied unchanged, so its own encoding is taken as UTF-8.
Utf8Text DisplayName(const fs::path& path) {
    const std::u8string s = path.u8string();
    return Utf8Text(std::string(s.begin(), s.end()));
}

fs::path Utf8Path(const Utf8Text& utf8) { return fs::path(std::u8string(utf8.view().begin(), utf8.view().end())); }

Utf8Text DisplayNameIn(const fs::path& folder, const fs::path& path) {
    fs::path base = folder.lexically_normal();
    if (!base.has_filename()) base = base.parent_path();  // a trailing separator
    const fs::path relative = path.lexically_normal().lexically_relative(base);
    if (folder.empty() || relative.empty() || *relative.begin() == "..") return DisplayName(path);
    return DisplayName(relative);
}

// Joins each separator-delimited component to `dir`, skipping empty and "." components. A
// component missing as written is looked up among its folder's entries by folded name, so
// "A\\B.TXT" can find a/b.txt. Once a component is not found even that way, later ones are joined
// as written.
fs::path ResolvePath(const fs::path& dir, std::string_view relativeCp1252) {
    fs::path result = dir;
    bool exists = true;  // every component so far exists
    size_t start = 0;
    // The condition is <= so that a trailing separator, or an empty name, yields one last empty
    // component, which is then skipped.
    while (start <= relativeCp1252.size()) {
        size_t end = relativeCp1252.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relativeCp1252.size();
        const Utf8Text component = Cp1252ToUtf8(relativeCp1252.substr(start, end - start));
        start = end + 1;
        if (component.empty() || component.view() == ".") continue;
        fs::path next = result / Utf8Path(component);
        std::error_code ec;
        if (exists && !fs::exists(next, ec)) {
            const std::string wanted = FoldedCp1252(component.view());
            fs::directory_iterator it(result, ec), last;
            // A directory read error ends the search quietly, and the first matching entry wins.
            for (; !ec && it != last; it.increment(ec)) {
                if (FoldedCp1252(DisplayName(it->path().filename()).view()) == wanted) {
                    next = it->path();
                    break;
                }
            }
            // After a miss no deeper component can exist, so no further folders are searched.
            if (!fs::exists(next, ec)) exists = false;
        }
        result = next;
    }
    return result;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Uses the largest unit that divides the count exactly: 3 * kKiB gives "3 KB", while kKiB + 1
// stays in bytes.
std::string SizeText(uintmax_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KB";
    return std::to_string(bytes) + " B";
}

Utf8Text TooLargeText(const fs::path& file, uintmax_t limit) {
    return OperatorText("FileTroppoGrande", "%1 is larger than %2, more than such a file can be: it is not read",
                        {DisplayName(file), Utf8Text(SizeText(limit))});
}

Utf8Text TooManyText(const fs::path& file, const Utf8Text& what, uintmax_t limit) {
    return OperatorText("FileTroppeVoci", "%1: %2 is more than such a file can hold (at most %3): it is not used",
                        {DisplayName(file), what, Utf8Text::Number(limit)});
}

// `content` changes only on success. On failure the result is false and, when `error` is given, it
// receives the operator's message.
bool ReadWholeFile(const fs::path& path, std::string& content, Utf8Text* error, size_t limit) {
    // A folder, a pipe or a device is refused before it is opened: opening
    // a pipe could wait for ever.
    if (struct stat named; ::stat(path.c_str(), &named) == 0) {
        if (S_ISDIR(named.st_mode)) {
            if (error) *error = OperatorText("FileCartella", "Cannot read %1: it is a folder", {DisplayName(path)});
            return false;
        }
        if (!S_ISREG(named.st_mode)) {
            if (error)
                *error = OperatorText("FileSpeciale", "Cannot read %1: it is not a regular file", {DisplayName(path)});
            return false;
        }
    }
    // A failed stat above falls through to here, so that open gives the reason: missing, no
    // permission or other.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            const int why = errno;
            *error = why == ENOENT   ? OperatorText("FileManca", "The file %1 does not exist", {DisplayName(path)})
                     : why == EACCES ? OperatorText("FilePermesso", "No permission to read %1", {DisplayName(path)})
                                     : OperatorText("FileLetturaKO", "The file %1 cannot be read", {DisplayName(path)});
        }
        return false;
    }
    // The size is asked of the file that was opened, so a file swapped
    // meanwhile cannot slip past the limit; reading stops at the limit in
    // any case (a file that grows while it is read).
    struct stat st;
    const bool sized = ::fstat(fd, &st) == 0;
    if (sized && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        if (error)
            *error = TooLargeText(path, limit);
        return false;
    }
    std::string read;
    // The reserve is only a hint, and a size of zero reserves nothing; the loop reads until end of
    // file in every case.
    if (sized && st.st_size > 0) read.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    bool failed = false, tooLarge = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        // The check comes before appending, so `read` never passes the limit. With limit 100, 90
        // bytes held and 20 more arriving, the file is refused.
        if (read.size() + static_cast<size_t>(n) > limit) {
            tooLarge = true;
            break;
        }
        read.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (tooLarge) {
        if (error)
            *error = TooLargeText(path, limit);
        return false;
    }
    if (failed) {
        if (error) *error = OperatorText("FileLetturaKO", "The file %1 cannot be read", {DisplayName(path)});
        return false;
    }
    content = std::move(read);
    return true;
}

// Follows symbolic links so that a write replaces the file a link points to, not the link. A
// relative target is resolved against the link's folder, and an unreadable link stops the chain
// where it is.
fs::path WriteTarget(const fs::path& path) {
    fs::path target = path;
    std::error_code ec;
    // As the system does, a chain of more than 40 links is not followed.
    for (int hop = 0; hop < 40 && fs::is_symlink(target, ec); ++hop) {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

IoError::IoError(const Utf8Text& message, IoFault fault)
    : std::runtime_error(message.str()), fault_(fault), reason_(FaultReasonText(fault)) {}

// EDQUOT and EFBIG count as a full disk and ENOTDIR as a missing folder. Anything unlisted, zero
// included, is Unknown.
IoFault FaultOfErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return IoFault::DiskFull;
        case EACCES:
        case EPERM: return IoFault::NoPermission;
        case EROFS: return IoFault::ReadOnlyDisk;
        case ENOENT:
        case ENOTDIR: return IoFault::NoFolder;
        case EIO: return IoFault::DeviceError;
        default: return IoFault::Unknown;
    }
}

// Unknown has no key and gives an empty string.
const char* IoFaultKey(IoFault fault) {
    switch (fault) {
        case IoFault::DiskFull: return "ErrDiscoPieno";
        case IoFault::NoPermission: return "ErrPermesso";
        case IoFault::ReadOnlyFile: return "ErrSolaLettura";
        case IoFault::ReadOnlyDisk: return "ErrDiscoSolaLettura";
        case IoFault::NoFolder: return "ErrCartella";
        case IoFault::DeviceError: return "ErrDisco";
        case IoFault::Unknown: break;
    }
    return "";
}

namespace {

// RemoveStaleTemporaryFiles finds temporaries by this same mark.
constexpr std::string_view kTemporaryMark = ".vorna-";

// An empty message falls back to the generic write failure naming the path.
Utf8Text FailureText(const fs::path& path, const Utf8Text& message) {
    return message.empty() ? OperatorText("ScritturaKO", "Unable to write to %1", {DisplayName(path)}) : message;
}

// Why an existing file may not be replaced: read-only for everyone (as a
// read-only file is on every system, the administrator included) or not
// writable by this user. Unknown when it may be replaced or does not exist.
IoFault RefusalOf(const fs::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return IoFault::Unknown;
    // No write bit at all means read-only for everyone. Otherwise access decides for this user,
    // and EROFS tells a read-only disk.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return IoFault::ReadOnlyFile;
    if (::access(path.c_str(), W_OK) != 0) return errno == EROFS ? IoFault::ReadOnlyDisk : IoFault::ReadOnlyFile;
    return IoFault::Unknown;
}

// The name a temporary file of this process takes beside `path`.
std::string TemporaryName(const fs::path& path) {
    // The generator is seeded once and shared by every call. The name is path + ".vorna-" + pid +
    // "-" + six characters. sizeof kLetters - 1 leaves out the terminating null, so only the 62
    // letters and digits are drawn.
    static std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = path.string();
    name += kTemporaryMark;
    name += std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Permissions for the new file: those of the file it replaces, or the usual
// ones for a new file.
mode_t NewFileMode(const fs::path& path) {
    struct stat st;
    // & 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The mask can only be read by setting it, so it is set to 0 and restored at once. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Loops because write may take only part of the data. A zero-byte write sets errno to ENOSPC so
// that callers report a full disk.
bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n, left -= static_cast<size_t>(n);
    }
    return true;
}

// Puts a finished unnamed file (O_TMPFILE) in the directory under a
// temporary name; false with errno set when that cannot be done.
bool NameUnnamedFile(int fd, const fs::path& path, std::string& named) {
    // /proc/self/fd/N names the open unnamed file, and linkat with AT_SYMLINK_FOLLOW gives it a
    // real name. Only EEXIST draws another name, up to 16 attempts.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        named = TemporaryName(path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// A new named file for writing beside `path`; -1 with errno set on failure.
int CreateNamedTemporary(const fs::path& path, std::string& named) {
    // O_EXCL fails instead of opening an existing file, and only EEXIST leads to another name.
    // After 16 clashes the result is -1 with errno still EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        named = TemporaryName(path);
        const int fd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

[[noreturn]] void Fail(const fs::path& path, const Utf8Text& message, int error) {
    throw IoError(FailureText(path, message), FaultOfErrno(error));
}

}  // namespace

// The target is resolved through links first, and a read-only target is refused before any
// temporary exists. The mode is taken from the file being replaced now and applied at Commit;
// until then the temporary is 0600.
AtomicFile::AtomicFile(const fs::path& linkOrFile, Utf8Text message)
    : path_(WriteTarget(linkOrFile)), message_(std::move(message)) {
    if (const IoFault refusal = RefusalOf(path_); refusal != IoFault::Unknown)
        throw IoError(FailureText(path_, message_), refusal);
    mode_ = NewFileMode(path_);
    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    // An unnamed file where the file system offers one; a named one else.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
    if (!unnamed_) {
        // These errors mean no O_TMPFILE here (or no folder, which the named attempt then
        // reports), so a named temporary is tried. Any other error fails at once.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            Fail(path_, message_, errno);
        fd_ = CreateNamedTemporary(path_, named_);
        if (fd_ < 0) Fail(path_, message_, errno);
    }
}

// Without a successful Commit, an unnamed file vanishes on close and a named one is removed, so
// the target stays as it was.
AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_ && !named_.empty()) ::unlink(named_.c_str());
}

// On failure the temporary is closed and removed before the throw, and fd_ is -1 afterwards.
void AtomicFile::Write(std::string_view part) {
    if (!WriteAll(fd_, part)) Failed(errno);
}

// Mode and fsync come before the file is named or renamed, so the target name never points at
// unsynced data. Close is checked because it can still report a failed write. The rename then
// replaces the target in one step, and the first error found is the one reported.
void AtomicFile::Commit() {
    int error = 0;
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) error = errno;
    if (!error && unnamed_ && !NameUnnamedFile(fd_, path_, named_)) error = errno;
    if (::close(fd_) != 0 && !error) error = errno;
    fd_ = -1;
    if (!error && ::rename(named_.c_str(), path_.c_str()) != 0) error = errno;
    if (error) Failed(error);
    done_ = true;
}

// Clears named_ after removing the file, so the destructor does not unlink it a second time.
void AtomicFile::Failed(int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    Fail(path_, message_, error);
}

// Any error leaves the target as it was and throws IoError.
void WriteFileAtomically(const fs::path& linkOrFile, std::string_view content, const Utf8Text& message) {
    AtomicFile file(linkOrFile, message);
    file.Write(content);
    file.Commit();
}

// Creates and closes an empty 0600 file beside the link's target and returns its name. RenameOver
// or ReplaceWithTemporary later give it the target's permissions.
fs::path CreateTemporaryBeside(const fs::path& linkOrFile) {
    const fs::path path = WriteTarget(linkOrFile);
    std::string named;
    const int fd = CreateNamedTemporary(path, named);
    if (fd < 0) Fail(path, {}, errno);
    ::close(fd);
    return named;
}

void RenameOver(const fs::path& file, const fs::path& linkOrFile, const Utf8Text& message) {
    const fs::path path = WriteTarget(linkOrFile);
    // A read-only target is refused without touching `file`. Otherwise a failed chmod or rename
    // gives the errno fault.
    IoFault fault = RefusalOf(path);
    if (fault == IoFault::Unknown) {
        if (::chmod(file.c_str(), NewFileMode(path)) == 0 && ::rename(file.c_str(), path.c_str()) == 0) return;
        fault = FaultOfErrno(errno);
    }
    throw IoError(FailureText(path, message), fault);
}

// Unlike RenameOver, removes the temporary when the replacement fails, so nothing is left beside
// the target.
void ReplaceWithTemporary(const fs::path& temporary, const fs::path& linkOrFile, const Utf8Text& message) {
    try {
        RenameOver(temporary, linkOrFile, message);
    } catch (const IoError&) {
        ::unlink(temporary.c_str());
        throw;
    }
}

// Finds why writing fails by appending 64 KiB of zeros and syncing; Unknown means the write went
// through. The zeros stay in the file.
IoFault ProbeWriteFault(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return FaultOfErrno(errno);
    static const char kZeros[64 * 1024] = {};
    int error = 0;
    if (!WriteAll(fd, std::string_view(kZeros, sizeof kZeros)) || ::fsync(fd) != 0) error = errno;
    ::close(fd);
    return error ? FaultOfErrno(error) : IoFault::Unknown;
}

// Puts a local stamp "_YYYY-MM-DD_HHMMSS" between stem and extension, then adds "_2", "_3" and so
// on until no such file exists. A failed existence check counts as free.
fs::path DatedCopyName(const fs::path& file, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "_%Y-%m-%d_%H%M%S", &local);
    const fs::path stem = file.parent_path() / file.stem();
    const std::string extension = file.extension().string();
    fs::path name = stem;
    name += stamp + extension;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec); ++n) {
        name = stem;
        name += stamp + ("_" + std::to_string(n)) + extension;
    }
    return name;
}

// Returns how many stale temporaries of other, ended processes were removed from `dir`.
int RemoveStaleTemporaryFiles(const fs::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "<name>.vorna-<pid>-<six letters>"
        const size_t mark = name.rfind(kTemporaryMark);
        // A mark at position 0 has no file name before it.
        if (mark == std::string::npos || mark == 0) continue;
        const std::string rest = name.substr(mark + kTemporaryMark.size());
        const size_t dash = rest.find('-');
        // The rest must be digits, a dash and exactly six characters: in "123-aB3xYz" the dash is
        // at 3, and the size 10 equals 3 + 7.
        if (dash == std::string::npos || dash == 0 || rest.size() != dash + 7) continue;
        if (rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        // This process's own temporaries may still be in use and are left.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only tests the process: success or EPERM means it exists, so only ESRCH allows
        // removal.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still saving
        std::error_code removeError;
        if (it->is_regular_file(removeError) && fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace vorna

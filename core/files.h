// File access of the core: case-insensitive lookup of the program's files,
// whole-file reads, and writes that never leave a half-written file behind.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text.h"

namespace vorna {

// Why a file could not be written, as the operator is told it.
enum class IoFault {
    Unknown,       // no reason known beyond the message
    DiskFull,      // no room left (or a file size limit reached)
    NoPermission,  // the user may not write into the folder
    ReadOnlyFile,  // the file itself is read-only
    ReadOnlyDisk,  // the file system is mounted read-only
    NoFolder,      // the folder does not exist
    DeviceError,   // the disk failed to read or write
};

// The fault behind an errno value.
IoFault FaultOfErrno(int error);
// The message key of a fault's reason; empty for IoFault::Unknown.
const char* IoFaultKey(IoFault fault);
// The reason of a fault for the operator (UTF-8): its text in the operator's
// catalogue, in English while none is open; empty for IoFault::Unknown.
Utf8Text FaultReasonText(IoFault fault);

// An input/output failure that ends the running operation; the message is
// ready to be shown to the operator (UTF-8). `Fault()` says why, when known:
// the windows add its reason in the operator's language.
//
// The reason is put in words when the error is made, in the catalogue the
// operator reads at that moment, so that it speaks the language of the
// message even when it is shown after the catalogue was closed (the
// command-line tool ends its work before it reports).
class IoError : public std::runtime_error {
public:
    explicit IoError(const Utf8Text& message, IoFault fault = IoFault::Unknown);
    IoFault Fault() const { return fault_; }
    // The reason in the operator's language (UTF-8); empty for IoFault::Unknown.
    const Utf8Text& Reason() const { return reason_; }

private:
    IoFault fault_;
    Utf8Text reason_;
};

// Resolves a path relative to `dir` whose components may be separated by
// "\" or "/" and are Windows-1252 bytes, as the program's files and
// configuration write them. A component that does not exist with its exact
// spelling is matched against the directory's entries without regard to
// letter case; a component with no match is kept as written, so that the
// result names the missing file.
std::filesystem::path ResolvePath(const std::filesystem::path& dir, std::string_view relativeCp1252);

// A file's name for messages, as UTF-8, and a path from UTF-8 (a command
// line argument, a name typed in a window).
Utf8Text DisplayName(const std::filesystem::path& path);
std::filesystem::path Utf8Path(const Utf8Text& utf8);
// A file's name as the operator finds it from a folder (the program
// directory): relative to it when the file is inside, else the whole path.
Utf8Text DisplayNameIn(const std::filesystem::path& folder, const std::filesystem::path& path);

// Whether `path` names a regular file (after symbolic links). Named pipes,
// devices and sockets are not: reading one could wait for ever or never end,
// so every reader refuses them as it refuses a missing file.
bool IsRegularFile(const std::filesystem::path& path);

// The most a file of the program may hold, by kind: a file beyond it is
// damaged or not what it claims to be, and is refused before it is read.
inline constexpr size_t kKiB = 1024, kMiB = 1024 * kKiB;
inline constexpr size_t kDefaultReadLimit = 64 * kMiB;

// Reads a whole file; false when it does not exist, is not a regular file,
// is larger than `limit` bytes (refused before anything is read, with the
// file and the limit named) or cannot be read, with the reason in `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content, Utf8Text* error = nullptr,
                   size_t limit = kDefaultReadLimit);

// A size in the operator's words: "256 KB", "64 MB".
std::string SizeText(uintmax_t bytes);

// The refusal of a file larger than `limit` bytes: "<file> is larger than
// <limit>, ...". UTF-8.
Utf8Text TooLargeText(const std::filesystem::path& file, uintmax_t limit);
// The refusal of a file that holds more entries than it sanely can:
// "<file>: <what> is more than <limit>". UTF-8.
Utf8Text TooManyText(const std::filesystem::path& file, const Utf8Text& what, uintmax_t limit);

// The file a write to `path` reaches: `path` itself, or, when it is a
// symbolic link (one placed on purpose, to a shared folder say), the file
// at the end of its links. Writes replace that file and leave the link.
std::filesystem::path WriteTarget(const std::filesystem::path& path);

// Writes `content` to a new file beside `path` and renames it over `path`
// only when every byte was written and flushed. On failure the old file is
// left as it was, the new one is removed, and IoError carries `message`
// (or "Unable to write to <path>" when `message` is empty) and the fault.
// A file that exists and may not be written (no write permission for this
// user, or read-only for everyone) is refused and left as it was. A path
// that is a symbolic link is written through it (see WriteTarget).
//
// The new file has no name while it is written, where the file system
// allows it, so a process killed in the middle leaves nothing behind; it
// is named "<name>.vorna-<pid>-<random>" only for the moment of the rename.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         const Utf8Text& message = {});

// The same for a file written part by part, as its parts are made: nothing
// reaches `path` until Commit() has put the whole file in place. A writer
// that is destroyed without it (an error on the way) removes the new file
// and leaves the old one. Every step throws IoError as WriteFileAtomically.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& path, Utf8Text message = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    void Write(std::string_view part);
    void Commit();

private:
    [[noreturn]] void Failed(int error);

    std::filesystem::path path_;
    Utf8Text message_;
    unsigned mode_ = 0;
    int fd_ = -1;
    bool unnamed_ = false;
    bool done_ = false;
    std::string named_;  // the new file's name, once it has one
};

// For files written by someone else (a PDF printer): an empty new file
// beside `path`, with a name of its own for every caller, to be written and
// then put in place with ReplaceWithTemporary. Throws IoError.
std::filesystem::path CreateTemporaryBeside(const std::filesystem::path& path);
// Renames `temporary` over `path` with the checks of WriteFileAtomically;
// on failure `temporary` is removed and IoError is thrown.
void ReplaceWithTemporary(const std::filesystem::path& temporary, const std::filesystem::path& path,
                          const Utf8Text& message = {});
// The same, for a file that is kept when it cannot be put in place (a
// change that is to be completed later).
void RenameOver(const std::filesystem::path& file, const std::filesystem::path& path, const Utf8Text& message = {});

// Why writes to `file` fail, for a file that someone else (a PDF printer)
// wrote without telling why it failed: more is appended to it (the file is
// to be removed afterwards) and the fault of that write is returned;
// IoFault::Unknown when it succeeds.
IoFault ProbeWriteFault(const std::filesystem::path& file);

// The name of a dated copy of `file` beside it that does not exist yet:
// "Scorta.maz" of 12 December 2026 at 21:30:00 local time gives
// "Scorta_2026-12-12_213000.maz" ("_2", "_3", ... added when that exists).
std::filesystem::path DatedCopyName(const std::filesystem::path& file, std::time_t when);

// Removes the temporary files that saves of this program left in `dir`
// when they were killed between naming the new file and renaming it (those
// of processes that no longer run). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& dir);

}  // namespace vorna

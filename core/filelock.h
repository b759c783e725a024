// An exclusive lock shared by every copy of the program that writes the same
// files: one read-change-write step of the stock, its journal or any other
// file that several workstations or processes may change at once.
//
// The lock is an advisory lock (flock) on a lock file of its own beside the
// files it guards. The file exists only while someone holds the lock: the
// holder removes it before letting go, and whoever finds that the file it
// locked was removed meanwhile tries again on the new one. So no stray file
// is left behind, and two holders never hold two different files.
#pragma once

#include <chrono>
#include <filesystem>

namespace vorna {

// How long a writer waits for another one before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{10000};

class FileLock {
public:
    // Takes the lock, waiting at most `wait` for another holder (of this or
    // another process). Throws IoError naming the lock file, in the
    // operator's language, when it is still held then or cannot be made.
    explicit FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait = kLockWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace vorna

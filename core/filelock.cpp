#include "filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "files.h"
#include "messages.h"

namespace vorna {

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait) : file_(lockFile) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            throw IoError(OperatorText("BloccoKO", "Cannot make the lock file %1", {DisplayName(file_)}),
                          FaultOfErrno(error));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file after we opened it:
            // then the lock is on a file nobody else sees, and we try again.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(file_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            throw IoError(OperatorText("BloccoKO", "Cannot make the lock file %1", {DisplayName(file_)}),
                          FaultOfErrno(error));
        if (Clock::now() >= deadline)
            throw IoError(OperatorText("BloccoOccupato",
                                       "%1 is held by another copy of the program: nothing was changed; try again",
                                       {DisplayName(file_)}));
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    // Removed while still held, so that nobody locks it after us believing
    // it is the one in use.
    ::unlink(file_.c_str());
    ::close(fd_);
}

}  // namespace vorna

#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string FoldedCp1252(const std::string& nameUtf8) { return UpperCp1252(Utf8ToCp1252(nameUtf8)); }

}  // namespace

std::string DisplayName(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

fs::path ResolvePath(const fs::path& dir, std::string_view relativeCp1252) {
    fs::path result = dir;
    bool exists = true;  // every component so far exists
    size_t start = 0;
    while (start <= relativeCp1252.size()) {
        size_t end = relativeCp1252.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relativeCp1252.size();
        const std::string component = Cp1252ToUtf8(relativeCp1252.substr(start, end - start));
        start = end + 1;
        if (component.empty() || component == ".") continue;
        fs::path next = result / Utf8Path(component);
        std::error_code ec;
        if (exists && !fs::exists(next, ec)) {
            const std::string wanted = FoldedCp1252(component);
            fs::directory_iterator it(result, ec), last;
            for (; !ec && it != last; it.increment(ec)) {
                const std::string name = DisplayName(it->path().filename());
                if (FoldedCp1252(name) == wanted) {
                    next = it->path();
                    break;
                }
            }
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

bool ReadWholeFile(const fs::path& path, std::string& content, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        if (error) *error = "Cannot read " + DisplayName(path) + ": it is a directory";
        return false;
    }
    if (fs::exists(path, ec) && !IsRegularFile(path)) {
        if (error) *error = "Cannot read " + DisplayName(path) + ": it is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot open " + DisplayName(path) + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "Cannot read " + DisplayName(path);
        return false;
    }
    content = ss.str();
    return true;
}

void WriteFileAtomically(const fs::path& path, std::string_view content, const std::string& message) {
    const std::string failure = message.empty() ? "Unable to write to " + DisplayName(path) : message;
    fs::path temp = path;
    temp += ".tmpXXXXXX";
    std::string templ = temp.string();
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) throw IoError(failure);
    bool ok = true;
    const char* p = content.data();
    size_t left = content.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else p += n, left -= static_cast<size_t>(n);
    }
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones.
    struct stat st;
    if (ok) {
        if (::stat(path.c_str(), &st) == 0) {
            ::fchmod(fd, st.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(templ.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(templ.c_str());
        throw IoError(failure);
    }
}

}  // namespace vorna

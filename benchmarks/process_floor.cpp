// The floors of vorna-cli's commands, as whole processes:
//   vorna-process-floor                       writes one line: a command-line tool's start;
//   vorna-process-floor read FILE...          reads the files whole: a command that reads them;
//   vorna-process-floor write OUT SIZE FILE...  reads the files whole and writes SIZE bytes
//                                             to OUT as the program writes a file (a
//                                             temporary file beside it, flushed to the
//                                             disk, renamed over it).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

size_t ReadAll(int from, char** argv, int argc) {
    size_t total = 0;
    for (int i = from; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) return 0;
        total += bytes.size();
    }
    return total;
}

bool WriteAtomically(const std::string& out, size_t size) {
    const std::string temporary = out + ".floor-tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string bytes(size, 'x');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok && std::rename(temporary.c_str(), out.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "read") == 0) {
        std::cout << ReadAll(2, argv, argc) << '\n';
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "write") == 0) {
        ReadAll(4, argv, argc);
        return WriteAtomically(argv[2], std::strtoull(argv[3], nullptr, 10)) ? 0 : 1;
    }
    std::cout << "Stampa\n";
    return 0;
}

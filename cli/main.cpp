// vorna-cli: the commands that draw nothing run here, on the core alone,
// without loading Qt. The commands that draw (a PDF placing template, a
// proof) are handed, with the same arguments, to vorna-cli-draw beside
// this executable: it takes the process over, so its output and its exit
// status are the command's.
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <system_error>

#include "commands.h"
#include "files.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");  // the operator's decimal separator
    // A write past the file size limit fails as on a full disk, and is told
    // so, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0], ec);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (vorna::cli::Draws(args)) {
        const std::filesystem::path drawing = exe.parent_path() / "vorna-cli-draw";
        ::execv(drawing.c_str(), argv);
        std::cerr << "vorna-cli: cannot start " << vorna::DisplayName(drawing) << ", which draws PDF files and proofs: "
                  << std::strerror(errno) << '\n';
        return vorna::cli::kFailed;
    }
    return vorna::cli::Run(args, exe.parent_path(), std::cout, std::cerr);
}

#include <clocale>
#include <iostream>
#include <system_error>

#include "commands.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");  // the operator's decimal separator
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0], ec);
    std::vector<std::string> args(argv + 1, argv + argc);
    return vorna::cli::Run(args, exe.parent_path(), std::cout, std::cerr);
}

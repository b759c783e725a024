// The command-line face of the core, for operators and scripts.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vorna::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;    // the program directory or one of its files
constexpr int kBadUsage = 2;  // the command line itself

// Runs one command. `args` are the arguments after the program name, in
// UTF-8; `defaultDir` is the program directory used without --dir.
int Run(const std::vector<std::string>& args, const std::filesystem::path& defaultDir, std::ostream& out,
        std::ostream& err);

}  // namespace vorna::cli

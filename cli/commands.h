// The command-line face of the core, for operators and scripts.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorna::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;    // the program directory or one of its files
constexpr int kBadUsage = 2;  // the command line itself
constexpr int kProblems = 3;  // "check": the slab has problems, listed one a line

}  // namespace vorna::cli

namespace vorna {
class TdmVorna;
}

namespace vorna::cli {

// Prints the module's print list as a PDF placing template on A4 or A3
// paper; `warn` receives what the print job reports and goes on after.
using PdfPrinter = std::function<void(TdmVorna& dm, const std::filesystem::path& pdf, bool a3,
                                      const std::function<void(const std::string&)>& warn)>;

// Runs one command. `args` are the arguments after the program name, in
// UTF-8; `defaultDir` is the program directory used without --dir.
// `printPdf` serves "compose --pdf"; without it that option is refused.
int Run(const std::vector<std::string>& args, const std::filesystem::path& defaultDir, std::ostream& out,
        std::ostream& err, const PdfPrinter& printPdf = {});

}  // namespace vorna::cli

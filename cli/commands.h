// The command-line face of the core, for operators and scripts.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "text.h"

namespace vorna::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;    // the program directory or one of its files
constexpr int kBadUsage = 2;  // the command line itself
constexpr int kProblems = 3;  // "check": the slab has problems, listed one a line
constexpr int kChanged = 4;   // "compose": the slab is not the one approved; nothing was written

}  // namespace vorna::cli

namespace vorna {
class TGestMessaggi;
struct ComposedSlab;
struct PrinterScale;
struct ProofPage;
struct SheetChoice;
}

namespace vorna::cli {

// Prints a composed slab as a PDF placing template on A4 or A3 paper, with
// labelled sheets and the assembly map when `map` is set, the overlap and
// the sheets of `choice`, through the printer scale `scale`, its outlines
// read from `programDirectory`; `warn` receives what the print job reports
// and goes on after.
using PdfPrinter =
    std::function<void(const TGestMessaggi& messages, const ComposedSlab& slab, const PrinterScale& scale,
                       const std::filesystem::path& programDirectory, const std::filesystem::path& pdf, bool a3,
                       bool map, const SheetChoice& choice, const std::function<void(const Utf8Text&)>& warn)>;
// Writes the proof of a slab: a PNG for a name ending in ".png", else a PDF.
// Its pieces' outline files are those of the program directory.
using ProofWriter = std::function<void(const std::filesystem::path& programDirectory, const ProofPage& page,
                                       const std::filesystem::path& file)>;

// Whether the command draws: "compose" with --pdf or --proof. Only those
// need Qt; the others run on the core alone.
bool Draws(const std::vector<std::string>& args);

// Runs one command. `args` are the arguments after the program name, in
// UTF-8; `defaultDir` is the program directory used without --dir.
// `printPdf` serves "compose --pdf" and `writeProof` "compose --proof";
// without them those options are refused.
int Run(const std::vector<std::string>& args, const std::filesystem::path& defaultDir, std::ostream& out,
        std::ostream& err, const PdfPrinter& printPdf = {}, const ProofWriter& writeProof = {});

}  // namespace vorna::cli

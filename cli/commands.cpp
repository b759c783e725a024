#include "commands.h"

#include "messages.h"

#include <ctime>
#include <map>
#include <optional>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "layoutfile.h"
#include "measure.h"
#include "numbers.h"
#include "proof.h"
#include "slablimits.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna::cli {

namespace {

constexpr const char* kUsage =
    "usage: vorna-cli measure [--dir D] --font F --style S --height H [--spacing N]"
    " [--prefix TEXT --prefix-height H2 [--prefix-gap G]] [--exact] TEXT\n"
    "       vorna-cli lookup [--dir D] KEY\n"
    "       vorna-cli compose [--dir D] FILE.LAP [--list] [--dxf OUT.dxf] [--pdf OUT.pdf [--paper A4|A3] [--map]]\n"
    "                 [--proof OUT.pdf|OUT.png]\n";

struct UsageError {
    std::string message;
};

// A failure of the command's files, told in one line.
struct Failure {
    std::string message;
};

fs::path PathArgument(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Options of the form "--name value" and "--flag", and positional words.
struct Arguments {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> words;

    std::optional<std::string> Value(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    int32_t Integer(const std::string& name, std::optional<int32_t> fallback) const {
        const auto v = Value(name);
        if (!v) {
            if (fallback) return *fallback;
            throw UsageError{"--" + name + " is required"};
        }
        int32_t n;
        if (!ParseInt(*v, n))
            throw UsageError{"--" + name + " takes a whole number, not \"" + *v + "\""};
        return n;
    }
};

Arguments Parse(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& valueOptions,
                const std::vector<std::string>& flagOptions) {
    Arguments a;
    bool onlyWords = false;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!onlyWords && arg == "--") {
            onlyWords = true;
            continue;
        }
        if (onlyWords || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            a.words.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(2);
        bool known = false;
        for (const auto& o : valueOptions) {
            if (o != name) continue;
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            if (a.values.count(name)) throw UsageError{arg + " is given twice"};
            a.values[name] = args[++i];
            known = true;
        }
        for (const auto& o : flagOptions) {
            if (o != name) continue;
            a.flags[name] = true;
            known = true;
        }
        if (!known) throw UsageError{"unknown option " + arg};
    }
    return a;
}

// The data module and the typeface catalogue, as the program loads them at
// start-up.
std::unique_ptr<TdmVorna> Load(const Arguments& a, const fs::path& defaultDir, std::vector<std::string>& typefaces) {
    const fs::path dir = a.Value("dir") ? PathArgument(*a.Value("dir")) : defaultDir;
    auto dm = std::make_unique<TdmVorna>(dir);
    dm->ReadScaleFactors();
    typefaces = dm->LoadTypefaceCatalogue();
    return dm;
}

int Measure(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out) {
    const Arguments a = Parse(args, 1,
                              {"dir", "font", "style", "height", "spacing", "prefix", "prefix-height", "prefix-gap"},
                              {"exact"});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "TEXT is missing" : "give one TEXT (quote blanks)"};
    RowMeasure row;
    row.typeface = a.Integer("font", std::nullopt);
    row.style = a.Integer("style", std::nullopt);
    row.heightIndex = a.Integer("height", std::nullopt);
    row.spacing = a.Integer("spacing", 6);
    row.text = UpperCp1252(Utf8ToCp1252(a.words[0]));
    if (a.Value("prefix")) {
        row.hasPrefix = true;
        row.prefix = UpperCp1252(Utf8ToCp1252(*a.Value("prefix")));
        row.prefixHeightIndex = a.Integer("prefix-height", std::nullopt);
        row.prefixGap = a.Integer("prefix-gap", 0);
    } else if (a.Value("prefix-height") || a.Value("prefix-gap")) {
        throw UsageError{"--prefix-height and --prefix-gap go with --prefix"};
    }

    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces);
    auto checkIndex = [](const char* what, int32_t value, size_t count) {
        if (value < 0 || static_cast<size_t>(value) >= count)
            throw UsageError{std::string(what) + " index " + std::to_string(value) +
                             (count == 0 ? " is out of range: there is none"
                                         : " is out of range 0.." + std::to_string(count - 1))};
    };
    checkIndex("typeface", row.typeface, typefaces.size());
    if (dm->Stili(row.typeface).empty()) {
        // A typeface without styles (one without a slot) offers no style and
        // no height to choose: its gauge, with nothing selected, measures the
        // spacing between the characters alone.
        row.style = row.heightIndex = -1;
        if (row.hasPrefix) row.prefixHeightIndex = -1;
    } else {
        checkIndex("style", row.style, dm->Stili(row.typeface).size());
        checkIndex("height", row.heightIndex, dm->Corpi(row.typeface).size());
        if (row.hasPrefix) checkIndex("prefix height", row.prefixHeightIndex, dm->Corpi(row.typeface).size());
    }

    if (a.flags.count("exact"))
        out << FormatFixed(MeasureRowExact(*dm, row), 4) << '\n';
    else
        out << MeasureRow(*dm, row) << '\n';
    return kOk;
}

int Lookup(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out) {
    const Arguments a = Parse(args, 1, {"dir"}, {});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "KEY is missing" : "give one KEY"};
    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces);
    out << Cp1252ToUtf8(dm->Lookup(Utf8ToCp1252(a.words[0]))) << '\n';
    return kOk;
}

int Compose(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err,
            const PdfPrinter& printPdf, const ProofWriter& writeProof) {
    const Arguments a = Parse(args, 1, {"dir", "dxf", "pdf", "paper", "proof"}, {"list", "map"});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "FILE.LAP is missing" : "give one FILE.LAP"};
    bool a3 = false;
    if (a.Value("paper")) {
        if (!a.Value("pdf")) throw UsageError{"--paper goes with --pdf"};
        const std::string paper = UpperAscii(*a.Value("paper"));
        if (paper != "A4" && paper != "A3") throw UsageError{"--paper takes A4 or A3, not \"" + *a.Value("paper") + "\""};
        a3 = paper == "A3";
    }
    if (a.flags.count("map") && !a.Value("pdf")) throw UsageError{"--map goes with --pdf"};
    if (a.Value("pdf") && !printPdf) throw UsageError{"this build cannot print PDF files"};
    if (a.Value("proof") && !writeProof) throw UsageError{"this build cannot write proofs"};

    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces);
    const fs::path file = PathArgument(a.words[0]);
    Layout layout;
    std::string error;
    if (!ReadLayoutFile(file, layout, error)) throw Failure{DisplayName(file) + ": " + error};
    // A file with values no slab can have is refused whole: composing what
    // was left of it would not be the slab the file describes.
    if (BoundLayout(layout)) throw Failure{DisplayName(file) + ": " + Cp1252ToUtf8(dm->Lookup("FuoriLimiti"))};

    ApplyLayoutSettings(*dm, layout);

    BuildPrintLists(*dm, layout);
    Composer composer(*dm);
    std::vector<ProofPiece> pieces;
    composer.ComposeLayout(
        [&](const fs::path& picture, const std::string& outline, double x, double top, double advance, double height) {
            pieces.push_back({picture, outline, x, top, advance, height});
        },
        [&](const std::string& text) { err << Cp1252ToUtf8(text) << '\n'; });

    if (a.flags.count("list")) {
        for (const TRecStampa& e : dm->lstStampa)
            out << Cp1252ToUtf8(ReplaceAll(e.sFileSagoma, "\\", "/")) << '\t' << FormatFixed(e.dX, 4) << '\t'
                << FormatFixed(e.dY, 4) << '\t' << FormatFixed(e.dLarghezza, 4) << '\t' << FormatFixed(e.dAltezza, 4)
                << '\n';
    }
    // The template goes first: a print job that is refused (too many
    // sheets) leaves no file at all behind. Printing consumes the print
    // list, which the drawing needs afterwards.
    if (a.Value("pdf")) {
        const std::vector<TRecStampa> composed = dm->lstStampa;
        printPdf(*dm, PathArgument(*a.Value("pdf")), a3, a.flags.count("map") > 0,
                 [&](const std::string& text) { err << text << '\n'; });
        dm->lstStampa = composed;
    }
    if (a.Value("proof")) {
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        const std::string date = FormatDate(*dm, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        writeProof(*dm, LayoutProof(*dm, std::move(pieces), date), PathArgument(*a.Value("proof")));
    }
    if (a.Value("dxf")) WriteDxfFile(*dm, PathArgument(*a.Value("dxf")));
    return kOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err,
        const PdfPrinter& printPdf, const ProofWriter& writeProof) {
    try {
        if (args.empty()) throw UsageError{"no command given"};
        if (args[0] == "measure") return Measure(args, defaultDir, out);
        if (args[0] == "lookup") return Lookup(args, defaultDir, out);
        if (args[0] == "compose") return Compose(args, defaultDir, out, err, printPdf, writeProof);
        if (args[0] == "--help" || args[0] == "-h") {
            out << kUsage;
            return kOk;
        }
        throw UsageError{"unknown command \"" + args[0] + "\""};
    } catch (const UsageError& e) {
        err << "vorna-cli: " << e.message << " (vorna-cli --help shows the usage)\n";
        return kBadUsage;
    } catch (const Failure& e) {
        err << "vorna-cli: " << e.message << '\n';
        return kFailed;
    } catch (const FatalError& e) {
        err << e.what() << '\n';
        return kFailed;
    } catch (const IoError& e) {
        err << "vorna-cli: " << ErrorText(e) << '\n';
        return kFailed;
    } catch (const std::exception& e) {
        err << "vorna-cli: " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace vorna::cli

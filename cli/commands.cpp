#include "commands.h"

#include <map>
#include <optional>

#include "datamodule.h"
#include "files.h"
#include "measure.h"
#include "numbers.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna::cli {

namespace {

constexpr const char* kUsage =
    "usage: vorna-cli measure [--dir D] --font F --style S --height H [--spacing N]"
    " [--prefix TEXT --prefix-height H2 [--prefix-gap G]] [--exact] TEXT\n"
    "       vorna-cli lookup [--dir D] KEY\n";

struct UsageError {
    std::string message;
};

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
        if (!ParseInt(*v, n) || v->find_first_of("xX$") != std::string::npos)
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
    const fs::path dir = a.Value("dir") ? fs::path(*a.Value("dir")) : defaultDir;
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
    checkIndex("style", row.style, dm->Stili(row.typeface).size());
    checkIndex("height", row.heightIndex, dm->Corpi(row.typeface).size());
    if (row.hasPrefix) checkIndex("prefix height", row.prefixHeightIndex, dm->Corpi(row.typeface).size());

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

}  // namespace

int Run(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw UsageError{"no command given"};
        if (args[0] == "measure") return Measure(args, defaultDir, out);
        if (args[0] == "lookup") return Lookup(args, defaultDir, out);
        if (args[0] == "--help" || args[0] == "-h") {
            out << kUsage;
            return kOk;
        }
        throw UsageError{"unknown command \"" + args[0] + "\""};
    } catch (const UsageError& e) {
        err << "vorna-cli: " << e.message << " (vorna-cli --help shows the usage)\n";
        return kBadUsage;
    } catch (const FatalError& e) {
        err << e.what() << '\n';
        return kFailed;
    } catch (const IoError& e) {
        err << "vorna-cli: " << e.what() << '\n';
        return kFailed;
    } catch (const std::exception& e) {
        err << "vorna-cli: " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace vorna::cli

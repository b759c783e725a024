#include "commands.h"

#include "messages.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "approval.h"
#include "compose.h"
#include "dates.h"
#include "slabcheck.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "layoutfile.h"
#include "journal.h"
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
    "       vorna-cli compose [--dir D] FILE.LAP [--list] [--dxf OUT.dxf] [--pdf OUT.pdf [--paper A4|A3] [--map]\n"
    "                 [--overlap MM] [--sheets LIST]]\n"
    "                 [--proof OUT.pdf|OUT.png [--customer NAME] [--order NUMBER]] [--force]\n"
    "       vorna-cli check [--dir D] FILE.LAP\n"
    "       vorna-cli approve [--dir D] FILE.LAP [--by NAME]\n"
    "       vorna-cli stock [--dir D] list\n"
    "       vorna-cli stock [--dir D] consume FILE.LAP\n"
    "       vorna-cli stock [--dir D] undo\n"
    "       vorna-cli stock [--dir D] order [--csv]\n"
    "       vorna-cli stock [--dir D] import FILE.maz\n"
    "       vorna-cli stock [--dir D] export FILE.maz\n";

struct UsageError {
    std::string message;
};

// A failure of the command's files, told in one line.
struct Failure {
    Utf8Text message;
};

// An output refused because the slab is not the one approved.
struct Changed {
    Utf8Text message;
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

// The start of a command that writes nothing and does not read the stock.
constexpr TdmVorna::Start kReadingOnly{.loadStock = false, .removeStaleSaves = false};
// The start of a command that reads the stock and writes nothing.
constexpr TdmVorna::Start kReadingStock{.loadStock = true, .removeStaleSaves = false};

// The data module and the typeface catalogue, as the program loads them at
// start-up; `start` leaves out what the command does not need.
// Kerning pairs left out as damaged are told on `err`, when given.
std::unique_ptr<TdmVorna> Load(const Arguments& a, const fs::path& defaultDir, std::vector<std::string>& typefaces,
                               std::ostream* err = nullptr, TdmVorna::Start start = {}) {
    const fs::path dir = a.Value("dir") ? Utf8Path(Utf8Text(*a.Value("dir"))) : defaultDir;
    auto dm = std::make_unique<TdmVorna>(dir, start);
    dm->ReadScaleFactors();
    typefaces = dm->LoadTypefaceCatalogue();
    if (err)
        for (const Utf8Text& text : dm->Catalogue().lstStretteScartate) *err << "vorna-cli: " << text.str() << '\n';
    return dm;
}

int Measure(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err) {
    const Arguments a = Parse(args, 1,
                              {"dir", "font", "style", "height", "spacing", "prefix", "prefix-height", "prefix-gap"},
                              {"exact"});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "TEXT is missing" : "give one TEXT (quote blanks)"};
    InscriptionRow row;
    row.font = a.Integer("font", std::nullopt);
    row.style = a.Integer("style", std::nullopt);
    row.height = a.Integer("height", std::nullopt);
    row.spacing = a.Integer("spacing", 6);
    row.text = UpperCp1252(Utf8ToCp1252(a.words[0]));
    const bool hasPrefix = a.Value("prefix").has_value();
    if (hasPrefix) {
        row.prefix = UpperCp1252(Utf8ToCp1252(*a.Value("prefix")));
        row.prefixHeight = a.Integer("prefix-height", std::nullopt);
        row.prefixGap = a.Integer("prefix-gap", 0);
    } else if (a.Value("prefix-height") || a.Value("prefix-gap")) {
        throw UsageError{"--prefix-height and --prefix-gap go with --prefix"};
    }

    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces, &err, kReadingOnly);
    auto checkIndex = [](const char* what, int32_t value, size_t count) {
        if (value < 0 || static_cast<size_t>(value) >= count)
            throw UsageError{std::string(what) + " index " + std::to_string(value) +
                             (count == 0 ? " is out of range: there is none"
                                         : " is out of range 0.." + std::to_string(count - 1))};
    };
    checkIndex("typeface", row.font, typefaces.size());
    if (dm->Catalogue().Stili(row.font).empty()) {
        // A typeface without styles (one without a slot) offers no style and
        // no height to choose: its gauge, with nothing selected, measures the
        // spacing between the characters alone.
        row.style = row.height = -1;
        if (hasPrefix) row.prefixHeight = -1;
    } else {
        checkIndex("style", row.style, dm->Catalogue().Stili(row.font).size());
        checkIndex("height", row.height, dm->Catalogue().Corpi(row.font).size());
        if (hasPrefix) checkIndex("prefix height", row.prefixHeight, dm->Catalogue().Corpi(row.font).size());
    }

    if (a.flags.count("exact"))
        out << FormatFixed(MeasureRowExact(dm->Catalogue(), row), 4) << '\n';
    else
        out << MeasureRow(dm->Catalogue(), row) << '\n';
    return kOk;
}

int Lookup(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out) {
    const Arguments a = Parse(args, 1, {"dir"}, {});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "KEY is missing" : "give one KEY"};
    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces, nullptr, kReadingOnly);
    out << Cp1252ToUtf8(dm->Lookup(Utf8ToCp1252(a.words[0]))) << '\n';
    return kOk;
}

Utf8Text Operator(const std::string& cp1252) { return Cp1252ToUtf8(cp1252); }

// A layout file as the main window takes it in: texts in capitals.
Layout ReadSlab(const TdmVorna& dm, const fs::path& file) {
    OpenedLayout opened = OpenLayoutFile(file);
    if (!opened.read) throw Failure{DisplayName(file) + ": " + opened.error};
    // A file with values no slab can have is refused whole: composing what
    // was left of it would not be the slab the file describes.
    if (opened.bounded) throw Failure{DisplayName(file) + ": " + Operator(dm.Lookup("FuoriLimiti"))};
    return std::move(opened.layout);
}

// Dates that are not calendar dates end the command before anything is
// written; a death before the birth is only told.
void RefuseImpossibleDates(const TdmVorna& dm, const Layout& layout, std::ostream& err) {
    const std::vector<DateProblem> problems = CheckLayoutDates(layout);
    Utf8Text refused;
    for (const DateProblem& p : problems) {
        if (p.kind == DateProblem::Kind::NotADate) {
            if (!refused.empty()) refused += "\n";
            refused += Operator(DateProblemText(dm.Messaggi, p));
        } else
            err << Operator(DateProblemText(dm.Messaggi, p)) << '\n';
    }
    if (!refused.empty()) throw Failure{refused};
}

Arguments ComposeArguments(const std::vector<std::string>& args) {
    return Parse(args, 1, {"dir", "dxf", "pdf", "paper", "proof", "customer", "order", "overlap", "sheets"}, {"list", "map", "force"});
}

// The name a layout file is known by in the journals.
// Characters Windows-1252 lacks are kept in a form that reads back.
std::string LayoutName(const fs::path& file) { return Utf8ToCp1252Reversible(DisplayName(file.filename()).view()); }

// A layout file composed as the preview composes it: the module's print
// records filled from it, and the slab. Information messages go to `err`.
ComposedSlab ComposeFile(TdmVorna& dm, const Layout& layout, std::ostream& err) {
    dm.Slab() = layout;
    BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    return ComposeSlab(dm.Composition(), [&](const std::string& text) { err << Cp1252ToUtf8(text) << '\n'; });
}

int Compose(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err,
            const PdfPrinter& printPdf, const ProofWriter& writeProof) {
    const Arguments a = ComposeArguments(args);
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "FILE.LAP is missing" : "give one FILE.LAP"};
    bool a3 = false;
    if (a.Value("paper")) {
        if (!a.Value("pdf")) throw UsageError{"--paper goes with --pdf"};
        const std::string paper = UpperAscii(*a.Value("paper"));
        if (paper != "A4" && paper != "A3") throw UsageError{"--paper takes A4 or A3, not \"" + *a.Value("paper") + "\""};
        a3 = paper == "A3";
    }
    if (a.flags.count("map") && !a.Value("pdf")) throw UsageError{"--map goes with --pdf"};
    SheetChoice choice;
    if (a.Value("overlap")) {
        if (!a.Value("pdf")) throw UsageError{"--overlap goes with --pdf"};
        if (!ParsePointReal(*a.Value("overlap"), choice.overlap) || !(choice.overlap >= 0) ||
            !(choice.overlap <= kMaxOverlapMM))
            throw UsageError{"--overlap takes millimetres from 0 to " + std::to_string(static_cast<int>(kMaxOverlapMM)) +
                             ", not \"" + *a.Value("overlap") + "\""};
    }
    if (a.Value("sheets")) {
        if (!a.Value("pdf")) throw UsageError{"--sheets goes with --pdf"};
        if (!ParseSheetList(*a.Value("sheets"), choice.only) || choice.only.empty())
            throw UsageError{"--sheets takes sheet numbers and ranges such as 2,5-7, not \"" + *a.Value("sheets") + "\""};
    }
    if (a.Value("pdf") && !printPdf) throw UsageError{"this build cannot print PDF files"};
    if (a.Value("proof") && !writeProof) throw UsageError{"this build cannot write proofs"};
    ProofDetails details;
    for (const auto& [name, field, most] : {std::tuple{"customer", &details.customer, kProofCustomerChars},
                                            std::tuple{"order", &details.order, kProofOrderChars}}) {
        const std::optional<std::string> value = a.Value(name);
        if (!value) continue;
        if (!a.Value("proof")) throw UsageError{std::string("--") + name + " goes with --proof"};
        if (!ProofTextFrom(Utf8Text(*value), *field))
            throw UsageError{std::string("--") + name + " holds characters the proof cannot print"};
        if (field->size() > most)
            throw UsageError{std::string("--") + name + " takes at most " + std::to_string(most) + " characters"};
    }

    std::vector<std::string> typefaces;
    // A list and a drawing for the cutting machine need no stock; the
    // template and the proof start as the program does.
    const bool draws = a.Value("pdf") || a.Value("proof");
    const auto dm = Load(a, defaultDir, typefaces, &err, draws ? TdmVorna::Start{} : kReadingOnly);
    const fs::path layoutFile = Utf8Path(Utf8Text(a.words[0]));
    const Layout layout = ReadSlab(*dm, layoutFile);
    RefuseImpossibleDates(*dm, layout, err);
    const ComposedSlab slab = ComposeFile(*dm, layout, err);
    const std::string code = SlabCode(slab);
    // With --force the approvals are not needed: a server out of reach does not stop the output.
    ApprovalState approval;
    try {
        approval = dm->CheckApproval(LayoutName(layoutFile), code);
    } catch (const IoError&) {
        if ((a.Value("dxf") || a.Value("pdf")) && !a.flags.count("force")) throw;
    }

    // The outlines are read once: for the check before the drawing and for the drawing.
    PieceFiles files(dm->ProgramDirectory());
    if (a.Value("dxf") || a.Value("pdf")) {
        // A slab changed since its approval reaches neither the template nor
        // the cutting machine unless the operator says so.
        if (approval.approved && !approval.matches && !a.flags.count("force"))
            throw Changed{Operator(FillIn(dm->Lookup("LastraCambiata"), {approval.last.code, code}) + " " +
                                   dm->Lookup("ScriviConForce"))};
        // Every missing outline is named at once, and nothing is written.
        ComposedSlab check = slab;
        const std::vector<std::string> missing = LeaveOutMissingOutlines(check, files);
        if (!missing.empty()) {
            Utf8Text text = Operator(dm->Lookup("SagomeMancanti"));
            for (const std::string& m : missing) text += "\n  " + DisplayName(dm->Locate(m));
            throw Failure{text};
        }
    }

    if (a.flags.count("list")) {
        for (const TRecStampa& e : slab.PrintList())
            out << Cp1252ToUtf8(ReplaceAll(e.sFileSagoma, "\\", "/")) << '\t' << FormatFixed(e.dX, 4) << '\t'
                << FormatFixed(e.dY, 4) << '\t' << FormatFixed(e.dLarghezza, 4) << '\t' << FormatFixed(e.dAltezza, 4)
                << '\n';
    }
    // The template goes first: a print job that is refused (too many
    // sheets) leaves no file at all behind.
    if (a.Value("pdf"))
        printPdf(dm->Messaggi, slab, dm->Scale(), dm->ProgramDirectory(), Utf8Path(Utf8Text(*a.Value("pdf"))), a3,
                 a.flags.count("map") > 0, choice, [&](const Utf8Text& text) { err << text << '\n'; });
    if (a.Value("proof")) {
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        const std::string date = FormatDate(dm->Messaggi, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        SetProofApproval(
            dm->Messaggi, slab,
            [&](const std::string& code) { return dm->CheckApproval(LayoutName(layoutFile), code); }, details);
        writeProof(dm->ProgramDirectory(),
                   LayoutProof(dm->Messaggi, dm->Config(), dm->Slab(), ProofPieces(slab), date, details),
                   Utf8Path(Utf8Text(*a.Value("proof"))));
    }
    if (a.Value("dxf")) WriteDxfFile(slab, Utf8Path(Utf8Text(*a.Value("dxf"))), files.Outlines());
    return kOk;
}

int Check(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out) {
    const Arguments a = Parse(args, 1, {"dir"}, {});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "FILE.LAP is missing" : "give one FILE.LAP"};
    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces, nullptr, kReadingStock);
    PieceFiles files(dm->ProgramDirectory());
    std::vector<std::string> lines = CheckSlab(dm->Catalogue(), dm->Config(), dm->Messaggi, dm->Stock(),
                                               ReadSlab(*dm, Utf8Path(Utf8Text(a.words[0]))), files)
                                         .Lines(dm->Messaggi, dm->ProgramDirectory(), dm->Stock().Table());
    // Damaged kerning pairs would have changed the rows' widths.
    for (const Utf8Text& text : dm->Catalogue().lstStretteScartate) lines.push_back(Utf8ToCp1252(text));
    if (lines.empty()) {
        out << Operator(dm->Lookup("ScortaOK")) << '\n';
        return kOk;
    }
    for (const std::string& line : lines) out << Operator(line) << '\n';
    return kProblems;
}

// The stock table, as the stock window shows it: the minimum row first.
void StockList(const TdmVorna& dm, std::ostream& out) {
    std::string header = dm.stockCaptions[0] + "\t" + dm.stockCaptions[1] + "\t" + dm.stockCaptions[2];
    for (int k = 0; k < kStockCounters; ++k) header += "\t" + dm.stockCaptions[static_cast<size_t>(3 + k)];
    out << Operator(header) << '\n';
    // Written a block at a time: a stock may hold a hundred thousand rows.
    std::string block;
    CountText digits;
    auto write = [&](const StockRow& r) {
        AppendCp1252AsUtf8(block, r.sFont);
        block += '\t';
        AppendCp1252AsUtf8(block, r.sStile);
        block += '\t';
        AppendCp1252AsUtf8(block, r.sCorpo);
        char counts[kStockCounters * 12 + CountText::kPutRoom];
        char* end = counts;
        for (const auto& c : r.counters) {
            *end++ = '\t';
            if (c) end = digits.Put(*c, end);
        }
        *end++ = '\n';
        block.append(counts, end);
        if (block.size() >= 65536) out << block, block.clear();
    };
    for (const StockRow& r : dm.Stock().Table().Rows())
        if (IsMinimumRow(r)) write(r);
    for (const StockRow& r : dm.Stock().Table().Rows())
        if (!IsMinimumRow(r)) write(r);
    out << block;
}

// Takes the slab's pieces from the stock as the print does, and saves it:
// the taking goes onto the stock as it is when it is saved, so another
// copy's save in between is kept as well.
void StockConsume(TdmVorna& dm, const std::string& fileArg, std::ostream& out, std::ostream& err) {
    const fs::path file = Utf8Path(Utf8Text(fileArg));
    const Layout layout = ReadSlab(dm, file);
    dm.sFileLayout = LayoutName(file);  // names the slab in the journal
    RefuseImpossibleDates(dm, layout, err);
    const ComposedSlab slab = ComposeFile(dm, layout, err);
    const StockNeeds needs = ComputeStockNeeds(dm.Catalogue(), dm.Stock(), slab);
    for (const StockRowMissing& m : needs.missing)
        err << Operator(StockRowMissingText(dm.Messaggi, dm.Slab().iTipoLastra, m)) << '\n';
    std::vector<std::string> lines;
    for (const StockNeed& n : needs.rows) {
        const StockRow& r = dm.Stock().Table().Row(n.row);
        std::string line = r.sFont + " " + r.sStile + " " + r.sCorpo + ":";
        for (int k = 0; k < kStockCounters; ++k)
            if (n.count[static_cast<size_t>(k)] > 0)
                line += " " + std::string(1, StockCounterChars()[static_cast<size_t>(k)]) + " " +
                        std::to_string(n.count[static_cast<size_t>(k)]);
        lines.push_back(line);
    }
    dm.ConsumeStock(slab, {});
    const fs::path copy = dm.Stock().Save();
    for (const std::string& line : lines) out << Operator(line) << '\n';
    if (!copy.empty()) out << Operator(dm.Lookup("ScortaCopia")) << ' ' << DisplayName(copy.filename()) << '\n';
}

// Puts back the pieces of the last taking, as the stock window's "Rimetti"
// does, and saves the stock with the journal.
int StockUndo(TdmVorna& dm, std::ostream& out, std::ostream& err) {
    const std::vector<StockMovement> taking = dm.Stock().LastTaking();
    if (taking.empty()) {
        err << Operator(dm.Lookup("NienteDaRimettere")) << '\n';
        return kFailed;
    }
    std::vector<StockMovement> notPutBack;
    dm.Stock().UndoLastTaking(&notPutBack);
    dm.Stock().Save();
    // What reached the stock: nothing when another copy put the same taking
    // back meanwhile.
    std::vector<StockMovement> undone;
    for (const StockMovement& m : dm.Stock().SavedMovements())
        if (m.kind == MovementKind::Undone && m.change) undone.push_back(m);
    out << taking.front().time << "  " << Cp1252ReversibleToUtf8(taking.front().layout) << '\n';
    // Row by row: "Romano Classico 5: A +2 B +1".
    auto byRow = [&](const std::vector<StockMovement>& movements, int64_t sign, std::ostream& to) {
        std::string row, line;
        for (const StockMovement& m : movements) {
            const std::string name = m.sFont + " " + m.sStile + " " + m.sCorpo;
            if (name != row) {
                if (!line.empty()) to << Operator(line) << '\n';
                line = name + ":", row = name;
            }
            line += " " + m.character + " +" + std::to_string(sign * m.change.value_or(0));
        }
        if (!line.empty()) to << Operator(line) << '\n';
    };
    byRow(undone, 1, out);
    if (undone.empty()) {
        err << Operator(dm.Lookup("RimessiNessuno")) << '\n';
    } else if (!notPutBack.empty()) {
        err << Operator(dm.Lookup("NonRimessi")) << '\n';
        byRow(notPutBack, -1, err);
    }
    return kOk;
}

// The order list: one line per row and character below its minimum, with
// the captions of the order report; tab-separated, or CSV.
void StockOrder(const TdmVorna& dm, bool csv, std::ostream& out) {
    std::vector<std::string> header;
    for (const char* key : {"Car", "Stile", "Corpo", "MovCarattere", "Quantita", "QtaMin", "DaOrdinare"})
        header.push_back(dm.Lookup(key));
    auto write = [&](const std::vector<std::string>& fields) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? (csv ? "," : "\t") : "") + (csv ? CsvField(fields[i]) : fields[i]);
        out << Operator(line) << '\n';
    };
    write(header);
    for (const OrderLine& l : dm.Stock().OrderList(dm.Config().OrderReserve()))
        write({l.sFont, l.sStile, l.sCorpo, std::string(1, l.character), std::to_string(l.count),
               std::to_string(l.minimum), std::to_string(l.toOrder)});
}

// Records that the family approved the slab of a layout file as it is now.
int Approve(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err) {
    const Arguments a = Parse(args, 1, {"dir", "by"}, {});
    if (a.words.size() != 1) throw UsageError{a.words.empty() ? "FILE.LAP is missing" : "give one FILE.LAP"};
    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces);
    const fs::path file = Utf8Path(Utf8Text(a.words[0]));
    const Layout layout = ReadSlab(*dm, file);
    RefuseImpossibleDates(*dm, layout, err);
    const ComposedSlab slab = ComposeFile(*dm, layout, err);
    Approval approval;
    approval.time = JournalTime(std::time(nullptr));
    approval.layout = LayoutName(file);
    approval.code = SlabCode(slab);
    approval.by = Utf8ToCp1252(a.Value("by").value_or(""));
    dm->RecordApproval(approval);
    out << Operator(FillIn(dm->Lookup("Approvata"), {approval.code})) << '\n';
    return kOk;
}

// Fills the store (the server, or the stock file) from a stock file: its
// counts and minimums, and the journal beside it when there is one. What
// the store held is replaced. The approvals beside the file are added to
// the store's.
void StockImport(TdmVorna& dm, const std::string& fileArg, std::ostream& out) {
    const fs::path file = Utf8Path(Utf8Text(fileArg));
    std::string content;
    Utf8Text error;
    if (!ReadWholeFile(file, content, &error)) throw Failure{error};
    StockTable table;
    std::vector<SkippedStockLine> skipped;
    ParseStockFile(content, "QtaMin", table, &skipped);
    if (!skipped.empty())
        throw Failure{DisplayName(file) + ": line " + Utf8Text::Number(skipped.front().line) +
                      " holds no stock row: nothing was imported"};
    const fs::path journalFile = JournalFileFor(file);
    const std::vector<StockMovement> journal =
        fs::absolute(journalFile) == fs::absolute(dm.JournalFile()) ? std::vector<StockMovement>{} : ReadJournal(journalFile);
    const fs::path approvalsFile = ApprovalsFileFor(file);
    const std::vector<Approval> approvals = fs::absolute(approvalsFile) == fs::absolute(ApprovalsFileFor(dm.StockFile()))
                                                ? std::vector<Approval>{}
                                                : ReadApprovals(approvalsFile);
    const auto store = dm.OpenStockStore();
    store->Change([&](const StockState&, StockStore&) {
        StockWrite write;
        write.write = true;
        write.content = content;
        write.movements = journal;
        return write;
    });
    for (const Approval& approval : approvals) store->RecordApproval(approval);
    out << table.Size() << " rows, " << journal.size() << " movements";
    if (!approvals.empty()) out << ", " << approvals.size() << " approvals";
    out << '\n';
}

// Writes the store's stock as a stock file.
void StockExport(TdmVorna& dm, const std::string& fileArg, std::ostream& out) {
    const StockState state = dm.OpenStockStore()->Read();
    if (!state.exists) throw Failure{Utf8Text("there is no stock to export")};
    WriteFileAtomically(Utf8Path(Utf8Text(fileArg)), state.content);
    out << DisplayName(Utf8Path(Utf8Text(fileArg))) << '\n';
}

int Stock(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err) {
    const Arguments a = Parse(args, 1, {"dir"}, {"csv"});
    if (a.words.empty()) throw UsageError{"stock needs a command: list, consume, undo, order, import or export"};
    const std::string& command = a.words[0];
    if (command == "consume") {
        if (a.words.size() != 2) throw UsageError{a.words.size() < 2 ? "FILE.LAP is missing" : "give one FILE.LAP"};
    } else if (command == "import" || command == "export") {
        if (a.words.size() != 2) throw UsageError{a.words.size() < 2 ? "FILE.maz is missing" : "give one FILE.maz"};
    } else if (command == "list" || command == "undo" || command == "order") {
        if (a.words.size() != 1) throw UsageError{"stock " + command + " takes no more words"};
    } else {
        throw UsageError{"unknown stock command \"" + command + "\""};
    }
    if (a.flags.count("csv") && command != "order") throw UsageError{"--csv is for stock order"};
    std::vector<std::string> typefaces;
    const auto dm = Load(a, defaultDir, typefaces);
    if (command == "list") StockList(*dm, out);
    if (command == "consume") StockConsume(*dm, a.words[1], out, err);
    if (command == "undo") return StockUndo(*dm, out, err);
    if (command == "order") StockOrder(*dm, a.flags.count("csv") > 0, out);
    if (command == "import") StockImport(*dm, a.words[1], out);
    if (command == "export") StockExport(*dm, a.words[1], out);
    return kOk;
}

}  // namespace

bool Draws(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "compose") return false;
    try {
        const Arguments a = ComposeArguments(args);
        return a.Value("pdf") || a.Value("proof");
    } catch (const UsageError&) {
        return false;  // refused before anything is drawn
    }
}

int Run(const std::vector<std::string>& args, const fs::path& defaultDir, std::ostream& out, std::ostream& err,
        const PdfPrinter& printPdf, const ProofWriter& writeProof) {
    try {
        if (args.empty()) throw UsageError{"no command given"};
        if (args[0] == "measure") return Measure(args, defaultDir, out, err);
        if (args[0] == "lookup") return Lookup(args, defaultDir, out);
        if (args[0] == "compose") return Compose(args, defaultDir, out, err, printPdf, writeProof);
        if (args[0] == "check") return Check(args, defaultDir, out);
        if (args[0] == "approve") return Approve(args, defaultDir, out, err);
        if (args[0] == "stock") return Stock(args, defaultDir, out, err);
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
    } catch (const Changed& e) {
        err << "vorna-cli: " << e.message << '\n';
        return kChanged;
    } catch (const FatalError& e) {
        err << e.what() << '\n';
        return kFailed;
    } catch (const IoError& e) {
        err << "vorna-cli: " << ErrorText(e).str() << '\n';
        return kFailed;
    } catch (const std::exception& e) {
        err << "vorna-cli: " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace vorna::cli

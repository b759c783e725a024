/*
 * Implements the test helpers. TempDir makes a unique directory with mkdtemp and removes it
 * recursively, first giving the owner full rights back on the top directory. ProgramDir writes its
 * ini and language file into its own TempDir. LocaleScope and DiskFullAfter save process-wide
 * settings in their constructors and put them back in their destructors. SlabOf and SetCountAsRead
 * build a slab or change a stock count for tests.
 */
#include "fixture.h"

#include "datamodule.h"

#include <signal.h>
#include <sys/resource.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorna::test {

TempDir::TempDir() {
    std::string templ = (fs::temp_directory_path() / "vorna-test-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so the string's buffer then holds the
    // created name.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec rather than exceptions, so the destructor never throws, even when removal
    // fails.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields an empty string rather than an error.
    ss << in.rdbuf();
    return ss.str();
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::vector<std::string> ProgramDir::DefaultIni() {
    return {"[Vorna]",         "dbMessaggi=VORNA.ITA",     "Personalizzazione=0", "[Font]",
            "NFont=2",         "TipoFont1=Romano",         "TipoFont2=Mirage",    "[TipoFont1]",
            "NStili=2",        "Stile1=Classico",          "FontStile1=Serif",    "DirStile1=Romano\\Classico\\",
            "Stile2=Lapidario", "FontStile2=Serif",        "DirStile2=Romano\\Lapidario\\", "[TipoFont2]",
            "NStili=1",        "Stile1=Bastone",           "FontStile1=Sans",     "DirStile1=Mirage\\Bastone\\"};
}

std::vector<MessageEntry> ProgramDir::DefaultMessages() {
    return {{"Font", "Carattere"}, {"Stile", "Stile"}, {"Corpo", "Corpo"}, {"Car", "Carattere"},
            {"QtaMin", "Qtà minima"}, {"NOMAG", "Nessuna scorta per questo carattere"}, {"Vuoto", ""}};
}

ProgramDir::ProgramDir(const std::vector<std::string>& iniLines, const std::vector<MessageEntry>& messages) {
    WriteFile(dir / "Vorna.ini", CrLf(iniLines));
    WriteLanguageFile(dir / "VORNA.ITA", messages);
}

LocaleScope::LocaleScope(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // setlocale returns storage that the next call may overwrite, so the name is copied into a
    // string before switching.
    previous_ = current ? current : "C";
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
}

LocaleScope::~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }

DiskFullAfter::DiskFullAfter(unsigned long bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    oldCurrent_ = limit.rlim_cur;
    // Ignoring SIGXFSZ first is what turns the signal that would end the process into an EFBIG
    // error; the previous handler is kept to put back.
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, which a process may raise again, so the destructor can restore
    // it.
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

DiskFullAfter::~DiskFullAfter() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldCurrent_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, oldSignal_);
}

ComposedSlab SlabOf(const TdmVorna& dm, const std::vector<Run>& runs) {
    ComposedSlab slab;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const auto& heights = dm.Catalogue().CorpiOrSecond(run.font);
        for (unsigned char c : run.text) {
            PlacedPiece piece;
            piece.character = c;
            piece.font = run.font, piece.style = run.style, piece.heightIndex = run.height;
            // A height index outside the typeface's heights leaves heightName empty instead of
            // reading past the list.
            if (run.height >= 0 && static_cast<size_t>(run.height) < heights.size())
                piece.heightName = heights[static_cast<size_t>(run.height)].sCorpo;
            // Run i becomes line i of the slab.
            piece.place = {SlabPlace::Part::Line, i};
            slab.pieces.push_back(piece);
        }
    }
    return slab;
}

void SetCountAsRead(StockBook& stock, size_t row, int counter, std::optional<int32_t> count) {
    StockBook::Snapshot s = stock.Keep();
    // counter indexes the row's counters directly, so it must be in range for that row.
    s.table.Row(row).counters[static_cast<size_t>(counter)] = count;
    stock.Restore(std::move(s));
}

}  // namespace vorna::test

// Writes that fail part of the way: a disk that fills up in the middle of a
// file, and a directory the program may not write into. Each of the
// operator's files must stay exactly as it was, with no leftovers beside
// it, and the error must name the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>

#include "catalogue.h"
#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "fixture.h"
#include "inifile.h"
#include "layoutfile.h"
#include "stock.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::DiskFullAfter;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// Runs `write` in a child process without the right to write into
// directories that are not its own (root's children drop to "nobody");
// true when it raised IoError naming `file`.
// With `fault`, the error must also say that reason.
bool FailsInReadOnlyDirectory(const fs::path& file, const std::function<void()>& write,
                              std::optional<IoFault> fault = std::nullopt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        int code = 1;
        try {
            write();
        } catch (const IoError& e) {
            code = std::string(e.what()).find(file.filename().string()) != std::string::npos ? 0 : 2;
            if (fault && e.Fault() != *fault) code = 5;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything in `dir`, name and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
    return files;
}

// One file of the operator's and the program's way of writing it anew.
struct Writer {
    const char* name;
    std::string file;  // in the program directory
    std::function<void(const ProgramDir&)> prepare;  // lays the old file and what the write reads
    std::function<void(const ProgramDir&)> write;    // writes a new content, larger than the old one
};

std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

std::vector<Writer> Writers() {
    return {
        {"stock", "Scorta.maz",
         [](const ProgramDir& p) { WriteFile(p.Path() / "Scorta.maz", CrLf({"Romano|Classico|5" + Repeat("|3", 42)})); },
         [](const ProgramDir& p) {
             StockTable table;
             LoadStockFile(p.Path() / "Scorta.maz", "Minimi", table);
             for (int i = 0; i < 200; ++i) {
                 StockRow row;
                 row.sFont = "Romano";
                 row.sStile = "Classico";
                 row.sCorpo = std::to_string(i);
                 table.Append(row);
             }
             SaveStockFile(p.Path() / "Scorta.maz", table);
         }},
        {"layout", "Rossi.LAP", [](const ProgramDir& p) { WriteFile(p.Path() / "Rossi.LAP", "old layout\r\n"); },
         [](const ProgramDir& p) {
             Layout layout;
             layout.iTipoLastra = 3;
             for (int n = 0; n < 5; ++n) {
                 InscriptionRow line;
                 line.text = Repeat("ROSSI MARIO ", 8);
                 line.prefix = "DI";
                 layout.lines.push_back(line);
             }
             WriteLayoutFile(p.Path() / "Rossi.LAP", layout);
         }},
        {"defaults", "DEFAULT.SET", [](const ProgramDir& p) { WriteFile(p.Path() / "DEFAULT.SET", "1\r\n"); },
         [](const ProgramDir& p) {
             TRecDefault defaults;
             defaults.iAltezza = 1200, defaults.iLarghezza = 2000, defaults.iBSup = 150, defaults.iBInf = 150;
             SaveDefaults(p.Path() / "DEFAULT.SET", defaults);
         }},
        {"kerning pairs", "Romano/Classico/STRETTE.VRN",
         [](const ProgramDir& p) { WriteFile(p.Path() / "Romano/Classico/STRETTE.VRN", std::string(16, 'A')); },
         [](const ProgramDir& p) {
             std::vector<TRecStrette> pairs(100);
             for (auto& pair : pairs) pair.sCoppia = "AV", pair.dAvvicinamento = 2.5;
             SaveKerningFile(p.Path() / "Romano/Classico/STRETTE.VRN", pairs);
         }},
        {"configuration", "Vorna.ini", [](const ProgramDir&) {},  // the fixture's own
         [](const ProgramDir& p) {
             IniFile ini(p.Path() / "Vorna.ini");
             ini.WriteString("Vorna", "Note", Repeat("a long value ", 400));
         }},
        {"DXF drawing", "old.dxf", [](const ProgramDir& p) { WriteFile(p.Path() / "old.dxf", "previous drawing"); },
         [](const ProgramDir& p) {
             TdmVorna dm(p.Path());
             dm.Slab().iLarghezza = 600;
             dm.Slab().iAltezza = 400;
             ComposedSlab slab;
             slab.settings.iLarghezza = 600;
             slab.settings.iAltezza = 400;
             WriteDxfFile(dm.ProgramDirectory(), slab, p.Path() / "old.dxf");
         }},
    };
}

TEST(WriteFaults, ADiskThatFillsUpHalfwayLeavesEveryFileAsItWas) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        ProgramDir p;
        fs::create_directories(p.Path() / "Romano/Classico");
        w.prepare(p);
        const auto before = Snapshot(p.Path());
        ASSERT_TRUE(before.count(w.file)) << w.file;
        {
            // Room for part of the new file, however small the old one is.
            DiskFullAfter full(20);
            ASSERT_TRUE(full.Ok());
            try {
                w.write(p);
                ADD_FAILURE() << "the write must fail";
            } catch (const IoError& e) {
                EXPECT_NE(std::string(e.what()).find(fs::path(w.file).filename().string()), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(ReadFile(p.Path() / w.file), before.at(w.file));
        EXPECT_TRUE(Snapshot(p.Path()) == before) << "a file was changed, added or removed";

        // With room again the same write goes through.
        w.write(p);
        EXPECT_NE(ReadFile(p.Path() / w.file), before.at(w.file));
    }
}

TEST(WriteFaults, ADirectoryThatCannotBeWrittenLeavesEveryFileAsItWas) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        ProgramDir p;
        fs::create_directories(p.Path() / "Romano/Classico");
        w.prepare(p);
        // Readable by everyone and writable by nobody but root, who owns the
        // directories and writes as "nobody"; another user writes as itself
        // into directories without the write bit.
        auto setModes = [&](mode_t directories) {
            ::chmod(p.Path().c_str(), directories);
            for (const auto& entry : fs::recursive_directory_iterator(p.Path()))
                ::chmod(entry.path().c_str(), entry.is_directory() ? directories : 0644);
        };
        setModes(::geteuid() == 0 ? 0755 : 0555);
        const auto before = Snapshot(p.Path());
        EXPECT_TRUE(FailsInReadOnlyDirectory(p.Path() / w.file, [&] { w.write(p); }));
        EXPECT_TRUE(Snapshot(p.Path()) == before) << "a file was changed, added or removed";
        setModes(0755);  // the temporary directory can be removed again
    }
}

TEST(WriteFaults, AReadOnlyFileIsRefusedAndKeptByEveryWriter) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        ProgramDir p;
        fs::create_directories(p.Path() / "Romano/Classico");
        w.prepare(p);
        const fs::path file = p.Path() / w.file;
        ::chmod(file.c_str(), 0444);
        const auto before = Snapshot(p.Path());
        // Read-only for everyone: refused even for the administrator.
        try {
            w.write(p);
            ADD_FAILURE() << "a read-only file must not be replaced";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
            EXPECT_EQ(e.Fault(), IoFault::ReadOnlyFile);
        }
        EXPECT_TRUE(Snapshot(p.Path()) == before) << "a file was changed, added or removed";

        // Writable by its owner only, in a folder everyone may write: another
        // user may not replace it.
        ::chmod(file.c_str(), 0644);
        for (const auto& entry : fs::recursive_directory_iterator(p.Path()))
            if (entry.is_directory()) ::chmod(entry.path().c_str(), 0777);
        ::chmod(p.Path().c_str(), 0777);
        if (::geteuid() == 0) {
            const auto owned = Snapshot(p.Path());
            EXPECT_TRUE(FailsInReadOnlyDirectory(file, [&] { w.write(p); }, IoFault::ReadOnlyFile));
            EXPECT_TRUE(Snapshot(p.Path()) == owned) << "a file was changed, added or removed";
        }
        ::chmod(p.Path().c_str(), 0755);
    }
}

}  // namespace
}  // namespace vorna

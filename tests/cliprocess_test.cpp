// vorna-cli as a process: the commands that draw nothing run without any Qt
// library mapped, and the ones that draw are handed to vorna-cli-draw beside
// it with the same arguments, output and exit status.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "commands.h"
#include "fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ReadFile;
using test::TempDir;

const fs::path kProgram = VORNA_DEMO_PROGRAM_DIR;

struct Process {
    int status = -1;
    std::string out, err;
    std::string libraries;  // the dynamic loader's account of the libraries it loaded (LD_DEBUG=libs)
};

// Runs `exe` with `args`, its output caught in files of `work`.
Process Start(const fs::path& exe, const std::vector<std::string>& args, const fs::path& work) {
    std::vector<std::string> argv{exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env{"LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + (work / "ld").string()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_DEBUG", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out = work / "out", err = work / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Process p;
    if (started != 0) return p;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) p.status = WEXITSTATUS(status);
    p.out = ReadFile(out), p.err = ReadFile(err);
    // One file per process id: vorna-cli and the vorna-cli-draw it becomes share one.
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().filename().string().rfind("ld.", 0) == 0) {
            p.libraries += ReadFile(entry.path());
            fs::remove(entry.path());
        }
    return p;
}

bool LoadsQt(const Process& p) { return p.libraries.find("libQt6") != std::string::npos; }

// The demo program directory for the commands that save the stock: its
// files copied, its style folders linked.
void CopyProgram(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(kProgram)) {
        if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), to / entry.path().filename());
        else if (entry.path().filename().string().rfind("vorna", 0) != 0)
            fs::copy_file(entry.path(), to / entry.path().filename());
    }
}

TEST(CliProcess, CommandsThatDrawNothingLoadNoQtAndAnswerAsTheCommandsDo) {
    TempDir work;
    const fs::path dir = work / "program";
    CopyProgram(dir);
    const std::string slab = (dir / "Rossi.LAP").string();
    struct Case {
        std::vector<std::string> args;
        bool sameOutput;  // false where the output holds the time of the command
    };
    const Case cases[] = {
        {{"lookup", "Stampa"}, true},
        {{"measure", "--font", "0", "--style", "0", "--height", "5", "--spacing", "4", "ROSSI MARIO"}, true},
        {{"measure", "--exact", "--font", "0", "--style", "0", "--height", "2", "--prefix", "DI", "--prefix-height",
          "1", "ANNI"},
         true},
        {{"compose", slab, "--list", "--dxf", (work / "slab.dxf").string()}, true},
        {{"check", slab}, true},
        {{"stock", "list"}, true},
        {{"stock", "order"}, true},
        {{"stock", "order", "--csv"}, true},
        {{"stock", "consume", slab}, true},
        {{"stock", "undo"}, false},
        {{"--help"}, true},
        {{"compose", slab, "--paper", "A3"}, true},  // refused: --paper goes with --pdf
        {{"compose", "--", "--pdf"}, true},  // "--pdf" is the layout file's name here
        {{"frobnicate"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args.size() > 1 || args[0] == "stock") args.insert(args.begin() + 1, {"--dir", dir.string()});
        const std::string name = c.args[0] + " " + c.args.back();
        const Process p = Start(kProgram / "vorna-cli", args, work.Path());
        EXPECT_FALSE(LoadsQt(p)) << name;
        EXPECT_NE(p.libraries.find("libc.so"), std::string::npos) << name << ": the loader told nothing";
        if (!c.sameOutput) {
            EXPECT_EQ(p.status, cli::kOk) << name << p.err;
            continue;
        }
        // The same command once more in this test's process: a second
        // taking from the stock answers as the first.
        std::ostringstream out, err;
        EXPECT_EQ(p.status, cli::Run(args, kProgram, out, err)) << name;
        EXPECT_EQ(p.out, out.str()) << name;
        EXPECT_EQ(p.err, err.str()) << name;
    }
    // Without --dir the program directory is the executable's.
    const Process p = Start(kProgram / "vorna-cli", {"lookup", "Stampa"}, work.Path());
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"lookup", "Stampa"}, kProgram, out, err), cli::kOk);
    EXPECT_EQ(p.status, cli::kOk);
    EXPECT_EQ(p.out, out.str());
}

TEST(CliProcess, CommandsThatDrawAreHandedToVornaCliDraw) {
    TempDir work;
    const std::string slab = (kProgram / "Rossi.LAP").string();
    const std::vector<std::vector<std::string>> cases = {
        {"compose", slab, "--list", "--pdf", (work / "slab.pdf").string(), "--paper", "A3"},
        {"compose", slab, "--proof", (work / "proof.png").string()},
        {"compose", slab, "--pdf", (work / "slab.pdf").string(), "--paper", "A5"},  // refused by vorna-cli-draw
        {"compose", (work / "none.LAP").string(), "--pdf", (work / "none.pdf").string()},
    };
    for (const auto& args : cases) {
        const std::string name = args.back();
        const Process handed = Start(kProgram / "vorna-cli", args, work.Path());
        const Process direct = Start(kProgram / "vorna-cli-draw", args, work.Path());
        EXPECT_TRUE(LoadsQt(handed)) << name;
        EXPECT_EQ(handed.status, direct.status) << name;
        EXPECT_EQ(handed.out, direct.out) << name;
        EXPECT_EQ(handed.err, direct.err) << name;
    }
    EXPECT_EQ(ReadFile(work / "slab.pdf").rfind("%PDF", 0), 0u);
    EXPECT_EQ(ReadFile(work / "proof.png").rfind("\x89PNG", 0), 0u);
    EXPECT_FALSE(fs::exists(work / "none.pdf"));
}

TEST(CliProcess, OnAFullDiskEveryOutputFailsInTheOperatorsLanguageAndKeepsTheOldFile) {
    TempDir work;
    const std::string slab = (kProgram / "Rossi.LAP").string();
    for (const char* name : {"proof.pdf", "proof.png", "slab.pdf", "slab.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path file = work / name;
        test::WriteFile(file, "the good one");
        const std::string option = std::string(name).rfind("proof", 0) == 0 ? "--proof"
                                   : fs::path(name).extension() == ".pdf" ? "--pdf"
                                                                          : "--dxf";
        // Every write of the command past 4 KB fails as on a full disk.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit full = before;
        full.rlim_cur = 4096;
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &full);
        const Process p = Start(kProgram / "vorna-cli", {"compose", slab, option, file.string()}, work.Path());
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(p.status, cli::kFailed) << p.err;
        // The demo program speaks Italian: the reason too.
        EXPECT_EQ(p.err, "vorna-cli: Impossibile scrivere " + file.string() + ": il disco è pieno\n");
        EXPECT_EQ(ReadFile(file), "the good one");
    }
}

TEST(CliProcess, WithoutVornaCliDrawADrawingCommandFailsSayingSo) {
    TempDir work;
    const fs::path alone = work / "alone";
    fs::create_directories(alone);
    fs::copy_file(kProgram / "vorna-cli", alone / "vorna-cli");
    const std::string slab = (kProgram / "Rossi.LAP").string();

    const Process p = Start(alone / "vorna-cli", {"compose", "--dir", kProgram.string(), slab, "--pdf",
                                                  (work / "slab.pdf").string()}, work.Path());
    EXPECT_EQ(p.status, cli::kFailed);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "vorna-cli: cannot start " + (alone / "vorna-cli-draw").string() +
                         ", which draws PDF files and proofs: No such file or directory\n");
    EXPECT_FALSE(fs::exists(work / "slab.pdf"));
    // The other commands do not need it.
    EXPECT_EQ(Start(alone / "vorna-cli", {"compose", "--dir", kProgram.string(), slab, "--list"}, work.Path()).status,
              cli::kOk);
}

}  // namespace
}  // namespace vorna

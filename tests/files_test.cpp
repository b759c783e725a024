/*
 * Checks the file helpers against a real temporary directory. ResolvePath must match names on disk
 * case-insensitively across both separators, WriteFileAtomically and the
 * CreateTemporaryBeside/ReplaceWithTemporary pair must replace a file whole or not at all, and
 * RemoveStaleTemporaryFiles must clear only the temporaries of processes that are gone;
 * DatedCopyName, ErrorText and ReadWholeFile are covered too. The atomic-write tests share one
 * rule: after any outcome the directory lists exactly the operator's files, checked with Entries
 * or an entry count. Several tests fork children, change permission bits or follow symlinks, so
 * they rely on POSIX behaviour.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files.h"
#include "fixture.h"
#include "messages.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Backslashes and slashes both separate parts of the written name, and every part that exists
// takes the spelling found on disk, whatever its letter case.
TEST(ResolvePath, FindsFilesWhoseNamesDifferOnlyInLetterCase) {
    TempDir t;
    WriteFile(t / "default.set", "1");
    WriteFile(t / "Romano/classico/strette.vrn", "2");
    WriteFile(t / "Romano/classico/2.5/65.STA", "3");
    WriteFile(t / "vorna.ita", "4");
    WriteFile(t / "\xC3\xB2pera/x", "5");  // "òpera", UTF-8 on disk

    EXPECT_EQ(ResolvePath(t.Path(), "DEFAULT.SET"), t / "default.set");
    EXPECT_EQ(ResolvePath(t.Path(), "ROMANO\\Classico\\STRETTE.VRN"), t / "Romano/classico/strette.vrn");
    EXPECT_EQ(ResolvePath(t.Path(), "Romano/Classico/2.5\\65.sta"), t / "Romano/classico/2.5/65.STA");
    EXPECT_EQ(ResolvePath(t.Path(), "VORNA.ITA"), t / "vorna.ita");
    EXPECT_EQ(ResolvePath(t.Path(), "\xD2PERA\\X"), t / "\xC3\xB2pera/x");  // "ÒPERA" in Windows-1252
}

// Parts that exist take the disk's spelling; the first missing part and all after it keep the
// written one, and an empty name yields the base directory itself.
TEST(ResolvePath, KeepsTheWrittenNameOfWhatDoesNotExist) {
    TempDir t;
    fs::create_directories(t / "Romano");
    EXPECT_EQ(ResolvePath(t.Path(), "romano\\Nuovo\\STRETTE.VRN"), t / "Romano/Nuovo/STRETTE.VRN");
    EXPECT_EQ(ResolvePath(t.Path(), "Scorta.maz"), t / "Scorta.maz");
    EXPECT_EQ(ResolvePath(t.Path(), ""), t.Path());
}

TEST(WriteFileAtomically, ReplacesTheFileWhole) {
    TempDir t;
    WriteFile(t / "Scorta.maz", "old content that is longer");
    WriteFileAtomically(t / "Scorta.maz", "new");
    EXPECT_EQ(ReadFile(t / "Scorta.maz"), "new");
    // A single entry shows that no temporary is left beside the replaced file.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    TempDir t;
    // A directory in the way cannot be replaced by a file, even by root.
    WriteFile(t / "blocked/inside", "keep");
    // The target is a directory, so replacing it must throw and leave both its content and the
    // directory's single entry untouched.
    EXPECT_THROW(WriteFileAtomically(t / "blocked", "new"), IoError);
    EXPECT_EQ(ReadFile(t / "blocked/inside"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);

    try {
        WriteFileAtomically(t / "missing-dir/Vorna.ini", "x");
        FAIL() << "writing into a missing directory must fail";
    } catch (const IoError& e) {
        // what() is exactly the fixed text plus the full target path, with no reason appended.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (t / "missing-dir/Vorna.ini").string());
    }
}

// Sorted names of the direct entries of dir, so listings compare regardless of iteration order.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    TempDir t;
    WriteFile(t / "Scorta.maz", "old");
    ::chmod((t / "Scorta.maz").c_str(), 0444);
    // Both ways of replacing are tried, the one-call write and the two-step temporary-then-replace
    // used for files others produce; each must refuse with ReadOnlyFile, keep the old bytes and
    // leave no temporary behind.
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "a file written by someone else" : "a file written by the program");
        try {
            if (replacing) {
                const fs::path temporary = CreateTemporaryBeside(t / "Scorta.maz");
                WriteFile(temporary, "new");
                ReplaceWithTemporary(temporary, t / "Scorta.maz");
            } else {
                WriteFileAtomically(t / "Scorta.maz", "new");
            }
            ADD_FAILURE() << "a read-only file must not be replaced";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + (t / "Scorta.maz").string());
            EXPECT_EQ(e.Fault(), IoFault::ReadOnlyFile);
        }
        EXPECT_EQ(ReadFile(t / "Scorta.maz"), "old");
        EXPECT_EQ(Entries(t.Path()), std::vector<std::string>{"Scorta.maz"});
    }
    // Writable again, it is replaced and keeps its permissions.
    ::chmod((t / "Scorta.maz").c_str(), 0640);
    WriteFileAtomically(t / "Scorta.maz", "new");
    struct stat st;
    ASSERT_EQ(::stat((t / "Scorta.maz").c_str(), &st), 0);
    // The new file must carry the old file's mode 0640, not a default one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(t / "Scorta.maz"), "new");
}

// Two temporaries for the same target get distinct names, so concurrent writers never share one;
// replacing twice leaves the later content and no leftovers.
TEST(WriteFileAtomically, EveryWriterHasATemporaryFileOfItsOwn) {
    TempDir t;
    const fs::path a = CreateTemporaryBeside(t / "template.pdf");
    const fs::path b = CreateTemporaryBeside(t / "template.pdf");
    EXPECT_NE(a, b);
    WriteFile(a, "first");
    WriteFile(b, "second");
    ReplaceWithTemporary(a, t / "template.pdf");
    ReplaceWithTemporary(b, t / "template.pdf");  // the later one wins, both succeed
    EXPECT_EQ(ReadFile(t / "template.pdf"), "second");
    EXPECT_EQ(Entries(t.Path()), std::vector<std::string>{"template.pdf"});
}

TEST(WriteFileAtomically, ASaveKilledHalfwayLeavesTheOldFileAndNothingElse) {
    TempDir t;
    WriteFile(t / "Scorta.maz", "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A 64 MiB content keeps each write long, so the kill likely lands mid-write; the loop
        // never ends, so the child leaves only by the signal.
        const std::string big(64 << 20, 'x');
        for (;;) WriteFileAtomically(t / "Scorta.maz", big);
    }
    ASSERT_GT(pid, 0);
    // Long enough to be in the middle of some write, whichever.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string content = ReadFile(t / "Scorta.maz");
    // Either whole content passes, the old one if no rename finished, the big one if some did; any
    // mix of the two fails.
    EXPECT_TRUE(content == "old" || content == std::string(64 << 20, 'x')) << "the file is whole";
    // At most a named temporary of the moment of the rename, which the next
    // start removes.
    RemoveStaleTemporaryFiles(t.Path());
    EXPECT_EQ(Entries(t.Path()), std::vector<std::string>{"Scorta.maz"});
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyOurOwnOfProcessesThatAreGone) {
    TempDir t;
    const std::string gone = "Scorta.maz.vorna-" + std::to_string(1 << 30) + "-abc123";  // no such process
    const std::string running = "Scorta.maz.vorna-1-abc123";                               // init runs
    const std::string mine = "Vorna.ini.vorna-" + std::to_string(::getpid()) + "-Zz9Zz9";
    // Each of these breaks one part of the temporary's name shape: no suffix, a suffix shorter or
    // longer than six characters, a PID that is not a number, or nothing before the marker; all
    // must survive.
    const std::vector<std::string> operators = {"Scorta.maz", "notes.vorna-1", "a.vorna-12-abc", "x.vorna-12-abcdefg",
                                                "y.vorna-1a-abcdef", ".vorna-" + std::to_string(1 << 30) + "-abcdef"};
    for (const std::string& name : operators) WriteFile(t / name, "keep");
    for (const std::string& name : {gone, running, mine}) WriteFile(t / name, "temporary");

    // Only gone is removed, since PID 1 is alive and mine belongs to this test process; the return
    // value counts the files removed.
    EXPECT_EQ(RemoveStaleTemporaryFiles(t.Path()), 1);
    EXPECT_FALSE(fs::exists(t / gone));
    EXPECT_TRUE(fs::exists(t / running));
    EXPECT_TRUE(fs::exists(t / mine));
    for (const std::string& name : operators) EXPECT_TRUE(fs::exists(t / name)) << name;
}

TEST(DatedCopyName, NamesACopyBesideTheFileThatDoesNotExistYet) {
    TempDir t;
    std::tm when{};
    when.tm_year = 2026 - 1900, when.tm_mon = 11, when.tm_mday = 12, when.tm_hour = 21, when.tm_min = 30;
    // A value of -1 lets mktime decide daylight saving itself, so the time maps back to the same
    // local clock reading in any zone.
    when.tm_isdst = -1;
    const std::time_t time = std::mktime(&when);
    // The local date and time go between stem and extension; when that name is taken, a _2 counter
    // is added before the extension.
    EXPECT_EQ(DatedCopyName(t / "Scorta.maz", time), t / "Scorta_2026-12-12_213000.maz");
    WriteFile(t / "Scorta_2026-12-12_213000.maz", "");
    EXPECT_EQ(DatedCopyName(t / "Scorta.maz", time), t / "Scorta_2026-12-12_213000_2.maz");
}

TEST(ErrorText, AddsTheReasonOfAFailedWriteInTheOperatorsLanguage) {
    EXPECT_EQ(FaultOfErrno(ENOSPC), IoFault::DiskFull);
    // EFBIG also counts as a full disk, which is what the file-size limit of DiskFullAfter
    // produces in the fault tests.
    EXPECT_EQ(FaultOfErrno(EFBIG), IoFault::DiskFull);
    EXPECT_EQ(FaultOfErrno(EACCES), IoFault::NoPermission);
    EXPECT_EQ(FaultOfErrno(EROFS), IoFault::ReadOnlyDisk);
    EXPECT_EQ(FaultOfErrno(ENOENT), IoFault::NoFolder);
    EXPECT_EQ(FaultOfErrno(EINVAL), IoFault::Unknown);

    // The catalogue is process-wide, so the previous one is saved here and set back at the end for
    // later tests.
    const TGestMessaggi* before = OperatorCatalogue();
    SetOperatorCatalogue(nullptr);
    const IoError full(Utf8Text("Unable to write to /p/Scorta.maz"), IoFault::DiskFull);
    const IoError plain(Utf8Text("Cannot open /p/65.STA"));
    // With no catalogue the reason is appended in English after a colon; an error without a fault
    // keeps its text unchanged.
    EXPECT_EQ(ErrorText(full).str(), "Unable to write to /p/Scorta.maz: the disk is full");
    EXPECT_EQ(ErrorText(plain).str(), "Cannot open /p/65.STA");

    TempDir t;
    WriteLanguageFile(t / "VORNA.ITA", {{"ErrDiscoPieno", "il disco è pieno"}});
    TGestMessaggi italian;
    ASSERT_TRUE(italian.Open(t / "VORNA.ITA"));
    SetOperatorCatalogue(&italian);
    const IoError fullItalian(Utf8Text("Impossibile scrivere /p/Scorta.maz"), IoFault::DiskFull);
    EXPECT_EQ(ErrorText(fullItalian).str(), "Impossibile scrivere /p/Scorta.maz: il disco è pieno");
    // Errors that are not IoError give back their what() text.
    EXPECT_EQ(ErrorText(std::runtime_error("other")).str(), "other");
    // The reason is the one of the moment the error was made: told after the
    // catalogue was closed (the command-line tool reports after its work)
    // it still speaks the message's language.
    SetOperatorCatalogue(nullptr);
    EXPECT_EQ(ErrorText(fullItalian).str(), "Impossibile scrivere /p/Scorta.maz: il disco è pieno");
    SetOperatorCatalogue(before);
}

TEST(WriteFileAtomically, AFileThatIsALinkIsWrittenThroughItAndTheLinkStays) {
    TempDir t;
    fs::create_directories(t / "shared/stock");
    fs::create_directories(t / "program");
    WriteFile(t / "shared/stock/Scorta.maz", "old");
    ::chmod((t / "shared/stock/Scorta.maz").c_str(), 0640);
    // A link relative to its folder, through a second link.
    fs::create_symlink("../shared/stock/Scorta.maz", t / "program/Scorta.link");
    fs::create_symlink("Scorta.link", t / "program/Scorta.maz");
    // Writing through the chain of two links replaces the final target in its own folder and
    // leaves both links as links, keeping the target's 0640 mode.
    WriteFileAtomically(t / "program/Scorta.maz", "new");
    EXPECT_TRUE(fs::is_symlink(t / "program/Scorta.maz"));
    EXPECT_TRUE(fs::is_symlink(t / "program/Scorta.link"));
    EXPECT_EQ(ReadFile(t / "shared/stock/Scorta.maz"), "new");
    EXPECT_EQ(fs::status(t / "shared/stock/Scorta.maz").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Files written by others (a PDF printer) are put in place the same way.
    const fs::path temporary = CreateTemporaryBeside(t / "program/Scorta.maz");
    // The temporary is made beside the link's final target, its folder given as the link text
    // joined to the link's folder without normalizing, so the later rename stays within that
    // folder.
    EXPECT_EQ(temporary.parent_path(), t / "program/../shared/stock");
    WriteFile(temporary, "newer");
    ReplaceWithTemporary(temporary, t / "program/Scorta.maz");
    EXPECT_EQ(ReadFile(t / "shared/stock/Scorta.maz"), "newer");
    EXPECT_TRUE(fs::is_symlink(t / "program/Scorta.maz"));
    // A link to a file not made yet makes it where the link leads.
    fs::create_symlink(t / "shared/stock/DEFAULT.SET", t / "program/DEFAULT.SET");
    WriteFileAtomically(t / "program/DEFAULT.SET", "1");
    EXPECT_EQ(ReadFile(t / "shared/stock/DEFAULT.SET"), "1");
    // Two entries, Scorta.maz and DEFAULT.SET, show that no temporary was left in the target
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(t / "shared/stock"), fs::directory_iterator()), 2);
}

TEST(ReadWholeFile, TellsWhyAFileCannotBeRead) {
    TempDir t;
    std::string content;
    Utf8Text error;
    EXPECT_FALSE(ReadWholeFile(t / "none", content, &error));
    EXPECT_NE(error.str().find("none"), std::string::npos);
    EXPECT_FALSE(ReadWholeFile(t.Path(), content, &error));
    // A named pipe would keep the reader waiting for a writer: it is refused.
    ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(t / "pipe", content, &error));
    EXPECT_NE(error.str().find("not a regular file"), std::string::npos);
    // A device with no end is refused too, since reading it whole would never finish.
    EXPECT_FALSE(ReadWholeFile("/dev/zero", content, &error));
    // Bytes come back as they are: CR LF is not translated and an embedded NUL does not cut the
    // content.
    WriteFile(t / "bin", std::string("a\r\n\0b", 5));
    ASSERT_TRUE(ReadWholeFile(t / "bin", content, &error));
    EXPECT_EQ(content, std::string("a\r\n\0b", 5));
}

}  // namespace
}  // namespace vorna

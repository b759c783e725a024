#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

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
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    TempDir t;
    // A directory in the way cannot be replaced by a file, even by root.
    WriteFile(t / "blocked/inside", "keep");
    EXPECT_THROW(WriteFileAtomically(t / "blocked", "new"), IoError);
    EXPECT_EQ(ReadFile(t / "blocked/inside"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);

    try {
        WriteFileAtomically(t / "missing-dir/Vorna.ini", "x");
        FAIL() << "writing into a missing directory must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (t / "missing-dir/Vorna.ini").string());
    }
}

TEST(ReadWholeFile, TellsWhyAFileCannotBeRead) {
    TempDir t;
    std::string content, error;
    EXPECT_FALSE(ReadWholeFile(t / "none", content, &error));
    EXPECT_NE(error.find("none"), std::string::npos);
    EXPECT_FALSE(ReadWholeFile(t.Path(), content, &error));
    // A named pipe would keep the reader waiting for a writer: it is refused.
    ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(t / "pipe", content, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
    EXPECT_FALSE(ReadWholeFile("/dev/zero", content, &error));
    WriteFile(t / "bin", std::string("a\r\n\0b", 5));
    ASSERT_TRUE(ReadWholeFile(t / "bin", content, &error));
    EXPECT_EQ(content, std::string("a\r\n\0b", 5));
}

}  // namespace
}  // namespace vorna

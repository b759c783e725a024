#include <gtest/gtest.h>

#include "files.h"
#include "fixture.h"
#include "inifile.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::LocaleScope;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(t / "Vorna.ini",
                  "; configuration\r\n"
                  "[Vorna]\r\n"
                  "dbMessaggi = VORNA.ITA \r\n"
                  "Personalizzazione=1\r\n"
                  "Vuoto=\r\n"
                  "Hex=0x1F\r\n"
                  "Parola=dieci\r\n"
                  "Doppio=primo\r\n"
                  "Doppio=secondo\r\n"
                  "\n"
                  "  [ font ]\n"
                  "NFont=2\n"
                  "TipoFont1=Romano\n"
                  "[Fattori di Scala]\r\n"
                  "FattScalaX=0.98\r\n");
    }
    TempDir t;
};

TEST_F(IniFileTest, ReadsKeysWithoutRegardToCaseOrBlanks) {
    const IniFile ini(t / "Vorna.ini");
    EXPECT_EQ(ini.ReadString("vorna", "DBMESSAGGI", "xxx"), "VORNA.ITA");
    EXPECT_EQ(ini.ReadString("Font", "tipofont1", ""), "Romano");
    EXPECT_EQ(ini.ReadInteger("FONT", "NFont", 0), 2);
    EXPECT_EQ(ini.ReadString("Vorna", "Doppio", ""), "primo");
    EXPECT_EQ(ini.ReadString("Vorna", "NFont", "none"), "none");  // keys belong to their section
}

TEST_F(IniFileTest, FallsBackToTheCallersDefault) {
    const IniFile ini(t / "Vorna.ini");
    EXPECT_EQ(ini.ReadString("Vorna", "Missing", "xxx"), "xxx");
    EXPECT_EQ(ini.ReadString("Vorna", "Vuoto", "xxx"), "");  // present but empty text
    EXPECT_EQ(ini.ReadInteger("Vorna", "Vuoto", 7), 7);      // empty number
    EXPECT_EQ(ini.ReadInteger("Vorna", "Parola", 7), 7);     // not a number
    EXPECT_EQ(ini.ReadInteger("Vorna", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Nessuna", "NFont", -1), -1);
    EXPECT_EQ(ini.ReadFloat("Fattori di Scala", "FattScalaY", 1.0), 1.0);
    EXPECT_EQ(ini.ReadFloat("Vorna", "Parola", 1.0), 1.0);
}

TEST_F(IniFileTest, AMissingFileReadsAsEmpty) {
    const IniFile ini(t / "none.ini");
    EXPECT_EQ(ini.ReadString("Vorna", "dbMessaggi", "xxx"), "xxx");
    EXPECT_EQ(ini.ReadInteger("Font", "NFont", 0), 0);
}

TEST_F(IniFileTest, CutsValuesAt2047Characters) {
    WriteFile(t / "long.ini", "[S]\r\nK=" + std::string(3000, 'v') + "\r\n");
    EXPECT_EQ(IniFile(t / "long.ini").ReadString("S", "K", "").size(), 2047u);
}

TEST_F(IniFileTest, WritingChangesOneLineAndKeepsTheRest) {
    IniFile ini(t / "Vorna.ini");
    const std::string before = ReadFile(t / "Vorna.ini");
    ini.WriteString("VORNA", "dbmessaggi", "VORNA.DEU");
    std::string expected = before;
    expected.replace(expected.find("dbMessaggi = VORNA.ITA "), 23, "dbmessaggi=VORNA.DEU");
    // Every other byte stays, the bare LF line ends included.
    EXPECT_EQ(ReadFile(t / "Vorna.ini"), expected);
    EXPECT_EQ(ini.ReadString("Vorna", "dbMessaggi", ""), "VORNA.DEU");
    EXPECT_EQ(IniFile(t / "Vorna.ini").ReadString("Vorna", "dbMessaggi", ""), "VORNA.DEU");
}

TEST_F(IniFileTest, WritingAddsMissingKeysAndSections) {
    IniFile ini(t / "Vorna.ini");
    ini.WriteString("Font", "TipoFont2", "Mirage");
    ini.WriteFloat("Calibrazione", "Prova", 1.5);
    const IniFile again(t / "Vorna.ini");
    EXPECT_EQ(again.ReadString("Font", "TipoFont2", ""), "Mirage");
    EXPECT_EQ(again.ReadString("Font", "TipoFont1", ""), "Romano");
    EXPECT_EQ(again.ReadFloat("Calibrazione", "Prova", 0), 1.5);
    // The new key stands inside its section, before the next one.
    const std::string text = ReadFile(t / "Vorna.ini");
    EXPECT_LT(text.find("TipoFont2=Mirage"), text.find("[Fattori di Scala]"));

    IniFile fresh(t / "new.ini");
    fresh.WriteString("Vorna", "dbMessaggi", "VORNA.ENU");
    EXPECT_EQ(ReadFile(t / "new.ini"), CrLf({"[Vorna]", "dbMessaggi=VORNA.ENU"}));
}

TEST_F(IniFileTest, ScaleFactorsRoundTripOnACommaSystem) {
    LocaleScope comma("it_IT.UTF-8");
    ASSERT_TRUE(comma.Ok()) << "the comma locale it_IT.UTF-8 is missing; ./test.sh generates it";
    IniFile ini(t / "Vorna.ini");
    ini.WriteFloat("Fattori di Scala", "FattScalaX", 0.9873);
    EXPECT_NE(ReadFile(t / "Vorna.ini").find("FattScalaX=0,9873\r\n"), std::string::npos);
    EXPECT_EQ(IniFile(t / "Vorna.ini").ReadFloat("Fattori di Scala", "FattScalaX", 1.0), 0.9873);
}

TEST_F(IniFileTest, ReadsRealsWithACommaOrAPointOnEverySystemAndWritesTheLocales) {
    const struct {
        const char* locale;
        const char* written;  // WriteFloat(1.02)
    } locales[] = {{"it_IT.UTF-8", "1,02"}, {"en_US.UTF-8", "1.02"}};
    const std::pair<const char*, double> values[] = {
        {"1,02", 1.02}, {"1.02", 1.02}, {"0,975", 0.975}, {"1,000.5", 3.0}, {"1.000,5", 3.0}, {"1,02x", 3.0}};
    for (const auto& l : locales) {
        LocaleScope scope(l.locale);
        ASSERT_TRUE(scope.Ok()) << "locale " << l.locale << " is missing; ./test.sh generates it";
        for (auto [text, read] : values) {
            WriteFile(t / "f.ini", CrLf({"[Fattori di Scala]", std::string("FattScalaX=") + text}));
            EXPECT_EQ(IniFile(t / "f.ini").ReadFloat("Fattori di Scala", "FattScalaX", 3.0), read) << l.locale << " " << text;
        }
        IniFile ini(t / "f.ini");
        ini.WriteFloat("Fattori di Scala", "FattScalaX", 1.02);
        EXPECT_EQ(ReadFile(t / "f.ini"), CrLf({"[Fattori di Scala]", std::string("FattScalaX=") + l.written}));
        EXPECT_EQ(ini.ReadFloat("Fattori di Scala", "FattScalaX", 3.0), 1.02);
    }
}

TEST_F(IniFileTest, IntegersAreDecimalOrHexadecimalAfter0x) {
    const std::pair<const char*, int32_t> cases[] = {{"16", 16},  {"0x10", 16}, {"0X1f", 31}, {"010", 10},
                                                     {"-3", -3},  {"+3", 3},    {"$A", -1},   {"1.5", -1}};
    for (auto [text, read] : cases) {
        WriteFile(t / "i.ini", CrLf({"[Font]", std::string("NFont=") + text}));
        EXPECT_EQ(IniFile(t / "i.ini").ReadInteger("Font", "NFont", -1), read) << text;
    }
}

// Some editors start a file with a UTF-8 byte-order mark: the first section
// is still found, and a write keeps the mark.
TEST_F(IniFileTest, ReadsAndKeepsAByteOrderMark) {
    const std::string content = "\xEF\xBB\xBF[Vorna]\r\ndbMessaggi=VORNA.ITA\r\n[Font]\r\nNFont=1\r\n";
    WriteFile(t / "bom.ini", content);
    IniFile ini(t / "bom.ini");
    EXPECT_EQ(ini.ReadString("Vorna", "dbMessaggi", "xxx"), "VORNA.ITA");
    ini.WriteString("Font", "NFont", "2");
    EXPECT_EQ(ReadFile(t / "bom.ini"), ReplaceAll(content, "NFont=1", "NFont=2"));
    ini.WriteString("Vorna", "Nuova", "1");
    EXPECT_EQ(ReadFile(t / "bom.ini"), "\xEF\xBB\xBF[Vorna]\r\ndbMessaggi=VORNA.ITA\r\nNuova=1\r\n[Font]\r\nNFont=2\r\n");
}

// The file may be edited by hand while the program runs: a write changes
// its one key in the file as it stands then, and the edit stays.
TEST_F(IniFileTest, AWriteKeepsWhatWasChangedOnDiskMeanwhile) {
    WriteFile(t / "Vorna.ini", CrLf({"[Vorna]", "dbMessaggi=VORNA.ITA", "[MESSAGE]", "LBVB=Marmi Rossi"}));
    IniFile ini(t / "Vorna.ini");
    const std::string edited = CrLf({"[Vorna]", "dbMessaggi=VORNA.ITA", "; footer changed by hand", "[MESSAGE]"}) +
                               "LBVB = Marmi Bianchi  \n" + "MDIVB=Vorna";  // no line end at the very end
    WriteFile(t / "Vorna.ini", edited);
    // Until the next write the values of the run stay as they were read.
    EXPECT_EQ(ini.ReadString("MESSAGE", "LBVB", ""), "Marmi Rossi");

    ini.WriteString("Vorna", "dbMessaggi", "VORNA.DEU");
    EXPECT_EQ(ReadFile(t / "Vorna.ini"), ReplaceAll(edited, "VORNA.ITA", "VORNA.DEU"));
    // From the write on, the copy in memory is the file as written.
    EXPECT_EQ(ini.ReadString("MESSAGE", "LBVB", ""), "Marmi Bianchi");
    EXPECT_EQ(ini.ReadString("MESSAGE", "MDIVB", ""), "Vorna");

    // A key added to the last section follows a last line that had no line end.
    ini.WriteString("MESSAGE", "Nuova", "1");
    EXPECT_EQ(ReadFile(t / "Vorna.ini"), ReplaceAll(edited, "VORNA.ITA", "VORNA.DEU") + "\r\nNuova=1\r\n");
    EXPECT_EQ(IniFile(t / "Vorna.ini").ReadString("MESSAGE", "MDIVB", ""), "Vorna");
}

// A file removed while the program runs is written anew from what was read,
// rather than holding the one key written.
TEST_F(IniFileTest, AFileRemovedMeanwhileIsWrittenAgainWithEverythingRead) {
    IniFile ini(t / "Vorna.ini");
    const std::string before = ReadFile(t / "Vorna.ini");
    fs::remove(t / "Vorna.ini");
    ini.WriteString("Vorna", "dbMessaggi", "VORNA.ENU");
    EXPECT_EQ(ReadFile(t / "Vorna.ini"), ReplaceAll(before, "dbMessaggi = VORNA.ITA ", "dbMessaggi=VORNA.ENU"));
}

TEST_F(IniFileTest, AFailedWriteRaisesTheErrorAndChangesNothing) {
    fs::create_directories(t / "Blocked.ini/inside");  // a directory in the way
    IniFile blocked(t / "Blocked.ini");
    try {
        blocked.WriteString("Vorna", "dbMessaggi", "VORNA.DEU");
        FAIL() << "the write must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (t / "Blocked.ini").string());
    }
    EXPECT_EQ(blocked.ReadString("Vorna", "dbMessaggi", "xxx"), "xxx");
    EXPECT_TRUE(fs::is_directory(t / "Blocked.ini/inside"));
}

}  // namespace
}  // namespace vorna

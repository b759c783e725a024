// Every reader of the program's files refuses a file beyond the size or the
// count it can sanely have, at once, naming the file and the limit, and
// changes nothing; the journal is read from its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "catalogue.h"
#include "datamodule.h"
#include "files.h"
#include "inifile.h"
#include "fixture.h"
#include "journal.h"
#include "layoutfile.h"
#include "messages.h"
#include "outline.h"
#include "stock.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// A file of 1 GiB of zeros that takes no room on the disk.
void Gigabyte(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
}

// What refusing a file says, whichever way the reader reports it.
template <typename Read>
std::string Refusal(Read read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(not refused)";
}

TEST(ReadLimits, EachFileBeyondItsSizeOrCountIsRefusedNamingTheFileAndTheLimit) {
    const std::string stockRow = "Romano|Classico|5" + std::string(kStockCounters * 2, '|');
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> make;  // over the file of the program directory
        std::function<void(const fs::path& dir)> read;
        const char* limit;
    };
    auto gigabyte = [](const fs::path& f) { Gigabyte(f); };
    auto openProgram = [](const fs::path& dir) { TdmVorna dm(dir); };
    auto catalogue = [](const fs::path& dir) {
        TdmVorna dm(dir);
        dm.LoadTypefaceCatalogue();
    };
    const Case cases[] = {
        {"a stock of zeros", "Scorta.maz", gigabyte, openProgram, "64 MB"},
        {"a stock of too many rows", "Scorta.maz",
         [](const fs::path& f) { WriteFile(f, std::string(kMaxStockLines + 1, '\n')); }, openProgram, "500000"},
        {"a configuration of zeros", "Vorna.ini", gigabyte, openProgram, "1 MB"},
        {"two thousand million typefaces", "Vorna.ini",
         [](const fs::path& f) { WriteFile(f, CrLf({"[Vorna]", "dbMessaggi=VORNA.ITA", "[Font]", "NFont=2147483647"})); },
         openProgram, "NFont=2147483647"},
        {"a million styles", "Vorna.ini",
         [](const fs::path& f) {
             WriteFile(f, CrLf({"[Vorna]", "dbMessaggi=VORNA.ITA", "[Font]", "NFont=1", "TipoFont1=Romano",
                                "[TipoFont1]", "NStili=1000000"}));
         },
         openProgram, "NStili=1000000"},
        {"a language file of zeros", "VORNA.ITA", gigabyte, openProgram, "16 MB"},
        {"a kerning file of zeros", "Romano/Classico/STRETTE.VRN", gigabyte, catalogue, "1 MB"},
        {"DEFAULT.SET of zeros", "DEFAULT.SET", gigabyte,
         [](const fs::path& dir) { LoadDefaults(dir / "DEFAULT.SET"); }, "64 KB"},
        {"a layout of zeros", "slab.LAP", gigabyte,
         [](const fs::path& dir) {
             Layout layout;
             Utf8Text error;
             if (!ReadLayoutFile(dir / "slab.LAP", layout, error)) throw std::runtime_error(error.str());
         },
         "256 KB"},
        {"an outline of zeros", "Romano/Classico/5/65.STA", gigabyte,
         [](const fs::path& dir) { ReadOutlineFile(dir / "Romano/Classico/5/65.STA"); }, "16 MB"},
        {"a journal of zeros", "MovimentiScorta.csv", gigabyte,
         [](const fs::path& dir) { ReadJournal(dir / "MovimentiScorta.csv"); }, "64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir p;
        WriteFile(p.Path() / "Scorta.maz", CrLf({stockRow}));
        fs::create_directories(p.Path() / "Romano/Classico/5");
        const fs::path file = p.Path() / c.file;
        c.make(file);
        const auto size = fs::file_size(file);
        const auto time = fs::last_write_time(file);
        const std::string said = Refusal([&] { c.read(p.Path()); });
        EXPECT_NE(said.find(fs::path(c.file).filename().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.limit), std::string::npos) << said;
        // Nothing changed.
        EXPECT_EQ(fs::file_size(file), size);
        EXPECT_EQ(fs::last_write_time(file), time);
    }
}

TEST(ReadLimits, ARefusedConfigurationIsNeverWritten) {
    test::TempDir t;
    const fs::path ini = t / "Vorna.ini";
    WriteFile(ini, "[Vorna]\r\n" + std::string(kIniFileLimit, ';'));
    IniFile file(ini);
    EXPECT_NE(file.Refusal().str().find("1 MB"), std::string::npos) << file.Refusal().str();
    EXPECT_THROW(file.WriteString("Vorna", "MappaFogli", "1"), IoError);
    EXPECT_EQ(fs::file_size(ini), 9 + kIniFileLimit);
}

// A journal of the program's own lines, CR LF ended.
std::string Lines(const std::vector<std::string>& lines) { return CrLf(lines); }

TEST(JournalFromItsEnd, GivesTheLastTakingOfAJournalOfAnyLengthAsTheWholeJournalDoes) {
    test::TempDir t;
    const fs::path file = t / "MovimentiScorta.csv";
    const std::string older = "2026-12-01 10:00:00,edited,Romano,Classico,5,A,1,3,manual";
    const std::vector<std::string> taking = {"2026-12-12 21:30:05,taken,Romano,Classico,5,A,-2,14,Rossi.LAP",
                                             "2026-12-12 21:30:05,taken,Romano,Classico,5,B,-1,7,Rossi.LAP"};
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"header and one taking", Lines({kJournalHeader, older, taking[0], taking[1]})},
        {"edits after the taking", Lines({kJournalHeader, older, taking[0], taking[1], older, older})},
        {"undone", Lines({kJournalHeader, taking[0], taking[1],
                          "2026-12-12 21:40:00,undone,Romano,Classico,5,A,2,16,Rossi.LAP"})},
        {"a taking on the first line, bare LF", taking[0] + "\n" + taking[1] + "\n"},
        {"bare CR and no line end at the end", taking[0] + "\r" + taking[1]},
        {"a byte-order mark", "\xEF\xBB\xBF" + taking[0] + "\r\n"},
        {"a taking split by a line of another moment",
         Lines({taking[0], "2026-12-12 21:30:06,taken,Romano,Classico,5,C,-1,1,Rossi.LAP", taking[1]})},
        {"a line longer than any movement", Lines({taking[0], std::string(70000, 'x'), taking[1]})},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.content);
        EXPECT_EQ(ReadLastTaking(file, {}), LastTaking(ReadJournal(file), {}));
    }
    // Many blocks of the journal's own lines before the taking.
    std::string big = Lines({kJournalHeader});
    for (int i = 0; i < 20000; ++i) big += Lines({older});
    WriteFile(file, big + Lines(taking));
    EXPECT_EQ(ReadLastTaking(file, {}).size(), 2u);
    EXPECT_EQ(ReadLastTaking(file, {}), LastTaking(ReadJournal(file), {}));

    // A gigabyte before the last taking: read from the end, at once; the
    // whole journal is refused.
    Gigabyte(file);
    {
        std::ofstream append(file, std::ios::binary | std::ios::app);
        append << Lines({"", older, taking[0], taking[1]});
    }
    const auto last = ReadLastTaking(file, {});
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].character, "A");
    EXPECT_THROW(ReadJournal(file), IoError);
    // What was written after a mark, and whether the journal ends with a
    // change's lines, are read from there on too.
    const auto since = ReadJournalSince(file, uintmax_t{1} << 30);
    ASSERT_EQ(since.size(), 3u);
    EXPECT_EQ(since[0].time, "2026-12-01 10:00:00");
    EXPECT_EQ(since[2], last[1]);
    EXPECT_TRUE(JournalEndsWith(file, Lines({taking[1]})));
    EXPECT_FALSE(JournalEndsWith(file, Lines({taking[0]})));
    EXPECT_THROW(ReadJournalSince(file, 0), IoError);
    // Nothing but zeros before the end: refused at the limit, naming it.
    Gigabyte(file);
    EXPECT_NE(Refusal([&] { ReadLastTaking(file, {}); }).find("64 MB"), std::string::npos);
}

}  // namespace
}  // namespace vorna

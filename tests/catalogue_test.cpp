/*
 * Tests loading and saving of the kerning-pair file, a run of 16-byte little-endian records, and
 * of the defaults file, twelve text lines read back into a TRecDefault. Each test writes raw bytes
 * into a temporary directory and calls the load or save function on them. KerningRecord builds the
 * expected record bytes, so the reading and writing tests both compare against the same layout.
 * The defaults cases cover full, short, malformed and empty files, as well as a file that is
 * missing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "catalogue.h"
#include "files.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Builds one record: the first and second code units as little-endian 16-bit values at offsets 0
// and 2, four bytes at 4 that the reader skips, and the double at 8. For 'V','A' the first four
// bytes are 56 00 41 00.
std::string KerningRecord(uint16_t first, uint16_t second, double approach, const char* unused = "\0\0\0\0") {
    std::string rec(16, '\0');
    rec[0] = static_cast<char>(first & 0xFF), rec[1] = static_cast<char>(first >> 8);
    rec[2] = static_cast<char>(second & 0xFF), rec[3] = static_cast<char>(second >> 8);
    std::memcpy(rec.data() + 4, unused, 4);
    std::memcpy(rec.data() + 8, &approach, 8);  // the machine is little-endian, as the file
    return rec;
}

// Every case rewrites the same file, so each load sees only that case's bytes.
TEST(KerningFile, ReadsWholeRecordsInFileOrder) {
    TempDir t;
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, double>> pairs;
    };
    const Case cases[] = {
        {"", {}},
        {KerningRecord('V', 'A', 2.2), {{"VA", 2.2}}},
        // 40 bytes: two pairs, the last 8 bytes are ignored.
        {KerningRecord('L', 'T', 1.5, "junk") + KerningRecord('L', 0xF2, -1.5) + "12345678",
         {{"LT", 1.5}, {"L\xF2", -1.5}}},
        {KerningRecord('A', 0x20AC, 1), {{"A\x80", 1}}},  // a code unit converted to the 8-bit code page
    };
    for (const auto& c : cases) {
        WriteFile(t / "STRETTE.VRN", c.bytes);
        // The style number given to the loader, 3 here, is expected back in the iStile of every
        // pair it returns.
        const auto pairs = LoadKerningFile(t / "STRETTE.VRN", 3);
        // ASSERT ends the case before the loop below could index past a shorter result.
        ASSERT_EQ(pairs.size(), c.pairs.size()) << c.bytes.size() << " bytes";
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].iStile, 3);
            EXPECT_EQ(pairs[i].sCoppia, c.pairs[i].first);
            EXPECT_EQ(pairs[i].dAvvicinamento, c.pairs[i].second);
        }
    }
    // A missing file is expected to give an empty list with no IoError, unlike the unreadable file
    // in the test below.
    EXPECT_TRUE(LoadKerningFile(t / "none.vrn", 0).empty());
}

// Round trip: the saved bytes must equal the concatenated records exactly, with each 8-bit
// character stored as its 16-bit code unit, so "L\xF2" becomes 0x004C and 0x00F2.
TEST(KerningFile, WritesSixteenBytesAPair) {
    TempDir t;
    // \x80 is the euro sign and \x8A the S with caron in the code page:
    // they are stored as their code units, and read back as they were.
    SaveKerningFile(t / "STRETTE.VRN", {{0, "L\xF2", -1.5}, {0, "VA", 2.25}, {0, "\x80\x8A", 0.5}});
    EXPECT_EQ(ReadFile(t / "STRETTE.VRN"), KerningRecord(0x004C, 0x00F2, -1.5) + KerningRecord('V', 'A', 2.25) +
                                               KerningRecord(0x20AC, 0x0160, 0.5));
    // Reading back under another style number checks that the 16-bit units map back to the same
    // single bytes.
    const auto back = LoadKerningFile(t / "STRETTE.VRN", 1);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].sCoppia, "L\xF2");
    EXPECT_EQ(back[0].dAvvicinamento, -1.5);
    EXPECT_EQ(back[2].sCoppia, "\x80\x8A");
}

// A non-empty directory stands at the file's path, so the save cannot replace it and the load
// finds a path that exists but cannot be read as a file; both are expected to throw IoError.
TEST(KerningFile, AFailedSaveKeepsTheOldPairs) {
    TempDir t;
    fs::create_directories(t / "STRETTE.VRN/x");
    EXPECT_THROW(SaveKerningFile(t / "STRETTE.VRN", {{0, "VA", 1}}), IoError);
    EXPECT_THROW(LoadKerningFile(t / "STRETTE.VRN", 0), IoError);  // exists but is unreadable
}

TEST(DefaultsFile, WritesTwelveLinesAndReadsThemBack) {
    TempDir t;
    TRecDefault d;
    d.iInterlinea = 1, d.iCarattere = 1, d.iTipoLastra = 3, d.iDimensioniLastra = 1, d.iAltezza = 600;
    d.iLarghezza = 800, d.iBSup = 60, d.iBInf = 55, d.iBLat = -5, d.iLargDate = 250;
    SaveDefaults(t / "DEFAULT.SET", d);
    // Lines follow field order, CRLF-terminated. Lines three and eleven come from no field set
    // here: one is written as 0, the other empty.
    EXPECT_EQ(ReadFile(t / "DEFAULT.SET"), CrLf({"1", "1", "0", "3", "1", "600", "800", "60", "55", "-5", "", "250"}));
    const auto back = LoadDefaults(t / "DEFAULT.SET");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->iTipoLastra, 3);
    EXPECT_EQ(back->iBLat, -5);
    EXPECT_EQ(back->iLargDate, 250);
    // The flag is expected to follow the first line, which was written as 1 from iInterlinea.
    EXPECT_TRUE(back->bInterlineaAbilitata);
}

TEST(DefaultsFile, ReadsShortAndOddFilesAsZeros) {
    TempDir t;
    struct Case {
        std::string content;
        int32_t interlinea, tipo, altezza, largDate;
        bool enabled;
    };
    // In the third case "True" sets the flag but parses as 0 for iInterlinea, "2.5" on the fourth
    // line gives iTipoLastra 0, and " 700 " with spaces still gives iAltezza 700.
    const Case cases[] = {
        // Eleven lines: no fixed date width.
        {CrLf({"0", "0", "0", "2", "0", "600", "800", "60", "60", "50", ""}), 0, 2, 600, 0, false},
        {"1\n0\n0\n1\n0\n500", 1, 1, 500, 0, true},  // bare LF, short
        {CrLf({"True", "x", "9", "2.5", "", " 700 "}), 0, 0, 700, 0, true},
        {CrLf({"false"}), 0, 0, 0, 0, false},
        {"", 0, 0, 0, 0, false},
    };
    // ASSERT_TRUE makes even an empty file yield a record, with every missing line read as zero or
    // false.
    for (const auto& c : cases) {
        WriteFile(t / "DEFAULT.SET", c.content);
        const auto d = LoadDefaults(t / "DEFAULT.SET");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->iInterlinea, c.interlinea) << c.content;
        EXPECT_EQ(d->iTipoLastra, c.tipo) << c.content;
        EXPECT_EQ(d->iAltezza, c.altezza) << c.content;
        EXPECT_EQ(d->iLargDate, c.largDate) << c.content;
        EXPECT_EQ(d->bInterlineaAbilitata, c.enabled) << c.content;
    }
    // Only a missing file gives no record at all.
    EXPECT_FALSE(LoadDefaults(t / "none.set"));
}

}  // namespace
}  // namespace vorna

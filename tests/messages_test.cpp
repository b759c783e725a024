#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files.h"
#include "fixture.h"
#include "messages.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One record as the file holds it: text and key in UTF-16LE, padded.
std::string Record(const std::u16string& text, const std::u16string& key, char16_t pad = 0) {
    std::string rec(kMessageRecordSize, '\0');
    auto put = [&](size_t offset, const std::u16string& s, size_t units) {
        for (size_t i = 0; i < units; ++i) {
            const char16_t u = i < s.size() ? s[i] : pad;
            rec[offset + 2 * i] = static_cast<char>(u & 0xFF);
            rec[offset + 2 * i + 1] = static_cast<char>(u >> 8);
        }
    };
    put(0, text, kMessageTextUnits);
    put(200, key, kMessageKeyUnits);
    return rec;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteLanguageFile(t / "VORNA.ITA", {{"Font", "Carattere"},
                                            {"Stile", "Stile"},
                                            {"Corpo", "Corpo"},
                                            {"Vuoto", ""},
                                            {"QtaMin", "Qtà minima"},
                                            {"A", "prima"},
                                            {"AB", "dopo"},
                                            {std::string(50, 'K'), "lunga"}});
        ASSERT_TRUE(cat.Open(t / "VORNA.ITA"));
    }
    TempDir t;
    TGestMessaggi cat;
};

TEST_F(CatalogueTest, LooksUpKeysWithoutRegardToCaseOrBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"Font", "Carattere"},
        {"font", "Carattere"},
        {"  FONT  ", "Carattere"},
        {"QtaMin", Utf8ToCp1252("Qtà minima")},
        {"a", "prima"},  // a key that is a prefix of another
        {"ab", "dopo"},
        {"Xyz", "E - XYZ"},
        {"Vuoto", "B - VUOTO"},
        {"", ""},
        {"   ", ""},
        // Only the first 50 characters of a key count.
        {std::string(50, 'k') + "0123456789", "lunga"},
        {std::string(49, 'K'), "E - " + std::string(49, 'K')},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(cat.Lookup(key), text) << "key: \"" << key << "\"";
}

// Find gives a key's text only when the file has one, so that the caller can
// say it another way: a missing key, a blank text, a blank key and a closed
// file give nothing, whatever the text begins with.
TEST_F(CatalogueTest, FindsOnlyTextsTheFileHas) {
    WriteLanguageFile(t / "VORNA.XYZ", {{"Errore", "E - come errore"}, {"Font", "Carattere"}, {"Vuoto", ""}});
    TGestMessaggi marked;
    ASSERT_TRUE(marked.Open(t / "VORNA.XYZ"));
    EXPECT_EQ(marked.Find("errore"), "E - come errore");
    EXPECT_EQ(marked.Find(" font "), "Carattere");
    for (const char* key : {"Vuoto", "Xyz", "", "  "}) EXPECT_EQ(marked.Find(key), std::nullopt) << key;
    marked.Close();
    EXPECT_EQ(marked.Find("Font"), std::nullopt);
}

TEST_F(CatalogueTest, OpenKeepsTheOpenFileWhenTheNewOneIsMissing) {
    EXPECT_FALSE(cat.Open(t / "VORNA.XYZ"));
    EXPECT_EQ(cat.Lookup("Font"), "Carattere");
    // A named pipe is refused as a missing file, without waiting for a writer.
    ASSERT_EQ(::mkfifo((t / "VORNA.FIFO").c_str(), 0600), 0);
    EXPECT_FALSE(cat.Open(t / "VORNA.FIFO"));
    EXPECT_EQ(cat.Lookup("Font"), "Carattere");
    EXPECT_TRUE(cat.Open(t / "VORNA.ITA"));  // the same file again
    EXPECT_EQ(cat.Lookup("Font"), "Carattere");

    cat.Close();
    EXPECT_FALSE(cat.IsOpen());
    EXPECT_EQ(cat.Lookup("Font"), "E - FONT");
    EXPECT_FALSE(cat.Open(t.Path()));  // a directory is no language file
    EXPECT_EQ(cat.Lookup("Font"), "E - FONT");
}

TEST_F(CatalogueTest, SwitchesToAnotherLanguage) {
    WriteLanguageFile(t / "VORNA.DEU", {{"Font", "Schrift"}});
    ASSERT_TRUE(cat.Open(t / "VORNA.DEU"));
    EXPECT_EQ(cat.Lookup("Font"), "Schrift");
    EXPECT_EQ(cat.Lookup("Stile"), "E - STILE");
}

TEST(Catalogue, ReadsFilesPaddedWithBlanksOrZerosAndIgnoresAPartialRecord) {
    TempDir t;
    // Sorted by the upper-cased keys: "ALT" < "font" (FONT) < "qualità" (QUALITà) < "Stile". A key
    // beyond ASCII is read as Windows-1252 like the texts.
    const std::string records = Record(u"Altezza", u"Alt", u' ') + Record(u"  Carattere  ", u" font ") +
                                Record(u"Qualit\u00E0", u"qualit\u00E0 ") + Record(u"L\u00F2 \u20AC", u"Stile", u' ');
    for (size_t extra : {0, 1, 299}) {
        WriteFile(t / "lang", records + std::string(extra, 'x'));
        TGestMessaggi cat;
        ASSERT_TRUE(cat.Open(t / "lang"));
        EXPECT_EQ(cat.Lookup("alt"), "Altezza") << extra;
        EXPECT_EQ(cat.Lookup("Font"), "Carattere") << extra;
        EXPECT_EQ(cat.Lookup("STILE"), "L\xF2 \x80") << extra;
        EXPECT_EQ(cat.Lookup("Qualit\xE0"), "Qualit\xE0") << extra;
    }
}

TEST(Catalogue, AnEmptyFileAndUnsortedRecordsGiveMarkedKeys) {
    TempDir t;
    WriteFile(t / "empty", "");
    TGestMessaggi empty;
    ASSERT_TRUE(empty.Open(t / "empty"));
    EXPECT_EQ(empty.Lookup("Font"), "E - FONT");

    // Unsorted: the binary search misses some present keys.
    WriteFile(t / "unsorted", Record(u"z", u"Z") + Record(u"m", u"M") + Record(u"a", u"A"));
    TGestMessaggi unsorted;
    ASSERT_TRUE(unsorted.Open(t / "unsorted"));
    EXPECT_EQ(unsorted.Lookup("M"), "m");
    EXPECT_EQ(unsorted.Lookup("A"), "E - A");
}

TEST(LanguageFile, IsWrittenSortedWithByteOrderOfTheUpperCasedKeys) {
    TempDir t;
    WriteLanguageFile(t / "f", {{"b", "2"}, {"\xC3\x80", "4"}, {"A", "1"}, {"aB", "3"}, {"_", "5"}});
    const std::string bytes = ReadFile(t / "f");
    ASSERT_EQ(bytes.size(), 5 * kMessageRecordSize);
    std::string order;
    for (size_t r = 0; r < 5; ++r) order += bytes[r * kMessageRecordSize];
    EXPECT_EQ(order, "13254");  // A, AB, B, _ (0x5F), À (0xC0)
}

TEST(LanguageFile, RefusesWhatALookupCouldNotFind) {
    TempDir t;
    const std::vector<std::vector<MessageEntry>> bad = {
        {{"Font", "a"}, {"FONT", "b"}},                    // the same key twice
        {{"", "text"}},                                     // no key
        {{std::string(51, 'k'), "text"}},                  // key too long
        {{"Font", std::string(101, 't')}},                 // text too long
        {{"Font", "\xE4\xB8\xAD"}},                        // outside Windows-1252
    };
    for (const auto& entries : bad) {
        EXPECT_THROW(WriteLanguageFile(t / "f", entries), IoError);
        EXPECT_FALSE(fs::exists(t / "f"));
    }
}

}  // namespace
}  // namespace vorna

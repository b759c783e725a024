// Rules shared by every reader of the program's text files: a byte-order
// mark at the start is skipped, and whole numbers are decimal (Vorna.ini
// alone also takes hexadecimal after "0x").
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalogue.h"
#include "datamodule.h"
#include "fixture.h"
#include "inifile.h"
#include "layoutfile.h"
#include "outline.h"
#include "stock.h"
#include "text.h"

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::TempDir;
using test::WriteFile;

const std::string kMark(kByteOrderMark);

std::string StockLine(const std::string& first, const std::string& counter) {
    std::string line = first + "|Classico|3|" + counter;
    for (int k = 1; k < kStockCounters; ++k) line += "|1";
    return line;
}

// A layout file whose slab height line holds `height`.
std::string LayoutWithHeight(const std::string& height) {
    Layout layout;
    layout.iAltezza = 777;
    std::vector<std::string> lines = SplitLines(FormatLayoutFile(layout));
    for (std::string& l : lines)
        if (l == "777") l = height;
    return CrLf(lines);
}

// Every line of a text, its end LF, CR LF or a CR alone, at any length and
// any place: a short line's end is looked for eight bytes at a time, a long
// one's by the library. Texts made of a few bytes, ends among them, against
// the plain reading of one byte after the other.
TEST(TextFiles, LinesAreSplitAtEveryKindOfEndWhereverItFalls) {
    auto plain = [](const std::string& text) {
        std::vector<TextLine> lines;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n' && text[i] != '\r') continue;
            const size_t length = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            lines.push_back({text.substr(start, i - start), text.substr(i, length)});
            i += length - 1;
            start = i + 1;
        }
        if (start < text.size()) lines.push_back({text.substr(start), ""});
        return lines;
    };
    std::mt19937 random(11);
    const char bytes[] = {'a', 'b', '\n', '\r', '\x8D', '\x8A'};
    for (int round = 0; round < 4000; ++round) {
        std::string text(random() % 90, 'x');
        // Mostly long stretches without an end, now and then one or two.
        for (char& c : text) c = random() % 9 ? bytes[random() % 2] : bytes[random() % std::size(bytes)];
        const std::vector<TextLine> lines = SplitTextLines(text, nullptr);
        const std::vector<TextLine> expected = plain(text);
        ASSERT_EQ(lines.size(), expected.size()) << round;
        for (size_t n = 0; n < lines.size(); ++n)
            ASSERT_TRUE(lines[n].text == expected[n].text && lines[n].ending == expected[n].ending) << round << " line " << n;
    }
}

TEST(TextFiles, AByteOrderMarkIsSkippedByEveryReader) {
    EXPECT_EQ(SplitLines(kMark + "a\r\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines(kMark), std::vector<std::string>{});
    std::string mark;
    const std::vector<TextLine> lines = SplitTextLines(kMark + "a\nb\r\n\rc", &mark);
    EXPECT_EQ(mark, kMark);
    std::string back = mark;
    for (const TextLine& l : lines) back += l.text + l.ending;
    EXPECT_EQ(back, kMark + "a\nb\r\n\rc");
    SplitTextLines("a", &mark);
    EXPECT_EQ(mark, "");
    // Only at the start, and only the whole mark.
    EXPECT_EQ(SplitLines("a\r\n" + kMark + "b"), (std::vector<std::string>{"a", kMark + "b"}));
    EXPECT_EQ(SplitLines("\xEF\xBB" "a"), std::vector<std::string>{"\xEF\xBB" "a"});

    // Vorna.ini and Scorta.maz at start-up: the first section and the
    // minimum row are found.
    ProgramDir p;
    WriteFile(p.dir / "Vorna.ini", kMark + CrLf(ProgramDir::DefaultIni()));
    WriteFile(p.dir / "Scorta.maz", kMark + CrLf({StockLine("QtaMin", "5"), StockLine("Romano", "7")}));
    TdmVorna dm(p.Path());
    EXPECT_EQ(dm.Lookup("Font"), "Carattere");
    ASSERT_EQ(dm.Stock().Table().Size(), 2u);
    EXPECT_EQ(dm.Stock().Minimum(0), 5);

    // DEFAULT.SET: the first line is the line-spacing mode.
    TempDir t;
    WriteFile(t / "DEFAULT.SET", kMark + CrLf({"1", "1", "0", "3"}));
    const auto defaults = LoadDefaults(t / "DEFAULT.SET");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->iInterlinea, 1);
    EXPECT_TRUE(defaults->bInterlineaAbilitata);
    EXPECT_EQ(defaults->iTipoLastra, 3);

    // A layout file: its first line tells the file's generation.
    Layout sample;
    sample.iInterlinea = 1;
    sample.iTipoLastra = 2;
    sample.iAltezza = 600;
    Layout read;
    Utf8Text error;
    ASSERT_TRUE(ParseLayoutFile(kMark + FormatLayoutFile(sample), read, error)) << error;
    EXPECT_EQ(read, [&] {
        Layout expected;
        ParseLayoutFile(FormatLayoutFile(sample), expected, error);
        return expected;
    }());
    EXPECT_EQ(read.iInterlinea, 1);

    // An outline file: its first line is a keyword.
    const Outline o = ParseOutline(kMark + CrLf({"CIRCLE", "  8", "0", " 10", "3", " 20", "4", " 30", "0.0", " 40", "1.5"}));
    ASSERT_EQ(o.entities.size(), 1u);
    EXPECT_EQ(o.entities[0].kind, OutlineEntity::Kind::Circle);
    EXPECT_EQ(o.entities[0].circle.centre, (PointMM{3, 4}));
    EXPECT_EQ(o.entities[0].circle.radius, 1.5);
}

// What each reader makes of one whole-number text: the stock's counters and
// minimums, the defaults, a layout file's numbers, and Vorna.ini.
TEST(TextFiles, WholeNumbersAreDecimalInEveryReader) {
    TempDir t;
    const std::string caption = "QtaMin";
    const std::vector<std::pair<const char*, std::function<int32_t(const std::string&)>>> readers = {
        {"stock counter",
         [&](const std::string& text) {
             WriteFile(t / "Scorta.maz", CrLf({StockLine("Romano", text)}));
             StockTable table;
             LoadStockFile(t / "Scorta.maz", caption, table);
             return table.Row(0).Count(0);
         }},
        {"stock minimum",
         [&](const std::string& text) {
             WriteFile(t / "Scorta.maz", CrLf({StockLine("QtaMin", text)}));
             StockTable table;
             LoadStockFile(t / "Scorta.maz", caption, table);
             return MinimumsOf(table)[0];
         }},
        {"DEFAULT.SET",
         [&](const std::string& text) {
             WriteFile(t / "DEFAULT.SET", CrLf({"0", "0", "0", "0", "0", text}));
             return LoadDefaults(t / "DEFAULT.SET")->iAltezza;
         }},
        {"layout file",
         [&](const std::string& text) {
             Layout layout;
             Utf8Text error;
             EXPECT_TRUE(ParseLayoutFile(LayoutWithHeight(text), layout, error)) << error;
             return layout.iAltezza;
         }},
        {"Vorna.ini",
         [&](const std::string& text) {
             WriteFile(t / "Vorna.ini", CrLf({"[Font]", "NFont=" + text}));
             return IniFile(t / "Vorna.ini").ReadInteger("Font", "NFont", 0);
         }},
    };
    const struct {
        const char* text;
        int32_t decimal;  // the files' rule: not a decimal integer reads as 0
        int32_t ini;      // Vorna.ini's rule, with 0 as the caller's default
    } cases[] = {
        {"16", 16, 16},     {"0x10", 0, 16},     {"0X1f", 0, 31},  {"$A", 0, 0},     {"-3", -3, -3},
        {"+3", 3, 3},       {"010", 10, 10},     {"-0x10", 0, -16}, {"1e3", 0, 0},   {"3.0", 0, 0},
        {"--3", 0, 0},      {"2147483648", 0, 0}, {"", 0, 0},
    };
    for (const auto& [name, read] : readers) {
        const bool ini = std::string(name) == "Vorna.ini";
        for (const auto& c : cases) EXPECT_EQ(read(c.text), ini ? c.ini : c.decimal) << name << " \"" << c.text << "\"";
    }
}

// A count may fall below zero when more pieces were used than counted: a
// negative count is kept as it is, through loading and saving.
TEST(TextFiles, ANegativeStockCountIsKeptThroughASave) {
    TempDir t;
    WriteFile(t / "Scorta.maz", CrLf({StockLine("Romano", "-3"), StockLine("Mirage", "+3")}));
    StockTable table;
    LoadStockFile(t / "Scorta.maz", "QtaMin", table);
    SaveStockFile(t / "Scorta.maz", table);
    EXPECT_EQ(test::ReadFile(t / "Scorta.maz"), CrLf({StockLine("Mirage", "3"), StockLine("Romano", "-3")}));
}

}  // namespace
}  // namespace vorna

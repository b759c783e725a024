/*
 * Checks that a layout file is read into a Layout and written back. ParseLayoutFile and
 * ReadLayoutFile fill a Layout from CR-LF text, and FormatLayoutFile and WriteLayoutFile turn one
 * back into text. ProjectTitle and ProposedFileName derive names from a file path. The helpers
 * Header and Concat build files line by line, Parsed parses them and expects success, and Sample
 * gives each type a distinct value in every field. The tests cover round trips, exact output for
 * three types, the older first-line generation, cut and unreadable values, refused contents, and
 * that a failed read or write leaves the layout and the disk unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "fixture.h"
#include "layout.h"
#include "layoutfile.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Taking a by value lets the copy be appended to and returned without touching the caller's
// vector.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Header lines 1 to 12 with a given first line and layout type, and
// recognisable slab values.
std::vector<std::string> Header(const std::string& first, const std::string& type) {
    // The 700 at index 5 is read back as iAltezza and the 90 at index 11 as iLargDate, as later
    // tests check.
    return {first, "1", "0", type, "1", "700", "500", "20", "30", "15", "", "90"};
}

// A failed parse is only a non-fatal failure, so the partly filled layout is still returned and
// the caller's checks still run.
Layout Parsed(const std::string& content) {
    Layout layout;
    Utf8Text error;
    EXPECT_TRUE(ParseLayoutFile(content, layout, error)) << error;
    return layout;
}

// A layout of the given type with a different value in every place the file
// keeps, untrimmed texts and a row spacing on line 1 even where the file has
// none for it.
Layout Sample(int32_t type) {
    Layout l;
    l.iInterlinea = 1;
    l.iCarattere = 1;
    l.iTipoLastra = type;
    l.iDimensioniLastra = 1;
    l.iAltezza = 800;
    l.iLarghezza = 600;
    l.iBSup = 40;
    l.iBInf = 50;
    l.iBLat = 35;
    l.iLargDate = 140;
    // The first text has blanks around it and a byte above 0x7F to exercise trimming, and only
    // lines with a prefix slot get a prefix so that prefixes survive the round trip.
    for (int i = 0; i < LayoutLineCount(type); ++i) {
        InscriptionRow line;
        line.text = i == 0 ? "  MARIO ROSS\xC8 " : "RIGA " + std::to_string(i + 1);
        line.font = i % 2;
        line.style = i + 1;
        line.height = i + 2;
        line.spacing = i + 3;
        line.alignment = i % 3;
        if (LayoutLineHasPrefix(type, i)) {
            line.prefix = " DI" + std::to_string(i) + " ";
            line.prefixHeight = i + 4;
            line.prefixGap = i + 7;
        }
        line.lineSpacing = std::to_string(10 + i);
        l.lines.push_back(line);
    }
    // Type 1 fixes its alignments and gives its right half-line the first line's choices and row
    // spacing "0", so Sample sets what the reader will produce and equality can hold.
    if (type == 1) {
        const int32_t fixed[] = {2, 0, 1, 1};
        for (int i = 0; i < 4; ++i) l.lines[i].alignment = fixed[i];
        InscriptionRow& half = l.lines[1];
        half.font = l.lines[0].font, half.style = l.lines[0].style;
        half.height = l.lines[0].height, half.spacing = l.lines[0].spacing;
        half.lineSpacing = "0";
        l.halfLineGap = "22";
    }
    // Every date row with dates and choices of its own.
    for (size_t pair = 0; pair < FindLayoutType(type)->DatesRows().size(); ++pair) {
        const auto n = static_cast<int32_t>(pair);
        l.Dates(pair) = {"05-03-195" + std::to_string(pair), "17-11-202" + std::to_string(pair), n, 2 + n, 3 + n,
                         8 + n, std::to_string(16 + n)};
    }
    return l;
}

// fileLines is traced from WritesLayout1LineByLine for type 0: 12 header lines, three 10-line
// blocks and 12 lines of dates and trailer make 54.
TEST(LayoutFile, RoundTripKeepsEverythingButTheDocumentedLosses) {
    struct Case {
        int32_t type;
        size_t fileLines;
    };
    const Case cases[] = {{0, 54}, {1, 64}, {2, 53}, {3, 62}, {4, 74}};
    for (const Case& c : cases) {
        SCOPED_TRACE("layout type " + std::to_string(c.type));
        TempDir t;
        const Layout written = Sample(c.type);
        WriteLayoutFile(t / "Rossi.LAP", written);
        EXPECT_EQ(SplitLines(ReadFile(t / "Rossi.LAP")).size(), c.fileLines);

        // Texts and prefixes come back without their outer blanks.
        Layout expected = written;
        for (InscriptionRow& line : expected.lines) {
            line.text = Trim(line.text);
            line.prefix = Trim(line.prefix);
        }
        // A line without a line-spacing edit of its own keeps none.
        for (size_t i = 0; i < expected.lines.size(); ++i)
            if (!FindLayoutType(c.type)->lines[i].lineSpacing) expected.lines[i].lineSpacing = "0";

        Layout read;
        Utf8Text error;
        ASSERT_TRUE(ReadLayoutFile(t / "Rossi.LAP", read, error)) << error;
        EXPECT_EQ(read.lines.size(), static_cast<size_t>(LayoutLineCount(c.type)));
        // Layout equality covers the header and every date block as well.
        EXPECT_EQ(read, expected);
    }
}

// The sample layouts, one of each type, are written back byte for byte.
TEST(LayoutFile, TheSampleLayoutsAreWrittenBackAsTheyWereRead) {
    // Comparing raw bytes also covers line ends, blanks and number formats.
    for (const char* sample : {"Rossi.LAP", "Bianchi.LAP", "Esposito.LAP", "Famiglia Ricci.LAP", "Coniugi.LAP"}) {
        SCOPED_TRACE(sample);
        const std::string bytes = ReadFile(fs::path(VORNA_DEMO_PROGRAM_DIR) / sample);
        Layout layout;
        Utf8Text error;
        ASSERT_TRUE(ParseLayoutFile(bytes, layout, error)) << error;
        EXPECT_EQ(FormatLayoutFile(layout), bytes);
    }
}

// "1|1" comes from iInterlinea 1, the texts keep their blanks, and the final "0" stands where type
// 1 writes its half-line gap.
TEST(LayoutFile, WritesLayout1LineByLine) {
    Layout l;
    l.iInterlinea = 1;
    l.iTipoLastra = 0;
    l.iDimensioniLastra = 1;
    l.iAltezza = 600, l.iLarghezza = 400, l.iBSup = 30, l.iBInf = 40, l.iBLat = 25, l.iLargDate = 120;
    l.lines = {{"GIUSEPPE", 0, 1, 2, 6, 1, "", 0, 0, "12"},
               // A prefix on a line that has none is not written.
               {" VERDI ", 1, 0, 3, 5, 0, "X", 3, 4, "10"},
               {"RIPOSA IN PACE", 0, 0, 1, 4, 2, "", 0, 0, "8"}};
    l.dates = {"05-03-1950", "17-11-2020", 1, 1, 2, 7, "14"};
    EXPECT_EQ(FormatLayoutFile(l),
              CrLf({"1|1", "0", "0", "0", "1", "600", "400", "30", "40", "25", "", "120",
                    "GIUSEPPE", "0", "1", "2", "6", "1", "", "0", "0", "12",
                    " VERDI ", "1", "0", "3", "5", "0", "", "0", "0", "10",
                    "RIPOSA IN PACE", "0", "0", "1", "4", "2", "", "0", "0", "8",
                    "05-03-1950", "1", "1", "2", "7", "17-11-2020", "1", "1", "2", "7", "14", "0"}));
}

// The right half-line is written with the first line's font, style, height and spacing, no prefix
// and row spacing "0". Empty dates are written as empty lines, and the half-line gap "20" closes
// the file.
TEST(LayoutFile, WritesLayout2WithItsFixedValues) {
    Layout l;
    l.iTipoLastra = 1;
    l.lines = {{"ANNA", 1, 0, 2, 6, 0, "", 0, 0, "11"},
               // The right half-line's own choices and spacing are not its to keep.
               {"MARIA", 0, 3, 1, 9, 2, "Z", 5, 5, "77"},
               {"BIANCHI", 0, 1, 2, 5, 1, "DI", 1, 8, "13"},
               {"CIAO", 1, 1, 1, 4, 1, "", 0, 0, "9"}};
    l.dates = {"", "", 0, 2, 3, 6, "15"};
    l.halfLineGap = "20";
    EXPECT_EQ(FormatLayoutFile(l),
              CrLf({"0|1", "0", "0", "1", "0", "0", "0", "0", "0", "0", "", "0",
                    "ANNA", "1", "0", "2", "6", "2", "", "0", "0", "11",
                    "MARIA", "1", "0", "2", "6", "0", "0", "0", "0", "0",
                    "BIANCHI", "0", "1", "2", "5", "0", "DI", "1", "8", "13",
                    "CIAO", "1", "1", "1", "4", "1", "", "0", "0", "9",
                    "", "0", "2", "3", "6", "", "0", "2", "3", "6", "15", "20"}));
}

// Layout 5 (type 4): the four lines, then the date block of each name in turn.
TEST(LayoutFile, WritesLayout5WithTheDatesOfEachNameInTurn) {
    Layout l;
    l.iTipoLastra = 4;
    l.lines = {{"RIPOSANO", 0, 0, 3, 6, 1, "QUI", 2, 15, "99"},  // the first line has no line spacing of its own
               {"GIUSEPPE VERDI", 0, 0, 5, 6, 1, "X", 1, 1, "20"},  // a prefix on a line without one is not written
               {"ROSA VERDI", 1, 0, 4, 5, 2, "", 0, 0, "30"},
               {"I FIGLI", 0, 1, 2, 5, 0, "", 0, 0, "25"}};
    l.dates = {"14-02-1925", "08-09-1998", 0, 0, 3, 4, "15"};
    // Each block is written as the birth date and four numbers, then the death date and the same
    // four numbers, then its last text, and no half-line gap follows.
    l.Dates(1) = {"30-06-1930", "", 1, 0, 2, 7, "16"};
    EXPECT_EQ(FormatLayoutFile(l),
              CrLf({"0|1", "0", "0", "4", "0", "0", "0", "0", "0", "0", "", "0",
                    "RIPOSANO", "0", "0", "3", "6", "1", "QUI", "2", "15", "0",
                    "GIUSEPPE VERDI", "0", "0", "5", "6", "1", "", "0", "0", "20",
                    "ROSA VERDI", "1", "0", "4", "5", "2", "", "0", "0", "30",
                    "I FIGLI", "0", "1", "2", "5", "0", "", "0", "0", "25",
                    "14-02-1925", "0", "0", "3", "4", "08-09-1998", "0", "0", "3", "4", "15",
                    "30-06-1930", "1", "0", "2", "7", "", "1", "0", "2", "7", "16"}));
}

// A bar with anything after it, or nothing, marks the current generation, while a first line
// without a bar marks the older one; blanks around either part are ignored.
TEST(LayoutFile, FirstLineHoldsTheLineSpacingModeAndTellsTheGeneration) {
    EXPECT_EQ(SplitLines(FormatLayoutFile(Sample(0)))[0], "1|1");
    Layout automatic = Sample(0);
    automatic.iInterlinea = 0;
    EXPECT_EQ(SplitLines(FormatLayoutFile(automatic))[0], "0|1");

    // The block after the header reads "7", "3", "6": typeface 7 and style 3
    // in the current generation, the combined value 7 in the older one.
    struct Case {
        std::string first;
        int32_t mode;
        bool older;
    };
    const Case cases[] = {
        {"0|1", 0, false}, {"1|1", 1, false}, {" 1 | 1 ", 1, false}, {"1|", 1, false},
        {"1", 1, true},    {"0", 0, true},    {" 0 ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line 1 \"" + c.first + "\"");
        const Layout l = Parsed(CrLf(Concat(Header(c.first, "0"), {"ROSSI", "7", "3", "6", "5", "4"})));
        EXPECT_EQ(l.iInterlinea, c.mode);
        ASSERT_EQ(l.lines.size(), 3u);
        const InscriptionRow& line = l.lines[0];
        // In the older generation the combined 7 gives font 1 and style 2, so each later value
        // moves up one place: height 3, spacing 6, alignment 5.
        if (c.older) {
            EXPECT_EQ(std::vector<int32_t>({line.font, line.style, line.height, line.spacing, line.alignment}),
                      std::vector<int32_t>({1, 2, 3, 6, 5}));
        } else {
            EXPECT_EQ(std::vector<int32_t>({line.font, line.style, line.height, line.spacing, line.alignment}),
                      std::vector<int32_t>({7, 3, 6, 5, 4}));
        }
    }
}

TEST(LayoutFile, OlderGenerationSplitsTheCombinedValue) {
    struct Case {
        std::string combined;
        int32_t font, style;
    };
    // The combined value splits at 5: below it, font is 0 and style is the value; from 5 up, font
    // is 1 and style is the value minus 5, so 9 gives 1 and 4.
    const Case cases[] = {{"0", 0, 0}, {"3", 0, 3}, {"4", 0, 4}, {"5", 1, 0}, {"7", 1, 2}, {"9", 1, 4}, {"", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("combined value \"" + c.combined + "\"");
        const Layout l = Parsed(CrLf(Concat(Header("0", "0"), {"ROSSI", c.combined, "2", "6"})));
        EXPECT_EQ(l.lines[0].font, c.font);
        EXPECT_EQ(l.lines[0].style, c.style);
        EXPECT_EQ(l.lines[0].height, 2);
        EXPECT_EQ(l.lines[0].spacing, 6);
    }
}

TEST(LayoutFile, ReadsAWholeOlderLayout3File) {
    const Layout l = Parsed(CrLf(Concat(Header("1", "2"), {
        "ANTONIO", "7", "3", "6", "1", "", "0", "0", "99",  // no row spacing above line 1
        "FERRARI", "3", "2", "5", "2", "", "0", "0", "12",
        "ROMA", "5", "1", "4", "0", "N.", "2", "9", "11",
        "01-02-1930", "4", "2", "6",
        "03-04-2001", "9", "9", "7",  // only the spacing is taken from the death date
        "13",
    })));
    Layout expected;
    expected.iInterlinea = 1, expected.iCarattere = 1, expected.iTipoLastra = 2, expected.iDimensioniLastra = 1;
    expected.iAltezza = 700, expected.iLarghezza = 500, expected.iBSup = 20, expected.iBInf = 30, expected.iBLat = 15;
    expected.iLargDate = 90;
    expected.lines = {{"ANTONIO", 1, 2, 3, 6, 1, "", 0, 0, "0"},
                      {"FERRARI", 0, 3, 2, 5, 2, "", 0, 0, "12"},
                      {"ROMA", 1, 0, 1, 4, 0, "N.", 2, 9, "11"}};
    expected.dates = {"01-02-1930", "03-04-2001", 0, 4, 2, 7, "13"};
    EXPECT_EQ(l, expected);
}

// On reading, alignments take the type's fixed values and the last line's prefix is dropped. The
// date numbers come from the birth block except the spacing, which is the death block's 8, and
// "20" becomes the half-line gap.
TEST(LayoutFile, ReadsLayout2WithItsFixedValues) {
    const std::vector<std::string> body = {
        "ANNA", "1", "0", "2", "6", "0", "", "0", "0", "11",
        "MARIA", "0", "3", "1", "9", "2", "Z", "5", "5", "77",  // only the text is the half-line's own
        "BIANCHI", "0", "1", "2", "5", "2", "DI", "1", "8", "13",
        "CIAO", "1", "1", "1", "4", "0", "Y", "3", "3", "9",  // the last line has no prefix
        "12-12-1912", "1", "2", "3", "6", "", "0", "0", "0", "8", "15", "20",
    };
    const Layout l = Parsed(CrLf(Concat(Header("0|1", "1"), body)));
    const std::vector<InscriptionRow> lines = {{"ANNA", 1, 0, 2, 6, 2, "", 0, 0, "11"},
                                           {"MARIA", 1, 0, 2, 6, 0, "", 0, 0, "0"},
                                           {"BIANCHI", 0, 1, 2, 5, 1, "DI", 1, 8, "13"},
                                           {"CIAO", 1, 1, 1, 4, 1, "", 0, 0, "9"}};
    EXPECT_EQ(l.lines, lines);
    EXPECT_EQ(l.dates, (LayoutDates{"12-12-1912", "", 1, 2, 3, 8, "15"}));
    EXPECT_EQ(l.halfLineGap, "20");
}

// A cut file still parses and sets *incomplete. Absent values read as empty or zero, but fixed
// values of the type, such as type 1's alignments and "0" row spacings, are still applied.
TEST(LayoutFile, MissingLinesReadAsEmpty) {
    struct Case {
        std::string name;
        std::string content;
        int32_t type;
        std::vector<InscriptionRow> lines;
        std::string halfLineGap;
    };
    const InscriptionRow empty{"", 0, 0, 0, 0, 0, "", 0, 0, ""};
    InscriptionRow firstOfLayout4 = empty;  // no row spacing above it
    firstOfLayout4.text = "PRIMA", firstOfLayout4.font = 1, firstOfLayout4.lineSpacing = "0";
    // Layout 2 keeps its fixed alignments, and its right half-line has no row spacing.
    std::vector<InscriptionRow> layout2(4, empty);
    layout2[0].alignment = 2, layout2[2].alignment = 1, layout2[3].alignment = 1;
    layout2[1].lineSpacing = "0";
    const Case cases[] = {
        {"header up to the layout type", CrLf({"0|1", "0", "0", "1"}), 1, layout2, ""},
        {"cut inside the first block", CrLf(Concat(Header("0|1", "3"), {"PRIMA", "1"})), 3,
         {firstOfLayout4, empty, empty, empty, empty}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        Utf8Text error;
        bool incomplete = false;
        EXPECT_TRUE(ParseLayoutFile(c.content, l, error, &incomplete)) << error;
        EXPECT_TRUE(incomplete);
        EXPECT_EQ(l.iTipoLastra, c.type);
        EXPECT_EQ(l.lines, c.lines);
        if (LayoutHasDates(c.type)) {
            EXPECT_EQ(l.dates, (LayoutDates{"", "", 0, 0, 0, 0, ""}));
        }
        EXPECT_EQ(l.halfLineGap, c.halfLineGap);
    }
}

// A number counts only if its whole text, blanks aside, is an integer that fits int32_t; anything
// else reads 0 but still takes its line.
TEST(LayoutFile, NumbersThatCannotBeReadCountZero) {
    struct Case {
        std::string text;
        int32_t value;
    };
    const Case cases[] = {{"850", 850}, {" 850\t", 850}, {"-3", -3}, {"", 0},
                          {"abc", 0},   {"12mm", 0},     {"1.5", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        std::vector<std::string> header = Header("0|1", "3");
        header[5] = c.text;  // the slab height
        const Layout l = Parsed(CrLf(Concat(header, {"PRIMA", "1", c.text, "2"})));
        EXPECT_EQ(l.iAltezza, c.value);
        EXPECT_EQ(l.lines[0].style, c.value);
        EXPECT_EQ(l.lines[0].height, 2);  // the lines after it stay in place
    }
}

// The writer's own output is the reference, so only LF ends and trailing blanks and tabs are
// tested.
TEST(LayoutFile, LineEndsAndBlanksDoNotMatter) {
    const std::string crlf = FormatLayoutFile(Sample(3));
    const Layout expected = Parsed(crlf);
    EXPECT_EQ(Parsed(ReplaceAll(crlf, "\r\n", "\n")), expected);
    EXPECT_EQ(Parsed(ReplaceAll(crlf, "\r\n", " \t\r\n")), expected);
}

// The CR-LF inside the text is written as two blanks, so the file keeps its 54 lines and the dates
// are still found.
TEST(LayoutFile, LineBreakInsideATextIsWrittenAsABlank) {
    Layout l = Sample(0);
    l.lines[1].text = "VIA\r\nROMA";
    const std::string content = FormatLayoutFile(l);
    EXPECT_EQ(SplitLines(content).size(), 54u);
    EXPECT_EQ(Parsed(content).lines[1].text, "VIA  ROMA");
    EXPECT_EQ(Parsed(content).dates, l.dates);
}

// Every refused content gives the same error and leaves the layout equal to Sample(2), so the
// parser must not write into it before the content is accepted.
TEST(LayoutFile, AFileThatIsNoLayoutFileIsRefusedAndLeavesTheLayoutAlone) {
    const std::string body = CrLf(Concat(Header("0|1", "0"), {"ROSSI", "0", "0", "2"}));
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"blank first line", "\r\n" + body},
        {"first line not a mode", CrLf(Concat(Header("x|1", "0"), {"ROSSI"}))},
        {"a mode that does not exist", CrLf(Concat(Header("2|1", "0"), {"ROSSI"}))},
        {"layout type not a number", CrLf(Concat(Header("0|1", "uno"), {"ROSSI"}))},
        {"a NUL byte", body + std::string("\0", 1)},
        {"an escape inside a text", CrLf(Concat(Header("0|1", "0"), {"ROS\x1bSI"}))},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& [name, content] : refused) {
        SCOPED_TRACE(name);
        Layout l = Sample(2);
        Utf8Text error;
        EXPECT_FALSE(ParseLayoutFile(content, l, error));
        EXPECT_EQ(error, Utf8Text("this is not a layout file: it was not opened"));
        EXPECT_EQ(l, Sample(2));
    }
    // Tabs, and a whole file, are fine; only a file cut short is incomplete.
    Layout l;
    Utf8Text error;
    bool incomplete = true;
    EXPECT_TRUE(ParseLayoutFile(FormatLayoutFile(Sample(0)), l, error, &incomplete)) << error;
    EXPECT_FALSE(incomplete);
    EXPECT_TRUE(ParseLayoutFile(CrLf(Concat(Header("1|1", "0"), {"ROSSI\tMARIO"})), l, error, &incomplete)) << error;
    EXPECT_TRUE(incomplete);
}

// A date with no digit at all reads back empty, whatever separators and blanks it holds.
TEST(LayoutFile, DateWithoutDigitsIsNoDate) {
    Layout l = Sample(2);
    l.dates.birth = "  -  -    ";
    l.dates.death = "-";
    const Layout read = Parsed(FormatLayoutFile(l));
    EXPECT_EQ(read.dates.birth, "");
    EXPECT_EQ(read.dates.death, "");
}

// The header is applied before the type is checked against LayoutCount(), so the height and date
// width stay and no lines are read. The error counts types from 1, so "-1" is told as layout type
// 0.
TEST(LayoutFile, ALayoutTypeNoLayoutHasIsRefused) {
    for (const std::string& type : {std::to_string(LayoutCount()), std::string("7"), std::string("-1")}) {
        SCOPED_TRACE("layout type " + type);
        TempDir t;
        WriteFile(t / "odd.lap", CrLf(Concat(Header("0|1", type), {"ROSSI", "1", "2", "3"})));
        Layout l = Sample(0);
        Utf8Text error;
        EXPECT_FALSE(ReadLayoutFile(t / "odd.lap", l, error));
        // Told as the operator numbers the layouts, from 1.
        EXPECT_NE(error.str().find("layout type " + std::to_string(std::stoi(type) + 1)), std::string::npos) << error;
        EXPECT_NE(error.str().find("odd.lap"), std::string::npos) << error;
        EXPECT_EQ(l.iTipoLastra, std::stoi(type));
        EXPECT_EQ(l.iAltezza, 700);
        EXPECT_EQ(l.iLargDate, 90);
        EXPECT_TRUE(l.lines.empty());
    }
}

// A missing path and a folder both fail with a message.
TEST(LayoutFile, FileThatCannotBeReadLeavesTheLayoutAlone) {
    TempDir t;
    fs::create_directory(t / "folder.lap");
    for (const fs::path& path : {t / "none.lap", t / "folder.lap"}) {
        SCOPED_TRACE(path.filename().string());
        Layout l = Sample(1);
        Utf8Text error;
        EXPECT_FALSE(ReadLayoutFile(path, l, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(l, Sample(1));
    }
}

// A type out of range makes FormatLayoutFile throw IoError, and WriteLayoutFile throws before
// touching the disk, so only old.lap remains.
TEST(LayoutFile, WritingABadLayoutTypeWritesNothing) {
    TempDir t;
    WriteFile(t / "old.lap", "old content");
    Layout l = Sample(0);
    l.iTipoLastra = LayoutCount();
    EXPECT_THROW(FormatLayoutFile(l), IoError);
    EXPECT_THROW(WriteLayoutFile(t / "old.lap", l), IoError);
    EXPECT_THROW(WriteLayoutFile(t / "new.lap", l), IoError);
    EXPECT_EQ(ReadFile(t / "old.lap"), "old content");
    EXPECT_FALSE(fs::exists(t / "new.lap"));
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
}

TEST(LayoutFile, FailedWriteLeavesEverythingAsItWas) {
    TempDir t;
    WriteFile(t / "Rossi.lap" / "inside.txt", "kept");
    // The target path is a folder, so the write fails and must leave it and its content alone.
    EXPECT_THROW(WriteLayoutFile(t / "Rossi.lap", Sample(2)), IoError);
    EXPECT_TRUE(fs::is_directory(t / "Rossi.lap"));
    EXPECT_EQ(ReadFile(t / "Rossi.lap" / "inside.txt"), "kept");
    // No half-written file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);

    // An existing file is replaced as a whole.
    WriteFile(t / "Bianchi.lap", std::string(5000, 'x'));
    // The old 5000 bytes are longer than the new content, so a partial overwrite would leave
    // trailing bytes and fail the comparison.
    WriteLayoutFile(t / "Bianchi.lap", Sample(2));
    EXPECT_EQ(ReadFile(t / "Bianchi.lap"), FormatLayoutFile(Sample(2)));
}

// The title is the last part after either separator, trimmed of outer blanks, with the first
// ".lap" in any case removed. Even mid-name, so "X.LAPIDE.LAP" gives "XIDE.LAP". Trimming comes
// first, so " Rossi .lap" keeps its inner blank, and a path ending in a separator gives an empty
// title.
TEST(ProjectTitle, IsTheFileNameWithoutItsFirstLapExtension) {
    struct Case {
        std::string fileName, title;
    };
    const Case cases[] = {
        {"Rossi.lap", "Rossi"},
        {"C:\\dir\\X.LAPIDE.LAP", "XIDE.LAP"},
        {"/home/laboratorio/Verdi.Lap", "Verdi"},
        {"C:\\Lapidi/2024\\Bianchi.LAP", "Bianchi"},
        {"C:\\dir\\  Rossi.lap  ", "Rossi"},
        {"C:\\dir\\ Rossi .lap", "Rossi "},
        {"Senza estensione", "Senza estensione"},
        {"C:\\dir\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProjectTitle(c.fileName), c.title) << c.fileName;
}

// An empty title is replaced by the fallback name before the extension is added.
TEST(ProposedFileName, IsTheProjectTitleWithTheExtensionOrTheFallback) {
    EXPECT_EQ(ProposedFileName("Rossi.LAP", ".dxf", "Lastra"), "Rossi.dxf");
    EXPECT_EQ(ProposedFileName("C:\\Lapidi\\Famiglia Bianchi.lap", ".pdf", "Lastra"), "Famiglia Bianchi.pdf");
    EXPECT_EQ(ProposedFileName("", ".pdf", "Lastra"), "Lastra.pdf");
    EXPECT_EQ(ProposedFileName("C:\\dir\\", ".dxf", "Platte"), "Platte.dxf");
}

}  // namespace
}  // namespace vorna

/*
 * Runs the command-line entry point in process and checks its exit status, standard output and
 * standard error for measure, lookup and compose. The runs use the demo program directory or one
 * generated by ProgramDir. RunCli captures both streams so each case can compare exact text.
 * Status 0 means success, 1 a failed run whose message names the file or the problem, and 2 a
 * usage error given as one line prefixed "vorna-cli: ". Some tests edit the ini, put directories
 * where files belong, or rewrite a demo layout with extreme values to reach the error paths.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <sstream>

#include "commands.h"
#include "datamodule.h"
#include "fixture.h"
#include "layoutfile.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ProgramDir;

struct Result {
    int status;
    std::string out, err;
};

// Cases that need another program directory mostly pass --dir inside args and leave this default
// as it is.
Result RunCli(const std::vector<std::string>& args, const fs::path& dir = VORNA_DEMO_PROGRAM_DIR) {
    std::ostringstream out, err;
    const int status = cli::Run(args, dir, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliMeasure, PrintsTheGaugeWidthOfTheDemoCatalogue) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Without --exact the width is rounded to whole millimetres, so the 58.8 of AV prints as 59;
    // with --exact it has four decimals. Lower-case av measures the same as AV.
    const Case cases[] = {
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "--spacing", "3", " A"}, "54\n"},
        // Romano Classico has the pair AV of 2.2 mm at 22 mm: 62 - 3.2.
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "--spacing", "3", "AV"}, "59\n"},
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "--spacing", "3", "--exact", "AV"}, "58.8000\n"},
        {{"measure", "--exact", "--font", "0", "--style", "0", "--height", "2", "--spacing", "3", "av"}, "58.8000\n"},
        // The spacing defaults to 6.
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "AB"}, "61\n"},
        {{"measure", "--font", "0", "--style", "0", "--height", "5", "--spacing", "0", "\xC3\xB2"}, "38\n"},  // ò -> Ò
        {{"measure", "--font", "1", "--style", "0", "--height", "3", "--spacing", "0", "W"}, "46\n"},
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "--prefix", "di", "--prefix-height", "1",
          "--prefix-gap", "20", "ANNI"},
         "170\n"},
        {{"measure", "--font", "0", "--style", "0", "--height", "2", "--", "--"}, "52\n"},  // "--" ends the options
    };
    // Stderr must also be empty, so a warning on a successful run fails the case.
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, "");
    }
}

TEST(CliMeasure, ATypefaceWithoutASlotMeasuresTheSpacingAloneAsItsGaugeDoes) {
    // The default ini is edited to declare three typefaces, inserting TipoFont3 at position 7 of
    // its lines, so font index 2 names the typeface this test is about.
    std::vector<std::string> ini = ProgramDir::DefaultIni();
    for (auto& line : ini)
        if (line == "NFont=2") line = "NFont=3";
    ini.insert(ini.begin() + 7, "TipoFont3=Gotico");
    ProgramDir p(ini);
    const std::string dir = p.Path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        // Its style and height lists are empty: whatever indexes are given,
        // only the 3 spacings of ROMA count.
        {{"--font", "2", "--style", "0", "--height", "0", "--spacing", "7", "ROMA"}, 0, "21\n"},
        {{"--font", "2", "--style", "3", "--height", "5", "--spacing", "7", "--exact", "ROMA"}, 0, "21.0000\n"},
        {{"--font", "2", "--style", "0", "--height", "0", "--spacing", "7", "--prefix", "IL", "--prefix-height", "4",
          "--prefix-gap", "20", "ROMA"},
         0, "48\n"},
        // A typeface with a slot still measures its pieces, and checks its lists.
        {{"--font", "0", "--style", "0", "--height", "0", "--spacing", "7", "ROMA"}, 0, "104\n"},  // 17 + 22 + 24 + 20 + 21
        {{"--font", "1", "--style", "1", "--height", "0", "--spacing", "7", "ROMA"}, 2, ""},
        // Beyond the typeface list.
        {{"--font", "3", "--style", "0", "--height", "0", "--spacing", "7", "ROMA"}, 2, ""},
    };
    // Every case is prefixed with measure --dir so that the edited directory is used.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"measure", "--dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunCli(args);
        // args[1], [3] and [5] are the values of --font, --style and --height, which label a
        // failing case.
        SCOPED_TRACE(c.args[1] + " " + c.args[3] + " " + c.args[5]);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Stderr is expected empty exactly when the status is 0.
        EXPECT_EQ(r.err.empty(), c.status == 0) << r.err;
    }
}

// The demo's text for Font must not start with "E - ", the form an unknown key gets. The key is
// trimmed and matched without regard to case, so "  FONT  " gives the same output.
TEST(CliLookup, PrintsTheTextOfTheConfiguredLanguage) {
    const Result plain = RunCli({"lookup", "font"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_FALSE(plain.out.empty());
    EXPECT_NE(plain.out.rfind("E - ", 0), 0u);
    EXPECT_EQ(RunCli({"lookup", "  FONT  "}).out, plain.out);
    // An unknown key comes back upper-cased after "E - ".
    EXPECT_EQ(RunCli({"lookup", "NonEsiste"}).out, "E - NONESISTE\n");

    ProgramDir p;  // texts come out as UTF-8
    EXPECT_EQ(RunCli({"lookup", "--dir", p.Path().string(), "QtaMin"}).out, "Qtà minima\n");
}

// Each list is wrong in exactly one way: no arguments, a missing option or text, a height that is
// not decimal, an extra text, an unknown or repeated option, an option missing its value, a prefix
// without its height and gap or the reverse, or an index beyond a catalogue list.
TEST(CliErrors, BadArgumentsGiveOneLineAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"compose"},
        {"measure", "--style", "0", "--height", "2", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "due", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "0x2", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "2"},
        {"measure", "--font", "0", "--style", "0", "--height", "2", "A", "B"},
        {"measure", "--font", "0", "--style", "0", "--height", "2", "--color", "red", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "2", "--spacing"},
        {"measure", "--font", "0", "--font", "1", "--style", "0", "--height", "2", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "2", "--prefix-height", "1", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "2", "--prefix", "DI", "A"},
        {"measure", "--font", "2", "--style", "0", "--height", "2", "A"},
        {"measure", "--font", "1", "--style", "1", "--height", "2", "A"},
        {"measure", "--font", "1", "--style", "0", "--height", "4", "A"},
        {"measure", "--font", "0", "--style", "0", "--height", "-1", "A"},
        {"lookup"},
        {"lookup", "a", "b"},
    };
    for (const auto& args : cases) {
        const Result r = RunCli(args);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        // Exactly one newline means the message is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("vorna-cli: ", 0), 0u) << r.err;
    }
}

TEST(CliErrors, AProgramDirectoryWithoutItsLanguageFileEndsWithStatus1) {
    // The ini names a language file that the directory lacks, so lookup and measure are both
    // expected to stop with status 1 and this exact message before any output.
    ProgramDir p({"[Vorna]", "dbMessaggi=VORNA.DEU"});
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"lookup", "--dir", p.Path().string(), "Font"},
             {"measure", "--dir", p.Path().string(), "--font", "0", "--style", "0", "--height", "0", "A"}}) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error #1: Language file not found\n");
    }
}

TEST(CliErrors, AnUnreadableKerningFileNamesTheFile) {
    ProgramDir p;
    // A directory at the kerning file's path makes it unreadable. Even lookup, which measures
    // nothing, is expected to fail and name that file, so the catalogue is read for this command
    // too.
    fs::create_directories(p.Path() / "Romano/Classico/STRETTE.VRN/x");
    const Result r = RunCli({"lookup", "--dir", p.Path().string(), "Font"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("STRETTE.VRN"), std::string::npos) << r.err;
}

std::string Demo(const std::string& name) { return (fs::path(VORNA_DEMO_PROGRAM_DIR) / name).string(); }

// Each --list line starts with the outline path of a placed piece relative to the program
// directory, and that path must exist. More than ten lines are expected for each sample.
TEST(CliCompose, ListsEveryPlacedCharacterOfTheSampleLayouts) {
    for (const char* sample : {"Rossi.LAP", "Bianchi.LAP", "Esposito.LAP", "Famiglia Ricci.LAP"}) {
        const Result r = RunCli({"compose", Demo(sample), "--list"});
        EXPECT_EQ(r.status, 0) << sample << ": " << r.err;
        EXPECT_EQ(r.err, "") << sample;
        std::istringstream lines(r.out);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            // path, dX, dY, width, height: four decimals, tab-separated, "/" separators
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
            EXPECT_EQ(line.find('\\'), std::string::npos) << line;
            EXPECT_NE(line.find(".STA\t"), std::string::npos) << line;
            EXPECT_TRUE(fs::exists(fs::path(VORNA_DEMO_PROGRAM_DIR) / line.substr(0, line.find('\t')))) << line;
        }
        EXPECT_GT(count, 10) << sample;
    }
    const Result rossi = RunCli({"compose", Demo("Rossi.LAP"), "--list"});
    // Pins the whole first line of Rossi.LAP, so any change in placement or number formatting
    // shows up here.
    EXPECT_EQ(rossi.out.substr(0, rossi.out.find('\n')), "Romano/Classico/5/77.STA\t239.5000\t5.0000\t57.6600\t52.0000");
}

TEST(CliCompose, WritesTheDxfDrawing) {
    test::TempDir t;
    const Result r = RunCli({"compose", Demo("Esposito.LAP"), "--dxf", (t / "esposito.dxf").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string dxf = test::ReadFile(t / "esposito.dxf");
    // The slab's code in a comment, then the drawing.
    ASSERT_EQ(dxf.rfind("  999\r\nVorna Brisko ", 0), 0u);
    // The expected offset assumes a code as long as the "0000-0000" placeholder, so any code of
    // that width passes.
    EXPECT_EQ(dxf.find("\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"), std::string("  999\r\nVorna Brisko 0000-0000").size());
    EXPECT_NE(dxf.find("CONTOUR"), std::string::npos);
    EXPECT_NE(dxf.find("HOLE"), std::string::npos);
    // 23 is the length of the closing ENDSEC and EOF groups with their CRLFs.
    EXPECT_EQ(dxf.substr(dxf.size() - 23), "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST(CliCompose, FailuresNameTheFileAndEndWithStatus1) {
    ProgramDir p;
    // A layout written in the layout file's own line format, with the text ROSSI, into a program
    // directory that has no piece files.
    test::WriteFile(p.Path() / "broken.LAP", test::CrLf({"0|1", "0", "0", "3", "0", "600", "800", "60", "60", "50", "", "0",
                                                        "ROSSI", "0", "0", "2", "6", "0", "", "0", "0", "0"}));
    const std::string dir = p.Path().string();
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{"compose", "--dir", dir, (p.Path() / "none.LAP").string(), "--list"}, "none.LAP"},
        // No picture and no outline in this program directory: the line ends,
        // but a prefix or date character needs its picture.
        {{"compose", Demo("Bianchi.LAP"), "--dir", dir, "--list"}, ".WMF"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    // A missing outline file fails the DXF export and names the file.
    test::WriteFile(p.Path() / "Romano/Classico/82.WMF", "");
    const Result dxf = RunCli({"compose", "--dir", dir, (p.Path() / "broken.LAP").string(), "--dxf",
                               (p.Path() / "out.dxf").string()});
    EXPECT_EQ(dxf.status, 1);
    EXPECT_NE(dxf.err.find("82.STA"), std::string::npos) << dxf.err;
    EXPECT_FALSE(fs::exists(p.Path() / "out.dxf"));
}

// The demo's text of a key, as vorna-cli prints it.
std::string DemoText(const std::string& key) {
    TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    // Converts from the 8-bit code page, because the CLI prints its texts as UTF-8.
    return Cp1252ToUtf8(dm.Lookup(key)).str();
}

// Starts from the demo layout as read back and changes one value to something no slab can have. It
// writes the result and runs compose with both --list and --dxf. Each case must end with status 1
// and no stdout within five seconds, so the bounds are checked before any work that grows with the
// values.
TEST(CliCompose, LayoutsWithValuesNoSlabCanHaveAreRefusedWithoutWritingAnything) {
    Layout rossi;
    Utf8Text error;
    ASSERT_TRUE(ReadLayoutFile(Demo("Rossi.LAP"), rossi, error)) << error;
    const struct {
        const char* what;
        std::function<void(Layout&)> change;
    } cases[] = {
        {"a slab 2^31 mm wide", [](Layout& l) { l.iLarghezza = INT32_MAX; }},
        {"a negative height", [](Layout& l) { l.iAltezza = INT32_MIN; }},
        {"a side margin of 2^31 mm", [](Layout& l) { l.iBLat = INT32_MAX; }},
        {"a spacing of 2^31 mm", [](Layout& l) { l.lines[0].spacing = INT32_MAX; }},
        {"a negative spacing", [](Layout& l) { l.lines[1].spacing = INT32_MIN; }},
        {"a row spacing of 2^31 mm", [](Layout& l) { l.lines[2].lineSpacing = "2147483647"; }},
        {"a line of 1 MB", [](Layout& l) { l.lines[0].text = std::string(1 << 20, 'M'); }},
        {"a line of 10,000 characters", [](Layout& l) { l.lines[1].text = std::string(10000, 'A'); }},
    };
    const std::string refusal = DemoText("FuoriLimiti");
    // The refusal must be a real text from the demo language file; "E - " would mean the key was
    // missing and the comparison below would prove little.
    ASSERT_EQ(refusal.find("E - "), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir t;
        Layout hostile = rossi;
        c.change(hostile);
        WriteLayoutFile(t / "Ostile.LAP", hostile);
        const auto start = std::chrono::steady_clock::now();
        const Result r = RunCli({"compose", (t / "Ostile.LAP").string(), "--list", "--dxf", (t / "out.dxf").string()});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // A file larger than any layout can be is refused before it is read.
        if (fs::file_size(t / "Ostile.LAP") > kLayoutFileLimit)
            EXPECT_NE(r.err.find("256 KB"), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "vorna-cli: " + (t / "Ostile.LAP").string() + ": " + refusal + "\n");
        // Only the layout file itself may remain in the temporary directory, so neither out.dxf
        // nor any other file was written.
        EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
    }
}

TEST(CliCompose, BadOptionsAreUsageErrors) {
    // Usage errors here are a missing layout, --paper without --pdf, a paper size the command does
    // not accept, and two layouts at once.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"compose"},
             {"compose", Demo("Rossi.LAP"), "--paper", "A4"},
             {"compose", Demo("Rossi.LAP"), "--pdf", "x.pdf", "--paper", "A5"},
             {"compose", Demo("Rossi.LAP"), Demo("Bianchi.LAP")},
         }) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
    }
}

}  // namespace
}  // namespace vorna

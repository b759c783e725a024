// The limits of a slab: a layout's values brought within them, and print
// jobs of too many sheets refused before they begin.
#include "slablimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "layout.h"
#include "outline.h"
#include "recording_canvas.h"
#include "render.h"
#include "sheetmap.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ProgramDir;

// A layout with every value inside its limits and five identical rows, so each case below puts
// exactly one value out of range and rows 1 to 4 exist for the cases that change them.
Layout Sample() {
    Layout l;
    l.iTipoLastra = 3;
    l.iAltezza = 600;
    l.iLarghezza = 800;
    l.iBSup = l.iBInf = 60;
    l.iBLat = 50;
    l.lines.assign(5, InscriptionRow{"ROSSI", 0, 0, 2, 6, 1, "DI", 1, 10, "12"});
    return l;
}

TEST(BoundLayout, BringsEveryLengthAndTextWithinWhatASlabCanBe) {
    // 1 << 20 is 1,048,576 characters, far past kMaxTextLength, so the text cases check that only
    // a prefix of exactly that length is kept.
    const std::string longText(1 << 20, 'A');
    struct Case {
        const char* what;
        std::function<void(Layout&)> change;  // puts a value out of range
        std::function<bool(const Layout&)> bounded;
    };
    // Millimetre fields are clamped into 0..kMaxLengthMM from both INT32_MAX and INT32_MIN.
    // Spacings held as strings are clamped as numbers and written back as text, so "2147483647"
    // becomes "99999" and " -5 " becomes "0". Texts are cut to their first kMaxTextLength
    // characters.
    const Case cases[] = {
        {"height", [](Layout& l) { l.iAltezza = INT32_MAX; }, [](const Layout& l) { return l.iAltezza == kMaxLengthMM; }},
        {"width", [](Layout& l) { l.iLarghezza = INT32_MIN; }, [](const Layout& l) { return l.iLarghezza == 0; }},
        {"top margin", [](Layout& l) { l.iBSup = 100000; }, [](const Layout& l) { return l.iBSup == kMaxLengthMM; }},
        {"bottom margin", [](Layout& l) { l.iBInf = -1; }, [](const Layout& l) { return l.iBInf == 0; }},
        {"side margin", [](Layout& l) { l.iBLat = -60; }, [](const Layout& l) { return l.iBLat == 0; }},
        {"date width", [](Layout& l) { l.iLargDate = 1 << 30; }, [](const Layout& l) { return l.iLargDate == kMaxLengthMM; }},
        {"spacing", [](Layout& l) { l.lines[1].spacing = -2147483647 - 1; }, [](const Layout& l) { return l.lines[1].spacing == 0; }},
        {"prefix gap", [](Layout& l) { l.lines[2].prefixGap = 2147483647; },
         [](const Layout& l) { return l.lines[2].prefixGap == kMaxLengthMM; }},
        {"row spacing", [](Layout& l) { l.lines[3].lineSpacing = "2147483647"; },
         [](const Layout& l) { return l.lines[3].lineSpacing == "99999"; }},
        {"negative row spacing", [](Layout& l) { l.lines[3].lineSpacing = " -5 "; },
         [](const Layout& l) { return l.lines[3].lineSpacing == "0"; }},
        {"date spacing", [](Layout& l) { l.dates.spacing = 123456; }, [](const Layout& l) { return l.dates.spacing == kMaxLengthMM; }},
        {"date row spacing", [](Layout& l) { l.dates.lineSpacing = "-100"; }, [](const Layout& l) { return l.dates.lineSpacing == "0"; }},
        {"half-line gap", [](Layout& l) { l.halfLineGap = "999999"; }, [](const Layout& l) { return l.halfLineGap == "99999"; }},
        {"text of 1 MB", [&](Layout& l) { l.lines[0].text = longText; },
         [&](const Layout& l) { return l.lines[0].text == longText.substr(0, kMaxTextLength); }},
        {"prefix", [&](Layout& l) { l.lines[4].prefix = longText; }, [](const Layout& l) { return l.lines[4].prefix.size() == kMaxTextLength; }},
        {"date", [&](Layout& l) { l.dates.death = longText; }, [](const Layout& l) { return l.dates.death.size() == kMaxTextLength; }},
    };
    for (const Case& c : cases) {
        // A fresh layout for each case, so a change left by an earlier case can't hide this one.
        Layout l = Sample();
        c.change(l);
        // BoundLayout reports whether it changed anything. It returns true here because one value
        // was out of range, and false on the second call because the first left nothing to change.
        EXPECT_TRUE(BoundLayout(l)) << c.what;
        EXPECT_TRUE(c.bounded(l)) << c.what;
        EXPECT_FALSE(BoundLayout(l)) << c.what << ": bounded once is bounded";
    }

    // Values at the limits, and a row spacing that is no number (it counts 0), stay as they are.
    Layout edge = Sample();
    // Exactly at the upper and lower limits, neither of which counts as out of range.
    edge.iAltezza = kMaxLengthMM;
    edge.iBSup = 0;
    edge.lines[0].text = std::string(kMaxTextLength, 'B');
    edge.lines[1].lineSpacing = "dieci";
    edge.lines[2].lineSpacing = "";
    // The copy is compared whole after the call, so a change to any field fails the test, not only
    // to the fields set here.
    const Layout before = edge;
    EXPECT_FALSE(BoundLayout(edge));
    EXPECT_EQ(edge, before);
}

class PrintSheets : public ::testing::Test {
protected:
    // Writes one outline, a single two-vertex polyline, at S/5/65.STA under the program directory:
    // the file each entry added by Add refers to.
    void SetUp() override {
        Outline dot;
        OutlineEntity e;
        e.polyline.vertices = {{0, 0}, {5, 5}};
        dot.entities = {e};
        fs::create_directories(p.Path() / "S/5");
        WriteOutlineFile(p.Path() / "S/5/65.STA", dot);
    }
    // Each entry places that outline at x, y in millimetres on the print list of dm.
    void Add(double x, double y) { dm.Print().lstStampa.push_back({"S\\5\\65.STA", x, y, 5, 5, 1}); }
    TemplateInput Input() const { return dm.Template(); }

    // The catalogue entry FogliKO set here is the text the refusal below carries.
    ProgramDir p{ProgramDir::DefaultIni(), {{"FogliKO", "Troppi fogli"}}};
    // Declared after p, so p is built first and its directory exists when dm reads it.
    TdmVorna dm{p.Path()};
    test::RecordingJob paper;  // 210 x 297 mm
};

TEST_F(PrintSheets, AreCountedWithoutPrintingAndWithoutTouchingTheList) {
    Add(20, 20);
    // x = 230 lies past the 210 mm sheet width and y = 614 past two sheet heights (594), so the
    // three entries fall on three different sheets.
    Add(20 + 210, 20);          // the page to the right
    Add(20, 20 + 297 * 2);      // two bands down
    const auto list = dm.Print().lstStampa;
    // Counting only reads the list: the list keeps its size and order, and no job starts on the
    // recording canvas.
    EXPECT_EQ(CountPrintSheets(Input(), paper), 3);
    EXPECT_EQ(dm.Print().lstStampa.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(dm.Print().lstStampa[i].sFileSagoma, list[i].sFileSagoma);
    EXPECT_FALSE(paper.begun);
    // Three sheets are within the limit, so the check doesn't throw.
    EXPECT_NO_THROW(CheckPrintSheets(dm.Messaggi, Input(), paper));
}

TEST_F(PrintSheets, OnlyTheSheetsThatCarryPiecesCount) {
    // 250 characters 100 m apart (476 sheet widths): kilometres of paper,
    // 250 sheets of it printed.
    for (int i = 0; i < 250; ++i) Add(20 + i * 476 * 210.0, 20);
    // Each step is 476 × 210 = 99,960 mm, so the last entry sits near 24.9 km and a full grid
    // would span 118,525 sheet columns. Only the 250 occupied ones count.
    EXPECT_EQ(CountPrintSheets(Input(), paper), 250);
    EXPECT_NO_THROW(CheckPrintSheets(dm.Messaggi, Input(), paper));
    // Reprinting two of them counts two.
    SheetChoice choice;
    choice.only = {3, 200};
    // With the choice narrowed to 3 and 200 the count is 2. The limit is passed explicitly because
    // the choice is the argument after it.
    EXPECT_EQ(CountPrintSheets(Input(), paper, kMaxPrintSheets, choice), 2);
}

TEST_F(PrintSheets, AJobOfTooManySheetsIsRefusedQuicklyBeforeItBegins) {
    // More characters than sheets allowed, each on a sheet of its own.
    for (int i = 0; i < kMaxPrintSheets + 50; ++i) Add(20 + (i % 250) * 99999.0, 20 + (i / 250) * 400.0);
    const auto start = std::chrono::steady_clock::now();
    // Steps of 99,999 mm across and 400 mm down put every entry on a sheet of its own. Counting
    // stops one past kMaxPrintSheets rather than going on to kMaxPrintSheets + 50.
    EXPECT_EQ(CountPrintSheets(Input(), paper), kMaxPrintSheets + 1);
    try {
        CheckPrintSheets(dm.Messaggi, Input(), paper);
        FAIL() << "the job must be refused";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Troppi fogli");
    }
    // Printing the template is refused the same way, whoever prints it.
    EXPECT_THROW(PrintTemplate(dm.Messaggi, Input(), dm.ProgramDirectory(), paper, {}, {}, false), IoError);
    // The bound covers the count, the check and the refused print together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(paper.begun);
    // The refused jobs leave the list at full length with its entries intact.
    EXPECT_EQ(dm.Print().lstStampa.size(), static_cast<size_t>(kMaxPrintSheets + 50));
    EXPECT_FALSE(dm.Print().lstStampa.back().sFileSagoma.empty());
}

}  // namespace
}  // namespace vorna

// Labelled template sheets with their assembly map, and the layout of the
// proof page.
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "outline.h"
#include "proof.h"
#include "recording_canvas.h"
#include "render.h"
#include "sheetmap.h"

namespace vorna {
namespace {

using test::ProgramDir;
using test::RecordingJob;
using Box = PrintedSheet::Box;

std::vector<MessageEntry> Messages() {
    auto m = ProgramDir::DefaultMessages();
    m.push_back({"EtichettaFoglio", "Fascia %1, foglio %2 di %3 - pagina %4 di %5"});
    m.push_back({"MappaTitolo", "Mappa: %1 x %2 mm, %3 fogli, 1:%4"});
    m.push_back({"MappaLegenda", "Legenda"});
    m.push_back({"BozzaTitolo", "Bozza %1 x %2 mm"});
    m.push_back({"BozzaScala", "Scala 1:%1"});
    m.push_back({"MM", "mm"});
    m.push_back({"FormatoData", "%d.%m.%Y"});
    m.push_back({"DimGenKO", "Lastra troppo piccola"});
    return m;
}

// Strict comparisons, so boxes that only touch along an edge do not overlap: a label whose right
// side ends exactly where a piece begins passes.
bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every print entry of the fixture names the one square outline S/1/65.STA, on a 1200 x 800 mm
// slab with side border 25 and top border 20, so only the placement of the pieces varies across
// sheets.
class SheetMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Outline square;
        OutlineEntity e;
        // A closed 10 x 10 square: the last vertex repeats the first.
        e.polyline.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        square.entities = {e};
        std::filesystem::create_directories(p.Path() / "S/1");
        WriteOutlineFile(p.Path() / "S/1/65.STA", square);
        dm.Slab().iBLat = 25, dm.Slab().iBSup = 20, dm.Slab().iLarghezza = 1200, dm.Slab().iAltezza = 800;
        // Rows of pieces across a 1200 x 800 mm slab, a few of them down to
        // the bottom edge of the sheets and across their sides.
        for (double y : {5.0, 120.0, 250.0, 280.0, 400.0, 530.0, 700.0})
            for (double x = 10; x < 1150; x += 95) dm.Print().lstStampa.push_back({"S\\1\\65.STA", x, y, 90, 60, 1});
    }
    // Built from the module each call, so a print list restored on the module is what the next
    // render and plan see.
    TemplateInput Input() const { return dm.Template(); }
    ProgramDir p{ProgramDir::DefaultIni(), Messages()};
    TdmVorna dm{p.Path()};
};

TEST_F(SheetMapTest, EverySheetIsLabelledClearOfItsPiecesAndMarkAndTheMapComesLast) {
    // Kept so the labelled run can start from exactly the pieces the plain run started from,
    // whatever the plain render left in the list.
    const std::vector<TRecStampa> composed = dm.Print().lstStampa;
    RecordingJob plain;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), plain);

    dm.Print().lstStampa = composed;
    RecordingJob labelled;
    // The map is planned on its own job and then handed to the render, which adds the labels on
    // the sheets and one more page for the map.
    SheetMap map(dm.Messaggi, dm.Slab(), PlanPrintSheets(Input(), labelled), dm.Print().lstStampa);
    EXPECT_EQ(dm.Print().lstStampa.size(), composed.size()) << "planning leaves the list as it was";
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), labelled, {}, &map);

    ASSERT_GT(plain.pages, 4);
    // The only extra page is the map, printed after every template sheet.
    EXPECT_EQ(labelled.pages, plain.pages + 1);
    // The template pages draw exactly what they draw without labels.
    auto onTemplate = [&](const RecordingJob& job) {
        std::vector<std::tuple<int, int, int, int, int>> lines;
        for (const auto& s : job.segments)
            if (s.page <= plain.pages) lines.emplace_back(s.page, s.from.x, s.from.y, s.to.x, s.to.y);
        return lines;
    };
    EXPECT_EQ(onTemplate(labelled), onTemplate(plain));

    // One label per sheet, numbered as printed, with its band and column.
    ASSERT_EQ(map.Labels().size(), static_cast<size_t>(plain.pages));
    // The job leaves the pieces it printed: planning again gives the same sheets.
    const std::vector<PrintedSheet> sheets = PlanPrintSheets(Input(), labelled);
    ASSERT_EQ(sheets.size(), map.Labels().size());
    // Band 1's sheet count is the total of the "foglio x di y" part of its labels.
    int columnsOfBand1 = 0;
    for (const PrintedSheet& s : sheets) columnsOfBand1 += s.band == 1;
    for (const PrintedSheet& s : sheets) {
        SCOPED_TRACE("page " + std::to_string(s.page));
        // Pages are numbered from 1, labels are indexed from 0.
        const auto& label = map.Labels()[static_cast<size_t>(s.page - 1)];
        ASSERT_TRUE(label.has_value());
        const std::string text = map.LabelText(s);
        EXPECT_EQ(std::count_if(labelled.texts.begin(), labelled.texts.end(),
                                [&](const auto& t) { return t.page == s.page && t.text == text; }),
                  1);
        for (const Box& piece : s.pieces) EXPECT_FALSE(Overlap(*label, piece));
        // The registration mark and its numbers take the 20 x 24 box at the sheet's origin.
        EXPECT_FALSE(Overlap(*label, {0, 0, 20, 24}));  // the mark and its numbers
        EXPECT_FALSE(Overlap(*label, s.ruler));
        // The label also stays inside the sheet: never left of its edge, never below its bottom.
        EXPECT_GE(label->x, 0);
        EXPECT_LE(label->y + label->height, s.height);
    }
    // The page total counts the map page too: with 5 template sheets the label says "pagina 2 di
    // 6".
    EXPECT_EQ(map.LabelText(sheets[1]),
              "Fascia 1, foglio 2 di " + std::to_string(columnsOfBand1) + " - pagina 2 di " +
                  std::to_string(plain.pages + 1));

    // The map: its title, a number for every printed sheet, a mark for every sheet.
    const int last = labelled.pages;
    auto textsOnMap = [&](const std::string& text) {
        return std::count_if(labelled.texts.begin(), labelled.texts.end(),
                             [&](const auto& t) { return t.page == last && t.text == text; });
    };
    // 1200 mm and the sheets beyond the slab on 190 mm of paper: 1:10.
    EXPECT_EQ(textsOnMap("Mappa: 1200 x 800 mm, " + std::to_string(plain.pages) + " fogli, 1:10"), 1);
    // Each sheet number is written exactly once on the map page, so no two sheets share a number
    // there.
    for (const PrintedSheet& s : sheets) EXPECT_EQ(textsOnMap(std::to_string(s.page)), 1) << s.page;
    // One oval per sheet on the last page, the mark that shows each sheet on the map.
    const auto marks = std::count_if(labelled.ovals.begin(), labelled.ovals.end(), [&](const auto& o) { return o.page == last; });
    EXPECT_EQ(marks, static_cast<long>(sheets.size()));
}

// Each case is an A4 sheet with its mark at 5,5 and a ruler along the bottom left; the label must
// avoid all three or report that it does not fit.
TEST(SheetLabel, GoesWhereNothingIsDrawn) {
    const double w = 210, h = 297;
    struct Case {
        const char* what;
        std::vector<Box> pieces;
        bool fits;
    } cases[] = {
        {"an empty sheet", {}, true},
        {"a row along the bottom edge", {{0, 250, 210, 47}}, true},
        {"the bottom and the top taken", {{0, 250, 210, 47}, {0, 0, 210, 30}}, true},
        {"pieces in every corner", {{150, 260, 60, 37}, {0, 260, 60, 37}, {150, 0, 60, 30}}, true},
        {"one piece over the whole sheet", {{-5, 0, 220, 297}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintedSheet sheet;
        // The comma operator chains the five assignments in one statement.
        sheet.width = w, sheet.height = h, sheet.markX = 5, sheet.markY = 5, sheet.pieces = c.pieces;
        // A 52 x 9 ruler 1 mm in from the left and ending 1 mm above the bottom edge.
        sheet.ruler = {1, h - 10, 52, 9};
        const auto label = PlaceSheetLabel(sheet, 60, 3);
        ASSERT_EQ(label.has_value(), c.fits);
        if (!label) continue;
        EXPECT_GE(label->x, 0);
        EXPECT_GE(label->y, 0);
        EXPECT_LE(label->x + label->width, w);
        EXPECT_LE(label->y + label->height, h);
        // Pieces are grown by 1 mm on every side, so the label must keep at least that gap from
        // each piece, not merely avoid touching it.
        for (const Box& b : c.pieces) EXPECT_FALSE(Overlap(*label, {b.x - 1, b.y - 1, b.width + 2, b.height + 2}));
        EXPECT_FALSE(Overlap(*label, {0, 0, 20, 24}));
        EXPECT_FALSE(Overlap(*label, sheet.ruler));
    }
    // On a free sheet: at the bottom right.
    PrintedSheet free;
    free.width = w, free.height = h, free.markX = 5, free.markY = 5;
    const auto label = PlaceSheetLabel(free, 60, 3);
    // Nothing on the sheet but the mark: the label sits 1 mm inside the bottom right corner,
    // ending at 209 and 296.
    EXPECT_DOUBLE_EQ(label->x + label->width, w - 1);
    EXPECT_DOUBLE_EQ(label->y + label->height, h - 1);
}

// The choice is written to Vorna.ini when the module goes out of scope and is read back by a new
// module.
TEST(SheetMapChoice, IsOffUntilChosenAndRemembered) {
    ProgramDir p;
    {
        TdmVorna dm(p.Path());
        EXPECT_FALSE(dm.Config().SheetMapChosen());
        dm.Config().ChooseSheetMap(true);
    }
    EXPECT_NE(test::ReadFile(p.Path() / "Vorna.ini").find("MappaFogli=1"), std::string::npos);
    TdmVorna dm(p.Path());
    EXPECT_TRUE(dm.Config().SheetMapChosen());
    dm.Config().ChooseSheetMap(false);
    // A default of 1 is passed, so a false result proves that 0 was written and not that the key
    // is missing.
    EXPECT_FALSE(TdmVorna(p.Path()).iniConfig().ReadInteger("Vorna", "MappaFogli", 1));
}

TEST(ProofLayout, TheScaleIsTheSmallestStandardOneThatFitsAndTheTextsAreTheLanguagesOwn) {
    // The scale is the smallest tested step not below the ratio: 1.01 needs 2, 4.9 takes 5, 120
    // jumps to 200.
    EXPECT_EQ(StandardScale(0.3), 1);
    EXPECT_EQ(StandardScale(1), 1);
    EXPECT_EQ(StandardScale(1.01), 2);
    EXPECT_EQ(StandardScale(4.9), 5);
    EXPECT_EQ(StandardScale(8.3), 10);
    EXPECT_EQ(StandardScale(120), 200);
    // "%10" takes the tenth argument, not the first followed by a "0".
    EXPECT_EQ(FillIn("%1 di %2, %10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), "a di b, j");

    // The [MESSAGE] section gives the name and address lines that the proof page has to print.
    ProgramDir p({"[Vorna]", "dbMessaggi=VORNA.ITA", "[MESSAGE]", "MDIVB=Marmi Rossi", "LBVB=Via Roma 1"}, Messages());
    TdmVorna dm(p.Path());
    // Built from the "%d.%m.%Y" format of Messages, with day and month padded to two digits.
    EXPECT_EQ(FormatDate(dm.Messaggi, 2026, 3, 5), "05.03.2026");
    struct Case {
        int32_t width, height, side, top, bottom;
        bool landscape;
        int scale;
    } cases[] = {
        {2000, 800, 30, 40, 40, true, 10},  // a 2 m slab fits an A4 page
        {800, 600, 50, 60, 60, true, 5},
        {400, 1000, 20, 20, 20, false, 5},
        {100, 100, 0, 0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The borders are set for each case; case 4 has none at all.
        dm.Slab().iLarghezza = c.width, dm.Slab().iAltezza = c.height, dm.Slab().iBLat = c.side, dm.Slab().iBSup = c.top, dm.Slab().iBInf = c.bottom;
        const ProofPage page = LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), {{"", "S\\1\\65.STA", 100, 50, 30, 60}},
                                           FormatDate(dm.Messaggi, 2026, 3, 5));
        EXPECT_EQ(page.width > page.height, c.landscape);
        EXPECT_EQ(page.scale, c.scale);
        // A 2000 mm slab at 1:10 is drawn 200 mm wide, and 800 mm high becomes 80.
        EXPECT_DOUBLE_EQ(page.slabWidth, static_cast<double>(c.width) / c.scale);
        EXPECT_DOUBLE_EQ(page.slabHeight, static_cast<double>(c.height) / c.scale);
        // The slab and everything written stay on the page, inside its white border.
        EXPECT_GE(page.slabLeft, 12);
        EXPECT_LE(page.slabLeft + page.slabWidth, page.width - 12);
        EXPECT_LE(page.slabTop + page.slabHeight, page.height - 12);
        for (const ProofLine& l : page.lines)
            for (double x : {l.x1, l.x2}) EXPECT_TRUE(x > 5 && x < page.width - 5);
        EXPECT_EQ(page.pieces.size(), 1u);
        std::vector<std::string> texts;
        for (const ProofText& t : page.texts) texts.push_back(t.text);
        auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
        EXPECT_TRUE(has("Marmi Rossi"));
        EXPECT_TRUE(has("Via Roma 1"));
        EXPECT_TRUE(has("05.03.2026"));
        EXPECT_TRUE(has("Scala 1:" + std::to_string(c.scale)));
        EXPECT_TRUE(has(std::to_string(c.width) + " mm"));
        EXPECT_TRUE(has(std::to_string(c.height) + " mm"));
        // A border is measured on the page only when it is wider than zero.
        EXPECT_EQ(has(std::to_string(c.side) + " mm"), c.side > 0);
        EXPECT_EQ(has(std::to_string(c.top) + " mm"), c.top > 0);
    }
    // A slab with zero height cannot be laid out and throws instead of returning a page.
    dm.Slab().iAltezza = 0;
    EXPECT_THROW(LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), {}, ""), IoError);
}

}  // namespace
}  // namespace vorna

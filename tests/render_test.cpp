#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "compose.h"
#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "outline.h"
#include "recording_canvas.h"
#include "render.h"

namespace vorna {
namespace {

using test::ProgramDir;
using test::RecordingJob;
using test::WriteFile;
namespace fs = std::filesystem;

// The numbers of the registration marks: every text but the rulers' captions.
std::vector<RecordingJob::Text> MarkLabels(const RecordingJob& job) {
    std::vector<RecordingJob::Text> labels;
    for (const auto& t : job.texts)
        if (t.text.find("1:1") == std::string::npos) labels.push_back(t);
    return labels;
}

// A program directory with one square outline (4 sides) as S\1\65.STA.
class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        Outline square;
        OutlineEntity e;
        e.polyline.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        square.entities = {e};
        std::filesystem::create_directories(p.Path() / "S/1");
        WriteOutlineFile(p.Path() / "S/1/65.STA", square);
        dm.Slab().iBLat = 25;
        dm.Slab().iBSup = 20;
    }
    void Add(double x, double y, double w, double h, const std::string& file = "S\\1\\65.STA") {
        dm.Print().lstStampa.push_back({file, x, y, w, h, 1});
    }
    TemplateInput Input() const { return dm.Template(); }
    // Outline sides drawn per page (the two arms of a mark excluded).
    std::map<int, int> SidesPerPage(const RecordingJob& job) {
        std::map<int, int> sides;
        for (const auto& s : job.segments) ++sides[s.page];
        for (const auto& t : MarkLabels(job)) sides[t.page] -= 1;  // two labels per mark stand for its two arms
        return sides;
    }
    ProgramDir p;
    TdmVorna dm{p.Path()};
};

TEST_F(PrintJobTest, ASlabThatFitsTakesOnePageWithOneMark) {
    Add(10, 5, 20, 30);
    Add(40, 5, 20, 30);
    RecordingJob job;
    std::vector<std::string> warnings;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job, [&](const Utf8Text& w) { warnings.push_back(w.str()); });
    EXPECT_TRUE(job.begun && job.ended && !job.aborted);
    EXPECT_EQ(job.pages, 1);
    ASSERT_EQ(MarkLabels(job).size(), 2u);
    EXPECT_EQ(job.texts[0].text, "20");  // iBLat - 5
    EXPECT_EQ(job.texts[1].text, "20");  // iBSup
    EXPECT_EQ(SidesPerPage(job)[1], 8);
    EXPECT_TRUE(warnings.empty());
    // The job reads the pieces and leaves them: a second print gives the same template.
    ASSERT_EQ(dm.Print().lstStampa.size(), 2u);
    for (const auto& e : dm.Print().lstStampa) EXPECT_FALSE(e.sFileSagoma.empty());
    RecordingJob again;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), again);
    EXPECT_EQ(again.pages, job.pages);
    EXPECT_EQ(again.texts.size(), job.texts.size());
}

TEST_F(PrintJobTest, DrawsTheMarkAtItsPlace) {
    Add(10, 5, 20, 30);
    RecordingJob job;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    ASSERT_FALSE(job.ovals.empty());
    const auto& circle = job.ovals[0];  // centre (5, 5) mm, radius 2.5 mm
    EXPECT_EQ(circle.left, 25);
    EXPECT_EQ(circle.top, 25);
    EXPECT_EQ(circle.right, 75);
    EXPECT_EQ(circle.bottom, 75);
    // Arms from 0.5 to 17.5 mm; label 1 centred under the vertical arm at
    // 18.5 mm, label 2 above the horizontal arm right of the circle.
    EXPECT_EQ(job.segments[0].from, (DevicePoint{5, 50}));
    EXPECT_EQ(job.segments[0].to, (DevicePoint{175, 50}));
    EXPECT_EQ(job.segments[1].from, (DevicePoint{50, 5}));
    EXPECT_EQ(job.segments[1].to, (DevicePoint{50, 175}));
    EXPECT_EQ(job.texts[0].x, 50 - 10);  // the fake's text is 10 px a character
    EXPECT_EQ(job.texts[0].y, 185);
    EXPECT_EQ(job.texts[1].x, 95);
    EXPECT_EQ(job.texts[1].y, 50 - 20);
}

TEST_F(PrintJobTest, ALineWiderThanThePageGoesOnOnThePageToTheRight) {
    Add(10, 5, 40, 30);   // wholly on page 1
    Add(60, 5, 50, 30);   // straddles the right edge at 100 mm: on both pages
    Add(120, 5, 30, 30);  // wholly on page 2
    RecordingJob job;
    job.widthMM = 100;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    EXPECT_EQ(job.pages, 2);
    const auto sides = SidesPerPage(job);
    EXPECT_EQ(sides.at(1), 8);
    EXPECT_EQ(sides.at(2), 8);
    // Each page has its mark, at the slab coordinates of its place.
    std::vector<std::string> labels;
    for (const auto& t : MarkLabels(job)) labels.push_back(std::to_string(t.page) + ":" + t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1:20", "1:20", "2:120", "2:20"}));
    // The straddling character is drawn shifted left by the page width.
    bool shifted = false;
    for (const auto& s : job.segments)
        if (s.page == 2 && s.from == DevicePoint{-400, 350}) shifted = true;
    EXPECT_TRUE(shifted);
}

TEST_F(PrintJobTest, APieceLeftOfTheTemplatesOriginIsPrintedWholeOnASheetOfItsOwn) {
    Add(-30, 5, 20, 30);  // a row wider than the slab, started left of the side margin
    Add(10, 5, 20, 30);
    RecordingJob job;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    ASSERT_EQ(job.pages, 2);
    // Page 1 starts 210 mm left of the origin: the square from 180 to 190
    // mm, whole; page 2 at the origin.
    std::map<int, std::pair<int, int>> span;  // the outline's leftmost and rightmost x per page
    for (const auto& s : job.segments) {
        if (s.from.y < 200) continue;  // the mark's arms
        auto& [lo, hi] = span.try_emplace(s.page, INT32_MAX, INT32_MIN).first->second;
        lo = std::min({lo, s.from.x, s.to.x}), hi = std::max({hi, s.from.x, s.to.x});
    }
    EXPECT_EQ(span[1], std::make_pair(1800, 1900));
    EXPECT_EQ(span[2], std::make_pair(100, 200));
    EXPECT_EQ(MarkLabels(job)[0].text, "-190");  // the first sheet's mark at slab x 15 - 210 + 5
}

// Printing chosen sheets draws each exactly as the whole template does.
TEST_F(PrintJobTest, ChosenSheetsAreDrawnAsInTheWholeTemplate) {
    for (double x : {10.0, 250.0, 480.0, 700.0}) Add(x, 5, 20, 30);
    const auto list = dm.Print().lstStampa;
    RecordingJob whole;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), whole);
    ASSERT_EQ(whole.pages, 4);
    dm.Print().lstStampa = list;
    RecordingJob some;
    SheetChoice choice;
    choice.only = {2, 4};
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), some, {}, nullptr, choice);
    ASSERT_EQ(some.pages, 2);
    auto page = [](const RecordingJob& job, int n) {
        std::vector<std::tuple<int, int, int, int>> lines;
        for (const auto& s : job.segments)
            if (s.page == n) lines.emplace_back(s.from.x, s.from.y, s.to.x, s.to.y);
        std::vector<std::string> texts;
        for (const auto& t : job.texts)
            if (t.page == n) texts.push_back(t.text);
        return std::make_pair(lines, texts);
    };
    EXPECT_EQ(page(some, 1), page(whole, 2));
    EXPECT_EQ(page(some, 2), page(whole, 4));
    // A sheet the template does not have stops the job before it prints.
    dm.Print().lstStampa = list;
    RecordingJob none;
    choice.only = {5};
    EXPECT_THROW(RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), none, {}, nullptr, choice), IoError);
    EXPECT_TRUE(none.aborted);
}

TEST_F(PrintJobTest, EverySheetCarriesAFiftyMillimetreRuler) {
    Add(10, 5, 20, 30);
    RecordingJob job;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    ASSERT_EQ(job.polylines.size(), 52u);  // the scale and its 51 ticks
    const auto& scale = job.polylines[0];
    ASSERT_EQ(scale.size(), 2u);
    EXPECT_EQ(scale[1].x - scale[0].x, 500);  // 50 mm at 10 px a millimetre
    EXPECT_EQ(scale[1].y, scale[0].y);
    int ticks10 = 0;
    for (size_t i = 1; i < job.polylines.size(); ++i) ticks10 += job.polylines[i][0].y - job.polylines[i][1].y == 40;
    EXPECT_EQ(ticks10, 6);  // 0, 10, ... 50 mm
}

TEST_F(PrintJobTest, ASheetHoldsOnlyTheTemplateThatTheCalibrationFactorsLeaveOnThePaper) {
    // A factor of 1.25 on a 100 mm page: 80 mm of the template per sheet,
    // so that nothing is drawn past the paper's edge and lost.
    dm.Scale().x = 1.25;
    for (double x : {10.0, 90.0, 170.0}) Add(x, 5, 20, 30);
    RecordingJob job;
    job.widthMM = 100;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    ASSERT_EQ(job.pages, 3);
    std::vector<std::string> across;
    for (const auto& t : MarkLabels(job))
        if (t.y > 150) across.push_back(t.text);  // the numbers below the marks: slab x
    EXPECT_EQ(across, (std::vector<std::string>{"20", "100", "180"}));
    for (const auto& s : job.segments) EXPECT_LE(std::max(s.from.x, s.to.x), 1000) << "page " << s.page;
}

TEST_F(PrintJobTest, ASlabTallerThanThePageStartsNewBandsWithMarks) {
    Add(10, 5, 20, 30);
    Add(10, 80, 20, 30);   // its bottom at 110 mm is below the 100 mm page
    Add(10, 95, 20, 5);    // bottom exactly at the page height: next band too
    Add(10, 300, 20, 30);  // two pages further down
    RecordingJob job;
    job.heightMM = 100;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    EXPECT_EQ(job.pages, 3);
    std::vector<std::string> labels;
    for (const auto& t : MarkLabels(job)) labels.push_back(t.text);
    // Band 2 moved up by 75 mm, band 3 by two more page heights less 5 mm.
    EXPECT_EQ(labels, (std::vector<std::string>{"20", "20", "20", "95", "20", "285"}));
    const auto sides = SidesPerPage(job);
    EXPECT_EQ(sides.at(1), 4);
    EXPECT_EQ(sides.at(2), 8);
    EXPECT_EQ(sides.at(3), 4);
}

TEST_F(PrintJobTest, APieceAboveTheSheetMovesTheBandDownToItsTopMargin) {
    Add(40, 2, 20, 30);
    Add(10, -3, 20, 30);  // above the top edge (a negative row spacing)
    RecordingJob job;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
    EXPECT_EQ(job.pages, 1);
    ASSERT_EQ(MarkLabels(job).size(), 2u);
    EXPECT_EQ(job.texts[1].text, "12");  // iBSup less the 8 mm the band moved down
    int top = INT32_MAX;
    for (const auto& s : job.segments) top = std::min({top, s.from.y, s.to.y});
    EXPECT_EQ(top, 5);   // the mark's arm at 0.5 mm
    EXPECT_EQ(SidesPerPage(job)[1], 8);
    for (const auto& s : job.segments)
        if (s.from.x == 100) {
            EXPECT_GE(std::min(s.from.y, s.to.y), 50);  // the higher piece starts 5 mm down
        }
}

TEST_F(PrintJobTest, ACharacterTallerThanABandIsReportedAndLeftOut) {
    Add(10, 5, 20, 30);
    Add(40, 5, 20, 96);  // 5 + 96 mm never fits a 100 mm page
    Add(70, 5, 20, 30);
    RecordingJob job;
    job.heightMM = 100;
    std::vector<std::string> warnings;
    RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job, [&](const Utf8Text& w) { warnings.push_back(w.str()); });
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("65.STA"), std::string::npos) << warnings[0];
    int sides = 0;
    for (const auto& [page, n] : SidesPerPage(job)) sides += n;
    EXPECT_EQ(sides, 8);
}

TEST_F(PrintJobTest, AMissingOutlineAbortsTheJobAndNamesTheFile) {
    Add(10, 5, 20, 30);
    Add(40, 5, 20, 30, "S\\1\\66.STA");
    RecordingJob job;
    try {
        RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job);
        FAIL() << "the job must fail";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("66.STA"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(job.aborted);
    EXPECT_FALSE(job.ended);
}

TEST_F(PrintJobTest, APrinterWithoutAPrintableAreaEndsTheJobInsteadOfHanging) {
    Add(10, 5, 20, 30);
    const std::pair<int, int> sizes[] = {{0, 297}, {-5, 297}, {210, 0}, {210, 5}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        RecordingJob job;
        job.widthMM = width, job.heightMM = height;
        EXPECT_THROW(RenderPrintList(dm.Messaggi, Input(), dm.ProgramDirectory(), job), IoError);
        EXPECT_TRUE(job.aborted);
        EXPECT_FALSE(job.ended);
    }
}

// A composed slab whose every piece is outlined by its own box, so that
// each box drawn on a sheet can be traced back to its piece.
class BandTest : public ::testing::Test {
protected:
    static constexpr int32_t kHeight3 = 2, kHeight4 = 4;  // "3" (32 mm) and "4" (42 mm)

    void SetUp() override {
        dm.LoadTypefaceCatalogue();
        for (unsigned char c : std::string("AFGILMNORSU ")) {
            WriteFile(p.Path() / ("Romano/Classico/" + std::to_string(c) + ".WMF"), "");
            for (int32_t height : {kHeight3, kHeight4}) {
                const TRecCorpi& corpo = dm.Catalogue().lstCorpi1[static_cast<size_t>(height)];
                const double w = dm.Catalogue().CharAdvance(0, 0, height, c), h = corpo.iAltezzaMM;
                Outline box;
                OutlineEntity e;
                e.polyline.vertices = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
                box.entities = {e};
                const fs::path dir = p.Path() / "Romano/Classico" / corpo.sCorpo;
                fs::create_directories(dir);
                WriteOutlineFile(dir / (std::to_string(c) + ".STA"), box);
            }
        }
    }
    static InscriptionRow Row(const std::string& text, int32_t height, const std::string& gapAbove) {
        InscriptionRow l;
        l.text = text;
        l.height = height;
        l.spacing = 6;
        l.lineSpacing = gapAbove;
        return l;
    }

    // A box drawn on a sheet, in mm of the sheet.
    struct Drawn {
        int page;
        double left, top, right, bottom;
    };
    // The boxes of the pieces, each four sides in a row after the two arms
    // of the mark that a band's first sheet starts with.
    static std::vector<Drawn> Boxes(const RecordingJob& job) {
        std::map<int, std::vector<RecordingJob::Segment>> sides;
        for (const auto& s : job.segments) sides[s.page].push_back(s);
        std::vector<Drawn> boxes;
        for (auto& [page, list] : sides) {
            size_t from = 0;
            for (const auto& t : job.texts) from = t.page == page ? 2 : from;
            EXPECT_EQ((list.size() - from) % 4, 0u) << "page " << page;
            for (size_t i = from; i + 4 <= list.size(); i += 4) {
                Drawn d{page, 1e9, 1e9, -1e9, -1e9};
                for (size_t k = i; k < i + 4; ++k)
                    for (const DevicePoint& q : {list[k].from, list[k].to}) {
                        d.left = std::min(d.left, q.x / 10.0), d.right = std::max(d.right, q.x / 10.0);
                        d.top = std::min(d.top, q.y / 10.0), d.bottom = std::max(d.bottom, q.y / 10.0);
                    }
                boxes.push_back(d);
            }
        }
        return boxes;
    }

    ProgramDir p;
    TdmVorna dm{p.Path()};
};

TEST_F(BandTest, ABandStartsAtItsHighestPieceAndEveryPieceIsDrawnWholeOncePerSheetItTouches) {
    // 600 x 200 mm, layout 4: the fourth row, "IL" at height "3" before
    // "MARIO" at height "4", reaches below an A4 landscape sheet and starts
    // the second band. Its prefix pieces come first in the print list and
    // stand 10 mm lower than its text pieces.
    dm.Slab().iLarghezza = 600, dm.Slab().iAltezza = 200;
    dm.Slab().iBSup = 20, dm.Slab().iBInf = 20, dm.Slab().iBLat = 30;
    dm.Slab().iInterlinea = 1;
    dm.Slab().iTipoLastra = 3;
    Layout layout;
    layout.iTipoLastra = 3;
    layout.lines = {Row("FAMIGLIA ROSSI", kHeight4, "0"), Row("ANNA", kHeight4, "10"), Row("LUIGI", kHeight4, "10"),
                    Row("MARIO", kHeight4, "25"), Row("", kHeight4, "10")};
    layout.lines[3].prefix = "IL";
    layout.lines[3].prefixHeight = kHeight3;
    layout.lines[3].prefixGap = 20;
    BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    Composer(dm.Composition()).ComposeLayout();
    const std::vector<TRecStampa> pieces = dm.Print().lstStampa;
    ASSERT_EQ(pieces.size(), 14u + 4 + 5 + 2 + 5);
    EXPECT_DOUBLE_EQ(pieces[25].dY + 10, pieces[23].dY);  // M stands above the I of the prefix listed before it

    RecordingJob job;
    job.widthMM = 297, job.heightMM = 210;
    RenderPrintList(dm.Messaggi, dm.Template(), dm.ProgramDirectory(), job);
    ASSERT_TRUE(job.ended);

    // Band 1: the first three rows over two sheets; band 2: the fourth row,
    // moved up so that the tops of its text pieces are 5 mm below the edge.
    // Every sheet has its mark.
    std::vector<std::string> labels;
    for (const auto& t : MarkLabels(job)) labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"25", "20", "322", "20", "25", "191"}));
    const std::vector<int> bandPages = {1, 3};
    EXPECT_EQ(job.pages, 3);
    const double bandShift[] = {0, 171};

    std::vector<int> drawn(pieces.size(), 0);
    for (const Drawn& d : Boxes(job)) {
        // Nothing above a sheet's top edge, nothing below its printable height.
        EXPECT_GE(d.top, 0) << "page " << d.page;
        EXPECT_LT(d.bottom, job.heightMM) << "page " << d.page;
        const int band = d.page >= bandPages[1] ? 1 : 0;
        const int column = d.page - bandPages[static_cast<size_t>(band)];
        const double x = d.left + column * job.widthMM, y = d.top + bandShift[band];
        size_t match = pieces.size();
        for (size_t i = 0; i < pieces.size(); ++i)
            if (std::abs(pieces[i].dX - x) < 0.1 && std::abs(pieces[i].dY - y) < 0.1 &&
                std::abs(pieces[i].dLarghezza - (d.right - d.left)) < 0.2 &&
                std::abs(pieces[i].dAltezza - (d.bottom - d.top)) < 0.2)
                match = i;
        ASSERT_LT(match, pieces.size()) << "a box at " << d.left << ", " << d.top << " on page " << d.page;
        ++drawn[match];
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TRecStampa& e = pieces[i];
        const int sheets = static_cast<int>(std::floor((e.dX + e.dLarghezza) / job.widthMM) - std::floor(e.dX / job.widthMM)) + 1;
        EXPECT_EQ(drawn[i], sheets) << "piece " << i << " (" << e.sFileSagoma << ") at x " << e.dX;
    }
    // On the second band's sheet the text pieces start at 5 mm, the prefix at 15.
    for (const Drawn& d : Boxes(job))
        if (d.page == bandPages[1]) {
            EXPECT_TRUE(std::abs(d.top - 5) < 0.1 || std::abs(d.top - 15) < 0.1) << d.top;
        }
}

TEST_F(PrintJobTest, ThePairViewDrawsTwoEntriesAtTrueSizeOnTheScreen) {
    Add(0, 0, 20, 30);
    Add(15, 0, 20, 30);
    dm.Scale().x = 1.5;  // ignored on the screen
    RecordingJob screen;
    RenderPairView(dm.Print(), dm.ProgramDirectory(), screen);
    ASSERT_EQ(screen.segments.size(), 8u);
    EXPECT_EQ(screen.segments[0].from, (DevicePoint{100, 400}));  // 10 mm in, baseline at 10 + 30 mm
    EXPECT_EQ(screen.segments[4].from, (DevicePoint{250, 400}));
}

}  // namespace
}  // namespace vorna

#include <gtest/gtest.h>

#include <map>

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
        dm.SetBLat(25);
        dm.SetBSup(20);
    }
    void Add(double x, double y, double w, double h, const std::string& file = "S\\1\\65.STA") {
        dm.lstStampa.push_back({file, x, y, w, h, 1});
    }
    // Outline sides drawn per page (the two arms of a mark excluded).
    std::map<int, int> SidesPerPage(const RecordingJob& job) {
        std::map<int, int> sides;
        for (const auto& s : job.segments) ++sides[s.page];
        for (const auto& t : job.texts) sides[t.page] -= 1;  // two labels per mark stand for its two arms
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
    RenderPrintList(dm, job, [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_TRUE(job.begun && job.ended && !job.aborted);
    EXPECT_EQ(job.pages, 1);
    ASSERT_EQ(job.texts.size(), 2u);
    EXPECT_EQ(job.texts[0].text, "20");  // iBLat - 5
    EXPECT_EQ(job.texts[1].text, "20");  // iBSup
    EXPECT_EQ(SidesPerPage(job)[1], 8);
    EXPECT_TRUE(warnings.empty());
    EXPECT_DOUBLE_EQ(dm.dPixMMStampante, 10);
    for (const auto& e : dm.lstStampa) EXPECT_TRUE(e.sFileSagoma.empty());  // the list is consumed
}

TEST_F(PrintJobTest, DrawsTheMarkAtItsPlace) {
    Add(10, 5, 20, 30);
    RecordingJob job;
    RenderPrintList(dm, job);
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
    RenderPrintList(dm, job);
    EXPECT_EQ(job.pages, 2);
    const auto sides = SidesPerPage(job);
    EXPECT_EQ(sides.at(1), 8);
    EXPECT_EQ(sides.at(2), 8);
    for (const auto& t : job.texts) EXPECT_EQ(t.page, 1);  // the second page has no mark
    // The straddling character is drawn shifted left by the page width.
    bool shifted = false;
    for (const auto& s : job.segments)
        if (s.page == 2 && s.from == DevicePoint{-400, 350}) shifted = true;
    EXPECT_TRUE(shifted);
}

TEST_F(PrintJobTest, ASlabTallerThanThePageStartsNewBandsWithMarks) {
    Add(10, 5, 20, 30);
    Add(10, 80, 20, 30);   // its bottom at 110 mm is below the 100 mm page
    Add(10, 95, 20, 5);    // bottom exactly at the page height: next band too
    Add(10, 300, 20, 30);  // two pages further down
    RecordingJob job;
    job.heightMM = 100;
    RenderPrintList(dm, job);
    EXPECT_EQ(job.pages, 3);
    std::vector<std::string> labels;
    for (const auto& t : job.texts) labels.push_back(t.text);
    // Band 2 moved up by 75 mm, band 3 by two more page heights less 5 mm.
    EXPECT_EQ(labels, (std::vector<std::string>{"20", "20", "20", "95", "20", "285"}));
    const auto sides = SidesPerPage(job);
    EXPECT_EQ(sides.at(1), 4);
    EXPECT_EQ(sides.at(2), 8);
    EXPECT_EQ(sides.at(3), 4);
}

TEST_F(PrintJobTest, ACharacterTallerThanABandIsReportedAndLeftOut) {
    Add(10, 5, 20, 30);
    Add(40, 5, 20, 96);  // 5 + 96 mm never fits a 100 mm page
    Add(70, 5, 20, 30);
    RecordingJob job;
    job.heightMM = 100;
    std::vector<std::string> warnings;
    RenderPrintList(dm, job, [&](const std::string& w) { warnings.push_back(w); });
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
        RenderPrintList(dm, job);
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
        EXPECT_THROW(RenderPrintList(dm, job), IoError);
        EXPECT_TRUE(job.aborted);
        EXPECT_FALSE(job.ended);
    }
}

TEST_F(PrintJobTest, ThePairViewDrawsTwoEntriesAtTrueSizeOnTheScreen) {
    Add(0, 0, 20, 30);
    Add(15, 0, 20, 30);
    dm.SetFattScalaX(1.5);  // ignored on the screen
    RecordingJob screen;
    RenderPairView(dm, screen);
    ASSERT_EQ(screen.segments.size(), 8u);
    EXPECT_EQ(screen.segments[0].from, (DevicePoint{100, 400}));  // 10 mm in, baseline at 10 + 30 mm
    EXPECT_EQ(screen.segments[4].from, (DevicePoint{250, 400}));
    EXPECT_DOUBLE_EQ(dm.dPixMMVideo, 10);
}

}  // namespace
}  // namespace vorna
